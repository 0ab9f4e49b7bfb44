#pragma once
// The GL context of a test program: one headless surface, made on first use
// and kept until the program ends. Tests that draw call testGLSurface() first;
// it makes the context current again in case a test left another one current.

#include <cstdint>

#include "platform/gl/GLSurface.h"

// The program's headless surface (640x960, RGBA8888 with depth and stencil),
// current on return. Throws std::runtime_error, failing the calling test, when
// no surface can be made.
platform::GLSurface& testGLSurface();

// Reads the pixel (x, y) of the bound framebuffer (GL coordinates, origin at
// the bottom left) as RGBA; answers false on a GL error.
bool readPixelRGBA(int x, int y, std::uint8_t out[4]);
