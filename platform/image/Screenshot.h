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

// The file format a screenshot's name asks for: ".png" PNG, ".jpg" or ".jpeg"
// JPEG (either case), anything else none.
enum class ScreenshotFormat { None, PNG, JPEG };
ScreenshotFormat screenshotFormat(const std::filesystem::path& path);

// Reads the bound framebuffer's rectangle (0, 0, width, height) and writes it to
// a file in the format its name asks for (JPEG at quality 90), opaque as the
// screen shows it (the framebuffer's alpha is not kept). False, with the
// reason in *error, for another extension or when reading or writing fails.
bool saveScreenshot(const std::filesystem::path& path, int width, int height, std::string* error = nullptr);

}  // namespace platform
