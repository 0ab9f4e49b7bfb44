#pragma once
// Progress actions: interval actions that move the percentage (0 to 100) of a
// progress timer. The timer adopts ZTProgressTimerProtocol and clamps what it
// is given to 0..100.

#include "engine/core/actions/ZTActionInterval.h"

// What a progress action needs of its target.
class ZTProgressTimerProtocol {
public:
    virtual float percentage() const = 0;
    virtual void setPercentage(float percentage) = 0;

protected:
    ~ZTProgressTimerProtocol() = default;
};

// Moves the percentage from where the timer stands at start to a value; a full
// timer (exactly 100) starts again from 0.
class ZTProgressTo : public ZTActionInterval {
    ZT_CLASS(ZTProgressTo)

public:
    ZTProgressTo() = default;
    // Autoreleased.
    static ZTProgressTo* actionWithDuration(float duration, float percent);
    using ZTActionInterval::initWithDuration;
    virtual bool initWithDuration(float duration, float percent);

    ZTProgressTo* copy() const override;
    // Raises ZTInvalidArgumentException when target does not adopt
    // ZTProgressTimerProtocol.
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    void stop() override;

protected:
    ~ZTProgressTo() override = default;

    float to_ = 0.0f;
    float from_ = 0.0f;

private:
    // target() as a timer while the action runs. Not retained: the action
    // manager holds the target while the action runs; cleared by stop.
    ZTProgressTimerProtocol* timer_ = nullptr;
};

// Moves the percentage from one given value to another.
class ZTProgressFromTo : public ZTActionInterval {
    ZT_CLASS(ZTProgressFromTo)

public:
    ZTProgressFromTo() = default;
    // Autoreleased.
    static ZTProgressFromTo* actionWithDuration(float duration, float fromPercentage, float toPercentage);
    using ZTActionInterval::initWithDuration;
    virtual bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    ZTProgressFromTo* copy() const override;
    // Raises ZTInvalidArgumentException when target does not adopt
    // ZTProgressTimerProtocol.
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    void stop() override;
    // The same class with from and to exchanged.
    ZTProgressFromTo* reverse() const override;

protected:
    ~ZTProgressFromTo() override = default;

    float to_ = 0.0f;
    float from_ = 0.0f;

private:
    // target() as a timer while the action runs. Not retained: the action
    // manager holds the target while the action runs; cleared by stop.
    ZTProgressTimerProtocol* timer_ = nullptr;
};
