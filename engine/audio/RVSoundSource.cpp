/*
 * Wraps one OpenAL source so that a caller can control it directly. Playback and property calls
 * first ask inContext() whether the engine's context is current, then clear the pending OpenAL
 * error, make their call and let checkError() store the result in lastError_. Mute and enabled are
 * flags kept here, not in OpenAL, and decide whether gain and play requests reach the source.
 * init() must supply the engine before these calls, since inContext() asks it for its context.
 */
#include "engine/audio/RVSoundSource.h"

#include <AL/alc.h>

#include "engine/audio/RVSoundEngine.h"
#include "engine/core/base/ZTNotificationCenter.h"

bool RVSoundSource::init(ALuint sourceId, int sourceIndex, RVSoundEngine* soundEngine) {
    sourceId_ = sourceId;
    sourceIndex_ = sourceIndex;
    engine_ = soundEngine;
    return true;
}

RVSoundSource::~RVSoundSource() {
    // Members are destroyed after this body, so engine_ still holds the engine during the call.
    if (engine_) engine_->soundSourcePreRelease(this);
}

bool RVSoundSource::checkError() {
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool RVSoundSource::inContext() {
    // A source name means something only in its engine's context: a handle kept
    // past its engine's time (another engine's context current) touches nothing.
    ALCcontext* current = alcGetCurrentContext();
    if (current && current == engine_->openALContext()) return true;
    lastError_ = AL_INVALID_OPERATION;
    return false;
}

bool RVSoundSource::play() {
    if (!enabled_) return false;
    if (!inContext()) {
        if (alcGetCurrentContext() == nullptr) {
            ZTNotificationCenter::defaultCenter().postNotificationName(kRVN_BadAlContext);
        }
        return false;
    }
    // OpenAL keeps an error until it is read, so an older one left here would be taken for a
    // failure of the play call.
    alGetError();
    alSourcePlay(sourceId_);
    if (checkError()) return true;
    if (alcGetCurrentContext() == nullptr) {
        ZTNotificationCenter::defaultCenter().postNotificationName(kRVN_BadAlContext);
    }
    return false;
}

bool RVSoundSource::pause() {
    if (!inContext()) return false;
    alGetError();
    alSourcePause(sourceId_);
    return checkError();
}

bool RVSoundSource::stop() {
    if (!inContext()) return false;
    alGetError();
    alSourceStop(sourceId_);
    return checkError();
}

bool RVSoundSource::rewind() {
    if (!inContext()) return false;
    alGetError();
    alSourceRewind(sourceId_);
    return checkError();
}

bool RVSoundSource::isPlaying() {
    if (!inContext()) return false;
    ALint state = 0;
    alGetError();
    alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
    checkError();
    // state stays 0 when the query fails, which is not AL_PLAYING, so a failure reads as not
    // playing.
    return state == AL_PLAYING;
}

float RVSoundSource::pitch() {
    if (!inContext()) return 0.0f;
    float value = 0.0f;
    alGetError();
    alGetSourcef(sourceId_, AL_PITCH, &value);
    checkError();
    return value;
}

void RVSoundSource::setPitch(float pitch) {
    if (!inContext()) return;
    alGetError();
    alSourcef(sourceId_, AL_PITCH, pitch);
    checkError();
}

float RVSoundSource::pan() {
    if (!inContext()) return 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    alGetError();
    alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
    checkError();
    return x;
}

void RVSoundSource::setPan(float pan) {
    if (!inContext()) return;
    alGetError();
    alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
    checkError();
}

float RVSoundSource::gain() {
    if (mute_) return preMuteGain_;
    if (!inContext()) return 0.0f;
    float value = 0.0f;
    alGetError();
    alGetSourcef(sourceId_, AL_GAIN, &value);
    checkError();
    return value;
}

void RVSoundSource::setGain(float gain) {
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    if (!inContext()) return;
    alGetError();
    alSourcef(sourceId_, AL_GAIN, gain);
    checkError();
}

bool RVSoundSource::looping() {
    if (!inContext()) return false;
    ALint value = 0;
    alGetError();
    alGetSourcei(sourceId_, AL_LOOPING, &value);
    checkError();
    return value == AL_TRUE;
}

void RVSoundSource::setLooping(bool looping) {
    if (!inContext()) return;
    alGetError();
    alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    checkError();
}

void RVSoundSource::setSoundId(int soundId) {
    if (inContext()) lastError_ = engine_->soundSourceAttachToBuffer(this, soundId);
}

float RVSoundSource::durationInSeconds() { return engine_ ? engine_->bufferDurationInSeconds(soundId_) : -1.0f; }

void RVSoundSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // Order matters: while mute_ is false, gain() and setGain() work on the source; once it is
        // true they work on preMuteGain_ only. From gain 0.8, muting stores 0.8 and writes 0;
        // setGain(0.5) then changes only the stored value, and unmuting writes 0.5.
        preMuteGain_ = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        // Cleared first so that setGain() reaches the source.
        mute_ = false;
        setGain(preMuteGain_);
    }
}

void RVSoundSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again does not resume playback; the caller has to call play().
    if (!enabled) stop();
}
