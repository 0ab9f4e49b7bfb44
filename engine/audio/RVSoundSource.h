#pragma once
// RVSoundSource: one OpenAL source of the sound engine reserved for a caller
// (RVSoundEngine::soundSourceForSound). While it lives, the engine's
// round-robin search skips its source; releasing it gives the source back.
//
// It keeps its engine alive (the engine's device and sources must outlive the
// handle). Every call records the OpenAL error it caused in lastError(); while
// another engine's context is current (this one's engine has been let go and
// a new one made), calls touch nothing and record AL_INVALID_OPERATION.
// Muting keeps the source playing at gain 0 and restores its gain on unmute;
// a disabled source stops and refuses to play until enabled again.

#include <AL/al.h>

#include "engine/audio/RVAudioProtocols.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class RVSoundEngine;

class RVSoundSource : public ZTObject, public RVAudioInterruptProtocol, public RVAudioTransportProtocol {
    ZT_CLASS(RVSoundSource)

public:
    // The source's OpenAL name and its index in the engine's source table.
    bool init(ALuint sourceId, int sourceIndex, RVSoundEngine* soundEngine);

    // False while disabled. When starting fails with no OpenAL context current,
    // posts kRVN_BadAlContext.
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;
    bool isPlaying();

    float pitch();
    void setPitch(float pitch);
    // -1 left to 1 right: the x of the source's position.
    float pan();
    void setPan(float pan);
    // While muted, the gain to restore on unmute.
    float gain();
    void setGain(float gain);
    bool looping();
    void setLooping(bool looping);
    int soundId() const { return soundId_; }
    // Attaches another buffer (stopping the source when it plays).
    void setSoundId(int soundId);
    // Of the attached buffer; -1 when it is not loaded.
    float durationInSeconds();

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    int lastError() const { return lastError_; }

    ALuint sourceId() const { return sourceId_; }
    int sourceIndex() const { return sourceIndex_; }
    RVSoundEngine* soundEngine() const { return engine_.get(); }

protected:
    // Gives the source back to the engine's round robin.
    ~RVSoundSource() override;

private:
    friend class RVSoundEngine;
    // Records and answers the OpenAL error of the last calls.
    bool checkError();
    // Whether the engine's context is current; else records the error.
    bool inContext();

    ALuint sourceId_ = 0;
    int sourceIndex_ = -1;
    Ref<RVSoundEngine> engine_;
    int soundId_ = -1;
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
    int lastError_ = 0;
};
