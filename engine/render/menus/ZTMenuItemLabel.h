#pragma once
// Menu items that show a label: ZTMenuItemLabel (any label: a node adopting
// ZTLabelProtocol and ZTRGBAProtocol, held as the item's child), and its two
// font variants ZTMenuItemAtlasFont (a character-map label) and
// ZTMenuItemFont (a font label, made again when the font changes).
//
// Pressed, the item zooms to 1.2 × its scale in 0.1 s and back when released;
// disabled, its label turns grey (disabledColor) and gets its own colour back
// when enabled again. Colour and opacity cascade to the label.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/render/menus/ZTMenuItem.h"

class ZTNode;

class ZTMenuItemLabel : public ZTMenuItem {
    ZT_CLASS(ZTMenuItemLabel)

public:
    // Autoreleased; `label` must adopt ZTLabelProtocol and ZTRGBAProtocol.
    static ZTMenuItemLabel* itemWithLabel(ZTNode* label);
    static ZTMenuItemLabel* itemWithLabel(ZTNode* label, ZTObject* target, const ZTMenuSelector& selector);
    static ZTMenuItemLabel* itemWithLabel(ZTNode* label, ZTMenuItemBlock block);

    virtual bool initWithLabel(ZTNode* label, ZTObject* target, const ZTMenuSelector& selector);
    // Raises ZTInvalidArgumentException for a node that is not a label.
    virtual bool initWithLabel(ZTNode* label, ZTMenuItemBlock block);

    ZTNode* label() const { return _label; }
    // A different label replaces the old child; anchor (0, 0); the item takes its size.
    void setLabel(ZTNode* label);
    // The label's text; the item takes the label's new size.
    void setString(const std::string& string);

    ztColor3B disabledColor() const { return _disabledColor; }
    void setDisabledColor(ztColor3B color) { _disabledColor = color; }

    void selected() override;
    void unselected() override;
    // Stops every action of the item and restores its scale, then the action.
    void activate() override;
    void setIsEnabled(bool enabled) override;

protected:
    ~ZTMenuItemLabel() override = default;

private:
    ZTNode* _label = nullptr;  // a child: lives as long as it is one
    ztColor3B _colorBackup{255, 255, 255};
    ztColor3B _disabledColor{126, 126, 126};
    float _originalScale = 1.0f;
};

class ZTMenuItemAtlasFont : public ZTMenuItemLabel {
    ZT_CLASS(ZTMenuItemAtlasFont)

public:
    // Always a ZTMenuItemAtlasFont; null when the character map cannot be loaded.
    static ZTMenuItemAtlasFont* itemWithString(const std::string& string, const std::string& charMapFile,
                                               std::uint32_t itemWidth, std::uint32_t itemHeight,
                                               std::uint32_t startCharMap);
    static ZTMenuItemAtlasFont* itemWithString(const std::string& string, const std::string& charMapFile,
                                               std::uint32_t itemWidth, std::uint32_t itemHeight,
                                               std::uint32_t startCharMap, ZTObject* target,
                                               const ZTMenuSelector& selector);
    static ZTMenuItemAtlasFont* itemWithString(const std::string& string, const std::string& charMapFile,
                                               std::uint32_t itemWidth, std::uint32_t itemHeight,
                                               std::uint32_t startCharMap, ZTMenuItemBlock block);

    virtual bool initWithString(const std::string& string, const std::string& charMapFile, std::uint32_t itemWidth,
                                std::uint32_t itemHeight, std::uint32_t startCharMap, ZTMenuItemBlock block);

    // ---- Older names (forward to the operations above) ----
    static ZTMenuItemAtlasFont* itemFromString(const std::string& string, const std::string& charMapFile,
                                               std::uint32_t itemWidth, std::uint32_t itemHeight,
                                               std::uint32_t startCharMap);
    static ZTMenuItemAtlasFont* itemFromString(const std::string& string, const std::string& charMapFile,
                                               std::uint32_t itemWidth, std::uint32_t itemHeight,
                                               std::uint32_t startCharMap, ZTObject* target,
                                               const ZTMenuSelector& selector);
    static ZTMenuItemAtlasFont* itemFromString(const std::string& string, const std::string& charMapFile,
                                               std::uint32_t itemWidth, std::uint32_t itemHeight,
                                               std::uint32_t startCharMap, ZTMenuItemBlock block);
    bool initFromString(const std::string& string, const std::string& charMapFile, std::uint32_t itemWidth,
                        std::uint32_t itemHeight, std::uint32_t startCharMap, ZTObject* target,
                        const ZTMenuSelector& selector);
    bool initFromString(const std::string& string, const std::string& charMapFile, std::uint32_t itemWidth,
                        std::uint32_t itemHeight, std::uint32_t startCharMap, ZTMenuItemBlock block);

protected:
    ~ZTMenuItemAtlasFont() override = default;
};

class ZTMenuItemFont : public ZTMenuItemLabel {
    ZT_CLASS(ZTMenuItemFont)

public:
    static ZTMenuItemFont* itemWithString(const std::string& string);
    static ZTMenuItemFont* itemWithString(const std::string& string, ZTObject* target,
                                          const ZTMenuSelector& selector);
    static ZTMenuItemFont* itemWithString(const std::string& string, ZTMenuItemBlock block);

    // The class-wide font of new items: "Marker Felt" 32 until changed.
    static void setDefaultFontSize(std::uint32_t size);
    static std::uint32_t defaultFontSize();
    static void setDefaultFontName(const std::string& name);
    static const std::string& defaultFontName();

    // A font label of the class-wide font.
    virtual bool initWithString(const std::string& string, ZTMenuItemBlock block);

    // Each stores the value and makes the label again with the current text.
    void setFontSize(std::uint32_t size);
    std::uint32_t fontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& fontName() const { return _fontName; }

    // ---- Older names (forward to the operations above) ----
    static ZTMenuItemFont* itemFromString(const std::string& string);
    static ZTMenuItemFont* itemFromString(const std::string& string, ZTObject* target,
                                          const ZTMenuSelector& selector);
    static ZTMenuItemFont* itemFromString(const std::string& string, ZTMenuItemBlock block);
    bool initFromString(const std::string& string, ZTObject* target, const ZTMenuSelector& selector);
    bool initFromString(const std::string& string, ZTMenuItemBlock block);

protected:
    ~ZTMenuItemFont() override = default;

private:
    void recreateLabel();

    std::uint32_t _fontSize = 0;
    std::string _fontName;
};
