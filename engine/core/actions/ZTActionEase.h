#pragma once
// Ease actions: an interval action that wraps another one (the inner action)
// and runs it with a reshaped time curve. It has the inner action's duration,
// is stepped like any interval action, and hands f(t) instead of t to the
// inner action's update. The inner action is never stepped itself: the ease
// starts, updates and stops it.
//
// The curves come in families (rate, exponential, polynomial, sine, elastic,
// bounce, back), each as in, out and in-out. All arithmetic is single
// precision. The back and elastic curves leave 0..1 on the way, so the inner
// action receives progress values below 0 or above 1 and moves its target
// before its start or beyond its end.
//
// Class factories answer autoreleased actions and null when the inner action is
// null. copy() answers a new autoreleased action of the same class with a copy
// of the inner action; reverse() answers an autoreleased ease around
// the inner action's reverse, or null when the inner action cannot run
// backwards. A class derived from these that adds state overrides copy and
// reverse.

#include <cstdint>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/Ref.h"

// The base: passes t through unchanged.
class ZTActionEase : public ZTActionInterval {
    ZT_CLASS(ZTActionEase)

public:
    ZTActionEase() = default;
    static ZTActionEase* actionWithAction(ZTActionInterval* action);
    // duration := the inner action's duration (0 becomes the float epsilon);
    // answers false for a null action.
    virtual bool initWithAction(ZTActionInterval* action);

    ZTActionInterval* inner() const { return inner_.get(); }

    ZTActionEase* copy() const override;
    // The interval start, then the inner action's start on the same target.
    void startWithTarget(ZTObject* target) override;
    // The inner action's stop, then its own.
    void stop() override;
    // The inner action's update with f(t).
    void update(float t) override;
    // An ease of the same class around the inner action's reverse.
    ZTActionEase* reverse() const override;

protected:
    ~ZTActionEase() override;

    Ref<ZTActionInterval> inner_;
};

// ---- Rate curves: powers of t ---------------------------------------------------------

// An ease with a rate (the exponent of its curve). Callers give a non-zero rate.
class ZTEaseRateAction : public ZTActionEase {
    ZT_CLASS(ZTEaseRateAction)

public:
    ZTEaseRateAction() = default;
    static ZTEaseRateAction* actionWithAction(ZTActionInterval* action, float rate);
    using ZTActionEase::initWithAction;
    virtual bool initWithAction(ZTActionInterval* action, float rate);

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

    ZTEaseRateAction* copy() const override;
    // The same class around the inner reverse, with rate 1 / rate.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseRateAction() override = default;

    float rate_ = 1.0f;
};

// powf(t, rate).
class ZTEaseIn : public ZTEaseRateAction {
    ZT_CLASS(ZTEaseIn)

public:
    static ZTEaseIn* actionWithAction(ZTActionInterval* action, float rate);
    void update(float t) override;
    ZTEaseIn* copy() const override;
    // ZTEaseIn, rate 1 / rate.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseIn() override = default;
};

// powf(t, 1 / rate).
class ZTEaseOut : public ZTEaseRateAction {
    ZT_CLASS(ZTEaseOut)

public:
    static ZTEaseOut* actionWithAction(ZTActionInterval* action, float rate);
    void update(float t) override;
    ZTEaseOut* copy() const override;
    // ZTEaseOut, rate 1 / rate.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseOut() override = default;
};

// The in curve on the first half, the out curve on the second.
class ZTEaseInOut : public ZTEaseRateAction {
    ZT_CLASS(ZTEaseInOut)

public:
    static ZTEaseInOut* actionWithAction(ZTActionInterval* action, float rate);
    void update(float t) override;
    ZTEaseInOut* copy() const override;
    // ZTEaseInOut with the same rate.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseInOut() override = default;
};

// ---- Exponential curves ------------------------------------------------------------

class ZTEaseExponentialIn : public ZTActionEase {
    ZT_CLASS(ZTEaseExponentialIn)

public:
    static ZTEaseExponentialIn* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseExponentialIn* copy() const override;
    // ZTEaseExponentialOut.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseExponentialIn() override = default;
};

class ZTEaseExponentialOut : public ZTActionEase {
    ZT_CLASS(ZTEaseExponentialOut)

public:
    static ZTEaseExponentialOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseExponentialOut* copy() const override;
    // ZTEaseExponentialIn.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseExponentialOut() override = default;
};

class ZTEaseExponentialInOut : public ZTActionEase {
    ZT_CLASS(ZTEaseExponentialInOut)

public:
    static ZTEaseExponentialInOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseExponentialInOut* copy() const override;
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseExponentialInOut() override = default;
};

// ---- Polynomial curves -------------------------------------------------------------

// An ease with a polynomial order n (6 unless set). Odd orders have an
// inflection; the in-out curve scales t by 2 * 0.5^(1/n) on each half so that
// the halves meet at 0.5. An order of 0 must not be set.
class ZTEasePolynomial : public ZTActionEase {
    ZT_CLASS(ZTEasePolynomial)

public:
    ZTEasePolynomial() = default;
    static ZTEasePolynomial* actionWithAction(ZTActionInterval* action);
    // Order 6.
    bool initWithAction(ZTActionInterval* action) override;

    std::uint32_t polynomialOrder() const { return polynomialOrder_; }
    // Sets the order, the inflection (odd n) and the in-out scale 2 * powf(0.5, 1 / n).
    void setPolynomialOrder(std::uint32_t order);
    float intersetValue() const { return intersetValue_; }
    bool hasInflection() const { return hasInflection_; }

    // Keeps the order.
    ZTEasePolynomial* copy() const override;
    // ZTEasePolynomial with the default order.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEasePolynomial() override = default;

    std::uint32_t polynomialOrder_ = 6;
    float intersetValue_ = 1.7817974090576172f;
    bool hasInflection_ = false;
};

// powf(t, n).
class ZTEasePolynomialIn : public ZTEasePolynomial {
    ZT_CLASS(ZTEasePolynomialIn)

public:
    static ZTEasePolynomialIn* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEasePolynomialIn* copy() const override;
    // ZTEasePolynomialOut with the same order.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEasePolynomialIn() override = default;
};

class ZTEasePolynomialOut : public ZTEasePolynomial {
    ZT_CLASS(ZTEasePolynomialOut)

public:
    static ZTEasePolynomialOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEasePolynomialOut* copy() const override;
    // ZTEasePolynomialIn with the same order.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEasePolynomialOut() override = default;
};

class ZTEasePolynomialInOut : public ZTEasePolynomial {
    ZT_CLASS(ZTEasePolynomialInOut)

public:
    static ZTEasePolynomialInOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEasePolynomialInOut* copy() const override;
    // ZTEasePolynomialInOut with the same order.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEasePolynomialInOut() override = default;
};

// ---- Sine curves -------------------------------------------------------------------

class ZTEaseSineIn : public ZTActionEase {
    ZT_CLASS(ZTEaseSineIn)

public:
    static ZTEaseSineIn* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseSineIn* copy() const override;
    // ZTEaseSineOut.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseSineIn() override = default;
};

class ZTEaseSineOut : public ZTActionEase {
    ZT_CLASS(ZTEaseSineOut)

public:
    static ZTEaseSineOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseSineOut* copy() const override;
    // ZTEaseSineIn.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseSineOut() override = default;
};

class ZTEaseSineInOut : public ZTActionEase {
    ZT_CLASS(ZTEaseSineInOut)

public:
    static ZTEaseSineInOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseSineInOut* copy() const override;
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseSineInOut() override = default;
};

// ---- Elastic curves ----------------------------------------------------------------

// The float nearest 0.3: the elastic period unless one is given.
inline constexpr float ztEaseElasticDefaultPeriod = 0.3f;

// An ease with the period of its swing. The in and out curves divide by the
// period and must not be given 0; the in-out curve replaces a period of 0 by
// 0.45 at its first update strictly inside 0..1.
class ZTEaseElastic : public ZTActionEase {
    ZT_CLASS(ZTEaseElastic)

public:
    ZTEaseElastic() = default;
    static ZTEaseElastic* actionWithAction(ZTActionInterval* action);
    static ZTEaseElastic* actionWithAction(ZTActionInterval* action, float period);
    // Period 0.3.
    bool initWithAction(ZTActionInterval* action) override;
    virtual bool initWithAction(ZTActionInterval* action, float period);

    float period() const { return period_; }
    void setPeriod(float period) { period_ = period; }

    // Keeps the period.
    ZTEaseElastic* copy() const override;
    // Null: a bare elastic ease has no reverse.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseElastic() override = default;

    float period_ = ztEaseElasticDefaultPeriod;
};

class ZTEaseElasticIn : public ZTEaseElastic {
    ZT_CLASS(ZTEaseElasticIn)

public:
    static ZTEaseElasticIn* actionWithAction(ZTActionInterval* action);
    static ZTEaseElasticIn* actionWithAction(ZTActionInterval* action, float period);
    void update(float t) override;
    ZTEaseElasticIn* copy() const override;
    // ZTEaseElasticOut with the same period.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseElasticIn() override = default;
};

class ZTEaseElasticOut : public ZTEaseElastic {
    ZT_CLASS(ZTEaseElasticOut)

public:
    static ZTEaseElasticOut* actionWithAction(ZTActionInterval* action);
    static ZTEaseElasticOut* actionWithAction(ZTActionInterval* action, float period);
    void update(float t) override;
    ZTEaseElasticOut* copy() const override;
    // ZTEaseElasticIn with the same period.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseElasticOut() override = default;
};

class ZTEaseElasticInOut : public ZTEaseElastic {
    ZT_CLASS(ZTEaseElasticInOut)

public:
    static ZTEaseElasticInOut* actionWithAction(ZTActionInterval* action);
    static ZTEaseElasticInOut* actionWithAction(ZTActionInterval* action, float period);
    // A period of 0 becomes 0.45 here, for good.
    void update(float t) override;
    ZTEaseElasticInOut* copy() const override;
    // ZTEaseElasticInOut with the same period.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseElasticInOut() override = default;
};

// ---- Bounce curves -----------------------------------------------------------------

// The base of the bounce curves: four parabolas of falling height.
class ZTEaseBounce : public ZTActionEase {
    ZT_CLASS(ZTEaseBounce)

public:
    ZTEaseBounce() = default;
    static ZTEaseBounce* actionWithAction(ZTActionInterval* action);
    // The bounce curve: 0 at 0, 1 at 1, touching 1 at 1/2.75 and 2/2.75 and
    // 2.5/2.75 (the branches are chosen in double precision).
    float bounceTime(float t) const;

    ZTEaseBounce* copy() const override;
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBounce() override = default;
};

class ZTEaseBounceIn : public ZTEaseBounce {
    ZT_CLASS(ZTEaseBounceIn)

public:
    static ZTEaseBounceIn* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseBounceIn* copy() const override;
    // ZTEaseBounceOut.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBounceIn() override = default;
};

class ZTEaseBounceOut : public ZTEaseBounce {
    ZT_CLASS(ZTEaseBounceOut)

public:
    static ZTEaseBounceOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseBounceOut* copy() const override;
    // ZTEaseBounceIn.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBounceOut() override = default;
};

class ZTEaseBounceInOut : public ZTEaseBounce {
    ZT_CLASS(ZTEaseBounceInOut)

public:
    static ZTEaseBounceInOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseBounceInOut* copy() const override;
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBounceInOut() override = default;
};

// ---- Back curves: a small overshoot ------------------------------------------------

class ZTEaseBackIn : public ZTActionEase {
    ZT_CLASS(ZTEaseBackIn)

public:
    static ZTEaseBackIn* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseBackIn* copy() const override;
    // ZTEaseBackOut.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBackIn() override = default;
};

class ZTEaseBackOut : public ZTActionEase {
    ZT_CLASS(ZTEaseBackOut)

public:
    static ZTEaseBackOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseBackOut* copy() const override;
    // ZTEaseBackIn.
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBackOut() override = default;
};

class ZTEaseBackInOut : public ZTActionEase {
    ZT_CLASS(ZTEaseBackInOut)

public:
    static ZTEaseBackInOut* actionWithAction(ZTActionInterval* action);
    void update(float t) override;
    ZTEaseBackInOut* copy() const override;
    ZTActionEase* reverse() const override;

protected:
    ~ZTEaseBackInOut() override = default;
};
