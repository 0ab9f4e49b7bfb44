#include "engine/render/textures/ZTTexture2D.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/render/textures/ZTPVRReader.h"
#include "engine/render/textures/ZTTexturePVR.h"
#include "platform/image/Image.h"

namespace {

// Class-wide state: set once at start-up, read without a lock.
ztPixelFormat gDefaultAlphaPixelFormat = kZTPixelFormatRGBA8888;
bool gPVRHaveAlphaPremultiplied = false;
bool gHasDeviceFactsOverride = false;
ZTTextureDeviceFacts gDeviceFactsOverride{};

constexpr unsigned kUnknownBitsPerPixel = std::numeric_limits<unsigned>::max();

struct FormatUpload {
    GLenum format;
    GLenum type;
    unsigned bytesPerPixel;  // as the data is laid out (RGB888: 3)
};

// The upload of a raw-data format; false for formats that cannot come as raw data.
bool uploadForFormat(ztPixelFormat format, FormatUpload& out) {
    switch (format) {
        case kZTPixelFormatRGBA8888: out = {GL_RGBA, GL_UNSIGNED_BYTE, 4}; return true;
        case kZTPixelFormatRGB888: out = {GL_RGB, GL_UNSIGNED_BYTE, 3}; return true;
        case kZTPixelFormatRGB565: out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}; return true;
        case kZTPixelFormatA8: out = {GL_ALPHA, GL_UNSIGNED_BYTE, 1}; return true;
        case kZTPixelFormatAI88: out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2}; return true;
        case kZTPixelFormatRGBA4444: out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2}; return true;
        case kZTPixelFormatRGB5A1: out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2}; return true;
        default: return false;
    }
}

bool isPowerOfTwo(unsigned value) { return value == nextPowerOfTwo(value); }

bool isOSVersion4(std::uint32_t version) { return version >= 0x04000000u && version < 0x05000000u; }

// Whether an image with this alpha info counts as having alpha.
bool imageHasAlpha(platform::ImageAlphaInfo info, std::uint32_t osVersion) {
    using platform::ImageAlphaInfo;
    switch (info) {
        case ImageAlphaInfo::PremultipliedLast:
        case ImageAlphaInfo::PremultipliedFirst:
        case ImageAlphaInfo::Last:
        case ImageAlphaInfo::First: return true;
        // The 4.x systems counted the skipped byte as alpha too.
        case ImageAlphaInfo::NoneSkipLast: return isOSVersion4(osVersion);
        default: return false;
    }
}

// colour x alpha / 255, rounded to the nearest: (t + t / 256) / 256 with
// t = c x a + 128 is exact for every pair of bytes.
inline std::uint8_t premultiply(std::uint8_t colour, std::uint8_t alpha) {
    const unsigned t = unsigned(colour) * alpha + 128;
    return std::uint8_t((t + (t >> 8)) >> 8);
}

// One row of straight-alpha R, G, B, A pixels premultiplied into `out` (which
// may be `in`). A pixel is read and written as one 32-bit word: opaque and
// fully clear pixels, most of any picture, need no arithmetic.
void premultiplyRow(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x) {
        std::uint8_t p[4];
        std::memcpy(p, in + x * 4, 4);
        const std::uint8_t alpha = p[3];
        if (alpha == 0) {
            std::memset(p, 0, 4);
        } else if (alpha != 0xFF) {
            p[0] = premultiply(p[0], alpha);
            p[1] = premultiply(p[1], alpha);
            p[2] = premultiply(p[2], alpha);
        }
        std::memcpy(out + x * 4, p, 4);
    }
}

// One row of R, G, B, x pixels drawn opaque into `out` (which may be `in`):
// the fourth byte set, as a picture without alpha reads.
void opaqueRow(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x) {
        std::uint8_t p[4];
        std::memcpy(p, in + x * 4, 4);
        p[3] = 0xFF;
        std::memcpy(out + x * 4, p, 4);
    }
}

// Draws the picture into the top-left corner of a bitmap of `width` columns,
// zeroed unless a colour picture fills it. An alpha-only bitmap (A8) receives the coverage of a mask or the
// alpha of a colour picture; an RGBA bitmap receives premultiplied colours
// when `premultiplied`, else opaque colours with the fourth byte set.
void drawImage(const platform::Image& image, bool alphaOnly, bool premultiplied, unsigned char* bitmap,
               unsigned width) {
    using platform::ImageAlphaInfo;
    const std::size_t imageWidth = std::size_t(image.width());
    const std::uint8_t* source = image.pixels().data();
    if (!image.hasColorSpace()) {
        // A mask paints only into the alpha of a bitmap.
        for (int y = 0; y < image.height(); ++y) {
            const std::uint8_t* in = source + std::size_t(y) * imageWidth;
            if (alphaOnly) {
                std::memcpy(bitmap + std::size_t(y) * width, in, imageWidth);
            } else {
                unsigned char* out = bitmap + std::size_t(y) * width * 4;
                for (std::size_t x = 0; x < imageWidth; ++x) out[x * 4 + 3] = in[x];
            }
        }
        return;
    }
    const ImageAlphaInfo info = image.alphaInfo();
    const bool straight = info == ImageAlphaInfo::Last || info == ImageAlphaInfo::First;
    const bool alreadyPremultiplied =
        info == ImageAlphaInfo::PremultipliedLast || info == ImageAlphaInfo::PremultipliedFirst;
    const bool hasAlphaByte = straight || alreadyPremultiplied;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* in = source + std::size_t(y) * imageWidth * 4;
        if (alphaOnly) {
            unsigned char* out = bitmap + std::size_t(y) * width;
            for (std::size_t x = 0; x < imageWidth; ++x) out[x] = hasAlphaByte ? in[x * 4 + 3] : 0xFF;
            continue;
        }
        unsigned char* out = bitmap + std::size_t(y) * width * 4;
        if (premultiplied && straight) {
            premultiplyRow(in, out, imageWidth);
        } else if (premultiplied && hasAlphaByte) {
            if (out != in) std::memmove(out, in, imageWidth * 4);  // already premultiplied
        } else {
            // Drawn opaque, the fourth byte is skipped: it reads as fully opaque.
            opaqueRow(in, out, imageWidth);
        }
    }
}

// Converts a buffer of `pixels` RGBA pixels into the 16- or 24-bit format.
unsigned char* convertPixels(const unsigned char* rgba, std::size_t pixels, ztPixelFormat format) {
    if (format == kZTPixelFormatRGB888) {
        auto* out = static_cast<unsigned char*>(std::malloc(pixels * 3 > 0 ? pixels * 3 : 1));
        if (!out) return nullptr;
        for (std::size_t i = 0; i < pixels; ++i) {
            out[i * 3 + 0] = rgba[i * 4 + 0];
            out[i * 3 + 1] = rgba[i * 4 + 1];
            out[i * 3 + 2] = rgba[i * 4 + 2];
        }
        return out;
    }
    auto* out16 = static_cast<std::uint16_t*>(std::malloc(pixels * 2 > 0 ? pixels * 2 : 1));
    if (!out16) return nullptr;
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned r = rgba[i * 4 + 0], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2], a = rgba[i * 4 + 3];
        std::uint16_t value = 0;
        switch (format) {
            case kZTPixelFormatRGB565: value = std::uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); break;
            case kZTPixelFormatRGBA4444:
                value = std::uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
                break;
            case kZTPixelFormatRGB5A1:
                // The colour goes with the alpha: below half, the pixel is all zero.
                value = a >= 128 ? std::uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | 1u) : 0;
                break;
            default: break;
        }
        out16[i] = value;
    }
    return reinterpret_cast<unsigned char*>(out16);
}

}  // namespace

// ---- Creation ----

bool ZTTexture2D::initWithData(const void* data, ztPixelFormat pixelFormat, unsigned pixelsWide, unsigned pixelsHigh,
                               CGSize contentSize) {
    FormatUpload upload{};
    if (!uploadForFormat(pixelFormat, upload)) throw ZTException(ZTInternalInconsistencyException, "");

    // Rows are tightly packed. Alignment 4 is what RGBA8888 and power-of-two
    // textures get, but only when the rows really are a multiple of four bytes
    // long: a narrower row (a 2-pixel RGB565 texture) would otherwise be read
    // past the end of the data.
    const bool wantsFour = pixelFormat == kZTPixelFormatRGBA8888 ||
                           (isPowerOfTwo(pixelsWide) && isPowerOfTwo(pixelsHigh));
    const bool rowsOfFour = (std::uint64_t(pixelsWide) * upload.bytesPerPixel) % 4 == 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, wantsFour && rowsOfFour ? 4 : 1);

    glGenTextures(1, &name_);
    glStateBindTexture(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(upload.format), GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, upload.format,
                 upload.type, data);

    size_ = contentSize;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    format_ = pixelFormat;
    maxS_ = pixelsWide ? contentSize.width / float(pixelsWide) : 0.0f;
    maxT_ = pixelsHigh ? contentSize.height / float(pixelsHigh) : 0.0f;
    hasPremultipliedAlpha_ = false;
    hasMipmaps_ = false;
    resolutionType_ = kZTResolutionUnknown;
    shaderProgram_ = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTexture);
    return true;
}

bool ZTTexture2D::initWithCGImage(const platform::Image* image, ztResolutionType resolutionType) {
    return initWithImage(image, nullptr, resolutionType);
}

bool ZTTexture2D::initWithOwnedImage(platform::Image&& image, ztResolutionType resolutionType) {
    platform::Image owned = std::move(image);
    return initWithImage(&owned, &owned, resolutionType);
}

bool ZTTexture2D::initWithImage(const platform::Image* image, platform::Image* workSpace,
                                ztResolutionType resolutionType) {
    if (!image || !image->isValid()) return false;
    const ZTTextureDeviceFacts facts = deviceFacts();

    // 1-2. Pixel format and how the picture is drawn.
    ztPixelFormat format;
    bool premultiplied = false;
    if (image->hasColorSpace()) {
        if (imageHasAlpha(image->alphaInfo(), facts.OSVersion)) {
            format = gDefaultAlphaPixelFormat;
            premultiplied = true;
        } else {
            format = gDefaultAlphaPixelFormat == kZTPixelFormatRGBA8888 ? kZTPixelFormatRGBA8888 : kZTPixelFormatRGB565;
        }
    } else {
        format = kZTPixelFormatA8;
    }
    // Only these can be drawn and converted. Checked before the sizes are
    // worked out, which divide by the bytes per pixel (0 for PVRTC).
    switch (format) {
        case kZTPixelFormatRGBA8888:
        case kZTPixelFormatRGB888:
        case kZTPixelFormatRGB565:
        case kZTPixelFormatRGBA4444:
        case kZTPixelFormatRGB5A1:
        case kZTPixelFormatA8: break;
        default: throw ZTException(ZTInternalInconsistencyException, "Invalid pixel format");
    }

    // 3-5. Texture size.
    const unsigned imageWidth = unsigned(image->width());
    const unsigned imageHeight = unsigned(image->height());
    unsigned width = facts.supportsNPOT ? imageWidth : nextPowerOfTwo(imageWidth);
    unsigned height = facts.supportsNPOT ? imageHeight : nextPowerOfTwo(imageHeight);
    if (width == 0 || height == 0) return false;  // beyond 2^31: no power of two
    if (facts.OSVersion >= 0x05000000u) {
        // Rows of a whole number of 32-bit words.
        const unsigned bits = bitsPerPixelForFormat(format);
        const unsigned spare = unsigned((std::uint64_t(bits) * width) % 32) / 8;
        if (spare != 0) width += (4 - spare) / (bits / 8);
    }
    const std::int64_t maxSize = facts.maxTextureSize;
    if (std::int64_t(height) > maxSize || std::int64_t(width) > maxSize) return false;

    // 6-8. Draw the picture into the top-left corner of a cleared bitmap.
    const CGSize pictureSize{float(imageWidth), float(imageHeight)};
    const std::size_t pixels = std::size_t(width) * height;
    const std::size_t bytesPerPixel = format == kZTPixelFormatA8 ? 1 : 4;
    // A colour picture as large as the bitmap writes every byte of it: only a
    // margin (or a mask, which paints only the alpha) needs the cleared bitmap.
    const bool coversBitmap = image->hasColorSpace() && width == imageWidth && height == imageHeight;
    // A picture of our own that fills an RGBA8888 bitmap is drawn in its own
    // pixels: no second bitmap of the same size.
    if (workSpace && coversBitmap && format == kZTPixelFormatRGBA8888) {
        unsigned char* own = workSpace->pixels().data();
        drawImage(*workSpace, false, premultiplied, own, width);
        initWithData(own, format, width, height, pictureSize);
    } else {
        auto* bitmap = static_cast<unsigned char*>(coversBitmap ? std::malloc(pixels * bytesPerPixel)
                                                                : std::calloc(pixels, bytesPerPixel));
        if (!bitmap) return false;
        drawImage(*image, format == kZTPixelFormatA8, premultiplied, bitmap, width);

        // 9. Conversion into the 16- and 24-bit formats.
        unsigned char* data = bitmap;
        if (format != kZTPixelFormatRGBA8888 && format != kZTPixelFormatA8) {
            data = convertPixels(bitmap, pixels, format);
            std::free(bitmap);
            if (!data) return false;
        }

        // 10-12.
        try {
            initWithData(data, format, width, height, pictureSize);
        } catch (...) {
            releaseData(data);
            throw;
        }
        releaseData(data);
    }
    hasPremultipliedAlpha_ = premultiplied;
    resolutionType_ = resolutionType;
    return true;
}

bool ZTTexture2D::initWithPVRFile(const std::string& file) {
    ztResolutionType resolutionType = kZTResolutionUnknown;
    const std::string fullPath = ZTFileUtils::sharedFileUtils()->fullPathForFilename(file, &resolutionType);
    Ref<ZTTexturePVR> pvr = ztMake<ZTTexturePVR>(ZT_INIT(initWithContentsOfFile, fullPath));
    if (!pvr) return false;
    adoptPVR(pvr, resolutionType);
    return true;
}

bool ZTTexture2D::initWithPVRData(const ZTPVRFile& parsed, ztResolutionType resolutionType) {
    Ref<ZTTexturePVR> pvr = ztMake<ZTTexturePVR>(ZT_INIT(initWithParsedFile, parsed));
    if (!pvr) return false;
    adoptPVR(pvr, resolutionType);
    return true;
}

void ZTTexture2D::adoptPVR(ZTTexturePVR* pvr, ztResolutionType resolutionType) {
    pvr->setRetainName(true);
    name_ = pvr->name();
    maxS_ = 1.0f;
    maxT_ = 1.0f;
    width_ = pvr->width();
    height_ = pvr->height();
    size_ = CGSize{float(width_), float(height_)};
    hasPremultipliedAlpha_ = pvr->forcePremultipliedAlpha() ? pvr->hasPremultipliedAlpha() : gPVRHaveAlphaPremultiplied;
    format_ = pvr->format();
    hasMipmaps_ = pvr->numberOfMipmaps() > 1;
    resolutionType_ = resolutionType;
}

// ---- Buffer hooks ----

void ZTTexture2D::releaseData(void* data) { std::free(data); }

void* ZTTexture2D::keepData(void* data, unsigned) { return data; }

// ---- Parameters and drawing ----

void ZTTexture2D::setTexParameters(const ztTexParams* texParams) {
    if (!texParams) return;
    glStateBindTexture(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams->wrapT));
}

void ZTTexture2D::setAliasTexParameters() {
    glStateBindTexture(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, hasMipmaps_ ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void ZTTexture2D::setAntiAliasTexParameters() {
    glStateBindTexture(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, hasMipmaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void ZTTexture2D::generateMipmap() {
    glStateBindTexture(name_);
    glGenerateMipmap(GL_TEXTURE_2D);
    hasMipmaps_ = true;
}

void ZTTexture2D::drawAtPoint(CGPoint point) {
    const float width = float(width_) * maxS_;
    const float height = float(height_) * maxT_;
    drawInRect(CGRect{point, CGSize{width, height}});
}

void ZTTexture2D::drawInRect(CGRect rect) {
    const float x = rect.origin.x, y = rect.origin.y;
    const float right = x + rect.size.width, top = y + rect.size.height;
    // The first uploaded row (the top of the picture) goes to the top edge.
    const GLfloat coordinates[] = {0.0f, maxT_, maxS_, maxT_, 0.0f, 0.0f, maxS_, 0.0f};
    const GLfloat vertices[] = {x, y, right, y, x, top, right, top};

    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position | kZTVertexAttribFlag_TexCoords);
    if (shaderProgram_) {
        shaderProgram_->use();
        shaderProgram_->setUniformsForBuiltins();
    }
    glStateBindTexture(name_);
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++glDrawCount;
}

// ---- Class-wide defaults ----

void ZTTexture2D::setDefaultAlphaPixelFormat(ztPixelFormat format) { gDefaultAlphaPixelFormat = format; }

ztPixelFormat ZTTexture2D::defaultAlphaPixelFormat() { return gDefaultAlphaPixelFormat; }

void ZTTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    gPVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool ZTTexture2D::PVRImagesHavePremultipliedAlpha() { return gPVRHaveAlphaPremultiplied; }

ZTTextureDeviceFacts ZTTexture2D::deviceFacts() {
    if (gHasDeviceFactsOverride) return gDeviceFactsOverride;
    ZTConfiguration* configuration = ZTConfiguration::sharedConfiguration();
    return ZTTextureDeviceFacts{configuration->OSVersion(), configuration->supportsNPOT(),
                                configuration->maxTextureSize()};
}

void ZTTexture2D::setDeviceFactsOverride(const ZTTextureDeviceFacts* facts) {
    gHasDeviceFactsOverride = facts != nullptr;
    if (facts) gDeviceFactsOverride = *facts;
}

unsigned ZTTexture2D::bitsPerPixelForFormat(ztPixelFormat format) {
    switch (format) {
        case kZTPixelFormatRGBA8888: return 32;
        case kZTPixelFormatRGB888: return 32;  // rows are counted as if each pixel had a fourth byte
        case kZTPixelFormatRGB565: return 16;
        case kZTPixelFormatA8: return 8;
        case kZTPixelFormatI8: return 8;
        case kZTPixelFormatAI88: return 16;
        case kZTPixelFormatRGBA4444: return 16;
        case kZTPixelFormatRGB5A1: return 16;
        case kZTPixelFormatPVRTC4: return 4;
        case kZTPixelFormatPVRTC2: return 2;
        default: return kUnknownBitsPerPixel;
    }
}

unsigned ZTTexture2D::bitsPerPixelForFormat() const { return bitsPerPixelForFormat(format_); }

const char* ZTTexture2D::stringForFormat(ztPixelFormat format) {
    switch (format) {
        case kZTPixelFormatRGBA8888: return "RGBA8888";
        case kZTPixelFormatRGB888: return "RGB888";
        case kZTPixelFormatRGB565: return "RGB565";
        case kZTPixelFormatA8: return "A8";
        case kZTPixelFormatI8: return "I8";
        case kZTPixelFormatAI88: return "AI88";
        case kZTPixelFormatRGBA4444: return "RGBA4444";
        case kZTPixelFormatRGB5A1: return "RGB5A1";
        case kZTPixelFormatPVRTC4: return "PVRTC4";
        case kZTPixelFormatPVRTC2: return "PVRTC2";
        default: return nullptr;
    }
}

const char* ZTTexture2D::stringForFormat() const { return stringForFormat(format_); }

// ---- Queries ----

CGSize ZTTexture2D::contentSize() const {
    const float scale = ztContentScaleFactor();
    return CGSize{size_.width / scale, size_.height / scale};
}

std::string ZTTexture2D::description() const {
    const char* formatName = stringForFormat();
    return fmt::format("<{} = {} | Name = {} | Dimensions = {}x{} | Pixel format = {} | Coordinates = ({:.2f}, {:.2f})>",
                       className(), static_cast<const void*>(this), name_, width_, height_,
                       formatName ? formatName : "(null)", maxS_, maxT_);
}

ZTTexture2D::~ZTTexture2D() {
    if (name_) glStateDeleteTexture(name_);
}
