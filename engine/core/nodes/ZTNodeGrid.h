#pragma once
// What a node's visit needs of the grid that may take over its drawing (the
// grids of the grid effects live with the textures they draw into). While the
// grid is active, visit calls beforeDraw before the node's transform and
// afterDraw once the node and its children are drawn.

#include "engine/core/base/ZTObject.h"

class ZTNode;

class ZTNodeGrid : public ZTObject {
    ZT_CLASS(ZTNodeGrid)

public:
    virtual bool active() const = 0;
    // Redirects the drawing that follows into the grid's texture.
    virtual void beforeDraw() = 0;
    // Puts the screen back and draws the texture as the grid's mesh.
    virtual void afterDraw(ZTNode* target) = 0;

protected:
    ZTNodeGrid() = default;
    ~ZTNodeGrid() override = default;
};
