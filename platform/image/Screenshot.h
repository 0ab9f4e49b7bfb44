#pragma once
// Reading back what was drawn: the currently bound framebuffer of the current
// GL context, as a top-down RGBA picture.

#include <filesystem>
#include <string>

#include "platform/image/RGBAImage.h"

namespace platform {

// Reads the rectangle (x, y, width, height) of the bound framebuffer, in GL's
// window coordinates (origin bottom left), into `out` with the top row first.
// Answers false, leaving `out` alone, on a bad rectangle or a GL error.
bool readFramebuffer(int x, int y, int width, int height, RGBAImage& out);

// Reads the bound framebuffer's rectangle (0, 0, width, height) and writes it to
// a PNG file.
bool saveScreenshot(const std::filesystem::path& path, int width, int height, std::string* error = nullptr);

}  // namespace platform
