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

// One visit's grid step: when the node's grid is active at construction, the
// drawing up to end() (or the destructor) goes into the grid's texture, and
// end() draws that texture as the grid's mesh. A grid that began the step also
// ends it, even when it was stopped or dropped meanwhile, so the screen's
// framebuffer always comes back. Every visit that draws the node makes one
// right after pushing the matrix (before the node's transform) and ends it
// before popping. The node outlives the step.
class ZTNodeGridPass {
public:
    explicit ZTNodeGridPass(ZTNode* node);
    ~ZTNodeGridPass() { end(); }
    ZTNodeGridPass(const ZTNodeGridPass&) = delete;
    ZTNodeGridPass& operator=(const ZTNodeGridPass&) = delete;

    void end();

private:
    ZTNode* node_;
    Ref<ZTNodeGrid> grid_;
};
