#include "engine/core/actions/ZTActionInterval.h"

#include <algorithm>
#include <limits>

namespace {
// The shortest duration: a duration of 0 is stored as this, so that progress is
// never a division by zero and such an action ends on its second step.
constexpr float kMinDuration = std::numeric_limits<float>::epsilon();
}  // namespace

ZTActionInterval* ZTActionInterval::actionWithDuration(float duration) {
    return ztCreate<ZTActionInterval>(&ZTActionInterval::initWithDuration, duration);
}

bool ZTActionInterval::init() { return false; }

bool ZTActionInterval::initWithDuration(float d) {
    if (!ZTFiniteTimeAction::init()) return false;
    duration_ = d == 0.0f ? kMinDuration : d;
    elapsed_ = 0.0f;
    firstTick_ = true;
    return true;
}

ZTActionInterval* ZTActionInterval::copy() const {
    return ztCreateRetained<ZTActionInterval>(&ZTActionInterval::initWithDuration, duration_);
}

void ZTActionInterval::startWithTarget(ZTObject* target) {
    ZTFiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0f;
    firstTick_ = true;
}

void ZTActionInterval::step(float dt) {
    // The first step after a start shows the start state whatever time passed.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.0f;
    } else {
        elapsed_ += dt;
    }
    update(std::max(0.0f, std::min(1.0f, elapsed_ / std::max(kMinDuration, duration_))));
}

bool ZTActionInterval::isDone() const { return elapsed_ >= duration_; }

ZTActionInterval* ZTActionInterval::reverse() const { return nullptr; }
