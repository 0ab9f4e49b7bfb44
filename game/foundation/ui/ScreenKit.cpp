/*
 * Makes sprites, buttons and labels, sets their place and adds them to a parent, answering plain
 * pointers that the parent keeps alive. Both addButton forms end in placeButton, and the label
 * functions start from makeLabel. Outlines are separate nodes that Helper draws from a finished
 * label, so the label gets its text, style and position first. A sheet must be in the frame cache,
 * through loadSheet or otherwise, before a sprite or button names its frames.
 */
#include "game/foundation/ui/ScreenKit.h"

#include <utility>

#include "engine/core/nodes/ZTNode.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/Helper.h"
#include "platform/kit/Analytics.h"

namespace {

// The node that carries a screen's page view: it begins the view when it
// enters the stage with its screen and ends it when it leaves.
class PageView : public ZTNode {
    ZT_CLASS(PageView)

public:
    bool initWithPage(const std::string& page) {
        if (!ZTNode::init()) return false;
        page_ = page;
        return true;
    }
    const std::string& page() const { return page_; }

    // Begin and end use the same stored name, so the view opened on entering is the one closed on
    // leaving.
    void onEnter() override {
        platform::Analytics::shared().beginLogPageView(page_);
        ZTNode::onEnter();
    }
    void onExit() override {
        platform::Analytics::shared().endLogPageView(page_);
        ZTNode::onExit();
    }

protected:
    ~PageView() override = default;

private:
    std::string page_;
};

ZTMenuItemImage* placeButton(ZTNode* parent, const ui::Button& button, CGPoint position, ZTMenuItemBlock block) {
    ZTSprite* normal = ZTSprite::spriteWithSpriteFrameName(button.normal);
    // With no pressed frame a second sprite of the normal one is made, so that each state has a
    // node of its own.
    ZTSprite* pressed = ZTSprite::spriteWithSpriteFrameName(button.pressed.empty() ? button.normal : button.pressed);
    ZTSprite* disabled = button.disabled.empty() ? nullptr : ZTSprite::spriteWithSpriteFrameName(button.disabled);
    auto* item = ztCreate<ZTMenuItemImage>(ZT_INIT(initWithNormalSprite, static_cast<ZTNode*>(normal),
                                                   static_cast<ZTNode*>(pressed), static_cast<ZTNode*>(disabled),
                                                   std::move(block)));
    item->setUseScale(button.pressAnimation);
    ZTMenu* menu = ZTMenu::menuWithItems({item});
    // Priority, position and z go to the menu, which holds just this item, so they can differ from
    // button to button.
    menu->setTouchPriority(button.priority);
    menu->setPosition(position);
    parent->addChild(menu, button.z);
    return item;
}

}  // namespace

namespace ui {

void loadSheet(const char* probeFrame, const char* plist) {
    ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // The probe must be a frame that no other sheet holds, or this sheet would be taken for loaded
    // and skipped.
    if (!cache->checkSpriteFrameByName(probeFrame)) cache->addSpriteFramesWithFile(plist);
}

ZTSprite* addSprite(ZTNode* parent, const std::string& frame, CGPoint position, int z) {
    ZTSprite* sprite = ZTSprite::spriteWithSpriteFrameName(frame);
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

ZTMenuItemImage* addButton(ZTNode* parent, const Button& button, CGPoint position, ZTObject* target,
                           const ZTMenuSelector& selector) {
    return placeButton(parent, button, position, ztMenuTargetBlock(target, selector));
}

ZTMenuItemImage* addButton(ZTNode* parent, const Button& button, CGPoint position, ZTMenuItemBlock block) {
    return placeButton(parent, button, position, std::move(block));
}

ZTLabelTTF* makeLabel(const std::string& text, const TextStyle& style) {
    // Without a box the label takes the engine's defaults, which then do not matter.
    const bool boxed = style.box.width != 0 || style.box.height != 0;
    // One side is enough to make a box: {120, 0} follows style.align and is centred vertically,
    // while {0, 0} ignores style.align.
    ZTLabelTTF* label = ZTLabelTTF::labelWithString(
        text, style.font, style.size, style.box, boxed ? style.align : kZTTextAlignmentLeft,
        boxed ? kZTVerticalTextAlignmentCenter : kZTVerticalTextAlignmentTop, style.lineBreak);
    label->setColor(style.colour);
    return label;
}

ZTLabelTTF* addLabel(ZTNode* parent, const std::string& text, const TextStyle& style, CGPoint position, int z) {
    ZTLabelTTF* label = makeLabel(text, style);
    label->setPosition(position);
    parent->addChild(label, z);
    return label;
}

ZTLabelTTF* addOutlinedLabel(ZTNode* parent, const std::string& text, const TextStyle& style, CGPoint position,
                             const Outline& outline, int z) {
    ZTLabelTTF* label = makeLabel(text, style);
    label->setPosition(position);
    // The outline is a sibling of the label, not its child, so moving or hiding the answered label
    // leaves it behind. At equal z the later child draws on top, so the outline must be added
    // first.
    if (ZTRenderTexture* stroke = Helper::sharedHelper()->createStroke(label, outline.width, outline.colour)) {
        parent->addChild(stroke, z);
    }
    parent->addChild(label, z);
    return label;
}

StrokedLabel addStrokedLabel(ZTNode* parent, const std::string& text, const TextStyle& style, CGPoint position,
                             const Outline& outline) {
    StrokedLabel made;
    made.outline = outline;
    made.label = makeLabel(text, style);
    made.label->setPosition(position);
    made.stroke = Helper::sharedHelper()->createStroke(made.label, outline.width, outline.colour);
    // The z values differ because setText adds a new outline after the label; at equal z it would
    // cover the letters.
    if (made.stroke) parent->addChild(made.stroke, 0);
    parent->addChild(made.label, 1);
    return made;
}

// Pass the parent the label was added to. The stroke pointer is updated only in the copy this is
// called on, so a screen should keep one StrokedLabel and work through it.
void StrokedLabel::setText(ZTNode* parent, const std::string& text) {
    if (!label) return;
    label->setString(text);
    if (stroke) stroke->removeFromParentAndCleanup(true);
    stroke = Helper::sharedHelper()->createStroke(label, outline.width, outline.colour);
    if (stroke && parent) {
        // Without this the outline of a hidden label could show by itself.
        stroke->setVisible(label->isVisible());
        parent->addChild(stroke, 0);
    }
}

void StrokedLabel::moveTo(CGPoint position) {
    if (label) label->setPosition(position);
    // There is no stroke when createStroke gave none; the label then moves alone.
    if (stroke) stroke->setPosition(position);
}

void logPageView(ZTNode* screen, const std::string& page) {
    // Each call adds another PageView, so a second one on the same screen reports the page twice.
    screen->addChild(ztCreate<PageView>(ZT_INIT(initWithPage, page)));
}

}  // namespace ui
