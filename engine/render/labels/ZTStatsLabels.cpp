/*
 * Paints a strip of small white glyphs in memory, puts it in the texture cache and makes three
 * labels that cut their characters out of it. createLabels picks the pixel scale from the running
 * device and passes the texture made from digitStrip's image to the labels; later updates change
 * only a label's text. The glyph table, cellOf and the labels' first character all rely on one
 * cell order, so a change to it must be made in all three.
 */
#include "engine/render/labels/ZTStatsLabels.h"

#include <utility>

#include "engine/core/support/ZTConfiguration.h"
#include "engine/render/labels/ZTLabelAtlas.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "platform/image/Image.h"

namespace {

constexpr const char* kStatsTextureKey = "zt_fps_images";
constexpr int kCells = 12;
// Cell and strip sizes at scale 1.
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
// The twelve cells fill 12 x 12 = 144 of these pixels; the rest of the strip stays transparent.
constexpr int kStripWidth = 256;

// 5 x 7 glyphs, one row per byte (bit 4 is the left column), in cell order.
constexpr std::uint8_t kGlyphs[kCells][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};

// A glyph pixel is a square of this many strip pixels at scale 1; glyphs sit
// one pixel from the cell's left and bottom edges, so that labels stacked 17
// points apart do not overlap.
constexpr int kDot = 2;

}  // namespace

ZTStatsLabels& ZTStatsLabels::shared() {
    static ZTStatsLabels factory;
    return factory;
}

// The digits follow the two signs: '7' gives 2 + 7 = 9.
int ZTStatsLabels::cellOf(char c) {
    if (c == '.') return 0;
    if (c == '/') return 1;
    if (c >= '0' && c <= '9') return 2 + (c - '0');
    return -1;
}

// Any scale below 2 is drawn as 1 and any above as 2.
platform::Image ZTStatsLabels::digitStrip(int scale) {
    scale = scale >= 2 ? 2 : 1;
    const int width = kStripWidth * scale;
    const int height = kCellHeight * scale;
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 0);
    const int dot = kDot * scale;
    for (int cell = 0; cell < kCells; ++cell) {
        // At scale 1, cell 2 starts at pixel 24: its glyph covers columns 25 to 34 and rows 17 to
        // 30, leaving row 31 clear.
        const int left = cell * kCellWidth * scale + scale;
        const int top = height - scale - 7 * dot;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                // The mask moves right with the column: 0x11 lights columns 0 and 4.
                if (!(kGlyphs[cell][row] & (0x10 >> col))) continue;
                for (int y = 0; y < dot; ++y) {
                    for (int x = 0; x < dot; ++x) {
                        std::uint8_t* p =
                            rgba.data() + (std::size_t(top + row * dot + y) * std::size_t(width) +
                                           std::size_t(left + col * dot + x)) * 4;
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
                }
            }
        }
    }
    return platform::Image::colour(width, height, platform::ImageAlphaInfo::Last, std::move(rgba));
}

void ZTStatsLabels::createLabels(Ref<ZTNode>& fpsLabel, Ref<ZTNode>& spfLabel, Ref<ZTNode>& drawsLabel) {
    ZTTextureCache* cache = ZTTextureCache::sharedTextureCache();
    cache->removeTextureForKey(kStatsTextureKey);

    // Only the strip's pixels depend on the device; the labels' cell size below is the same for
    // both scales.
    const ztDevice device = ZTConfiguration::sharedConfiguration()->runningDevice();
    const bool highResolution =
        device == kZTDeviceTabletRetina || device == kZTDevicePhoneRetina || device == kZTDevicePhoneTallRetina;
    const platform::Image strip = digitStrip(highResolution ? 2 : 1);

    // Sixteen bits are plenty for white glyphs.
    const ztPixelFormat saved = ZTTexture2D::defaultAlphaPixelFormat();
    // This default is shared by all textures, so it is set just for this one and put back straight
    // after.
    ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA4444);
    ZTTexture2D* texture = cache->addCGImage(&strip, std::string(kStatsTextureKey));
    ZTTexture2D::setDefaultAlphaPixelFormat(saved);

    // The characters '.', '/', '0' to '9' have consecutive codes, 46 to 57, so counting from '.'
    // gives the strip's cell: '9' is 57 - 46 = 11.
    auto make = [texture](const char* text) -> Ref<ZTNode> {
        Ref<ZTLabelAtlas> label = ztMake<ZTLabelAtlas>(
            ZT_INIT(initWithString, std::string(text), texture, std::uint32_t(kCellWidth),
                    std::uint32_t(kCellHeight), std::uint32_t('.')));
        return label;
    };
    fpsLabel = make("00.0");
    spfLabel = make("0.000");
    drawsLabel = make("000");
}

// A null node or one that is not an atlas label is ignored.
void ZTStatsLabels::setLabelString(ZTNode* label, const std::string& text) {
    if (auto* atlas = dynamic_cast<ZTLabelAtlas*>(label)) atlas->setString(text);
}
