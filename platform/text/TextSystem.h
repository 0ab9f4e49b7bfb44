#pragma once
// Fonts, text measuring and text drawing into bitmaps: the phone's font and
// string-drawing services as the engine uses them.
//
// The engine asks three things: a font by name and size (null for a name no
// installed or registered font answers), the size a text needs inside a width
// and height, and the text drawn into a rectangle of a gray or RGBA bitmap with
// a fill colour, an optional outline and an optional shadow.
//
// All sizes are pixels: one point of the font size is one pixel. Rectangles are
// in bitmap coordinates, origin at the top-left corner, y growing downward.
//
// textSystem() answers the process's text system (Pango, Cairo and fontconfig)
// unless a test installed its own with setTextSystem(). The default one keeps
// its font map for the whole process and serialises its calls with a lock.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// How lines break and how text that does not fit is cut. The values are the
// engine's line-break modes.
enum class LineBreakMode {
    WordWrap = 0,       // break between words; a word longer than a line breaks between characters
    CharacterWrap = 1,  // break between any two characters
    Clip = 2,           // break between words; what does not fit is cut at the box's edges
    HeadTruncation = 3,  // the last line that fits starts with an ellipsis
    TailTruncation = 4,  // the last line that fits ends with an ellipsis
    MiddleTruncation = 5,  // the last line that fits has an ellipsis in its middle
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// A face at a size. Fonts are plain values; the text system that answered one
// knows how to draw with it.
class Font {
public:
    // Pango weights (400 regular, 700 bold) and slants.
    enum Style { Normal = 0, Oblique = 1, Italic = 2 };

    Font() = default;
    Font(std::string name, std::string family, float pixelSize, int weight = 400, Style style = Normal)
        : name_(std::move(name)), family_(std::move(family)), size_(pixelSize), weight_(weight), style_(style) {}

    // The font named `name` at `pixelSize` from the current text system, or
    // nothing when no installed or registered face answers the name or the size
    // is not a number above 0 and at most 100000.
    static std::optional<Font> fontWithName(const std::string& name, float pixelSize);

    const std::string& name() const { return name_; }      // the name asked for
    const std::string& family() const { return family_; }  // the fontconfig family drawn with
    float pointSize() const { return size_; }
    int weight() const { return weight_; }
    Style style() const { return style_; }

private:
    std::string name_;
    std::string family_;
    float size_ = 0;
    int weight_ = 400;
    Style style_ = Normal;
};

struct TextSize {
    float width = 0;
    float height = 0;
};

struct TextRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Colour components 0..1, not premultiplied.
struct TextColor {
    float r = 0, g = 0, b = 0, a = 1;
};

// How the glyphs are painted.
struct TextPaint {
    TextColor fill{1, 1, 1, 1};
    // Outline drawn over the fill, centred on the glyph outlines.
    bool stroke = false;
    TextColor strokeColor{0, 0, 0, 1};
    float strokeWidth = 0;
    // Shadow under the glyphs (fill and outline). The offset's y grows upward,
    // as on the phone: a positive height casts the shadow above the text.
    bool shadow = false;
    float shadowOffsetX = 0;
    float shadowOffsetY = 0;
    float shadowBlur = 0;
    TextColor shadowColor{0, 0, 0, 1.0f / 3.0f};
};

// A caller's pixel buffer, rows top-down. Gray8: one luminance byte per pixel,
// no alpha (drawing blends the glyph colour's luminance over the bytes).
// RGBA8888: bytes R, G, B, A with colours premultiplied by alpha.
struct TextBitmap {
    enum class Format { Gray8, RGBA8888 };
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    Format format = Format::Gray8;
};

class TextSystem {
public:
    virtual ~TextSystem() = default;

    // See Font::fontWithName.
    virtual std::optional<Font> fontWithName(const std::string& name, float pixelSize) = 0;

    // The size `text` needs within `constraint` (a side of 1e6 or more, or not
    // finite, means unbounded), in whole pixels. The width never exceeds the
    // constraint's; lines that do not fit the height are not counted, but the
    // first line always is. The empty text measures (0, 0).
    virtual TextSize measure(std::string_view text, const Font& font, TextSize constraint,
                             LineBreakMode mode) = 0;

    // Draws `text` laid out in `rect` as measure() lays it out within the
    // rectangle's size, over what the bitmap holds. Glyphs may reach past the
    // rectangle (outline, shadow, a line taller than the box) but never past the
    // bitmap. False when the bitmap is unusable (no pixels, a side not positive,
    // rows too short, larger than 32767) and nothing was drawn.
    virtual bool draw(const TextBitmap& bitmap, std::string_view text, const Font& font, const TextRect& rect,
                      LineBreakMode mode, TextAlignment alignment, const TextPaint& paint) = 0;
};

// The current text system.
TextSystem& textSystem();

// Installs `system` (null restores the default one) and answers the one that
// was installed before. The caller keeps `system` alive while it is installed.
TextSystem* setTextSystem(TextSystem* system);

// The game's font names and the installed families drawn in their place.
struct FontAlias {
    const char* name;
    const char* family;
    int weight;
};
const std::vector<FontAlias>& fontAliases();

// Makes the font file at `path` known for this process; fontWithName() then
// answers its faces by their family names and by the file's base name
// ("Fonts/Face.ttf" answers "Face"). A file registered before answers true
// again. False when the file cannot be read as a font.
bool registerFontFile(const std::string& path);

// Registers every ".ttf" and ".otf" file below the main package's root
// (platform::Bundle::main()) that is not registered yet. The default text
// system calls it on its first use; start-up may call it earlier.
void registerResourceFonts();

}  // namespace platform
