/*
 * Lays out the camp buttons, the hint and the hidden confirm panel in init(), then asks the server
 * for the figures; the two introduction panels are built off screen when the reply arrives. A
 * touch runs from ztTouchBegan(), which marks a camp or arms the confirmation, to ztTouchEnded(),
 * which swaps the hint for the confirm panel or starts the hand-over. The flags selCampS_,
 * selCampZ_ and isConfirm_ carry the state between those handlers and outlast a touch that ends
 * without moving. Confirming therefore takes two touches: one on a camp, then one on the confirm
 * area.
 */
#include "game/entry/RegSelCampLayer.h"

#include <string>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/transitions/ZTTransitionFade.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/entry/RegSelArt.h"
#include "game/entry/RegSelRoleLayer.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

// Shared by the panel slides, the parting buttons and the wait before the scene change, so the
// hand-over stays in step when it is altered.
constexpr float kSlideSeconds = 0.3f;
constexpr float kFadeSeconds = 0.8f;
constexpr ztColor3B kWhite{255, 255, 255};

// Whether the touch lies in the node's own untransformed box, its right edge
// moved by slack points (in the node's coordinates, origin at its lower-left corner).
bool touchInside(ZTNode* node, ZTTouch* touch, float slack) {
    const CGPoint p = node->convertTouchToNodeSpace(touch);
    const CGSize size = node->contentSize();
    return p.x > 0 && p.x < size.width + slack && p.y > 0 && p.y < size.height;
}

// A frame name the cache does not know leaves the sprite with the picture it has.
void showFrame(ZTSprite* sprite, const std::string& frame) {
    if (ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName(frame)) {
        sprite->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }
}

// A layer of the panels, anchored at (0, 0) or at its centre.
ZTLayer* panelLayer(CGPoint anchor) {
    ZTLayer* layer = ZTLayer::node();
    layer->setAnchorPoint(anchor);
    return layer;
}

}  // namespace

// If the layer cannot be made, the scene is still returned, but empty.
ZTScene* RegSelCampLayer::scene() {
    ZTScene* scene = ZTScene::node();
    if (RegSelCampLayer* layer = RegSelCampLayer::node()) scene->addChild(layer);
    return scene;
}

bool RegSelCampLayer::init() {
    if (!ZTLayer::init()) return false;
    enableOneByOneTouches(0, false);
    ui::logPageView(this, "RegSelCampLayer");
    selCampS_ = selCampZ_ = isConfirm_ = false;

    const Helper* helper = Helper::sharedHelper();
    regSelCampS_ = ui::addSprite(this, "RegSelCampSOff", helper->cp(-56, 0));
    regSelCampZ_ = ui::addSprite(this, "RegSelCampZOff", helper->cp(56, 0));
    // The bars frame the 4-inch screen only.
    ZTSprite* top = ui::addSprite(this, "RegSelCampBar", helper->cp(0, 225));
    ZTSprite* bottom = ui::addSprite(this, "RegSelCampBar", helper->cp(0, -225));
    bottom->setFlipY(true);
    top->setVisible(helper->is4Inch());
    bottom->setVisible(helper->is4Inch());

    makeTellMeLayer();
    makeConfirmLayer();
    // Comes last, so the buttons and both panels exist whenever the reply arrives. The screen can
    // be touched before that, which is why markCamp() tests the introduction panels for null.
    loadPage();
    return true;
}

void RegSelCampLayer::makeTellMeLayer() {
    const Helper* helper = Helper::sharedHelper();
    tellMeLayer_ = panelLayer(CGPointZero);
    tellMeLayer_->setVisible(true);
    ui::addSprite(tellMeLayer_, "RegSelCampTipMask", helper->cp(0, 0));
    ZTSprite* left = ui::addSprite(tellMeLayer_, "RegSelCampIconArrow", helper->cp(-90, 0));
    ZTSprite* right = ui::addSprite(tellMeLayer_, "RegSelCampIconArrow", helper->cp(90, 0));
    right->setFlipY(true);
    ui::addOutlinedLabel(tellMeLayer_, "请选择你要效力的阵营", regsel::text(14, CGSizeMake(150, 20), kZTTextAlignmentCenter),
                         helper->cp(0, 0));
    helper->spriteScaleAni(tellMeLayer_, left, 0, true);
    helper->spriteScaleAni(tellMeLayer_, right, 1.0f, true);
    addChild(tellMeLayer_);
}

void RegSelCampLayer::makeConfirmLayer() {
    const Helper* helper = Helper::sharedHelper();
    confirmLayer_ = panelLayer(CGPointZero);
    // Stays hidden until a first camp is marked. ztTouchBegan() reads this visibility too, so the
    // confirm area cannot be hit before then.
    confirmLayer_->setVisible(false);
    ui::addSprite(confirmLayer_, "RegSelCampTipMask", helper->cp(0, 0));
    ZTSprite* arrow = ui::addSprite(confirmLayer_, "RegSelCampIconArrow", helper->cp(-22, 0));
    arrow->setRotation(90);
    helper->spriteScaleAni(confirmLayer_, arrow, 0, true);
    ui::addOutlinedLabel(confirmLayer_, "确定", regsel::text(15, CGSizeMake(150, 20), kZTTextAlignmentCenter),
                         helper->cp(10, 0));
    // This second mask is never drawn; its box is the touch area of the confirm panel. Touches are
    // tested in its own coordinates, before its scale, so the slack of 90 that ztTouchBegan() adds
    // on the right is 90 * 0.2 = 18 points in the parent's measure.
    confirmMask_ = ui::addSprite(confirmLayer_, "RegSelCampTipMask", helper->cp(0, 0));
    confirmMask_->setScaleX(0.2f);
    confirmMask_->setVisible(false);
    addChild(confirmLayer_);
}

// Both camps share this layout, with one set of positions for each. The panel starts one window
// width off screen, S to the left and Z to the right; on a window 320 wide that is x -320 and x
// 320, and markCamp() later slides it to x 0.
ZTLayer* RegSelCampLayer::makeIntroLayer(Camp camp, const nlohmann::json& figures) {
    const Helper* helper = Helper::sharedHelper();
    const bool s = camp == Camp::S;
    struct Item {
        const char* frame;
        CGPoint atS;
        CGPoint atZ;
    };
    ZTLayer* panel = panelLayer(CGPointMake(0.5f, 0.5f));
    panel->setPosition(CGPointMake(s ? -helper->winSizeW() : helper->winSizeW(), 0));
    const Item frames[] = {
        {s ? "RegSelCampIntroS" : "RegSelCampIntroZ", {-110, -128}, {110, 128}},
        {"RegSelCampReward", {-102, 57}, {55, -51}},
        {s ? "RegSelCampRewardS" : "RegSelCampRewardZ", {-68, 57}, {88, -51}},
        {"RegSelCampRewardGold", {-67, 56}, {89, -53}},
        {"RegSelCampRewardMoney", {-67, 30}, {89, -77}},
        {s ? "RegSelCampKingS" : "RegSelCampKingZ", {-78, 170}, {73, -155}},
    };
    // Filled in table order, and read by index below: 3 and 4 are the gold and money icons, 5 is
    // the king figure. A row added to or moved in the table means changing this size or those
    // indexes.
    ZTSprite* made[6] = {};
    int index = 0;
    for (const Item& item : frames) {
        const CGPoint at = s ? item.atS : item.atZ;
        made[index++] = ui::addSprite(panel, item.frame, helper->cpYF(at.x, at.y, 0));
    }
    // The same struct serves the texts, but here its frame field holds the key of a figure in the
    // reply rather than a sprite frame name.
    const Item labels[] = {
        {"f_power", {22, 78}, {176, -29}},
        {"f_gold", {22, 54}, {176, -53}},
        {"f_lingshi", {22, 30}, {176, -77}},
    };
    for (const Item& item : labels) {
        const CGPoint at = s ? item.atS : item.atZ;
        ui::addOutlinedLabel(panel, ztJsonString(ztJsonMember(figures, item.frame)),
                             regsel::text(12, CGSizeMake(150, 20), kZTTextAlignmentLeft), helper->cpYF(at.x, at.y, 0));
    }
    helper->spriteBreathing(this, made[5], 0.02f, 2.0f, 1.6f, 0, true);
    // This one figure decides for both icons: they beat when it is 1 or more.
    if (ztIntValue(ztJsonString(ztJsonMember(figures, "f_lingshi"))) >= 1) {
        for (ZTSprite* icon : {made[3], made[4]}) helper->spriteHeartbeat(this, icon, 0.3f, 0, true);
    }
    addChild(panel);
    return panel;
}

void RegSelCampLayer::showIntroSLayer(const nlohmann::json& camp) { introSLayer_ = makeIntroLayer(Camp::S, camp); }

void RegSelCampLayer::showIntroZLayer(const nlohmann::json& camp) { introZLayer_ = makeIntroLayer(Camp::Z, camp); }

void RegSelCampLayer::loadPage() {
    GameCall::call(this, "player/camp", nlohmann::json::object(), &RegSelCampLayer::requestFinished,
                   {.action = "getcamp"});
}

// The two panels are made together, so finding either one is enough to know that a reply was
// already handled.
void RegSelCampLayer::requestFinished(const nlohmann::json& payload) {
    // A reply that comes twice does not stack panels.
    if (introSLayer_ || introZLayer_) return;
    showIntroSLayer(ztJsonMember(payload, "f_camp_s"));
    showIntroZLayer(ztJsonMember(payload, "f_camp_z"));
}

// Leaves exactly one camp flag set. The panels travel as a pair towards fixed places: marking S
// brings S to x 0 and Z to one window width right, marking Z brings Z to x 0 and S to one window
// width left. Because the targets are absolute, a slide cut short leaves no offset behind.
void RegSelCampLayer::markCamp(Camp camp) {
    const Helper* helper = Helper::sharedHelper();
    const bool s = camp == Camp::S;
    SoundController::sharedSoundController()->buttonClickSound();
    showFrame(regSelCampS_, s ? "RegSelCampSOn" : "RegSelCampSOff");
    showFrame(regSelCampZ_, s ? "RegSelCampZOff" : "RegSelCampZOn");
    selCampS_ = s;
    selCampZ_ = !s;
    // A slide still under way gives way to the new one, so each panel ends where the mark says.
    if (introSLayer_) {
        introSLayer_->stopAllActions();
        introSLayer_->runAction(
            ZTMoveTo::actionWithDuration(kSlideSeconds, CGPointMake(s ? 0 : -helper->winSizeW(), 0)));
    }
    if (introZLayer_) {
        introZLayer_->stopAllActions();
        introZLayer_->runAction(
            ZTMoveTo::actionWithDuration(kSlideSeconds, CGPointMake(s ? helper->winSizeW() : 0, 0)));
    }
    // Written when the camp is marked, not when it is confirmed. A drag that later clears the
    // flags does not take it back; the next mark overwrites it.
    KWUC::sharedKWUC()->setUserCamp(s ? 2 : 1);
}

bool RegSelCampLayer::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    // Tested before the buttons, so that a touch in the confirm area confirms and does not mark a
    // camp, even where the boxes overlap.
    if (confirmLayer_->isVisible() && touchInside(confirmMask_, touch, 90)) {
        isConfirm_ = true;
        return true;
    }
    // The box of S loses 30 points at its right edge, while that of Z below gains 30. Where both
    // would still match, S wins because it is tested first.
    if (touchInside(regSelCampS_, touch, -30)) {
        markCamp(Camp::S);
        return true;
    }
    if (touchInside(regSelCampZ_, touch, 30)) {
        markCamp(Camp::Z);
        return true;
    }
    return false;
}

// Any movement drops the mark as well as the confirmation, though the button pictures stay. The
// player has to touch a camp again before a confirmation counts.
void RegSelCampLayer::ztTouchMoved(ZTTouch* /*touch*/, ZTEvent* /*event*/) {
    selCampS_ = selCampZ_ = isConfirm_ = false;
}

void RegSelCampLayer::ztTouchEnded(ZTTouch* /*touch*/, ZTEvent* /*event*/) {
    const bool marked = selCampS_ || selCampZ_;
    if (isConfirm_ && marked) {
        // Cleared here because ztTouchBegan() only ever sets it; left set, the end of a later
        // touch on a camp button would start the hand-over again.
        isConfirm_ = false;
        startHandOver();
    }
    // Happens once, at the end of the first touch that marked a camp; later marks find the confirm
    // panel already showing.
    if (!confirmLayer_->isVisible() && marked) {
        confirmLayer_->setVisible(true);
        tellMeLayer_->setVisible(false);
    }
}

// Runs as one sequence on the layer: hide the panels and start the buttons moving, wait the 0.3 s
// that their move takes, then replace the scene. Each button moves outwards by its own width.
void RegSelCampLayer::startHandOver() {
    auto hidePanels = [this] {
        SoundController::sharedSoundController()->openDoorSound();
        for (ZTLayer* panel : {introSLayer_, introZLayer_, tellMeLayer_, confirmLayer_}) {
            // The introduction panels are null while no reply has come, and the player can confirm
            // without them.
            if (panel) panel->setVisible(false);
        }
        regSelCampS_->runAction(
            ZTMoveBy::actionWithDuration(kSlideSeconds, CGPointMake(-regSelCampS_->contentSize().width, 0)));
        regSelCampZ_->runAction(
            ZTMoveBy::actionWithDuration(kSlideSeconds, CGPointMake(regSelCampZ_->contentSize().width, 0)));
    };
    auto toRoleChoice = [this] {
        stopAllActions();
        ZTDirector::sharedDirector()->replaceScene(
            ZTTransitionFade::transitionWithDuration(kFadeSeconds, RegSelRoleLayer::scene(), kWhite));
    };
    runAction(ZTSequence::actions({ZTCallBlock::actionWithBlock(hidePanels),
                                   ZTDelayTime::actionWithDuration(kSlideSeconds),
                                   ZTCallBlock::actionWithBlock(toRoleChoice)}));
}
