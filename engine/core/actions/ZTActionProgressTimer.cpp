/*
 * Drives a progress timer's percentage by linear interpolation between two stored ends. Both
 * actions check and cast the target once at start, keep the resulting pointer for their updates
 * and drop it in stop. They differ in the lower end: one reads it from the timer at each start,
 * the other has it fixed when it is made.
 */
#include "engine/core/actions/ZTActionProgressTimer.h"

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"

namespace {

// target as a progress timer; a null target passes as null (the action then
// does nothing); anything else is refused.
ZTProgressTimerProtocol* timerTarget(const ZTAction* action, ZTObject* target) {
    if (!target) return nullptr;
    // A cast across to an interface that ZTObject does not derive from, so it has to be checked at
    // run time.
    auto* timer = dynamic_cast<ZTProgressTimerProtocol*>(target);
    if (!timer) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("{} acts on a progress timer (ZTProgressTimerProtocol): {} is not one; run the "
                                      "action on a ZTProgressTimer",
                                      action->className(), target->description()));
    }
    return timer;
}

}  // namespace

// ---- ZTProgressTo ----------------------------------------------------------------------

ZTProgressTo* ZTProgressTo::actionWithDuration(float duration, float percent) {
    return ztCreate<ZTProgressTo>(ZT_INIT(initWithDuration, duration, percent));
}

bool ZTProgressTo::initWithDuration(float duration, float percent) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    to_ = percent;
    return true;
}

ZTProgressTo* ZTProgressTo::copy() const {
    // from_ is left out because the copy reads its own at start.
    return ztCreate<ZTProgressTo>(ZT_INIT(initWithDuration, duration_, to_));
}

void ZTProgressTo::startWithTarget(ZTObject* target) {
    // Checked before the base start, so a refused target throws before this action's state
    // changes.
    ZTProgressTimerProtocol* timer = timerTarget(this, target);
    ZTActionInterval::startWithTarget(target);
    timer_ = timer;
    from_ = timer_ ? timer_->percentage() : 0.0f;
    // A full timer animates again from empty.
    if (from_ == 100.0f) from_ = 0.0f;
}

void ZTProgressTo::update(float t) {
    // A full timer sent to 30 has from_ 0 here, so t = 0.5 sets 15.
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

void ZTProgressTo::stop() {
    // After this a late update does nothing instead of using a pointer that is not retained.
    timer_ = nullptr;
    ZTActionInterval::stop();
}

// ---- ZTProgressFromTo ------------------------------------------------------------------

ZTProgressFromTo* ZTProgressFromTo::actionWithDuration(float duration, float fromPercentage, float toPercentage) {
    return ztCreate<ZTProgressFromTo>(ZT_INIT(initWithDuration, duration, fromPercentage, toPercentage));
}

bool ZTProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    to_ = toPercentage;
    from_ = fromPercentage;
    return true;
}

ZTProgressFromTo* ZTProgressFromTo::copy() const {
    // Starting never alters from_ or to_, so a copy taken in the middle of a run still has the
    // full range.
    return ztCreate<ZTProgressFromTo>(ZT_INIT(initWithDuration, duration_, from_, to_));
}

void ZTProgressFromTo::startWithTarget(ZTObject* target) {
    ZTProgressTimerProtocol* timer = timerTarget(this, target);
    ZTActionInterval::startWithTarget(target);
    timer_ = timer;
}

void ZTProgressFromTo::update(float t) {
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

void ZTProgressFromTo::stop() {
    timer_ = nullptr;
    ZTActionInterval::stop();
}

// Needs no start first, since both ends are known from initialization.
ZTProgressFromTo* ZTProgressFromTo::reverse() const { return actionWithDuration(duration_, to_, from_); }
