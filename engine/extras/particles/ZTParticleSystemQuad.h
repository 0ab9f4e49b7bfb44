#pragma once
// ZTParticleSystemQuad: the particle system that draws. Every living particle
// is one textured, coloured square turned by its rotation, kept in the
// system's own quad array and uploaded to its own vertex buffer once per step,
// then drawn with one indexed draw call. While a particle batch node draws
// the system, it has no quads, buffers or vertex array object of its own: its
// particles write their quads straight into its range of the batch node's
// atlas.
//
// The capacity of a batched system cannot grow: its range in the batch
// node's atlas would not grow with it (setTotalParticles raises).
//
// Main thread only, with the GL context current.

#include <cstdint>
#include <memory>

#include <GLES2/gl2.h>

#include "engine/extras/particles/ZTParticleSystem.h"

class ZTSpriteFrame;

class ZTParticleSystemQuad : public ZTParticleSystem {
    ZT_CLASS(ZTParticleSystemQuad)

public:
    ZTParticleSystemQuad();
    // The base initialiser, the quads and indices, the GL objects and the
    // program "ShaderPositionTextureColor".
    bool initWithTotalParticles(std::uint32_t n) override;

    // Zeroed quads and indices for the capacity; false when they cannot be had.
    bool allocMemory();
    void initIndices();
    void initVAO();

    // Above the records' length: everything is rebuilt for n (nothing changes
    // when memory cannot be had); at or below: only the capacity in use.
    // Either way the system is reset. Growing a batched system raises
    // ZTException (ZTInvalidArgumentException).
    void setTotalParticles(std::uint32_t n) override;

    // The whole texture (none: the zero rectangle).
    void setTexture(ZTTexture2D* texture) override;
    void setTexture(ZTTexture2D* texture, CGRect rect);
    // Texture coordinates of every quad of the system's range for the
    // rectangle (points, from the image's top-left corner); the rectangle is
    // kept for quads added by a larger capacity.
    void initTexCoordsWithRect(CGRect rect);
    // The frame's whole texture when it is another texture.
    void setDisplayFrame(ZTSpriteFrame* frame);

    void updateQuadWithParticle(sZTParticle* particle, CGPoint newPosition) override;
    void postStep() override;
    void draw() override;
    void setBatchNode(ZTParticleBatchNode* batchNode) override;

    // For tests and the batch node: the own quads (none while batched).
    const ztV3F_C4B_T2F_Quad* quads() const { return quads_.get(); }

protected:
    ~ZTParticleSystemQuad() override;

private:
    void releaseGLObjects();
    void bindAndPointAttributes() const;

    std::unique_ptr<ztV3F_C4B_T2F_Quad[]> quads_;
    std::unique_ptr<std::uint16_t[]> indices_;
    GLuint VAOname_ = 0;
    GLuint buffersVBO_[2] = {0, 0};
    CGRect texRect_ = CGRectZero;
};
