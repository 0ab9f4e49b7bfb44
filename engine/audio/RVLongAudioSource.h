#pragma once
// RVLongAudioSource: one long-audio channel of the audio manager: one file at
// a time (music), played, paused, looped and faded through an RVAudioPlayer.
// Channel 0 of the manager is the background music.
//
// A file that cannot be opened (or a process without an audio device) leaves
// the channel loaded but without a player: playing, pausing and volume
// changes then do nothing and isPlaying answers false.
//
// Main thread only. The delegate is not retained: it clears itself (or
// outlives the source).

#include <memory>
#include <string>

#include "engine/audio/RVAudioPlayer.h"
#include "engine/audio/RVAudioProtocols.h"
#include "engine/core/base/ZTObject.h"

class RVLongAudioSource;

// The delegate's call-backs; a delegate gets each one it implements.
class RVLongAudioSourceFinishDelegate {
public:
    // The source finished a play.
    virtual void rvAudioSourceDidFinishPlaying(RVLongAudioSource* source) = 0;

protected:
    ~RVLongAudioSourceFinishDelegate() = default;
};
class RVLongAudioSourceFileDelegate {
public:
    // A new file was loaded.
    virtual void rvAudioSourceFileDidChange(RVLongAudioSource* source) = 0;

protected:
    ~RVLongAudioSourceFileDelegate() = default;
};

class RVLongAudioSource : public ZTObject, public RVAudioInterruptProtocol, public RVAudioPlayerDelegate {
    ZT_CLASS(RVLongAudioSource)

public:
    // Nothing loaded, volume 1, no loops, enabled, not muted.
    bool init();

    // Loads the file (the same path again only pauses and rewinds it), then
    // sets the player's volume and loops.
    void load(const std::string& path);
    // Starts playing when enabled.
    void play();
    void stop();
    void pause();
    // Back to the start.
    void rewind();
    // Starts playing, enabled or not.
    void resume();
    bool isPlaying() const;

    float volume() const { return volume_; }
    // Stored; reaches the player when loaded and not muted.
    void setVolume(float volume);
    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    // Disabling pauses and rewinds.
    void setEnabled(bool enabled) override;
    // Extra plays after the first; -1 loops for ever.
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loops);
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    ZTObject* delegate() const { return delegate_; }
    void setDelegate(ZTObject* delegate) { delegate_ = delegate; }
    RVAudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    // 0 nothing loaded, 1 loaded.
    int state() const { return state_; }

    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool paused) { systemPaused_ = paused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }

    // The player's call-backs.
    void audioPlayerDidFinishPlaying(RVAudioPlayer* player, bool successfully) override;
    // Nothing.
    void audioPlayerBeginInterruption(RVAudioPlayer* player) override;
    // Plays again, except background music that the shared manager may not play.
    void audioPlayerEndInterruption(RVAudioPlayer* player) override;

protected:
    ~RVLongAudioSource() override;

private:
    std::unique_ptr<RVAudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    int numberOfLoops_ = 0;
    float volume_ = 1.0f;
    ZTObject* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0.0;
    int state_ = 0;
};
