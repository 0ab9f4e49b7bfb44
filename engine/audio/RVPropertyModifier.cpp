#include "engine/audio/RVPropertyModifier.h"

#include <cmath>

#include "engine/audio/RVLongAudioSource.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"

// ---- Interpolator ------------------------------------------------------------------

bool RVFloatInterpolator::init(int type, float startVal, float endVal) {
    interpolationType_ = type;
    start_ = startVal;
    end_ = endVal;
    lastValue_ = startVal;
    return true;
}

float RVFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f) return end_;
    const float delta = end_ - start_;
    switch (interpolationType_) {
        case kRVInterpolationLinear:
            return start_ + delta * t;
        case kRVInterpolationSCurve: {
            const double td = t;
            const float weight = float(td * td * (3.0 - 2.0 * td));
            return start_ + delta * weight;
        }
        case kRVInterpolationExponential: {
            float weight = 0.0f;
            if (end_ > start_) {
                weight = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            } else {
                weight = 1.0f - std::pow(2.0f, -10.0f * t);
            }
            return start_ + delta * weight;
        }
        default:
            return 0.0f;
    }
}

// ---- Modifier ----------------------------------------------------------------------

bool RVPropertyModifier::init(ZTObject* target, int interpolationType, float startVal, float endVal) {
    target_ = target;
    startValue_ = startVal;
    endValue_ = endVal;
    interpolator_ = Ref<RVFloatInterpolator>::adopt(
        ztCreateRetained<RVFloatInterpolator>(&RVFloatInterpolator::init, interpolationType, startVal, endVal));
    return true;
}

void RVPropertyModifier::modify(float t) {
    if (t >= 1.0f) {
        setTargetProperty(endValue_);
        if (stopTargetWhenComplete_) stopTarget();
        return;
    }
    setTargetProperty(interpolator_->interpolate(t));
}

void RVPropertyModifier::setStartValue(float value) {
    startValue_ = value;
    interpolator_->setStart(value);
}

void RVPropertyModifier::setEndValue(float value) {
    endValue_ = value;
    interpolator_->setEnd(value);
}

void RVPropertyModifier::setTargetProperty(float) {}
float RVPropertyModifier::getTargetProperty() { return 0.0f; }
void RVPropertyModifier::stopTarget() {}

// ---- The five kinds ----------------------------------------------------------------

namespace {

// The target as the kind a class is meant for; null (nothing happens) otherwise.
RVSoundSource* soundSource(ZTObject* target) { return dynamic_cast<RVSoundSource*>(target); }
RVSoundEngine* soundEngine(ZTObject* target) { return dynamic_cast<RVSoundEngine*>(target); }
RVLongAudioSource* longAudioSource(ZTObject* target) { return dynamic_cast<RVLongAudioSource*>(target); }

}  // namespace

void RVSoundSourceFader::setTargetProperty(float value) {
    if (auto* source = soundSource(target_)) source->setGain(value);
}
float RVSoundSourceFader::getTargetProperty() {
    auto* source = soundSource(target_);
    return source ? source->gain() : 0.0f;
}
void RVSoundSourceFader::stopTarget() {
    if (auto* source = soundSource(target_)) source->stop();
}

void RVSoundSourcePanner::setTargetProperty(float value) {
    if (auto* source = soundSource(target_)) source->setPan(value);
}
float RVSoundSourcePanner::getTargetProperty() {
    auto* source = soundSource(target_);
    return source ? source->pan() : 0.0f;
}
void RVSoundSourcePanner::stopTarget() {
    if (auto* source = soundSource(target_)) source->stop();
}

void RVSoundSourcePitchBender::setTargetProperty(float value) {
    if (auto* source = soundSource(target_)) source->setPitch(value);
}
float RVSoundSourcePitchBender::getTargetProperty() {
    auto* source = soundSource(target_);
    return source ? source->pitch() : 0.0f;
}
void RVSoundSourcePitchBender::stopTarget() {
    if (auto* source = soundSource(target_)) source->stop();
}

void RVSoundEngineFader::setTargetProperty(float value) {
    if (auto* engine = soundEngine(target_)) engine->setMasterGain(value);
}
float RVSoundEngineFader::getTargetProperty() {
    auto* engine = soundEngine(target_);
    return engine ? engine->masterGain() : 0.0f;
}
void RVSoundEngineFader::stopTarget() {
    if (auto* engine = soundEngine(target_)) engine->stopAllSounds();
}

void RVLongAudioSourceFader::setTargetProperty(float value) {
    if (auto* source = longAudioSource(target_)) source->setVolume(value);
}
float RVLongAudioSourceFader::getTargetProperty() {
    auto* source = longAudioSource(target_);
    return source ? source->volume() : 0.0f;
}
void RVLongAudioSourceFader::stopTarget() {
    if (auto* source = longAudioSource(target_)) source->pause();
}
