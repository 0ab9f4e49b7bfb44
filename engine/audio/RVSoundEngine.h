#pragma once
// RVSoundEngine: short sounds through OpenAL. It owns the output device and
// context (RVOpenALContext), a table of sound buffers addressed by small
// integer ids (the sound id), up to 32 OpenAL sources and the division of
// those sources into source groups.
//
// Playing a sound picks a source of a group in round-robin order, attaches
// the sound's buffer, sets pitch, pan, gain and looping and starts it; the
// caller gets the OpenAL source name back as the handle of that playing
// sound, or one of the two values that stand for no sound (kRVMute,
// kRVNoSource in RVAudioProtocols.h). In an interruptible group the next
// source is taken even while it plays, cutting its sound off; in a
// non-interruptible group only a source that has stopped is taken. A source
// reserved through soundSourceForSound (an RVSoundSource) is locked in its
// group and skipped until the reserving object goes.
//
// Buffers: the table starts with 64 records and grows by whole steps of 16
// records when a larger id is loaded; it never shrinks. A record is empty (0),
// loaded (1) or failed (2). Loading copies the PCM into OpenAL.
//
// Without a device (or when making the context fails) the engine is not
// functioning: it refuses every load and play (plays answer kRVMute) and does
// nothing on stop; the game plays on, silently. The first such engine of the
// process says so in one warning. OpenAL errors never reach
// callers: they are recorded in lastErrorCode and the operation answers
// false, null, kRVMute or kRVNoSource.
//
// Threads: buffer loads may come from a background loader while the main
// thread plays; the table, the sources and the groups are guarded by one
// lock, taken briefly (playing allocates nothing and never waits for a file
// to be decoded: files are decoded before the lock is taken). The counters
// read by other threads are atomic. Everything else is main-thread work.

#include <AL/al.h>
#include <AL/alc.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/RVAudioProtocols.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class RVBufferLoadRequest;
class RVOpenALContext;
class RVSoundSource;

// State of a buffer record.
enum RVBufferState : int { kRVBufferEmpty = 0, kRVBufferLoaded = 1, kRVBufferFailed = 2 };

struct RVBufferInfo {
    ALuint bufferId = 0;
    int bufferState = kRVBufferEmpty;
    void* bufferData = nullptr;  // always null: the data lives in OpenAL
    ALenum format = 0;
    ALsizei sizeInBytes = 0;
    ALsizei frequencyInHertz = 0;
};

struct RVSourceInfo {
    bool usable = false;
    ALuint sourceId = 0;
    ALuint attachedBufferId = 0;  // the buffer attached last
};

struct RVSourceGroup {
    int startIndex = 0;    // where the next search begins, a position in the group
    int currentIndex = 0;  // the search position
    int totalSources = 0;
    bool enabled = false;  // the silenced flag: true silences the group (see setSourceGroupEnabled)
    bool nonInterruptible = false;
    // One entry per source of the group: (source index * 2) + the locked bit.
    std::vector<int> sourceStatuses;
};

class RVSoundEngine : public ZTObject, public RVAudioInterruptProtocol {
    ZT_CLASS(RVSoundEngine)

public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowth = 16;

    // The mixing rate of engines made afterwards, in Hz (44100 when never set).
    static void setMixerSampleRate(float rate);
    static float mixerSampleRate();

    // Sets OpenAL up; always answers true (see functioning()).
    bool init();

    // --- Buffers

    // Reads the file (resolved through the engine's file lookup) and loads it
    // into the sound id. True when the file was read and the buffer loaded.
    virtual bool loadBuffer(int soundId, const std::string& filePath);
    // Copies `size` bytes of PCM into the sound id's buffer; the data stays the
    // caller's. Negative ids are refused; an id past the table grows it.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    // Empties the buffer (sources playing it are stopped and detached).
    bool unloadBuffer(int soundId);
    // In range and loaded.
    bool validateBufferId(int soundId);
    // Seconds of a loaded buffer, -1.0 when not loaded.
    float bufferDurationInSeconds(int soundId);
    // The recorded size or frequency, -1 when not loaded.
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);
    int bufferTotal();
    // The state of a record; kRVBufferEmpty for an id out of range.
    int bufferState(int soundId);

    // --- Playing (main thread)

    // The OpenAL source name playing the sound, or kRVMute / kRVNoSource.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceId);
    void stopSourceGroup(int sourceGroupId);
    void stopAllSounds();
    // A new source of the group reserved for the caller with the sound
    // attached (autoreleased), or null.
    RVSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    // --- Source groups

    // Replaces the groups; each entry is a source count (entries that are not
    // numbers count 0). Groups take consecutive runs of the sources; a count
    // past the sources that are left is cut to what is left.
    void defineSourceGroups(const nlohmann::json& counts);
    void defineSourceGroups(const int* counts, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // True silences the group: its sources stop at once and every later play
    // in it answers kRVMute; false lets it play again. (The flag reads as
    // "silenced", whatever its name says; the game relies on neither.)
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId);

    // --- Master gain, mute, enabled

    // The listener gain (0..1), or the gain to restore while muted.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return mute_; }
    // Muting keeps playing at listener gain 0 and restores the gain on unmute.
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    // Disabling stops every sound; a disabled engine answers kRVMute to plays.
    void setEnabled(bool enabled) override;

    // --- Fields

    int sourceGroupTotal() const { return int(sourceGroups_.size()); }
    int sourceTotal() const { return sourceTotal_; }
    ALCcontext* openALContext() const;
    RVOpenALContext* context() const { return context_.get(); }
    int lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    virtual void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }
    // The OpenAL source name of a source index, 0 when there is none.
    ALuint sourceIdAtIndex(int sourceIndex) const;

    // Loads the requests' files into their sound ids on a worker thread; the
    // progress goes from 0 to 1 and kRVN_AsynchLoadComplete follows on the
    // main thread. The engine and the requests are kept until then.
    void loadBuffersAsynchronously(const std::vector<Ref<RVBufferLoadRequest>>& loadRequests);

protected:
    ~RVSoundEngine() override;

private:
    friend class RVSoundSource;

    void initOpenAL();
    void generateSources();
    bool generateBuffers(int startIndex, int endIndex);
    void testGetGain();
    void freeSourceGroups();
    bool loadBufferFromDataLocked(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBufferLocked(int soundId);
    bool bufferLoadedLocked(int soundId) const;
    void stopAllSoundsLocked();
    // A source index of the group, or -1 when none can be had.
    int getSourceIndexForSourceGroup(int sourceGroupId);
    void lockSource(int sourceIndex, bool lock);
    // Called by RVSoundSource: its release unlocks the source; attaching
    // answers the OpenAL error (AL_NO_ERROR on success).
    void soundSourcePreRelease(RVSoundSource* soundSource);
    ALenum soundSourceAttachToBuffer(RVSoundSource* soundSource, int soundId);

    mutable std::mutex mutexBufferLoad_;
    std::vector<RVBufferInfo> buffers_;
    RVSourceInfo sources_[kMaxSources];
    std::vector<RVSourceGroup> sourceGroups_;
    Ref<RVOpenALContext> context_;
    std::mutex mutexAsynchLoad_;

    float preMuteGain_ = 1.0f;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int> sourceTotal_{0};
    std::atomic<bool> functioning_{false};
    std::atomic<int> lastErrorCode_{0};
    std::atomic<float> asynchLoadProgress_{0.0f};
    std::atomic<bool> getGainWorks_{false};
};
