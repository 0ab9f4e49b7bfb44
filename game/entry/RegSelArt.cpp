#include "game/entry/RegSelArt.h"

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/ui/Helper.h"

namespace regsel {

ZTSprite* addFrame(ZTNode* parent, const std::string& frame, CGPoint position, int z) {
    ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

ZTMenu* addFrameButton(ZTNode* parent, const std::string& off, const std::string& on, bool pressAnimation,
                       CGPoint position, ZTMenuItemBlock action) {
    ZTSprite* normal = ZTSprite::spriteWithSpriteFrameName(off);
    ZTSprite* selected = ZTSprite::spriteWithSpriteFrameName(on);
    if (!normal || !selected) return nullptr;
    ZTMenuItemSprite* item = ZTMenuItemSprite::itemWithNormalSprite(normal, selected, std::move(action));
    item->setUseScale(pressAnimation);
    ZTMenu* menu = ZTMenu::menuWithItems({item});
    menu->setPosition(position);
    parent->addChild(menu);
    return menu;
}

ZTLabelTTF* addOutlinedLabel(ZTNode* parent, const std::string& text, float size, CGSize box, ztHAlignment align,
                             CGPoint position) {
    ZTLabelTTF* label = ZTLabelTTF::labelWithString(text, kFont, size, box, align, kZTVerticalTextAlignmentCenter);
    if (!label) return nullptr;
    label->setColor(kTextColour);
    label->setPosition(position);
    if (ZTRenderTexture* outline = Helper::sharedHelper()->createStroke(label, 1, ztColor3B{0, 0, 0})) {
        parent->addChild(outline);
    }
    parent->addChild(label);
    return label;
}

}  // namespace regsel
