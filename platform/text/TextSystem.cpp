#include "platform/text/TextSystem.h"

#include "platform/text/PangoTextSystem.h"

namespace platform {

namespace {

TextSystem* installed = nullptr;

}  // namespace

std::optional<Font> Font::fontWithName(const std::string& name, float pixelSize) {
    return textSystem().fontWithName(name, pixelSize);
}

TextSystem& textSystem() {
    if (installed) return *installed;
    return PangoTextSystem::shared();
}

TextSystem* setTextSystem(TextSystem* system) {
    TextSystem* before = installed ? installed : &PangoTextSystem::shared();
    installed = system;
    return before;
}

const std::vector<FontAlias>& fontAliases() {
    // The phone's faces the game names, and the free faces of the same kind that
    // stand in for them.
    static const std::vector<FontAlias> aliases = {
        {"FZPangWa-M18S", "WenQuanYi Micro Hei", 400},
        {"TraditionellSans-Bold", "DejaVu Sans", 700},  // the battle's "MISS"
        {"Helvetica", "DejaVu Sans", 400},
        {"Helvetica-Bold", "DejaVu Sans", 700},
        {"Marker Felt", "DejaVu Sans", 700},  // the engine's default face of font menu items
    };
    return aliases;
}

}  // namespace platform
