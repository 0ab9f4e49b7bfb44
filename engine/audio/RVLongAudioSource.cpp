/*
 * Wraps one player for one file at a time and keeps volume, mute, loops and the enabled flag
 * itself, so they outlast the player. Loading another file replaces the player and hands it these
 * settings; the transport calls then go to it, and its finish call-back is passed on to the
 * delegate.
 */
#include "engine/audio/RVLongAudioSource.h"

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVUtilities.h"

bool RVLongAudioSource::init() { return true; }

RVLongAudioSource::~RVLongAudioSource() {
    // The player outlives this body, as members are destroyed after it, so its pointer back to
    // this object is cleared first.
    if (audioSourcePlayer_) audioSourcePlayer_->setDelegate(nullptr);
}

void RVLongAudioSource::load(const std::string& path) {
    if (state_ == 1 && path == audioSourceFilePath_) {
        // The same file: not read again, only back to its start.
        if (audioSourcePlayer_) {
            audioSourcePlayer_->pause();
            audioSourcePlayer_->setCurrentTime(0.0);
        }
    } else {
        audioSourcePlayer_.reset();
        audioSourceFilePath_ = path;
        const std::string fullPath = RVUtilities::fullPathFromRelativePath(path);
        if (!fullPath.empty()) audioSourcePlayer_ = RVAudioPlayer::playerWithContentsOfFile(fullPath);
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            // The listener is told before volume, loops and state_ are set below, so on a first
            // load it still sees state 0.
            if (auto* listener = dynamic_cast<RVLongAudioSourceFileDelegate*>(delegate_)) {
                listener->rvAudioSourceFileDidChange(this);
            }
        }
    }
    // A new player knows nothing of earlier settings. When muted it gets 0, while volume_ keeps,
    // say, 0.8 for unmuting.
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
        audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = 1;
}

void RVLongAudioSource::play() {
    if (enabled_ && audioSourcePlayer_) audioSourcePlayer_->play();
    systemPaused_ = false;
}

void RVLongAudioSource::resume() {
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void RVLongAudioSource::stop() {
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void RVLongAudioSource::pause() {
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void RVLongAudioSource::rewind() {
    if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0.0);
}

bool RVLongAudioSource::isPlaying() const {
    if (state_ == 0 || !audioSourcePlayer_) return false;
    return audioSourcePlayer_->isPlaying();
}

void RVLongAudioSource::setVolume(float volume) {
    volume_ = volume;
    // While muted the new level is only stored; setMute(false) hands it to the player later.
    if (state_ == 1 && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(volume);
}

void RVLongAudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(mute ? 0.0f : volume_);
    mute_ = mute;
}

void RVLongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again only lifts the refusal in play; nothing restarts by itself.
    if (!enabled) {
        pause();
        rewind();
    }
}

void RVLongAudioSource::setNumberOfLoops(int loops) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(loops);
    numberOfLoops_ = loops;
}

void RVLongAudioSource::audioPlayerDidFinishPlaying(RVAudioPlayer*, bool) {
    // The delegate is held as a plain ZTObject, so the cast finds out whether it implements this
    // call-back; a null delegate gives null too.
    if (auto* listener = dynamic_cast<RVLongAudioSourceFinishDelegate*>(delegate_)) {
        listener->rvAudioSourceDidFinishPlaying(this);
    }
}

void RVLongAudioSource::audioPlayerBeginInterruption(RVAudioPlayer*) {}

void RVLongAudioSource::audioPlayerEndInterruption(RVAudioPlayer*) {
    if (backgroundMusic_ && !RVAudioManager::sharedManager()->willPlayBackgroundMusic()) return;
    resume();
}
