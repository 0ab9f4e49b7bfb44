/*
 * Turns the bytes of a PVR file into a ZTPVRInfo: format row, size, alpha flags and a list of
 * levels that point into the caller's buffer. readPVRFile picks a reader by file extension, then
 * unpackPVRData tries the version 2 parser and after it the version 3 parser. Both parsers match
 * the header's format code against a table, call recordFormat, and then let addLevel bound each
 * level, since addLevel sizes it from the recorded row. parseInto gives each parser an empty
 * record, so a parse that stops halfway leaves nothing behind.
 */
#include "engine/render/textures/ZTPVRReader.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <limits>

#include "engine/core/math/ZTPointMath.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/render/support/ZTZipUtils.h"
#include "platform/text/AsciiText.h"

namespace {

// Indexed by the numeric value of ZTPVRFormat, so the rows must stay in the order of the enum. A
// missing row would still compile and leave a zeroed one at the end.
constexpr ztPVRTexturePixelFormatInfo kFormatTable[kZTPVRFormatCount] = {
    // internal format, format, type, bits per pixel, compressed, alpha, engine format
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true, kZTPixelFormatRGBA8888},          // BGRA8888
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kZTPixelFormatRGBA8888},              // RGBA8888
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kZTPixelFormatRGBA4444},     // RGBA4444
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kZTPixelFormatRGB5A1},       // RGBA5551
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kZTPixelFormatRGB565},          // RGB565
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kZTPixelFormatRGB888},                 // RGB888
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kZTPixelFormatA8},                  // A8
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kZTPixelFormatI8},          // L8
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kZTPixelFormatAI88},  // LA88
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kZTPVRNoGLEnum, kZTPVRNoGLEnum, 2, true, false, kZTPixelFormatPVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kZTPVRNoGLEnum, kZTPVRNoGLEnum, 2, true, true, kZTPixelFormatPVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kZTPVRNoGLEnum, kZTPVRNoGLEnum, 4, true, false, kZTPixelFormatPVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kZTPVRNoGLEnum, kZTPVRNoGLEnum, 4, true, true, kZTPixelFormatPVRTC4},
};

// Pairs a header code with its format. Version 2 has one code for each PVRTC depth, mapped to the
// RGBA row; whether the image has alpha comes from the header's alpha mask instead.
struct V2Code {
    std::uint32_t code;
    ZTPVRFormat format;
};
// Version 2: the low byte of the flags.
constexpr V2Code kV2Codes[] = {
    {0x10, ZTPVRFormat::RGBA4444},    {0x11, ZTPVRFormat::RGBA5551}, {0x12, ZTPVRFormat::RGBA8888},
    {0x13, ZTPVRFormat::RGB565},      {0x15, ZTPVRFormat::RGB888},   {0x16, ZTPVRFormat::L8},
    {0x17, ZTPVRFormat::LA88},        {0x18, ZTPVRFormat::PVRTC2_RGBA}, {0x19, ZTPVRFormat::PVRTC4_RGBA},
    {0x1A, ZTPVRFormat::BGRA8888},    {0x1B, ZTPVRFormat::A8},
};

// Version 3 uncompressed formats: the channel letters in the low four bytes,
// their bit counts in the high four.
constexpr std::uint64_t channels(const char (&names)[5], std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                 std::uint8_t b3) {
    // For "rgb\0" with 5, 6, 5, 0 the letters give 0x00626772 in the low word and the counts
    // 0x00050605 in the high word, so the code is 0x0005060500626772.
    std::uint64_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint64_t{static_cast<std::uint8_t>(names[i])} << (8 * i);
    const std::uint8_t bits[4] = {b0, b1, b2, b3};
    for (int i = 0; i < 4; ++i) value |= std::uint64_t{bits[i]} << (32 + 8 * i);
    return value;
}

struct V3Code {
    std::uint64_t code;
    ZTPVRFormat format;
};
// Codes 0 to 3 have a zero high word, which sets them apart from the channel codes, whose high
// word holds at least one bit count.
constexpr V3Code kV3Codes[] = {
    {0, ZTPVRFormat::PVRTC2_RGB},
    {1, ZTPVRFormat::PVRTC2_RGBA},
    {2, ZTPVRFormat::PVRTC4_RGB},
    {3, ZTPVRFormat::PVRTC4_RGBA},
    {channels("bgra", 8, 8, 8, 8), ZTPVRFormat::BGRA8888},
    {channels("rgba", 8, 8, 8, 8), ZTPVRFormat::RGBA8888},
    {channels("rgba", 4, 4, 4, 4), ZTPVRFormat::RGBA4444},
    {channels("rgba", 5, 5, 5, 1), ZTPVRFormat::RGBA5551},
    {channels("rgb\0", 5, 6, 5, 0), ZTPVRFormat::RGB565},
    {channels("rgb\0", 8, 8, 8, 0), ZTPVRFormat::RGB888},
    {channels("a\0\0\0", 8, 0, 0, 0), ZTPVRFormat::A8},
    {channels("l\0\0\0", 8, 0, 0, 0), ZTPVRFormat::L8},
    {channels("la\0\0", 8, 8, 0, 0), ZTPVRFormat::LA88},
};

constexpr std::uint32_t kPVRv2Tag = 0x21525650;      // "PVR!"
constexpr std::uint32_t kPVRv3Version = 0x03525650;  // "PVR" 3
constexpr std::uint32_t kPVRv3PremultipliedFlag = 0x02;

// Built byte by byte, so it works at any alignment and on any host byte order. The caller must
// have checked that four bytes are there.
std::uint32_t readLittleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

std::uint64_t readLittleEndian64(const unsigned char* p) {
    return std::uint64_t{readLittleEndian32(p)} | (std::uint64_t{readLittleEndian32(p + 4)} << 32);
}

bool isPVRTC2(const ztPVRTexturePixelFormatInfo* row) { return row->compressed && row->bpp == 2; }
bool isPVRTC4(const ztPVRTexturePixelFormatInfo* row) { return row->compressed && row->bpp == 4; }
// Compares the row itself because the BGRA8888 and RGBA8888 rows share the engine format
// kZTPixelFormatRGBA8888 and could not be told apart by it.
bool isBGRA8888(const ztPVRTexturePixelFormatInfo* row) {
    return row == &kFormatTable[static_cast<int>(ZTPVRFormat::BGRA8888)];
}

// Bytes of one level of w x h pixels. PVRTC counts whole blocks, at least two
// each way; other formats count pixels. Saturates instead of overflowing, so
// that a huge header reads as a level longer than any file.
std::uint64_t levelSize(const ztPVRTexturePixelFormatInfo* row, std::uint32_t w, std::uint32_t h) {
    // Worked sizes: an RGBA8888 level of 4 x 4 takes 16 * 4 = 64 bytes. A PVRTC4 level of 16 x 16
    // takes 4 * 4 blocks of 8 bytes, 128 in all, while 8 x 8, 4 x 4 and 1 x 1 each take the
    // minimum of 2 * 2 blocks, 32 bytes.
    std::uint64_t across = w;
    std::uint64_t down = h;
    std::uint64_t bytesPerBlock = row->bpp / 8;
    if (isPVRTC4(row) || isPVRTC2(row)) {
        across = std::max<std::uint64_t>(isPVRTC4(row) ? w / 4 : w / 8, 2);
        down = std::max<std::uint64_t>(h / 4, 2);
        bytesPerBlock = (isPVRTC4(row) ? 16 * 4 : 32 * 2) / 8;
    }
    const std::uint64_t blocks = across * down;  // each side is below 2^32: no overflow
    // The product of two sides near 2^32 fits in 64 bits, but four bytes for each pixel would wrap
    // it to a small size that could pass the bounds check. The divisor is never zero: the smallest
    // uncompressed format has 8 bits per pixel.
    if (blocks > std::numeric_limits<std::uint64_t>::max() / bytesPerBlock) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return blocks * bytesPerBlock;
}

// Records one level of w x h pixels at `offset`, if it lies wholly before `end`.
bool addLevel(const unsigned char* data, std::uint64_t offset, std::uint64_t end, std::uint32_t w, std::uint32_t h,
              const ZTPVRCapabilities& capabilities, ZTPVRInfo& info) {
    // Guards the fixed array in ZTPVRInfo; the version 2 loop has no level count of its own and
    // relies on this limit.
    if (info.numberOfMipmaps >= kZTPVRMipmapMax) return false;
    // Tested per level, so a BGRA8888 file that declares no levels still parses on a device
    // without support.
    if (isBGRA8888(info.pixelFormatInfo) && !capabilities.supportsBGRA8888) return false;
    // In the test below, offset is compared with end first, because end - offset is unsigned and
    // would wrap if offset were larger.
    const std::uint64_t size = levelSize(info.pixelFormatInfo, w, h);
    // A level must hold pixels, and all of them: GL reads the whole level.
    if (size == 0 || offset > end || size > end - offset) return false;
    info.mipmaps[info.numberOfMipmaps] = {data + offset, static_cast<std::uint32_t>(size)};
    ++info.numberOfMipmaps;
    return true;
}

// Must run before addLevel, which reads pixelFormatInfo without a null check.
void recordFormat(ZTPVRFormat format, ZTPVRInfo& info) {
    info.pixelFormatInfo = &ztPVRFormatInfo(format);
    info.format = info.pixelFormatInfo->ztFormat;
}

// The size test comes first, as the subtraction would wrap for a text shorter than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

const ztPVRTexturePixelFormatInfo& ztPVRFormatInfo(ZTPVRFormat format) {
    return kFormatTable[static_cast<int>(format)];
}

// Copies the two answers out, so the parsers themselves never consult ZTConfiguration.
ZTPVRCapabilities ZTPVRCapabilities::fromConfiguration() {
    ZTConfiguration* configuration = ZTConfiguration::sharedConfiguration();
    ZTPVRCapabilities capabilities;
    capabilities.supportsNPOT = configuration->supportsNPOT();
    capabilities.supportsBGRA8888 = configuration->supportsBGRA8888();
    return capabilities;
}

namespace {

// The length test must precede the tag, which sits at offset 44; it also covers the header reads
// that follow.
bool parseV2(const unsigned char* data, std::size_t length, ZTPVRInfo& info, const ZTPVRCapabilities& capabilities) {
    if (!data || length < kZTPVRHeaderLength || readLittleEndian32(data + 44) != kPVRv2Tag) return false;

    const std::uint32_t height = readLittleEndian32(data + 4);
    const std::uint32_t width = readLittleEndian32(data + 8);
    const std::uint32_t flags = readLittleEndian32(data + 16);
    const std::uint32_t dataLength = readLittleEndian32(data + 20);
    const std::uint32_t alphaMask = readLittleEndian32(data + 40);

    if (!capabilities.supportsNPOT && (width != nextPowerOfTwo(width) || height != nextPowerOfTwo(height))) {
        return false;
    }
    // Only the low byte selects the format; the other flag bits are ignored.
    const std::uint32_t code = flags & 0xFF;
    const auto* found = std::find_if(std::begin(kV2Codes), std::end(kV2Codes),
                                     [code](const V2Code& entry) { return entry.code == code; });
    if (found == std::end(kV2Codes)) return false;

    recordFormat(found->format, info);
    info.width = width;
    info.height = height;
    // Taken from the mask and not from the format row, so an RGBA row can go with hasAlpha false.
    info.hasAlpha = alphaMask != 0;
    // Version 2 says nothing of premultiplication: the class-wide setting decides.
    if (dataLength == 0) return true;

    // The levels follow the header and must all lie in the file.
    if (dataLength > length - kZTPVRHeaderLength) return false;
    std::uint32_t w = width;
    std::uint32_t h = height;
    std::uint64_t total = 0;
    // The header's data length, not a level count, ends the chain. For RGBA8888 at 4 x 4 and a
    // length of 84, the levels take 64, 16 and 4 bytes and the loop stops at three. With a length
    // of 70 the second level needs 16 bytes where 6 remain, and the parse fails.
    while (total < dataLength) {
        if (!addLevel(data, kZTPVRHeaderLength + total, kZTPVRHeaderLength + std::uint64_t{dataLength}, w, h,
                      capabilities, info)) {
            return false;
        }
        total += info.mipmaps[info.numberOfMipmaps - 1].len;
        // Sides stop at 1, so 8 x 2 goes on to 4 x 1, 2 x 1 and 1 x 1. A side of 0 would give an
        // uncompressed level no bytes, and addLevel would refuse it.
        w = std::max<std::uint32_t>(w / 2, 1);
        h = std::max<std::uint32_t>(h / 2, 1);
    }
    return true;
}

bool parseV3(const unsigned char* data, std::size_t length, ZTPVRInfo& info, const ZTPVRCapabilities& capabilities) {
    if (!data || length < kZTPVRHeaderLength || readLittleEndian32(data) != kPVRv3Version) return false;

    const std::uint32_t flags = readLittleEndian32(data + 4);
    const std::uint64_t pixelFormat = readLittleEndian64(data + 8);
    const std::uint32_t height = readLittleEndian32(data + 24);
    const std::uint32_t width = readLittleEndian32(data + 28);
    const std::uint32_t mipmapCount = readLittleEndian32(data + 44);
    const std::uint32_t metadataLength = readLittleEndian32(data + 48);

    // All 64 bits must match: the same channels in another order or with other bit counts are an
    // unsupported format.
    const auto* found = std::find_if(std::begin(kV3Codes), std::end(kV3Codes),
                                     [pixelFormat](const V3Code& entry) { return entry.code == pixelFormat; });
    if (found == std::end(kV3Codes)) return false;

    recordFormat(found->format, info);
    info.hasAlpha = info.pixelFormatInfo->alpha;
    // Marks the flag read next as binding, even when it says the alpha is not premultiplied.
    info.forcePremultipliedAlpha = true;
    info.hasPremultipliedAlpha = (flags & kPVRv3PremultipliedFlag) != 0;
    info.width = width;
    info.height = height;

    // The metadata sits between the header and the levels, inside the file.
    std::uint64_t offset = kZTPVRHeaderLength + std::uint64_t{metadataLength};
    // The metadata is skipped unread. The sum is made in 64 bits, so a length near 2^32 cannot
    // wrap round to a small offset.
    if (offset > length) return false;
    if (mipmapCount > kZTPVRMipmapMax) return false;

    std::uint32_t w = width;
    std::uint32_t h = height;
    // A count of 0 succeeds with no levels, like a version 2 data length of 0. Bytes after the
    // last level are ignored.
    for (std::uint32_t i = 0; i < mipmapCount; ++i) {
        if (!addLevel(data, offset, length, w, h, capabilities, info)) return false;
        // Index i is the level just added only because info arrived empty from parseInto. Without
        // metadata, PVRTC4 levels of 16 x 16, 8 x 8 and 4 x 4 start at offsets 52, 180 and 212.
        offset += info.mipmaps[i].len;
        w = std::max<std::uint32_t>(w / 2, 1);
        h = std::max<std::uint32_t>(h / 2, 1);
    }
    return true;
}

// Runs a parser on a fresh record and hands it over only when the parse succeeds.
template <class Parser>
bool parseInto(Parser parser, const unsigned char* data, std::size_t length, ZTPVRInfo& info,
               const ZTPVRCapabilities& capabilities) {
    ZTPVRInfo parsed;
    const bool ok = parser(data, length, parsed, capabilities);
    info = ok ? parsed : ZTPVRInfo{};
    return ok;
}

}  // namespace

bool unpackPVRv2Data(const unsigned char* data, std::size_t length, ZTPVRInfo& info,
                     const ZTPVRCapabilities& capabilities) {
    return parseInto(parseV2, data, length, info, capabilities);
}

bool unpackPVRv3Data(const unsigned char* data, std::size_t length, ZTPVRInfo& info,
                     const ZTPVRCapabilities& capabilities) {
    return parseInto(parseV3, data, length, info, capabilities);
}

bool unpackPVRData(const unsigned char* data, std::size_t length, ZTPVRInfo& info,
                   const ZTPVRCapabilities& capabilities) {
    // At most one parser can accept a file: the version 2 tag lies where version 3 keeps its level
    // count, and read as a count it is far above kZTPVRMipmapMax.
    return unpackPVRv2Data(data, length, info, capabilities) || unpackPVRv3Data(data, length, info, capabilities);
}

bool readPVRFile(const std::string& path, ZTPVRFile& out, const ZTPVRCapabilities& capabilities) {
    out = ZTPVRFile{};
    // Lowered for the extension test alone, so "BG.ZTZ" counts as a container; the file is opened
    // by the path as given, since file names may be case-sensitive.
    const std::string lower = platform::asciiLower(path);
    long length;
    if (endsWith(lower, ".ztz")) {
        length = zipReadZtzFile(path, out.data);
    } else if (endsWith(lower, ".gz")) {
        length = zipReadGzipFile(path, out.data);
    } else {
        length = readWholeFile(path, out.data);
    }
    // The parse records addresses inside out.data, so that vector must not be resized or refilled
    // afterwards. Moving the whole record keeps them valid, because a moved vector hands over its
    // buffer. An empty file gets past the first test and is refused by the parsers' length check.
    if (length < 0 || !unpackPVRData(out.data.data(), out.data.size(), out.info, capabilities)) {
        out = ZTPVRFile{};
        return false;
    }
    return true;
}
