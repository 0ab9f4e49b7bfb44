/*
 * Exercises the JPEG encoder and decoder through round trips and through deliberately broken
 * input. Generated smooth pictures are encoded, decoded and compared within a tolerance, since
 * JPEG is lossy and stores no alpha. The refusal tests start from a valid stream and shorten it or
 * patch header bytes at known offsets. A refused decode must report failure and leave the caller's
 * image as it was.
 */
#include "platform/image/JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

using platform::RGBAImage;
using Bytes = std::vector<std::uint8_t>;

// Smooth colours, which JPEG keeps close.
RGBAImage smoothImage(int w, int h) {
    RGBAImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            // Dividing by the side keeps each ramp within a byte at any size: at width 64 the last
            // column is 63 * 255 / 64 = 251. Blue falls from 200 and stays above 100.
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t(200 - (x + y) * 100 / (w + h));
            p[3] = std::uint8_t(x * 17);  // dropped by the encoder
        }
    return image;
}

// Alpha is left out because JPEG does not keep it. The loops follow the size of a, so b must be at
// least as large.
int largestChannelError(const RGBAImage& a, const RGBAImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
    return worst;
}

Bytes encoded(const RGBAImage& image, int quality = 95) {
    Bytes bytes;
    EXPECT_TRUE(platform::encodeJPEG(image, quality, bytes));
    return bytes;
}

// The offset of the first start-of-frame marker (0xFFC0 / 0xFFC2).
std::size_t startOfFrame(const Bytes& jpeg) {
    // The search starts after the two-byte start marker, so a real frame is never at 0 and 0 can
    // mean that none was found.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i;
    return 0;
}

TEST(JpegCodec, RoundTripKeepsSizeAndColoursAndIsOpaque) {
    // 13 x 7 does not fill whole 8 x 8 blocks, so the decoder has to crop the padding; 64 x 48
    // fills them exactly.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{64, 48}}) {
        const RGBAImage source = smoothImage(w, h);
        RGBAImage back;
        std::string error;
        const Bytes bytes = encoded(source);
        ASSERT_TRUE(platform::decodeJPEG(bytes.data(), bytes.size(), back, &error)) << error;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        ASSERT_TRUE(back.isValid());
        EXPECT_LE(largestChannelError(source, back), 24) << w << "x" << h;
        // The source alpha varies by column, so 255 everywhere shows that the decoder sets it
        // itself.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(back.at(x, y)[3], 255);
    }
}

TEST(JpegCodec, FileRoundTrip) {
    TempFolder folder;
    const RGBAImage source = smoothImage(20, 10);
    ASSERT_TRUE(platform::writeJPEG(folder.at("a.jpg"), source, 90));
    RGBAImage back;
    ASSERT_TRUE(platform::readJPEG(folder.at("a.jpg"), back));
    EXPECT_EQ(back.width, 20);
    EXPECT_LE(largestChannelError(source, back), 24);
    EXPECT_FALSE(platform::readJPEG(folder.at("missing.jpg"), back));
    // Writing does not create missing folders; it fails.
    EXPECT_FALSE(platform::writeJPEG(folder.at("no/such/folder/a.jpg"), source, 90));
}

TEST(JpegCodec, EveryTruncationIsRefusedAndLeavesTheOutputAlone) {
    const Bytes bytes = encoded(smoothImage(24, 16));
    // The size and fill differ from the encoded 24 x 16 picture, so even a resize before the
    // failure would show.
    RGBAImage untouched(2, 3);
    untouched.pixels.assign(untouched.pixels.size(), 0xAB);
    // Cutting off the end-of-image marker alone still leaves every pixel; any
    // shorter cut loses data and must be refused.
    for (std::size_t length = 0; length + 2 < bytes.size(); ++length) {
        RGBAImage out = untouched;
        EXPECT_FALSE(platform::decodeJPEG(bytes.data(), length, out)) << "length " << length;
        EXPECT_EQ(out.width, 2);
        EXPECT_EQ(out.pixels, untouched.pixels);
    }
}

TEST(JpegCodec, DamagedOrForeignDataIsRefused) {
    const Bytes good = encoded(smoothImage(16, 16));
    const std::size_t sof = startOfFrame(good);
    // Without a frame the offset would be 0, and the patches below would overwrite the start of
    // the stream instead.
    ASSERT_NE(sof, 0u);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Rewrites only the size in the frame header, height before width and high byte first: 9000 is
    // 0x2328, stored as 0x23, 0x28. The compressed data still describes 16 x 16 pixels.
    auto withSize = [&](unsigned w, unsigned h) {
        Bytes b = good;
        b[sof + 5] = std::uint8_t(h >> 8), b[sof + 6] = std::uint8_t(h);
        b[sof + 7] = std::uint8_t(w >> 8), b[sof + 8] = std::uint8_t(w);
        return b;
    };
    Bytes badSegment = good;
    badSegment[5] = 0xFF;  // the first segment's length runs far past the data
    Bytes zeroComponents = good;
    // The component count follows the two sizes in the frame header.
    zeroComponents[sof + 9] = 0;
    // 9000 x 8000 is 72 million pixels although each side fits its 16-bit field, so the limit has
    // to apply to the product.
    const Case cases[] = {
        {"empty", {}},
        {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"start marker only", {0xFF, 0xD8}},
        {"65535 x 65535", withSize(65535, 65535)},
        {"9000 x 8000 (over the pixel limit)", withSize(9000, 8000)},
        {"zero width", withSize(0, 16)},
        {"segment length past the end", badSegment},
        {"no components", zeroComponents},
    };
    for (const Case& c : cases) {
        RGBAImage out;
        std::string error;
        EXPECT_FALSE(platform::decodeJPEG(c.bytes.data(), c.bytes.size(), out, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // A default image is not valid, so this also shows that no half-decoded picture was
        // stored.
        EXPECT_FALSE(out.isValid()) << c.name;
    }
    RGBAImage out;
    // A null pointer is refused even when the length claims 100 bytes.
    EXPECT_FALSE(platform::decodeJPEG(nullptr, 100, out));
    Bytes none;
    // An image without pixels cannot be encoded, and the output stays empty.
    EXPECT_FALSE(platform::encodeJPEG(RGBAImage(), 90, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
