/*
 * Plays short PCM sounds on a fixed pool of OpenAL sources. A load fills the buffer record of a
 * sound id; a play checks that record, picks a source from a group, attaches the buffer and starts
 * it. The records, sources and groups share mutexBufferLoad_, which is not recursive: methods
 * ending in Locked, and helpers such as getSourceIndexForSourceGroup() and lockSource(), expect
 * the caller to hold it, while the public ones take it themselves. OpenAL keeps its error until it
 * is read, so code that tests a call clears the old error first.
 */
#include "engine/audio/RVSoundEngine.h"

#include <algorithm>
#include <optional>

#include "engine/audio/RVAsynchLoaders.h"
#include "engine/audio/RVAudioFile.h"
#include "engine/audio/RVOpenALContext.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/audio/RVUtilities.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "platform/log/Log.h"

namespace {

// The class-wide mixing rate; 0 until set.
std::atomic<float> gMixerSampleRate{0.0f};

}  // namespace

void RVSoundEngine::setMixerSampleRate(float rate) { gMixerSampleRate = rate; }

float RVSoundEngine::mixerSampleRate() { return gMixerSampleRate; }

// ---- Creation and release ----------------------------------------------------------

bool RVSoundEngine::init() {
    asynchLoadProgress_ = 0.0f;
    buffers_.resize(kInitialBufferTotal);
    initOpenAL();
    return true;
}

// Leaves the engine in one of two states: working, with all sources in group 0, or not
// functioning, with no sources and no groups. The rate is read only here, so a later
// setMixerSampleRate() does not change this engine.
void RVSoundEngine::initOpenAL() {
    float rate = gMixerSampleRate;
    if (rate <= 0.0f) {
        rate = 44100.0f;
        gMixerSampleRate = rate;
    }
    context_ = ztMake<RVOpenALContext>(ZT_INIT(initWithFrequency, int(rate)));
    if (context_) {
        // This scope has to close before defineSourceGroups() below, which takes the same lock
        // itself.
        std::lock_guard<std::mutex> lock(mutexBufferLoad_);
        generateBuffers(0, kInitialBufferTotal - 1);
        generateSources();
        alGetError();
    }
    if (!context_) {
        // No device or no context: nothing will be heard, and nothing fails.
        functioning_ = false;
        static std::once_flag said;
        std::call_once(said, [] {
            platform::log::engineLog.warn("audio: no sound device could be opened; the game plays silently");
        });
        return;
    }
    const int all = sourceTotal_;
    defineSourceGroups(&all, 1);
    functioning_ = true;
    // Starts the stored gain from the listener's real value, so that the first mute and unmute
    // have a true level to return to.
    alGetListenerf(AL_GAIN, &preMuteGain_);
    mute_ = false;
    enabled_ = true;
    testGetGain();
}

// Asks for sources one at a time to find out how many the device grants. The first refusal ends
// the loop, so the usable sources are exactly the indexes 0 to sourceTotal_ - 1, and the other
// loops rely on that. If the request at index 16 fails, the total is 16.
void RVSoundEngine::generateSources() {
    int total = 0;
    for (RVSourceInfo& source : sources_) source.usable = false;
    for (int i = 0; i < kMaxSources; ++i) {
        alGetError();
        alGenSources(1, &sources_[i].sourceId);
        if (alGetError() != AL_NO_ERROR) {
            sources_[i].sourceId = 0;
            break;
        }
        alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
        sources_[i].usable = true;
        ++total;
    }
    sourceTotal_ = total;
}

// Gives each record in the range, both ends included, a new OpenAL buffer name. It overwrites
// bufferId without deleting the old name, so use it only on records that have none yet. A failure
// marks its own record and the loop goes on, so the rest of the range stays usable.
bool RVSoundEngine::generateBuffers(int startIndex, int endIndex) {
    bool ok = true;
    for (int i = startIndex; i <= endIndex; ++i) {
        RVBufferInfo& record = buffers_[std::size_t(i)];
        alGetError();
        alGenBuffers(1, &record.bufferId);
        record.bufferData = nullptr;
        if (alGetError() == AL_NO_ERROR) {
            record.bufferState = kRVBufferEmpty;
        } else {
            record.bufferState = kRVBufferFailed;
            ok = false;
        }
    }
    return ok;
}

void RVSoundEngine::testGetGain() {
    // Some OpenAL implementations read a source's gain back other than it was
    // set; the fades need to know.
    if (sourceTotal_ == 0) return;
    const ALuint source = sources_[0].sourceId;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    float gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    // An exact comparison is meant here: a float that is stored and handed back unchanged compares
    // equal. The source then returns to gain 1, the OpenAL default.
    getGainWorks_ = gain == 0.7f;
    alSourcef(source, AL_GAIN, 1.0f);
}

// Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached to a
// source. The context member is dropped only after this body has ended, so it is still there for
// all the calls below.
RVSoundEngine::~RVSoundEngine() {
    if (!context_) return;
    // OpenAL calls act on the current context, which need not be this engine's when the last
    // reference goes.
    RVCurrentContextScope scope(context_->context());
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    stopAllSoundsLocked();
    freeSourceGroups();
    for (int i = 0; i < sourceTotal_; ++i) {
        alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &sources_[i].sourceId);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) lastErrorCode_ = error;
    }
    for (RVBufferInfo& record : buffers_) {
        if (record.bufferId) alDeleteBuffers(1, &record.bufferId);
    }
    alGetError();
}

ALCcontext* RVSoundEngine::openALContext() const { return context_ ? context_->context() : nullptr; }

// ---- Buffers -----------------------------------------------------------------------

bool RVSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    const std::string fullPath = RVUtilities::fullPathFromRelativePath(filePath);
    // A path that cannot be resolved leaves the record as it was; a file that is found but cannot
    // be decoded goes on with null data and marks the record as failed.
    if (fullPath.empty()) return false;
    // Decoded before the lock is taken: a long file never holds up a play.
    const std::optional<RVAudioData> pcm = rvReadAudioFile(fullPath);
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!pcm) return loadBufferFromDataLocked(soundId, nullptr, 0, 0, 0);
    return loadBufferFromDataLocked(soundId, pcm->data.data(), pcm->format, ALsizei(pcm->data.size()),
                                    pcm->frequency);
}

bool RVSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return loadBufferFromDataLocked(soundId, soundData, format, size, freq);
}

// Needs mutexBufferLoad_ held. It grows the table if the id is past the end, empties a record that
// is in use and then copies the PCM in; the state becomes loaded only after OpenAL has accepted
// the data.
bool RVSoundEngine::loadBufferFromDataLocked(int soundId, const void* soundData, ALenum format, ALsizei size,
                                             ALsizei freq) {
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= int(buffers_.size())) {
        // Grow by the smallest number of whole steps that makes the id fit.
        const int oldTotal = int(buffers_.size());
        // From 64 records, id 64 gives 0 / 16 + 1 = 1 step and 80 records; id 80 gives 16 / 16 + 1
        // = 2 steps and 96 records.
        const int steps = (soundId - oldTotal) / kBufferGrowth + 1;
        buffers_.resize(std::size_t(oldTotal + steps * kBufferGrowth));
        if (!generateBuffers(oldTotal, int(buffers_.size()) - 1)) return false;
    }
    // Taken only after the resize, which may move the records and would leave an earlier reference
    // dangling.
    RVBufferInfo& record = buffers_[std::size_t(soundId)];
    if (!soundData) {
        record.bufferState = kRVBufferFailed;
        return false;
    }
    // A loaded or failed record gets a new OpenAL buffer first, which also detaches the sources
    // still holding the old one.
    if (record.bufferState != kRVBufferEmpty && !unloadBufferLocked(soundId)) return false;
    alGetError();
    alBufferData(record.bufferId, format, soundData, size, freq);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        record.bufferState = kRVBufferFailed;
        return false;
    }
    record.format = format;
    record.sizeInBytes = size;
    record.frequencyInHertz = freq;
    record.bufferState = kRVBufferLoaded;
    return true;
}

bool RVSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return unloadBufferLocked(soundId);
}

// Needs mutexBufferLoad_ held. The OpenAL buffer is deleted and a new one generated in its place,
// so the sound id stays valid while bufferId may change; do not keep a bufferId across an unload.
bool RVSoundEngine::unloadBufferLocked(int soundId) {
    if (soundId < 0 || soundId >= int(buffers_.size())) return false;
    RVBufferInfo& record = buffers_[std::size_t(soundId)];
    // A buffer that a source holds cannot be deleted: stop and detach first.
    for (int i = 0; i < sourceTotal_; ++i) {
        if (sources_[i].attachedBufferId != record.bufferId) continue;
        alSourceStop(sources_[i].sourceId);
        alGetError();
        alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
        // Forget the buffer only once OpenAL has let go of it; otherwise the record would no
        // longer match the source.
        if (alGetError() == AL_NO_ERROR) sources_[i].attachedBufferId = 0;
    }
    alDeleteBuffers(1, &record.bufferId);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        record.bufferState = kRVBufferFailed;
        return false;
    }
    alGenBuffers(1, &record.bufferId);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        record.bufferState = kRVBufferFailed;
        return false;
    }
    record.bufferState = kRVBufferEmpty;
    return true;
}

bool RVSoundEngine::bufferLoadedLocked(int soundId) const {
    return soundId >= 0 && soundId < int(buffers_.size()) &&
           buffers_[std::size_t(soundId)].bufferState == kRVBufferLoaded;
}

bool RVSoundEngine::validateBufferId(int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return bufferLoadedLocked(soundId);
}

// Bytes divided by frames per second, times the frames in one byte. For 176400 bytes of 16-bit
// stereo at 44100 Hz this is 4.0 * 0.25 = 1 second. A format outside the four cases keeps factor 0
// and gives 0 seconds.
float RVSoundEngine::bufferDurationInSeconds(int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!bufferLoadedLocked(soundId)) return -1.0f;
    const RVBufferInfo& record = buffers_[std::size_t(soundId)];
    float factor = 0.0f;
    switch (record.format) {
        case AL_FORMAT_MONO8: factor = 1.0f; break;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8: factor = 0.5f; break;
        case AL_FORMAT_STEREO16: factor = 0.25f; break;
        default: break;
    }
    return float(record.sizeInBytes) / float(record.frequencyInHertz) * factor;
}

ALsizei RVSoundEngine::bufferSizeInBytes(int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return bufferLoadedLocked(soundId) ? buffers_[std::size_t(soundId)].sizeInBytes : -1;
}

ALsizei RVSoundEngine::bufferFrequencyInHertz(int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return bufferLoadedLocked(soundId) ? buffers_[std::size_t(soundId)].frequencyInHertz : -1;
}

int RVSoundEngine::bufferTotal() {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    return int(buffers_.size());
}

int RVSoundEngine::bufferState(int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (soundId < 0 || soundId >= int(buffers_.size())) return kRVBufferEmpty;
    return buffers_[std::size_t(soundId)].bufferState;
}

// ---- Sources and groups ------------------------------------------------------------

int RVSoundEngine::getSourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= int(sourceGroups_.size())) return -1;
    RVSourceGroup& group = sourceGroups_[std::size_t(sourceGroupId)];
    if (group.totalSources == 0) return -1;
    group.currentIndex = group.startIndex;
    do {
        const int status = group.sourceStatuses[std::size_t(group.currentIndex)];
        const int position = group.currentIndex;
        // Moves on before the tests, because the continue below jumps straight to the loop
        // condition, which would otherwise see the starting position and end the search.
        group.currentIndex = (group.currentIndex + 1) % group.totalSources;
        if (status & 1) continue;  // reserved by an RVSoundSource
        const int sourceIndex = status >> 1;
        bool take = !group.nonInterruptible;
        if (!take) {
            ALint state = 0;
            alGetSourcei(sources_[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
            take = state != AL_PLAYING;
        }
        if (take) {
            group.startIndex = (position + 1) % group.totalSources;
            return sourceIndex;
        }
    } while (group.currentIndex != group.startIndex);
    return -1;
}

// Sets or clears the low bit of the source's entry and keeps its index: source 5 is stored as 10
// when free and 11 when locked, and both shift back to 5. Call it with mutexBufferLoad_ held.
void RVSoundEngine::lockSource(int sourceIndex, bool lock) {
    for (RVSourceGroup& group : sourceGroups_) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) status = (sourceIndex << 1) | (lock ? 1 : 0);
        }
    }
}

void RVSoundEngine::freeSourceGroups() { sourceGroups_.clear(); }

// Anything but an array counts as an empty list, which removes every group; plays then answer
// kRVNoSource.
void RVSoundEngine::defineSourceGroups(const nlohmann::json& counts) {
    std::vector<int> values;
    if (counts.is_array()) {
        for (const nlohmann::json& entry : counts) values.push_back(entry.is_number() ? entry.get<int>() : 0);
    }
    defineSourceGroups(values.data(), int(values.size()));
}

void RVSoundEngine::defineSourceGroups(const int* counts, int total) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (!sourceGroups_.empty()) {
        stopAllSoundsLocked();
        freeSourceGroups();
    }
    int next = 0;
    for (int g = 0; g < total; ++g) {
        RVSourceGroup group;
        // With 32 sources, counts of 20, 20 and 5 become 20, 12 and 0. A group left without
        // sources is still added, so the ids of the groups after it do not shift. Since next never
        // passes sourceTotal_, the upper bound of the clamp cannot fall below 0.
        group.totalSources = std::clamp(counts[g], 0, sourceTotal_ - next);
        for (int i = 0; i < group.totalSources; ++i) group.sourceStatuses.push_back((next + i) << 1);
        next += group.totalSources;
        sourceGroups_.push_back(std::move(group));
    }
}

void RVSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (sourceGroupId < 0 || sourceGroupId >= int(sourceGroups_.size())) return;
    sourceGroups_[std::size_t(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void RVSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    {
        std::lock_guard<std::mutex> lock(mutexBufferLoad_);
        if (sourceGroupId < 0 || sourceGroupId >= int(sourceGroups_.size())) return;
        sourceGroups_[std::size_t(sourceGroupId)].enabled = enabled;
    }
    // Called after the scope above has released the lock, since stopSourceGroup() takes it again.
    // The flag is already set by then, so no new play can slip in after the stop.
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool RVSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (sourceGroupId < 0 || sourceGroupId >= int(sourceGroups_.size())) return false;
    return sourceGroups_[std::size_t(sourceGroupId)].enabled;
}

ALuint RVSoundEngine::sourceIdAtIndex(int sourceIndex) const {
    if (sourceIndex < 0 || sourceIndex >= sourceTotal_) return 0;
    return sources_[sourceIndex].sourceId;
}

// ---- Playing -----------------------------------------------------------------------

ALuint RVSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    bool badContext = false;
    {
        std::lock_guard<std::mutex> lock(mutexBufferLoad_);
        if (!enabled_ || !functioning_ || !bufferLoadedLocked(soundId)) return kRVMute;
        if (sourceGroupId >= 0 && sourceGroupId < int(sourceGroups_.size()) &&
            sourceGroups_[std::size_t(sourceGroupId)].enabled) {
            return kRVMute;
        }
        const int sourceIndex = getSourceIndexForSourceGroup(sourceGroupId);
        if (sourceIndex < 0) return kRVNoSource;

        RVSourceInfo& source = sources_[sourceIndex];
        const ALuint bufferId = buffers_[std::size_t(soundId)].bufferId;
        alGetError();
        ALint state = 0;
        alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
        // OpenAL refuses to change the buffer of a playing source, so the old sound has to stop
        // first.
        if (state == AL_PLAYING) alSourceStop(source.sourceId);
        alSourcei(source.sourceId, AL_BUFFER, ALint(bufferId));
        alSourcef(source.sourceId, AL_PITCH, pitch);
        alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source.sourceId, AL_GAIN, gain);
        // Pan is an x position beside the listener. OpenAL places only mono buffers in space, so
        // pan has no effect on a stereo sound.
        alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
        // Clears what the setup calls may have left, so that the result below depends on
        // alSourcePlay alone.
        alGetError();
        alSourcePlay(source.sourceId);
        const ALenum error = alGetError();
        if (error == AL_NO_ERROR) {
            // unloadBufferLocked() looks for this value to find the sources it has to detach.
            source.attachedBufferId = bufferId;
            return source.sourceId;
        }
        lastErrorCode_ = error;
        badContext = alcGetCurrentContext() == nullptr;
    }
    // Outside the lock: the audio manager's handler may replay at once.
    if (badContext) ZTNotificationCenter::defaultCenter().postNotificationName(kRVN_BadAlContext);
    return kRVNoSource;
}

// A name that OpenAL does not know only raises an error, which is cleared here so that no later
// check takes it for its own.
void RVSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

// Shifting the lock bit away means that reserved sources of the group are stopped too.
void RVSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_) return;
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    if (sourceGroupId < 0 || sourceGroupId >= int(sourceGroups_.size())) return;
    for (const int status : sourceGroups_[std::size_t(sourceGroupId)].sourceStatuses) {
        alSourceStop(sources_[status >> 1].sourceId);
    }
    alGetError();
}

void RVSoundEngine::stopAllSounds() {
    if (!functioning_) return;
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    stopAllSoundsLocked();
}

void RVSoundEngine::stopAllSoundsLocked() {
    for (int i = 0; i < sourceTotal_; ++i) alSourceStop(sources_[i].sourceId);
    alGetError();
}

// Reserves the source under the lock and then lets the lock go, because both the attach and the
// release of an RVSoundSource take it again. Once the source is marked, no play can pick it in
// between. The settings are put back to neutral, since the source may still carry those of its
// last sound.
RVSoundSource* RVSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    int sourceIndex = -1;
    {
        std::lock_guard<std::mutex> lock(mutexBufferLoad_);
        sourceIndex = getSourceIndexForSourceGroup(sourceGroupId);
        if (sourceIndex < 0) return nullptr;
        lockSource(sourceIndex, true);
    }
    auto source = ztMake<RVSoundSource>(ZT_INIT(init, sources_[sourceIndex].sourceId, sourceIndex, this));
    // Releasing the new object (on a failed attach) unlocks the source again.
    if (soundSourceAttachToBuffer(source, soundId) != AL_NO_ERROR) return nullptr;
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    return ztAutorelease(source.detach());
}

void RVSoundEngine::soundSourcePreRelease(RVSoundSource* soundSource) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    lockSource(soundSource->sourceIndex(), false);
}

ALenum RVSoundEngine::soundSourceAttachToBuffer(RVSoundSource* soundSource, int soundId) {
    std::lock_guard<std::mutex> lock(mutexBufferLoad_);
    RVSourceInfo& source = sources_[soundSource->sourceIndex()];
    // An id outside the table gives buffer 0, which in OpenAL detaches whatever the source held.
    const ALuint bufferId =
        soundId >= 0 && soundId < int(buffers_.size()) ? buffers_[std::size_t(soundId)].bufferId : 0;
    alGetError();
    ALint state = 0;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, ALint(bufferId));
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        source.attachedBufferId = bufferId;
        soundSource->soundId_ = soundId;
    }
    return error;
}

// ---- Master gain, mute, enabled ----------------------------------------------------

float RVSoundEngine::masterGain() const {
    // Without a device the gain is only kept, so that what was set reads back.
    if (mute_ || !functioning_) return preMuteGain_;
    float gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void RVSoundEngine::setMasterGain(float gain) {
    if (mute_ || !functioning_) {
        preMuteGain_ = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

// The order of the flag differs between the branches because masterGain() and setMasterGain() both
// look at mute_. Muting reads the real gain before the flag is set; unmuting clears the flag
// first, or the gain would only be stored again and the listener would stay at 0.
void RVSoundEngine::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        preMuteGain_ = masterGain();
        mute_ = true;
        if (functioning_) alListenerf(AL_GAIN, 0.0f);
    } else {
        mute_ = false;
        setMasterGain(preMuteGain_);
    }
}

// The flag changes before the stop, so plays are already refused while the sources fall silent.
// Enabling again does not restart what was stopped.
void RVSoundEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) stopAllSounds();
}

// ---- Background loading ------------------------------------------------------------

void RVSoundEngine::loadBuffersAsynchronously(const std::vector<Ref<RVBufferLoadRequest>>& loadRequests) {
    std::lock_guard<std::mutex> lock(mutexAsynchLoad_);
    // Reset before the loader starts, so that the 0 cannot overwrite progress the worker has
    // already reported.
    setAsynchLoadProgress(0.0f);
    RVAsynchBufferLoader::start(loadRequests, this);
}
