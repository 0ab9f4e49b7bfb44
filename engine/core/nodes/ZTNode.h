#pragma once
// ZTNode: the element of the scene graph. Everything drawn on screen is a node
// in a tree whose root is the running scene. A node has a 2D transform relative
// to its parent (position, anchor point, content size, scale, rotation, skew,
// vertex z), an ordered list of children, a draw order among its siblings
// (z order, then order of arrival), a tag, and the entry points through which
// its actions (action manager) and timers (scheduler) run.
//
// The director visits the running scene once per frame: visiting a node pushes
// the model-view matrix, applies the node's transform, draws the children with
// negative z, the node itself, then the other children, and pops the matrix.
//
// Ownership: a node holds one reference to each child (through `children`) and
// none to its parent; the parent pointer is cleared by the parent when it drops
// the child. A removed child that nothing else holds is destroyed then.
//
// Structure changes while the tree is walked: the children are walked by index
// over the live array, re-reading its length after each child, and the child in
// hand is held for the length of its call. A child removed from inside a walk
// (by a timer, an action or a touch handler) is therefore never destroyed under
// the walk, and the walk goes on with the sibling that followed it. A node that
// is removing all its children (removeAllChildrenWithCleanup) refuses to add or
// remove children until it is done. A node taken off the stage for good
// (takeOffStage: a screen the game has replaced) refuses to add or remove
// children, and to be added again, for the rest of its life.
//
// A refused structure change is reported (ZTMisuse.h: one error line naming the
// node's class, the call and the fix) and changes nothing; it is never thrown
// through the frame that made it.
//
// Main thread only; nothing here is locked or atomic.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/scheduler/ZTTimer.h"
#include "engine/core/scheduler/ZTUpdateProtocol.h"
#include "engine/core/support/ZTArray.h"

class ZTAction;
class ZTActionManager;
class ZTCamera;
class ZTNodeGrid;
class ZTGLProgram;
class ZTScheduler;
class ZTTouch;

// The node-to-parent transform of a node's geometry (what
// ZTNode::nodeToParentTransform caches). uprightTransform is the shortcut for
// a node neither rotated nor skewed and gives the same transform as transform
// for it.
namespace ztnode {
struct Geometry {
    CGPoint position;
    CGPoint anchorInPoints;
    float scaleX, scaleY;
    float rotationX, rotationY;
    float skewX, skewY;
    bool ignoreAnchorPointForPosition;
};
CGAffineTransform transform(const Geometry& geometry);
inline CGAffineTransform uprightTransform(const Geometry& g) {
    const float ax = g.anchorInPoints.x;
    const float ay = g.anchorInPoints.y;
    float x = g.position.x;
    float y = g.position.y;
    if (g.ignoreAnchorPointForPosition) {
        x += ax;
        y += ay;
    }
    return CGAffineTransformMake(g.scaleX, 0.0f, 0.0f, g.scaleY, x - ax * g.scaleX, y - ay * g.scaleY);
}
}  // namespace ztnode

class ZTNode : public ZTObject, public ZTUpdateProtocol {
    ZT_CLASS(ZTNode)

public:
    // Gives this class and every subclass their own node() factory (see ZT_CLASS).
    using ZTNodeFamily = void;

    // ---- Creation ----------------------------------------------------------------


    ZTNode();
    // Sets the defaults and takes the director's action manager and scheduler.
    virtual bool init();

    // "<ClassName = 0x... | Tag = n>".
    std::string description() const override;

    // ---- Geometry ------------------------------------------------------------------
    // Every setter except setVertexZ, setVisible and setOrzScale marks the cached
    // transforms dirty. Angles are degrees, positive clockwise on screen.

    // rotationX; writing sets both rotationX and rotationY.
    float rotation() const { return rotationX_; }
    virtual void setRotation(float rotation);
    float rotationX() const { return rotationX_; }
    virtual void setRotationX(float rotationX);
    float rotationY() const { return rotationY_; }
    virtual void setRotationY(float rotationY);

    // Scales are stored after the non-retina rule: on a device where the
    // director's isNotRetina is true, a setter stores value × orzScale, and the
    // getters answer the stored product.
    float scale() const { return scaleX_; }
    virtual void setScale(float scale);
    float scaleX() const { return scaleX_; }
    virtual void setScaleX(float scaleX);
    float scaleY() const { return scaleY_; }
    virtual void setScaleY(float scaleY);

    float skewX() const { return skewX_; }
    virtual void setSkewX(float skewX);
    float skewY() const { return skewY_; }
    virtual void setSkewY(float skewY);

    // Position in points in the parent's space.
    CGPoint position() const { return position_; }
    // Inline: subclasses chain to it for every move of every frame.
    virtual void setPosition(CGPoint position) {
        position_ = position;
        isTransformDirty_ = isInverseDirty_ = true;
    }

    // Depth of the node's model-view matrix; no part of the sibling order.
    float vertexZ() const { return vertexZ_; }
    virtual void setVertexZ(float vertexZ);

    // The anchor as a fraction of the content size ((0.5, 0.5) = centre).
    // A change of anchor on a non-retina device first multiplies the content
    // size in place by orzScale.
    CGPoint anchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(CGPoint anchorPoint);
    // anchorPoint × contentSize, in points.
    CGPoint anchorPointInPoints() const { return anchorPointInPoints_; }

    // Untransformed size in points.
    virtual CGSize contentSize() const { return contentSize_; }
    virtual void setContentSize(CGSize contentSize);

    // When true, position places the bottom-left corner instead of the anchor
    // (the anchor stays the centre of rotation and scale).
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);

    // An invisible node and its whole subtree are not drawn.
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible);

    // Extra scale factor of non-retina devices, applied by the scale and anchor
    // setters; changing it touches no existing scale or size.
    float orzScale() const { return orzScale_; }
    void setOrzScale(float orzScale) { orzScale_ = orzScale; }

    // ---- Identity and caller data --------------------------------------------------

    // Caller's identifier; -1 means none.
    std::int32_t tag() const { return tag_; }
    void setTag(std::int32_t tag) { tag_ = tag; }
    // Caller's data; not owned.
    void* userData() const { return userData_; }
    void setUserData(void* userData) { userData_ = userData; }
    // Caller's object; retained.
    ZTObject* userObject() const { return userObject_.get(); }
    void setUserObject(ZTObject* userObject) { userObject_ = userObject; }

    // The node's camera, made (restored) on the first call; retained. A node
    // whose camera was never asked for draws without one.
    ZTCamera* camera();
    // The camera if one was made, without making one.
    ZTCamera* existingCamera() const { return camera_.get(); }
    // The grid that takes over the node's drawing while it is active (set by
    // the grid effects); retained.
    ZTNodeGrid* grid() const { return grid_.get(); }
    void setGrid(ZTNodeGrid* grid);

    // Program used by drawing subclasses; retained.
    ZTGLProgram* shaderProgram() const { return shaderProgram_.get(); }
    void setShaderProgram(ZTGLProgram* program);
    // GL server-state flags, stored for drawing subclasses.
    std::int32_t glServerState() const { return glServerState_; }
    void setGlServerState(std::int32_t state) { glServerState_ = state; }

    // ---- Children ------------------------------------------------------------------

    // The children in draw order once sorted; null until the first child is
    // added. Read-only: children change through addChild, removeChild and
    // reorderChild, which keep the parent links, the running state and the
    // sort in step.
    const ZTArray* children() const { return children_.get(); }
    // The node this one is a child of. It outlives the child's membership: a
    // parent clears this pointer whenever it drops the child.
    ZTNode* parent() const { return parent_; }

    // The shorter forms of addChild and removeChild end in the overridable
    // long ones; a subclass that overrides a long form adds
    // `using ZTNode::addChild;` (removeChild) to keep the short ones visible.

    // Adds a child with z order z and tag tag; when this node is running the
    // child enters at once (onEnter, then onEnterTransitionDidFinish).
    // Refuses (refuseAddChild) a null child, a child that already has a parent
    // (remove it from its parent first) and this node or one of its ancestors.
    virtual void addChild(ZTNode* child, std::int32_t z, std::int32_t tag);
    // The child's current tag.
    void addChild(ZTNode* child, std::int32_t z);
    // The child's current z order and tag.
    void addChild(ZTNode* child);

    // The first child in children order with the tag, or null.
    ZTNode* getChildByTag(std::int32_t tag) const;

    // Detaches the child when it is one of this node's children (by identity);
    // otherwise nothing. With cleanup the child's actions and timers are removed.
    virtual void removeChild(ZTNode* child, bool cleanup);
    void removeChild(ZTNode* child);  // cleanup
    void removeChildByTag(std::int32_t tag, bool cleanup);
    void removeChildByTag(std::int32_t tag);  // cleanup
    // The parent's removeChild with this node; nothing without a parent.
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent();  // cleanup
    // Every child exits (when this node is running) and, with cleanup, loses
    // its actions and timers; then the children are released. The array stays.
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren();  // cleanup

    // Removes the node from its parent with cleanup, for good: from then on
    // addChild, removeChild and removeAllChildren on it, and adding it to a
    // parent, are reported and refused. For a screen the game has replaced,
    // which something (a block, a timer of another node, its own destructor)
    // may still hold and change: the change is refused where it is made
    // instead of building on a screen nobody sees.
    void takeOffStage();
    bool isTakenOffStage() const { return takenOffStage_; }

    // The checks of addChild and of the other structure changes, for the
    // subclasses that keep books of their own beside the children (batch
    // nodes, parallax): they ask before they touch their books. Each answers
    // true when the change is refused, after reporting it (ZTMisuse.h), and
    // false, reporting nothing, when it may go ahead.
    // addChild of the child here: null, already with a parent, taken off the
    // stage, this node or one of its ancestors, or this node refusing changes.
    bool refuseAddChild(const ZTNode* child) const;
    // Any other structure change (the operation names the call): this node is
    // taken off the stage or is removing all its children.
    bool refuseStructureChange(const char* operation) const;

    // Draw order among siblings.
    std::int32_t zOrder() const { return zOrder_; }
    // Stores the z order; an attached node is also reordered by its parent.
    void setZOrder(std::int32_t z);
    // Marks the children for sorting, gives the child the next arrival number
    // and stores its z order.
    virtual void reorderChild(ZTNode* child, std::int32_t z);
    // Sorts the children by z order, then arrival, when they are marked dirty.
    virtual void sortAllChildren();
    // Whether the children wait for sortAllChildren: until then the children
    // array is not yet in drawing order.
    bool isReorderChildDirty() const { return isReorderChildDirty_; }

    // Tie-break among siblings of equal z; taken from the process-wide counter by
    // addChild and reorderChild, and set to 0 each time the node is visited
    // (or settled in a frame left undrawn).
    std::uint32_t orderOfArrival() const { return orderOfArrival_; }
    void setOrderOfArrival(std::uint32_t order) { orderOfArrival_ = order; }

    // ---- Drawing -------------------------------------------------------------------

    // Draws this node alone with the current model-view matrix; empty here.
    virtual void draw() {}
    // Draws this node and its subtree (see the top of this file).
    virtual void visit();
    // What a visit leaves behind beside the picture, without drawing: the
    // children sorted and the order of arrival of this node and of every node
    // the visit would reach set to 0 (a hidden node and its subtree are not
    // reached). A frame that is not drawn settles the scene in place of the
    // visit (ZTDirector::setDrawsFrames), so the order that the next touch,
    // hit test and sort see does not depend on whether a frame was drawn. A
    // class whose visit reaches other nodes than its children, or not all of
    // them, settles what its visit reaches.
    virtual void settle();
    // Multiplies the current model-view matrix by this node's transform, and by
    // its camera's look-at matrix about the anchor point when it has a camera
    // and no active grid (an active grid applies the camera to its mesh).
    void transform();
    // Applies every ancestor's transform, from the root down to the parent.
    void transformAncestors();

    // ---- Lifecycle -----------------------------------------------------------------

    // The node is in the running scene (between onEnter and onExit).
    bool isRunning() const { return isRunning_; }
    // The children enter first, then the node's actions and timers resume.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // Actions and timers pause, then the children exit.
    virtual void onExit();
    // Removes the node's actions and timers for good, then the children's.
    virtual void cleanup();

    // ---- Actions -------------------------------------------------------------------

    // The manager through which the node's actions run; retained. Replacing it
    // stops every action of the node on the old one.
    ZTActionManager* actionManager() const { return actionManager_.get(); }
    void setActionManager(ZTActionManager* actionManager);

    // Runs the action on this node (paused while the node is not running);
    // answers the action.
    ZTAction* runAction(ZTAction* action);
    void stopAllActions();
    void stopAction(ZTAction* action);
    void stopActionByTag(std::int32_t tag);
    ZTAction* getActionByTag(std::int32_t tag) const;
    std::uint32_t numberOfRunningActions() const;

    // ---- Timers --------------------------------------------------------------------

    // The scheduler through which the node's timers run; retained. Replacing it
    // unschedules every timer of the node on the old one.
    ZTScheduler* scheduler() const { return scheduler_.get(); }
    void setScheduler(ZTScheduler* scheduler);

    // Calls update(dt) every frame from now on (priority 0).
    void scheduleUpdate();
    void scheduleUpdateWithPriority(std::int32_t priority);
    void unscheduleUpdate();
    // Per-frame update; empty here.
    void update(float dt) override;

    // Timers that call a member of this node's class with the elapsed time.
    // Timers made while the node is not running start paused.
    void schedule(ZTTimerSelector selector);  // every frame, forever
    void schedule(ZTTimerSelector selector, float interval);
    void schedule(ZTTimerSelector selector, float interval, std::uint32_t repeat, float delay);
    void scheduleOnce(ZTTimerSelector selector, float delay);
    // Nothing for a null selector.
    void unschedule(ZTTimerSelector selector);
    void unscheduleAllSelectors();

    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // ---- Transforms and conversions ------------------------------------------------
    // Points in, points out.

    // Node to parent space; cached until a setter marks it dirty.
    virtual CGAffineTransform nodeToParentTransform();
    // Its inverse, cached likewise.
    CGAffineTransform parentToNodeTransform();
    // Node to root space; computed on every call.
    CGAffineTransform nodeToWorldTransform();
    CGAffineTransform worldToNodeTransform();

    CGPoint convertToNodeSpace(CGPoint worldPoint);
    CGPoint convertToWorldSpace(CGPoint nodePoint);
    // The same, relative to the anchor point.
    CGPoint convertToNodeSpaceAR(CGPoint worldPoint);
    CGPoint convertToWorldSpaceAR(CGPoint nodePoint);
    // The world point of nodePoint in the view's coordinates (y downwards).
    CGPoint convertToWindowSpace(CGPoint nodePoint);
    // The touch's location in its view, turned into GL and then node space.
    CGPoint convertTouchToNodeSpace(ZTTouch* touch);
    CGPoint convertTouchToNodeSpaceAR(ZTTouch* touch);

    // The rectangle (0, 0, contentSize) mapped into the parent's space: the
    // smallest upright rectangle holding the four mapped corners.
    CGRect boundingBox();
    float getMinX();
    float getMidX();
    float getMaxX();
    float getMinY();
    float getMidY();
    float getMaxY();

    // ---- Older names (forward to the operations above) ----
    // The opposite of ignoreAnchorPointForPosition.
    void setIsRelativeAnchorPoint(bool relative) { setIgnoreAnchorPointForPosition(!relative); }
    bool isRelativeAnchorPoint() const { return !isIgnoreAnchorPointForPosition(); }

protected:
    // Releases what the node keeps and clears every child's parent. Actions and
    // timers are not stopped here: cleanup does that before a node is dropped.
    ~ZTNode() override;

    // Creates the children array (room for 4).
    void childrenAlloc();
    // Marks the children dirty, appends the child (taking a reference) and
    // stores its z order.
    void insertChild(ZTNode* child, std::int32_t z);
    // The child exits (when this node is running), is cleaned up (with cleanup),
    // loses its parent and is removed from the children and released.
    void detachChild(ZTNode* child, bool cleanup);

    // Stores the z order only, for containers that order their children
    // themselves (the parent's reorderChild does it for plain nodes).
    void _setZOrder(std::int32_t z) { zOrder_ = z; }
    // Stores the anchor as given (no non-retina size rule) and recomputes the
    // anchor in points: for the layers and scenes whose init centres them.
    void setAnchorPointKeepingSize(CGPoint anchorPoint);
    // Whether a transform setter ran since nodeToParentTransform last computed it.
    bool isTransformDirty() const { return isTransformDirty_; }
    // What nodeToParentTransform computes the transform from.
    ztnode::Geometry geometry() const {
        return {position_, anchorPointInPoints_, scaleX_, scaleY_, rotationX_, rotationY_, skewX_, skewY_,
                ignoreAnchorPointForPosition_};
    }
    // What draw() visits beside the children (a transition's two scenes),
    // settled; nothing here.
    virtual void settleDrawn() {}
    // Containers that keep a second order of their own in step with the
    // children (the sprite batch node and its sprites) mark the children for
    // sortAllChildren themselves.
    void setReorderChildDirty(bool dirty) { isReorderChildDirty_ = dirty; }

private:
    // Changed only through the setters above, which keep the cached
    // transforms, the anchor in points and the children's links in step.
    //
    // What a moved sprite reads and writes each frame comes first, together:
    // the fields that make the transform, its cache and the parent link sit
    // in the node's first two cache lines; the rest is read rarely.
    CGPoint position_ = CGPointZero;
    CGPoint anchorPointInPoints_ = CGPointZero;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
    float skewX_ = 0.0f;
    float skewY_ = 0.0f;
    float vertexZ_ = 0.0f;
    bool isTransformDirty_ = true;
    bool isInverseDirty_ = true;
    bool visible_ = true;
    bool ignoreAnchorPointForPosition_ = false;
    CGAffineTransform transform_ = CGAffineTransformIdentity;
    ZTNode* parent_ = nullptr;
    Ref<ZTArray> children_;

    CGAffineTransform inverse_ = CGAffineTransformIdentity;
    CGPoint anchorPoint_ = CGPointZero;
    CGSize contentSize_ = CGSizeZero;
    std::int32_t zOrder_ = 0;
    std::int32_t tag_ = -1;
    void* userData_ = nullptr;
    Ref<ZTObject> userObject_;
    Ref<ZTGLProgram> shaderProgram_;
    Ref<ZTCamera> camera_;
    Ref<ZTNodeGrid> grid_;
    std::int32_t glServerState_ = 0;
    std::uint32_t orderOfArrival_ = 0;
    Ref<ZTScheduler> scheduler_;
    Ref<ZTActionManager> actionManager_;
    bool isRunning_ = false;
    bool isReorderChildDirty_ = false;
    float orzScale_ = 1.0f;

    bool isRemovingAllChildren_ = false;
    bool takenOffStage_ = false;
};

// Colour and opacity of a coloured node, with optional cascading: a node that
// cascades passes its displayed colour (opacity) to every child that adopts
// this protocol, which multiplies it into its own real colour (opacity) to get
// its displayed one. Channels multiply as real × parent / 255, rounded down.
class ZTRGBAProtocol {
public:
    virtual ztColor3B color() const = 0;
    virtual void setColor(ztColor3B color) = 0;
    virtual ztColor3B displayedColor() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(ztColor3B parentColor) = 0;

    virtual std::uint8_t opacity() const = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
    virtual std::uint8_t displayedOpacity() const = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity) = 0;

    // Whether the opacity is multiplied into the colour (premultiplied drawing).
    // Nodes without the notion ignore the setter and answer false.
    virtual void setOpacityModifyRGB(bool /*modify*/) {}
    virtual bool doesOpacityModifyRGB() const { return false; }

protected:
    ~ZTRGBAProtocol() = default;
};

// The cascade rules shared by ZTNodeRGBA and ZTLayerRGBA, acting on the fields
// of the node that owns them.
struct ZTRGBAState {
    std::uint8_t displayedOpacity = 255;
    std::uint8_t realOpacity = 255;
    ztColor3B displayedColor{255, 255, 255};
    ztColor3B realColor{255, 255, 255};
    bool cascadeColorEnabled = false;
    bool cascadeOpacityEnabled = false;
};

// A node with colour and opacity that can cascade to its children; the base of
// the coloured nodes.
class ZTNodeRGBA : public ZTNode, public ZTRGBAProtocol {
    ZT_CLASS(ZTNodeRGBA)

public:
    // The node's init, then opacity 255, white, both cascades off.
    bool init() override;

    ztColor3B color() const override { return rgba_.realColor; }
    void setColor(ztColor3B color) override;
    ztColor3B displayedColor() const override { return rgba_.displayedColor; }
    bool isCascadeColorEnabled() const override { return rgba_.cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { rgba_.cascadeColorEnabled = enabled; }
    void updateDisplayedColor(ztColor3B parentColor) override;

    std::uint8_t opacity() const override { return rgba_.realOpacity; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return rgba_.displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return rgba_.cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { rgba_.cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

protected:
    ~ZTNodeRGBA() override = default;

    ZTRGBAState rgba_;
};

// The cascade rules over a node's RGBA fields, for every class adopting ZTRGBAProtocol.
namespace ztrgba {
// real := displayed := opacity; with cascading, the parent's displayed opacity
// (255 unless the parent cascades too) is passed to updateDisplayedOpacity.
void setOpacity(ZTNode* self, ZTRGBAProtocol* rgba, ZTRGBAState& state, std::uint8_t opacity);
// displayed := real × parent / 255; with cascading, passed on to adopting children.
void updateDisplayedOpacity(ZTNode* self, ZTRGBAState& state, std::uint8_t parentOpacity);
void setColor(ZTNode* self, ZTRGBAProtocol* rgba, ZTRGBAState& state, ztColor3B color);
void updateDisplayedColor(ZTNode* self, ZTRGBAState& state, ztColor3B parentColor);
}  // namespace ztrgba
