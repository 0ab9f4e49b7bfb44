/*
 * Turns the progress t given to update into a visibility, opacity or colour set on the target.
 * ZTFadeTo and the tints read their start value in startWithTarget and compute each update from it
 * and t, not from the previous frame, so rounding does not build up. ZTFadeIn and ZTFadeOut read
 * nothing and run between the fixed ends 0 and 255. copy() and reverse() hand on parameters only,
 * so a new action takes its start state from its own start.
 */
#include "engine/core/actions/ZTActionLook.h"

#include <cmath>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

// Opacity and colour channels: computed in float, truncated toward zero and
// held within a byte (an overshooting ease can leave 0..255; NaN gives 0).
std::uint8_t toByte(float value) {
    // Written as a negated test because NaN fails every comparison. Both bounds must come before
    // the cast, since converting a float that does not fit the integer type is undefined.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

// --- Target check ---------------------------------------------------------------------------

void ZTRGBAIntervalAction::startWithTarget(ZTObject* target) {
    // Checked before the base start, so a refused target raises while this action's target and
    // rgba_ are still unchanged.
    ZTRGBAProtocol* rgba = ztActionRGBATarget(this, target);
    ZTActionInterval::startWithTarget(target);
    rgba_ = rgba;
}

// --- ZTBlink ---------------------------------------------------------------------------------------

ZTBlink* ZTBlink::actionWithDuration(float duration, std::uint32_t blinks) {
    return ztCreate<ZTBlink>(ZT_INIT(initWithDuration, duration, blinks));
}

bool ZTBlink::initWithDuration(float duration, std::uint32_t blinks) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    times_ = blinks;
    return true;
}

ZTBlink* ZTBlink::copy() const { return ztCreate<ZTBlink>(ZT_INIT(initWithDuration, duration_, times_)); }

void ZTBlink::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    // Read before the first update, which overwrites the visibility; stop needs this value.
    if (ZTNode* n = targetNode()) originalState_ = n->isVisible();
}

void ZTBlink::stop() {
    // Must come before the base stop, after which targetNode() answers null.
    if (ZTNode* n = targetNode()) n->setVisible(originalState_);
    ZTNodeIntervalAction::stop();
}

void ZTBlink::update(float t) {
    ZTNode* n = targetNode();
    // Run on its own, the action is already done at its last update, so the visibility is left to
    // stop. With 2 blinks, fmod(1, 0.5) is 0 and would hide the node once more. Inside a container
    // elapsed stays 0, so this test does not catch the final update there.
    if (!n || isDone()) return;
    // Visible in the second half of every blink's slice of the time.
    const float slice = 1.0f / static_cast<float>(times_);
    // With 2 blinks a slice is 0.5: t = 0.3 leaves 0.3, above 0.25, so the node shows; t = 0.6
    // leaves about 0.1, so it is hidden.
    const float m = std::fmod(t, slice);
    n->setVisible(m > slice / 2.0f);
}

// Not mirrored in time: the reverse also begins each slice hidden.
ZTBlink* ZTBlink::reverse() const { return ztCreate<ZTBlink>(ZT_INIT(initWithDuration, duration_, times_)); }

// --- Fades -------------------------------------------------------------------------------------------

ZTFadeIn* ZTFadeIn::actionWithDuration(float duration) { return ztCreate<ZTFadeIn>(ZT_INIT(initWithDuration, duration)); }

ZTFadeIn* ZTFadeIn::copy() const { return ztCreate<ZTFadeIn>(ZT_INIT(initWithDuration, duration_)); }

void ZTFadeIn::update(float t) {
    // The node's current opacity is ignored, so the first step sets it to 0. At t = 0.5, 127.5
    // becomes 127.
    if (ZTRGBAProtocol* c = rgba()) c->setOpacity(toByte(255.0f * t));
}

ZTActionInterval* ZTFadeIn::reverse() const { return ZTFadeOut::actionWithDuration(duration_); }

ZTFadeOut* ZTFadeOut::actionWithDuration(float duration) { return ztCreate<ZTFadeOut>(ZT_INIT(initWithDuration, duration)); }

ZTFadeOut* ZTFadeOut::copy() const { return ztCreate<ZTFadeOut>(ZT_INIT(initWithDuration, duration_)); }

void ZTFadeOut::update(float t) {
    if (ZTRGBAProtocol* c = rgba()) c->setOpacity(toByte((1.0f - t) * 255.0f));
}

ZTActionInterval* ZTFadeOut::reverse() const { return ZTFadeIn::actionWithDuration(duration_); }

ZTFadeTo* ZTFadeTo::actionWithDuration(float duration, std::uint8_t opacity) {
    return ztCreate<ZTFadeTo>(ZT_INIT(initWithDuration, duration, opacity));
}

bool ZTFadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    toOpacity_ = opacity;
    return true;
}

ZTFadeTo* ZTFadeTo::copy() const { return ztCreate<ZTFadeTo>(ZT_INIT(initWithDuration, duration_, toOpacity_)); }

void ZTFadeTo::startWithTarget(ZTObject* target) {
    ZTRGBAIntervalAction::startWithTarget(target);
    // Needs the base start first, as rgba() answers null until the target is set.
    if (ZTRGBAProtocol* c = rgba()) fromOpacity_ = c->opacity();
}

void ZTFadeTo::update(float t) {
    if (ZTRGBAProtocol* c = rgba()) {
        // From 200 to 100, t = 0.25 gives 175; t = 1 gives exactly the requested opacity.
        c->setOpacity(toByte(fromOpacity_ + (static_cast<float>(toOpacity_) - fromOpacity_) * t));
    }
}

// --- Tints -------------------------------------------------------------------------------------------

ZTTintTo* ZTTintTo::actionWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ztCreate<ZTTintTo>(ZT_INIT(initWithDuration, duration, red, green, blue));
}

bool ZTTintTo::initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    to_ = ztColor3B{red, green, blue};
    return true;
}

ZTTintTo* ZTTintTo::copy() const { return ztCreate<ZTTintTo>(ZT_INIT(initWithDuration, duration_, to_.r, to_.g, to_.b)); }

void ZTTintTo::startWithTarget(ZTObject* target) {
    ZTRGBAIntervalAction::startWithTarget(target);
    if (ZTRGBAProtocol* c = rgba()) from_ = c->color();
}

void ZTTintTo::update(float t) {
    ZTRGBAProtocol* c = rgba();
    if (!c) return;
    // Each channel moves on its own straight line: from 200 to 50, t = 0.5 gives 125.
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
        return toByte(from + (static_cast<float>(to) - from) * t);
    };
    c->setColor(ztColor3B{channel(from_.r, to_.r), channel(from_.g, to_.g), channel(from_.b, to_.b)});
}

ZTTintBy* ZTTintBy::actionWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                       std::int16_t deltaBlue) {
    return ztCreate<ZTTintBy>(ZT_INIT(initWithDuration, duration, deltaRed, deltaGreen, deltaBlue));
}

bool ZTTintBy::initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                std::int16_t deltaBlue) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return true;
}

ZTTintBy* ZTTintBy::copy() const { return ztCreate<ZTTintBy>(ZT_INIT(initWithDuration, duration_, deltaR_, deltaG_, deltaB_)); }

void ZTTintBy::startWithTarget(ZTObject* target) {
    ZTRGBAIntervalAction::startWithTarget(target);
    ZTRGBAProtocol* c = rgba();
    if (!c) return;
    const ztColor3B color = c->color();
    fromR_ = color.r;
    fromG_ = color.g;
    fromB_ = color.b;
}

void ZTTintBy::update(float t) {
    ZTRGBAProtocol* c = rgba();
    if (!c) return;
    // The sum is taken in float, so it cannot overflow 16 bits, and only the result is clamped:
    // 200 with a delta of 100 reaches 250 at t = 0.5 and stays at 255 from t = 0.55 on.
    auto channel = [t](std::int16_t from, std::int16_t delta) { return toByte(from + delta * t); };
    c->setColor(ztColor3B{channel(fromR_, deltaR_), channel(fromG_, deltaG_), channel(fromB_, deltaB_)});
}

ZTTintBy* ZTTintBy::reverse() const {
    // Negating a 16-bit value yields an int, hence the casts back. The reverse subtracts from the
    // colour found at its own start, not from the one recorded here.
    return ztCreate<ZTTintBy>(ZT_INIT(initWithDuration, duration_, static_cast<std::int16_t>(-deltaR_), static_cast<std::int16_t>(-deltaG_),
                            static_cast<std::int16_t>(-deltaB_)));
}
