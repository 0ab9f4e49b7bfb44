#pragma once
// ZTClippingNode: draws its children only where its stencil node draws (or,
// inverted, only where it does not), through the GL stencil buffer. The
// stencil node is not a child: it is drawn alone into the stencil buffer,
// without colour, just before the children. The tutorial darkens the screen
// except a spotlight with an inverted clipping node (alpha threshold 0) whose
// stencil is the spotlight sprite and whose child is the dark overlay.
//
// Nesting: each clipping node being drawn takes the next bit of the stencil
// buffer (the first bit 0), so the surface's stencil bits bound the depth.
// Where no bit is left (the 8th nested node on an 8-bit surface, or any
// deeper), or where the surface has no stencil at all, the children are drawn
// unclipped and the stencil state is left alone. The GL stencil state a
// clipping node finds is put back when it is done.
//
// Main thread only: the current layer is a process-wide counter.

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"

class ZTClippingNode : public ZTNode {
    ZT_CLASS(ZTClippingNode)

public:
    // Autoreleased; without a stencil.
    static ZTClippingNode* clippingNode();
    static ZTClippingNode* clippingNodeWithStencil(ZTNode* stencil);
    // initWithStencil(nullptr).
    bool init() override;
    // Alpha threshold 1, not inverted; the first one in the process reads the
    // surface's stencil bits.
    virtual bool initWithStencil(ZTNode* stencil);

    ZTNode* stencil() const { return stencil_.get(); }
    void setStencil(ZTNode* stencil) { stencil_ = stencil; }
    // Stencil pixels count only where their alpha is above this; 1 tests no alpha.
    float alphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    // The stencil node enters after this node and exits before it, so its
    // actions and timers run while the clipping node is on stage.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    void visit() override;
    // What the visit reaches (the stencil, the children), settled.
    void settle() override;

    // The surface's stencil bits as read at the first init (-1 before).
    static int stencilBits();
    // The layer of the clipping node being drawn (-1 when none).
    static int currentStencilLayer();

protected:
    ~ZTClippingNode() override = default;

private:
    // What a visit draws now: the children unclipped (no stencil on the
    // surface, no bit left, or an empty inverted stencil), nothing (an empty
    // stencil), or the stencil and then the children clipped.
    enum class Reach { Children, Nothing, StencilAndChildren };
    Reach reach() const;

    Ref<ZTNode> stencil_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};
