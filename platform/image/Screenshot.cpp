#include "platform/image/Screenshot.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"

namespace platform {

bool readFramebuffer(int x, int y, int width, int height, RGBAImage& out) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0) return false;
    RGBAImage image(width, height);

    // Errors left by earlier calls are not ours to report (bounded: a lost
    // context keeps answering one).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    const GLenum status = glGetError();
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (status != GL_NO_ERROR) return false;

    // GL answers the bottom row first.
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> swap(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), image.at(0, top), rowBytes);
        std::memcpy(image.at(0, top), image.at(0, bottom), rowBytes);
        std::memcpy(image.at(0, bottom), swap.data(), rowBytes);
    }
    out = std::move(image);
    return true;
}

ScreenshotFormat screenshotFormat(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".png") return ScreenshotFormat::PNG;
    if (extension == ".jpg" || extension == ".jpeg") return ScreenshotFormat::JPEG;
    return ScreenshotFormat::None;
}

bool saveScreenshot(const std::filesystem::path& path, int width, int height, std::string* error) {
    const ScreenshotFormat format = screenshotFormat(path);
    if (format == ScreenshotFormat::None) {
        if (error) *error = "the file name must end in .png, .jpg or .jpeg";
        return false;
    }
    RGBAImage image;
    if (!readFramebuffer(0, 0, width, height, image)) {
        if (error) *error = "cannot read the framebuffer";
        return false;
    }
    // The screen shows no alpha: what blending left there (a scene fading in
    // leaves less than full alpha) is no part of the picture.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0xff;
    return format == ScreenshotFormat::PNG ? writePNG(path, image, error) : writeJPEG(path, image, 90, error);
}

}  // namespace platform
