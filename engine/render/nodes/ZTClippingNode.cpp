/*
 * Clips a subtree with the GL stencil buffer. reach() weighs the surface's bits, the stencil node
 * and the current layer, and decides whether a visit draws nothing, the children plainly, or the
 * stencil and then the children under a stencil test. settle() asks the same question, so both
 * walk the same nodes. The layer counter is shared by the whole process and goes up and down
 * around nested calls, so each increment needs its decrement on the way out.
 */
#include "engine/render/nodes/ZTClippingNode.h"

#include <GLES2/gl2.h>

#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTMatrixStack.h"

namespace {

GLint gStencilBits = -1;
// Index of the stencil bit held by the innermost clipping node under way; -1 outside any visit or
// settle.
GLint gLayer = -1;

// Gives the program to the node and every descendant.
void setProgramRecursively(ZTNode* node, ZTGLProgram* program) {
    node->setShaderProgram(program);
    if (const ZTArray* kids = node->children())
        for (ZTNode* child : kids->as<ZTNode>()) setProgramRecursively(child, program);
}

// The stencil and depth-write state a clipping node changes, saved and put back.
struct StencilState {
    GLboolean enabled = GL_FALSE;
    GLint writeMask = 0;
    GLint func = GL_ALWAYS;
    GLint ref = 0;
    GLint valueMask = 0;
    GLint fail = GL_KEEP;
    GLint passDepthFail = GL_KEEP;
    GLint passDepthPass = GL_KEEP;
    GLboolean depthWriteMask = GL_TRUE;

    void save() {
        enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
        glGetIntegerv(GL_STENCIL_FUNC, &func);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &passDepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passDepthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    }
    // Leaves depth writes out: the visit puts those back earlier, before the children draw. The
    // test only ever needs switching off here, because the visit has switched it on.
    void restoreStencil() const {
        glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
        glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(passDepthFail), static_cast<GLenum>(passDepthPass));
        glStencilMask(static_cast<GLuint>(writeMask));
        if (!enabled) glDisable(GL_STENCIL_TEST);
    }
};

}  // namespace

ZTClippingNode* ZTClippingNode::clippingNode() { return ztCreate<ZTClippingNode>(ZT_INIT(init)); }

ZTClippingNode* ZTClippingNode::clippingNodeWithStencil(ZTNode* stencil) {
    return ztCreate<ZTClippingNode>(ZT_INIT(initWithStencil, stencil));
}

bool ZTClippingNode::init() { return initWithStencil(nullptr); }

bool ZTClippingNode::initWithStencil(ZTNode* stencil) {
    // The qualified call matters: this class's own init() leads back here, so calling that one
    // would recurse without end.
    if (!ZTNode::init()) return false;
    stencil_ = stencil;
    alphaThreshold_ = 1.0f;
    inverted_ = false;
    if (gStencilBits < 0) {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        gStencilBits = bits;
    }
    return true;
}

int ZTClippingNode::stencilBits() { return gStencilBits; }

int ZTClippingNode::currentStencilLayer() { return gLayer; }

void ZTClippingNode::onEnter() {
    ZTNode::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ZTClippingNode::onEnterTransitionDidFinish() {
    ZTNode::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ZTClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    ZTNode::onExitTransitionDidStart();
}

void ZTClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    ZTNode::onExit();
}

ZTClippingNode::Reach ZTClippingNode::reach() const {
    if (gStencilBits < 1) return Reach::Children;
    // Everything lies outside an empty stencil.
    if (!stencil_ || !stencil_->isVisible()) return inverted_ ? Reach::Children : Reach::Nothing;
    // Every bit is taken by the enclosing clipping nodes: drawn unclipped.
    if (gLayer + 1 >= gStencilBits) return Reach::Children;
    // With 8 bits, a node that finds gLayer at 6 still takes bit 7; one that finds it at 7 has no
    // bit to take.
    return Reach::StencilAndChildren;
}

void ZTClippingNode::settle() {
    if (const Reach reached = reach(); reached != Reach::StencilAndChildren) {
        if (reached == Reach::Children) ZTNode::settle();
        return;
    }
    // The layer is taken as the visit takes it: a clipping node inside reaches what its visit would.
    ++gLayer;
    {
        // The extra reference keeps the stencil node alive if something it runs calls setStencil()
        // meanwhile.
        Ref<ZTNode> keep = stencil_;
        keep->settle();
    }
    ZTNode::settle();
    --gLayer;
}

void ZTClippingNode::visit() {
    if (const Reach reached = reach(); reached != Reach::StencilAndChildren) {
        if (reached == Reach::Children) ZTNode::visit();
        return;
    }

    ++gLayer;
    // At layer 2 maskLayer is 4 (this node's bit) and maskLayerLe is 7 (this bit and those of the
    // enclosing nodes). The test on 32 avoids an undefined shift.
    const GLuint maskLayer = gLayer >= 32 ? 0u : (1u << gLayer);
    const GLuint maskLayerLe = maskLayer | (maskLayer - 1);

    StencilState saved;
    saved.save();

    glEnable(GL_STENCIL_TEST);
    glStencilMask(maskLayer);
    glDepthMask(GL_FALSE);

    // This layer's bit only (the write mask limits the clear).
    GLint oldClear = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldClear);
    // Inverted, the bit starts set everywhere and the stencil clears it; otherwise it starts clear
    // and the stencil sets it.
    glClearStencil(inverted_ ? ~0 : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldClear);

    // Every fragment of the stencil node fails: no colour, and the bit is set
    // (inverted: cleared) where it draws.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    // GL_NEVER makes the fail operation, the first argument, the one that runs. GL_REPLACE writes
    // the reference value, which holds just this layer's bit.
    glStencilOp(inverted_ ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (alphaThreshold_ < 1.0f) {
        ZTGLProgram* program =
            ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColorAlphaTest);
        if (program) {
            const GLint location = program->uniformLocationForName("ZT_AlphaValue");
            program->use();
            program->setUniformLocation(location, alphaThreshold_);
            // Nothing puts the earlier programs back: the stencil's nodes keep this one after the
            // visit.
            setProgramRecursively(stencil_.get(), program);
        }
    }

    // The stencil is not a child, so this node's transform is applied by hand for it and popped
    // again before ZTNode::visit() draws the children.
    matrixStackPush();
    transform();
    {
        Ref<ZTNode> keep = stencil_;
        keep->visit();
    }
    matrixStackPop();

    glDepthMask(saved.depthWriteMask);
    // Children pass only where every bit up to this layer is set, so a nested node clips within
    // its parents' shapes. The keep operations leave the bits as they are while the children draw.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(maskLayerLe), maskLayerLe);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    ZTNode::visit();

    saved.restoreStencil();
    --gLayer;
}
