#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/textures/ZTPVRTCDecoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One block: the modulation word, then the colour word, both little-endian.
struct Block {
    std::uint32_t modulation;
    std::uint32_t colour;
};

// Colour A fields (bits 15-1 of the colour word).
std::uint32_t opaqueA(std::uint32_t r5, std::uint32_t g5, std::uint32_t b4) {
    return 0x8000u | r5 << 10 | g5 << 5 | b4 << 1;
}
std::uint32_t translucentA(std::uint32_t a3, std::uint32_t r4, std::uint32_t g4, std::uint32_t b3) {
    return a3 << 12 | r4 << 8 | g4 << 4 | b3 << 1;
}
// Colour B fields (bits 31-16).
std::uint32_t opaqueB(std::uint32_t r5, std::uint32_t g5, std::uint32_t b5) {
    return 0x80000000u | r5 << 26 | g5 << 21 | b5 << 16;
}
std::uint32_t translucentB(std::uint32_t a3, std::uint32_t r4, std::uint32_t g4, std::uint32_t b4) {
    return a3 << 28 | r4 << 24 | g4 << 20 | b4 << 16;
}

// Opaque black A and white B: a pixel's grey level shows its modulation weight.
const std::uint32_t kBlackWhite = opaqueA(0, 0, 0) | opaqueB(31, 31, 31);
constexpr std::uint32_t kModeBit = 1;  // punch-through (4 bpp) or interpolated (2 bpp)

// Grey level of weight w (eighths of B) between black and white.
int grey(int w) { return (255 * w + 4) / 8; }

// Blocks listed in storage order.
Bytes levelOf(const std::vector<Block>& blocks) {
    Bytes out;
    for (const Block& b : blocks) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(b.modulation >> (8 * i)));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(b.colour >> (8 * i)));
    }
    return out;
}

Bytes uniformLevel(std::size_t blockCount, Block block) { return levelOf(std::vector<Block>(blockCount, block)); }

struct PvrtcImage {
    unsigned width = 0;
    unsigned height = 0;
    Bytes rgba;

    const unsigned char* at(unsigned x, unsigned y) const { return &rgba[(y * width + x) * 4]; }
    std::string pixel(unsigned x, unsigned y) const {
        const unsigned char* p = at(x, y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }
};

PvrtcImage decode(const Bytes& data, unsigned width, unsigned height, bool twoBits) {
    PvrtcImage image{width, height, {}};
    EXPECT_TRUE(ztDecodePVRTC(data.data(), data.size(), width, height, twoBits, image.rgba))
        << width << "x" << height << (twoBits ? " 2bpp" : " 4bpp");
    EXPECT_EQ(image.rgba.size(), std::size_t{width} * height * 4);
    return image;
}

std::string rgba(int r, int g, int b, int a) {
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a);
}

// Every pixel of the image must be `expected`.
void expectEverywhere(const PvrtcImage& image, const std::string& expected, const std::string& label) {
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            ASSERT_EQ(image.pixel(x, y), expected) << label << " at " << x << "," << y;
        }
    }
}

// Uniform levels: the blend of equal colours is the colour itself, so modulation 0
// shows colour A and modulation 3 (or bit 1 at 2 bpp) colour B, at every pixel and
// every size, including levels smaller than a block.
TEST(PVRTCDecoder, ColourExpansionOfUniformLevels) {
    struct Case {
        const char* name;
        std::uint32_t colour;
        std::string expectedA;
        std::string expectedB;
    };
    const Case cases[] = {
        // r5 21 -> 173, g5 10 -> 82, b4 9 -> b5 19 -> 156; r5 1 -> 8, g5 16 -> 132, b5 31 -> 255.
        {"opaque A, opaque B", opaqueA(21, 10, 9) | opaqueB(1, 16, 31), rgba(173, 82, 156, 255),
         rgba(8, 132, 255, 255)},
        // a3 5 -> a4 10 -> 170, r4 12 -> 206, g4 3 -> 49, b3 5 -> b5 22 -> 181;
        // a3 7 -> a4 14 -> 238, r4 15 -> 255, g4 8 -> 140, b4 0 -> 0.
        {"translucent A, translucent B", translucentA(5, 12, 3, 5) | translucentB(7, 15, 8, 0),
         rgba(206, 49, 181, 170), rgba(255, 140, 0, 238)},
        {"opaque extremes", opaqueA(31, 31, 15) | opaqueB(0, 0, 0), rgba(255, 255, 255, 255), rgba(0, 0, 0, 255)},
        {"translucent zero", translucentA(0, 0, 0, 0) | translucentB(0, 15, 15, 15), rgba(0, 0, 0, 0),
         rgba(255, 255, 255, 0)},
    };
    struct Size {
        unsigned width, height;
        bool twoBits;
        std::size_t blocks;
    };
    const Size sizes[] = {{1, 1, false, 4}, {8, 8, false, 4},  {32, 32, false, 64}, {64, 16, false, 64},
                          {1, 1, true, 4},  {16, 8, true, 4},  {32, 32, true, 32},  {7, 3, true, 4}};
    for (const Case& c : cases) {
        for (const Size& s : sizes) {
            const std::string label = std::string(c.name) + " " + std::to_string(s.width) + "x" +
                                      std::to_string(s.height) + (s.twoBits ? " 2bpp" : " 4bpp");
            expectEverywhere(decode(uniformLevel(s.blocks, {0x00000000u, c.colour}), s.width, s.height, s.twoBits),
                             c.expectedA, label + " mod 0");
            expectEverywhere(decode(uniformLevel(s.blocks, {0xFFFFFFFFu, c.colour}), s.width, s.height, s.twoBits),
                             c.expectedB, label + " mod all ones");
        }
    }
}

// 4 bpp: two bits per pixel in row order; the mode bit turns value 2 into punch-through.
TEST(PVRTCDecoder, FourBitModulationValues) {
    // Pixel (x, y) holds value x: bits 2k and 2k + 1 belong to pixel k = y * 4 + x.
    const std::uint32_t modulation = 0xE4E4E4E4u;
    struct Case {
        const char* name;
        std::uint32_t modeBit;
        std::string expected[4];
    };
    const Case cases[] = {
        {"standard", 0,
         {rgba(0, 0, 0, 255), rgba(96, 96, 96, 255), rgba(159, 159, 159, 255), rgba(255, 255, 255, 255)}},
        {"punch-through", kModeBit,
         {rgba(0, 0, 0, 255), rgba(128, 128, 128, 255), rgba(0, 0, 0, 0), rgba(255, 255, 255, 255)}},
    };
    for (const Case& c : cases) {
        const PvrtcImage image = decode(uniformLevel(4, {modulation, kBlackWhite | c.modeBit}), 8, 8, false);
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; ++x) {
                EXPECT_EQ(image.pixel(x, y), c.expected[x % 4]) << c.name << " at " << x << "," << y;
            }
        }
    }
    // Punch-through stays transparent black whatever the colours are.
    const PvrtcImage punched =
        decode(uniformLevel(4, {0xAAAAAAAAu, opaqueA(31, 20, 10) | opaqueB(5, 31, 7) | kModeBit}), 8, 8, false);
    expectEverywhere(punched, rgba(0, 0, 0, 0), "punch-through, coloured");
}

// 2 bpp direct: one bit per pixel, rows of eight.
TEST(PVRTCDecoder, TwoBitDirectModulation) {
    const std::uint32_t modulation = 0xA5C30F96u;
    const PvrtcImage image = decode(uniformLevel(4, {modulation, kBlackWhite}), 16, 8, true);
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            const bool set = (modulation >> ((y % 4) * 8 + x % 8)) & 1;
            EXPECT_EQ(image.pixel(x, y), set ? rgba(255, 255, 255, 255) : rgba(0, 0, 0, 255)) << x << "," << y;
        }
    }
}

// Weights (eighths) of one 8 x 4 block of a uniform 2 bpp level, row by row.
using BlockWeights = std::vector<std::vector<int>>;

void expectBlockWeights(const PvrtcImage& image, const BlockWeights& expected, const char* name) {
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const int g = grey(expected[y % 4][x % 8]);
            EXPECT_EQ(image.pixel(x, y), rgba(g, g, g, 255)) << name << " at " << x << "," << y;
        }
    }
}

// 2 bpp interpolated: the checkerboard (x + y even) holds values, the other pixels
// average their neighbours, across block edges too; bit 0 and bit 20 choose how.
TEST(PVRTCDecoder, TwoBitInterpolatedModulation) {
    struct Case {
        const char* name;
        std::uint32_t modulation;
        BlockWeights expected;
    };
    // Stored values: rows 0 and 2 hold 3 (weight 8), rows 1 and 3 hold 0.
    // Between them, rows 0 and 2 have 8 beside and 0 above and below; rows 1 and 3 the opposite.
    const Case cases[] = {
        {"both directions",
         0x00FF00FEu,
         {{8, 4, 8, 4, 8, 4, 8, 4}, {4, 0, 4, 0, 4, 0, 4, 0}, {8, 4, 8, 4, 8, 4, 8, 4}, {4, 0, 4, 0, 4, 0, 4, 0}}},
        {"horizontal",
         0x00EF00FFu,
         {{8, 8, 8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 8, 8, 8, 8}, {0, 0, 0, 0, 0, 0, 0, 0}}},
        {"vertical",
         0x00FF00FFu,
         {{8, 0, 8, 0, 8, 0, 8, 0}, {8, 0, 8, 0, 8, 0, 8, 0}, {8, 0, 8, 0, 8, 0, 8, 0}, {8, 0, 8, 0, 8, 0, 8, 0}}},
        // Every value 2 (weight 5), but the flag bits 0 and 20 belong to the values of
        // pixels (0,0) and (4,2), which copy their high bit down and so read 3 (weight 8).
        // Their neighbours average (8 + 5 + 5 + 5 + 2) / 4 = 6; neighbours of (0,0) wrap into
        // the blocks beside and below.
        {"flag bits as values",
         0xAAAAAAAAu,
         {{8, 6, 5, 5, 5, 5, 5, 6}, {6, 5, 5, 5, 6, 5, 5, 5}, {5, 5, 5, 6, 8, 6, 5, 5}, {6, 5, 5, 5, 6, 5, 5, 5}}},
    };
    for (const Case& c : cases) {
        expectBlockWeights(decode(uniformLevel(4, {c.modulation, kBlackWhite | kModeBit}), 16, 8, true), c.expected,
                           c.name);
    }
}

// An interpolated block reads its neighbours from the blocks beside it even when
// those are in direct mode (and wraps at the level's edge to find them).
TEST(PVRTCDecoder, TwoBitInterpolationReachesIntoDirectBlocks) {
    // Storage order of a 2 x 2 grid: (0,0), (0,1), (1,0), (1,1).
    // Block (0,0): horizontal mode, every stored value 0. The others: direct, all B.
    const Block interpolated{0x00000001u, kBlackWhite | kModeBit};
    const Block direct{0xFFFFFFFFu, kBlackWhite};
    const PvrtcImage image = decode(levelOf({interpolated, direct, direct, direct}), 16, 8, true);
    const BlockWeights expected = {
        {0, 0, 0, 0, 0, 0, 0, 4},  // (7,0): 0 on the left, 8 from block (1,0) on the right
        {4, 0, 0, 0, 0, 0, 0, 0},  // (0,1): 8 from block (1,0) across the left edge
        {0, 0, 0, 0, 0, 0, 0, 4},
        {4, 0, 0, 0, 0, 0, 0, 0},
    };
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            const int g = grey(expected[y][x]);
            EXPECT_EQ(image.pixel(x, y), rgba(g, g, g, 255)) << x << "," << y;
        }
    }
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            if (x < 8 && y < 4) continue;
            EXPECT_EQ(image.pixel(x, y), rgba(255, 255, 255, 255)) << x << "," << y;
        }
    }
}

// Storage order: block k of the data lands at the grid position the table gives,
// for square and rectangular grids. Only block k has modulation B.
TEST(PVRTCDecoder, BlocksAreStoredInMortonOrder) {
    struct Grid {
        unsigned blocksX, blocksY;
        bool twoBits;
        std::vector<std::pair<unsigned, unsigned>> positions;  // (bx, by) of stored block k
    };
    const Grid grids[] = {
        {4, 4, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3},
                       {2, 0}, {2, 1}, {3, 0}, {3, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}},
        {2, 4, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}}},
        {4, 2, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
        {2, 8, true, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3},
                      {0, 4}, {0, 5}, {1, 4}, {1, 5}, {0, 6}, {0, 7}, {1, 6}, {1, 7}}},
    };
    for (const Grid& grid : grids) {
        const unsigned blockWidth = grid.twoBits ? 8 : 4;
        const unsigned width = grid.blocksX * blockWidth, height = grid.blocksY * 4;
        for (std::size_t k = 0; k < grid.positions.size(); ++k) {
            std::vector<Block> blocks(grid.positions.size(), Block{0, kBlackWhite});
            blocks[k].modulation = 0xFFFFFFFFu;
            const PvrtcImage image = decode(levelOf(blocks), width, height, grid.twoBits);
            const auto [bx, by] = grid.positions[k];
            for (unsigned y = 0; y < height; ++y) {
                for (unsigned x = 0; x < width; ++x) {
                    const bool inside = x / blockWidth == bx && y / 4 == by;
                    ASSERT_EQ(image.at(x, y)[0], inside ? 255 : 0)
                        << grid.blocksX << "x" << grid.blocksY << " block " << k << " pixel " << x << "," << y;
                }
            }
        }
    }
}

// Colours blend bilinearly between block centres and wrap at the edges: only block
// (0,0) has red (r5 16); the red of a pixel shows block (0,0)'s share of its blend.
TEST(PVRTCDecoder, ColoursBlendBetweenBlockCentres) {
    struct Case {
        bool twoBits;
        unsigned x, y;
        int red;
    };
    // 4 bpp (share out of 16): 16 -> 132, 12 -> 99, 4 -> 33, 1 -> 8, 0 -> 0.
    // 2 bpp (share out of 32): 32 -> 132, 16 -> 66, 8 -> 33.
    const Case cases[] = {
        {false, 2, 2, 132},  // the block's centre
        {false, 3, 2, 99},   // a quarter of the way to block (1,0)
        {false, 5, 2, 33},   // three quarters of the way
        {false, 6, 2, 0},    // block (1,0)'s centre
        {false, 0, 0, 33},   // wraps: blocks (1,1), (0,1), (1,0) and (0,0) a quarter each
        {false, 4, 4, 33},
        {false, 7, 7, 8},    // a sixteenth: three pixels short of the next centre both ways
        {false, 2, 5, 33},
        {true, 4, 2, 132},
        {true, 0, 2, 66},  // half way to block (1,0), reached by wrapping left
        {true, 8, 2, 66},
        {true, 12, 2, 0},
        {true, 0, 0, 33},
    };
    const Block red{0, opaqueA(16, 0, 0) | opaqueB(0, 0, 0)};
    const Block black{0, opaqueA(0, 0, 0) | opaqueB(0, 0, 0)};
    const Bytes level = levelOf({red, black, black, black});
    for (const Case& c : cases) {
        const PvrtcImage image = decode(level, c.twoBits ? 16 : 8, 8, c.twoBits);
        EXPECT_EQ(image.pixel(c.x, c.y), rgba(c.red, 0, 0, 255))
            << (c.twoBits ? "2bpp " : "4bpp ") << c.x << "," << c.y;
    }
    // A 1 x 1 level is the corner of the 2 x 2 grid: a quarter of each block.
    EXPECT_EQ(decode(level, 1, 1, false).pixel(0, 0), rgba(33, 0, 0, 255));
}

// Levels that cannot be decoded are refused and leave the output as it was.
TEST(PVRTCDecoder, RefusesWhatItCannotDecode) {
    struct Case {
        const char* name;
        std::size_t length;
        unsigned width, height;
        bool twoBits;
    };
    const Case cases[] = {
        {"one byte short, 8x8 4bpp", 31, 8, 8, false},
        {"one byte short, 1x1 (2x2 blocks)", 31, 1, 1, false},
        {"one byte short, 64x32 2bpp", 8 * 8 * 8 - 1, 64, 32, true},
        {"empty", 0, 4, 4, false},
        {"zero width", 4096, 0, 8, false},
        {"zero height", 4096, 8, 0, true},
        {"three blocks across", 4096, 12, 8, false},
        {"five blocks down", 4096, 8, 20, true},
        {"largest sizes", 4096, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {"largest power of two", 4096, 0x80000000u, 0x80000000u, true},
    };
    const Bytes data = uniformLevel(512, {0, kBlackWhite});
    for (const Case& c : cases) {
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(ztDecodePVRTC(data.data(), c.length, c.width, c.height, c.twoBits, out)) << c.name;
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.name;
    }
    Bytes out = {1, 2, 3};
    EXPECT_FALSE(ztDecodePVRTC(nullptr, 0, 8, 8, false, out));
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
    // Exactly enough bytes, with any extra following, are accepted.
    EXPECT_TRUE(ztDecodePVRTC(data.data(), 32, 8, 8, false, out));
    EXPECT_TRUE(ztDecodePVRTC(data.data(), data.size(), 8, 8, false, out));
    EXPECT_EQ(out.size(), 8u * 8 * 4);
}

}  // namespace
