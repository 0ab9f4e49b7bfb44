/*
 * Keeps one record per child with its ratio and offset, and places the children again from those
 * records whenever the sum of the node's and its ancestors' positions differs from the last one
 * used. Drawing and settling both run that placement before handing on to the base node. The
 * record array and the base child list have to change together, so a structure call is tested for
 * refusal before either is touched.
 */
#include "engine/render/nodes/ZTParallaxNode.h"

// ---- CGPointObject --------------------------------------------------------------------------

CGPointObject* CGPointObject::pointWithCGPoint(CGPoint ratio, CGPoint offset) {
    return ztCreate<CGPointObject>(ZT_INIT(initWithCGPoint, ratio, offset));
}

bool CGPointObject::initWithCGPoint(CGPoint ratio, CGPoint offset) {
    ratio_ = ratio;
    offset_ = offset;
    return true;
}

// ---- ZTParallaxNode -------------------------------------------------------------------------

bool ZTParallaxNode::init() {
    if (!ZTNode::init()) return false;
    // A repeated init keeps the existing array and its records.
    if (!parallaxArray_) parallaxArray_ = objectArrayCreate(5);
    lastPosition_ = CGPointMake(-100, -100);
    return true;
}

ZTParallaxNode::~ZTParallaxNode() {
    objectArrayFree(parallaxArray_);
    parallaxArray_ = nullptr;
}

void ZTParallaxNode::addChild(ZTNode* /*child*/, std::int32_t /*z*/, std::int32_t /*tag*/) {}

void ZTParallaxNode::addChild(ZTNode* child, std::int32_t z, CGPoint ratio, CGPoint offset) {
    // The node's own refusals, before the child has a record.
    if (refuseAddChild(child)) return;
    CGPointObject* record = CGPointObject::pointWithCGPoint(ratio, offset);
    record->setChild(child);
    objectArrayAppendGrowing(parallaxArray_, record);

    const CGPoint p = position();
    child->setPosition(CGPointMake(offset.x + ratio.x * p.x, offset.y + ratio.y * p.y));
    ZTNode::addChild(child, z, child->tag());
}

// The record points at its child without keeping it alive, so it goes first: left behind, the next
// placement would reach through it to a child that may be gone. An unknown child or a refusal
// returns before either list changes.
void ZTParallaxNode::removeChild(ZTNode* child, bool cleanup) {
    if (!child || !children() || !children()->containsObject(child)) return;
    if (refuseStructureChange("removeChild")) return;
    for (std::uint32_t i = 0; i < parallaxArray_->count; ++i) {
        if (static_cast<CGPointObject*>(parallaxArray_->items[i])->child() == child) {
            objectArrayRemoveAt(parallaxArray_, i);
            break;
        }
    }
    ZTNode::removeChild(child, cleanup);
}

void ZTParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (refuseStructureChange("removeAllChildrenWithCleanup")) return;
    objectArrayRemoveAll(parallaxArray_);
    ZTNode::removeAllChildrenWithCleanup(cleanup);
}

// Only positions are summed; the scale and rotation of the ancestors play no part.
CGPoint ZTParallaxNode::absolutePosition_() const {
    CGPoint p = position();
    for (const ZTNode* node = parent(); node; node = node->parent()) {
        p.x += node->position().x;
        p.y += node->position().y;
    }
    return p;
}

void ZTParallaxNode::visit() {
    placeChildren();
    ZTNode::visit();
}

void ZTParallaxNode::settle() {
    placeChildren();
    ZTNode::settle();
}

void ZTParallaxNode::placeChildren() {
    const CGPoint p = absolutePosition_();
    if (p.x != lastPosition_.x || p.y != lastPosition_.y) {
        for (std::uint32_t i = 0; i < parallaxArray_->count; ++i) {
            auto* record = static_cast<CGPointObject*>(parallaxArray_->items[i]);
            const CGPoint ratio = record->ratio();
            const CGPoint offset = record->offset();
            // The node's own place is subtracted because the child is positioned relative to it.
            // With p.x = 100, ratio 0.5 and offset 10 the child gets 50 - 100 + 10 = -40 and so
            // lands at 60, which is 10 + 0.5 × 100.
            record->child()->setPosition(
                CGPointMake(p.x * ratio.x - p.x + offset.x, p.y * ratio.y - p.y + offset.y));
        }
        lastPosition_ = p;
    }
}
