#pragma once
// Menu items that show pictures: ZTMenuItemSprite shows one of three nodes
// (normal, selected, disabled; the last two optional), ZTMenuItemImage makes
// them from image files or sprite frames. Every button of the game is one.
//
// With useScale on, pressing shrinks the item to 0.8 × its scale in 0.1 s,
// releasing bounces it to 1.2 × in 0.08 s and back in 0.05 s; a completed tap
// stops every action of the item and restores its scale before the action
// runs, so the bounce shows only when the finger slides off or the touch is
// cancelled. The scale to return to is taken only when no press animation
// runs, so a press during a bounce aims at the original scale.
//
// The images are children of the item; colour and opacity cascade to them.
//
// Main thread only.

#include <string>

#include "engine/render/menus/ZTMenuItem.h"

class ZTSpriteFrame;

class ZTMenuItemSprite : public ZTMenuItem {
    ZT_CLASS(ZTMenuItemSprite)

public:
    // Autoreleased. The images must adopt ZTRGBAProtocol; selected and disabled may be null.
    static ZTMenuItemSprite* itemWithNormalSprite(ZTNode* normal, ZTNode* selected);
    static ZTMenuItemSprite* itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTObject* target,
                                                  const ZTMenuSelector& selector);
    static ZTMenuItemSprite* itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                  ZTObject* target, const ZTMenuSelector& selector);
    static ZTMenuItemSprite* itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTMenuItemBlock block);
    static ZTMenuItemSprite* itemWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                  ZTMenuItemBlock block);

    virtual bool initWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled, ZTObject* target,
                                      const ZTMenuSelector& selector);
    // The images, useScale off, the normal image's size.
    virtual bool initWithNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled, ZTMenuItemBlock block);

    ZTNode* normalImage() const { return _normalImage; }
    ZTNode* selectedImage() const { return _selectedImage; }
    ZTNode* disabledImage() const { return _disabledImage; }
    // A different image replaces the old child (anchor (0, 0)); the normal
    // image also gives the item its size.
    void setNormalImage(ZTNode* image);
    void setSelectedImage(ZTNode* image);
    void setDisabledImage(ZTNode* image);
    // Enabled: the normal image; disabled: the disabled image, or the normal
    // one when there is none.
    void updateImagesVisibility();

    bool useScale() const { return useScale_; }
    void setUseScale(bool use) { useScale_ = use; }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

    // ---- Older names (forward to the operations above) ----
    static ZTMenuItemSprite* itemFromNormalSprite(ZTNode* normal, ZTNode* selected);
    static ZTMenuItemSprite* itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTObject* target,
                                                  const ZTMenuSelector& selector);
    static ZTMenuItemSprite* itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                  ZTObject* target, const ZTMenuSelector& selector);
    static ZTMenuItemSprite* itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTMenuItemBlock block);
    static ZTMenuItemSprite* itemFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled,
                                                  ZTMenuItemBlock block);
    bool initFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled, ZTObject* target,
                              const ZTMenuSelector& selector);
    bool initFromNormalSprite(ZTNode* normal, ZTNode* selected, ZTNode* disabled, ZTMenuItemBlock block);

protected:
    ~ZTMenuItemSprite() override = default;

private:
    // Replaces `slot` by `image` as a child.
    void replaceImage(ZTNode*& slot, ZTNode* image);

    // Children of the item: they live as long as they are children.
    ZTNode* _normalImage = nullptr;
    ZTNode* _selectedImage = nullptr;
    ZTNode* _disabledImage = nullptr;
    float _originalScale = 1.0f;
    bool useScale_ = false;
};

class ZTMenuItemImage : public ZTMenuItemSprite {
    ZT_CLASS(ZTMenuItemImage)

public:
    // Autoreleased; null when the normal image cannot be loaded. Empty names: no image.
    static ZTMenuItemImage* itemWithNormalImage(const std::string& normal, const std::string& selected);
    static ZTMenuItemImage* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                ZTObject* target, const ZTMenuSelector& selector);
    static ZTMenuItemImage* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled);
    static ZTMenuItemImage* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, ZTObject* target,
                                                const ZTMenuSelector& selector);
    static ZTMenuItemImage* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                ZTMenuItemBlock block);
    static ZTMenuItemImage* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, ZTMenuItemBlock block);

    virtual bool initWithNormalImage(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, ZTMenuItemBlock block);

    // A sprite of the frame as the matching image.
    void setNormalSpriteFrame(ZTSpriteFrame* frame);
    void setSelectedSpriteFrame(ZTSpriteFrame* frame);
    void setDisabledSpriteFrame(ZTSpriteFrame* frame);

    // ---- Older names (forward to the operations above) ----
    static ZTMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected);
    static ZTMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                ZTObject* target, const ZTMenuSelector& selector);
    static ZTMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, ZTObject* target,
                                                const ZTMenuSelector& selector);
    static ZTMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                ZTMenuItemBlock block);
    static ZTMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, ZTMenuItemBlock block);
    bool initFromNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             ZTObject* target, const ZTMenuSelector& selector);
    bool initFromNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             ZTMenuItemBlock block);

protected:
    ~ZTMenuItemImage() override = default;
};
