#pragma once
// What every object of the audio library shares: the two small protocols, the
// two values that stand for "no sound" where a playing source is answered, and
// the names of the library's notifications.

#include <cstdint>

// Mute keeps an object running silently and restores its level when unmuted;
// disabling stops it and makes it refuse to play until it is enabled again.
class RVAudioInterruptProtocol {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

protected:
    ~RVAudioInterruptProtocol() = default;
};

// Transport of one playing thing. Each answers true when the audio layer
// reported no error.
class RVAudioTransportProtocol {
public:
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;

protected:
    ~RVAudioTransportProtocol() = default;
};

// Answered in place of a playing source when the engine does not play at all:
// disabled, without a device, the sound not loaded, its source group silenced.
inline constexpr std::uint32_t kRVMute = 0x0FEEDBAB;
// Answered in place of a playing source when no source could be had, or
// starting it failed.
inline constexpr std::uint32_t kRVNoSource = 0x0FEEDFAC;

// Posted (no object) when a play failed because no OpenAL context is current.
inline constexpr const char* kRVN_BadAlContext = "kRVN_BadAlContext";
// Posted (no object) when the shared audio manager has been made.
inline constexpr const char* kRVN_AudioManagerInitialised = "kRVN_AudioManagerInitialised";
// Posted (no object) when a background buffer load has gone through its list.
inline constexpr const char* kRVN_AsynchLoadComplete = "kRVN_AsynchLoadComplete";
