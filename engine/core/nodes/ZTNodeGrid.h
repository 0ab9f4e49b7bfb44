#pragma once
// What a node's visit needs of the grid that may take over its drawing (the
// grids of the grid effects live with the textures they draw into). While the
// grid is active, visit calls beforeDraw before the node's transform and
// afterDraw once the node and its children are drawn.

#include "engine/core/base/Ref.h"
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

// Where a node drawn through its grid lands in the grid's texture. beforeDraw
// starts the texture at the screen's origin with an identity model-view; a
// node's own visit then applies only the node's transform, so the grid serves
// nodes that cover the screen from its origin (scenes, layers). Nodes that
// draw themselves in one go (the batch nodes, the render texture) apply their
// ancestors' transforms again, so they land where they stand on screen and
// the mesh, drawn from the screen's origin, shows them there.
enum class ZTGridPlacement { OwnTransform, OnScreen };

// One visit's grid step: when the node's grid is active at construction, the
// drawing up to end() (or the destructor) goes into the grid's texture, and
// end() draws that texture as the grid's mesh. A grid that began the step also
// ends it, even when it was stopped or dropped meanwhile, so the screen's
// framebuffer always comes back. Every visit that draws the node makes one
// right after pushing the matrix (before the node's transform) and ends it
// before popping. With OnScreen placement an active grid's beforeDraw is
// followed by the node's transformAncestors. The node outlives the step.
class ZTNodeGridPass {
public:
    explicit ZTNodeGridPass(ZTNode* node, ZTGridPlacement placement = ZTGridPlacement::OwnTransform);
    ~ZTNodeGridPass() { end(); }
    ZTNodeGridPass(const ZTNodeGridPass&) = delete;
    ZTNodeGridPass& operator=(const ZTNodeGridPass&) = delete;

    void end();

private:
    ZTNode* node_;
    Ref<ZTNodeGrid> grid_;
};
