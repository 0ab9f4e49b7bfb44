#pragma once
// A square RGBA8888 framebuffer texture that drawing tests render into, with
// the 2D projection of that many pixels set on the matrix stacks. Made in a
// fixture's SetUp (check isComplete()), it binds the framebuffer in the test
// GL context and sets the viewport; gone, it binds the framebuffer that was
// bound before and deletes its GL names.

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

class OffscreenTarget {
public:
    explicit OffscreenTarget(int size);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool isComplete() const { return complete_; }

    // The RGBA pixels of the bound framebuffer's rectangle (x, y, width,
    // height), GL coordinates, as rows top-down.
    static std::vector<std::uint8_t> read(int x, int y, int width, int height);
    int size() const { return size_; }

private:
    int size_;
    bool complete_ = false;
    GLint savedFramebuffer_ = 0;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};
