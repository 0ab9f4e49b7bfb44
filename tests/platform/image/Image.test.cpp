/*
 * Checks that encoded bytes and files become an Image according to their content, with the alpha
 * description that suits each format. A small generated picture is encoded as PNG or JPEG, in
 * memory or in a temporary folder, then decoded and compared with its source. Damaged and foreign
 * input must be refused without touching the image passed in. The last test covers the rule that
 * ties an image's sides to its byte count.
 */
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::Image;
using platform::ImageAlphaInfo;
using platform::ImageFileKind;
using platform::RGBAImage;
using Bytes = std::vector<std::uint8_t>;

// Red and green give the column and row, so a shifted or swapped pixel shows: x 4, y 2 gives 120,
// 60, 99. The products fit a byte up to a coordinate of 8 (240); at 9 they would wrap.
RGBAImage sample(int w, int h, std::uint8_t alpha) {
    RGBAImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = std::uint8_t(x * 30), p[1] = std::uint8_t(y * 30), p[2] = 99, p[3] = alpha;
        }
    return image;
}

TEST(Image, DecodesByContentWithTheAlphaInfoOfEachKind) {
    struct Case {
        const char* name;
        Bytes bytes;
        ImageAlphaInfo info;
        // False for JPEG, which is lossy, so its pixels are not compared byte for byte.
        bool exactPixels;
    };
    Bytes withAlpha, opaque, paletteless, jpeg;
    ASSERT_TRUE(platform::encodePNG(sample(5, 3, 128), withAlpha));
    // The source alpha is 0 here, but the opaque encoder drops it, so the decoded pixels must have
    // 255.
    ASSERT_TRUE(platform::encodeOpaquePNG(sample(5, 3, 0), opaque));
    ASSERT_TRUE(platform::encodePNG(sample(5, 3, 255), paletteless));  // an alpha channel, all opaque
    ASSERT_TRUE(platform::encodeJPEG(sample(5, 3, 255), 100, jpeg));
    const Case cases[] = {
        {"PNG with alpha", withAlpha, ImageAlphaInfo::Last, true},
        {"PNG without alpha", opaque, ImageAlphaInfo::None, true},
        {"PNG with an opaque alpha channel", paletteless, ImageAlphaInfo::Last, true},
        {"JPEG", jpeg, ImageAlphaInfo::NoneSkipLast, false},
    };
    for (const Case& c : cases) {
        Image image;
        std::string error;
        ASSERT_TRUE(platform::decodeImage(c.bytes.data(), c.bytes.size(), image, &error)) << c.name << ": " << error;
        EXPECT_TRUE(image.isValid()) << c.name;
        EXPECT_TRUE(image.hasColorSpace()) << c.name;
        EXPECT_EQ(image.width(), 5) << c.name;
        EXPECT_EQ(image.height(), 3) << c.name;
        // The alpha info follows the file's channels and not the pixel values: a PNG whose alpha
        // is 255 throughout still reports Last.
        EXPECT_EQ(image.alphaInfo(), c.info) << c.name;
        EXPECT_EQ(image.bytesPerPixel(), 4) << c.name;
        if (c.exactPixels) {
            // For images with alpha, the first decoded pixel supplies the expected value. Colours
            // must equal the source even at half alpha, so they are not premultiplied.
            const RGBAImage expected = sample(5, 3, c.info == ImageAlphaInfo::None ? 255 : image.pixels()[3]);
            EXPECT_EQ(image.pixels(), expected.pixels) << c.name;
        }
    }
}

TEST(Image, RefusesWhatIsNeitherAndLeavesTheOutputAlone) {
    Bytes png;
    ASSERT_TRUE(platform::encodePNG(sample(4, 4, 1), png));
    // A PNG ends in a 12-byte end chunk, so cutting 20 bytes also damages the chunk before it
    // while the signature stays intact.
    const Bytes truncatedPNG(png.begin(), png.end() - 20);
    const Bytes cases[] = {{}, {0xFF, 0xD8}, {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, truncatedPNG,
                           {0xFF, 0xD8, 0xFF, 0xE0, 0x00}};
    for (const Bytes& bytes : cases) {
        // A one-pixel mask holding 7 serves as a marker: a failed decode must leave both its kind
        // and its byte as they were.
        Image image = Image::mask(1, 1, {7});
        EXPECT_FALSE(platform::decodeImage(bytes.data(), bytes.size(), image)) << bytes.size() << " bytes";
        EXPECT_FALSE(image.hasColorSpace());
        EXPECT_EQ(image.pixels(), Bytes{7});
    }
    EXPECT_EQ(platform::imageFileKind(nullptr, 8), ImageFileKind::Unknown);
    // The PNG signature is eight bytes long, so seven are too few to name the kind.
    EXPECT_EQ(platform::imageFileKind(png.data(), 7), ImageFileKind::Unknown);
    EXPECT_EQ(platform::imageFileKind(png.data(), png.size()), ImageFileKind::PNG);
}

TEST(Image, ReadsFilesByContentNotByName) {
    TempFolder folder;
    ASSERT_TRUE(platform::writeJPEG(folder.at("really-a-jpeg.png"), sample(6, 2, 255), 90));
    Image image;
    ASSERT_TRUE(platform::readImage(folder.at("really-a-jpeg.png"), image));
    EXPECT_EQ(image.alphaInfo(), ImageAlphaInfo::NoneSkipLast);
    EXPECT_EQ(image.width(), 6);
    EXPECT_FALSE(platform::readImage(folder.at("missing.png"), image));
    EXPECT_FALSE(platform::readImage(folder.path(), image));  // a folder
}

TEST(Image, ValidityNeedsPositiveSidesAndExactlyTheirBytes) {
    EXPECT_FALSE(Image().isValid());
    // A mask takes one byte per pixel, 3 x 2 = 6, and a colour image four, 3 x 2 x 4 = 24.
    EXPECT_TRUE(Image::mask(3, 2, Bytes(6)).isValid());
    EXPECT_FALSE(Image::mask(3, 2, Bytes(24)).isValid());
    EXPECT_TRUE(Image::colour(3, 2, ImageAlphaInfo::Last, Bytes(24)).isValid());
    EXPECT_FALSE(Image::colour(3, 2, ImageAlphaInfo::Last, Bytes(23)).isValid());
    EXPECT_FALSE(Image::colour(0, 2, ImageAlphaInfo::Last, Bytes()).isValid());
    // -1 x -2 x 4 is also 8, so the byte count matches and only a check of the sides themselves
    // can refuse this.
    EXPECT_FALSE(Image::colour(-1, -2, ImageAlphaInfo::Last, Bytes(8)).isValid());
}

}  // namespace
