#pragma once
// Changing one audio property smoothly over time.
//
// RVFloatInterpolator maps a time fraction 0..1 onto a value between a start
// and an end along one of three curves: linear, an S-curve (slow, fast, slow)
// and an exponential one (a rise starts slowly and speeds up; a fall drops
// fast and levels out). RVPropertyModifier writes that value to one property
// of one target, which it keeps; its subclasses fix the property and what
// stopping the target means:
//
//   RVSoundSourceFader        RVSoundSource      gain          stop
//   RVSoundSourcePanner       RVSoundSource      pan           stop
//   RVSoundSourcePitchBender  RVSoundSource      pitch         stop
//   RVSoundEngineFader        RVSoundEngine      master gain   stopAllSounds
//   RVLongAudioSourceFader    RVLongAudioSource  volume        pause
//
// The base class reads 0 and does nothing on writing and on stop; a modifier
// aimed at a target of another kind does the same.

#include <string>

#include "engine/audio/RVLongAudioSource.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

enum RVInterpolationType : int { kRVInterpolationLinear = 0, kRVInterpolationSCurve = 1, kRVInterpolationExponential = 2 };

class RVFloatInterpolator : public ZTObject {
    ZT_CLASS(RVFloatInterpolator)

public:
    bool init(int type, float startVal, float endVal);

    // The value at fraction t: the end from t >= 1 on; 0 for an unknown type.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float end() const { return end_; }
    void setEnd(float end) { end_ = end; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

protected:
    ~RVFloatInterpolator() override = default;

private:
    float start_ = 0.0f;
    float end_ = 0.0f;
    float lastValue_ = 0.0f;
    int interpolationType_ = kRVInterpolationLinear;
};

class RVPropertyModifier : public ZTObject {
    ZT_CLASS(RVPropertyModifier)

public:
    // Keeps the target and makes the interpolator.
    bool init(ZTObject* target, int interpolationType, float startVal, float endVal);

    // Writes the value at t; from t >= 1 on, the end value and then, when
    // asked, stops the target.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const { return interpolator_->interpolationType(); }
    void setInterpolationType(int type) { interpolator_->setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }
    ZTObject* target() const { return target_.get(); }

    // The hooks of the subclasses: the property, and stopping the target.
    virtual void setTargetProperty(float value);
    virtual float getTargetProperty();
    virtual void stopTarget();
    // The kind of target the class is meant for (nothing checks it).
    virtual std::string allowableType() const { return "ZTObject"; }

protected:
    ~RVPropertyModifier() override = default;

    Ref<RVFloatInterpolator> interpolator_;
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    Ref<ZTObject> target_;
    bool stopTargetWhenComplete_ = false;
};

// A modifier of one float property of a Target, read with Get, written with
// Set, stopped with Stop; a target of another kind is left alone (reads 0).
template <class Target, auto Get, auto Set, auto Stop>
class RVTargetPropertyModifier : public RVPropertyModifier {
    ZT_CLASS(RVTargetPropertyModifier)

public:
    void setTargetProperty(float value) override {
        if (Target* target = dynamic_cast<Target*>(target_.get())) (target->*Set)(value);
    }
    float getTargetProperty() override {
        Target* target = dynamic_cast<Target*>(target_.get());
        return target ? (target->*Get)() : 0.0f;
    }
    void stopTarget() override {
        if (Target* target = dynamic_cast<Target*>(target_.get())) (target->*Stop)();
    }

protected:
    ~RVTargetPropertyModifier() override = default;
};

class RVSoundSourceFader
    : public RVTargetPropertyModifier<RVSoundSource, &RVSoundSource::gain, &RVSoundSource::setGain, &RVSoundSource::stop> {
    ZT_CLASS(RVSoundSourceFader)

public:
    std::string allowableType() const override { return "RVSoundSource"; }

protected:
    ~RVSoundSourceFader() override = default;
};

class RVSoundSourcePanner
    : public RVTargetPropertyModifier<RVSoundSource, &RVSoundSource::pan, &RVSoundSource::setPan, &RVSoundSource::stop> {
    ZT_CLASS(RVSoundSourcePanner)

public:
    std::string allowableType() const override { return "RVSoundSource"; }

protected:
    ~RVSoundSourcePanner() override = default;
};

class RVSoundSourcePitchBender : public RVTargetPropertyModifier<RVSoundSource, &RVSoundSource::pitch,
                                                                 &RVSoundSource::setPitch, &RVSoundSource::stop> {
    ZT_CLASS(RVSoundSourcePitchBender)

public:
    std::string allowableType() const override { return "RVSoundSource"; }

protected:
    ~RVSoundSourcePitchBender() override = default;
};

class RVSoundEngineFader : public RVTargetPropertyModifier<RVSoundEngine, &RVSoundEngine::masterGain,
                                                           &RVSoundEngine::setMasterGain, &RVSoundEngine::stopAllSounds> {
    ZT_CLASS(RVSoundEngineFader)

public:
    std::string allowableType() const override { return "RVSoundEngine"; }

protected:
    ~RVSoundEngineFader() override = default;
};

class RVLongAudioSourceFader
    : public RVTargetPropertyModifier<RVLongAudioSource, &RVLongAudioSource::volume, &RVLongAudioSource::setVolume,
                                      &RVLongAudioSource::pause> {
    ZT_CLASS(RVLongAudioSourceFader)

public:
    std::string allowableType() const override { return "RVLongAudioSource"; }

protected:
    ~RVLongAudioSourceFader() override = default;
};
