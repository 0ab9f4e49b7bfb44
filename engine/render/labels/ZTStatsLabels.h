#pragma once
// The director's statistics labels (frames per second, seconds per frame,
// draw calls): three character-map labels over a built-in strip of the
// glyphs '.', '/' and '0' to '9', one per cell. The strip is drawn here (a
// small pixel font, white on transparent) for the device: cells of 12 x 32
// pixels in a 256 x 32 image, or of 24 x 64 in a 512 x 64 image on retina
// phones and tablets; it enters the texture cache under "zt_fps_images" as
// RGBA4444. The labels have cells of 12 x 32 points and first character '.'.
//
// The render layer installs the factory once at start-up:
//     director->setStatsLabelFactory(&ZTStatsLabels::shared());
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/director/ZTDirector.h"

namespace platform {
class Image;
}

class ZTStatsLabels final : public ZTStatsLabelFactory {
public:
    // The process's factory; it lives as long as the process.
    static ZTStatsLabels& shared();

    // Drops a cached strip ("zt_fps_images") and makes the three labels on a
    // new one for the current device and content scale.
    void createLabels(Ref<ZTNode>& fpsLabel, Ref<ZTNode>& spfLabel, Ref<ZTNode>& drawsLabel) override;
    void setLabelString(ZTNode* label, const std::string& text) override;

    // The glyph strip of `scale` (1: 256 x 32 pixels, 2: 512 x 64): rows
    // top-down, RGBA, white glyphs with alpha, nothing else.
    static platform::Image digitStrip(int scale);
    // The cell of a glyph in the strip ('.' is 0, '/' 1, '0' 2 ... '9' 11);
    // -1 for any other character.
    static int cellOf(char c);

private:
    ZTStatsLabels() = default;
};
