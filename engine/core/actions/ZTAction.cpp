/*
 * Implements the base actions and three built on them, which repeat, change speed or follow a
 * node. startWithTarget() stores the target, step() does a frame's work until isDone() answers
 * true, and stop() clears the target. The repeating and speed actions hold an inner interval
 * action and pass start and step on to it, changing only the time it receives or what happens at
 * its end. The follow action has no inner action: its step() places the target node from the
 * followed node's position.
 */
#include "engine/core/actions/ZTAction.h"

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTNode.h"

// --- ZTAction ----------------------------------------------------------------------

ZTAction* ZTAction::action() { return ztCreate<ZTAction>(ZT_INIT(init)); }

bool ZTAction::init() {
    originalTarget_ = nullptr;
    target_ = nullptr;
    tag_ = ztActionTagInvalid;
    return true;
}

ZTAction* ZTAction::copy() const {
    auto* copy = ztCreate<ZTAction>(ZT_INIT(init));
    // Unlike the copies of the finite-time, repeating and speed actions below, this one carries
    // the tag.
    copy->setTag(tag_);
    return copy;
}

void ZTAction::startWithTarget(ZTObject* target) { originalTarget_ = target_ = target; }

void ZTAction::stop() { target_ = nullptr; }

bool ZTAction::isDone() const { return true; }

void ZTAction::step(float) {}

void ZTAction::update(float) {}

std::string ZTAction::description() const {
    return fmt::format("<{} = {} | Tag = {}>", className(), static_cast<const void*>(this), tag_);
}

// --- ZTFiniteTimeAction ---------------------------------------------------------------

bool ZTFiniteTimeAction::init() {
    if (!ZTAction::init()) return false;
    duration_ = 0.0f;
    return true;
}

ZTFiniteTimeAction* ZTFiniteTimeAction::reverse() const { return nullptr; }

ZTFiniteTimeAction* ZTFiniteTimeAction::copy() const {
    auto* copy = ztCreate<ZTFiniteTimeAction>(ZT_INIT(init));
    copy->setDuration(duration_);
    return copy;
}

// --- ZTRepeatForever --------------------------------------------------------------------

ZTRepeatForever::~ZTRepeatForever() = default;

ZTRepeatForever* ZTRepeatForever::actionWithAction(ZTActionInterval* action) {
    return ztCreate<ZTRepeatForever>(ZT_INIT(initWithAction, action));
}

bool ZTRepeatForever::initWithAction(ZTActionInterval* action) {
    // A null action fails the init, so actionWithAction() answers null. reverse() counts on this
    // when the inner action has no reverse.
    if (!ZTAction::init() || !action) return false;
    innerAction_ = action;
    return true;
}

void ZTRepeatForever::setInnerAction(ZTActionInterval* action) { innerAction_ = action; }

ZTRepeatForever* ZTRepeatForever::copy() const {
    // initWithAction() refuses null, so an empty action is copied through plain init().
    if (!innerAction_) return ztCreate<ZTRepeatForever>(ZT_INIT(init));
    Ref<ZTActionInterval> inner = Ref<ZTActionInterval>(innerAction_->copy());
    return ztCreate<ZTRepeatForever>(ZT_INIT(initWithAction, inner.get()));
}

void ZTRepeatForever::startWithTarget(ZTObject* target) {
    ZTAction::startWithTarget(target);
    if (innerAction_) innerAction_->startWithTarget(target);
}

void ZTRepeatForever::step(float dt) {
    // Held: the inner action's step may run code that replaces it.
    Ref<ZTActionInterval> inner = innerAction_;
    if (!inner) return;
    inner->step(dt);
    if (inner->isDone()) {
        // The time past the end of this cycle is carried into the next one.
        const float overshoot = inner->elapsed() - inner->duration();
        // The overshoot is read before this restart, which begins the inner action's time anew.
        // With a duration of 1.0 and 1.25 elapsed, the new cycle starts 0.25 seconds in.
        inner->startWithTarget(target_);
        inner->step(0.0f);  // the first step of a run counts as zero time
        inner->step(overshoot);
    }
}

bool ZTRepeatForever::isDone() const { return false; }

ZTRepeatForever* ZTRepeatForever::reverse() const {
    return innerAction_ ? actionWithAction(innerAction_->reverse()) : nullptr;
}

// --- ZTSpeed ------------------------------------------------------------------------------

ZTSpeed::~ZTSpeed() = default;

ZTSpeed* ZTSpeed::actionWithAction(ZTActionInterval* action, float speed) {
    return ztCreate<ZTSpeed>(ZT_INIT(initWithAction, action, speed));
}

bool ZTSpeed::initWithAction(ZTActionInterval* action, float speed) {
    if (!ZTAction::init() || !action) return false;
    innerAction_ = action;
    speed_ = speed;
    return true;
}

void ZTSpeed::setInnerAction(ZTActionInterval* action) { innerAction_ = action; }

ZTSpeed* ZTSpeed::copy() const {
    if (!innerAction_) {
        auto* copy = ztCreate<ZTSpeed>(ZT_INIT(init));
        copy->setSpeed(speed_);
        return copy;
    }
    Ref<ZTActionInterval> inner = Ref<ZTActionInterval>(innerAction_->copy());
    return ztCreate<ZTSpeed>(ZT_INIT(initWithAction, inner.get(), speed_));
}

void ZTSpeed::startWithTarget(ZTObject* target) {
    ZTAction::startWithTarget(target);
    if (innerAction_) innerAction_->startWithTarget(target);
}

void ZTSpeed::stop() {
    if (innerAction_) innerAction_->stop();
    ZTAction::stop();
}

void ZTSpeed::step(float dt) {
    // Only the time handed on is scaled; the inner action keeps its own duration. At speed 2 a
    // frame of 0.02 seconds counts as 0.04, so a 1 second action is over in 0.5.
    if (innerAction_) innerAction_->step(dt * speed_);
}

// Without an inner action (one was set to null) the action never ends, as a
// message to nil would have it.
bool ZTSpeed::isDone() const { return innerAction_ && innerAction_->isDone(); }

ZTSpeed* ZTSpeed::reverse() const {
    return innerAction_ ? actionWithAction(innerAction_->reverse(), speed_) : nullptr;
}

// --- ZTFollow -------------------------------------------------------------------------------

ZTFollow::~ZTFollow() = default;

ZTFollow* ZTFollow::actionWithTarget(ZTNode* followedNode) {
    return ztCreate<ZTFollow>(ZT_INIT(initWithTarget, followedNode));
}

ZTFollow* ZTFollow::actionWithTarget(ZTNode* followedNode, CGRect worldBoundary) {
    return ztCreate<ZTFollow>(ZT_INIT(initWithTarget, followedNode, worldBoundary));
}

bool ZTFollow::initWithTarget(ZTNode* followedNode) {
    if (!ZTAction::init()) return false;
    followedNode_ = followedNode;
    boundarySet_ = false;
    boundaryFullyCovered_ = false;
    // Read once here; a later change of the window size does not reach this follow.
    const CGSize winSize = ZTDirector::sharedDirector()->winSize();
    fullScreenSize_ = CGPoint{winSize.width, winSize.height};
    halfScreenSize_ = CGPoint{fullScreenSize_.x * 0.5f, fullScreenSize_.y * 0.5f};
    return true;
}

bool ZTFollow::initWithTarget(ZTNode* followedNode, CGRect rect) {
    if (!initWithTarget(followedNode)) return false;
    boundarySet_ = true;
    // The boundaries limit the moved node's position and are not world coordinates, hence the
    // turned signs. With a 480 x 320 screen and a 1000 x 320 world at the origin, left is 480 -
    // 1000 = -520 and right is 0: for an unscaled layer, the world's right edge meets the screen's
    // right edge at -520, and the left edges meet at 0.
    leftBoundary_ = fullScreenSize_.x - (rect.origin.x + rect.size.width);
    rightBoundary_ = -rect.origin.x;
    topBoundary_ = -rect.origin.y;
    bottomBoundary_ = fullScreenSize_.y - (rect.origin.y + rect.size.height);

    // A world narrower (or lower) than the screen: the target stays centred on it.
    if (!(leftBoundary_ <= rightBoundary_)) leftBoundary_ = rightBoundary_ = (leftBoundary_ + rightBoundary_) / 2;
    // For height, a world 200 high at the origin on a 320 high screen gives bottom 120 and top 0,
    // which is out of order, so both become 60: an equal margin below and above.
    if (!(bottomBoundary_ <= topBoundary_)) topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) / 2;
    if (topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_) boundaryFullyCovered_ = true;
    return true;
}

ZTFollow* ZTFollow::copy() const {
    // Plain init() is used and the sizes are copied, so the copy keeps the original's screen size
    // and limits without asking the director again. Its movedNode_ stays null until it is started.
    auto* copy = ztCreate<ZTFollow>(ZT_INIT(init));
    copy->setTag(tag_);
    copy->followedNode_ = followedNode_;
    copy->boundarySet_ = boundarySet_;
    copy->boundaryFullyCovered_ = boundaryFullyCovered_;
    copy->halfScreenSize_ = halfScreenSize_;
    copy->fullScreenSize_ = fullScreenSize_;
    copy->leftBoundary_ = leftBoundary_;
    copy->rightBoundary_ = rightBoundary_;
    copy->topBoundary_ = topBoundary_;
    copy->bottomBoundary_ = bottomBoundary_;
    return copy;
}

void ZTFollow::startWithTarget(ZTObject* target) {
    auto* node = dynamic_cast<ZTNode*>(target);
    // Checked before the base start, so a refused target leaves the action's state unchanged.
    if (!node) {
        throw ZTException(ZTInvalidArgumentException,
                          "ZTFollow moves a node: run it on the ZTNode (such as the layer) that holds the followed node");
    }
    ZTAction::startWithTarget(target);
    movedNode_ = node;
}

void ZTFollow::step(float) {
    if (!followedNode_ || !movedNode_) return;
    const CGPoint followed = followedNode_->position();
    if (boundarySet_) {
        if (boundaryFullyCovered_) return;
        // This position would centre the followed node; clamping then keeps the view within the
        // world. With the 480 wide screen and limits -520 to 0, a node at x 600 gives 240 - 600 =
        // -360, which stands, and one at 900 gives -660, which is held at -520.
        const CGPoint centred{halfScreenSize_.x - followed.x, halfScreenSize_.y - followed.y};
        movedNode_->setPosition(CGPoint{clampFloat(centred.x, leftBoundary_, rightBoundary_),
                                        clampFloat(centred.y, bottomBoundary_, topBoundary_)});
    } else {
        movedNode_->setPosition(CGPoint{halfScreenSize_.x - followed.x, halfScreenSize_.y - followed.y});
    }
}

bool ZTFollow::isDone() const { return !followedNode_ || !followedNode_->isRunning(); }

void ZTFollow::stop() {
    target_ = nullptr;
    // Without this, a step() after the stop could still move a node that the action does not
    // retain.
    movedNode_ = nullptr;
    ZTAction::stop();
}
