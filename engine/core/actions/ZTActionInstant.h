#pragma once
// Instant actions: actions without duration that do their work at once. They
// show, hide or flip a node, place it, or call back into game code.
//
// An instant action acts in update(t), whatever t is, and never when it is
// started. Run by the action manager it is started, stepped once (update(1)),
// found done, stopped and released, all in its first frame. Inside a container
// it acts each time the container updates it: in a sequence, at the point where
// it stands (see ZTSequence).
//
// Targets: the visibility and place actions act on a ZTNode, the flips on a
// node that adopts ZTFlipProtocol, the call actions that pass the node on
// (ZTCallFuncN, ZTCallFuncND, ZTCallBlockN) hand over a ZTNode; startWithTarget
// raises ZTException(ZTInvalidArgumentException) for any other target.
//
// Ownership: a call action keeps its callback target alive (and ZTCallFuncO,
// ZTCallBlockO their object) until the action is destroyed; an action run on its
// own is released by the manager in the frame it acts, inside a container it
// lives as long as the container. ZTCallFuncND does not own its data pointer.
// Block actions hold their block so that copies share what it captured.
//
// Callbacks run synchronously inside the action manager's pass, so they may
// run, stop and remove actions and nodes freely (see ZTActionManager.h).
//
// Factories, copy() (no tag) and reverse() answer autoreleased actions.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/math/ZTGeometry.h"

class ZTFlipProtocol;
class ZTNode;

class ZTActionInstant : public ZTFiniteTimeAction {
    ZT_CLASS(ZTActionInstant)

public:
    // A new action made with init, autoreleased.
    static ZTActionInstant* action();
    ZTActionInstant() = default;
    // The finite init; duration 0.
    bool init() override;

    // A new action of the receiver's class (subclasses copy their parameters).
    ZTActionInstant* copy() const override;
    // Always true.
    bool isDone() const override;
    // update(1).
    void step(float dt) override;
    // Nothing here; subclasses act.
    void update(float t) override;
    // A copy, autoreleased.
    ZTActionInstant* reverse() const override;

protected:
    ~ZTActionInstant() override = default;
};

// ---- Visibility, place, flips --------------------------------------------------

// Base of the instant actions that act on a node: checks the target at start.
class ZTNodeInstantAction : public ZTActionInstant {
    ZT_CLASS(ZTNodeInstantAction)

public:
    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTNodeInstantAction() override = default;
    // The node the action acts on; null when not running.
    ZTNode* targetNode() const { return target_ ? node_ : nullptr; }

private:
    // Not retained: target() as a node, set by startWithTarget.
    ZTNode* node_ = nullptr;
};

class ZTShow : public ZTNodeInstantAction {
    ZT_CLASS(ZTShow)

public:
    // A new action made with init, autoreleased.
    static ZTShow* action();
    ZTShow() = default;
    ZTShow* copy() const override;
    // setVisible(true).
    void update(float t) override;
    // A new ZTHide.
    ZTActionInstant* reverse() const override;

protected:
    ~ZTShow() override = default;
};

class ZTHide : public ZTNodeInstantAction {
    ZT_CLASS(ZTHide)

public:
    // A new action made with init, autoreleased.
    static ZTHide* action();
    ZTHide() = default;
    ZTHide* copy() const override;
    // setVisible(false).
    void update(float t) override;
    // A new ZTShow.
    ZTActionInstant* reverse() const override;

protected:
    ~ZTHide() override = default;
};

class ZTToggleVisibility : public ZTNodeInstantAction {
    ZT_CLASS(ZTToggleVisibility)

public:
    // A new action made with init, autoreleased.
    static ZTToggleVisibility* action();
    ZTToggleVisibility() = default;
    ZTToggleVisibility* copy() const override;
    // setVisible(!isVisible()).
    void update(float t) override;
    ZTToggleVisibility* reverse() const override;

protected:
    ~ZTToggleVisibility() override = default;
};

class ZTPlace : public ZTNodeInstantAction {
    ZT_CLASS(ZTPlace)

public:
    ZTPlace() = default;
    static ZTPlace* actionWithPosition(CGPoint position);
    virtual bool initWithPosition(CGPoint position);

    ZTPlace* copy() const override;
    // setPosition(position).
    void update(float t) override;
    ZTPlace* reverse() const override;

protected:
    ~ZTPlace() override = default;

private:
    CGPoint position_{0.0f, 0.0f};
};

// Base of the flips: checks at start that the target adopts ZTFlipProtocol.
class ZTFlipInstantAction : public ZTActionInstant {
    ZT_CLASS(ZTFlipInstantAction)

public:
    // Raises ZTInvalidArgumentException for any other target.
    void startWithTarget(ZTObject* target) override;

protected:
    ~ZTFlipInstantAction() override = default;
    ZTFlipProtocol* flipTarget() const { return target_ ? flipTarget_ : nullptr; }

private:
    // Not retained: target() as a flipping node, set by startWithTarget.
    ZTFlipProtocol* flipTarget_ = nullptr;
};

class ZTFlipX : public ZTFlipInstantAction {
    ZT_CLASS(ZTFlipX)

public:
    ZTFlipX() = default;
    static ZTFlipX* actionWithFlipX(bool x);
    virtual bool initWithFlipX(bool x);

    ZTFlipX* copy() const override;
    // setFlipX(flipX).
    void update(float t) override;
    // A ZTFlipX with the opposite flag.
    ZTFlipX* reverse() const override;

protected:
    ~ZTFlipX() override = default;

private:
    bool flipX_ = false;
};

class ZTFlipY : public ZTFlipInstantAction {
    ZT_CLASS(ZTFlipY)

public:
    ZTFlipY() = default;
    static ZTFlipY* actionWithFlipY(bool y);
    virtual bool initWithFlipY(bool y);

    ZTFlipY* copy() const override;
    // setFlipY(flipY).
    void update(float t) override;
    // A ZTFlipY with the opposite flag.
    ZTFlipY* reverse() const override;

protected:
    ~ZTFlipY() override = default;

private:
    bool flipY_ = false;
};

// ---- Call actions ----------------------------------------------------------------

// Sends a selector to a callback target, which it keeps alive.
//
//     ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(BattleLayer, onHitDone))
class ZTCallFunc : public ZTActionInstant {
    ZT_CLASS(ZTCallFunc)

public:
    using Selector = ZTSelector<void()>;

    ZTCallFunc() = default;
    // Autoreleased.
    static ZTCallFunc* actionWithTarget(ZTObject* target, Selector selector);
    bool initWithTarget(ZTObject* target, Selector selector);

    ZTObject* targetCallback() const { return targetCallback_.get(); }
    void setTargetCallback(ZTObject* target) { targetCallback_ = target; }
    // The selector's name, as descriptions print it.
    virtual std::string_view selectorName() const { return selector_.name(); }

    // Calls the callback (nothing without a callback target or selector).
    virtual void execute();
    // Same callback target and selector.
    ZTCallFunc* copy() const override;
    // execute().
    void update(float t) override;
    // "<ZTCallFunc = 0x... | Tag = -1 | selector = name>"
    std::string description() const override;

protected:
    ~ZTCallFunc() override;
    // The instant init, then targetCallback := target.
    bool initWithTargetCallback(ZTObject* target);

    Ref<ZTObject> targetCallback_;

private:
    Selector selector_;
};

// Sends a selector with one argument, the node that runs the action.
class ZTCallFuncN : public ZTCallFunc {
    ZT_CLASS(ZTCallFuncN)

public:
    using Selector = ZTSelector<void(ZTNode*)>;

    ZTCallFuncN() = default;
    static ZTCallFuncN* actionWithTarget(ZTObject* target, Selector selector);
    bool initWithTarget(ZTObject* target, Selector selector);

    std::string_view selectorName() const override { return selectorN_.name(); }
    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;
    void execute() override;
    ZTCallFuncN* copy() const override;

protected:
    ~ZTCallFuncN() override = default;
    // The node that runs the action; null when not running.
    ZTNode* targetNode() const { return target_ ? node_ : nullptr; }

private:
    Selector selectorN_;
    // Not retained: target() as a node, set by startWithTarget.
    ZTNode* node_ = nullptr;
};

// Calls callbackMethod on the callback target with the node that runs the
// action and an untyped data pointer, which the action does not own.
class ZTCallFuncND : public ZTCallFuncN {
    ZT_CLASS(ZTCallFuncND)

public:
    using Method = ZTSelector<void(ZTNode*, void*)>;

    ZTCallFuncND() = default;
    static ZTCallFuncND* actionWithTarget(ZTObject* target, Method selector, void* data);
    // callbackMethod := selector.
    bool initWithTarget(ZTObject* target, Method selector, void* data);

    Method callbackMethod() const { return callbackMethod_; }
    void setCallbackMethod(Method method) { callbackMethod_ = method; }
    void* data() const { return data_; }

    std::string_view selectorName() const override { return selectorND_.name(); }
    void execute() override;
    // Same callback target, selector and data.
    ZTCallFuncND* copy() const override;

protected:
    ~ZTCallFuncND() override = default;

private:
    Method selectorND_;
    // Not owned.
    void* data_ = nullptr;
    Method callbackMethod_;
};

// Sends a selector with one argument, an object the action keeps alive.
class ZTCallFuncO : public ZTCallFunc {
    ZT_CLASS(ZTCallFuncO)

public:
    using Selector = ZTSelector<void(ZTObject*)>;

    ZTCallFuncO() = default;
    static ZTCallFuncO* actionWithTarget(ZTObject* target, Selector selector, ZTObject* object);
    bool initWithTarget(ZTObject* target, Selector selector, ZTObject* object);

    ZTObject* object() const { return object_.get(); }
    void setObject(ZTObject* object) { object_ = object; }

    std::string_view selectorName() const override { return selectorO_.name(); }
    void execute() override;
    // Same callback target, selector and object.
    ZTCallFuncO* copy() const override;

protected:
    ~ZTCallFuncO() override;

private:
    Selector selectorO_;
    Ref<ZTObject> object_;
};

// Calls a block with no argument.
class ZTCallBlock : public ZTActionInstant {
    ZT_CLASS(ZTCallBlock)

public:
    using Block = std::function<void()>;

    ZTCallBlock() = default;
    // Autoreleased. An empty block is never called.
    static ZTCallBlock* actionWithBlock(Block block);
    virtual bool initWithBlock(Block block);

    virtual void execute();
    // Shares the block (and what it captured).
    ZTCallBlock* copy() const override;
    void update(float t) override;

protected:
    ~ZTCallBlock() override;

private:
    std::shared_ptr<const Block> block_;
};

// Calls a block with the node that runs the action.
class ZTCallBlockN : public ZTActionInstant {
    ZT_CLASS(ZTCallBlockN)

public:
    using Block = std::function<void(ZTNode*)>;

    ZTCallBlockN() = default;
    // Autoreleased. An empty block is never called.
    static ZTCallBlockN* actionWithBlock(Block block);
    virtual bool initWithBlock(Block block);

    // Raises ZTInvalidArgumentException when target is not a ZTNode.
    void startWithTarget(ZTObject* target) override;
    virtual void execute();
    ZTCallBlockN* copy() const override;
    void update(float t) override;

protected:
    ~ZTCallBlockN() override;

private:
    std::shared_ptr<const Block> block_;
    // Not retained: target() as a node, set by startWithTarget.
    ZTNode* node_ = nullptr;
};

// Calls a block with an object the action keeps alive.
class ZTCallBlockO : public ZTActionInstant {
    ZT_CLASS(ZTCallBlockO)

public:
    using Block = std::function<void(ZTObject*)>;

    ZTCallBlockO() = default;
    // Autoreleased. An empty block is never called.
    static ZTCallBlockO* actionWithBlock(Block block, ZTObject* object);
    virtual bool initWithBlock(Block block, ZTObject* object);

    ZTObject* object() const { return object_.get(); }
    void setObject(ZTObject* object) { object_ = object; }

    virtual void execute();
    // Shares the block; same object.
    ZTCallBlockO* copy() const override;
    void update(float t) override;

protected:
    ~ZTCallBlockO() override;

private:
    std::shared_ptr<const Block> block_;
    Ref<ZTObject> object_;
};
