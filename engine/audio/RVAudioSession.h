#pragma once
// RVAudioSession: what the audio manager asks of the phone's audio session.
// Linux has no such thing: no other application's audio is ever mixed with
// the game's or silenced by it, and no interruption ever comes. The session
// here keeps the category and activation the manager sets, so that the
// manager's rules stand as they are, and always reports that no other audio
// plays (a test may say otherwise, to stand in for another application).

#include <string>

inline constexpr const char* kRVAudioSessionCategoryAmbient = "ambient";
inline constexpr const char* kRVAudioSessionCategorySoloAmbient = "soloAmbient";
inline constexpr const char* kRVAudioSessionCategoryPlayback = "playback";
inline constexpr const char* kRVAudioSessionCategoryPlayAndRecord = "playAndRecord";

class RVAudioSession {
public:
    // The one session of the process.
    static RVAudioSession& sharedInstance();

    // Always succeeds.
    bool setActive(bool active);
    bool isActive() const { return active_; }
    // Succeeds for the four categories above; anything else leaves the
    // category as it was.
    bool setCategory(const std::string& category);
    const std::string& category() const { return category_; }

    // Whether another application plays audio: never, unless a test says so.
    bool isOtherAudioPlaying() const { return otherAudioPlaying_; }
    void setOtherAudioPlaying(bool playing) { otherAudioPlaying_ = playing; }

private:
    std::string category_ = kRVAudioSessionCategorySoloAmbient;
    bool active_ = false;
    bool otherAudioPlaying_ = false;
};
