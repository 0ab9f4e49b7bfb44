#include "engine/render/textures/ZTPVRTCDecoder.h"

#include <algorithm>
#include <cstdint>

// Layout of one 64-bit block (two little-endian words):
//   word 0: modulation bits of the block's pixels.
//   word 1: bit 31     colour B opaque flag
//           bits 30-16 colour B: opaque R5 G5 B5, translucent A3 R4 G4 B4
//           bit 15     colour A opaque flag
//           bits 14-1  colour A: opaque R5 G5 B4, translucent A3 R4 G4 B3
//           bit 0      modulation mode
// Each block's colours A and B sit at the block's centre; a pixel's A and B are
// bilinear blends of the four nearest blocks (wrapping at the level's edges),
// and its modulation weight (0..8 eighths) blends between them.
//
// Colours are widened to R5 G5 B5 A4 before blending: a narrower channel repeats
// its top bits below (4 -> 5: x<<1 | x>>3, 3 -> 5: x<<2 | x>>1), a 3-bit alpha
// becomes a<<1 and an opaque colour has alpha 15. After blending, channels widen
// to 8 bits the same way (5 -> 8: x<<3 | x>>2, 4 -> 8: x*17), then
// out = (A * (8 - w) + B * w + 4) / 8.

namespace {

constexpr int kChannels = 4;  // r, g, b, a

// Colours A and B of one block, as R5 G5 B5 A4.
struct BlockColours {
    std::int32_t a[kChannels];
    std::int32_t b[kChannels];
};

// Per-pixel modulation, one byte: the weight of colour B in eighths, or one of
// the markers below.
constexpr std::uint8_t kPunchThrough = 0x80;    // weight 4, alpha forced to 0
constexpr std::uint8_t kFromNeighbours = 0x40;  // 2 bpp: weight still to interpolate
constexpr std::uint8_t kAverageBoth = kFromNeighbours | 0;
constexpr std::uint8_t kAverageHorizontal = kFromNeighbours | 1;
constexpr std::uint8_t kAverageVertical = kFromNeighbours | 2;

constexpr std::uint8_t kStandardWeights[4] = {0, 3, 5, 8};
constexpr std::uint8_t kPunchThroughWeights[4] = {0, 4, kPunchThrough | 4, 8};

bool isPowerOfTwo(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

std::uint32_t readLE32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t widen4To5(std::uint32_t v) { return static_cast<std::int32_t>((v << 1) | (v >> 3)); }
std::int32_t widen3To5(std::uint32_t v) { return static_cast<std::int32_t>((v << 2) | (v >> 1)); }

BlockColours unpackColours(std::uint32_t word) {
    BlockColours c{};
    if (word & 0x80000000u) {
        c.b[0] = static_cast<std::int32_t>((word >> 26) & 0x1F);
        c.b[1] = static_cast<std::int32_t>((word >> 21) & 0x1F);
        c.b[2] = static_cast<std::int32_t>((word >> 16) & 0x1F);
        c.b[3] = 15;
    } else {
        c.b[0] = widen4To5((word >> 24) & 0xF);
        c.b[1] = widen4To5((word >> 20) & 0xF);
        c.b[2] = widen4To5((word >> 16) & 0xF);
        c.b[3] = static_cast<std::int32_t>(((word >> 28) & 0x7) << 1);
    }
    if (word & 0x8000u) {
        c.a[0] = static_cast<std::int32_t>((word >> 10) & 0x1F);
        c.a[1] = static_cast<std::int32_t>((word >> 5) & 0x1F);
        c.a[2] = widen4To5((word >> 1) & 0xF);
        c.a[3] = 15;
    } else {
        c.a[0] = widen4To5((word >> 8) & 0xF);
        c.a[1] = widen4To5((word >> 4) & 0xF);
        c.a[2] = widen3To5((word >> 1) & 0x7);
        c.a[3] = static_cast<std::int32_t>(((word >> 12) & 0x7) << 1);
    }
    return c;
}

// The Morton index of a block is the OR of a part from its column and a part
// from its row. Bits interleave (row bit below column bit) as far as the shorter
// side reaches; the longer side's remaining bits follow above.
std::vector<std::uint64_t> mortonParts(std::uint64_t count, std::uint64_t otherCount, unsigned firstBit) {
    unsigned shared = 0;
    while ((std::uint64_t{1} << shared) < std::min(count, otherCount)) ++shared;
    std::vector<std::uint64_t> parts(count);
    for (std::uint64_t v = 0; v < count; ++v) {
        std::uint64_t part = 0;
        for (unsigned bit = 0; bit < shared; ++bit) {
            if (v & (std::uint64_t{1} << bit)) part |= std::uint64_t{1} << (2 * bit + firstBit);
        }
        if (count > otherCount) part |= (v >> shared) << (2 * shared);
        parts[v] = part;
    }
    return parts;
}

// The decoding of one level, over the whole block grid.
class Level {
public:
    Level(unsigned blockWidth, std::uint64_t blocksX, std::uint64_t blocksY)
        : blockWidth_(blockWidth),
          blocksX_(blocksX),
          blocksY_(blocksY),
          fullWidth_(blocksX * blockWidth),
          fullHeight_(blocksY * kBlockHeight),
          colours_(blocksX * blocksY),
          weights_(fullWidth_ * fullHeight_) {}

    void unpackBlocks(const unsigned char* data) {
        const std::vector<std::uint64_t> columnParts = mortonParts(blocksX_, blocksY_, 1);
        const std::vector<std::uint64_t> rowParts = mortonParts(blocksY_, blocksX_, 0);
        bool anyInterpolated = false;
        for (std::uint64_t by = 0; by < blocksY_; ++by) {
            for (std::uint64_t bx = 0; bx < blocksX_; ++bx) {
                const unsigned char* block = data + 8 * (columnParts[bx] | rowParts[by]);
                const std::uint32_t modulation = readLE32(block);
                const std::uint32_t colour = readLE32(block + 4);
                colours_[by * blocksX_ + bx] = unpackColours(colour);
                std::uint8_t* weights = &weights_[by * kBlockHeight * fullWidth_ + bx * blockWidth_];
                if (blockWidth_ == 4) {
                    unpackModulation4(modulation, colour & 1, weights);
                } else if (colour & 1) {
                    unpackModulation2Interpolated(modulation, weights);
                    anyInterpolated = true;
                } else {
                    unpackModulation2Direct(modulation, weights);
                }
            }
        }
        if (anyInterpolated) interpolateWeights();
    }

    // Writes the top-left width x height pixels.
    void writePixels(unsigned width, unsigned height, unsigned char* out) const {
        const std::int32_t bw = static_cast<std::int32_t>(blockWidth_);
        const std::int32_t bh = static_cast<std::int32_t>(kBlockHeight);
        const unsigned weightShift = blockWidth_ == 4 ? 4 : 5;  // log2 of the blend weights' sum
        // Each column blends the blocks left and right of it: their columns and
        // the pixel's distance from the left one's centre.
        struct Column {
            std::uint64_t left, right;
            std::int32_t i;
        };
        std::vector<Column> columns(width);
        for (unsigned x = 0; x < width; ++x) {
            const std::uint64_t xs = x + fullWidth_ - blockWidth_ / 2;
            columns[x].left = (xs / blockWidth_) % blocksX_;
            columns[x].right = (columns[x].left + 1) % blocksX_;
            columns[x].i = static_cast<std::int32_t>(xs % blockWidth_);
        }
        for (unsigned y = 0; y < height; ++y) {
            const std::uint64_t ys = y + fullHeight_ - kBlockHeight / 2;
            const BlockColours* above = &colours_[((ys / kBlockHeight) % blocksY_) * blocksX_];
            const BlockColours* below = &colours_[((ys / kBlockHeight + 1) % blocksY_) * blocksX_];
            const std::int32_t j = static_cast<std::int32_t>(ys % kBlockHeight);
            const std::uint8_t* weightRow = &weights_[y * fullWidth_];
            unsigned char* pixel = out + static_cast<std::size_t>(y) * width * 4;
            for (unsigned x = 0; x < width; ++x, pixel += 4) {
                const std::uint8_t modulation = weightRow[x];
                if (modulation & kPunchThrough) {
                    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                    continue;
                }
                const Column& column = columns[x];
                const BlockColours& p = above[column.left];
                const BlockColours& q = above[column.right];
                const BlockColours& r = below[column.left];
                const BlockColours& s = below[column.right];
                const std::int32_t i = column.i;
                const std::int32_t wp = (bw - i) * (bh - j), wq = i * (bh - j), wr = (bw - i) * j, ws = i * j;
                const std::int32_t m = modulation;
                for (int c = 0; c < kChannels; ++c) {
                    const std::int32_t va = p.a[c] * wp + q.a[c] * wq + r.a[c] * wr + s.a[c] * ws;
                    const std::int32_t vb = p.b[c] * wp + q.b[c] * wq + r.b[c] * wr + s.b[c] * ws;
                    // r, g, b: 5 bits -> t = x << 3 -> 8 bits; alpha: 4 bits -> t = x << 4 -> 8 bits.
                    const unsigned shift = c == 3 ? weightShift - 4 : weightShift - 3;
                    const unsigned repeat = c == 3 ? 4 : 5;
                    const std::int32_t ta = va >> shift, tb = vb >> shift;
                    const std::int32_t a8 = ta + (ta >> repeat), b8 = tb + (tb >> repeat);
                    pixel[c] = static_cast<unsigned char>((a8 * (8 - m) + b8 * m + 4) >> 3);
                }
            }
        }
    }

private:
    static constexpr unsigned kBlockHeight = 4;

    // 4 bpp: two bits per pixel, rows of four.
    void unpackModulation4(std::uint32_t bits, bool punchThrough, std::uint8_t* weights) const {
        const std::uint8_t* table = punchThrough ? kPunchThroughWeights : kStandardWeights;
        for (unsigned y = 0; y < kBlockHeight; ++y) {
            for (unsigned x = 0; x < 4; ++x, bits >>= 2) weights[y * fullWidth_ + x] = table[bits & 3];
        }
    }

    // 2 bpp direct: one bit per pixel, A or B.
    void unpackModulation2Direct(std::uint32_t bits, std::uint8_t* weights) const {
        for (unsigned y = 0; y < kBlockHeight; ++y) {
            for (unsigned x = 0; x < 8; ++x, bits >>= 1) weights[y * fullWidth_ + x] = (bits & 1) ? 8 : 0;
        }
    }

    // 2 bpp interpolated: two bits for each pixel of a checkerboard (x + y even),
    // row by row; the others come from their neighbours. Bit 0 chooses how (both
    // directions when clear; else bit 20 chooses vertical over horizontal), and
    // the values holding those two bits take their low bit from their high bit.
    void unpackModulation2Interpolated(std::uint32_t bits, std::uint8_t* weights) const {
        std::uint8_t fill = kAverageBoth;
        if (bits & 1) fill = (bits & (1u << 20)) ? kAverageVertical : kAverageHorizontal;
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
        for (unsigned y = 0; y < kBlockHeight; ++y) {
            for (unsigned x = 0; x < 8; ++x) {
                if (((x ^ y) & 1) == 0) {
                    weights[y * fullWidth_ + x] = kStandardWeights[bits & 3];
                    bits >>= 2;
                } else {
                    weights[y * fullWidth_ + x] = fill;
                }
            }
        }
    }

    // Fills the pixels left to their neighbours. Blocks are an even number of
    // pixels across and down, so every neighbour is a stored (or direct) pixel.
    void interpolateWeights() {
        for (std::uint64_t y = 0; y < fullHeight_; ++y) {
            const std::uint64_t up = (y + fullHeight_ - 1) % fullHeight_;
            const std::uint64_t down = (y + 1) % fullHeight_;
            for (std::uint64_t x = 0; x < fullWidth_; ++x) {
                std::uint8_t& w = weights_[y * fullWidth_ + x];
                if (!(w & kFromNeighbours)) continue;
                const std::uint64_t left = (x + fullWidth_ - 1) % fullWidth_;
                const std::uint64_t right = (x + 1) % fullWidth_;
                const unsigned horizontal = weights_[y * fullWidth_ + left] + weights_[y * fullWidth_ + right];
                const unsigned vertical = weights_[up * fullWidth_ + x] + weights_[down * fullWidth_ + x];
                if (w == kAverageHorizontal) {
                    w = static_cast<std::uint8_t>((horizontal + 1) / 2);
                } else if (w == kAverageVertical) {
                    w = static_cast<std::uint8_t>((vertical + 1) / 2);
                } else {
                    w = static_cast<std::uint8_t>((horizontal + vertical + 2) / 4);
                }
            }
        }
    }

    unsigned blockWidth_;
    std::uint64_t blocksX_;
    std::uint64_t blocksY_;
    std::uint64_t fullWidth_;
    std::uint64_t fullHeight_;
    std::vector<BlockColours> colours_;  // by row of blocks, then column
    std::vector<std::uint8_t> weights_;  // one per pixel of the whole grid
};

}  // namespace

bool ztDecodePVRTC(const unsigned char* data, std::size_t length, unsigned width, unsigned height,
                   bool twoBitsPerPixel, std::vector<unsigned char>& rgbaOut) {
    if (data == nullptr || width == 0 || height == 0) return false;
    const unsigned blockWidth = twoBitsPerPixel ? 8 : 4;
    const std::uint64_t blocksX = std::max<std::uint64_t>((std::uint64_t{width} + blockWidth - 1) / blockWidth, 2);
    const std::uint64_t blocksY = std::max<std::uint64_t>((std::uint64_t{height} + 3) / 4, 2);
    if (!isPowerOfTwo(blocksX) || !isPowerOfTwo(blocksY)) return false;
    // Both counts are below 2^31, so the product and its bytes fit in 64 bits.
    const std::uint64_t needed = blocksX * blocksY * 8;
    if (needed > length) return false;

    Level level(blockWidth, blocksX, blocksY);
    level.unpackBlocks(data);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    level.writePixels(width, height, rgba.data());
    rgbaOut.swap(rgba);
    return true;
}
