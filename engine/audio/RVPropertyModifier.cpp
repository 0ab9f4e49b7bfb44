/*
 * Turns a time fraction into a value on a chosen curve and writes it to a target through virtual
 * hooks. The caller supplies the fraction; no clock is kept here. init must come first, since it
 * makes the interpolator that modify and the setters use.
 */
#include "engine/audio/RVPropertyModifier.h"

#include <cmath>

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
            // At t = 0.25 the weight is 0.0625 * 2.5 = 0.15625, so a fade from 0 to 1 has reached
            // about 0.16.
            const float weight = float(td * td * (3.0 - 2.0 * td));
            return start_ + delta * weight;
        }
        case kRVInterpolationExponential: {
            float weight = 0.0f;
            if (end_ > start_) {
                weight = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            } else {
                // Halfway through a fall from 1 to 0 the weight is 1 - 2^-5 = 0.96875, leaving
                // 0.03125. Equal ends also come here, with delta 0.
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
    interpolator_ = ztMake<RVFloatInterpolator>(ZT_INIT(init, interpolationType, startVal, endVal));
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
    // Kept in both places: modify writes endValue_ at completion, while the interpolator works
    // from its own copy until then.
    endValue_ = value;
    interpolator_->setEnd(value);
}

void RVPropertyModifier::setTargetProperty(float) {}
float RVPropertyModifier::getTargetProperty() { return 0.0f; }
void RVPropertyModifier::stopTarget() {}
