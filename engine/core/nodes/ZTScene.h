#pragma once
// ZTScene: the root node that the director runs. It is window-sized, with its
// anchor at the window's centre (the centre of rotation and scale) while its
// position places its bottom-left corner.

#include "engine/core/nodes/ZTNode.h"

class ZTScene : public ZTNode {
    ZT_CLASS(ZTScene)

public:
    // A new scene made with init, autoreleased.
    static ZTScene* scene();

    // The node's init; then ignoreAnchorPointForPosition, anchor (0.5, 0.5) and
    // the director's winSize as the content size.
    bool init() override;

protected:
    ~ZTScene() override = default;
};
