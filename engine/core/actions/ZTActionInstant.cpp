/*
 * Carries out actions that take no time: an update applies the whole effect, and the progress
 * value passed to it is ignored. Actions that work on a node or a flippable object resolve their
 * target in startWithTarget, before the base start, and update then acts on the stored pointer, so
 * start has to come before step. Callback actions instead go from update to execute, which holds
 * references to what it calls until the call returns. Copies are built through the init methods
 * and carry the configuration but not the running target.
 */
#include "engine/core/actions/ZTActionInstant.h"

#include <fmt/format.h>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/actions/ZTFlipProtocol.h"
#include "engine/core/nodes/ZTNode.h"

namespace {
// Puts the callable on the heap behind a shared pointer to const, so that an action's copies can
// share it and execute can keep it alive during a call.
template <class Block>
std::shared_ptr<const Block> holdBlock(Block block) {
    return std::make_shared<const Block>(std::move(block));
}
}  // namespace

// --- ZTActionInstant -------------------------------------------------------------------------


ZTActionInstant* ZTActionInstant::action() { return ztCreate<ZTActionInstant>(ZT_INIT(init)); }

bool ZTActionInstant::init() {
    if (!ZTFiniteTimeAction::init()) return false;
    // Set after the base init, so that nothing done there can replace the zero.
    duration_ = 0.0f;
    return true;
}

// Creates exactly this class, so a subclass needs its own copy to keep its type and its fields.
ZTActionInstant* ZTActionInstant::copy() const { return ztCreate<ZTActionInstant>(ZT_INIT(init)); }

// True even before the first step, so a finished answer does not show that the effect has been
// applied.
bool ZTActionInstant::isDone() const { return true; }

// The elapsed time is dropped and the action goes straight to its end. Nothing guards against a
// second call: two steps of ZTToggleVisibility leave the node as it was.
void ZTActionInstant::step(float) { update(1.0f); }

void ZTActionInstant::update(float) {}

// Goes through the virtual copy, so a subclass that overrides only copy gets an action of its own
// class that repeats the same effect.
ZTActionInstant* ZTActionInstant::reverse() const { return copy(); }

// --- Visibility, place ----------------------------------------------------------------------

void ZTNodeInstantAction::startWithTarget(ZTObject* target) {
    // The lookup comes first and its result is stored last: if it leaves by an exception, neither
    // the base start nor node_ has been touched.
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInstant::startWithTarget(target);
    node_ = node;
}

ZTShow* ZTShow::action() { return ztCreate<ZTShow>(ZT_INIT(init)); }
ZTShow* ZTShow::copy() const { return ztCreate<ZTShow>(ZT_INIT(init)); }
void ZTShow::update(float) {
    if (ZTNode* n = targetNode()) n->setVisible(true);
}
// The earlier visibility is not remembered. Reversing a show hides the node even if it was already
// visible before the show ran.
ZTActionInstant* ZTShow::reverse() const { return ZTHide::action(); }

ZTHide* ZTHide::action() { return ztCreate<ZTHide>(ZT_INIT(init)); }
ZTHide* ZTHide::copy() const { return ztCreate<ZTHide>(ZT_INIT(init)); }
void ZTHide::update(float) {
    if (ZTNode* n = targetNode()) n->setVisible(false);
}
ZTActionInstant* ZTHide::reverse() const { return ZTShow::action(); }

ZTToggleVisibility* ZTToggleVisibility::action() { return ztCreate<ZTToggleVisibility>(ZT_INIT(init)); }
ZTToggleVisibility* ZTToggleVisibility::copy() const { return ztCreate<ZTToggleVisibility>(ZT_INIT(init)); }
void ZTToggleVisibility::update(float) {
    // Reads the state when the action runs, not when it is created or started.
    if (ZTNode* n = targetNode()) n->setVisible(!n->isVisible());
}
// A toggle is its own inverse: visible becomes hidden, and a second toggle makes it visible again.
ZTToggleVisibility* ZTToggleVisibility::reverse() const { return copy(); }

ZTPlace* ZTPlace::actionWithPosition(CGPoint position) {
    return ztCreate<ZTPlace>(ZT_INIT(initWithPosition, position));
}

bool ZTPlace::initWithPosition(CGPoint position) {
    if (!ZTActionInstant::init()) return false;
    position_ = position;
    return true;
}

ZTPlace* ZTPlace::copy() const {
    return ztCreate<ZTPlace>(ZT_INIT(initWithPosition, position_));
}

void ZTPlace::update(float) {
    if (ZTNode* n = targetNode()) n->setPosition(position_);
}

// The position the node had before is not recorded, so the reverse places it at the same position_
// again.
ZTPlace* ZTPlace::reverse() const { return copy(); }

// --- Flips -----------------------------------------------------------------------------------------

void ZTFlipInstantAction::startWithTarget(ZTObject* target) {
    ZTFlipProtocol* flip = ztActionFlipTarget(this, target);
    ZTActionInstant::startWithTarget(target);
    flipTarget_ = flip;
}

ZTFlipX* ZTFlipX::actionWithFlipX(bool x) {
    return ztCreate<ZTFlipX>(ZT_INIT(initWithFlipX, x));
}

bool ZTFlipX::initWithFlipX(bool x) {
    if (!ZTActionInstant::init()) return false;
    flipX_ = x;
    return true;
}

ZTFlipX* ZTFlipX::copy() const {
    return ztCreate<ZTFlipX>(ZT_INIT(initWithFlipX, flipX_));
}

// Sets an absolute state instead of toggling, so running it twice gives the same result as once.
void ZTFlipX::update(float) {
    if (ZTFlipProtocol* f = flipTarget()) f->setFlipX(flipX_);
}

// Built from the stored flag alone: the reverse of a flip to true sets false, whatever the
// target's state was before.
ZTFlipX* ZTFlipX::reverse() const { return actionWithFlipX(!flipX_); }

ZTFlipY* ZTFlipY::actionWithFlipY(bool y) {
    return ztCreate<ZTFlipY>(ZT_INIT(initWithFlipY, y));
}

bool ZTFlipY::initWithFlipY(bool y) {
    if (!ZTActionInstant::init()) return false;
    flipY_ = y;
    return true;
}

ZTFlipY* ZTFlipY::copy() const {
    return ztCreate<ZTFlipY>(ZT_INIT(initWithFlipY, flipY_));
}

void ZTFlipY::update(float) {
    if (ZTFlipProtocol* f = flipTarget()) f->setFlipY(flipY_);
}

ZTFlipY* ZTFlipY::reverse() const { return actionWithFlipY(!flipY_); }

// --- ZTCallFunc and its variants -------------------------------------------------------------------

ZTCallFunc::~ZTCallFunc() = default;

ZTCallFunc* ZTCallFunc::actionWithTarget(ZTObject* target, Selector selector) {
    return ztCreate<ZTCallFunc>(ZT_INIT(initWithTarget, target, selector));
}

// The part of the init shared by the callback variants. targetCallback_ is the object that
// receives the call and is separate from the target the action runs on.
bool ZTCallFunc::initWithTargetCallback(ZTObject* target) {
    if (!ZTActionInstant::init()) return false;
    targetCallback_ = target;
    return true;
}

bool ZTCallFunc::initWithTarget(ZTObject* target, Selector selector) {
    // Runs before any field is written. Since copy also goes through this init, the check is
    // repeated for each copy.
    selector.checkTarget(target, "ZTCallFunc");
    if (!initWithTargetCallback(target)) return false;
    selector_ = selector;
    return true;
}

void ZTCallFunc::execute() {
    // Held: the callback may let go of itself through this action.
    Ref<ZTObject> target = targetCallback_;
    // With a null target or an empty selector the action still completes, but calls nothing.
    if (target && selector_) selector_(target.get());
}

ZTCallFunc* ZTCallFunc::copy() const {
    return ztCreate<ZTCallFunc>(ZT_INIT(initWithTarget, targetCallback_.get(), selector_));
}

void ZTCallFunc::update(float) {
    // Held: the callback may drop the last other reference to this action.
    Ref<ZTCallFunc> self(this);
    execute();
}

std::string ZTCallFunc::description() const {
    return fmt::format("<{} = {} | Tag = {} | selector = {}>", className(), static_cast<const void*>(this), tag_,
                       selectorName());
}

ZTCallFuncN* ZTCallFuncN::actionWithTarget(ZTObject* target, Selector selector) {
    return ztCreate<ZTCallFuncN>(ZT_INIT(initWithTarget, target, selector));
}

bool ZTCallFuncN::initWithTarget(ZTObject* target, Selector selector) {
    selector.checkTarget(target, "ZTCallFuncN");
    if (!initWithTargetCallback(target)) return false;
    // Kept apart from selector_, which this init leaves alone, so this class needs its own execute
    // and copy to use the right callback.
    selectorN_ = selector;
    return true;
}

void ZTCallFuncN::startWithTarget(ZTObject* target) {
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTCallFunc::startWithTarget(target);
    node_ = node;
}

void ZTCallFuncN::execute() {
    Ref<ZTObject> target = targetCallback_;
    // The callback object comes first and the node the action runs on second. The node is handed
    // on without a null test.
    if (target && selectorN_) selectorN_(target.get(), targetNode());
}

ZTCallFuncN* ZTCallFuncN::copy() const {
    return ztCreate<ZTCallFuncN>(ZT_INIT(initWithTarget, targetCallback_.get(), selectorN_));
}

ZTCallFuncND* ZTCallFuncND::actionWithTarget(ZTObject* target, Method selector, void* data) {
    return ztCreate<ZTCallFuncND>(ZT_INIT(initWithTarget, target, selector, data));
}

bool ZTCallFuncND::initWithTarget(ZTObject* target, Method selector, void* data) {
    selector.checkTarget(target, "ZTCallFuncND");
    if (!initWithTargetCallback(target)) return false;
    selectorND_ = selector;
    // A raw pointer that is neither duplicated nor freed here. Copies receive the same pointer, so
    // the data has to outlive them as well.
    data_ = data;
    // execute calls callbackMethod_ while copy reads selectorND_. Both must be set together, or a
    // copy would call something different from its source.
    callbackMethod_ = selector;
    return true;
}

void ZTCallFuncND::execute() {
    Ref<ZTObject> target = targetCallback_;
    if (target && callbackMethod_) callbackMethod_(target.get(), targetNode(), data_);
}

ZTCallFuncND* ZTCallFuncND::copy() const {
    return ztCreate<ZTCallFuncND>(ZT_INIT(initWithTarget, targetCallback_.get(), selectorND_, data_));
}

ZTCallFuncO::~ZTCallFuncO() = default;

ZTCallFuncO* ZTCallFuncO::actionWithTarget(ZTObject* target, Selector selector, ZTObject* object) {
    return ztCreate<ZTCallFuncO>(ZT_INIT(initWithTarget, target, selector, object));
}

bool ZTCallFuncO::initWithTarget(ZTObject* target, Selector selector, ZTObject* object) {
    selector.checkTarget(target, "ZTCallFuncO");
    if (!initWithTargetCallback(target)) return false;
    selectorO_ = selector;
    object_ = object;
    return true;
}

void ZTCallFuncO::execute() {
    Ref<ZTObject> target = targetCallback_;
    // Held like the target, so the argument stays valid if the callback makes this action drop
    // object_. A null object is passed on as null.
    Ref<ZTObject> object = object_;
    if (target && selectorO_) selectorO_(target.get(), object.get());
}

ZTCallFuncO* ZTCallFuncO::copy() const {
    return ztCreate<ZTCallFuncO>(ZT_INIT(initWithTarget, targetCallback_.get(), selectorO_, object_.get()));
}

// --- Block actions ---------------------------------------------------------------------------------

ZTCallBlock::~ZTCallBlock() = default;

ZTCallBlock* ZTCallBlock::actionWithBlock(Block block) {
    return ztCreate<ZTCallBlock>(ZT_INIT(initWithBlock, std::move(block)));
}

bool ZTCallBlock::initWithBlock(Block block) {
    if (!ZTActionInstant::init()) return false;
    block_ = holdBlock(std::move(block));
    return true;
}

void ZTCallBlock::execute() {
    // Held: the block may drop the last other reference to this action.
    std::shared_ptr<const Block> block = block_;
    // Two separate cases: block_ is null after a plain init, while an empty callable given to
    // initWithBlock is wrapped and leaves a non-null pointer to it.
    if (block && *block) (*block)();
}

ZTCallBlock* ZTCallBlock::copy() const {
    auto* copy = ztCreate<ZTCallBlock>(ZT_INIT(init));
    // Shares the callable instead of duplicating it, so the original and the copy run the same
    // object with the same captures.
    copy->block_ = block_;
    return copy;
}

void ZTCallBlock::update(float) {
    Ref<ZTCallBlock> self(this);
    execute();
}

ZTCallBlockN::~ZTCallBlockN() = default;

ZTCallBlockN* ZTCallBlockN::actionWithBlock(Block block) {
    return ztCreate<ZTCallBlockN>(ZT_INIT(initWithBlock, std::move(block)));
}

bool ZTCallBlockN::initWithBlock(Block block) {
    if (!ZTActionInstant::init()) return false;
    block_ = holdBlock(std::move(block));
    return true;
}

void ZTCallBlockN::startWithTarget(ZTObject* target) {
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInstant::startWithTarget(target);
    node_ = node;
}

void ZTCallBlockN::execute() {
    // Holding the action in update does not protect the callable: if the block calls initWithBlock
    // on this action, block_ is replaced during the call. The local pointer keeps the running one
    // alive.
    std::shared_ptr<const Block> block = block_;
    // node_ is used only while target_ is set; without a target the block receives null, not the
    // node from an earlier start.
    if (block && *block) (*block)(target_ ? node_ : nullptr);
}

ZTCallBlockN* ZTCallBlockN::copy() const {
    auto* copy = ztCreate<ZTCallBlockN>(ZT_INIT(init));
    copy->block_ = block_;
    return copy;
}

void ZTCallBlockN::update(float) {
    Ref<ZTCallBlockN> self(this);
    execute();
}

ZTCallBlockO::~ZTCallBlockO() = default;

ZTCallBlockO* ZTCallBlockO::actionWithBlock(Block block, ZTObject* object) {
    return ztCreate<ZTCallBlockO>(ZT_INIT(initWithBlock, std::move(block), object));
}

bool ZTCallBlockO::initWithBlock(Block block, ZTObject* object) {
    if (!ZTActionInstant::init()) return false;
    block_ = holdBlock(std::move(block));
    object_ = object;
    return true;
}

void ZTCallBlockO::execute() {
    std::shared_ptr<const Block> block = block_;
    Ref<ZTObject> object = object_;
    if (block && *block) (*block)(object.get());
}

ZTCallBlockO* ZTCallBlockO::copy() const {
    auto* copy = ztCreate<ZTCallBlockO>(ZT_INIT(init));
    copy->block_ = block_;
    // The copy refers to the same object, not to a duplicate, so changes made to it are seen by
    // both actions.
    copy->object_ = object_;
    return copy;
}

void ZTCallBlockO::update(float) {
    Ref<ZTCallBlockO> self(this);
    execute();
}
