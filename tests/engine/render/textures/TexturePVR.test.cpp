/*
 * Builds PVR files in memory, writes them to a temporary folder and loads them twice over: with
 * the reader class alone, to look at levels, flags and GL names, and as a full texture, to draw it
 * and compare the pixels. A table gives for each uncompressed format its code in both header
 * versions and a function that works out the expected colour. Further tests cover mipmaps,
 * premultiplied alpha, who deletes the GL texture, damaged files, file URLs and PVRTC decoding.
 * The class-wide premultiplication flag is shared state, so the fixture restores it after each
 * test.
 */
#include "engine/render/textures/ZTTexturePVR.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/engine/render/Texture2DDrawFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using fixtures::Bytes;
using texturetest::expand;
using texturetest::firstDifference;

// One uncompressed format: its codes in both versions and what a pixel of it draws as.
struct Format {
    const char* name;
    // Goes into the header of a version 2 file; the version 3 code below describes the same layout
    // by its channel names and bit counts.
    std::uint32_t v2Code;
    std::uint64_t v3Code;
    unsigned bytesPerPixel;
    // What the engine reports after loading, which need not match the file's channel order:
    // BGRA8888 is reported as RGBA8888.
    ztPixelFormat engineFormat;
    // Turns the bytes of one pixel, as they stand in the file, into the four RGBA bytes expected
    // on the surface.
    void (*draws)(const unsigned char* pixel, std::uint8_t out[4]);
};

// The low byte comes first: the bytes 0x34 0x12 give 0x1234. Built from single bytes, so neither
// alignment nor the machine's byte order matters.
unsigned le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
// Values are cut to a byte without a check, so callers pass 0 to 255.
void set(std::uint8_t out[4], int r, int g, int b, int a) {
    out[0] = std::uint8_t(r), out[1] = std::uint8_t(g), out[2] = std::uint8_t(b), out[3] = std::uint8_t(a);
}

// Formats without alpha are expected to draw opaque, A8 as black with the stored alpha, and the
// grey formats with one value in all three colours. BGRA8888 swaps its first and third byte.
const Format kFormats[] = {
    {"RGBA8888", 0x12, fixtures::v3Channels("rgba", {8, 8, 8, 8}), 4, kZTPixelFormatRGBA8888,
     [](const unsigned char* p, std::uint8_t o[4]) { set(o, p[0], p[1], p[2], p[3]); }},
    {"BGRA8888", 0x1A, fixtures::v3Channels("bgra", {8, 8, 8, 8}), 4, kZTPixelFormatRGBA8888,
     [](const unsigned char* p, std::uint8_t o[4]) { set(o, p[2], p[1], p[0], p[3]); }},
    {"RGBA4444", 0x10, fixtures::v3Channels("rgba", {4, 4, 4, 4}), 2, kZTPixelFormatRGBA4444,
     [](const unsigned char* p, std::uint8_t o[4]) {
         // Red sits in the top four bits: 0x1234 splits into 1, 2, 3 and 4 before each is widened
         // to eight bits.
         const unsigned v = le16(p);
         set(o, expand(v >> 12, 4), expand((v >> 8) & 15, 4), expand((v >> 4) & 15, 4), expand(v & 15, 4));
     }},
    {"RGBA5551", 0x11, fixtures::v3Channels("rgba", {5, 5, 5, 1}), 2, kZTPixelFormatRGB5A1,
     [](const unsigned char* p, std::uint8_t o[4]) {
         // Five bits each from bit 11, 6 and 1, with alpha in bit 0. For example 0xF801 gives red
         // 31, green 0, blue 0 and alpha 255.
         const unsigned v = le16(p);
         set(o, expand(v >> 11, 5), expand((v >> 6) & 31, 5), expand((v >> 1) & 31, 5), (v & 1) ? 255 : 0);
     }},
    {"RGB565", 0x13, fixtures::v3Channels("rgb", {5, 6, 5}), 2, kZTPixelFormatRGB565,
     [](const unsigned char* p, std::uint8_t o[4]) {
         // Green has six bits, so its mask is 63: 0x07E0 gives red 0, green 63 and blue 0.
         const unsigned v = le16(p);
         set(o, expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5), 255);
     }},
    {"RGB888", 0x15, fixtures::v3Channels("rgb", {8, 8, 8}), 3, kZTPixelFormatRGB888,
     [](const unsigned char* p, std::uint8_t o[4]) { set(o, p[0], p[1], p[2], 255); }},
    {"A8", 0x1B, fixtures::v3Channels("a", {8}), 1, kZTPixelFormatA8,
     [](const unsigned char* p, std::uint8_t o[4]) { set(o, 0, 0, 0, p[0]); }},
    {"L8", 0x16, fixtures::v3Channels("l", {8}), 1, kZTPixelFormatI8,
     [](const unsigned char* p, std::uint8_t o[4]) { set(o, p[0], p[0], p[0], 255); }},
    {"LA88", 0x17, fixtures::v3Channels("la", {8, 8}), 2, kZTPixelFormatAI88,
     [](const unsigned char* p, std::uint8_t o[4]) { set(o, p[0], p[0], p[0], p[1]); }},
};

// The wrapping around the PVR bytes. fileName() and wrap() both switch on it and have to agree,
// because the loader is given a name and bytes that belong together.
enum class Container { Plain, ZTZ, Gzip };

// The gzip name ends in upper case on purpose, so the loader also has to accept the suffix in that
// form.
std::string fileName(Container container) {
    switch (container) {
        case Container::ZTZ: return "stage.pvr.ztz";
        case Container::Gzip: return "stage.pvr.GZ";
        default: return "stage.pvr";
    }
}

Bytes wrap(const Bytes& pvr, Container container) {
    switch (container) {
        case Container::ZTZ: return fixtures::ztz(pvr);
        case Container::Gzip: return fixtures::gzipStream(pvr);
        default: return pvr;
    }
}

// The colour words of PVRTC blocks whose colours A and B are both the given
// opaque colour (5 bits each of red and green): every pixel decodes to it.
std::uint32_t pvrtcSolid(unsigned red5, unsigned green5) {
    // A takes the lower half of the word and B the upper, each with its top bit set for opaque and
    // blue left at 0. Full red (31, 0) gives 0xFC00 in both halves, so 0xFC00FC00; full green (0,
    // 31) gives 0x83E083E0.
    const std::uint32_t a = 0x8000u | (red5 << 10) | (green5 << 5);
    const std::uint32_t b = 0x80000000u | (red5 << 26) | (green5 << 21);
    return a | b;
}

// Each block takes 8 bytes, the modulation word first and the colour word after it, so four blocks
// make 32 bytes. All blocks are alike, so the order in which PVRTC stores them does not matter
// here.
Bytes pvrtcLevel(std::size_t blocks, std::uint32_t colourWord) {
    Bytes out(blocks * 8, 0);
    for (std::size_t i = 0; i < blocks; ++i) {
        fixtures::putLittleEndian32(out, i * 8, 0x5A5AA5A5u);  // any modulation: A equals B
        fixtures::putLittleEndian32(out, i * 8 + 4, colourWord);
    }
    return out;
}

// Builds on the drawing fixture, whose set-up runs first and whose tear-down runs last, and adds a
// folder for the files and the saved premultiplication flag.
class TexturePVRTest : public texturetest::TextureDrawTest {
protected:
    void SetUp() override {
        TextureDrawTest::SetUp();
        savedFlag_ = ZTTexture2D::PVRImagesHavePremultipliedAlpha();
    }
    void TearDown() override {
        ZTTexture2D::PVRImagesHavePremultipliedAlpha(savedFlag_);
        TextureDrawTest::TearDown();
    }

    // Returns the full path to load from. Several tests write the same name again in a loop and
    // count on the new bytes replacing the old.
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_.at(name);
        fixtures::writeFile(path, bytes);
        return path;
    }

    // Loads through the texture class and makes the result ready to draw. A refused file gives a
    // null Ref, which is passed on for the caller to check.
    static Ref<ZTTexture2D> load(const std::string& path) {
        Ref<ZTTexture2D> texture =
            ztMake<ZTTexture2D>(ZT_INIT(initWithPVRFile, path));
        // PVR textures come without a program; sprites bring theirs.
        if (texture) {
            EXPECT_EQ(texture->shaderProgram(), nullptr);
            texture->setShaderProgram(ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTexture));
        }
        return texture;
    }

    // Stops at the reader, which exposes what the texture class does not, such as the number of
    // levels and the format in the file.
    static Ref<ZTTexturePVR> loadPVR(const std::string& path) {
        return ztMake<ZTTexturePVR>(ZT_INIT(initWithContentsOfFile, path));
    }

    // Binds through the engine's own state call and not plain glBindTexture, so the engine's idea
    // of the bound texture stays right. The texture remains bound afterwards.
    static GLint minFilterOf(GLuint name) {
        glStateBindTexture(name);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        return value;
    }

    TempFolder folder_;
    bool savedFlag_ = false;
};

TEST_F(TexturePVRTest, EveryUncompressedFormatInEveryContainerDrawsBackExactly) {
    // Depends on the GL at hand, so the BGRA8888 row expects either a drawn texture or a refusal.
    const bool bgra = ZTConfiguration::sharedConfiguration()->supportsBGRA8888();
    for (const Format& format : kFormats) {
        for (int version : {2, 3}) {
            for (Container container : {Container::Plain, Container::ZTZ, Container::Gzip}) {
                SCOPED_TRACE(fmt::format("{} v{} {}", format.name, version, fileName(container)));
                // Version 2 needs no power of two here (the device has NPOT); 5x3 checks rows of odd length.
                const unsigned width = version == 2 ? 4 : 5, height = version == 2 ? 4 : 3;
                // At 5 x 3 an RGB888 row has 15 bytes, no multiple of 4. With GL's default row
                // alignment of 4 the upload would skip bytes after each row and shift the rows
                // below.
                const Bytes data = fixtures::pattern(std::size_t(width) * height * format.bytesPerPixel, width + version);
                // The version 3 header carries 7 bytes of metadata, so pixels read from a fixed
                // offset behind the header would come out wrong.
                const Bytes header =
                    version == 2 ? fixtures::pvrV2Header(width, height, format.v2Code, std::uint32_t(data.size()), 0)
                                 : fixtures::pvrV3Header(width, height, format.v3Code, 1, 7);
                // The header is joined to the data before wrapping, so in the two packed
                // containers the header is packed as well.
                const std::string path = write(fileName(container), wrap(fixtures::append(header, data), container));

                Ref<ZTTexture2D> texture = load(path);
                if (format.v2Code == 0x1A && !bgra) {
                    EXPECT_FALSE(texture) << "BGRA8888 without the extension is refused";
                    // There is no texture to look at in this case, so the loop goes on to the next
                    // container.
                    continue;
                }
                ASSERT_TRUE(texture);
                EXPECT_EQ(texture->pixelFormat(), format.engineFormat);
                EXPECT_EQ(texture->pixelsWide(), width);
                EXPECT_EQ(texture->pixelsHigh(), height);
                EXPECT_EQ(texture->contentSizeInPixels(), (CGSize{float(width), float(height)}));
                // The picture fills the whole texture even at 5 x 3: it is not padded to a power
                // of two.
                EXPECT_EQ(texture->maxS(), 1.0f);
                EXPECT_EQ(texture->maxT(), 1.0f);

                // Worked out from the file's own bytes by the table's function, four bytes a pixel
                // whatever the size of a pixel in the file.
                texturetest::Bytes expected(std::size_t(width) * height * 4);
                for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
                    format.draws(data.data() + i * format.bytesPerPixel, expected.data() + i * 4);
                EXPECT_EQ(firstDifference(drawAndRead(texture.get()), expected, int(width), 1), "");
            }
        }
    }
}

TEST_F(TexturePVRTest, EveryMipmapLevelIsUploaded) {
    // 8x8 RGBA8888 with four levels, each one colour of its own.
    const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    Bytes file = fixtures::pvrV3Header(8, 8, fixtures::v3Channels("rgba", {8, 8, 8, 8}), 4, 0);
    // Levels are written from the largest down with sides 8, 4, 2 and 1, so 64 + 16 + 4 + 1 = 85
    // pixels or 340 bytes follow the header.
    for (unsigned level = 0, side = 8; level < 4; ++level, side /= 2)
        for (unsigned i = 0; i < side * side; ++i) file.insert(file.end(), colours[level], colours[level] + 4);
    const std::string path = write("levels.pvr", file);

    Ref<ZTTexturePVR> pvr = loadPVR(path);
    ASSERT_TRUE(pvr);
    EXPECT_EQ(pvr->numberOfMipmaps(), 4u);
    // With several levels the filter chosen at loading picks the nearest level and smooths within
    // it.
    EXPECT_EQ(minFilterOf(pvr->name()), GL_LINEAR_MIPMAP_NEAREST);

    Ref<ZTTexture2D> texture = load(path);
    ASSERT_TRUE(texture);
    texture->setAliasTexParameters();  // nearest level, since the texture has mipmaps
    EXPECT_EQ(minFilterOf(texture->name()), GL_NEAREST_MIPMAP_NEAREST);
    // Drawn at exactly its own size, each level is the nearest match: a quad of side 8 shows level
    // 0, 4 shows level 1, 2 shows level 2 and 1 shows level 3.
    for (unsigned level = 0, side = 8; level < 4; ++level, side /= 2) {
        clear();
        texture->drawInRect(CGRect{{0, 0}, {float(side), float(side)}});
        // One pixel is enough, since a level has a single colour and no two levels share one.
        const texturetest::Bytes pixel = read(0, 0, 1, 1);
        EXPECT_TRUE(std::equal(pixel.begin(), pixel.end(), colours[level])) << "level " << level;
    }
}

TEST_F(TexturePVRTest, OneLevelFiltersLinearly) {
    // The 256x128 RGBA8888 file with 15 bytes of metadata.
    const Bytes data = fixtures::pattern(256 * 128 * 4);
    const std::string path =
        write("one.pvr", fixtures::append(fixtures::pvrV3Header(256, 128, fixtures::v3Channels("rgba", {8, 8, 8, 8}), 1, 15), data));
    Ref<ZTTexturePVR> pvr = loadPVR(path);
    ASSERT_TRUE(pvr);
    EXPECT_EQ(pvr->numberOfMipmaps(), 1u);
    EXPECT_EQ(pvr->width(), 256u);
    EXPECT_EQ(pvr->height(), 128u);
    // A mipmap filter would be wrong here: GL treats a texture without its smaller levels as
    // incomplete under such a filter and samples it as black.
    EXPECT_EQ(minFilterOf(pvr->name()), GL_LINEAR);
}

TEST_F(TexturePVRTest, PremultiplicationComesFromVersion3FilesOrTheClassWideFlag) {
    // The file's flags are used for version 3 alone. The class flag is set for each case, and the
    // last field is the expected outcome.
    struct Case {
        const char* name;
        int version;
        std::uint32_t v3Flags;
        bool classFlag;
        bool premultiplied;
    };
    const Case cases[] = {
        {"v2 follows the flag (YES)", 2, 0, true, true},
        {"v2 follows the flag (NO)", 2, 0, false, false},
        {"v3 with bit 0x02", 3, 0x02, false, true},
        {"v3 without it, despite the flag", 3, 0, true, false},
    };
    const Bytes data = fixtures::pattern(4 * 4 * 4);
    for (const Case& c : cases) {
        // Set before loading in each case, as the value left by the previous case would otherwise
        // still apply.
        ZTTexture2D::PVRImagesHavePremultipliedAlpha(c.classFlag);
        const Bytes header = c.version == 2
                                 ? fixtures::pvrV2Header(4, 4, 0x12, std::uint32_t(data.size()), 0xFF000000u)
                                 : fixtures::pvrV3Header(4, 4, fixtures::v3Channels("rgba", {8, 8, 8, 8}), 1, 0, c.v3Flags);
        const std::string path = write("p.pvr", fixtures::append(header, data));
        Ref<ZTTexturePVR> pvr = loadPVR(path);
        ASSERT_TRUE(pvr) << c.name;
        // True when the file itself decides, which holds for version 3 even if its bit is not set;
        // that is how the fourth case overrules the class flag.
        EXPECT_EQ(pvr->forcePremultipliedAlpha(), c.version == 3) << c.name;
        Ref<ZTTexture2D> texture = load(path);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied) << c.name;
    }
}

TEST_F(TexturePVRTest, RetainNameDecidesWhoDeletesTheGLTexture) {
    const Bytes data = fixtures::pattern(2 * 2 * 4);
    // The 16 in the header is the length of the level data, 2 x 2 pixels of 4 bytes.
    const std::string path = write("r.pvr", fixtures::append(fixtures::pvrV2Header(2, 2, 0x12, 16, 0), data));
    for (bool retain : {false, true}) {
        Ref<ZTTexturePVR> pvr = ztMake<ZTTexturePVR>(ZT_INIT(initWithContentsOfFile, path));
        ASSERT_TRUE(pvr);
        // Copied before the reader goes away, since the GL name is all that can be asked about
        // afterwards.
        const GLuint name = pvr->name();
        ASSERT_NE(name, 0u);
        // The setting takes effect when the reader is destroyed: false deletes the GL texture with
        // it, true leaves the texture to whoever has taken the name.
        pvr->setRetainName(retain);
        pvr.reset();
        EXPECT_EQ(glIsTexture(name) == GL_TRUE, retain) << "retainName " << retain;
        // With the name retained nobody else owns the texture, so the test has to delete it or it
        // would leak.
        if (retain) glStateDeleteTexture(name);
    }
    // The texture made from it owns the GL texture and deletes it.
    GLuint name = 0;
    {
        // The texture must still exist inside this scope although the reader that made it is not
        // held here, and must be gone once the Ref leaves the scope.
        Ref<ZTTexture2D> texture = load(path);
        ASSERT_TRUE(texture);
        name = texture->name();
        EXPECT_EQ(glIsTexture(name), GL_TRUE);
    }
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

TEST_F(TexturePVRTest, FileWithoutLevelDataGivesNoGLTexture) {
    // The header announces 0 bytes of data for 8 x 8 pixels. Loading still succeeds and takes the
    // size from the header, so a non-null texture does not guarantee a GL name.
    const std::string path = write("empty.pvr", fixtures::pvrV2Header(8, 8, 0x12, 0, 0));
    Ref<ZTTexture2D> texture = load(path);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->name(), 0u);
    EXPECT_EQ(texture->pixelsWide(), 8u);
}

TEST_F(TexturePVRTest, DamagedFilesGiveNothing) {
    const Bytes level = fixtures::pattern(4 * 4 * 4);
    // An intact file to damage below; the 64 is the length of its single level, 4 x 4 x 4.
    const Bytes v2 = fixtures::append(fixtures::pvrV2Header(4, 4, 0x12, 64, 0), level);
    const Bytes v3 = fixtures::append(fixtures::pvrV3Header(4, 4, fixtures::v3Channels("rgba", {8, 8, 8, 8}), 1, 0), level);
    struct Case {
        const char* name;
        std::string file;
        Bytes bytes;
    };
    Bytes v3LongMetadata = v3;
    // Offset 48 is the metadata length. Added to the 52 bytes of the header it goes past the
    // largest signed 32-bit number, so the check must not depend on such a sum.
    fixtures::putLittleEndian32(v3LongMetadata, 48, 0x7FFFFFF0u);
    Bytes v3ManyLevels = v3;
    // Offset 44 is the number of levels; a 4 x 4 picture has three at most, with sides 4, 2 and 1.
    fixtures::putLittleEndian32(v3ManyLevels, 44, 17);
    Bytes v2LongData = v2;
    // Offset 20 is the data length. In 32 bits 0xFFFFFFFF + 52 wraps round to 51, which would seem
    // to fit in the file.
    fixtures::putLittleEndian32(v2LongData, 20, 0xFFFFFFFFu);
    Bytes unknownFormat = v2;
    // Offset 16 holds the pixel type of a version 2 file, replaced here by a code that the format
    // table does not list.
    fixtures::putLittleEndian32(unknownFormat, 16, 0x14);
    Bytes ztzVersion3 = fixtures::ztz(v2, 0, 3);
    const Bytes ztzWhole = fixtures::ztz(v2);
    Bytes gzipCut = fixtures::gzipStream(v2);
    gzipCut.resize(gzipCut.size() / 2);
    // A version 2 header has 52 bytes, so 51 is one too few. The files with a short level keep 63
    // of their 64 bytes, the narrowest miss.
    const Case cases[] = {
        {"empty", "a.pvr", {}},
        {"header cut short", "b.pvr", Bytes(v2.begin(), v2.begin() + 51)},
        {"level cut short", "c.pvr", Bytes(v2.begin(), v2.end() - 1)},
        {"v3 level cut short", "d.pvr", Bytes(v3.begin(), v3.end() - 1)},
        {"v2 data length past the end", "e.pvr", v2LongData},
        {"v3 metadata past the end", "f.pvr", v3LongMetadata},
        {"v3 with 17 levels", "g.pvr", v3ManyLevels},
        {"unknown v2 pixel type", "h.pvr", unknownFormat},
        {"ZTZ of version 3", "i.pvr.ztz", ztzVersion3},
        {"ZTZ with a body cut short", "j.pvr.ztz", Bytes(ztzWhole.begin(), ztzWhole.end() - 4)},
        {"gzip cut short", "k.pvr.gz", gzipCut},
    };
    // Both ways in must refuse each file, so that a failure in the reader is not turned into an
    // empty texture one layer up.
    for (const Case& c : cases) {
        const std::string path = write(c.file, c.bytes);
        EXPECT_FALSE(loadPVR(path)) << c.name;
        EXPECT_FALSE(load(path)) << c.name;
    }
    EXPECT_FALSE(load(folder_.at("missing.pvr")));
    EXPECT_FALSE(Ref<ZTTexturePVR>(ZTTexturePVR::pvrTextureWithContentsOfURL("http://example.invalid/a.pvr")));
}

TEST_F(TexturePVRTest, FileURLsReadTheirPath) {
    const Bytes data = fixtures::pattern(2 * 2 * 4);
    // The space in the file name has to be written as %20 in a URL, so the loads below succeed
    // only if the path is unescaped.
    const std::string path = write("u r.pvr", fixtures::append(fixtures::pvrV2Header(2, 2, 0x12, 16, 0), data));
    const std::string escaped = folder_.path() + "/u%20r.pvr";
    // An empty host and "localhost" both mean this machine.
    for (const std::string& url : {"file://" + escaped, "file://localhost" + escaped}) {
        Ref<ZTTexturePVR> pvr =
            ztMake<ZTTexturePVR>(ZT_INIT(initWithContentsOfURL, url));
        EXPECT_TRUE(pvr) << url;
    }
    // The file is there and loads through the URLs above, so it is this way of writing the URL
    // that gets refused.
    EXPECT_FALSE(ztMake<ZTTexturePVR>(ZT_INIT(initWithContentsOfURL, std::string("file:" + path))));
}

TEST_F(TexturePVRTest, PVRTCIsDecodedWhenTheGLCannotSampleIt) {
    // With hardware support the texture could stay compressed, and the checks for RGBA8888 below
    // would not apply.
    if (ZTConfiguration::sharedConfiguration()->supportsPVRTC()) GTEST_SKIP() << "this GL samples PVRTC itself";
    struct Case {
        const char* name;
        Bytes file;
        unsigned width, height, levels;
        ztPixelFormat fileFormat;
    };
    // Red is the colour expected when a file is drawn at full size; green marks the one level that
    // has to be told apart.
    const std::uint32_t red = pvrtcSolid(31, 0), green = pvrtcSolid(0, 31);
    // 4 bpp, 8x8 with its four levels (each of 2x2 blocks at least); level 1 green.
    const Bytes v2Levels = fixtures::append(fixtures::append(pvrtcLevel(4, red), pvrtcLevel(4, green)),
                                            fixtures::append(pvrtcLevel(4, red), pvrtcLevel(4, red)));
    // Each of the four levels holds 4 blocks of 8 bytes, so 4 x 32 = 128 bytes follow the header.
    const Bytes v2 = fixtures::append(fixtures::pvrV2Header(8, 8, 0x19, std::uint32_t(v2Levels.size()), 0xFF), v2Levels);
    // 2 bpp RGB, 16x8: 2x2 blocks of 8x4 pixels, one level.
    const Bytes v3 = fixtures::append(fixtures::pvrV3Header(16, 8, 0, 1, 4), pvrtcLevel(4, red));
    const Case cases[] = {
        {"PVRTC4 v2, four levels", v2, 8, 8, 4, kZTPixelFormatPVRTC4},
        {"PVRTC2 v3 in ZTZ", fixtures::ztz(v3), 16, 8, 1, kZTPixelFormatPVRTC2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapped file starts with 'Z' and the plain one does not, which decides the suffix
        // the loader gets to see.
        const std::string path = write(c.file.size() > 4 && c.file[0] == 'Z' ? "t.pvr.ztz" : "t.pvr", c.file);
        Ref<ZTTexturePVR> pvr = loadPVR(path);
        ASSERT_TRUE(pvr);
        EXPECT_EQ(pvr->numberOfMipmaps(), c.levels);
        // The reader keeps two formats apart: the one stored in the file here and the one uploaded
        // to GL in the next check.
        EXPECT_EQ(pvr->pixelFormatInfo()->ztFormat, c.fileFormat);
        EXPECT_EQ(pvr->format(), kZTPixelFormatRGBA8888);  // what the GL texture holds

        Ref<ZTTexture2D> texture = load(path);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->pixelFormat(), kZTPixelFormatRGBA8888);
        texturetest::Bytes expected;
        for (unsigned i = 0; i < c.width * c.height; ++i) expected.insert(expected.end(), {255, 0, 0, 255});
        EXPECT_EQ(firstDifference(drawAndRead(texture.get()), expected, int(c.width)), "");
        // Only the first file has more than one level to choose from. Drawn at half size it must
        // show green, which proves that the smaller levels were decoded too and did not just
        // repeat the first.
        if (c.levels == 4) {
            clear();
            texture->drawInRect(CGRect{{0, 0}, {4, 4}});  // nearest mipmap: level 1
            EXPECT_EQ(read(0, 0, 1, 1), (texturetest::Bytes{0, 255, 0, 255}));
        }
    }
    // A level shorter than the decoder needs cannot be: the reader refuses it first.
    Bytes shortLevel = v2;
    // Cuts off one block, leaving 120 of the 128 bytes that the header announces.
    shortLevel.resize(shortLevel.size() - 8);
    EXPECT_FALSE(load(write("short.pvr", shortLevel)));
}

}  // namespace
