#pragma once
// RVAudioManager: the one owner of the process's audio. It chooses the audio
// session's category from a mode, creates the sound engine, keeps two
// long-audio channels (channel 0 is the background music), forwards mute and
// enabled to everything it owns, and offers the handling of the application
// resigning and becoming active and of audio-session interruptions.
//
// Modes and whether background music may play (willPlayBackgroundMusic):
//   0 effects only (ambient)                                   no
//   1 effects and music (solo ambient)                         yes
//   2 music unless other audio plays (the default; ambient
//     when another application plays at that moment)          no when it does
//   3 media playback, 4 play and record                        yes
//   any other value: as 2.
// On Linux no other application's audio ever plays (RVAudioSession), so mode
// 2 plays music; interruptions never come.
//
// The shared manager is made under a class-wide lock, on the first
// sharedManager or in the background (initAsynchronously); the notification
// kRVN_AudioManagerInitialised and the music's finished call-back reach the
// game on the main thread. Everything else is main-thread work.

#include <mutex>
#include <string>

#include "engine/audio/RVAudioProtocols.h"
#include "engine/audio/RVLongAudioSource.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"

class RVSoundEngine;
class ZTNotification;

enum RVAudioManagerMode : int {
    kRVModeEffectsOnly = 0,
    kRVModeEffectsAndMusic = 1,
    kRVModeMusicUnlessOtherAudio = 2,
    kRVModeMediaPlayback = 3,
    kRVModePlayAndRecord = 4,
};

// What resigning active does to the channels when handled automatically.
enum RVResignBehavior : int { kRVResignDoNothing = 0, kRVResignPauseAndResume = 1, kRVResignStop = 2 };

// The manager's state: no manager yet, being made in the background, made.
enum RVAudioManagerState : int { kRVManagerUninitialised = 0, kRVManagerInitialising = 1, kRVManagerInitialised = 2 };

class RVAudioManager : public ZTObject, public RVAudioInterruptProtocol, public RVLongAudioSourceFinishDelegate {
    ZT_CLASS(RVAudioManager)

public:
    using CompletionSelector = ZTSelector<void()>;
    static constexpr int kChannels = 2;

    // The shared manager, made on first use with the configured mode (2 when
    // configure was never called).
    static RVAudioManager* sharedManager();
    static int sharedManagerState();
    // The mode the shared manager will be made with.
    static void configure(int mode);
    // Makes the shared manager on a worker thread, once (only while the state
    // is 0); kRVN_AudioManagerInitialised follows on the main thread.
    static void initAsynchronously(int mode);
    // Lets the shared manager go; the next sharedManager makes a new one.
    static void end();

    bool init(int mode);

    // Chooses the category and willPlayBackgroundMusic, then applies the category.
    void setMode(int mode);
    int mode() const { return mode_; }
    const std::string& audioSessionCategory() const { return audioSessionCategory_; }
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(const std::string& category);
    bool isOtherAudioPlaying() const;
    // True when the output route (the audio device) is missing.
    bool isDeviceMuted() const;

    // Channel 0 or 1; null for any other number.
    RVLongAudioSource* audioSourceForChannel(int channel) const;
    // Loads the file on the channel and answers the channel.
    RVLongAudioSource* audioSourceLoad(const std::string& path, int channel);
    void preloadBackgroundMusic(const std::string& path);
    // Loads the file on channel 0, loops it for ever or plays it once, and
    // starts it only when music may play and the manager is not muted.
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void rewindBackgroundMusic();
    // Under the same two conditions as playBackgroundMusic.
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Called when channel 0 finishes a play (the listener is not retained).
    void setBackgroundMusicCompletionListener(ZTObject* listener, CompletionSelector selector);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // With autoHandle, starts observing the application's resign, become-active
    // and terminate notifications (once); stores the behaviour in every case.
    void setResignBehavior(int behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationWillResignActive(ZTNotification* notification);
    void applicationDidBecomeActive();
    void applicationDidBecomeActive(ZTNotification* notification);
    // Stops the background music.
    void applicationWillTerminate(ZTNotification* notification);

    // The audio session's interruption call-backs.
    void beginInterruption();
    void endInterruption();
    void audioSessionInterrupted();
    // Reactivates the session (up to 10 more tries, 0.5 s apart, blocking the
    // calling thread) and makes the engine's context current again.
    void audioSessionResumed();
    // On kRVN_BadAlContext: resumes when interrupted and no context is current.
    void badAlContextHandler(ZTNotification* notification);

    void rvAudioSourceDidFinishPlaying(RVLongAudioSource* source) override;

    RVSoundEngine* soundEngine() const { return soundEngine_.get(); }
    RVLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    bool isObservingAppEvents() const { return isObservingAppEvents_; }

protected:
    // Stops the music and lets the engine, the channels and the session go.
    ~RVAudioManager() override;

private:
    void observeBadContext();

    Ref<RVSoundEngine> soundEngine_;
    Ref<RVLongAudioSource> audioSourceChannels_[kChannels];
    RVLongAudioSource* backgroundMusic_ = nullptr;  // channel 0, kept in audioSourceChannels_
    std::string audioSessionCategory_;
    int mode_ = kRVModeMusicUnlessOtherAudio;
    bool willPlayBackgroundMusic_ = false;
    ZTObject* backgroundMusicCompletionListener_ = nullptr;
    CompletionSelector backgroundMusicCompletionSelector_;
    bool mute_ = false;
    bool enabled_ = true;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool isObservingAppEvents_ = false;
    bool observingBadContext_ = false;
    int resignBehavior_ = kRVResignDoNothing;
    bool audioWasPlayingAtStartup_ = false;
};
