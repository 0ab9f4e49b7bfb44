#pragma once
// Actions that change how a node looks: ZTBlink (visibility) on any ZTNode,
// and the fades (ZTFadeIn, ZTFadeOut, ZTFadeTo) and tints (ZTTintTo, ZTTintBy)
// on a node that adopts ZTRGBAProtocol. Factories, copy() and reverse() answer
// autoreleased actions (see ZTActionInterval.h).
#include <cstdint>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

class ZTRGBAProtocol;

// Blinks the node the given number of times; stop gives it back the
// visibility it had at start.
class ZTBlink : public ZTNodeIntervalAction {
    ZT_CLASS(ZTBlink)

public:
    ZTBlink() = default;
    static ZTBlink* actionWithDuration(float duration, std::uint32_t blinks);
    virtual bool initWithDuration(float duration, std::uint32_t blinks);
    using ZTActionInterval::initWithDuration;

    ZTBlink* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    void update(float t) override;
    ZTBlink* reverse() const override;

protected:
    ~ZTBlink() override = default;

    std::uint32_t times_ = 0;
    bool originalState_ = false;
};

// Base of the actions that act on a node's colour or opacity: checks at start
// that the target is a ZTNode adopting ZTRGBAProtocol. Values computed in
// float are truncated toward zero and held within 0..255 (an overshooting
// ease can drive them outside).
class ZTRGBAIntervalAction : public ZTActionInterval {
    ZT_CLASS(ZTRGBAIntervalAction)

public:
    // Raises ZTInvalidArgumentException for any other target.
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTRGBAIntervalAction() override = default;
    // The target's colour face; null when not running (after stop).
    ZTRGBAProtocol* rgba() const { return target_ ? rgba_ : nullptr; }

private:
    // Not retained: target() as a colour target, set by startWithTarget.
    ZTRGBAProtocol* rgba_ = nullptr;
};

class ZTFadeIn : public ZTRGBAIntervalAction {
    ZT_CLASS(ZTFadeIn)

public:
    ZTFadeIn() = default;
    static ZTFadeIn* actionWithDuration(float duration);
    ZTFadeIn* copy() const override;
    void update(float t) override;
    // A ZTFadeOut of the same duration.
    ZTActionInterval* reverse() const override;

protected:
    ~ZTFadeIn() override = default;
};

class ZTFadeOut : public ZTRGBAIntervalAction {
    ZT_CLASS(ZTFadeOut)

public:
    ZTFadeOut() = default;
    static ZTFadeOut* actionWithDuration(float duration);
    ZTFadeOut* copy() const override;
    void update(float t) override;
    // A ZTFadeIn of the same duration.
    ZTActionInterval* reverse() const override;

protected:
    ~ZTFadeOut() override = default;
};

class ZTFadeTo : public ZTRGBAIntervalAction {
    ZT_CLASS(ZTFadeTo)

public:
    ZTFadeTo() = default;
    static ZTFadeTo* actionWithDuration(float duration, std::uint8_t opacity);
    virtual bool initWithDuration(float duration, std::uint8_t opacity);
    using ZTActionInterval::initWithDuration;

    ZTFadeTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTFadeTo() override = default;

    std::uint8_t toOpacity_ = 0;
    std::uint8_t fromOpacity_ = 0;
};

class ZTTintTo : public ZTRGBAIntervalAction {
    ZT_CLASS(ZTTintTo)

public:
    ZTTintTo() = default;
    static ZTTintTo* actionWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    virtual bool initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    using ZTActionInterval::initWithDuration;

    ZTTintTo* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;

protected:
    ~ZTTintTo() override = default;

    ztColor3B to_{0, 0, 0};
    ztColor3B from_{0, 0, 0};
};

class ZTTintBy : public ZTRGBAIntervalAction {
    ZT_CLASS(ZTTintBy)

public:
    ZTTintBy() = default;
    static ZTTintBy* actionWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                        std::int16_t deltaBlue);
    virtual bool initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                  std::int16_t deltaBlue);
    using ZTActionInterval::initWithDuration;

    ZTTintBy* copy() const override;
    void startWithTarget(ZTObject* target) override;
    void update(float t) override;
    // A ZTTintBy of the negated deltas.
    ZTTintBy* reverse() const override;

protected:
    ~ZTTintBy() override = default;

    std::int16_t deltaR_ = 0;
    std::int16_t deltaG_ = 0;
    std::int16_t deltaB_ = 0;
    std::int16_t fromR_ = 0;
    std::int16_t fromG_ = 0;
    std::int16_t fromB_ = 0;
};
