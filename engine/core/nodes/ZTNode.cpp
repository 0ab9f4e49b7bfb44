/*
 * Keeps a tree of nodes and walks it to draw, to enter and leave the stage, and to convert
 * coordinates. Geometry setters only mark the cached matrices stale, and child changes only mark
 * the order stale; visit brings both up to date before drawing. Adding or removing a child under a
 * running parent calls its enter or exit methods at once, and these resume or pause its timers and
 * actions. Most walks tolerate call-backs that change the child list, while
 * removeAllChildrenWithCleanup refuses such changes. The functions at the end pass colour and
 * opacity down the same tree.
 */
#include "engine/core/nodes/ZTNode.h"

#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/ZTMisuse.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/nodes/ZTNodeGrid.h"
#include "engine/core/scheduler/ZTScheduler.h"

namespace {

// Taken and incremented by every addChild and reorderChild of every node.
std::uint32_t globalOrderOfArrival = 1;

bool deviceIsNotRetina() { return ZTDirector::sharedDirector()->isNotRetina(); }

// Holds a node for the length of a call made on it during a walk, so that a
// node removed by its own call-back is destroyed only after the call returns.
class KeepAlive {
public:
    explicit KeepAlive(ZTNode* node) : node_(node) { node_->retain(); }
    // A copy would release the node a second time without having retained it.
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;
    ~KeepAlive() { node_->release(); }

private:
    ZTNode* node_;
};

// The index after `child`, which was at `index` before its call: the next
// sibling when the child is still in place, the place after it when earlier
// siblings went away, and `index` itself when the child was removed (the
// sibling that followed it has moved into its place).
inline std::uint32_t indexAfter(const ztObjectArray* arr, std::uint32_t index, const ZTNode* child) {
    if (index < arr->count && arr->items[index] == child) return index + 1;
    // With children A, B, C and B at index 1: if B's call removes A, B is found at 0 and the walk
    // goes on at 1, which is C. If B removes itself, C has moved to index 1 and the unchanged
    // index reaches it.
    const std::uint32_t found = objectArrayIndexOf(arr, child);
    return found == ZTNotFound ? index : found + 1;
}

// Calls f on every child by index over the live array, re-reading its length
// after each call; each child is held for the length of its call.
template <class F>
void forEachChildLive(const ZTArray* children, F&& f) {
    // A node that never had a child has no array at all.
    if (!children) return;
    const ztObjectArray* arr = children->data();
    for (std::uint32_t i = 0; i < arr->count;) {
        ZTNode* child = static_cast<ZTNode*>(arr->items[i]);
        {
            KeepAlive keep(child);
            f(child);
        }
        i = indexAfter(arr, i, child);
    }
}

// Resets a flag when a scope ends, exception or not.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    // Sets false instead of restoring the earlier value, so two scopes on one flag must not nest.
    // removeAllChildrenWithCleanup keeps to this by refusing to start while its flag is set.
    ~FlagScope() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

// ---- Creation ------------------------------------------------------------------------


ZTNode::ZTNode() = default;

bool ZTNode::init() {
    ZTDirector* director = ZTDirector::sharedDirector();
    // Without an action manager and a scheduler, runAction and the schedule methods quietly do
    // nothing, so a subclass's init must reach this one.
    setActionManager(director->actionManager());
    setScheduler(director->scheduler());
    return true;
}

ZTNode::~ZTNode() {
    actionManager_.reset();
    scheduler_.reset();
    camera_.reset();
    shaderProgram_.reset();
    userObject_.reset();
    if (children_) {
        // A child that is also held elsewhere outlives this node, and its parent_ would then point
        // to a destroyed object.
        for (ZTNode* child : children_->as<ZTNode>()) child->parent_ = nullptr;
    }
    children_.reset();
}

std::string ZTNode::description() const {
    return fmt::format("<{} = {} | Tag = {}>", className(), static_cast<const void*>(this), tag_);
}

// ---- Geometry ------------------------------------------------------------------------

void ZTNode::setRotation(float rotation) {
    rotationX_ = rotationY_ = rotation;
    // Both caches are rebuilt on their next read, so several setters in a row cost one rebuild. A
    // setter that changes the node's geometry must mark both, or drawing and point conversion
    // would disagree.
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setRotationX(float rotationX) {
    rotationX_ = rotationX;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setRotationY(float rotationY) {
    rotationY_ = rotationY;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setScale(float scale) {
    // On such a device the stored scale differs from the argument: with orzScale_ at 0.5,
    // setScale(2) stores 1. Passing a stored scale back in multiplies it again.
    if (deviceIsNotRetina()) scale *= orzScale_;
    scaleX_ = scaleY_ = scale;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setScaleX(float scaleX) {
    if (deviceIsNotRetina()) scaleX *= orzScale_;
    scaleX_ = scaleX;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setScaleY(float scaleY) {
    if (deviceIsNotRetina()) scaleY *= orzScale_;
    scaleY_ = scaleY;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setSkewX(float skewX) {
    skewX_ = skewX;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setSkewY(float skewY) {
    skewY_ = skewY;
    isTransformDirty_ = isInverseDirty_ = true;
}

// Marks nothing stale, because transform() writes vertexZ_ into the matrix afresh on each call and
// the cached 2D matrices don't contain it.
void ZTNode::setVertexZ(float vertexZ) { vertexZ_ = vertexZ; }

void ZTNode::setAnchorPoint(CGPoint anchorPoint) {
    // Returning here also skips the size scaling below, so setting the same anchor again leaves
    // the content size alone.
    if (CGPointEqualToPoint(anchorPoint, anchorPoint_)) return;
    if (deviceIsNotRetina()) {
        // In place, not through setContentSize: no subclass sees the change.
        contentSize_.width *= orzScale_;
        contentSize_.height *= orzScale_;
    }
    anchorPoint_ = anchorPoint;
    // Computed after the size has its final value: a 100 x 40 node with anchor (0.5, 0.5) gets
    // (50, 20).
    anchorPointInPoints_ = CGPointMake(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    isTransformDirty_ = isInverseDirty_ = true;
}

// Touches no size on any device, unlike setAnchorPoint, and recomputes even when the anchor is
// unchanged.
void ZTNode::setAnchorPointKeepingSize(CGPoint anchorPoint) {
    anchorPoint_ = anchorPoint;
    anchorPointInPoints_ = CGPointMake(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setContentSize(CGSize contentSize) {
    if (CGSizeEqualToSize(contentSize, contentSize_)) return;
    contentSize_ = contentSize;
    // The anchor in points is derived from the size and must follow it; the transform reads this
    // value, not the fraction.
    anchorPointInPoints_ = CGPointMake(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    isTransformDirty_ = isInverseDirty_ = true;
}

void ZTNode::setVisible(bool visible) { visible_ = visible; }

void ZTNode::setShaderProgram(ZTGLProgram* program) { shaderProgram_ = program; }

// ---- Children --------------------------------------------------------------------------

void ZTNode::childrenAlloc() { children_ = ztMake<ZTArray>(ZT_INIT(initWithCapacity, 4u)); }

namespace {

void refuse(const ZTNode* node, const char* operation, std::string reason) {
    ztReportMisuse({node->className(), operation, std::move(reason)});
}

void refuseTakenOffStage(const ZTNode* node, const char* operation) {
    refuse(node, operation,
           "it was taken off the stage for good and takes no more structure changes; end what still changes it "
           "when it leaves (in its onExit), or check isRunning() before changing it");
}

}  // namespace

void ZTNode::takeOffStage() {
    // The parent may hold the last reference, and the flag is still to be written after the
    // removal.
    KeepAlive keep(this);
    removeFromParentAndCleanup(true);
    // Set after the removal, so the node's own onExit and cleanup can still change its children.
    takenOffStage_ = true;
}

// Callers must return without touching anything when this gives true; the misuse has been reported
// by then.
bool ZTNode::refuseStructureChange(const char* operation) const {
    if (takenOffStage_) {
        refuseTakenOffStage(this, operation);
        return true;
    }
    if (isRemovingAllChildren_) {
        refuse(this, operation,
               "it is removing all its children; change its children after removeAllChildrenWithCleanup has "
               "returned (from a timer or an action)");
        return true;
    }
    return false;
}

bool ZTNode::refuseAddChild(const ZTNode* child) const {
    // Must come first, since each later check reads the child.
    if (!child) {
        refuse(this, "addChild", "the child is null; pass the node to add");
        return true;
    }
    if (child->parent_) {
        refuse(this, "addChild",
               fmt::format("the child ({}) already has a parent ({}); call removeFromParent first "
                           "(removeFromParentAndCleanup(false) keeps its actions and timers)",
                           child->className(), child->parent_->className()));
        return true;
    }
    if (child->takenOffStage_) {
        refuseTakenOffStage(child, "addChild");
        return true;
    }
    // A child that passed the parent check can be an ancestor only as the root of this tree.
    // Adding it would close a loop, and the walks up through parent_ and down through the children
    // would never end. The check costs one step per level of depth.
    for (const ZTNode* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child) {
            refuse(this, "addChild",
                   fmt::format("the child ({}) is this node or one of its ancestors; a node can't be added into "
                               "its own subtree: add it to a node outside it",
                               child->className()));
            return true;
        }
    }
    return refuseStructureChange("addChild");
}

// Tag, parent and order of arrival are all in place before the child's onEnter runs, so its
// call-backs see a fully attached node. Under a parent that isn't running, the child waits for the
// parent's own onEnter.
void ZTNode::addChild(ZTNode* child, std::int32_t z, std::int32_t tag) {
    if (refuseAddChild(child)) return;

    if (!children_) childrenAlloc();
    insertChild(child, z);
    child->setTag(tag);
    child->parent_ = this;
    child->setOrderOfArrival(globalOrderOfArrival++);

    if (isRunning_) {
        // The child's onEnter may remove it from this node, and it is still needed for the second
        // call.
        KeepAlive keep(child);
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void ZTNode::addChild(ZTNode* child, std::int32_t z) {
    // The child's tag is read below, so null has to be caught here; refuseAddChild is called just
    // for its report.
    if (!child) {
        refuseAddChild(child);
        return;
    }
    addChild(child, z, child->tag_);
}

void ZTNode::addChild(ZTNode* child) {
    if (!child) {
        refuseAddChild(child);
        return;
    }
    addChild(child, child->zOrder_, child->tag_);
}

// Searches direct children only. When several share a tag, the first in the array wins, and
// sorting can change which one that is.
ZTNode* ZTNode::getChildByTag(std::int32_t tag) const {
    if (!children_) return nullptr;
    for (ZTNode* child : children_->as<ZTNode>()) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

void ZTNode::removeChild(ZTNode* child, bool cleanup) {
    // A null child or one that isn't in this node is ignored without a report, whereas a removal
    // at a forbidden time is reported.
    if (!child || !children_ || !children_->containsObject(child)) return;
    if (refuseStructureChange("removeChild")) return;
    detachChild(child, cleanup);
}

void ZTNode::removeChild(ZTNode* child) { removeChild(child, true); }

void ZTNode::removeChildByTag(std::int32_t tag, bool cleanup) {
    // Removes at most one child per call, even when siblings share the tag.
    if (ZTNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void ZTNode::removeChildByTag(std::int32_t tag) { removeChildByTag(tag, true); }

void ZTNode::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void ZTNode::removeFromParent() { removeFromParentAndCleanup(true); }

void ZTNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!children_ || refuseStructureChange("removeAllChildrenWithCleanup")) return;
    {
        // Adding and removing children of this node is refused until the loop
        // ends, so the count and the items stay valid throughout.
        FlagScope removing(isRemovingAllChildren_);
        const ztObjectArray* arr = children_->data();
        const std::uint32_t count = arr->count;
        for (std::uint32_t i = 0; i < count; ++i) {
            ZTNode* child = static_cast<ZTNode*>(arr->items[i]);
            // The same order as in detachChild: leave the stage while the parent is still known,
            // then drop actions and timers, then lose the parent.
            if (isRunning_) {
                child->onExitTransitionDidStart();
                child->onExit();
            }
            if (cleanup) child->cleanup();
            child->parent_ = nullptr;
        }
    }
    // The array gives up its references only now, after each child has left and lost its parent,
    // so no child is destroyed through the array in the middle of the loop.
    children_->removeAllObjects();
}

void ZTNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ZTNode::detachChild(ZTNode* child, bool cleanup) {
    // The call-backs below run foreign code that may drop other references, and the child is used
    // up to the last line.
    KeepAlive keep(child);
    if (isRunning_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // Comes last, so that during its exit call-backs the child is still listed and still has its
    // parent.
    children_->removeObject(child);
}

// The child is added without regard to its z; the flag makes sortAllChildren move it to its place
// before the next draw.
void ZTNode::insertChild(ZTNode* child, std::int32_t z) {
    isReorderChildDirty_ = true;
    children_->addObject(child);
    child->_setZOrder(z);
}

// Works without a parent too. With one, the node also gets a new order of arrival, so it moves
// behind its equals in the array: for A and B both at z 0, A.setZOrder(0) makes A draw after B, on
// top of it.
void ZTNode::setZOrder(std::int32_t z) {
    _setZOrder(z);
    if (parent_) parent_->reorderChild(this, z);
}

void ZTNode::reorderChild(ZTNode* child, std::int32_t z) {
    isReorderChildDirty_ = true;
    const std::uint32_t order = globalOrderOfArrival++;
    if (!child) return;
    child->setOrderOfArrival(order);
    child->_setZOrder(z);
}

// Orders by z and, for equal z, by order of arrival. It does nothing unless a child was added or
// reordered since the last sort.
void ZTNode::sortAllChildren() {
    if (!isReorderChildDirty_) return;
    if (children_) {
        // Stable insertion sort in place: cheap for the nearly sorted arrays of
        // a scene graph.
        ZTObject** items = children_->data()->items;
        // Signed, because j runs down to -1 when a node moves to the front.
        const std::int64_t count = children_->data()->count;
        for (std::int64_t i = 1; i < count; ++i) {
            ZTNode* moving = static_cast<ZTNode*>(items[i]);
            std::int64_t j = i - 1;
            while (j >= 0) {
                const ZTNode* before = static_cast<ZTNode*>(items[j]);
                if (moving->zOrder_ < before->zOrder_ ||
                    (moving->zOrder_ == before->zOrder_ && moving->orderOfArrival_ < before->orderOfArrival_)) {
                    items[j + 1] = items[j];
                    --j;
                } else {
                    break;
                }
            }
            // For z values 0, 2, -1 the last node shifts 2 and then 0 to the right and lands at
            // index 0. The pointers are only rearranged, so no reference counts change.
            items[j + 1] = moving;
        }
    }
    isReorderChildDirty_ = false;
}

// ---- Drawing ---------------------------------------------------------------------------

void ZTNode::visit() {
    // Hides the whole subtree, which is neither sorted nor drawn.
    if (!visible_) return;
    matrixStackPush();
    // An active grid draws the node into its texture first.
    ZTNodeGridPass gridPass(this);
    transform();

    if (children_) {
        sortAllChildren();
        const ztObjectArray* arr = children_->data();
        std::uint32_t i = 0;
        // Children with negative z lie beneath this node.
        while (i < arr->count) {
            ZTNode* child = static_cast<ZTNode*>(arr->items[i]);
            // The array is sorted, so the first child with z 0 or more ends this part. Children at
            // -1, 0 and 3 are drawn as -1, this node, 0, 3.
            if (child->zOrder_ >= 0) break;
            {
                KeepAlive keep(child);
                child->visit();
            }
            i = indexAfter(arr, i, child);
        }
        draw();
        while (i < arr->count) {
            ZTNode* child = static_cast<ZTNode*>(arr->items[i]);
            {
                KeepAlive keep(child);
                child->visit();
            }
            // A reorder made by a child's visit only marks the order stale, so the array isn't
            // resorted under this loop.
            i = indexAfter(arr, i, child);
        }
    } else {
        draw();
    }

    // A node added or reordered later sorts after every sibling drawn already.
    orderOfArrival_ = 0;
    // The grid finishes while this node's matrix is still on the stack, so this must precede the
    // pop.
    gridPass.end();
    matrixStackPop();
}

// Leaves the children's order and the arrival numbers as a visit would, but touches no matrix and
// draws nothing. An invisible subtree is skipped here as well.
void ZTNode::settle() {
    if (!visible_) return;
    if (children_) {
        sortAllChildren();
        forEachChildLive(children_.get(), [](ZTNode* child) { child->settle(); });
    }
    settleDrawn();
    orderOfArrival_ = 0;
}

void ZTNode::setGrid(ZTNodeGrid* grid) { grid_ = grid; }

ZTNodeGridPass::ZTNodeGridPass(ZTNode* node, ZTGridPlacement placement) : node_(node) {
    ZTNodeGrid* grid = node->grid();
    // Without an active grid, grid_ stays null and end() does nothing. The decision is taken once,
    // so a grid switched off while the node draws still gets the afterDraw that matches its
    // beforeDraw.
    if (grid && grid->active()) {
        grid_ = grid;
        grid_->beforeDraw();
        if (placement == ZTGridPlacement::OnScreen) node->transformAncestors();
    }
}

void ZTNodeGridPass::end() {
    if (!grid_) return;
    // The local reference holds the grid during afterDraw, even if that call makes the node
    // replace its grid.
    Ref<ZTNodeGrid> grid = std::move(grid_);
    grid->afterDraw(node_);
}

void ZTNode::transform() {
    ztMat4 m;
    affineToGLMatrix(nodeToParentTransform(), m);
    // Element 14 is the z translation of a column-major 4 x 4 matrix.
    m.mat[14] = vertexZ_;
    matrixStackMultiply(m);

    // The camera turns the node about its anchor point. An active grid turns
    // its mesh by the camera instead, once the node is in its texture.
    if (camera_ && !(grid_ && grid_->active())) {
        const CGPoint anchor = anchorPointInPoints_;
        const bool translate = anchor.x != 0.0f || anchor.y != 0.0f;
        // Moves the origin to the anchor, applies the camera, then moves back, which makes the
        // anchor the camera's fixed point. At a zero anchor both moves would change nothing and
        // are skipped.
        if (translate) matrixStackTranslate(anchor.x, anchor.y, 0.0f);
        camera_->locate();
        if (translate) matrixStackTranslate(-anchor.x, -anchor.y, 0.0f);
    }
}

ZTCamera* ZTNode::camera() {
    // Merely asking for the camera creates it, and from then on transform() applies it on each
    // draw; don't call this just to test for one.
    if (!camera_) camera_ = ztMake<ZTCamera>(ZT_INIT(init));
    return camera_.get();
}

void ZTNode::transformAncestors() {
    // The recursion goes up first, so the matrices are multiplied from the root down to the
    // parent. This node's own transform is not included.
    if (parent_) {
        parent_->transformAncestors();
        parent_->transform();
    }
}

// ---- Lifecycle -------------------------------------------------------------------------

void ZTNode::onEnter() {
    // isRunning_ is still false during this walk, so a child added meanwhile isn't entered by
    // addChild but by the walk, when it gets there.
    forEachChildLive(children_.get(), [](ZTNode* child) { child->onEnter(); });
    resumeSchedulerAndActions();
    isRunning_ = true;
}

void ZTNode::onEnterTransitionDidFinish() {
    forEachChildLive(children_.get(), [](ZTNode* child) { child->onEnterTransitionDidFinish(); });
}

void ZTNode::onExitTransitionDidStart() {
    forEachChildLive(children_.get(), [](ZTNode* child) { child->onExitTransitionDidStart(); });
}

void ZTNode::onExit() {
    // isRunning_ is cleared before the children leave, so a child that removes itself in its
    // onExit doesn't get a second onExit from detachChild.
    pauseSchedulerAndActions();
    isRunning_ = false;
    forEachChildLive(children_.get(), [](ZTNode* child) { child->onExit(); });
}

void ZTNode::cleanup() {
    // Drops actions and timers for good, through the whole subtree. A node removed without cleanup
    // keeps them, paused by onExit, and they resume with its next onEnter.
    stopAllActions();
    unscheduleAllSelectors();
    forEachChildLive(children_.get(), [](ZTNode* child) { child->cleanup(); });
}

// ---- Actions ---------------------------------------------------------------------------

void ZTNode::setActionManager(ZTActionManager* actionManager) {
    if (actionManager == actionManager_.get()) return;
    // Must run while actionManager_ is still the old manager, or its actions on this node would
    // stay behind. Setting the same manager again returns above and leaves them running.
    stopAllActions();
    actionManager_ = actionManager;
}

ZTAction* ZTNode::runAction(ZTAction* action) {
    // An action given to a node that isn't running starts paused and begins with the resume in
    // onEnter.
    if (actionManager_) actionManager_->addAction(action, this, !isRunning_);
    return action;
}

void ZTNode::stopAllActions() {
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
}

void ZTNode::stopAction(ZTAction* action) {
    if (actionManager_) actionManager_->removeAction(action);
}

void ZTNode::stopActionByTag(std::int32_t tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}

ZTAction* ZTNode::getActionByTag(std::int32_t tag) const {
    return actionManager_ ? actionManager_->getActionByTag(tag, const_cast<ZTNode*>(this)) : nullptr;
}

std::uint32_t ZTNode::numberOfRunningActions() const {
    return actionManager_ ? actionManager_->numberOfRunningActionsInTarget(const_cast<ZTNode*>(this)) : 0;
}

// ---- Timers ----------------------------------------------------------------------------

void ZTNode::setScheduler(ZTScheduler* scheduler) {
    if (scheduler == scheduler_.get()) return;
    // Clears the timers in the old scheduler before the pointer changes, as setActionManager does
    // for actions.
    unscheduleAllSelectors();
    scheduler_ = scheduler;
}

void ZTNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void ZTNode::scheduleUpdateWithPriority(std::int32_t priority) {
    if (scheduler_) scheduler_->scheduleUpdateForTarget(this, priority, !isRunning_);
}

void ZTNode::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdateForTarget(this);
}

void ZTNode::update(float /*dt*/) {}

void ZTNode::schedule(ZTTimerSelector selector) { schedule(selector, 0.0f, ztRepeatForever, 0.0f); }

void ZTNode::schedule(ZTTimerSelector selector, float interval) { schedule(selector, interval, ztRepeatForever, 0.0f); }

void ZTNode::schedule(ZTTimerSelector selector, float interval, std::uint32_t repeat, float delay) {
    // The last argument has the timer start paused while the node isn't running; onEnter resumes
    // it.
    if (scheduler_) scheduler_->scheduleSelector(selector, this, interval, repeat, delay, !isRunning_);
}

void ZTNode::scheduleOnce(ZTTimerSelector selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void ZTNode::unschedule(ZTTimerSelector selector) {
    if (!selector || !scheduler_) return;
    scheduler_->unscheduleSelector(selector, this);
}

void ZTNode::unscheduleAllSelectors() {
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
}

void ZTNode::pauseSchedulerAndActions() {
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
}

void ZTNode::resumeSchedulerAndActions() {
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
}

// ---- Transforms and conversions --------------------------------------------------------

namespace ztnode {

// Builds the matrix that takes node points to the parent's space so that the anchor lands on the
// position. Skew is applied first, then scale and rotation, then the translation.
CGAffineTransform transform(const Geometry& g) {
    const float ax = g.anchorInPoints.x;
    const float ay = g.anchorInPoints.y;
    float x = g.position.x;
    float y = g.position.y;
    // Adding the anchor here cancels its subtraction below for an unscaled, unturned node:
    // position (10, 10) with anchor (50, 20) becomes (60, 30) and then (10, 10) again, so the
    // position marks the node's corner.
    if (g.ignoreAnchorPointForPosition) {
        x += ax;
        y += ay;
    }

    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (g.rotationX != 0.0f || g.rotationY != 0.0f) {
        // Negated because positive angles turn clockwise with y upwards: at 90 degrees the sine is
        // -1 and the point (1, 0) goes to (0, -1).
        const float radiansX = -g.rotationX * kZTRadiansPerDegree;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        if (g.rotationY == g.rotationX) {
            // A plain rotation: the same angle twice.
            cy = cx;
            sy = sx;
        } else {
            const float radiansY = -g.rotationY * kZTRadiansPerDegree;
            cy = std::cos(radiansY);
            sy = std::sin(radiansY);
        }
    }

    const bool needsSkew = g.skewX != 0.0f || g.skewY != 0.0f;
    const bool hasAnchor = ax != 0.0f || ay != 0.0f;

    // Without skew the anchor is folded into the translation directly.
    if (!needsSkew && hasAnchor) {
        // Subtracts the scaled and turned anchor. At scale 2, with position (10, 10) and anchor
        // (50, 20), the translation is (-90, -30), and the anchor maps to (100 - 90, 40 - 30) =
        // (10, 10).
        x += cy * -ax * g.scaleX + -sx * -ay * g.scaleY;
        y += sy * -ax * g.scaleX + cx * -ay * g.scaleY;
    }

    CGAffineTransform t = CGAffineTransformMake(cy * g.scaleX, sy * g.scaleX, -sx * g.scaleY, cx * g.scaleY, x, y);

    if (needsSkew) {
        const CGAffineTransform skew = CGAffineTransformMake(1.0f, std::tan(g.skewY * kZTRadiansPerDegree),
                                                             std::tan(g.skewX * kZTRadiansPerDegree), 1.0f, 0.0f, 0.0f);
        // The order matters: the skew acts on the node's own points before t scales and turns
        // them. A skewX of 45 degrees adds y to x, since tan 45° is 1.
        t = CGAffineTransformConcat(skew, t);
        // With skew the fold above doesn't hold, so the anchor is moved to the origin in node
        // space, ahead of all the other steps.
        if (hasAnchor) t = CGAffineTransformTranslate(t, -ax, -ay);
    }
    return t;
}

}  // namespace ztnode

CGAffineTransform ZTNode::nodeToParentTransform() {
    if (isTransformDirty_) {
        // Most nodes are neither turned nor skewed: no trigonometry for them.
        // The angles are tested as bits (+0 only; -0 takes the general way,
        // which gives the same transform).
        const std::uint32_t angles = std::bit_cast<std::uint32_t>(rotationX_) | std::bit_cast<std::uint32_t>(rotationY_) |
                                     std::bit_cast<std::uint32_t>(skewX_) | std::bit_cast<std::uint32_t>(skewY_);
        if (angles == 0) {
            transform_ = ztnode::uprightTransform(geometry());
        } else {
            transform_ = ztnode::transform(geometry());
        }
        isTransformDirty_ = false;
    }
    return transform_;
}

CGAffineTransform ZTNode::parentToNodeTransform() {
    // Has its own flag because many nodes are drawn without their inverse ever being asked for.
    // The forward matrix is refreshed by the call if it is stale.
    if (isInverseDirty_) {
        inverse_ = CGAffineTransformInvert(nodeToParentTransform());
        isInverseDirty_ = false;
    }
    return inverse_;
}

CGAffineTransform ZTNode::nodeToWorldTransform() {
    CGAffineTransform t = nodeToParentTransform();
    // Applies this node's matrix first and the root's last. A node at (10, 0) in a parent at (100,
    // 50) has its origin at (110, 50). The result isn't cached, since a change in any ancestor
    // would make it stale.
    for (ZTNode* p = parent_; p; p = p->parent_) t = CGAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

// Walks to the root and inverts on each call; to convert many points, fetch the matrix once and
// apply it to each.
CGAffineTransform ZTNode::worldToNodeTransform() { return CGAffineTransformInvert(nodeToWorldTransform()); }

CGPoint ZTNode::convertToNodeSpace(CGPoint worldPoint) {
    return CGPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CGPoint ZTNode::convertToWorldSpace(CGPoint nodePoint) {
    return CGPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CGPoint ZTNode::convertToNodeSpaceAR(CGPoint worldPoint) {
    // Measures from the anchor instead of the node's origin: with the anchor at (50, 20), the node
    // point (60, 20) becomes (10, 0). convertToWorldSpaceAR adds the anchor back before
    // converting.
    return pointSub(convertToNodeSpace(worldPoint), anchorPointInPoints_);
}

CGPoint ZTNode::convertToWorldSpaceAR(CGPoint nodePoint) {
    return convertToWorldSpace(pointAdd(nodePoint, anchorPointInPoints_));
}

CGPoint ZTNode::convertToWindowSpace(CGPoint nodePoint) {
    return ZTDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CGPoint ZTNode::convertTouchToNodeSpace(ZTTouch* touch) {
    // A touch arrives in view coordinates, so it goes through the director's conversion before the
    // world-to-node step.
    const CGPoint point = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpace(point);
}

CGPoint ZTNode::convertTouchToNodeSpaceAR(ZTTouch* touch) {
    const CGPoint point = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpaceAR(point);
}

CGRect ZTNode::boundingBox() {
    const CGSize size = contentSize();
    // The upright box, in the parent's space, around the transformed content rectangle; children
    // don't count. A 100 x 40 node turned by 90 degrees gives a box 40 wide and 100 high.
    return CGRectApplyAffineTransform(CGRectMake(0.0f, 0.0f, size.width, size.height), nodeToParentTransform());
}

float ZTNode::getMinX() { return boundingBox().origin.x; }
float ZTNode::getMinY() { return boundingBox().origin.y; }

float ZTNode::getMaxX() {
    const CGRect box = boundingBox();
    return box.origin.x + box.size.width;
}

float ZTNode::getMaxY() {
    const CGRect box = boundingBox();
    return box.origin.y + box.size.height;
}

float ZTNode::getMidX() {
    const CGRect box = boundingBox();
    // Added in double and rounded to float once, at the end.
    return static_cast<float>(static_cast<double>(box.origin.x) + static_cast<double>(box.size.width) / 2.0);
}

float ZTNode::getMidY() {
    const CGRect box = boundingBox();
    return static_cast<float>(static_cast<double>(box.origin.y) + static_cast<double>(box.size.height) / 2.0);
}

// ---- ZTNodeRGBA ------------------------------------------------------------------------

namespace ztrgba {

void setOpacity(ZTNode* self, ZTRGBAProtocol* rgba, ZTRGBAState& state, std::uint8_t opacity) {
    state.displayedOpacity = state.realOpacity = opacity;
    // With the cascade off, the parent's opacity isn't consulted and the displayed value equals
    // the one just set.
    if (state.cascadeOpacityEnabled) {
        std::uint8_t parentOpacity = 255;
        auto* parent = dynamic_cast<ZTRGBAProtocol*>(self->parent());
        // A parent that doesn't cascade counts as 255, which leaves this node's value unchanged.
        if (parent && parent->isCascadeOpacityEnabled()) parentOpacity = parent->displayedOpacity();
        // Goes through the protocol's virtual method, so a subclass can refresh what it derives
        // from the opacity, as ZTLayerColor does with its vertex colours.
        rgba->updateDisplayedOpacity(parentOpacity);
    }
}

void updateDisplayedOpacity(ZTNode* self, ZTRGBAState& state, std::uint8_t parentOpacity) {
    // Integer arithmetic rounds down: 200 under a parent at 128 gives 25600 / 255 = 100. The real
    // opacity stays untouched, so repeated cascades don't add up. This happens whatever this
    // node's own flag says; the flag only guards passing the value on.
    state.displayedOpacity = static_cast<std::uint8_t>(state.realOpacity * parentOpacity / 255);
    if (state.cascadeOpacityEnabled) {
        const std::uint8_t displayed = state.displayedOpacity;
        forEachChildLive(self->children(), [displayed](ZTNode* child) {
            // A child without the protocol is skipped, and the cascade doesn't reach its
            // descendants.
            if (auto* item = dynamic_cast<ZTRGBAProtocol*>(child)) item->updateDisplayedOpacity(displayed);
        });
    }
}

void setColor(ZTNode* self, ZTRGBAProtocol* rgba, ZTRGBAState& state, ztColor3B color) {
    state.displayedColor = state.realColor = color;
    // The same rules as for opacity, with white as the neutral parent colour.
    if (state.cascadeColorEnabled) {
        ztColor3B parentColor{255, 255, 255};
        auto* parent = dynamic_cast<ZTRGBAProtocol*>(self->parent());
        if (parent && parent->isCascadeColorEnabled()) parentColor = parent->displayedColor();
        rgba->updateDisplayedColor(parentColor);
    }
}

void updateDisplayedColor(ZTNode* self, ZTRGBAState& state, ztColor3B parentColor) {
    // Each channel is scaled on its own: (200, 100, 50) under (128, 255, 0) shows as (100, 100,
    // 0).
    state.displayedColor.r = static_cast<std::uint8_t>(state.realColor.r * parentColor.r / 255);
    state.displayedColor.g = static_cast<std::uint8_t>(state.realColor.g * parentColor.g / 255);
    state.displayedColor.b = static_cast<std::uint8_t>(state.realColor.b * parentColor.b / 255);
    if (state.cascadeColorEnabled) {
        const ztColor3B displayed = state.displayedColor;
        forEachChildLive(self->children(), [displayed](ZTNode* child) {
            if (auto* item = dynamic_cast<ZTRGBAProtocol*>(child)) item->updateDisplayedColor(displayed);
        });
    }
}

}  // namespace ztrgba


bool ZTNodeRGBA::init() {
    if (!ZTNode::init()) return false;
    rgba_.displayedOpacity = rgba_.realOpacity = 255;
    rgba_.displayedColor = rgba_.realColor = ztColor3B{255, 255, 255};
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

// Passes this twice: once as the node, for its parent and children, and once as the protocol, for
// the virtual update call.
void ZTNodeRGBA::setColor(ztColor3B color) { ztrgba::setColor(this, this, rgba_, color); }

void ZTNodeRGBA::updateDisplayedColor(ztColor3B parentColor) {
    ztrgba::updateDisplayedColor(this, rgba_, parentColor);
}

void ZTNodeRGBA::setOpacity(std::uint8_t opacity) { ztrgba::setOpacity(this, this, rgba_, opacity); }

void ZTNodeRGBA::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    ztrgba::updateDisplayedOpacity(this, rgba_, parentOpacity);
}
