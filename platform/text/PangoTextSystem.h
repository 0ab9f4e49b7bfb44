#pragma once
// The text system of the desktop build: fontconfig finds the faces, Pango lays
// the text out and Cairo paints it. One instance lives for the whole process
// (the font map and its caches are built once and never torn down); a lock
// makes its calls safe from any thread, though the engine draws text on the
// main thread only.
//
// Output is made repeatable across machines with the same fonts: sizes are
// absolute pixels, glyph outlines are neither hinted nor snapped, and the
// layout language is fixed (Chinese, the game's language) instead of coming
// from the environment.

#include "platform/text/TextSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class PangoTextSystem final : public TextSystem {
public:
    static PangoTextSystem& shared();

    std::optional<Font> fontWithName(const std::string& name, float pixelSize) override;
    TextSize measure(std::string_view text, const Font& font, TextSize constraint, LineBreakMode mode) override;
    bool draw(const TextBitmap& bitmap, std::string_view text, const Font& font, const TextRect& rect,
              LineBreakMode mode, TextAlignment alignment, const TextPaint& paint) override;

    // The text of each line measure() counts, as laid out in `box` (an ellipsis
    // where a line was cut). For tests and diagnostics.
    std::vector<std::string> layoutLines(std::string_view text, const Font& font, TextSize box, LineBreakMode mode);

    // See platform::registerFontFile and platform::registerResourceFonts.
    bool registerFontFile(const std::string& path);
    void registerResourceFonts();

    struct State;

private:
    PangoTextSystem();
    ~PangoTextSystem() override;

    State* state_;  // never freed: the font caches live as long as the process
};

// Blurs an 8-bit coverage plane in place, close to a Gaussian of standard
// deviation blur / 2 (three box passes each way). Outside the plane counts as
// empty.
void blurCoverage(std::uint8_t* plane, int width, int height, std::size_t stride, float blur);

}  // namespace platform
