/*
 * Builds and shows a pop-up list of VIP privileges, one card per level, scrolled to the player's
 * own level. The dimmer and the panel are made once and kept, while the close button, the scroll
 * view and the cards hang on a layer that show() builds anew for each opening and clearOpening()
 * drops. That layer stays hidden until the pop animation ends. Card positions and the scroll
 * offset share the same 250-point step, so they have to change together.
 */
#include "game/social/VipIntro.h"

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTText.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TipMaid.h"

namespace {

constexpr ztColor3B kVipIntroTextColour{100, 55, 11};
// Privilege texts longer than this many characters are drawn smaller.
constexpr int kVipIntroLongText = 16;

// Smoothing is set on the texture, not the sprite, so it also affects other sprites that draw from
// the same texture.
ZTSprite* vipIntroSprite(ZTNode* card, const std::string& frame, CGPoint position, bool smooth) {
    ZTSprite* sprite = ui::addSprite(card, frame, position);
    if (smooth && sprite->texture()) sprite->texture()->setAntiAliasTexParameters();
    return sprite;
}

}  // namespace

VipIntro* VipIntro::sharedVipIntro() { return sharedPopUp<VipIntro>(); }

bool VipIntro::init() {
    if (!ZTLayer::init()) return false;
    enableOneByOneTouches(kTouchPriority, true);
    ui::logPageView(this, "VipIntro");
    return true;
}

// Counts UTF-16 units, not bytes, so a Chinese character counts as one: 16 of them give size 11
// and 17 give size 9.
float VipIntro::introSize(const std::string& intro) {
    return ztUTF16Length(intro) <= static_cast<std::size_t>(kVipIntroLongText) ? 11.0f : 9.0f;
}

// Cancels the step between cards so that an own card lands at the same height in the view. For
// level 3 the card is at 2990 - 500 = 2490 and the offset is 750 - 2939 = -2189, which puts its
// top at 301 in the 322-high view; level 12 gives 240 + 61, again 301.
CGPoint VipIntro::offsetOf(int vip) { return CGPointMake(0, 250.0f * static_cast<float>(vip) - 2939.0f); }

void VipIntro::makeChildren() {
    blackBg_ = TipMaid::addDimmer(this);
    tipBG_ = ui::addSprite(this, "VipPrivilegeBG", CGPointZero);
    initChildren_ = true;
}

void VipIntro::show(ZTLayer* layer) {
    if (!layer) return;
    // Keeps the instance alive to the end of the call, whatever references are released as it
    // leaves its former layer.
    Ref<VipIntro> keep(this);
    leaveLastLayer();
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for its whole sheet: if it is cached, the sheet and the animations loaded
    // with it are not loaded again.
    if (!frames->checkSpriteFrameByName("ShopListInfo")) {
        frames->addSpriteFramesWithFile("Shop_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("ShopVipBtnWait.plist");
    }
    if (!frames->checkSpriteFrameByName("TipClose")) {
        frames->addSpriteFramesWithFile("Tip_Sheet.plist");
        frames->addSpriteFramesWithFile("TipTitle_Sheet.plist");
    }
    if (!initChildren_) makeChildren();

    infoLayer_ = ZTLayer::node();
    infoLayer_->setVisible(false);
    addChild(infoLayer_.get());
    // close is overloaded here, so the cast is needed to pick the version that takes the sender.
    AniButton* closeButton =
        AniButton::loadButton(this, "TipClose", "TipClose", "TipCloseOn",
                              ztSelector(static_cast<void (VipIntro::*)(ZTObject*)>(&VipIntro::close), "close"));
    if (closeButton) {
        closeButton->setPosition(CGPointMake(116, 175));
        closeButton->setScale(0.7f);
        closeButton->setTouchPriority(kButtonPriority);
        closeButton->setIsEnabled(true);
        infoLayer_->addChild(closeButton);
    }
    myScrollView_ = VKScrollView::viewWithViewSize(CGSizeMake(242, 322));
    myScrollView_->setDirection(VKScrollView::kVertical);
    myScrollView_->setBounces(false);
    myScrollView_->setPosition(CGPointMake(-120, -163));
    myScrollView_->setTouchPriority(kButtonPriority);
    myScrollView_->setDelegate(this);
    infoLayer_->addChild(myScrollView_.get());
    vipIntroList();
    opened();

    setAnchorPoint(CGPointZero);
    setPosition(Helper::sharedHelper()->cp(0, 0));
    // Set before the layer is added, so the panel is never drawn at full size ahead of the
    // animation.
    setScale(0.01f);
    layer->addChild(this, kZOrder);
    // The block holds the content layer weakly. If the list is closed within the 0.4 s, it neither
    // keeps the old content alive nor reveals the content of a later opening.
    ZTWeak<ZTLayer> info(infoLayer_.get());
    runAction(ZTSequence::actions({ZTScaleTo::actionWithDuration(0.2f, 1.1f), ZTScaleTo::actionWithDuration(0.2f, 1.0f),
                                   ZTCallBlock::actionWithBlock([info] {
                                       if (Ref<ZTLayer> shown = info.lock()) shown->setVisible(true);
                                   })}));
}

void VipIntro::vipIntroList() {
    for (int level = 1; level <= kLevels; ++level) {
        ZTLayer* card = makeVipIntro(level);
        // Level 1 is at the top: its card hangs from y 2990, and level 12 hangs from 240 with its
        // lowest corners at 20, inside the content height of 3010.
        card->setPosition(CGPointMake(121, 2990.0f - 250.0f * static_cast<float>(level - 1)));
        myScrollView_->addChild(card);
    }
    myScrollView_->setContentSize(CGSizeMake(242, 3010));
    myScrollView_->setContentOffset(offsetOf(KWUC::sharedKWUC()->userVip()));
}

ZTLayer* VipIntro::makeVipIntro(int level) {
    ZTLayer* card = ZTLayer::node();
    card->setAnchorPoint(CGPointZero);
    const bool own = level == KWUC::sharedKWUC()->userVip();
    const std::string state = own ? "On" : "Off";
    ZTSprite* body = vipIntroSprite(card, "VipPrivilegeMask" + state + "C", CGPointMake(0, -105), true);
    // The middle piece is stretched to fill the gap between the top edge and the same edge flipped
    // at the bottom.
    body->setScaleY(45.8f);
    vipIntroSprite(card, "VipPrivilegeMask" + state + "H", CGPointZero, true);
    vipIntroSprite(card, "VipPrivilegeMask" + state + "H", CGPointMake(0, -218), true)->setFlipY(true);
    ui::addSprite(card, Helper::sharedHelper()->getVipTitle(level), CGPointMake(0, -10));
    if (own) {
        // The border frame is used unflipped at the bottom right, and the other three corners are
        // mirrored from it.
        const struct {
            float x, y;
            bool flipX, flipY;
        } corners[] = {
            {-103, 2, true, true}, {103, 2, false, true}, {-103, -220, true, false}, {103, -220, false, false}};
        for (const auto& corner : corners) {
            ZTSprite* border = ui::addSprite(card, "VipBorder", CGPointMake(corner.x, corner.y));
            border->setScale(0.6f);
            border->setFlipX(corner.flipX);
            border->setFlipY(corner.flipY);
        }
    }
    const nlohmann::json rows = SqlMan::sharedSqlMan()->getVipIntroByVip(level);
    float k = 0;
    // A result that is not an array counts as no rows, leaving a card with only its frame and
    // title.
    for (const nlohmann::json& row : rows.is_array() ? rows : nlohmann::json::array()) {
        ui::addSprite(card, "VipArrow", CGPointMake(-96, -30 - 18 * k))->setScale(0.8f);
        const std::string intro = ztJsonString(ztJsonMember(row, "f_intro"));
        // Left and top aligned in a box of 190 x 30 around (12, -39.5 - 18k).
        ZTLabelTTF* label = ui::makeLabel(
            intro, {.size = introSize(intro), .colour = kVipIntroTextColour, .align = kZTTextAlignmentLeft});
        label->setAnchorPoint(CGPointMake(0, 1));
        // The anchor is the top left corner, so half the box's width and height are taken off its
        // centre. For the third row, k = 2, the text starts at (-83, -60.5) beside an arrow at y
        // -66.
        label->setPosition(CGPointMake(12 - 95, -39.5f - 18 * k + 15));
        card->addChild(label);
        ++k;
    }
    return card;
}

void VipIntro::close(ZTObject*) { close(); }

// Drops only what show() builds for one opening; the dimmer and panel remain for the next. The
// null check makes a repeated call harmless.
void VipIntro::clearOpening() {
    if (infoLayer_) {
        infoLayer_->removeAllChildrenWithCleanup(true);
        infoLayer_->removeFromParentAndCleanup(true);
        infoLayer_ = nullptr;
    }
    myScrollView_ = nullptr;
}

bool VipIntro::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (!running()) return false;
    if (!TipMaid::touchInside(tipBG_.get(), touch)) close();
    // The touch that closes the list is claimed as well, so it does not also reach what lies
    // underneath.
    return true;
}
