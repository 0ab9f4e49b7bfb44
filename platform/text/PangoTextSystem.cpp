/*
 * Finds faces through fontconfig, lays text out with Pango and paints it with Cairo into the
 * caller's pixels. The calls share one State behind a mutex; those that look up a face or lay out
 * text run start() first, which builds the font map and registers the bundle's fonts. Measuring,
 * listing lines and drawing go through layout() and then placeLines(), so they agree on which
 * lines fit a box. Drawing fills a private canvas, with an optional blurred shadow underneath, and
 * then blends it over the bitmap.
 */
#include "platform/text/PangoTextSystem.h"

#include "platform/bundle/Bundle.h"
#include "platform/text/AsciiText.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
// after fontconfig.h, which it needs
#include <fontconfig/fcfreetype.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// A side at least this large (or not finite) is unbounded.
constexpr float kUnbounded = 1e6f;
// At this size the product with PANGO_SCALE (1024) is about 1e8, well inside an int.
constexpr float kLargestFontSize = 100000.0f;
// Cairo's image surfaces stop at this side.
constexpr int kLargestBitmapSide = 32767;

struct Face {
    std::string family;
    int weight = 400;
    Font::Style style = Font::Normal;
};

// Pango does the translation because the two libraries count weights differently: fontconfig's
// bold is 200, Pango's is 700. The pattern stays the caller's to destroy.
Face faceFromPattern(FcPattern* pattern) {
    Face face;
    PangoFontDescription* d = pango_fc_font_description_from_pattern(pattern, FALSE);
    // The string belongs to the description, so it is copied before that is freed.
    if (const char* family = pango_font_description_get_family(d)) face.family = family;
    face.weight = int(pango_font_description_get_weight(d));
    switch (pango_font_description_get_style(d)) {
        case PANGO_STYLE_OBLIQUE: face.style = Font::Oblique; break;
        case PANGO_STYLE_ITALIC: face.style = Font::Italic; break;
        default: face.style = Font::Normal; break;
    }
    pango_font_description_free(d);
    return face;
}

// The first installed face whose `object` (family or PostScript name) is `name`.
std::optional<Face> listedFace(const char* object, const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(name.c_str()));
    // The listed patterns carry just these properties, so whatever faceFromPattern reads has to be
    // named here.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::optional<Face> face;
    if (fonts && fonts->nfont > 0) face = faceFromPattern(fonts->fonts[0]);
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return face;
}

// Listing, unlike fontconfig's matching, puts no substitute in for a missing family, so an empty
// result means it is absent.
bool familyInstalled(const std::string& family) { return listedFace(FC_FAMILY, family).has_value(); }

// 1.5 pixels become 1536 units. Callers pass sides from 0 up to kUnbounded, so the result stays
// near 1e9 at most and fits an int.
int toPango(float pixels) { return int(std::lround(double(pixels) * PANGO_SCALE)); }

// NaN and infinity count as unbounded. A negative side is bounded, and the callers raise it to 0.
bool bounded(float side) { return std::isfinite(side) && side < kUnbounded; }

// Text as Pango takes it: valid UTF-8 up to the first NUL.
class LayoutText {
public:
    // Valid text is not copied: the view then points into the caller's bytes, which must outlive
    // this object.
    explicit LayoutText(std::string_view text) {
        std::size_t nul = text.find('\0');
        if (nul != std::string_view::npos) text = text.substr(0, nul);
        if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
            view_ = text;
        } else {
            // Broken bytes become U+FFFD, so the rest of the string still shows.
            repaired_ = g_utf8_make_valid(text.data(), gssize(text.size()));
            view_ = repaired_;
        }
    }
    ~LayoutText() { g_free(repaired_); }
    // A copy would free the repaired buffer a second time.
    LayoutText(const LayoutText&) = delete;
    LayoutText& operator=(const LayoutText&) = delete;
    std::string_view view() const { return view_; }

private:
    gchar* repaired_ = nullptr;
    std::string_view view_;
};

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// One laid-out line that fits: where its origin sits in layout coordinates
// (Pango units) and how wide it is.
struct PlacedLine {
    // Borrowed from the layout, so it must not be used after the layout is released.
    PangoLayoutLine* line;
    int originX;
    int baseline;
    int logicalWidth;
    int logicalBottom;
};

void cairoFree(cairo_t* cr, cairo_surface_t* surface) {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
}

}  // namespace

// The methods take no lock themselves: callers hold the mutex, which is not recursive.
// registerFile may run before start(), while fontMap is still null.
struct PangoTextSystem::State {
    std::mutex mutex;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    bool resourcesRegistered = false;
    // Canonical paths, so a file reached by two spellings of its path is registered once.
    std::set<std::string> registeredFiles;
    std::map<std::string, Face> registeredNames;  // file base name -> its first face
    // Answers of resolve(); an empty value records a name that was not found, which saves
    // repeating the search.
    std::map<std::string, std::optional<Face>> lookups;

    // The body runs once, with context as the mark that it has. Registration comes last so that
    // registerFile finds a font map to notify, and is skipped when registerResources() already
    // ran.
    void start() {
        if (context) return;
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        pango_cairo_context_set_resolution(context, 72.0);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        if (!resourcesRegistered) registerResources();
    }

    // True when the file is registered now or was before; false when it is not a regular file,
    // holds no readable face or is refused by fontconfig.
    bool registerFile(const std::string& path) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
        std::string key = ec ? path : full.string();
        if (registeredFiles.count(key)) return true;
        if (!std::filesystem::is_regular_file(key, ec)) return false;
        int count = 0;
        // Reading face 0 first turns away files that are not fonts before fontconfig's
        // configuration changes, and yields the face stored under the base name below.
        FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(key.c_str()), 0, nullptr, &count);
        if (!pattern) return false;
        if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(key.c_str()))) {
            FcPatternDestroy(pattern);
            return false;
        }
        // A file "Foo.ttf" is found as "Foo" from here on; a later file with the same base name
        // replaces the entry.
        registeredNames[std::filesystem::path(key).stem().string()] = faceFromPattern(pattern);
        FcPatternDestroy(pattern);
        registeredFiles.insert(key);
        // A name cached as missing, or resolved to another face, may now belong to this file.
        lookups.clear();
        // Pango keeps its own view of the installed faces; it has to look again.
        if (fontMap) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
        return true;
    }

    // The flag goes up before the walk, so start() does not repeat it. A direct call walks the
    // tree again, and registeredFiles lets known files pass without a second registration.
    void registerResources() {
        resourcesRegistered = true;
        std::error_code ec;
        auto options = std::filesystem::directory_options::skip_permission_denied;
        std::filesystem::recursive_directory_iterator it(Bundle::main().rootPath(), options, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            // Kept apart from ec: an entry whose type can't be read is skipped, whereas an error
            // in ec ends the walk.
            std::error_code fileError;
            if (!it->is_regular_file(fileError)) continue;
            std::string extension = asciiLower(it->path().extension().string());
            if (extension == ".ttf" || extension == ".otf") registerFile(it->path().string());
        }
    }

    // The order decides which face wins: a registered file's base name, the alias table, an
    // installed PostScript name, then an installed family. With no such file registered,
    // "Helvetica-Bold" gives DejaVu Sans at 700; if that family is not installed, the search goes
    // on with the PostScript name.
    std::optional<Face> resolve(const std::string& name) {
        auto cached = lookups.find(name);
        if (cached != lookups.end()) return cached->second;
        std::optional<Face> face;
        if (auto registered = registeredNames.find(name); registered != registeredNames.end()) {
            face = registered->second;
        } else {
            for (const FontAlias& alias : fontAliases()) {
                if (name == alias.name) {
                    if (familyInstalled(alias.family)) face = Face{alias.family, alias.weight, Font::Normal};
                    break;
                }
            }
            if (!face) face = listedFace(FC_POSTSCRIPT_NAME, name);
            // A family name says nothing of weight or slant, so the regular upright face is taken.
            if (!face && familyInstalled(name)) face = Face{name, 400, Font::Normal};
        }
        lookups[name] = face;
        return face;
    }

    // Font, text and alignment are set in each case, but wrapping and ellipsis only for a bounded
    // width. Callers declare the result after their lock, so it is released while the mutex is
    // still held.
    LayoutPtr layout(std::string_view text, const Font& font, TextSize box, LineBreakMode mode,
                     TextAlignment alignment) {
        LayoutPtr result(pango_layout_new(context));
        PangoLayout* l = result.get();
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, font.family().c_str());
        pango_font_description_set_weight(d, PangoWeight(std::clamp(font.weight(), 100, 1000)));
        pango_font_description_set_style(d, font.style() == Font::Italic    ? PANGO_STYLE_ITALIC
                                            : font.style() == Font::Oblique ? PANGO_STYLE_OBLIQUE
                                                                            : PANGO_STYLE_NORMAL);
        float size = font.pointSize();
        // The negated test also catches NaN, which compares false with everything.
        if (!(size > 0) || size > kLargestFontSize) size = 0;
        // An absolute size is in device units and ignores the resolution: 20 pixels become 20480.
        pango_font_description_set_absolute_size(d, double(size) * PANGO_SCALE);
        pango_layout_set_font_description(l, d);
        pango_font_description_free(d);

        // Pango copies the text, so this object may end with the function while the layout lives
        // on.
        LayoutText valid(text);
        pango_layout_set_text(l, valid.view().data(), int(valid.view().size()));
        pango_layout_set_alignment(l, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                      : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
        // With no width there is nothing to wrap or truncate against, so lines break just where
        // the text itself breaks them; placeLines still applies the height.
        if (!bounded(box.width)) return result;
        // Raised to 0 because Pango reserves -1 for a layout without a width.
        pango_layout_set_width(l, toPango(std::max(box.width, 0.0f)));
        // WORD_CHAR breaks inside a word only when the word does not fit a line by itself. The
        // default case keeps words whole, so a long one can pass the edge unless it is ellipsized
        // below.
        switch (mode) {
            case LineBreakMode::CharacterWrap: pango_layout_set_wrap(l, PANGO_WRAP_CHAR); break;
            case LineBreakMode::WordWrap: pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR); break;
            default: pango_layout_set_wrap(l, PANGO_WRAP_WORD); break;
        }
        PangoEllipsizeMode ellipsis = PANGO_ELLIPSIZE_NONE;
        if (mode == LineBreakMode::HeadTruncation) ellipsis = PANGO_ELLIPSIZE_START;
        if (mode == LineBreakMode::TailTruncation) ellipsis = PANGO_ELLIPSIZE_END;
        if (mode == LineBreakMode::MiddleTruncation) ellipsis = PANGO_ELLIPSIZE_MIDDLE;
        if (ellipsis != PANGO_ELLIPSIZE_NONE) {
            // Wrapped lines that overflow the height end in one ellipsized line.
            pango_layout_set_ellipsize(l, ellipsis);
            // Pango's default height of -1 would cut each paragraph to one line; INT_MAX lets the
            // text wrap over as many lines as it needs.
            pango_layout_set_height(l, bounded(box.height) ? toPango(std::max(box.height, 0.0f)) : INT_MAX);
        }
        return result;
    }

    // The lines that fit `height` (all when unbounded), at least the first one.
    static std::vector<PlacedLine> placeLines(PangoLayout* layout, float height) {
        std::vector<PlacedLine> lines;
        // The 8 extra units (under 0.01 pixel) forgive rounding. A height of 30 gives a limit of
        // 30728, so a line ending at 30725 counts and one ending at 30729 does not.
        long long limit = bounded(height) ? toPango(std::max(height, 0.0f)) + 8 : LLONG_MAX;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoRectangle inLayout, inLine;
            pango_layout_iter_get_line_extents(iter, nullptr, &inLayout);
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            pango_layout_line_get_extents(line, nullptr, &inLine);
            long long bottom = (long long)inLayout.y + inLayout.height;
            // A first line that is too tall is kept, so the result is never empty; measure()
            // relies on that when it calls back().
            if (!lines.empty() && bottom > limit) break;
            // The iterator's rectangle counts from the layout's corner, the line's own from the
            // line's origin. Subtracting the two x values leaves the origin: 5120 and 0 put it 5
            // pixels in.
            lines.push_back(PlacedLine{line, inLayout.x - inLine.x, pango_layout_iter_get_baseline(iter),
                                       inLayout.width, int(bottom)});
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        return lines;
    }
};

// The static is initialized once even when threads race for the first call. Holding a pointer
// means no destructor runs at exit.
PangoTextSystem& PangoTextSystem::shared() {
    static PangoTextSystem* system = new PangoTextSystem();
    return *system;
}

PangoTextSystem::PangoTextSystem() : state_(new State()) {}

PangoTextSystem::~PangoTextSystem() = default;

std::optional<Font> PangoTextSystem::fontWithName(const std::string& name, float pixelSize) {
    if (name.empty() || !(pixelSize > 0) || pixelSize > kLargestFontSize) return std::nullopt;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->start();
    std::optional<Face> face = state_->resolve(name);
    if (!face) return std::nullopt;
    // The requested name travels with the family that was found, and layout() uses the family:
    // "Helvetica" can come with "DejaVu Sans".
    return Font(name, face->family, pixelSize, face->weight, face->style);
}

TextSize PangoTextSystem::measure(std::string_view text, const Font& font, TextSize constraint,
                                  LineBreakMode mode) {
    // A leading NUL counts as empty, because LayoutText would cut there. Without this test the
    // size would get the height of one line, which Pango gives even to empty text.
    if (text.empty() || text.front() == '\0') return {};
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->start();
    LayoutPtr layout = state_->layout(text, font, constraint, mode, TextAlignment::Left);
    std::vector<PlacedLine> lines = State::placeLines(layout.get(), constraint.height);
    int width = 0;
    for (const PlacedLine& line : lines) width = std::max(width, line.logicalWidth);
    TextSize size;
    // Rounded up so that the text fits the size reported: 10241 units are just over 10 pixels and
    // give 11.
    size.width = std::ceil(float(width) / PANGO_SCALE);
    size.height = std::ceil(float(lines.back().logicalBottom) / PANGO_SCALE);
    // Rounding up may pass the constraint: 50.3 in a width of 50.5 becomes 51 and is cut back to
    // 50.5.
    if (bounded(constraint.width)) size.width = std::min(size.width, std::max(constraint.width, 0.0f));
    return size;
}

std::vector<std::string> PangoTextSystem::layoutLines(std::string_view text, const Font& font, TextSize box,
                                                      LineBreakMode mode) {
    std::vector<std::string> result;
    if (text.empty() || text.front() == '\0') return result;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->start();
    LayoutPtr layout = state_->layout(text, font, box, mode, TextAlignment::Left);
    // The layout's own copy, already repaired and cut at a NUL. Line and run offsets are bytes
    // into this string, not into `text`.
    const char* all = pango_layout_get_text(layout.get());
    for (const PlacedLine& placed : State::placeLines(layout.get(), box.height)) {
        std::string line(all + placed.line->start_index, std::size_t(placed.line->length));
        // An ellipsized line shows its runs, not the text it started from.
        bool ellipsized = false;
        for (GSList* run = placed.line->runs; run; run = run->next) {
            auto* item = static_cast<PangoGlyphItem*>(run->data)->item;
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) ellipsized = true;
        }
        if (ellipsized) {
            line.clear();
            // Runs come in visual order, left to right. Ordinary ones are copied by their byte
            // range; the ellipsis run stands for text that was cut out, so the character itself is
            // written.
            for (GSList* run = placed.line->runs; run; run = run->next) {
                auto* item = static_cast<PangoGlyphItem*>(run->data)->item;
                if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
                    line += "\u2026";
                } else {
                    line.append(all + item->offset, std::size_t(item->length));
                }
            }
        }
        result.push_back(std::move(line));
    }
    return result;
}

namespace {

// Adds the outlines of the placed lines to the current path, the layout's
// top-left corner at (x, y).
void addLinePaths(cairo_t* cr, const std::vector<PlacedLine>& lines, double x, double y) {
    for (const PlacedLine& line : lines) {
        // Pango starts the outline at the current point, taken as the line's left end on its
        // baseline, hence the baseline and not the top of the line.
        cairo_move_to(cr, x + double(line.originX) / PANGO_SCALE, y + double(line.baseline) / PANGO_SCALE);
        pango_cairo_layout_line_path(cr, line.line);
    }
}

// Uses up the current path. A stroke width that is zero, negative or not finite falls back to a
// plain fill.
void paintGlyphs(cairo_t* cr, const TextPaint& paint, const TextColor& fill, const TextColor& stroke) {
    cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a);
    if (paint.stroke && paint.strokeWidth > 0 && std::isfinite(paint.strokeWidth)) {
        // A plain cairo_fill would clear the path and leave nothing to stroke. The stroke is
        // centred on the outline and painted second, so its inner half covers the fill.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, stroke.r, stroke.g, stroke.b, stroke.a);
        cairo_set_line_width(cr, paint.strokeWidth);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// Source-over for a source already multiplied by its alpha, so only dst is scaled; 127 rounds to
// nearest. With src 100, dst 200 and alpha 128 the result is 100 + 25527 / 255 = 200. The min
// keeps the cast from wrapping should src exceed srcAlpha.
std::uint8_t blendOver(unsigned src, unsigned dst, unsigned srcAlpha) {
    unsigned v = src + (dst * (255 - srcAlpha) + 127) / 255;
    return std::uint8_t(std::min(v, 255u));
}

}  // namespace

// False means that the bitmap is unusable or the canvas could not be made. Having nothing to
// paint, as with empty text or an origin that is not finite, is a success that leaves the pixels
// alone.
bool PangoTextSystem::draw(const TextBitmap& bitmap, std::string_view text, const Font& font,
                           const TextRect& rect, LineBreakMode mode, TextAlignment alignment,
                           const TextPaint& paint) {
    const std::size_t pixelBytes = bitmap.format == TextBitmap::Format::RGBA8888 ? 4 : 1;
    // A row must hold its full width, since the blend loop may write each pixel of it: 100 RGBA
    // pixels need at least 400 bytes.
    if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kLargestBitmapSide ||
        bitmap.height > kLargestBitmapSide || bitmap.bytesPerRow < std::size_t(bitmap.width) * pixelBytes) {
        return false;
    }
    if (text.empty() || text.front() == '\0') return true;
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y)) return true;

    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->start();
    LayoutPtr layout = state_->layout(text, font, {rect.width, rect.height}, mode, alignment);
    std::vector<PlacedLine> lines = State::placeLines(layout.get(), rect.height);

    // Sized like the bitmap so that coordinates match. The caller's bytes stay untouched until the
    // drawing is complete.
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_t* cr = cairo_create(canvas);
    // Cairo reports failure through error objects instead of null, and a context made on a failed
    // surface carries its error, so one check covers both.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairoFree(cr, canvas);
        return false;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);

    if (paint.shadow && paint.shadowColor.a > 0) {
        // The shadow is the coverage of fill and outline, moved, blurred and
        // painted in the shadow colour under the glyphs.
        cairo_surface_t* shade = cairo_image_surface_create(CAIRO_FORMAT_A8, bitmap.width, bitmap.height);
        cairo_t* sc = cairo_create(shade);
        // If the shadow's plane can't be made, the text is still drawn without it.
        if (cairo_status(sc) == CAIRO_STATUS_SUCCESS) {
            cairo_set_antialias(sc, CAIRO_ANTIALIAS_GRAY);
            // Rows count downward, so a positive vertical offset moves the shadow up: with rect.y
            // at 40 and an offset of 3 it is drawn at 37.
            addLinePaths(sc, lines, rect.x + finiteOr0(paint.shadowOffsetX), rect.y - finiteOr0(paint.shadowOffsetY));
            // An A8 surface stores alpha alone, so opaque paint records pure coverage; the
            // shadow's own alpha comes in at the mask step.
            TextColor opaque{0, 0, 0, 1};
            paintGlyphs(sc, paint, opaque, opaque);
            // Cairo must finish pending drawing before the bytes are touched directly, and be told
            // afterwards that they changed, or it may work from stale pixels.
            cairo_surface_flush(shade);
            blurCoverage(cairo_image_surface_get_data(shade), bitmap.width, bitmap.height,
                         std::size_t(cairo_image_surface_get_stride(shade)), finiteOr0(paint.shadowBlur));
            cairo_surface_mark_dirty(shade);
            const TextColor& c = paint.shadowColor;
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_mask_surface(cr, shade, 0, 0);
        }
        cairoFree(sc, shade);
    }
    addLinePaths(cr, lines, rect.x, rect.y);
    paintGlyphs(cr, paint, paint.fill, paint.strokeColor);
    cairo_surface_flush(canvas);

    // Cairo's pixels are premultiplied 0xAARRGGBB words; blend them over the
    // caller's bytes.
    const std::uint8_t* source = cairo_image_surface_get_data(canvas);
    const std::size_t sourceStride = std::size_t(cairo_image_surface_get_stride(canvas));
    for (int y = 0; y < bitmap.height; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(source + std::size_t(y) * sourceStride);
        std::uint8_t* to = bitmap.pixels + std::size_t(y) * bitmap.bytesPerRow;
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint32_t p = from[x];
            if (p == 0) continue;
            // Shifting the whole word finds the channels in either byte order.
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (bitmap.format == TextBitmap::Format::RGBA8888) {
                std::uint8_t* d = to + std::size_t(x) * 4;
                // Colours are added without dividing by alpha, so the bitmap is treated as
                // premultiplied too. An opaque destination keeps alpha 255.
                d[0] = blendOver(r, d[0], a);
                d[1] = blendOver(g, d[1], a);
                d[2] = blendOver(b, d[2], a);
                d[3] = blendOver(a, d[3], a);
            } else {
                // The weights add up to 1000 and 500 rounds. The channels are premultiplied, so
                // the luminance is as well: white at alpha 128 gives 128.
                unsigned luminance = (299 * r + 587 * g + 114 * b + 500) / 1000;
                to[x] = blendOver(luminance, to[x], a);
            }
        }
    }
    cairoFree(cr, canvas);
    return true;
}

void blurCoverage(std::uint8_t* plane, int width, int height, std::size_t stride, float blur) {
    // The negated comparison also returns for a NaN blur.
    if (!plane || width <= 0 || height <= 0 || !(blur > 0)) return;
    // Three box passes of radius r have the variance of a Gaussian of
    // deviation blur / 2 when (2r + 1)^2 = blur^2 + 1.
    double exact = (std::sqrt(double(blur) * blur + 1.0) - 1.0) / 2.0;
    // A blur of 10 gives 4.52, hence radius 5 and a window of 11. The cap keeps the conversion to
    // int in range even for a huge blur.
    int radius = int(std::lround(std::min(exact, double(std::max(width, height)))));
    // Blurs below about 1.73 round to radius 0 and leave the plane as it is.
    if (radius < 1) return;
    const int window = 2 * radius + 1;
    std::vector<int> line(std::size_t(std::max(width, height)));

    auto pass = [&](std::uint8_t* start, int count, std::size_t step) {
        // Copied first because the results overwrite samples that later windows still add or
        // subtract.
        for (int i = 0; i < count; ++i) line[std::size_t(i)] = start[std::size_t(i) * step];
        long sum = 0;
        // Loads the first radius samples; the loop adds sample i + radius before writing i, so the
        // sum then spans i - radius to i + radius. The cost per pixel does not grow with the
        // radius.
        for (int i = 0; i < std::min(radius, count); ++i) sum += line[std::size_t(i)];
        for (int i = 0; i < count; ++i) {
            int enter = i + radius;
            int leave = i - radius - 1;
            if (enter < count) sum += line[std::size_t(enter)];
            if (leave >= 0) sum -= line[std::size_t(leave)];
            // Dividing by the full window at the edges fades them: in a plane of 255 with radius
            // 1, an end sample becomes (510 + 1) / 3 = 170.
            start[std::size_t(i) * step] = std::uint8_t((sum + window / 2) / window);
        }
    };
    for (int round = 0; round < 3; ++round) {
        // Rows step by one byte, columns by the stride, so padding at the end of a row is never
        // touched.
        for (int y = 0; y < height; ++y) pass(plane + std::size_t(y) * stride, width, 1);
        for (int x = 0; x < width; ++x) pass(plane + x, height, stride);
    }
}

// Works without start(): fontconfig takes the file before a font map exists.
bool PangoTextSystem::registerFontFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->registerFile(path);
}

// Called before the first layout, this spares start() the walk; called later, it picks up files
// added since.
void PangoTextSystem::registerResourceFonts() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->registerResources();
}

// Both free functions act on the shared Pango system, even while setTextSystem has another one
// installed.
bool registerFontFile(const std::string& path) { return PangoTextSystem::shared().registerFontFile(path); }

void registerResourceFonts() { PangoTextSystem::shared().registerResourceFonts(); }

}  // namespace platform
