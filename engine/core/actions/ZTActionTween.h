#pragma once
// ZTActionTween: drives one float property of its target, named by a key,
// linearly from one value to another over its duration.
//
// Keys are resolved when the action starts, so a key the target does not have
// is refused before anything changes (ZTUnknownKeyException). A target that
// adopts ZTTweenKeyValueTarget answers the keys it knows itself and is asked
// first; every node also answers the float properties of the node:
//   "scale", "scaleX", "scaleY", "rotation", "rotationX", "rotationY",
//   "skewX", "skewY", "vertexZ",
// and a node with colour (ZTRGBAProtocol) also "opacity", whose value is
// clamped to 0..255 and truncated to a byte.

#include <string>

#include "engine/core/actions/ZTActionInterval.h"

// The name of the exception raised for a key the target does not have.
inline constexpr const char* ZTUnknownKeyException = "NSUnknownKeyException";

// An object whose own float properties a tween may drive by name.
class ZTTweenKeyValueTarget {
public:
    // Whether the object has a float property named key.
    virtual bool hasTweenKey(const std::string& key) const = 0;
    // Sets the property named key (one hasTweenKey answered true for).
    virtual void setTweenValue(const std::string& key, float value) = 0;

protected:
    ~ZTTweenKeyValueTarget() = default;
};

class ZTActionTween : public ZTActionInterval {
    ZT_CLASS(ZTActionTween)

public:
    ZTActionTween() = default;
    // Autoreleased.
    static ZTActionTween* actionWithDuration(float duration, const std::string& key, float from, float to);
    using ZTActionInterval::initWithDuration;
    virtual bool initWithDuration(float duration, const std::string& key, float from, float to);

    const std::string& key() const { return key_; }
    float from() const { return from_; }
    float to() const { return to_; }

    // Same duration, key and values (caller owns it).
    ZTActionTween* copy() const override;
    // Resolves the key on the target (ZTUnknownKeyException when it has none),
    // then delta := to - from.
    void startWithTarget(ZTObject* target) override;
    // Sets the property to to + delta * (t - 1): exactly `to` at t = 1.
    void update(float t) override;
    void stop() override;
    // The same key over the same duration, from and to exchanged.
    ZTActionTween* reverse() const override;

protected:
    ~ZTActionTween() override = default;

    std::string key_;
    float from_ = 0.0f;
    float to_ = 0.0f;
    float delta_ = 0.0f;

private:
    // Sets the resolved property of the target.
    using Setter = void (*)(ZTObject* target, const std::string& key, float value);
    Setter setter_ = nullptr;
};
