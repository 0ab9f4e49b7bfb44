// Loading a 1024x1024 PNG with alpha into a texture, the way sprites get
// theirs (read and decode the file, premultiply in its own pixels, upload
// RGBA8888), or from a picture the caller keeps, against the
// floor of that work: the bare libpng decode of the same file and one
// glTexImage2D of its pixels. Both end with glFinish so the upload counts.
// The ratio of the two times is the cost of the engine's own steps.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/base/Ref.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/gl/GLSurface.h"
#include "platform/image/Image.h"
#include "platform/image/PngCodec.h"

namespace {

constexpr int kTextureSide = 1024;

// One headless GL context and one picture file for the whole program.
struct TextureSetup {
    std::unique_ptr<platform::GLSurface> surface;
    std::filesystem::path file;

    TextureSetup() {
        std::string error;
        surface = platform::createHeadlessSurface(platform::SurfaceConfig{}, &error);
        if (!surface || !surface->makeCurrent()) throw std::runtime_error("no headless GL surface: " + error);
        // Soft shapes with varying alpha: compresses like game art, not like noise.
        platform::RGBAImage image(kTextureSide, kTextureSide);
        for (int y = 0; y < kTextureSide; ++y)
            for (int x = 0; x < kTextureSide; ++x) {
                std::uint8_t* p = image.at(x, y);
                p[0] = std::uint8_t(x / 4);
                p[1] = std::uint8_t(y / 4);
                p[2] = std::uint8_t((x ^ y) & 0xFF);
                p[3] = std::uint8_t(((x / 32 + y / 32) % 2) ? 255 : (x + y) / 8);
            }
        file = std::filesystem::temp_directory_path() / "zt-bench-texture-1024.png";
        if (!platform::writePNG(file, image, &error)) throw std::runtime_error("cannot write the PNG: " + error);
    }
    ~TextureSetup() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
};

TextureSetup& textureSetup() {
    static TextureSetup instance;
    instance.surface->makeCurrent();
    return instance;
}

void BM_TextureFromPNGFile(benchmark::State& state) {
    TextureSetup& s = textureSetup();
    ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
    for (auto _ : state) {
        platform::Image image;
        if (!platform::readImage(s.file, image)) {
            state.SkipWithError("decode failed");
            break;
        }
        Ref<ZTTexture2D> texture = ztMake<ZTTexture2D>(ZT_INIT(initWithOwnedImage, std::move(image), 0));
        glFinish();
        benchmark::DoNotOptimize(texture->name());
    }
}
BENCHMARK(BM_TextureFromPNGFile)->Unit(benchmark::kMillisecond);

// The same from a picture the caller keeps: drawn into a bitmap of its own.
void BM_TextureFromKeptImage(benchmark::State& state) {
    TextureSetup& s = textureSetup();
    ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
    platform::Image image;
    if (!platform::readImage(s.file, image)) {
        state.SkipWithError("decode failed");
        return;
    }
    for (auto _ : state) {
        Ref<ZTTexture2D> texture = ztMake<ZTTexture2D>(ZT_INIT(initWithCGImage, &image, 0));
        glFinish();
        benchmark::DoNotOptimize(texture->name());
    }
}
BENCHMARK(BM_TextureFromKeptImage)->Unit(benchmark::kMillisecond);

void BM_BareLibpngDecodeAndUpload(benchmark::State& state) {
    TextureSetup& s = textureSetup();
    for (auto _ : state) {
        platform::RGBAImage image;
        if (!platform::readPNG(s.file, image)) {
            state.SkipWithError("decode failed");
            break;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glStateBindTexture(name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
        glFinish();
        glStateDeleteTexture(name);
    }
}
BENCHMARK(BM_BareLibpngDecodeAndUpload)->Unit(benchmark::kMillisecond);

}  // namespace
