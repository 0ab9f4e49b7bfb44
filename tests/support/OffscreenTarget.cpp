/*
 * Gives a drawing test its own texture to render into and reads the pixels back. The constructor
 * makes the texture, attaches it to a framebuffer and then sets up the drawing state; this
 * framebuffer stays bound until the destructor, so draws and read() in between work on it unless a
 * test binds another.
 */
#include "tests/support/OffscreenTarget.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "tests/support/HeadlessGL.h"

OffscreenTarget::OffscreenTarget(int size) : size_(size) {
    testGLSurface();
    // Must come before the new framebuffer is bound, or the destructor would return to the wrong
    // one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The null data only reserves storage; the pixels are undefined until a test clears or draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The texture was bound behind the state cache's back; this also resets the matrix stacks.
    glStateInvalidate();

    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    matrixStackMode(ZT_MATRIX_PROJECTION);
    matrixStackLoadIdentity();
    ztMat4 ortho;
    // One unit is one pixel: with size 64, x from 0 to 64 spans the viewport's width.
    mat4Orthographic(ortho, 0, float(size), 0, float(size), -1024, 1024);
    matrixStackMultiply(ortho);
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackLoadIdentity();
}

OffscreenTarget::~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer_));
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    glStateInvalidate();
}

std::vector<std::uint8_t> OffscreenTarget::read(int x, int y, int width, int height) {
    std::vector<std::uint8_t> bottomUp(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = std::size_t(width) * 4;
    // GL returns the bottom row first; with height 3, row 0 goes to row 2.
    for (int r = 0; r < height; ++r)
        std::copy_n(bottomUp.begin() + std::ptrdiff_t(row * std::size_t(r)), row,
                    topDown.begin() + std::ptrdiff_t(row * std::size_t(height - 1 - r)));
    return topDown;
}
