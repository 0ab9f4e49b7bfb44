#pragma once
// Actions that turn, skew and scale a node: ZTRotateTo/ZTRotateBy,
// ZTSkewTo/ZTSkewBy and ZTScaleTo/ZTScaleBy. They act on a ZTNode from the
// values it has when they start. Factories, copy() and reverse() answer
// autoreleased actions (see ZTActionInterval.h).
#include <cstdint>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

// Turns to an angle by the shorter way (350 -> 10 turns by +20).
class ZTRotateTo : public ZTNodeIntervalAction {
    ZT_CLASS(ZTRotateTo)

public:
    ZTRotateTo() = default;
    static ZTRotateTo* actionWithDuration(float duration, float angle);
    static ZTRotateTo* actionWithDuration(float duration, float angleX, float angleY);
    virtual bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);
    using ZTActionInterval::initWithDuration;

    ZTRotateTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTRotateTo() override = default;

    float dstAngleX_ = 0.0f;
    float startAngleX_ = 0.0f;
    float diffAngleX_ = 0.0f;
    float dstAngleY_ = 0.0f;
    float startAngleY_ = 0.0f;
    float diffAngleY_ = 0.0f;
};

class ZTRotateBy : public ZTNodeIntervalAction {
    ZT_CLASS(ZTRotateBy)

public:
    ZTRotateBy() = default;
    static ZTRotateBy* actionWithDuration(float duration, float angle);
    static ZTRotateBy* actionWithDuration(float duration, float angleX, float angleY);
    virtual bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);
    using ZTActionInterval::initWithDuration;

    ZTRotateBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    ZTRotateBy* reverse() const override;

protected:
    ~ZTRotateBy() override = default;

    float angleX_ = 0.0f;
    float startAngleX_ = 0.0f;
    float angleY_ = 0.0f;
    float startAngleY_ = 0.0f;
};

// Skews to angles: x from the current skew reduced by 180, y by 360, each by
// the shorter way.
class ZTSkewTo : public ZTNodeIntervalAction {
    ZT_CLASS(ZTSkewTo)

public:
    ZTSkewTo() = default;
    static ZTSkewTo* actionWithDuration(float duration, float skewX, float skewY);
    virtual bool initWithDuration(float duration, float skewX, float skewY);
    using ZTActionInterval::initWithDuration;

    ZTSkewTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTSkewTo() override = default;

    float skewX_ = 0.0f;
    float skewY_ = 0.0f;
    float startSkewX_ = 0.0f;
    float startSkewY_ = 0.0f;
    float endSkewX_ = 0.0f;
    float endSkewY_ = 0.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
};

// Skews by deltas; a copy carries the deltas it was made with.
class ZTSkewBy : public ZTSkewTo {
    ZT_CLASS(ZTSkewBy)

public:
    ZTSkewBy() = default;
    static ZTSkewBy* actionWithDuration(float duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY) override;
    using ZTActionInterval::initWithDuration;

    ZTSkewBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    ZTSkewBy* reverse() const override;

protected:
    ~ZTSkewBy() override = default;
};

class ZTScaleTo : public ZTNodeIntervalAction {
    ZT_CLASS(ZTScaleTo)

public:
    ZTScaleTo() = default;
    static ZTScaleTo* actionWithDuration(float duration, float scale);
    static ZTScaleTo* actionWithDuration(float duration, float scaleX, float scaleY);
    virtual bool initWithDuration(float duration, float scale);
    virtual bool initWithDuration(float duration, float scaleX, float scaleY);
    using ZTActionInterval::initWithDuration;

    ZTScaleTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTScaleTo() override = default;

    float scaleX_ = 0.0f;
    float scaleY_ = 0.0f;
    float startScaleX_ = 0.0f;
    float startScaleY_ = 0.0f;
    float endScaleX_ = 0.0f;
    float endScaleY_ = 0.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
};

// Scales by factors (kept in the end scales).
class ZTScaleBy : public ZTScaleTo {
    ZT_CLASS(ZTScaleBy)

public:
    ZTScaleBy() = default;
    static ZTScaleBy* actionWithDuration(float duration, float scale);
    static ZTScaleBy* actionWithDuration(float duration, float scaleX, float scaleY);

    ZTScaleBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    // A ZTScaleBy of the inverse factors.
    ZTScaleBy* reverse() const override;

protected:
    ~ZTScaleBy() override = default;
};
