#include "engine/core/actions/ZTActionInstant.h"

#include <fmt/format.h>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/actions/ZTFlipProtocol.h"
#include "engine/core/nodes/ZTNode.h"

namespace {
// Two-phase creation through the init that init runs on the new object:
// answers the object (owned by the caller), or null when init fails.
template <class T, class Init>
T* createRetained(Init&& init) {
    T* obj = new T();
    if (!init(obj)) {
        obj->release();
        return nullptr;
    }
    return obj;
}

template <class T>
T* createPlain() {
    return createRetained<T>([](T* a) { return a->init(); });
}

template <class Block>
std::shared_ptr<const Block> holdBlock(Block block) {
    return std::make_shared<const Block>(std::move(block));
}
}  // namespace

// --- ZTActionInstant -------------------------------------------------------------------------

ZTActionInstant* ZTActionInstant::action() { return ztAutorelease(createPlain<ZTActionInstant>()); }

bool ZTActionInstant::init() {
    if (!ZTFiniteTimeAction::init()) return false;
    duration_ = 0.0f;
    return true;
}

ZTActionInstant* ZTActionInstant::copy() const { return createPlain<ZTActionInstant>(); }

bool ZTActionInstant::isDone() const { return true; }

void ZTActionInstant::step(float) { update(1.0f); }

void ZTActionInstant::update(float) {}

ZTActionInstant* ZTActionInstant::reverse() const { return ztAutorelease(copy()); }

// --- Visibility, place ----------------------------------------------------------------------

void ZTNodeInstantAction::startWithTarget(ZTObject* target) {
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInstant::startWithTarget(target);
    node_ = node;
}

ZTShow* ZTShow::action() { return ztAutorelease(createPlain<ZTShow>()); }
ZTShow* ZTShow::copy() const { return createPlain<ZTShow>(); }
void ZTShow::update(float) {
    if (ZTNode* n = node()) n->setVisible(true);
}
ZTActionInstant* ZTShow::reverse() const { return ZTHide::action(); }

ZTHide* ZTHide::action() { return ztAutorelease(createPlain<ZTHide>()); }
ZTHide* ZTHide::copy() const { return createPlain<ZTHide>(); }
void ZTHide::update(float) {
    if (ZTNode* n = node()) n->setVisible(false);
}
ZTActionInstant* ZTHide::reverse() const { return ZTShow::action(); }

ZTToggleVisibility* ZTToggleVisibility::action() { return ztAutorelease(createPlain<ZTToggleVisibility>()); }
ZTToggleVisibility* ZTToggleVisibility::copy() const { return createPlain<ZTToggleVisibility>(); }
void ZTToggleVisibility::update(float) {
    if (ZTNode* n = node()) n->setVisible(!n->isVisible());
}
ZTToggleVisibility* ZTToggleVisibility::reverse() const { return ztAutorelease(copy()); }

ZTPlace* ZTPlace::actionWithPosition(CGPoint position) {
    return ztAutorelease(createRetained<ZTPlace>([&](ZTPlace* a) { return a->initWithPosition(position); }));
}

bool ZTPlace::initWithPosition(CGPoint position) {
    if (!ZTActionInstant::init()) return false;
    position_ = position;
    return true;
}

ZTPlace* ZTPlace::copy() const {
    return createRetained<ZTPlace>([&](ZTPlace* a) { return a->initWithPosition(position_); });
}

void ZTPlace::update(float) {
    if (ZTNode* n = node()) n->setPosition(position_);
}

ZTPlace* ZTPlace::reverse() const { return ztAutorelease(copy()); }

// --- Flips -----------------------------------------------------------------------------------------

void ZTFlipInstantAction::startWithTarget(ZTObject* target) {
    ZTFlipProtocol* flip = ztActionFlipTarget(this, target);
    ZTActionInstant::startWithTarget(target);
    flipTarget_ = flip;
}

ZTFlipX* ZTFlipX::actionWithFlipX(bool x) {
    return ztAutorelease(createRetained<ZTFlipX>([&](ZTFlipX* a) { return a->initWithFlipX(x); }));
}

bool ZTFlipX::initWithFlipX(bool x) {
    if (!ZTActionInstant::init()) return false;
    flipX_ = x;
    return true;
}

ZTFlipX* ZTFlipX::copy() const {
    return createRetained<ZTFlipX>([&](ZTFlipX* a) { return a->initWithFlipX(flipX_); });
}

void ZTFlipX::update(float) {
    if (ZTFlipProtocol* f = flipTarget()) f->setFlipX(flipX_);
}

ZTFlipX* ZTFlipX::reverse() const { return actionWithFlipX(!flipX_); }

ZTFlipY* ZTFlipY::actionWithFlipY(bool y) {
    return ztAutorelease(createRetained<ZTFlipY>([&](ZTFlipY* a) { return a->initWithFlipY(y); }));
}

bool ZTFlipY::initWithFlipY(bool y) {
    if (!ZTActionInstant::init()) return false;
    flipY_ = y;
    return true;
}

ZTFlipY* ZTFlipY::copy() const {
    return createRetained<ZTFlipY>([&](ZTFlipY* a) { return a->initWithFlipY(flipY_); });
}

void ZTFlipY::update(float) {
    if (ZTFlipProtocol* f = flipTarget()) f->setFlipY(flipY_);
}

ZTFlipY* ZTFlipY::reverse() const { return actionWithFlipY(!flipY_); }

// --- ZTCallFunc and its variants -------------------------------------------------------------------

ZTCallFunc::~ZTCallFunc() = default;

ZTCallFunc* ZTCallFunc::actionWithTarget(ZTObject* target, Selector selector) {
    return ztAutorelease(
        createRetained<ZTCallFunc>([&](ZTCallFunc* a) { return a->initWithTarget(target, selector); }));
}

bool ZTCallFunc::initWithTargetCallback(ZTObject* target) {
    if (!ZTActionInstant::init()) return false;
    targetCallback_ = target;
    return true;
}

bool ZTCallFunc::initWithTarget(ZTObject* target, Selector selector) {
    if (!initWithTargetCallback(target)) return false;
    selector_ = selector;
    return true;
}

void ZTCallFunc::execute() {
    // Held: the callback may let go of itself through this action.
    Ref<ZTObject> target = targetCallback_;
    if (target && selector_) selector_(target.get());
}

ZTCallFunc* ZTCallFunc::copy() const {
    return createRetained<ZTCallFunc>(
        [&](ZTCallFunc* a) { return a->initWithTarget(targetCallback_.get(), selector_); });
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
    return ztAutorelease(
        createRetained<ZTCallFuncN>([&](ZTCallFuncN* a) { return a->initWithTarget(target, selector); }));
}

bool ZTCallFuncN::initWithTarget(ZTObject* target, Selector selector) {
    if (!initWithTargetCallback(target)) return false;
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
    if (target && selectorN_) selectorN_(target.get(), node());
}

ZTCallFuncN* ZTCallFuncN::copy() const {
    return createRetained<ZTCallFuncN>(
        [&](ZTCallFuncN* a) { return a->initWithTarget(targetCallback_.get(), selectorN_); });
}

ZTCallFuncND* ZTCallFuncND::actionWithTarget(ZTObject* target, Method selector, void* data) {
    return ztAutorelease(
        createRetained<ZTCallFuncND>([&](ZTCallFuncND* a) { return a->initWithTarget(target, selector, data); }));
}

bool ZTCallFuncND::initWithTarget(ZTObject* target, Method selector, void* data) {
    if (!initWithTargetCallback(target)) return false;
    selectorND_ = selector;
    data_ = data;
    callbackMethod_ = selector;
    return true;
}

void ZTCallFuncND::execute() {
    Ref<ZTObject> target = targetCallback_;
    if (target && callbackMethod_) callbackMethod_(target.get(), node(), data_);
}

ZTCallFuncND* ZTCallFuncND::copy() const {
    return createRetained<ZTCallFuncND>(
        [&](ZTCallFuncND* a) { return a->initWithTarget(targetCallback_.get(), selectorND_, data_); });
}

ZTCallFuncO::~ZTCallFuncO() = default;

ZTCallFuncO* ZTCallFuncO::actionWithTarget(ZTObject* target, Selector selector, ZTObject* object) {
    return ztAutorelease(createRetained<ZTCallFuncO>(
        [&](ZTCallFuncO* a) { return a->initWithTarget(target, selector, object); }));
}

bool ZTCallFuncO::initWithTarget(ZTObject* target, Selector selector, ZTObject* object) {
    if (!initWithTargetCallback(target)) return false;
    selectorO_ = selector;
    object_ = object;
    return true;
}

void ZTCallFuncO::execute() {
    Ref<ZTObject> target = targetCallback_;
    Ref<ZTObject> object = object_;
    if (target && selectorO_) selectorO_(target.get(), object.get());
}

ZTCallFuncO* ZTCallFuncO::copy() const {
    return createRetained<ZTCallFuncO>(
        [&](ZTCallFuncO* a) { return a->initWithTarget(targetCallback_.get(), selectorO_, object_.get()); });
}

// --- Block actions ---------------------------------------------------------------------------------

ZTCallBlock::~ZTCallBlock() = default;

ZTCallBlock* ZTCallBlock::actionWithBlock(Block block) {
    return ztAutorelease(
        createRetained<ZTCallBlock>([&](ZTCallBlock* a) { return a->initWithBlock(std::move(block)); }));
}

bool ZTCallBlock::initWithBlock(Block block) {
    if (!ZTActionInstant::init()) return false;
    block_ = holdBlock(std::move(block));
    return true;
}

void ZTCallBlock::execute() {
    // Held: the block may drop the last other reference to this action.
    std::shared_ptr<const Block> block = block_;
    if (block && *block) (*block)();
}

ZTCallBlock* ZTCallBlock::copy() const {
    auto* copy = createPlain<ZTCallBlock>();
    copy->block_ = block_;
    return copy;
}

void ZTCallBlock::update(float) {
    Ref<ZTCallBlock> self(this);
    execute();
}

ZTCallBlockN::~ZTCallBlockN() = default;

ZTCallBlockN* ZTCallBlockN::actionWithBlock(Block block) {
    return ztAutorelease(
        createRetained<ZTCallBlockN>([&](ZTCallBlockN* a) { return a->initWithBlock(std::move(block)); }));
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
    std::shared_ptr<const Block> block = block_;
    if (block && *block) (*block)(target_ ? node_ : nullptr);
}

ZTCallBlockN* ZTCallBlockN::copy() const {
    auto* copy = createPlain<ZTCallBlockN>();
    copy->block_ = block_;
    return copy;
}

void ZTCallBlockN::update(float) {
    Ref<ZTCallBlockN> self(this);
    execute();
}

ZTCallBlockO::~ZTCallBlockO() = default;

ZTCallBlockO* ZTCallBlockO::actionWithBlock(Block block, ZTObject* object) {
    return ztAutorelease(
        createRetained<ZTCallBlockO>([&](ZTCallBlockO* a) { return a->initWithBlock(std::move(block), object); }));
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
    auto* copy = createPlain<ZTCallBlockO>();
    copy->block_ = block_;
    copy->object_ = object_;
    return copy;
}

void ZTCallBlockO::update(float) {
    Ref<ZTCallBlockO> self(this);
    execute();
}
