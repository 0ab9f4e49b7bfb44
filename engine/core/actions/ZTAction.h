#pragma once
// Actions change a target object over time. Every action follows one protocol:
// startWithTarget(target) once per run, then step(dt) once per frame until
// isDone() answers true, then stop(). The action manager (ZTActionManager.h)
// drives that protocol; containers drive their inner actions with
// startWithTarget, update(t) and stop only.
//
// An action does not retain its target: the action manager holds the target
// for as long as the action runs. Copies are deep (inner actions are copied)
// and, unless a class says otherwise, do not carry the tag.
//
// This header holds the protocol (ZTAction, ZTFiniteTimeAction) and the three
// actions built directly on it: ZTRepeatForever, ZTSpeed and ZTFollow.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

class ZTActionInterval;
class ZTNode;

// The tag of an action that has none.
inline constexpr std::int32_t ztActionTagInvalid = -1;

class ZTAction : public ZTObject {
    ZT_CLASS(ZTAction)

public:
    // A new action made with init, autoreleased.
    static ZTAction* action();

    ZTAction() = default;
    // No target, tag -1.
    virtual bool init();

    // A new action of the receiver's class with the same parameters. The caller
    // owns the one reference it holds (it is not autoreleased).
    virtual ZTAction* copy() const;

    // target := originalTarget := target. Starts (or restarts) a run.
    virtual void startWithTarget(ZTObject* target);
    // target := null; originalTarget stays.
    virtual void stop();
    // True in the base.
    virtual bool isDone() const;
    // One frame of dt seconds; nothing in the base.
    virtual void step(float dt);
    // Progress t (0..1 for finite actions); nothing in the base.
    virtual void update(float t);

    std::int32_t tag() const { return tag_; }
    void setTag(std::int32_t tag) { tag_ = tag; }
    // The object the action acts on while it runs; null when not running.
    ZTObject* target() const { return target_; }
    // The target of the last startWithTarget; kept after stop.
    ZTObject* originalTarget() const { return originalTarget_; }

    // "<ZTAction = 0x... | Tag = -1>"
    std::string description() const override;

protected:
    ~ZTAction() override = default;

    // Not retained: whoever runs the action (the action manager) keeps the
    // target alive while the action runs; after that they are only identities.
    ZTObject* originalTarget_ = nullptr;
    ZTObject* target_ = nullptr;
    std::int32_t tag_ = ztActionTagInvalid;
};

// An action with a duration in seconds.
class ZTFiniteTimeAction : public ZTAction {
    ZT_CLASS(ZTFiniteTimeAction)

public:
    ZTFiniteTimeAction() = default;
    // Duration 0.
    bool init() override;

    float duration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    // The same action running backwards, autoreleased; null when the action
    // cannot run backwards (as in the base).
    virtual ZTFiniteTimeAction* reverse() const;
    ZTFiniteTimeAction* copy() const override;

protected:
    ~ZTFiniteTimeAction() override = default;

    float duration_ = 0.0f;
};

// Runs an interval action again and again; never done. The time that runs past
// the end of one cycle is carried into the next, so cycles do not drift.
class ZTRepeatForever : public ZTAction {
    ZT_CLASS(ZTRepeatForever)

public:
    ZTRepeatForever() = default;
    // Autoreleased; null when action is null.
    static ZTRepeatForever* actionWithAction(ZTActionInterval* action);
    virtual bool initWithAction(ZTActionInterval* action);

    ZTActionInterval* innerAction() const { return innerAction_.get(); }
    void setInnerAction(ZTActionInterval* action);

    // Wraps a copy of the inner action.
    ZTRepeatForever* copy() const override;
    // Starts itself, then the inner action, on target.
    void startWithTarget(ZTObject* target) override;
    void step(float dt) override;
    // Always false.
    bool isDone() const override;
    // A new ZTRepeatForever around the inner action's reverse, autoreleased;
    // null when the inner action cannot run backwards.
    virtual ZTRepeatForever* reverse() const;

protected:
    ~ZTRepeatForever() override;

private:
    Ref<ZTActionInterval> innerAction_;
};

// Runs an interval action with its time multiplied by a factor. The factor may
// change while it runs and takes effect at the next step; 0 holds it still.
class ZTSpeed : public ZTAction {
    ZT_CLASS(ZTSpeed)

public:
    ZTSpeed() = default;
    // Autoreleased; null when action is null.
    static ZTSpeed* actionWithAction(ZTActionInterval* action, float speed);
    virtual bool initWithAction(ZTActionInterval* action, float speed);

    ZTActionInterval* innerAction() const { return innerAction_.get(); }
    void setInnerAction(ZTActionInterval* action);
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    // Copies the inner action and keeps the speed (caller owns the result).
    ZTSpeed* copy() const override;
    void startWithTarget(ZTObject* target) override;
    // Stops the inner action, then itself.
    void stop() override;
    // Steps the inner action with dt * speed.
    void step(float dt) override;
    // The inner action's.
    bool isDone() const override;
    // A new ZTSpeed around the inner action's reverse with the same speed,
    // autoreleased; null when the inner action cannot run backwards.
    virtual ZTSpeed* reverse() const;

protected:
    ~ZTSpeed() override;

private:
    Ref<ZTActionInterval> innerAction_;
    float speed_ = 1.0f;
};

// Keeps a followed node at the centre of the screen by moving the node the
// action runs on (typically the layer that contains the followed node),
// optionally limited by a world boundary given in that node's coordinate
// space. Done once the followed node is no longer running.
class ZTFollow : public ZTAction {
    ZT_CLASS(ZTFollow)

public:
    ZTFollow() = default;
    // Autoreleased; no boundary.
    static ZTFollow* actionWithTarget(ZTNode* followedNode);
    // Autoreleased; limited by the world rectangle.
    static ZTFollow* actionWithTarget(ZTNode* followedNode, CGRect worldBoundary);
    // Both take the window size in points from the shared director (zero while
    // it has no view); a follow made before the view keeps that zero size.
    virtual bool initWithTarget(ZTNode* followedNode);
    virtual bool initWithTarget(ZTNode* followedNode, CGRect worldBoundary);

    ZTNode* followedNode() const { return followedNode_.get(); }
    bool boundarySet() const { return boundarySet_; }
    void setBoundarySet(bool boundarySet) { boundarySet_ = boundarySet; }

    // A follow of the same node within the same limits, with the same tag
    // (caller owns the result).
    ZTFollow* copy() const override;
    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;
    // Moves the target; dt is not used.
    void step(float dt) override;
    // True once the followed node is not running (or there is none).
    bool isDone() const override;
    void stop() override;

protected:
    ~ZTFollow() override;

private:
    Ref<ZTNode> followedNode_;
    bool boundarySet_ = false;
    bool boundaryFullyCovered_ = false;
    CGPoint halfScreenSize_{0.0f, 0.0f};
    CGPoint fullScreenSize_{0.0f, 0.0f};
    float leftBoundary_ = 0.0f;
    float rightBoundary_ = 0.0f;
    float topBoundary_ = 0.0f;
    float bottomBoundary_ = 0.0f;
    // target() as a node while the action runs. Not retained: the action
    // manager holds the target while the action runs; cleared by stop.
    ZTNode* movedNode_ = nullptr;
};
