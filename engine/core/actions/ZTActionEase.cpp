/*
 * Wraps an interval action and bends the time it is given: update maps t through a curve and
 * passes the result to the inner action's update. An ease takes over the inner action's duration
 * at init and passes start and stop on to it. For positive rates and orders the curves lead from 0
 * to 1, but the elastic and back curves leave that range on the way, so the inner action must cope
 * with such values. Copies wrap a copy of the inner action; reverse wraps its reverse and picks
 * the curve to go with it.
 */
#include "engine/core/actions/ZTActionEase.h"

#include <cmath>

namespace {

// The float values of pi/2, pi and 2 pi.
constexpr float kHalfPi = 1.5707963705062866f;
constexpr float kEasePi = 3.1415927410125732f;
constexpr float kTwoPi = 6.2831854820251465f;

// The overshoot of the back curves and what the curves derive from it.
constexpr float kBackOvershoot = 1.7015800476074219f;
// One more than the overshoot, so that ZTEaseBackIn ends on 2.70158 - 1.70158 = 1 at t = 1.
constexpr float kBackOvershootPlusOne = 2.701580047607422f;
constexpr float kBackInOutScale = 2.594909429550171f;   // overshoot × 1.525
constexpr float kBackInOutSlope = 7.189818859100342f;   // (overshoot × 1.525 + 1) × 2
constexpr float kBackInOutSecond = 4.59490966796875f;  // overshoot × 1.525 + 2

// What the in-out elastic curve uses when it is given a period of 0 (0.3 × 1.5).
constexpr float kElasticInOutPeriod = 0.45000001788139343f;

constexpr std::uint32_t kDefaultPolynomialOrder = 6;

// A new ease of class T around action (autoreleased), through its virtual initWithAction.
template <class T>
T* makeEase(ZTActionInterval* action) {
    return ztCreate<T>(ZT_INIT(initWithAction, action));
}
template <class T>
T* makeRateEase(ZTActionInterval* action, float rate) {
    return ztCreate<T>(ZT_INIT(initWithAction, action, rate));
}
template <class T>
T* makeElasticEase(ZTActionInterval* action, float period) {
    return ztCreate<T>(ZT_INIT(initWithAction, action, period));
}

// The inner action's reverse, or null (then the ease has no reverse either).
ZTActionInterval* innerReverse(const ZTActionInterval* inner) { return inner ? inner->reverse() : nullptr; }

// A copy of the inner action, owned by the returned Ref.
Ref<ZTActionInterval> innerCopy(const ZTActionInterval* inner) {
    return Ref<ZTActionInterval>(inner ? inner->copy() : nullptr);
}

// Copies of class T, autoreleased.
template <class T>
T* copyEase(const ZTActionInterval* inner) {
    // The Ref holds the copy until the new ease has been set up with it; nothing else here owns
    // it.
    Ref<ZTActionInterval> copy = innerCopy(inner);
    return ztCreate<T>(ZT_INIT(initWithAction, copy.get()));
}
template <class T>
T* copyRateEase(const ZTActionInterval* inner, float rate) {
    Ref<ZTActionInterval> copy = innerCopy(inner);
    return ztCreate<T>(ZT_INIT(initWithAction, copy.get(), rate));
}
template <class T>
T* copyElasticEase(const ZTActionInterval* inner, float period) {
    Ref<ZTActionInterval> copy = innerCopy(inner);
    return ztCreate<T>(ZT_INIT(initWithAction, copy.get(), period));
}
template <class T>
T* copyPolynomialEase(const ZTActionInterval* inner, std::uint32_t order) {
    T* copy = copyEase<T>(inner);
    // Has to follow the creation, because initWithAction sets the order back to the default.
    if (copy) copy->setPolynomialOrder(order);
    return copy;
}

// An ease of class T around the reversed inner action with the given order
// (set only when it differs from the default, which the maker already gave).
template <class T>
ZTActionEase* reversePolynomialEase(const ZTActionInterval* inner, std::uint32_t order) {
    T* reversed = T::actionWithAction(innerReverse(inner));
    if (reversed && order != kDefaultPolynomialOrder) reversed->setPolynomialOrder(order);
    return reversed;
}

}  // namespace

// ---- ZTActionEase ----------------------------------------------------------------------

ZTActionEase::~ZTActionEase() = default;

ZTActionEase* ZTActionEase::actionWithAction(ZTActionInterval* action) { return makeEase<ZTActionEase>(action); }

bool ZTActionEase::initWithAction(ZTActionInterval* action) {
    // A null action is refused before its duration is read. Taking that duration makes the ease
    // and the inner action span the same time.
    if (!action || !ZTActionInterval::initWithDuration(action->duration())) return false;
    inner_ = action;
    return true;
}

ZTActionEase* ZTActionEase::copy() const { return copyEase<ZTActionEase>(inner_.get()); }

void ZTActionEase::startWithTarget(ZTObject* target) {
    // The base start comes first because the inner action is handed target_, not target.
    ZTActionInterval::startWithTarget(target);
    inner_->startWithTarget(target_);
}

void ZTActionEase::stop() {
    inner_->stop();
    ZTActionInterval::stop();
}

void ZTActionEase::update(float t) { inner_->update(t); }

ZTActionEase* ZTActionEase::reverse() const { return actionWithAction(innerReverse(inner_.get())); }

// ---- Rate curves -------------------------------------------------------------------------

ZTEaseRateAction* ZTEaseRateAction::actionWithAction(ZTActionInterval* action, float rate) {
    return makeRateEase<ZTEaseRateAction>(action, rate);
}

bool ZTEaseRateAction::initWithAction(ZTActionInterval* action, float rate) {
    if (!initWithAction(action)) return false;
    setRate(rate);
    return true;
}

ZTEaseRateAction* ZTEaseRateAction::copy() const { return copyRateEase<ZTEaseRateAction>(inner_.get(), rate_); }

ZTActionEase* ZTEaseRateAction::reverse() const { return actionWithAction(innerReverse(inner_.get()), 1 / rate_); }

ZTEaseIn* ZTEaseIn::actionWithAction(ZTActionInterval* action, float rate) {
    return makeRateEase<ZTEaseIn>(action, rate);
}
// With a rate above 1 the start is slow: rate 2 turns t = 0.5 into 0.25. For a positive rate, 0
// and 1 stay where they are.
void ZTEaseIn::update(float t) { inner_->update(powf(t, rate_)); }
ZTEaseIn* ZTEaseIn::copy() const { return copyRateEase<ZTEaseIn>(inner_.get(), rate_); }
// Stays a ZTEaseIn but with the reciprocal rate: a reversed rate 2 turns t = 0.25 into 0.5, the
// same curve as ZTEaseOut with rate 2.
ZTActionEase* ZTEaseIn::reverse() const { return actionWithAction(innerReverse(inner_.get()), 1 / rate_); }

ZTEaseOut* ZTEaseOut::actionWithAction(ZTActionInterval* action, float rate) {
    return makeRateEase<ZTEaseOut>(action, rate);
}
// The reciprocal exponent makes the start fast: rate 2 turns t = 0.25 into 0.5.
void ZTEaseOut::update(float t) { inner_->update(powf(t, 1 / rate_)); }
ZTEaseOut* ZTEaseOut::copy() const { return copyRateEase<ZTEaseOut>(inner_.get(), rate_); }
ZTActionEase* ZTEaseOut::reverse() const { return actionWithAction(innerReverse(inner_.get()), 1 / rate_); }

ZTEaseInOut* ZTEaseInOut::actionWithAction(ZTActionInterval* action, float rate) {
    return makeRateEase<ZTEaseInOut>(action, rate);
}
void ZTEaseInOut::update(float t) {
    const float u = t * 2;
    // Each half is a power curve squeezed into half the range, the second one turned round. Rate 2
    // gives 0.125 at t = 0.25 and 0.875 at t = 0.75; both halves give 0.5 in the middle.
    inner_->update(u < 1 ? 0.5f * powf(u, rate_) : 1.0f - 0.5f * powf(2 - u, rate_));
}
ZTEaseInOut* ZTEaseInOut::copy() const { return copyRateEase<ZTEaseInOut>(inner_.get(), rate_); }
// Keeps the rate, unlike the two classes above: this curve is symmetric about its middle, so run
// backwards it is the same curve.
ZTActionEase* ZTEaseInOut::reverse() const { return actionWithAction(innerReverse(inner_.get()), rate_); }

// ---- Exponential curves ------------------------------------------------------------------

ZTEaseExponentialIn* ZTEaseExponentialIn::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseExponentialIn>(action);
}
// exp2f(-10) is about 0.001, so t = 0 is set to 0 by hand; otherwise the inner action would start
// with a small jump. t = 0.5 gives 2^-5 = 0.03125.
void ZTEaseExponentialIn::update(float t) { inner_->update(t == 0 ? 0.0f : exp2f(10 * (t - 1))); }
ZTEaseExponentialIn* ZTEaseExponentialIn::copy() const { return copyEase<ZTEaseExponentialIn>(inner_.get()); }
ZTActionEase* ZTEaseExponentialIn::reverse() const {
    // In and Out are mirror images: 1 - In(1 - t) is Out(t), so the reverse swaps the class. The
    // sine, elastic, bounce and back pairs below do the same.
    return ZTEaseExponentialOut::actionWithAction(innerReverse(inner_.get()));
}

ZTEaseExponentialOut* ZTEaseExponentialOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseExponentialOut>(action);
}
// Here the far end is the special case: 1 - 2^-10 would stop at about 0.999.
void ZTEaseExponentialOut::update(float t) { inner_->update(t == 1 ? 1.0f : 1 - exp2f(-10 * t)); }
ZTEaseExponentialOut* ZTEaseExponentialOut::copy() const { return copyEase<ZTEaseExponentialOut>(inner_.get()); }
ZTActionEase* ZTEaseExponentialOut::reverse() const {
    return ZTEaseExponentialIn::actionWithAction(innerReverse(inner_.get()));
}

ZTEaseExponentialInOut* ZTEaseExponentialInOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseExponentialInOut>(action);
}
void ZTEaseExponentialInOut::update(float t) {
    // Both ends pass through untouched, since the powers only come near 0 and 1. t = 0.25 gives
    // 0.5 * 2^-5 = 0.015625, t = 0.75 gives 0.984375.
    if (t != 0 && t != 1) t = t * 2 < 1 ? 0.5f * exp2f(20 * t - 10) : 0.5f * (2 - exp2f(-20 * t + 10));
    inner_->update(t);
}
ZTEaseExponentialInOut* ZTEaseExponentialInOut::copy() const {
    return copyEase<ZTEaseExponentialInOut>(inner_.get());
}
ZTActionEase* ZTEaseExponentialInOut::reverse() const { return actionWithAction(innerReverse(inner_.get())); }

// ---- Polynomial curves -------------------------------------------------------------------

ZTEasePolynomial* ZTEasePolynomial::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEasePolynomial>(action);
}

bool ZTEasePolynomial::initWithAction(ZTActionInterval* action) {
    if (!ZTActionEase::initWithAction(action)) return false;
    // Goes through the setter so that the two values derived from the order are set too.
    setPolynomialOrder(kDefaultPolynomialOrder);
    return true;
}

void ZTEasePolynomial::setPolynomialOrder(std::uint32_t order) {
    polynomialOrder_ = order;
    // An odd power keeps the sign of a negative base; the out curves use this to choose between p
    // + 1 and 1 - p.
    hasInflection_ = order % 2 == 1;
    // Chosen so that 0.5 * intersetValue_ raised to the order is 0.5, which makes the halves of
    // the in-out curve meet. Order 2 gives about 1.414, order 6 about 1.782.
    intersetValue_ = 2 * powf(0.5f, 1.0f / static_cast<float>(order));
}

ZTEasePolynomial* ZTEasePolynomial::copy() const {
    return copyPolynomialEase<ZTEasePolynomial>(inner_.get(), polynomialOrder_);
}
ZTActionEase* ZTEasePolynomial::reverse() const { return actionWithAction(innerReverse(inner_.get())); }

ZTEasePolynomialIn* ZTEasePolynomialIn::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEasePolynomialIn>(action);
}
void ZTEasePolynomialIn::update(float t) { inner_->update(powf(t, static_cast<float>(polynomialOrder_))); }
ZTEasePolynomialIn* ZTEasePolynomialIn::copy() const {
    return copyPolynomialEase<ZTEasePolynomialIn>(inner_.get(), polynomialOrder_);
}
ZTActionEase* ZTEasePolynomialIn::reverse() const {
    return reversePolynomialEase<ZTEasePolynomialOut>(inner_.get(), polynomialOrder_);
}

ZTEasePolynomialOut* ZTEasePolynomialOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEasePolynomialOut>(action);
}
void ZTEasePolynomialOut::update(float t) {
    // The base is negative before the end, which powf accepts because the exponent is a whole
    // number. At t = 0.5, order 3 gives p = -0.125 and passes on 0.875; order 2 gives p = 0.25 and
    // passes on 0.75.
    const float p = powf(t - 1, static_cast<float>(polynomialOrder_));
    inner_->update(hasInflection_ ? p + 1 : 1 - p);
}
ZTEasePolynomialOut* ZTEasePolynomialOut::copy() const {
    return copyPolynomialEase<ZTEasePolynomialOut>(inner_.get(), polynomialOrder_);
}
ZTActionEase* ZTEasePolynomialOut::reverse() const {
    return reversePolynomialEase<ZTEasePolynomialIn>(inner_.get(), polynomialOrder_);
}

ZTEasePolynomialInOut* ZTEasePolynomialInOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEasePolynomialInOut>(action);
}
void ZTEasePolynomialInOut::update(float t) {
    const float n = static_cast<float>(polynomialOrder_);
    // Order 2 gives 0.125 at t = 0.25 and 0.875 at t = 0.75; at t = 0.5 the second branch takes
    // over with 0.5.
    if (t < 0.5f) {
        inner_->update(powf(t * intersetValue_, n));
    } else {
        const float p = powf((t - 1) * intersetValue_, n);
        inner_->update(hasInflection_ ? p + 1 : 1 - p);
    }
}
ZTEasePolynomialInOut* ZTEasePolynomialInOut::copy() const {
    return copyPolynomialEase<ZTEasePolynomialInOut>(inner_.get(), polynomialOrder_);
}
ZTActionEase* ZTEasePolynomialInOut::reverse() const {
    ZTEasePolynomialInOut* reversed = actionWithAction(innerReverse(inner_.get()));
    // Without this the reverse would run with the default order of 6.
    if (reversed) reversed->setPolynomialOrder(polynomialOrder_);
    return reversed;
}

// ---- Sine curves -------------------------------------------------------------------------

ZTEaseSineIn* ZTEaseSineIn::actionWithAction(ZTActionInterval* action) { return makeEase<ZTEaseSineIn>(action); }
void ZTEaseSineIn::update(float t) { inner_->update(1 - cosf(t * kHalfPi)); }
ZTEaseSineIn* ZTEaseSineIn::copy() const { return copyEase<ZTEaseSineIn>(inner_.get()); }
ZTActionEase* ZTEaseSineIn::reverse() const { return ZTEaseSineOut::actionWithAction(innerReverse(inner_.get())); }

ZTEaseSineOut* ZTEaseSineOut::actionWithAction(ZTActionInterval* action) { return makeEase<ZTEaseSineOut>(action); }
void ZTEaseSineOut::update(float t) { inner_->update(sinf(t * kHalfPi)); }
ZTEaseSineOut* ZTEaseSineOut::copy() const { return copyEase<ZTEaseSineOut>(inner_.get()); }
ZTActionEase* ZTEaseSineOut::reverse() const { return ZTEaseSineIn::actionWithAction(innerReverse(inner_.get())); }

ZTEaseSineInOut* ZTEaseSineInOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseSineInOut>(action);
}
void ZTEaseSineInOut::update(float t) { inner_->update((cosf(t * kEasePi) - 1) * -0.5f); }
ZTEaseSineInOut* ZTEaseSineInOut::copy() const { return copyEase<ZTEaseSineInOut>(inner_.get()); }
ZTActionEase* ZTEaseSineInOut::reverse() const { return actionWithAction(innerReverse(inner_.get())); }

// ---- Elastic curves ----------------------------------------------------------------------

ZTEaseElastic* ZTEaseElastic::actionWithAction(ZTActionInterval* action) { return makeEase<ZTEaseElastic>(action); }
ZTEaseElastic* ZTEaseElastic::actionWithAction(ZTActionInterval* action, float period) {
    return makeElasticEase<ZTEaseElastic>(action, period);
}

bool ZTEaseElastic::initWithAction(ZTActionInterval* action) {
    // Routes the one-argument init to the other one, so period_ is set whichever way the ease is
    // made.
    return initWithAction(action, ztEaseElasticDefaultPeriod);
}

bool ZTEaseElastic::initWithAction(ZTActionInterval* action, float period) {
    if (!ZTActionEase::initWithAction(action)) return false;
    period_ = period;
    return true;
}

ZTEaseElastic* ZTEaseElastic::copy() const { return copyElasticEase<ZTEaseElastic>(inner_.get(), period_); }
// Callers get null here, so an ease wrapped around a plain ZTEaseElastic has no inner reverse to
// work with.
ZTActionEase* ZTEaseElastic::reverse() const { return nullptr; }

ZTEaseElasticIn* ZTEaseElasticIn::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseElasticIn>(action);
}
ZTEaseElasticIn* ZTEaseElasticIn::actionWithAction(ZTActionInterval* action, float period) {
    return makeElasticEase<ZTEaseElasticIn>(action, period);
}
void ZTEaseElasticIn::update(float t) {
    // The wave has not quite died away at t = 0, so the ends are passed on as they are.
    if (t != 0 && t != 1) {
        const float s = t - 1;
        // A sine under a growing exponential. The quarter-period shift makes the sine 1 as s nears
        // 0, so the curve runs into 1 at the end. Period 0.3 at t = 0.5 gives 2^-5 * -0.5, about
        // -0.0156, which is below the start.
        t = exp2f(10 * s) * sinf((period_ * 0.25f - s) * kTwoPi / period_);
    }
    inner_->update(t);
}
ZTEaseElasticIn* ZTEaseElasticIn::copy() const { return copyElasticEase<ZTEaseElasticIn>(inner_.get(), period_); }
ZTActionEase* ZTEaseElasticIn::reverse() const {
    return ZTEaseElasticOut::actionWithAction(innerReverse(inner_.get()), period_);
}

ZTEaseElasticOut* ZTEaseElasticOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseElasticOut>(action);
}
ZTEaseElasticOut* ZTEaseElasticOut::actionWithAction(ZTActionInterval* action, float period) {
    return makeElasticEase<ZTEaseElasticOut>(action, period);
}
void ZTEaseElasticOut::update(float t) {
    // The shift makes the sine -1 at t = 0, so the curve leaves from 0, overshoots 1 and settles.
    // Period 0.3 at t = 0.5 gives 2^-5 * 0.5 + 1, about 1.0156.
    if (t != 0 && t != 1) t = exp2f(-10 * t) * sinf((t - period_ * 0.25f) * kTwoPi / period_) + 1;
    inner_->update(t);
}
ZTEaseElasticOut* ZTEaseElasticOut::copy() const { return copyElasticEase<ZTEaseElasticOut>(inner_.get(), period_); }
ZTActionEase* ZTEaseElasticOut::reverse() const {
    return ZTEaseElasticIn::actionWithAction(innerReverse(inner_.get()), period_);
}

ZTEaseElasticInOut* ZTEaseElasticInOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseElasticInOut>(action);
}
ZTEaseElasticInOut* ZTEaseElasticInOut::actionWithAction(ZTActionInterval* action, float period) {
    return makeElasticEase<ZTEaseElasticInOut>(action, period);
}
void ZTEaseElasticInOut::update(float t) {
    if (t != 0 && t != 1) {
        // The angle is divided by the period, so a 0 is replaced. The new value stays in period_,
        // and later copies and reverses carry it.
        if (period_ == 0) period_ = kElasticInOutPeriod;
        // For t from 0 to 1, u runs from -1 to 1 and its sign picks the half. With period 0.45, t
        // = 0.25 gives about 0.012 and t = 0.75 about 0.988; both halves reach 0.5 at u = 0.
        const float u = t * 2 - 1;
        const float a = (u - period_ * 0.25f) * kTwoPi / period_;
        t = u < 0 ? -0.5f * exp2f(20 * t - 10) * sinf(a) : exp2f(-20 * t + 10) * sinf(a) * 0.5f + 1;
    }
    inner_->update(t);
}
ZTEaseElasticInOut* ZTEaseElasticInOut::copy() const {
    return copyElasticEase<ZTEaseElasticInOut>(inner_.get(), period_);
}
ZTActionEase* ZTEaseElasticInOut::reverse() const {
    return ZTEaseElasticInOut::actionWithAction(innerReverse(inner_.get()), period_);
}

// ---- Bounce curves -----------------------------------------------------------------------

ZTEaseBounce* ZTEaseBounce::actionWithAction(ZTActionInterval* action) { return makeEase<ZTEaseBounce>(action); }

float ZTEaseBounce::bounceTime(float t) const {
    // The branches are chosen in double; the arithmetic after them is in float.
    const double td = t;
    // Four parabolas of one steepness follow. 7.5625 is 2.75 squared, so the first one reaches 1
    // just at t = 1 / 2.75.
    if (td < 1 / 2.75) return 7.5625f * t * t;
    if (td < 2 / 2.75) {
        // Measures t from the middle of this span (1.5 between 1 and 2), where the curve is
        // lowest, at 0.75; at both edges it touches 1. t = 0.5 gives 0.015625 + 0.75 = 0.765625.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (td < 2.5 / 2.75) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

ZTEaseBounce* ZTEaseBounce::copy() const { return copyEase<ZTEaseBounce>(inner_.get()); }
ZTActionEase* ZTEaseBounce::reverse() const { return actionWithAction(innerReverse(inner_.get())); }

ZTEaseBounceIn* ZTEaseBounceIn::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseBounceIn>(action);
}
void ZTEaseBounceIn::update(float t) {
    // Plays the bounce backwards and upside down: t = 0.5 gives 1 - 0.765625 = 0.234375.
    if (t != 0 && t != 1) t = 1 - bounceTime(1 - t);
    inner_->update(t);
}
ZTEaseBounceIn* ZTEaseBounceIn::copy() const { return copyEase<ZTEaseBounceIn>(inner_.get()); }
ZTActionEase* ZTEaseBounceIn::reverse() const {
    return ZTEaseBounceOut::actionWithAction(innerReverse(inner_.get()));
}

ZTEaseBounceOut* ZTEaseBounceOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseBounceOut>(action);
}
void ZTEaseBounceOut::update(float t) {
    if (t != 0 && t != 1) t = bounceTime(t);
    inner_->update(t);
}
ZTEaseBounceOut* ZTEaseBounceOut::copy() const { return copyEase<ZTEaseBounceOut>(inner_.get()); }
ZTActionEase* ZTEaseBounceOut::reverse() const {
    return ZTEaseBounceIn::actionWithAction(innerReverse(inner_.get()));
}

ZTEaseBounceInOut* ZTEaseBounceInOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseBounceInOut>(action);
}
void ZTEaseBounceInOut::update(float t) {
    // Each half runs the whole bounce at double speed and half height. t = 0.25 gives 0.1171875, t
    // = 0.75 gives 0.8828125.
    if (t != 0 && t != 1) t = t < 0.5f ? (1 - bounceTime(1 - t * 2)) * 0.5f : bounceTime(t * 2 - 1) * 0.5f + 0.5f;
    inner_->update(t);
}
ZTEaseBounceInOut* ZTEaseBounceInOut::copy() const { return copyEase<ZTEaseBounceInOut>(inner_.get()); }
ZTActionEase* ZTEaseBounceInOut::reverse() const { return actionWithAction(innerReverse(inner_.get())); }

// ---- Back curves -------------------------------------------------------------------------

ZTEaseBackIn* ZTEaseBackIn::actionWithAction(ZTActionInterval* action) { return makeEase<ZTEaseBackIn>(action); }
// Negative for t between 0 and about 0.63, so the inner action first swings out behind its start:
// t = 0.5 gives about -0.088. ZTCardinalSplineTo::update handles such values by extending its
// first segment.
void ZTEaseBackIn::update(float t) { inner_->update(t * t * (kBackOvershootPlusOne * t - kBackOvershoot)); }
ZTEaseBackIn* ZTEaseBackIn::copy() const { return copyEase<ZTEaseBackIn>(inner_.get()); }
ZTActionEase* ZTEaseBackIn::reverse() const { return ZTEaseBackOut::actionWithAction(innerReverse(inner_.get())); }

ZTEaseBackOut* ZTEaseBackOut::actionWithAction(ZTActionInterval* action) { return makeEase<ZTEaseBackOut>(action); }
void ZTEaseBackOut::update(float t) {
    // For t from 0 to 1, s runs from -1 to 0, and the result passes 1 before it comes back. t =
    // 0.5 gives about 1.088.
    const float s = t - 1;
    inner_->update(s * s * (kBackOvershootPlusOne * s + kBackOvershoot) + 1);
}
ZTEaseBackOut* ZTEaseBackOut::copy() const { return copyEase<ZTEaseBackOut>(inner_.get()); }
ZTActionEase* ZTEaseBackOut::reverse() const { return ZTEaseBackIn::actionWithAction(innerReverse(inner_.get())); }

ZTEaseBackInOut* ZTEaseBackInOut::actionWithAction(ZTActionInterval* action) {
    return makeEase<ZTEaseBackInOut>(action);
}
void ZTEaseBackInOut::update(float t) {
    // The slope is applied to t rather than to 2t; the halves still meet at 0.5.
    const float c = t * 2;
    if (c < 1) {
        inner_->update(c * c * (kBackInOutSlope * t - kBackInOutScale) * 0.5f);
    } else {
        // kBackInOutSecond takes in the shift from c to d: slope * t - (scale + 2) equals (scale +
        // 1) * d + scale. t = 0.75 gives about 1.1, mirroring the -0.1 of the first half at t =
        // 0.25.
        const float d = c - 2;
        inner_->update(d * d * (kBackInOutSlope * t - kBackInOutSecond) * 0.5f + 1);
    }
}
ZTEaseBackInOut* ZTEaseBackInOut::copy() const { return copyEase<ZTEaseBackInOut>(inner_.get()); }
ZTActionEase* ZTEaseBackInOut::reverse() const { return actionWithAction(innerReverse(inner_.get())); }
