/*
 * Builds PVR texture files of versions 2 and 3 in memory and checks what the parsers make of them.
 * Each table row gives a size, a format and the expected level lengths; v2() and v3() turn it into
 * file bytes, so file and expectation come from the same numbers. The parse tests walk these
 * tables and leave the level checks to expectLevels(), and the truncation and file reading tests
 * reuse the same rows. A parsed record points into the bytes it was parsed from, so those bytes
 * must outlive it wherever levels are compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/textures/ZTPVRReader.h"
#include "engine/render/support/ZTZipUtils.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/support/TempFolder.h"

using fixtures::Bytes;

namespace {

// What a file must parse to.
struct Expected {
    // The table row is checked apart from the engine format below, because two rows can share one:
    // BGRA8888 and RGBA8888 both expect kZTPixelFormatRGBA8888.
    ZTPVRFormat row;
    ztPixelFormat format;
    // In version 2 this follows the file's alpha mask, not the row: PVRTC4_RGBA with mask 0
    // expects false. Version 3 has no mask, and A8 expects false there although the version 2 A8
    // case expects true.
    bool hasAlpha;
    std::vector<std::uint32_t> levels;  // lengths; the levels follow each other from `firstLevel`
};

// A complete file with the result it must give. `firstLevel` is a byte offset from the start of
// the file: 52 in version 2, and 52 plus the metadata length in version 3.
struct PVRCase {
    const char* name;
    Bytes file;
    std::size_t firstLevel;
    std::uint32_t width;
    std::uint32_t height;
    Expected expected;
};

// The total is 32 bits wide, like the length field of the version 2 header that it fills.
std::uint32_t sum(const std::vector<std::uint32_t>& levels) {
    std::uint32_t total = 0;
    for (std::uint32_t l : levels) total += l;
    return total;
}

// Version 2 stores the length of its level data but no level count, so the parser has to find the
// count by using that length up. `trailing` adds bytes that the header does not announce.
PVRCase v2(const char* name, std::uint32_t w, std::uint32_t h, std::uint32_t type, std::uint32_t alphaMask,
           Expected expected, std::uint32_t trailing = 0) {
    // Trailing bytes stay out of this length. The L8 case declares 16 + 4 + 1 = 21 bytes and
    // stores 26, and must still give three levels.
    const std::uint32_t dataLength = sum(expected.levels);
    Bytes file = fixtures::append(fixtures::pvrV2Header(w, h, type, dataLength, alphaMask),
                                  fixtures::pattern(dataLength + trailing, w * 31 + h));
    return {name, file, 52, w, h, expected};
}

// Version 3 stores a level count and no data length, so here the count comes from the expected
// list and the parser must work out the lengths. The header fixture already includes the metadata
// bytes, which is why only level data is appended.
PVRCase v3(const char* name, std::uint32_t w, std::uint32_t h, std::uint64_t pixelFormat, std::uint32_t metadata,
           Expected expected) {
    const auto count = static_cast<std::uint32_t>(expected.levels.size());
    Bytes file = fixtures::append(fixtures::pvrV3Header(w, h, pixelFormat, count, metadata),
                                  fixtures::pattern(sum(expected.levels), w * 17 + h));
    return {name, file, 52 + metadata, w, h, expected};
}

// `base` must be the start of the buffer that was parsed: the addresses are compared as pointers,
// so a record pointing into a copy of the same bytes fails.
void expectLevels(const PVRCase& c, const ZTPVRInfo& info, const unsigned char* base) {
    // A wrong count leaves this function before the loop indexes the mipmaps. ASSERT returns from
    // this helper only; the calling test goes on.
    ASSERT_EQ(info.numberOfMipmaps, c.expected.levels.size());
    std::size_t offset = c.firstLevel;
    for (std::size_t i = 0; i < c.expected.levels.size(); ++i) {
        EXPECT_EQ(info.mipmaps[i].address, base + offset) << "level " << i;
        EXPECT_EQ(info.mipmaps[i].len, c.expected.levels[i]) << "level " << i;
        offset += c.expected.levels[i];
    }
}

// Lengths follow from the sides, which halve rounding down and stop at 1. RGBA8888 4x2 gives 4*2*4
// = 32, then 2x1 with 8 and 1x1 with 4; RGB888 3x3 goes straight to 1x1, 27 then 3. PVRTC levels
// never go below 2x2 blocks of 8 bytes, so PVRTC2 at 8x8 takes 32 bytes and not 16. Other tests
// pick rows by index, so new rows belong at the end.
std::vector<PVRCase> v2Cases() {
    using F = ZTPVRFormat;
    return {
        v2("RGBA8888 4x2, levels down to 1x1 through 2x1", 4, 2, 0x12, 0xFF,
           {F::RGBA8888, kZTPixelFormatRGBA8888, true, {32, 8, 4}}),
        v2("RGB565 8x8", 8, 8, 0x13, 0, {F::RGB565, kZTPixelFormatRGB565, false, {128, 32, 8, 2}}),
        v2("A8 16x4", 16, 4, 0x1B, 0xFF, {F::A8, kZTPixelFormatA8, true, {64, 16, 4, 2, 1}}),
        v2("LA88 2x2", 2, 2, 0x17, 0xFF00, {F::LA88, kZTPixelFormatAI88, true, {8, 2}}),
        v2("RGBA4444 8x1", 8, 1, 0x10, 0xF, {F::RGBA4444, kZTPixelFormatRGBA4444, true, {16, 8, 4, 2}}),
        v2("RGBA5551 2x4", 2, 4, 0x11, 1, {F::RGBA5551, kZTPixelFormatRGB5A1, true, {16, 4, 2}}),
        v2("BGRA8888 2x2", 2, 2, 0x1A, 0xFF000000, {F::BGRA8888, kZTPixelFormatRGBA8888, true, {16, 4}}),
        v2("RGB888 3x3, not a power of two", 3, 3, 0x15, 0, {F::RGB888, kZTPixelFormatRGB888, false, {27, 3}}),
        v2("L8 4x4 with bytes after the data", 4, 4, 0x16, 0, {F::L8, kZTPixelFormatI8, false, {16, 4, 1}}, 5),
        v2("PVRTC4 256x256, nine levels: small levels still count 2x2 blocks", 256, 256, 0x19, 0xFF,
           {F::PVRTC4_RGBA, kZTPixelFormatPVRTC4, true, {32768, 8192, 2048, 512, 128, 32, 32, 32, 32}}),
        v2("PVRTC4 256x256, data for two levels", 256, 256, 0x19, 0,
           {F::PVRTC4_RGBA, kZTPixelFormatPVRTC4, false, {32768, 8192}}),
        v2("PVRTC2 32x32", 32, 32, 0x18, 0xFF,
           {F::PVRTC2_RGBA, kZTPixelFormatPVRTC2, true, {256, 64, 32, 32, 32, 32}}),
        v2("PVRTC4 1x1 with the most levels a file may have", 1, 1, 0x19, 0,
           {F::PVRTC4_RGBA, kZTPixelFormatPVRTC4, false, std::vector<std::uint32_t>(16, 32)}),
    };
}

// Uncompressed formats are given as channel names with bit widths, the PVRTC ones as the plain
// numbers 0 to 3. Metadata lengths such as 15, 3 and 1 put the first level at an offset that is
// not a multiple of four, which the parser must accept. Tests also use rows 0 and 4 by index.
std::vector<PVRCase> v3Cases() {
    using F = ZTPVRFormat;
    using fixtures::v3Channels;
    return {
        v3("RGBA8888 256x128, one level after 15 bytes of metadata", 256, 128, v3Channels("rgba", {8, 8, 8, 8}), 15,
           {F::RGBA8888, kZTPixelFormatRGBA8888, true, {131072}}),
        v3("BGRA8888 4x4", 4, 4, v3Channels("bgra", {8, 8, 8, 8}), 0,
           {F::BGRA8888, kZTPixelFormatRGBA8888, true, {64, 16, 4}}),
        v3("RGBA4444 4x2", 4, 2, v3Channels("rgba", {4, 4, 4, 4}), 8,
           {F::RGBA4444, kZTPixelFormatRGBA4444, true, {16, 4, 2}}),
        v3("RGBA5551 2x2", 2, 2, v3Channels("rgba", {5, 5, 5, 1}), 0,
           {F::RGBA5551, kZTPixelFormatRGB5A1, true, {8, 2}}),
        v3("RGB565 1x4", 1, 4, v3Channels("rgb", {5, 6, 5}), 3, {F::RGB565, kZTPixelFormatRGB565, false, {8, 4, 2}}),
        v3("RGB888 5x3", 5, 3, v3Channels("rgb", {8, 8, 8}), 0, {F::RGB888, kZTPixelFormatRGB888, false, {45, 6, 3}}),
        v3("A8 8x8", 8, 8, v3Channels("a", {8}), 0, {F::A8, kZTPixelFormatA8, false, {64, 16, 4, 1}}),
        v3("L8 2x1", 2, 1, v3Channels("l", {8}), 0, {F::L8, kZTPixelFormatI8, false, {2, 1}}),
        v3("LA88 4x4", 4, 4, v3Channels("la", {8, 8}), 1, {F::LA88, kZTPixelFormatAI88, true, {32, 8, 2}}),
        v3("PVRTC2 RGB 16x16", 16, 16, 0, 0, {F::PVRTC2_RGB, kZTPixelFormatPVRTC2, false, {64, 32, 32}}),
        v3("PVRTC2 RGBA 64x32", 64, 32, 1, 0, {F::PVRTC2_RGBA, kZTPixelFormatPVRTC2, true, {512, 128}}),
        v3("PVRTC4 RGB 8x8", 8, 8, 2, 0, {F::PVRTC4_RGB, kZTPixelFormatPVRTC4, false, {32, 32, 32, 32}}),
        v3("PVRTC4 RGBA 32x16", 32, 16, 3, 0, {F::PVRTC4_RGBA, kZTPixelFormatPVRTC4, true, {256, 64}}),
        v3("A8 1x1 with the most levels a file may have", 1, 1, v3Channels("a", {8}), 0,
           {F::A8, kZTPixelFormatA8, false, std::vector<std::uint32_t>(16, 1)}),
    };
}

}  // namespace

// These values go to OpenGL as they are, so they are written out as numbers instead of being taken
// from the table under test.
TEST(PVRFormatTable, RowsCarryTheGLUploadOfEachFormat) {
    const auto& bgra = ztPVRFormatInfo(ZTPVRFormat::BGRA8888);
    EXPECT_EQ(bgra.internalFormat, 0x1908u);  // GL_RGBA
    // Only the client format tells BGRA from RGBA here; the internal format is plain RGBA.
    EXPECT_EQ(bgra.format, 0x80E1u);          // GL_BGRA
    EXPECT_EQ(bgra.type, 0x1401u);            // GL_UNSIGNED_BYTE
    const auto& rgb565 = ztPVRFormatInfo(ZTPVRFormat::RGB565);
    EXPECT_EQ(rgb565.internalFormat, 0x1907u);  // GL_RGB
    EXPECT_EQ(rgb565.type, 0x8363u);            // GL_UNSIGNED_SHORT_5_6_5
    EXPECT_EQ(ztPVRFormatInfo(ZTPVRFormat::RGBA4444).type, 0x8033u);
    EXPECT_EQ(ztPVRFormatInfo(ZTPVRFormat::RGBA5551).type, 0x8034u);
    EXPECT_EQ(ztPVRFormatInfo(ZTPVRFormat::LA88).format, 0x190Au);  // GL_LUMINANCE_ALPHA
    EXPECT_EQ(ztPVRFormatInfo(ZTPVRFormat::RGB888).bpp, 24u);
    const auto& pvrtc = ztPVRFormatInfo(ZTPVRFormat::PVRTC2_RGBA);
    EXPECT_EQ(pvrtc.internalFormat, 0x8C03u);  // GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
    // A compressed upload takes just an internal format, so the client format and type hold all
    // ones as a mark for "none".
    EXPECT_EQ(pvrtc.format, 0xFFFFFFFFu);
    EXPECT_EQ(pvrtc.type, 0xFFFFFFFFu);
    EXPECT_TRUE(pvrtc.compressed);
    EXPECT_EQ(ztPVRFormatInfo(ZTPVRFormat::PVRTC4_RGB).internalFormat, 0x8C00u);
}

TEST(PVRv2, ParsesEveryFormatExactly) {
    for (const PVRCase& c : v2Cases()) {
        SCOPED_TRACE(c.name);
        ZTPVRInfo info;
        ASSERT_TRUE(unpackPVRv2Data(c.file.data(), c.file.size(), info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        // Compares addresses: the record must point at the shared table row itself, not at a copy
        // with equal contents.
        EXPECT_EQ(info.pixelFormatInfo, &ztPVRFormatInfo(c.expected.row));
        EXPECT_EQ(info.format, c.expected.format);
        EXPECT_EQ(info.hasAlpha, c.expected.hasAlpha);
        // Version 2 leaves both premultiplied fields false, whereas version 3 sets
        // `forcePremultipliedAlpha` even when the file declares plain alpha.
        EXPECT_FALSE(info.hasPremultipliedAlpha);
        EXPECT_FALSE(info.forcePremultipliedAlpha);
        expectLevels(c, info, c.file.data());
        // The version 3 parser wants nothing of it; the combined one takes it.
        EXPECT_FALSE(unpackPVRv3Data(c.file.data(), c.file.size(), info));
        EXPECT_TRUE(unpackPVRData(c.file.data(), c.file.size(), info));
    }
}

TEST(PVRv3, ParsesEveryFormatExactly) {
    for (const PVRCase& c : v3Cases()) {
        SCOPED_TRACE(c.name);
        ZTPVRInfo info;
        ASSERT_TRUE(unpackPVRv3Data(c.file.data(), c.file.size(), info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.pixelFormatInfo, &ztPVRFormatInfo(c.expected.row));
        EXPECT_EQ(info.format, c.expected.format);
        EXPECT_EQ(info.hasAlpha, c.expected.hasAlpha);
        EXPECT_TRUE(info.forcePremultipliedAlpha);
        EXPECT_FALSE(info.hasPremultipliedAlpha);
        expectLevels(c, info, c.file.data());
        // The same record is passed in again, so these calls must stay behind the checks of its
        // fields.
        EXPECT_FALSE(unpackPVRv2Data(c.file.data(), c.file.size(), info));
        EXPECT_TRUE(unpackPVRData(c.file.data(), c.file.size(), info));
    }
}

// No level data is not an error: a data length or a mipmap count of zero parses to a record with
// size and format set and no levels.
TEST(PVR, HeadersWithoutLevelData) {
    ZTPVRInfo info;
    const Bytes v2 = fixtures::pvrV2Header(64, 64, 0x12, 0, 0xFF);
    ASSERT_TRUE(unpackPVRv2Data(v2.data(), v2.size(), info));
    EXPECT_EQ(info.numberOfMipmaps, 0u);
    EXPECT_EQ(info.width, 64u);
    const Bytes v3 = fixtures::pvrV3Header(64, 32, 3, 0, 4);
    ASSERT_TRUE(unpackPVRv3Data(v3.data(), v3.size(), info));
    EXPECT_EQ(info.numberOfMipmaps, 0u);
    EXPECT_EQ(info.height, 32u);
    EXPECT_EQ(info.format, kZTPixelFormatPVRTC4);
}

// Only the bit 0x02 of a version 3 file declares premultiplied alpha; the file
// decides either way.
TEST(PVRv3, PremultipliedFlag) {
    // 0x03 shows that another bit beside 0x02 does no harm, and 0xFFFFFFFD, which has every bit
    // but 0x02, that no other bit stands in for it.
    struct Case {
        std::uint32_t flags;
        bool premultiplied;
    } const cases[] = {{0x02, true}, {0x00, false}, {0x03, true}, {0xFFFFFFFD, false}};
    for (const Case& c : cases) {
        const Bytes file = fixtures::append(fixtures::pvrV3Header(1, 1, fixtures::v3Channels("rgba", {8, 8, 8, 8}), 1, 0, c.flags),
                                            Bytes(4, 0x80));
        ZTPVRInfo info;
        ASSERT_TRUE(unpackPVRv3Data(file.data(), file.size(), info)) << c.flags;
        EXPECT_TRUE(info.forcePremultipliedAlpha);
        EXPECT_EQ(info.hasPremultipliedAlpha, c.premultiplied) << c.flags;
    }
}

// Each capability record turns off one feature. Calls without a record use the defaults, which
// allow both.
TEST(PVR, CapabilitiesOfTheDevice) {
    ZTPVRCapabilities noNPOT;
    noNPOT.supportsNPOT = false;
    ZTPVRCapabilities noBGRA;
    noBGRA.supportsBGRA8888 = false;
    ZTPVRInfo info;

    // Version 2 needs power-of-two sides without NPOT support; version 3 does not ask.
    const Bytes npot2 = fixtures::append(fixtures::pvrV2Header(100, 100, 0x1B, 10000, 0), Bytes(10000, 1));
    EXPECT_TRUE(unpackPVRv2Data(npot2.data(), npot2.size(), info));
    EXPECT_FALSE(unpackPVRv2Data(npot2.data(), npot2.size(), info, noNPOT));
    // The sides need not be equal, only powers of two each: 128 * 64 = 8192 bytes of A8.
    const Bytes pot2 = fixtures::append(fixtures::pvrV2Header(128, 64, 0x1B, 8192, 0), Bytes(8192, 1));
    EXPECT_TRUE(unpackPVRv2Data(pot2.data(), pot2.size(), info, noNPOT));
    const Bytes npot3 = fixtures::append(fixtures::pvrV3Header(100, 100, fixtures::v3Channels("a", {8}), 1, 0),
                                         Bytes(10000, 1));
    EXPECT_TRUE(unpackPVRv3Data(npot3.data(), npot3.size(), info, noNPOT));

    // BGRA8888 levels need the device's BGRA support; a file without levels asks nothing.
    const Bytes bgra2 = fixtures::append(fixtures::pvrV2Header(2, 2, 0x1A, 20, 0), Bytes(20, 1));
    EXPECT_FALSE(unpackPVRv2Data(bgra2.data(), bgra2.size(), info, noBGRA));
    // The same header as before with a data length of 0 in place of 16 + 4 = 20.
    const Bytes bgra2Empty = fixtures::pvrV2Header(2, 2, 0x1A, 0, 0);
    EXPECT_TRUE(unpackPVRv2Data(bgra2Empty.data(), bgra2Empty.size(), info, noBGRA));
    const Bytes bgra3 = fixtures::append(fixtures::pvrV3Header(1, 1, fixtures::v3Channels("bgra", {8, 8, 8, 8}), 1, 0),
                                         Bytes(4, 1));
    EXPECT_FALSE(unpackPVRv3Data(bgra3.data(), bgra3.size(), info, noBGRA));
    // The same bytes pass with the default capabilities, so the refusal above came from the
    // missing BGRA support and not from the file.
    EXPECT_TRUE(unpackPVRv3Data(bgra3.data(), bgra3.size(), info));
}

// Headers that are short, wrong, or that promise more than the file holds.
TEST(PVR, RefusesBadHeaders) {
    using fixtures::v3Channels;
    const std::uint64_t rgba = v3Channels("rgba", {8, 8, 8, 8});
    // Both good files hold 4x4 RGBA8888 in three levels, 64 + 16 + 4 = 84 bytes. The version 3
    // file has 6 bytes of metadata in front of them, 142 bytes in total.
    const Bytes v2Good = fixtures::append(fixtures::pvrV2Header(4, 4, 0x12, 84, 0xFF), Bytes(84, 7));
    const Bytes v3Good = fixtures::append(fixtures::pvrV3Header(4, 4, rgba, 3, 6), Bytes(84, 7));
    // Takes the file by value, so the good file stays intact for the next case.
    auto patched = [](Bytes file, std::size_t at, std::uint32_t value) {
        fixtures::putLittleEndian32(file, at, value);
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    // Most cases miss by little: data length 83 ends in the last level (64 + 16 + 3), 70 in the
    // second (64 + 6), and 7 bytes of metadata leave 83 of the 84 needed. The huge values catch
    // 32-bit wraparound: 52 + 0xFFFFFFFF becomes 51, and 0xFFFFFFFF squared becomes 1, so such a
    // level would seem to need 4 bytes and fit. The 17-level files do hold enough data; they fail
    // on the limit of 16 levels.
    const Case cases[] = {
        {"nothing", {}},
        {"version 2 header cut short", Bytes(v2Good.begin(), v2Good.begin() + 51)},
        {"version 3 header cut short", Bytes(v3Good.begin(), v3Good.begin() + 51)},
        {"version 2 tag", patched(v2Good, 44, 0x21525651)},
        {"version 3 version word", patched(v3Good, 0, 0x02525650)},
        {"version 2 type 0x14", patched(v2Good, 16, 0x14)},
        {"version 2 type 0x1C", patched(v2Good, 16, 0x1C)},
        {"version 2 type 0x00", patched(v2Good, 16, 0x00)},
        {"version 3 format 4", patched(patched(v3Good, 8, 4), 12, 0)},
        {"version 3 rgba 8880", patched(v3Good, 12, 0x00080808)},
        {"version 2 data past the end of the file", patched(v2Good, 20, 85)},
        {"version 2 data of 4 GiB", patched(v2Good, 20, 0xFFFFFFFF)},
        {"version 2 data ending inside the last level", patched(v2Good, 20, 83)},
        {"version 2 data ending inside the second level", patched(v2Good, 20, 70)},
        {"version 3 metadata past the end of the file", patched(v3Good, 48, 84 + 6 + 1)},
        {"version 3 metadata of 4 GiB", patched(v3Good, 48, 0xFFFFFFFF)},
        {"version 3 metadata past the end, no levels", patched(fixtures::pvrV3Header(4, 4, rgba, 0, 0), 48, 1)},
        {"version 3 metadata leaving too little for the levels", patched(v3Good, 48, 7)},
        {"version 3 one level more than the file holds", patched(v3Good, 44, 4)},
        {"version 3 mipmap count of 17", fixtures::append(fixtures::pvrV3Header(1, 1, v3Channels("a", {8}), 17, 0),
                                                          Bytes(17, 1))},
        {"version 3 mipmap count of 4 billion", patched(v3Good, 44, 0xFFFFFFFF)},
        {"version 2 data for 17 levels",
         fixtures::append(fixtures::pvrV2Header(1, 1, 0x19, 17 * 32, 0), Bytes(17 * 32, 1))},
        {"version 2 sides of 4 billion", fixtures::append(fixtures::pvrV2Header(0xFFFFFFFF, 0xFFFFFFFF, 0x12, 64, 0),
                                                          Bytes(64, 1))},
        {"version 3 sides of 4 billion", fixtures::append(fixtures::pvrV3Header(0xFFFFFFFF, 0xFFFFFFFF, rgba, 1, 0),
                                                          Bytes(64, 1))},
        {"version 2 zero width with data", fixtures::append(fixtures::pvrV2Header(0, 4, 0x12, 64, 0), Bytes(64, 1))},
    };
    ZTPVRInfo info;
    // Both unpatched files must parse first, or the refusals below would prove nothing about the
    // patched fields.
    ASSERT_TRUE(unpackPVRData(v2Good.data(), v2Good.size(), info));
    ASSERT_TRUE(unpackPVRData(v3Good.data(), v3Good.size(), info));
    for (const Case& c : cases) {
        // Fills the record again before each case, so that the checks for empty fields show it was
        // cleared and not merely left untouched.
        ASSERT_TRUE(unpackPVRData(v3Good.data(), v3Good.size(), info));
        EXPECT_FALSE(unpackPVRData(c.file.data(), c.file.size(), info)) << c.name;
        // Nothing of a failed parse is left behind, nor of the one before it.
        EXPECT_EQ(info.numberOfMipmaps, 0u) << c.name;
        EXPECT_EQ(info.pixelFormatInfo, nullptr) << c.name;
        EXPECT_EQ(info.width, 0u) << c.name;
    }
    // Null with length 0 must be refused without being read.
    EXPECT_FALSE(unpackPVRData(nullptr, 0, info));
}

// Every cut of a good file is refused; under the address sanitizer this also
// shows that no parse reads past the end of what it was given.
TEST(PVR, RefusesEveryTruncation) {
    std::vector<PVRCase> cases = v2Cases();
    for (PVRCase& c : v3Cases()) cases.push_back(std::move(c));
    for (const PVRCase& c : cases) {
        // The work grows with the square of the file size, one copy per cut. This leaves out the
        // two 256x256 PVRTC4 files and the 256x128 RGBA8888 one.
        if (c.file.size() > 5000) continue;
        // Stops at the end of the declared data, not of the file: cutting only the trailing bytes
        // of the L8 case leaves a valid file.
        const std::size_t end = c.firstLevel + sum(c.expected.levels);
        for (std::size_t cut = 0; cut < end; ++cut) {
            // An exact copy on the heap, so that any read past it is caught.
            const Bytes prefix(c.file.begin(), c.file.begin() + static_cast<long>(cut));
            ZTPVRInfo info;
            ASSERT_FALSE(unpackPVRData(prefix.data(), prefix.size(), info)) << c.name << " cut " << cut;
        }
    }
}

// The texture files as they are shipped: plain, in a ZTZ container, or gzip,
// chosen by the lower-case form of the name.
TEST(ReadPVRFile, ReadsPlainZtzAndGzipFilesByName) {
    TempFolder folder;
    const std::vector<PVRCase> v2s = v2Cases();
    const std::vector<PVRCase> v3s = v3Cases();
    // The picks are positions in the tables: RGBA8888 with 15 bytes of metadata, PVRTC4 with nine
    // levels, version 2 RGB565 and version 3 RGB565. The pointers hold as long as the two vectors
    // above are unchanged.
    const PVRCase* files[] = {&v3s[0], &v2s[9], &v2s[1], &v3s[4]};

    for (const PVRCase* c : files) {
        SCOPED_TRACE(c->name);
        const Bytes gz = fixtures::gzipStream(c->file);
        const struct {
            std::string name;
            Bytes bytes;
        } stored[] = {
            {"bg.pvr", c->file},
            {"stage_SceneSheet-hd.pvr.ztz", fixtures::ztz(c->file)},
            {"bg.pvr.gz", gz},
            {"BG.PVR.GZ", gz},
            {"BG.PVR.ZTZ", fixtures::ztz(c->file)},
        };
        // Each file is written just before it is read. Where the file system ignores case,
        // "BG.PVR.GZ" replaces "bg.pvr.gz", and neither result changes.
        for (const auto& s : stored) {
            SCOPED_TRACE(s.name);
            const std::string path = folder.at(s.name);
            fixtures::writeFile(path, s.bytes);
            ZTPVRFile pvr;
            ASSERT_TRUE(readPVRFile(path, pvr));
            EXPECT_EQ(pvr.data, c->file);
            // The base is the record's own buffer, not the case's file, so the levels must point
            // into the unpacked bytes the record owns.
            expectLevels(*c, pvr.info, pvr.data.data());
            EXPECT_EQ(pvr.info.pixelFormatInfo, &ztPVRFormatInfo(c->expected.row));

            // The levels stay with the bytes when the record moves.
            ZTPVRFile moved = std::move(pvr);
            // Moving a std::vector hands over its heap buffer, so addresses taken before the move
            // still match the new owner's data. Had the move copied the bytes, they would not.
            expectLevels(*c, moved.info, moved.data.data());
        }
    }

    // A name that does not say "ztz" reads the container as a plain file, which is no PVR.
    fixtures::writeFile(folder.at("wrong.pvr"), fixtures::ztz(v3s[0].file));
    ZTPVRFile pvr;
    EXPECT_FALSE(readPVRFile(folder.at("wrong.pvr"), pvr));
    // The file could be read and only its parse failed, yet its bytes must not stay in the record.
    EXPECT_TRUE(pvr.data.empty());
    EXPECT_EQ(pvr.info.numberOfMipmaps, 0u);
    EXPECT_FALSE(readPVRFile(folder.at("missing.pvr.ztz"), pvr));
}

TEST(ReadPVRFile, RefusesDamagedContainers) {
    TempFolder folder;
    // Copied by value, since the vector it comes from is gone after this statement. It holds a
    // single level of 256 * 128 * 4 = 131072 bytes, so one missing byte is enough to make it too
    // short.
    const PVRCase c = v3Cases()[0];
    ZTPVRFile pvr;

    // The container holds a PVR file cut short: the ZTZ header agrees with it,
    // the PVR header does not.
    const Bytes cutPVR(c.file.begin(), c.file.end() - 1);
    fixtures::writeFile(folder.at("cut.pvr.ztz"), fixtures::ztz(cutPVR));
    EXPECT_FALSE(readPVRFile(folder.at("cut.pvr.ztz"), pvr));

    // The container itself is cut short.
    const Bytes container = fixtures::ztz(c.file);
    fixtures::writeFile(folder.at("short.pvr.ztz"), Bytes(container.begin(), container.end() - 3));
    EXPECT_FALSE(readPVRFile(folder.at("short.pvr.ztz"), pvr));

    const Bytes gz = fixtures::gzipStream(c.file);
    // A gzip stream ends in an eight-byte trailer with checksum and length. Losing three bytes
    // damages only that, so the file must be refused although its compressed data is whole.
    fixtures::writeFile(folder.at("short.pvr.gz"), Bytes(gz.begin(), gz.end() - 3));
    EXPECT_FALSE(readPVRFile(folder.at("short.pvr.gz"), pvr));
    // The record was passed to all three failed reads, and none of them may leave bytes in it.
    EXPECT_TRUE(pvr.data.empty());
}
