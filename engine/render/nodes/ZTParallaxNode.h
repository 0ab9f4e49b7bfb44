#pragma once
// ZTParallaxNode: moves its children at different rates as the node (or any
// ancestor) moves, for layered scrolling backgrounds. Each child has a ratio
// and an offset: whenever the node's absolute position changes, a child with
// ratio 1 keeps its place relative to the node's parents and a child with
// ratio 0 stays fixed on screen.
//
// Children join only through addChild(child, z, ratio, offset); a child added
// any other way is ignored (left out of the tree).
//
// Main thread only.

#include <cstdint>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/support/ZTCArray.h"

// A parallax child's ratio and offset.
class CGPointObject : public ZTObject {
    ZT_CLASS(CGPointObject)

public:
    // Autoreleased; no child yet.
    static CGPointObject* pointWithCGPoint(CGPoint ratio, CGPoint offset);
    virtual bool initWithCGPoint(CGPoint ratio, CGPoint offset);

    CGPoint ratio() const { return ratio_; }
    void setRatio(CGPoint ratio) { ratio_ = ratio; }
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint offset) { offset_ = offset; }
    // Not retained: the parallax node holds the child and drops this record
    // when the child is removed.
    ZTNode* child() const { return child_; }
    void setChild(ZTNode* child) { child_ = child; }

protected:
    ~CGPointObject() override = default;

private:
    CGPoint ratio_ = CGPointZero;
    CGPoint offset_ = CGPointZero;
    ZTNode* child_ = nullptr;
};

class ZTParallaxNode : public ZTNode {
    ZT_CLASS(ZTParallaxNode)

public:
    // Room for 5 records; last position (-100, -100).
    bool init() override;

    using ZTNode::addChild;
    using ZTNode::removeChild;
    // Places the child at offset + ratio × the node's position and adds it with
    // z and its own tag.
    virtual void addChild(ZTNode* child, std::int32_t z, CGPoint ratio, CGPoint offset);
    // Ignored: children need a ratio and an offset.
    void addChild(ZTNode* child, std::int32_t z, std::int32_t tag) override;
    // Drops the child's record, then the child.
    void removeChild(ZTNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The node's position plus every ancestor's, as plain vectors.
    CGPoint absolutePosition_() const;
    // Repositions the children when the absolute position changed, then visits.
    void visit() override;
    // The same repositioning, then the node's settle: a child is hit where it
    // is drawn, drawn or not.
    void settle() override;

    // The records in the order the children were added; owned by the node.
    ztObjectArray* parallaxArray() const { return parallaxArray_; }
    CGPoint lastPosition() const { return lastPosition_; }

protected:
    ~ZTParallaxNode() override;

private:
    // Places the children for the absolute position when it changed.
    void placeChildren();

    ztObjectArray* parallaxArray_ = nullptr;
    CGPoint lastPosition_{-100, -100};
};
