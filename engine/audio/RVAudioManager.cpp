/*
 * Creates and releases the shared manager under a class-wide lock and carries its settings to the
 * audio session, the sound engine and the long-audio channels. setMode turns a mode into a session
 * category and the willPlayBackgroundMusic_ flag, which the play and resume calls test together
 * with mute_ before they start channel 0. Two flags track a stop from outside: resigned_ pairs the
 * resign and become-active handlers, interrupted_ pairs the interruption handlers, and the second
 * half of each pair does nothing unless the first half ran.
 */
#include "engine/audio/RVAudioManager.h"

#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/audio/RVAsynchLoaders.h"
#include "engine/audio/RVAudioSession.h"
#include "engine/audio/RVOpenALContext.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVUtilities.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"

namespace {

// The class-wide state, guarded by gClassMutex. The shared manager is held by
// this pointer alone (it is not destroyed at exit: the audio device has no
// safe place in the order of static destruction).
std::recursive_mutex gClassMutex;
RVAudioManager* gShared = nullptr;
int gConfiguredMode = kRVModeMusicUnlessOtherAudio;
bool gConfigured = false;
// Written under gClassMutex but atomic, so sharedManagerState can read it without waiting for a
// manager that is being made.
std::atomic<int> gState{kRVManagerUninitialised};

// These are the names of UIKit's application life-cycle notifications. They are matched as plain
// text here, so whoever posts them to ZTNotificationCenter has to use the same strings.
constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
constexpr const char* kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kWillTerminate = "UIApplicationWillTerminateNotification";

}  // namespace

// ---- The shared manager ------------------------------------------------------------

RVAudioManager* RVAudioManager::sharedManager() {
    RVAudioManager* made = nullptr;
    {
        // Held through the whole of init, so a second thread asking at the same time waits and
        // then gets the finished manager instead of making another.
        std::lock_guard<std::recursive_mutex> lock(gClassMutex);
        if (gShared) return gShared;
        if (!gConfigured) gConfiguredMode = kRVModeMusicUnlessOtherAudio;
        gShared = ztMake<RVAudioManager>(ZT_INIT(init, gConfiguredMode)).detach();  // released by end()
        gState = kRVManagerInitialised;
        made = gShared;
    }
    // Reached only by the call that made the manager, as the others returned above, so each
    // manager is announced once. The lock is already released here.
    RVUtilities::postOnMainThread(kRVN_AudioManagerInitialised);
    return made;
}

int RVAudioManager::sharedManagerState() { return gState; }

void RVAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(gClassMutex);
    gConfiguredMode = mode;
    gConfigured = true;
}

// The state is tested and changed under one lock, so two calls cannot both start the initialiser.
// configure locks the same mutex again, which is why it has to be recursive. A sharedManager call
// that comes in meanwhile does not wait for the worker: it tests gShared, not gState, and makes
// the manager itself.
void RVAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::recursive_mutex> lock(gClassMutex);
    if (gState != kRVManagerUninitialised) return;
    gState = kRVManagerInitialising;
    configure(mode);
    RVAsynchInitialiser::start();
}

// The pointer is taken out under the lock but released after it, so the destructor does not run
// with gClassMutex held. With no manager the exchange gives null.
void RVAudioManager::end() {
    RVAudioManager* shared = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(gClassMutex);
        shared = std::exchange(gShared, nullptr);
    }
    ztRelease(shared);
}

// ---- Set-up and release ------------------------------------------------------------

bool RVAudioManager::init(int mode) {
    audioSessionSetActive(true);
    audioSessionActive_ = false;
    mode_ = mode;
    setMode(mode);
    soundEngine_ = ztMake<RVSoundEngine>(ZT_INIT(init));
    for (int i = 0; i < kChannels; ++i) {
        audioSourceChannels_[i] =
            ztMake<RVLongAudioSource>(ZT_INIT(init));
        audioSourceChannels_[i]->setBackgroundMusic(i == 0);
    }
    backgroundMusic_ = audioSourceChannels_[0];
    // Only channel 0 reports to the manager, so the end of a play on channel 1 does not reach the
    // background music's completion listener.
    backgroundMusic_->setDelegate(this);
    observeBadContext();
    return true;
}

void RVAudioManager::observeBadContext() {
    // Used by both paths below; the exchange sets the flag and tests its old value in one step, so
    // the manager registers once.
    const auto observe = [](RVAudioManager* manager) {
        if (std::exchange(manager->observingBadContext_, true)) return;
        ZTNotificationCenter::defaultCenter().addObserver(manager, ZT_SELECTOR(RVAudioManager, badAlContextHandler),
                                                          kRVN_BadAlContext);
    };
    if (ZTTaskQueue::main().isOwnerThread()) {
        observe(this);
        return;
    }
    // The notification centre is the main thread's: a manager made in the
    // background registers there, if it is still the shared one by then.
    ZTTaskQueue::main().post([self = this, observe] {
        // The task holds a bare pointer, so it compares it with gShared before using it: a manager
        // that end() has let go is not touched. The lock also makes the task wait while
        // sharedManager is still inside init and has not yet stored gShared.
        std::lock_guard<std::recursive_mutex> lock(gClassMutex);
        if (self == gShared) observe(self);
    });
}

RVAudioManager::~RVAudioManager() {
    // backgroundMusic_ borrows channel 0 from audioSourceChannels_, so the music has to stop
    // before the loop below lets the channels go.
    stopBackgroundMusic();
    soundEngine_ = nullptr;
    ZTNotificationCenter::defaultCenter().removeObserver(this);
    audioSessionSetActive(false);
    for (Ref<RVLongAudioSource>& channel : audioSourceChannels_) {
        // A fade may keep a channel a little longer than the manager.
        channel->setDelegate(nullptr);
        channel = nullptr;
    }
}

// ---- Mode and session --------------------------------------------------------------

void RVAudioManager::setMode(int mode) {
    // Kept so that applicationDidBecomeActive can make the same choice again later.
    mode_ = mode;
    switch (mode) {
        case kRVModeEffectsOnly:
            audioSessionCategory_ = kRVAudioSessionCategoryAmbient;
            willPlayBackgroundMusic_ = false;
            break;
        case kRVModeEffectsAndMusic:
            audioSessionCategory_ = kRVAudioSessionCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
            break;
        case kRVModeMediaPlayback:
            audioSessionCategory_ = kRVAudioSessionCategoryPlayback;
            willPlayBackgroundMusic_ = true;
            break;
        case kRVModePlayAndRecord:
            audioSessionCategory_ = kRVAudioSessionCategoryPlayAndRecord;
            willPlayBackgroundMusic_ = true;
            break;
        // Takes mode 2 and any unlisted number. If another application is playing, the flag
        // becomes false and the category ambient; if not, the flag is true and the category solo
        // ambient. The answer holds until setMode runs again.
        default:
            // Music only when nothing else plays at this moment.
            willPlayBackgroundMusic_ = !isOtherAudioPlaying();
            audioSessionCategory_ =
                willPlayBackgroundMusic_ ? kRVAudioSessionCategorySoloAmbient : kRVAudioSessionCategoryAmbient;
            break;
    }
    // The channels are not touched: a changed willPlayBackgroundMusic_ affects later play and
    // resume calls, not music that is already playing.
    audioSessionSetCategory(audioSessionCategory_);
}

// The result tells whether the session accepted the request, not whether it is active: a
// successful deactivation returns true and leaves audioSessionActive_ false. audioSessionResumed
// relies on this result to decide whether to try again.
bool RVAudioManager::audioSessionSetActive(bool active) {
    const bool ok = RVAudioSession::sharedInstance().setActive(active);
    audioSessionActive_ = ok && active;
    return ok;
}

bool RVAudioManager::audioSessionSetCategory(const std::string& category) {
    return RVAudioSession::sharedInstance().setCategory(category);
}

bool RVAudioManager::isOtherAudioPlaying() const { return RVAudioSession::sharedInstance().isOtherAudioPlaying(); }

// This is about the device, not mute_: a missing engine, context or device name, or an empty name,
// all count as muted.
bool RVAudioManager::isDeviceMuted() const {
    // The route is the output device's name; none without a device.
    RVOpenALContext* context = soundEngine_ ? soundEngine_->context() : nullptr;
    const char* route = context ? alcGetString(context->device(), ALC_DEVICE_SPECIFIER) : nullptr;
    return !route || !*route;
}

// ---- Channels and background music -------------------------------------------------

RVLongAudioSource* RVAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || channel >= kChannels) return nullptr;
    return audioSourceChannels_[channel];
}

// A channel number out of range loads nothing and answers null, so the caller has to test the
// result before using it.
RVLongAudioSource* RVAudioManager::audioSourceLoad(const std::string& path, int channel) {
    RVLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(path);
    return source;
}

void RVAudioManager::preloadBackgroundMusic(const std::string& path) { backgroundMusic_->load(path); }

void RVAudioManager::playBackgroundMusic(const std::string& path, bool loop) {
    backgroundMusic_->load(path);
    // The number counts extra plays: -1 repeats for ever, 0 plays the file once.
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    // By now the file is loaded and its loops are set, even if the music may not start.
    if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void RVAudioManager::stopBackgroundMusic() { backgroundMusic_->stop(); }

void RVAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void RVAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

void RVAudioManager::resumeBackgroundMusic() {
    if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->resume();
}

bool RVAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic_->isPlaying(); }

// A null listener or an empty selector turns the call-back off. Only a bare pointer is kept, so a
// listener has to be cleared here before it is destroyed.
void RVAudioManager::setBackgroundMusicCompletionListener(ZTObject* listener, CompletionSelector selector) {
    backgroundMusicCompletionListener_ = listener;
    backgroundMusicCompletionSelector_ = selector;
}

void RVAudioManager::rvAudioSourceDidFinishPlaying(RVLongAudioSource*) {
    if (backgroundMusicCompletionListener_ && backgroundMusicCompletionSelector_) {
        backgroundMusicCompletionSelector_(backgroundMusicCompletionListener_);
    }
}

// ---- Mute and enabled --------------------------------------------------------------

void RVAudioManager::setMute(bool mute) {
    // Compares with the manager's own value only. A channel that was muted directly is not brought
    // back in line by repeating the value the manager already has.
    if (mute == mute_) return;
    mute_ = mute;
    soundEngine_->setMute(mute);
    for (const Ref<RVLongAudioSource>& channel : audioSourceChannels_) channel->setMute(mute);
}

// Unlike mute_, this value is not tested by playBackgroundMusic or resumeBackgroundMusic; it acts
// only through the engine and the channels it is passed to.
void RVAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (const Ref<RVLongAudioSource>& channel : audioSourceChannels_) channel->setEnabled(enabled);
}

// ---- Resigning and becoming active -------------------------------------------------

void RVAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    // A later call with autoHandle false changes the behaviour but leaves the observers
    // registered; they go in the destructor.
    if (autoHandle && !isObservingAppEvents_) {
        ZTNotificationCenter& center = ZTNotificationCenter::defaultCenter();
        // The resign and become-active handlers each have two overloads, so the cast picks the one
        // that takes a notification. applicationWillTerminate has one form and needs no cast.
        center.addObserver(this,
                           ztSelector(static_cast<void (RVAudioManager::*)(ZTNotification*)>(
                                          &RVAudioManager::applicationWillResignActive),
                                      "applicationWillResignActive:"),
                           kWillResignActive);
        center.addObserver(this,
                           ztSelector(static_cast<void (RVAudioManager::*)(ZTNotification*)>(
                                          &RVAudioManager::applicationDidBecomeActive),
                                      "applicationDidBecomeActive:"),
                           kDidBecomeActive);
        center.addObserver(this, ztSelector(&RVAudioManager::applicationWillTerminate, "applicationWillTerminate:"),
                           kWillTerminate);
        isObservingAppEvents_ = true;
    }
    resignBehavior_ = behavior;
}

void RVAudioManager::applicationWillResignActive(ZTNotification*) { applicationWillResignActive(); }

void RVAudioManager::applicationWillResignActive() {
    resigned_ = true;
    // Goes straight to the session and leaves audioSessionCategory_ alone; setMode applies the
    // mode's own category again on the return.
    audioSessionSetCategory(kRVAudioSessionCategoryAmbient);
    if (resignBehavior_ == kRVResignStop) {
        for (const Ref<RVLongAudioSource>& channel : audioSourceChannels_) channel->stop();
    } else if (resignBehavior_ == kRVResignPauseAndResume) {
        for (const Ref<RVLongAudioSource>& channel : audioSourceChannels_) {
            // Whether the channel plays, and where, has to be read before the stop below. The mark
            // set here tells applicationDidBecomeActive which channels to resume.
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            } else {
                // Clears a mark left from an earlier resign, so a channel that is silent now does
                // not start on the return.
                channel->setSystemPaused(false);
            }
            channel->stop();
        }
    }
}

void RVAudioManager::applicationDidBecomeActive(ZTNotification*) { applicationDidBecomeActive(); }

void RVAudioManager::applicationDidBecomeActive() {
    if (!resigned_) return;
    resigned_ = false;
    // Whether other audio plays may have changed meanwhile.
    setMode(mode_);
    // Has to follow setMode, which may just have changed the flag. In mode 2, if another
    // application began to play meanwhile, the flag is now false and no channel resumes, channel 1
    // included.
    if (resignBehavior_ != kRVResignPauseAndResume || !willPlayBackgroundMusic_) return;
    for (const Ref<RVLongAudioSource>& channel : audioSourceChannels_) {
        if (channel->systemPaused()) {
            channel->resume();
            channel->setSystemPaused(false);
        }
    }
}

void RVAudioManager::applicationWillTerminate(ZTNotification*) { stopBackgroundMusic(); }

// ---- Interruptions -----------------------------------------------------------------

void RVAudioManager::beginInterruption() { audioSessionInterrupted(); }

void RVAudioManager::endInterruption() { audioSessionResumed(); }

void RVAudioManager::audioSessionInterrupted() {
    if (interrupted_) return;
    interrupted_ = true;
    audioSessionSetActive(false);
    // Leaves the process without a current context, which is the condition audioSessionResumed and
    // badAlContextHandler look for.
    if (alcGetCurrentContext()) alcMakeContextCurrent(nullptr);
}

void RVAudioManager::audioSessionResumed() {
    if (!interrupted_) return;
    // Cleared before the tries, so a bad-context notification that follows does not start another
    // round, even if all of them fail.
    interrupted_ = false;
    bool active = audioSessionSetActive(true);
    // With the try above this makes at most 11 attempts; the ten waits of 500 ms add up to 5 s on
    // the calling thread.
    for (int attempt = 0; !active && attempt < 10; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        active = audioSessionSetActive(true);
    }
    // Done whether or not the session came back, and skipped if some context is already current.
    if (!alcGetCurrentContext() && soundEngine_->context()) soundEngine_->context()->makeCurrent();
}

void RVAudioManager::badAlContextHandler(ZTNotification*) {
    if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}
