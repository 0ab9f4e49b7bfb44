// The property actions of ZTActionInterval.h: rotate, move, skew, jump, Bézier,
// scale, blink, fade and tint.

#include <cmath>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"

namespace {
// Two-phase creation through the initWithDuration overload that takes args:
// answers the object (owned by the caller), or null when init fails.
template <class T, class... Args>
T* createRetained(Args... args) {
    // The new object's reference passes to the caller. The arguments select the overload, so their
    // number and types must match one of T's initWithDuration forms.
    T* obj = new T();
    if (!obj->initWithDuration(args...)) {
        obj->release();
        return nullptr;
    }
    return obj;
}

template <class T, class... Args>
T* create(Args... args) {
    // The factories and reverse() come through here, the copy() methods through createRetained,
    // which is why a copy must be released by its caller.
    return ztAutorelease(createRetained<T>(args...));
}

// The shorter way round: a turn above half a circle goes the other way.
float shorterTurn(float delta) {
    // From 350 to 10 the delta is -340, which becomes +20. Exactly 180 or -180 is left alone. Only
    // one circle is added or taken off, so a delta of 720 still comes out as 360.
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return delta;
}

// Opacity and colour channels: computed in float, truncated toward zero and
// held within a byte (an overshooting ease can leave 0..255; NaN gives 0).
std::uint8_t toByte(float value) {
    // Written as a negated comparison because NaN fails every comparison and so lands here. Both
    // bounds are tested before the cast, as converting a float outside the byte's range is
    // undefined.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

// Position stacking: the start takes over the distance the node was moved
// since the previous update, then the node goes to start + offset.
void stackPosition(ZTNode* node, CGPoint& start, CGPoint& previous, CGPoint offset) {
    // Whatever differs from the last position written here was moved by someone else, such as a
    // second move action on the same node. With start 0, previous 10 and the node now at 13, start
    // becomes 3, and an offset of 20 puts the node at 23.
    const CGPoint current = node->position();
    start = pointAdd(start, pointSub(current, previous));
    const CGPoint newPos = pointAdd(start, offset);
    node->setPosition(newPos);
    // Must hold exactly what was written, or the next call would count this action's own step as
    // an outside move.
    previous = newPos;
}
}  // namespace

// --- Target checks ---------------------------------------------------------------------------

void ZTNodeIntervalAction::startWithTarget(ZTObject* target) {
    // Checked before the base class starts, so a refused target throws with the action not yet
    // started. A null target gives a null node, which the subclasses test for after calling this
    // method.
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInterval::startWithTarget(target);
    node_ = node;
}

void ZTRGBAIntervalAction::startWithTarget(ZTObject* target) {
    // The same order as for nodes: the check may throw, so it comes before anything is changed.
    ZTRGBAProtocol* rgba = ztActionRGBATarget(this, target);
    ZTActionInterval::startWithTarget(target);
    rgba_ = rgba;
}

// --- ZTRotateTo --------------------------------------------------------------------------------

ZTRotateTo* ZTRotateTo::actionWithDuration(float duration, float angle) {
    return create<ZTRotateTo>(duration, angle);
}

ZTRotateTo* ZTRotateTo::actionWithDuration(float duration, float angleX, float angleY) {
    return create<ZTRotateTo>(duration, angleX, angleY);
}

// One angle serves both axes; the overload for two angles does the storing.
bool ZTRotateTo::initWithDuration(float duration, float angle) { return initWithDuration(duration, angle, angle); }

bool ZTRotateTo::initWithDuration(float duration, float angleX, float angleY) {
    // A false answer here makes createRetained release the object and answer null.
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    dstAngleX_ = angleX;
    dstAngleY_ = angleY;
    return true;
}

// Only the destination is carried over; the start and the difference are worked out afresh when
// the copy starts.
ZTRotateTo* ZTRotateTo::copy() const { return createRetained<ZTRotateTo>(duration_, dstAngleX_, dstAngleY_); }

void ZTRotateTo::startWithTarget(ZTObject* target) {
    // Has to come first, since it sets the node that node() is asked for on the next line.
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = node();
    if (!n) return;
    // The start within one turn (keeping its sign), then the shorter way.
    startAngleX_ = std::fmod(n->rotationX(), 360.0f);
    // A node at 710 starts at 350; with a destination of 10 the difference is -340, turned into
    // +20, so the node ends at 370, which looks the same as 10.
    diffAngleX_ = shorterTurn(dstAngleX_ - startAngleX_);
    startAngleY_ = std::fmod(n->rotationY(), 360.0f);
    diffAngleY_ = shorterTurn(dstAngleY_ - startAngleY_);
}

void ZTRotateTo::update(float t) {
    ZTNode* n = node();
    if (!n) return;
    // Written from the stored start, not from the node's current angle, so rotation changed
    // elsewhere during the action is overwritten, unlike position in stackPosition.
    n->setRotationX(startAngleX_ + diffAngleX_ * t);
    n->setRotationY(startAngleY_ + diffAngleY_ * t);
}

// --- ZTRotateBy --------------------------------------------------------------------------------

ZTRotateBy* ZTRotateBy::actionWithDuration(float duration, float angle) {
    return create<ZTRotateBy>(duration, angle);
}

ZTRotateBy* ZTRotateBy::actionWithDuration(float duration, float angleX, float angleY) {
    return create<ZTRotateBy>(duration, angleX, angleY);
}

bool ZTRotateBy::initWithDuration(float duration, float angle) { return initWithDuration(duration, angle, angle); }

bool ZTRotateBy::initWithDuration(float duration, float angleX, float angleY) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    angleX_ = angleX;
    angleY_ = angleY;
    return true;
}

ZTRotateBy* ZTRotateBy::copy() const { return createRetained<ZTRotateBy>(duration_, angleX_, angleY_); }

void ZTRotateBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = node();
    if (!n) return;
    // The start is not reduced and the angle not shortened, so a turn by 720 really goes round
    // twice.
    startAngleX_ = n->rotationX();
    startAngleY_ = n->rotationY();
}

void ZTRotateBy::update(float t) {
    ZTNode* n = node();
    if (!n) return;
    n->setRotationX(startAngleX_ + angleX_ * t);
    n->setRotationY(startAngleY_ + angleY_ * t);
}

// Needs no start: the negated angles apply to whatever rotation the node has when the reverse
// action starts.
ZTRotateBy* ZTRotateBy::reverse() const { return create<ZTRotateBy>(duration_, -angleX_, -angleY_); }

// --- ZTMoveBy, ZTMoveTo ------------------------------------------------------------------------

ZTMoveBy* ZTMoveBy::actionWithDuration(float duration, CGPoint deltaPosition) {
    return create<ZTMoveBy>(duration, deltaPosition);
}

bool ZTMoveBy::initWithDuration(float duration, CGPoint deltaPosition) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    positionDelta_ = deltaPosition;
    return true;
}

ZTMoveBy* ZTMoveBy::copy() const { return createRetained<ZTMoveBy>(duration_, positionDelta_); }

void ZTMoveBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    // Both are set to the same point so that the first update finds no outside move to take over.
    if (ZTNode* n = node()) startPos_ = previousPos_ = n->position();
}

void ZTMoveBy::update(float t) {
    // The offset is the whole distance covered up to t, not a step since the last update, so
    // uneven frames add no error to the path.
    if (ZTNode* n = node()) stackPosition(n, startPos_, previousPos_, pointMult(positionDelta_, t));
}

ZTMoveBy* ZTMoveBy::reverse() const { return create<ZTMoveBy>(duration_, pointNeg(positionDelta_)); }

ZTMoveTo* ZTMoveTo::actionWithDuration(float duration, CGPoint position) {
    return create<ZTMoveTo>(duration, position);
}

bool ZTMoveTo::initWithDuration(float duration, CGPoint position) {
    // The distance is unknown until there is a node to measure from, so zero stands in until
    // startWithTarget.
    if (!ZTMoveBy::initWithDuration(duration, CGPointZero)) return false;
    endPosition_ = position;
    return true;
}

// Made from the destination, not from positionDelta_, which depends on where this action's node
// started.
ZTMoveTo* ZTMoveTo::copy() const { return createRetained<ZTMoveTo>(duration_, endPosition_); }

void ZTMoveTo::startWithTarget(ZTObject* target) {
    ZTMoveBy::startWithTarget(target);
    // Replaces the delta on every start: a node at (10, 0) sent to (100, 0) gets (90, 0). The
    // inherited update then does the moving.
    if (ZTNode* n = node()) positionDelta_ = pointSub(endPosition_, n->position());
}

// --- ZTSkewTo, ZTSkewBy ------------------------------------------------------------------------

ZTSkewTo* ZTSkewTo::actionWithDuration(float duration, float skewX, float skewY) {
    return create<ZTSkewTo>(duration, skewX, skewY);
}

bool ZTSkewTo::initWithDuration(float duration, float skewX, float skewY) {
    // Only the end angles are stored here; the deltas need the node's current skew and wait for
    // startWithTarget.
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    endSkewX_ = skewX;
    endSkewY_ = skewY;
    return true;
}

ZTSkewTo* ZTSkewTo::copy() const { return createRetained<ZTSkewTo>(duration_, endSkewX_, endSkewY_); }

void ZTSkewTo::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = node();
    if (!n) return;
    // x is reduced by half a turn, y by a whole one.
    startSkewX_ = std::fmod(n->skewX(), 180.0f);
    startSkewY_ = std::fmod(n->skewY(), 360.0f);
    // A node with skew x 190 starts at 10, so an end of 30 gives a delta of 20. For y the start
    // would stay 190 and the delta be -160.
    deltaX_ = shorterTurn(endSkewX_ - startSkewX_);
    deltaY_ = shorterTurn(endSkewY_ - startSkewY_);
}

void ZTSkewTo::update(float t) {
    ZTNode* n = node();
    if (!n) return;
    // ZTSkewBy uses this update unchanged and differs only in the deltas its start leaves behind.
    n->setSkewX(startSkewX_ + deltaX_ * t);
    n->setSkewY(startSkewY_ + deltaY_ * t);
}

ZTSkewBy* ZTSkewBy::actionWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    return create<ZTSkewBy>(duration, deltaSkewX, deltaSkewY);
}

bool ZTSkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    if (!ZTSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY)) return false;
    // Kept apart from the end skews, which startWithTarget overwrites with absolute angles; copy
    // and reverse read these.
    skewX_ = deltaSkewX;
    skewY_ = deltaSkewY;
    return true;
}

// The deltas it was made with, whether or not it has started.
ZTSkewBy* ZTSkewBy::copy() const { return createRetained<ZTSkewBy>(duration_, skewX_, skewY_); }

void ZTSkewBy::startWithTarget(ZTObject* target) {
    // Gives the reduced start skews; the shortened deltas it also computes are replaced below.
    ZTSkewTo::startWithTarget(target);
    if (!node()) return;
    // Taken as given, without the shorter way, so a skew by 270 sweeps all 270 degrees.
    deltaX_ = skewX_;
    deltaY_ = skewY_;
    endSkewX_ = startSkewX_ + deltaX_;
    endSkewY_ = startSkewY_ + deltaY_;
}

ZTSkewBy* ZTSkewBy::reverse() const { return create<ZTSkewBy>(duration_, -skewX_, -skewY_); }

// --- ZTJumpBy, ZTJumpTo ------------------------------------------------------------------------

ZTJumpBy* ZTJumpBy::actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    return create<ZTJumpBy>(duration, position, height, jumps);
}

bool ZTJumpBy::initWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    delta_ = position;
    height_ = height;
    jumps_ = jumps;
    return true;
}

ZTJumpBy* ZTJumpBy::copy() const { return createRetained<ZTJumpBy>(duration_, delta_, height_, jumps_); }

void ZTJumpBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    // Equal at the start, as in ZTMoveBy, so that the first stackPosition call takes over nothing.
    if (ZTNode* n = node()) startPosition_ = previousPos_ = n->position();
}

void ZTJumpBy::update(float t) {
    ZTNode* n = node();
    if (!n) return;
    // A parabola per hop, over the straight line of the delta.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The factor 4 makes the peak equal height_, because (1 - frac) * frac is 0.25 at mid-hop.
    // With 2 jumps, t = 0.25 gives frac 0.5 and the full height, while t = 0.5 gives frac 0 and a
    // landing. At t = 1 frac is 0 again, so the action ends exactly on the delta.
    const CGPoint offset{delta_.x * t, delta_.y * t + (1.0f - frac) * (frac * (height_ * 4.0f))};
    stackPosition(n, startPosition_, previousPos_, offset);
}

// Only the travel is negated; the height keeps its sign, so the way back hops to the same side.
ZTJumpBy* ZTJumpBy::reverse() const { return create<ZTJumpBy>(duration_, pointNeg(delta_), height_, jumps_); }

ZTJumpTo* ZTJumpTo::actionWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    return create<ZTJumpTo>(duration, position, height, jumps);
}

bool ZTJumpTo::initWithDuration(float duration, CGPoint position, float height, std::uint32_t jumps) {
    // The base class stores the destination as its delta for now; startWithTarget replaces it with
    // the real distance.
    if (!ZTJumpBy::initWithDuration(duration, position, height, jumps)) return false;
    endPosition_ = position;
    return true;
}

// Uses endPosition_, since delta_ holds a distance from this action's own start once it has run.
ZTJumpTo* ZTJumpTo::copy() const { return createRetained<ZTJumpTo>(duration_, endPosition_, height_, jumps_); }

void ZTJumpTo::startWithTarget(ZTObject* target) {
    // Sets startPosition_, from which the delta below is measured.
    ZTJumpBy::startWithTarget(target);
    // From the destination kept apart, so that every start aims at the same point.
    if (node()) delta_ = pointSub(endPosition_, startPosition_);
}

// --- ZTBezierBy, ZTBezierTo --------------------------------------------------------------------

ZTBezierBy* ZTBezierBy::actionWithDuration(float duration, const ztBezierConfig& config) {
    return create<ZTBezierBy>(duration, config);
}

bool ZTBezierBy::initWithDuration(float duration, const ztBezierConfig& config) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    config_ = config;
    return true;
}

ZTBezierBy* ZTBezierBy::copy() const { return createRetained<ZTBezierBy>(duration_, config_); }

void ZTBezierBy::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    if (ZTNode* n = node()) startPosition_ = previousPosition_ = n->position();
}

void ZTBezierBy::update(float t) {
    ZTNode* n = node();
    if (!n) return;
    // The cubic from the start (0, 0) through the two control points to the end.
    const float u = 1.0f - t;
    // The weights of a cubic Bézier curve; the start's own weight, u cubed, is left out because
    // the start is (0, 0). At t = 0.5 the end counts 0.125 and each control point 0.375; at t = 1
    // only the end counts, with weight 1.
    const float a = std::pow(t, 3.0f);
    const float b = 3.0f * t * t * u;
    const float c = 3.0f * t * u * u;
    const CGPoint offset{config_.endPosition.x * a + config_.controlPoint_2.x * b + config_.controlPoint_1.x * c,
                         config_.endPosition.y * a + config_.controlPoint_2.y * b + config_.controlPoint_1.y * c};
    stackPosition(n, startPosition_, previousPosition_, offset);
}

ZTBezierBy* ZTBezierBy::reverse() const {
    // Run backwards, the curve begins at the old end, so the control points are measured from
    // there and listed in the opposite order. With an end of (100, 0), the new end is (-100, 0)
    // and a control point (80, 50) becomes (-20, 50).
    const ztBezierConfig r{pointNeg(config_.endPosition), pointSub(config_.controlPoint_2, config_.endPosition),
                           pointSub(config_.controlPoint_1, config_.endPosition)};
    return create<ZTBezierBy>(duration_, r);
}

ZTBezierTo* ZTBezierTo::actionWithDuration(float duration, const ztBezierConfig& config) {
    return create<ZTBezierTo>(duration, config);
}

bool ZTBezierTo::initWithDuration(float duration, const ztBezierConfig& config) {
    // Goes straight to the interval's init: the absolute points are kept in toConfig_, and config_
    // is filled at the start.
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    toConfig_ = config;
    return true;
}

// Copies the absolute points, so the copy heads for the same place from wherever its node stands.
ZTBezierTo* ZTBezierTo::copy() const { return createRetained<ZTBezierTo>(duration_, toConfig_); }

void ZTBezierTo::startWithTarget(ZTObject* target) {
    // Records startPosition_, which the three subtractions below need.
    ZTBezierBy::startWithTarget(target);
    if (!node()) return;
    // All three points become offsets, the form the inherited update expects: from (30, 0), an end
    // of (100, 0) becomes (70, 0). toConfig_ stays untouched, so the action can start again from
    // another place.
    config_.endPosition = pointSub(toConfig_.endPosition, startPosition_);
    config_.controlPoint_1 = pointSub(toConfig_.controlPoint_1, startPosition_);
    config_.controlPoint_2 = pointSub(toConfig_.controlPoint_2, startPosition_);
}

// --- ZTScaleTo, ZTScaleBy ----------------------------------------------------------------------

ZTScaleTo* ZTScaleTo::actionWithDuration(float duration, float scale) { return create<ZTScaleTo>(duration, scale); }

ZTScaleTo* ZTScaleTo::actionWithDuration(float duration, float scaleX, float scaleY) {
    return create<ZTScaleTo>(duration, scaleX, scaleY);
}

bool ZTScaleTo::initWithDuration(float duration, float scale) { return initWithDuration(duration, scale, scale); }

bool ZTScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    // The end scales are what startWithTarget and copy read. In ZTScaleBy, which shares this init,
    // they are factors instead of final scales.
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    return true;
}

ZTScaleTo* ZTScaleTo::copy() const { return createRetained<ZTScaleTo>(duration_, endScaleX_, endScaleY_); }

void ZTScaleTo::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    ZTNode* n = node();
    if (!n) return;
    startScaleX_ = n->scaleX();
    startScaleY_ = n->scaleY();
    // From scale 2 to 3 the delta is 1, and update adds a share of it to the start.
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

void ZTScaleTo::update(float t) {
    ZTNode* n = node();
    if (!n) return;
    n->setScaleX(startScaleX_ + deltaX_ * t);
    n->setScaleY(startScaleY_ + deltaY_ * t);
}

ZTScaleBy* ZTScaleBy::actionWithDuration(float duration, float scale) { return create<ZTScaleBy>(duration, scale); }

ZTScaleBy* ZTScaleBy::actionWithDuration(float duration, float scaleX, float scaleY) {
    return create<ZTScaleBy>(duration, scaleX, scaleY);
}

// The end scales still hold the factors after a start, so a copy can be taken at any time.
ZTScaleBy* ZTScaleBy::copy() const { return createRetained<ZTScaleBy>(duration_, endScaleX_, endScaleY_); }

void ZTScaleBy::startWithTarget(ZTObject* target) {
    // Reads the start scales; its deltas treat the factors as final scales and are replaced below.
    ZTScaleTo::startWithTarget(target);
    if (!node()) return;
    // The end scales hold factors.
    deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
    // A node at scale 2 with factor 3 gets 2 * 3 - 2 = 4 and so ends at 6. The factor itself is
    // not changed, so another start multiplies again.
    deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

// Undoes the scaling when run after it: factor 4 is followed by 0.25.
ZTScaleBy* ZTScaleBy::reverse() const { return create<ZTScaleBy>(duration_, 1.0f / endScaleX_, 1.0f / endScaleY_); }

// --- ZTBlink ---------------------------------------------------------------------------------------

ZTBlink* ZTBlink::actionWithDuration(float duration, std::uint32_t blinks) {
    return create<ZTBlink>(duration, blinks);
}

bool ZTBlink::initWithDuration(float duration, std::uint32_t blinks) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    times_ = blinks;
    return true;
}

ZTBlink* ZTBlink::copy() const { return createRetained<ZTBlink>(duration_, times_); }

void ZTBlink::startWithTarget(ZTObject* target) {
    ZTNodeIntervalAction::startWithTarget(target);
    // Remembered so that stop can put it back, as the updates overwrite the node's visibility.
    if (ZTNode* n = node()) originalState_ = n->isVisible();
}

void ZTBlink::stop() {
    // The last update may have left the node hidden in the middle of a blink; this restores what
    // it was before the action.
    if (ZTNode* n = node()) n->setVisible(originalState_);
    ZTNodeIntervalAction::stop();
}

void ZTBlink::update(float t) {
    ZTNode* n = node();
    // Once the action is done, visibility is left to stop.
    if (!n || isDone()) return;
    // Visible in the second half of every blink's slice of the time.
    const float slice = 1.0f / static_cast<float>(times_);
    // With 2 blinks a slice is 0.5: t = 0.1 is hidden, t = 0.3 visible, and t = 0.6 leaves 0.1 and
    // is hidden again. Each blink thus begins hidden.
    const float m = std::fmod(t, slice);
    n->setVisible(m > slice / 2.0f);
}

// The same blink again, starting hidden as well; the pattern is not mirrored in time.
ZTBlink* ZTBlink::reverse() const { return create<ZTBlink>(duration_, times_); }

// --- Fades -------------------------------------------------------------------------------------------

ZTFadeIn* ZTFadeIn::actionWithDuration(float duration) { return create<ZTFadeIn>(duration); }

ZTFadeIn* ZTFadeIn::copy() const { return createRetained<ZTFadeIn>(duration_); }

void ZTFadeIn::update(float t) {
    // Runs from 0 whatever opacity the node had, so a half-transparent node drops to 0 at t = 0.
    // Halfway, 127.5 is truncated to 127.
    if (ZTRGBAProtocol* c = rgba()) c->setOpacity(toByte(255.0f * t));
}

// The fades undo each other by class, which is why the result is typed as a plain
// ZTActionInterval.
ZTActionInterval* ZTFadeIn::reverse() const { return ZTFadeOut::actionWithDuration(duration_); }

ZTFadeOut* ZTFadeOut::actionWithDuration(float duration) { return create<ZTFadeOut>(duration); }

ZTFadeOut* ZTFadeOut::copy() const { return createRetained<ZTFadeOut>(duration_); }

void ZTFadeOut::update(float t) {
    // Starts from full opacity, whatever the node had: t = 0.25 gives 191.25, truncated to 191.
    if (ZTRGBAProtocol* c = rgba()) c->setOpacity(toByte((1.0f - t) * 255.0f));
}

ZTActionInterval* ZTFadeOut::reverse() const { return ZTFadeIn::actionWithDuration(duration_); }

ZTFadeTo* ZTFadeTo::actionWithDuration(float duration, std::uint8_t opacity) {
    return create<ZTFadeTo>(duration, opacity);
}

bool ZTFadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    toOpacity_ = opacity;
    return true;
}

ZTFadeTo* ZTFadeTo::copy() const { return createRetained<ZTFadeTo>(duration_, toOpacity_); }

void ZTFadeTo::startWithTarget(ZTObject* target) {
    ZTRGBAIntervalAction::startWithTarget(target);
    // Read at the start, so that the fade leaves from the opacity the node has then, without a
    // jump.
    if (ZTRGBAProtocol* c = rgba()) fromOpacity_ = c->opacity();
}

void ZTFadeTo::update(float t) {
    if (ZTRGBAProtocol* c = rgba()) {
        // The difference is signed, so fading down works too: from 200 to 100, t = 0.5 gives 150.
        c->setOpacity(toByte(fromOpacity_ + (static_cast<float>(toOpacity_) - fromOpacity_) * t));
    }
}

// --- Tints -------------------------------------------------------------------------------------------

ZTTintTo* ZTTintTo::actionWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return create<ZTTintTo>(duration, red, green, blue);
}

bool ZTTintTo::initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    to_ = ztColor3B{red, green, blue};
    return true;
}

ZTTintTo* ZTTintTo::copy() const { return createRetained<ZTTintTo>(duration_, to_.r, to_.g, to_.b); }

void ZTTintTo::startWithTarget(ZTObject* target) {
    ZTRGBAIntervalAction::startWithTarget(target);
    // The whole colour is taken once; every update mixes from it, so truncation does not build up
    // from frame to frame.
    if (ZTRGBAProtocol* c = rgba()) from_ = c->color();
}

void ZTTintTo::update(float t) {
    ZTRGBAProtocol* c = rgba();
    if (!c) return;
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
        // Each channel moves in a straight line by itself, and toByte holds it within a byte when
        // an ease takes t outside 0..1.
        return toByte(from + (static_cast<float>(to) - from) * t);
    };
    c->setColor(ztColor3B{channel(from_.r, to_.r), channel(from_.g, to_.g), channel(from_.b, to_.b)});
}

ZTTintBy* ZTTintBy::actionWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                       std::int16_t deltaBlue) {
    return create<ZTTintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool ZTTintBy::initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                                std::int16_t deltaBlue) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    // Signed 16-bit deltas let a channel go down as well as up, by as much as the full 255.
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return true;
}

ZTTintBy* ZTTintBy::copy() const { return createRetained<ZTTintBy>(duration_, deltaR_, deltaG_, deltaB_); }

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
    // The sum may leave the byte range and is cut there: 200 + 100 * 1 is shown as 255. A reverse
    // action started from that 255 arrives at 155, not 200.
    auto channel = [t](std::int16_t from, std::int16_t delta) { return toByte(from + delta * t); };
    c->setColor(ztColor3B{channel(fromR_, deltaR_), channel(fromG_, deltaG_), channel(fromB_, deltaB_)});
}

ZTTintBy* ZTTintBy::reverse() const {
    // Negating a 16-bit value gives an int, so each result is cast back to the type
    // initWithDuration takes.
    return create<ZTTintBy>(duration_, static_cast<std::int16_t>(-deltaR_), static_cast<std::int16_t>(-deltaG_),
                            static_cast<std::int16_t>(-deltaB_));
}
