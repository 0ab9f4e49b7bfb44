#pragma once
// The GL context of a test program: one headless surface, made on first use
// and kept until the program ends. Tests that draw call testGLSurface() first;
// it makes the context current again in case a test left another one current.

#include <cstdint>
#include <string>

#include "platform/gl/GLSurface.h"

// The program's headless surface (640x960, RGBA8888 with depth and stencil),
// current on return. Throws std::runtime_error, failing the calling test, when
// no surface can be made.
platform::GLSurface& testGLSurface();

// Reads the pixel (x, y) of the bound framebuffer (GL coordinates, origin at
// the bottom left) as RGBA; answers false on a GL error.
bool readPixelRGBA(int x, int y, std::uint8_t out[4]);

// Writes the bound framebuffer's rectangle (0, 0, width, height) to
// <ZT_TEST_SHOTS>/<name>.png for a person to look at (the tests' shots folder
// of the build, set by CTest; the working folder's "shots" without it).
// Answers the file's path; a failure to write fails the calling test.
std::string saveTestShot(const std::string& name, int width, int height);
