/*
 * Runs one shared dialog in which a maid speaks a line and offers buttons, its mode told apart by
 * a tag. Each mode's opener stores the layer, commander, tag, text and three layout flags; modes
 * built around an item then fetch the goods list and open from its reply, while the others open at
 * once. Opening puts up the lasting panel and maid, then fills a fresh info layer whose buttons
 * follow from the flags. The buttons act by the tag they carry: they leave for another screen,
 * tell the commander, or send a request. Replies come back through the shared instance, and either
 * redraw the info layer in place or tell the commander and close.
 */
#include "game/shell/TipMaid.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/hock/HockScreens.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/TopBar.h"
#include "platform/kit/Analytics.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace {

constexpr ztColor3B kMaidWhite{255, 255, 255};
constexpr ztColor3B kMaidBlack{0, 0, 0};
constexpr ztColor3B kRed{255, 0, 0};
constexpr ztColor3B kGreen{0, 255, 0};

// The three button faces: frames and the outline of their text.
struct Face {
    const char* normal;
    const char* pressed;
    ztColor3B outline;
};
constexpr Face kBlue{"TipBtnBlue", "TipBtnBlueOn", {6, 65, 109}};
constexpr Face kOrange{"TipBtnOrange", "TipBtnOrangeOn", {150, 0, 0}};
constexpr Face kGreenFace{"TipBtnGreen", "TipBtnGreenOn", {10, 72, 94}};

// Compares the text, not the pointer. "green" has no test of its own: it and any unknown name fall
// through to the green face.
const Face& faceOf(const char* colour) {
    const std::string name = colour;
    if (name == "blue") return kBlue;
    if (name == "orange") return kOrange;
    return kGreenFace;
}

}  // namespace

// The touch is brought into the node's own space, so the node's position and scale are already
// accounted for and only its content size matters. Both bounds are strict: on a 100 by 20 node a
// touch at x 99 is inside and one at x 100 is not. A null node counts as not touched.
bool TipMaid::touchInside(ZTNode* node, ZTTouch* touch) {
    if (!node) return false;
    const CGPoint p = node->convertTouchToNodeSpace(touch);
    const CGSize size = node->contentSize();
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}

void TipMaid::loadArt() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for the whole group: while "TipClose" is in the cache, neither the two
    // sheets nor the two eye animations are loaded again. The items sheet has its own test because
    // its frames are looked up separately.
    if (!frames->checkSpriteFrameByName("TipClose")) {
        frames->addSpriteFramesWithFile("Tip_Sheet.plist");
        frames->addSpriteFramesWithFile("TipTitle_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("TipMaidWait.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("TipMaidWaitB.plist");
    }
    if (!frames->checkSpriteFrameByName("IEquipment1")) frames->addSpriteFramesWithFile("ItemsSprite_Sheet.plist");
}

TipMaid* TipMaid::sharedTipMaid() { return sharedPopUp<TipMaid>(); }

bool TipMaid::init() {
    if (!ZTLayer::init()) return false;
    // The source of random numbers for playAni, which draws twice a round: once for the animation
    // and once for the pause.
    draw_ = platform::random32;
    // Registered as the dialog enters, before its buttons: they see touches first.
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

// ---- The modes -----------------------------------------------------------------------------

void TipMaid::setUp(ZTNode* layer, ZTObject* commander, const std::string& tag, const std::string& say, bool useItem,
                    bool useCancelBtn, bool useYesOrNo) {
    // Only fills in the mode; nothing on screen changes until show or replaceInfo reads it. The
    // goods record is not part of it and stays as it was. In makeInfo useYesOrNo_ is tested before
    // useItem_, and useCancelBtn_ counts only together with useItem_, since addGoods is what reads
    // it.
    parentLayer_ = layer;
    parentCommander_ = commander;
    thisSelTag_ = tag;
    maidSay_ = say;
    useItem_ = useItem;
    useCancelBtn_ = useCancelBtn;
    useYesOrNo_ = useYesOrNo;
}

void TipMaid::pay(ZTNode* layer, ZTObject* commander) {
    // Stored first because payInfo reads both back. The split lets buy turn an open dialog into
    // the pay prompt with the layer and commander it already has.
    parentLayer_ = layer;
    parentCommander_ = commander;
    payInfo();
    show(layer);
}

void TipMaid::payInfo() { setUp(parentLayer_.get(), parentCommander_.get(), "pay", kPaySay, false, false, false); }

void TipMaid::binding(ZTNode* layer, ZTObject* commander) {
    // The last flag gives the yes-or-no pair, whose refusal goes through cancel and so tells the
    // commander, unlike the plain "取消" button.
    setUp(layer, commander, "binding", kBindingSay, false, false, true);
    show(layer);
}

void TipMaid::needVip(const std::string& text, ZTNode* layer, ZTObject* commander) {
    setUp(layer, commander, "needvip", text, false, true, false);
    show(layer);
}

void TipMaid::reName(ZTNode* layer, ZTObject* commander) {
    // show has to come before the rest: it makes the info layer and the label that addNameInput
    // works on, and it sets the usual position, which the last line here overrides.
    setUp(layer, commander, "reName", kReNameSay, false, false, false);
    show(layer);
    if (!running()) return;
    addNameInput();
    // Clear of the keyboard.
    setPosition(Helper::sharedHelper()->cp(0, 40));
}

void TipMaid::pveTimesReset(ZTNode* layer, ZTObject* commander) {
    // Nothing opens yet. The mode must be set before the list is asked for, because
    // goodsListFinished picks the goods by the tag and then calls show.
    parentLayer_ = layer;
    parentCommander_ = commander;
    pveTimesResetInfo();
    loadPage();
}

void TipMaid::pveTimesResetInfo() {
    setUp(parentLayer_.get(), parentCommander_.get(), "pveTimesReset", kPveTimesResetSay, true, false, false);
}

void TipMaid::buyCake(ZTNode* layer, ZTObject* commander) {
    setUp(layer, commander, "buyCake", kBuyCakeSay, true, false, false);
    loadPage();
}

void TipMaid::reborn(ZTNode* layer, ZTObject* commander) {
    parentLayer_ = layer;
    parentCommander_ = commander;
    rebornInfo();
    loadPage();
}

void TipMaid::rebornInfo() {
    setUp(parentLayer_.get(), parentCommander_.get(), "reborn", kRebornSay, true, true, false);
}

// The goods a mode is about, or 0 for a mode without any. buyFinished tests for the same three ids
// and use sends 26 by itself, so a changed or added id has to be changed there too.
int TipMaid::goodsIdOfMode() const {
    if (thisSelTag_ == "reborn") return 26;
    if (thisSelTag_ == "buyCake") return 18;
    if (thisSelTag_ == "pveTimesReset") return 29;
    return 0;
}

// ---- Showing -------------------------------------------------------------------------------

ZTSprite* TipMaid::addDimmer(ZTNode* dialog) {
    ZTSprite* dimmer = ZTSprite::spriteWithFile("BlackBG.png");
    if (!dimmer) return nullptr;
    // Centred on the dialog's origin and scaled far past the screen, so it covers everything
    // around the panel. Opacity 100 of 255 lets the screen below show through at about 39 percent.
    dimmer->setPosition(CGPointZero);
    dimmer->setScale(5000.0f);
    dimmer->setOpacity(100);
    dialog->addChild(dimmer);
    return dimmer;
}

void TipMaid::askGoodsList(ZTNode* layer, GameCall::OnReply onReply) {
    GameCall::send(layer, "item/allgoods", nlohmann::json::object(), std::move(onReply),
                   {.loading = GameCallOptions::Loading::Still, .action = "getList"});
}

// Runs once: initChildren_ keeps later openings from adding a second set. The order of adding is
// the drawing order, so the dimmer lies at the back and the eye over the maid's face.
void TipMaid::makeChildren() {
    blackBg_ = addDimmer(this);
    tipBG_ = ui::addSprite(this, "TipMinBG", CGPointMake(16, 0));
    ourMaid_ = ui::addSprite(this, "TipMaid", CGPointMake(-100, 20));
    ourMaidEye_ = ui::addSprite(this, "TipMaidEye05", CGPointMake(-84, 32));
    initChildren_ = true;
}

// Drops what belongs to a single opening and keeps the panel, the maid and the mode fields; that
// is why setUp may run before show. The eye outlives the opening, so its animation is stopped by
// hand. nameInput_ must become null, since ztTouchBegan and confirm take a non-null value to mean
// that the name field is there.
void TipMaid::clearOpening() {
    if (ourMaidEye_) ourMaidEye_->stopAllActions();
    if (infoLayer_) {
        infoLayer_->removeAllChildrenWithCleanup(true);
        infoLayer_->removeFromParentAndCleanup(true);
        infoLayer_ = nullptr;
    }
    nameInput_ = nullptr;
    reNameInput_ = nullptr;
    sayLabel_ = nullptr;
}

void TipMaid::show(ZTNode* layer) {
    if (!layer) return;
    // Holds the dialog through the move: leaving the old layer can drop that layer's reference
    // before the new layer takes its own.
    Ref<TipMaid> keep(this);
    leaveLastLayer();
    parentLayer_ = layer;
    loadArt();
    if (!initChildren_) makeChildren();

    infoLayer_ = ZTLayer::node();
    infoLayer_->setAnchorPoint(CGPointZero);
    addChild(infoLayer_.get());
    // The last opening may have been stopped in the middle of an eye animation, which leaves the
    // sprite on whatever frame it had reached.
    if (ZTSpriteFrame* rest = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("TipMaidEye05")) {
        ourMaidEye_->setDisplayFrame(rest);
    }
    ourMaidAni_ = ZTAnimationCache::sharedAnimationCache()->animationByName("TipMaidWait");
    ourMaidAniB_ = ZTAnimationCache::sharedAnimationCache()->animationByName("TipMaidWaitB");
    // The first eye movement comes after one second. The block looks up the shared instance
    // instead of capturing this, and playAni itself checks that the dialog is still running.
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(1.0f), ZTCallBlock::actionWithBlock([] {
                                       sharedTipMaid()->playAni(0);
                                   })}));

    // Needs the info layer made above and the mode set by the caller; the contents are in place
    // before the dialog joins the layer.
    makeInfo();
    opened();

    setAnchorPoint(CGPointZero);
    setPosition(Helper::sharedHelper()->cp(0, -118));
    // Pops in: from 1 percent it grows to 110 percent in 0.2 seconds, then settles at full size in
    // another 0.2.
    setScale(0.01f);
    layer->addChild(this, kZOrder);
    runAction(ZTSequence::actions({ZTScaleTo::actionWithDuration(0.2f, 1.1f), ZTScaleTo::actionWithDuration(0.2f, 1.0f)}));
}

void TipMaid::playAni(float) {
    // Each round books the next one, so this test is what ends the chain once the dialog is
    // closed.
    if (!running() || !ourMaidEye_) return;
    // Even odds between the two animations: remainders 0 to 4 take the first, 5 to 9 the second. A
    // missing animation skips the movement but not the next round.
    ZTAnimation* animation = draw_() % 10 < 5 ? ourMaidAni_.get() : ourMaidAniB_.get();
    if (animation) ourMaidEye_->runAction(ZTAnimate::actionWithAnimation(animation));
    // The draw gives 0 to 7.9 seconds and the floor lifts anything shorter to 5: a remainder of 20
    // means 2.0 and waits 5, a remainder of 63 waits 6.3.
    const float pause = std::max(5.0f, float(draw_() % 80) * 0.1f);
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(pause), ZTCallBlock::actionWithBlock([] {
                                       sharedTipMaid()->playAni(0);
                                   })}));
}

AniButton* TipMaid::addButton(const std::string& text, const char* colour, const AniButton::Selector& action,
                              const std::string& tag, CGPoint position, float scale) {
    // The tag travels with the button, and confirm and use read it back to know what was pressed.
    // The button goes on the info layer, so clearing that layer removes it as well.
    const Face& face = faceOf(colour);
    AniButton* button = AniButton::loadButtonWithLabel(this, text, kMaidWhite, face.outline, face.normal, face.normal,
                                                       face.pressed, action, tag);
    button->setPosition(position);
    button->setScale(scale);
    // The same priority as the dialog's own touches; it is the order of registering, told in init,
    // that lets the button have the touch first.
    button->setTouchPriority(kTouchPriority);
    button->setIsEnabled(true);
    infoLayer_->addChild(button);
    return button;
}

void TipMaid::addGoods() {
    // Two layouts share this code. With a cancel button three things stand in the row, at x -11,
    // 43 and 109, with buttons at 0.7; without it only the item at 18 and one button at 86, at
    // 0.8. The count decides the middle button: "x0" in red comes with the price, "x1" in green
    // with "使用".
    const float x = useCancelBtn_ ? -11 : 18;
    const int count = ztJsonInt(ztJsonMember(useItemDict_, "f_count"));
    ZTSprite* card = ui::addSprite(infoLayer_.get(), ztJsonString(ztJsonMember(useItemDict_, "f_img")),
                                   CGPointMake(x, -26));
    card->setScale(0.8f);
    ui::addOutlinedLabel(infoLayer_.get(), fmt::format("x{}", count),
                         {.size = 10, .colour = count < 1 ? kRed : kGreen, .box = {100, 50}},
                         CGPointMake(x, -37));

    const float buttonX = useCancelBtn_ ? 43 : 86;
    const float buttonScale = useCancelBtn_ ? 0.7f : 0.8f;
    if (count < 1) {
        // The label is blank because the coin and the price are laid over the button as separate
        // children of the info layer. They would not follow the button's press scaling, so that is
        // turned off.
        AniButton* buyButton =
            addButton(" ", "orange", ZT_SELECTOR(TipMaid, buy), thisSelTag_, CGPointMake(buttonX, -27), buttonScale);
        buyButton->setClickScale(false);
        ZTSprite* rmb = ui::addSprite(infoLayer_.get(), "RMB", CGPointMake(useCancelBtn_ ? 29 : 72, -27.3f), 22);
        rmb->setScale(buttonScale);
        // Left-aligned in a box 150 wide centred on its position, so the price starts 75 to the
        // left of it: 112 gives 37 and 155 gives 80, in both layouts 8 to the right of the coin's
        // centre, however long the price is.
        ui::addOutlinedLabel(infoLayer_.get(), ztJsonString(ztJsonMember(useItemDict_, "f_price")),
                             {.size = 10, .colour = kMaidWhite, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                             CGPointMake(useCancelBtn_ ? 112 : 155, -27.3f), {}, 22);
    } else {
        addButton("使用", "blue", ZT_SELECTOR(TipMaid, use), thisSelTag_, CGPointMake(buttonX, -27), buttonScale);
    }
    if (useCancelBtn_) addButton("不用", "green", ZT_SELECTOR(TipMaid, cancel), thisSelTag_, CGPointMake(109, -27), 0.7f);
}

void TipMaid::makeInfo() {
    sayLabel_ = ui::addLabel(infoLayer_.get(), maidSay_,
                             {.size = 12, .colour = kMaidBlack, .box = {160, 50}, .align = kZTTextAlignmentLeft},
                             CGPointMake(50, 12));
    // The kit centres boxed text vertically: the maid's text starts at the top.
    sayLabel_->setVerticalAlignment(kZTVerticalTextAlignmentTop);
    // The yes-or-no pair wins over the item row, and a mode with neither flag gets cancel and
    // confirm. That "取消" only closes the dialog; the commander hears nothing.
    if (useYesOrNo_) {
        addButton("好的", "blue", ZT_SELECTOR(TipMaid, confirm), thisSelTag_, CGPointMake(18, -27), 0.8f);
        addButton("不用", "orange", ZT_SELECTOR(TipMaid, cancel), thisSelTag_, CGPointMake(96, -27), 0.8f);
    } else if (useItem_) {
        addGoods();
    } else {
        addButton("取消", "orange", ZT_SELECTOR(TipMaid, closeClick), "cancel", CGPointMake(12, -32), 0.8f);
        addButton("确认", "green", ZT_SELECTOR(TipMaid, confirm), thisSelTag_, CGPointMake(88, -32), 0.8f);
    }
}

void TipMaid::replaceInfo() {
    // Redraws an open dialog in place, without the pop-in or a change of layer. There is no info
    // layer once the dialog has closed, so a late reply draws nothing.
    if (!infoLayer_) return;
    infoLayer_->removeAllChildrenWithCleanup(true);
    nameInput_ = nullptr;
    reNameInput_ = nullptr;
    makeInfo();
}

void TipMaid::addNameInput() {
    sayLabel_->setFontSize(9);
    // Made before the field, which takes it as its background. ztTouchBegan also tests touches
    // against this sprite, because the field's own node does not stand where its text is drawn.
    reNameInput_ = ui::addSprite(infoLayer_.get(), "TipInputBG", CGPointMake(48, 0));
    nameInput_ = ZTTextInput::textFieldWithSprite(reNameInput_.get(), "请输入游戏昵称", CGSizeMake(100, 20),
                                                  ui::kGameFont, 12, 0);
    // The field draws its text over the background where that stands; the node itself stays at the origin.
    nameInput_->setMaxLength(kNickMaxLength);
    nameInput_->setHoldColor(ztColor3B{112, 17, 1});
    nameInput_->setRealColor(kMaidBlack);
    infoLayer_->addChild(nameInput_.get());
    // Added last so that it is drawn over the field.
    ui::addSprite(infoLayer_.get(), "TipInputMask", CGPointMake(48, 0));
}

void TipMaid::closeClick(ZTObject*) { close(); }

// ---- Touches -------------------------------------------------------------------------------

bool TipMaid::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // In the rename mode every touch first takes the focus from the field, and only one on its
    // background gives it back. Returning false there lets the touch travel on to the field.
    if (thisSelTag_ == "reName" && nameInput_) {
        nameInput_->setClicked(false);
        if (touchInside(reNameInput_.get(), touch)) {
            // The field (below the dialog's priority) takes this touch and opens.
            nameInput_->setClicked(true);
            return false;
        }
    }
    // A touch on the panel is swallowed and does nothing more. One outside closes the dialog,
    // without a word to the commander, and is swallowed too, so the screen below does not react to
    // it.
    if (touchInside(tipBG_.get(), touch)) return true;
    close();
    return true;
}

// ---- The buttons ---------------------------------------------------------------------------

void TipMaid::confirm(ZTObject* sender) {
    // Falls back to the dialog's mode when the sender is not a button.
    auto* button = dynamic_cast<AniButton*>(sender);
    const std::string tag = button ? button->selectTag() : thisSelTag_;
    if (tag == "pay" || tag == "needvip") {
        // Both steps come before the change of scene: the layer is named for the new root scene to
        // open, and the shared dialog leaves the old scene before that is replaced.
        KWUC::sharedKWUC()->setDefaultLayer("ShopBuyLayer");
        close();
        // A new root scene, which opens the recharge list.
        HockScreens::shared().showRootScene();
        return;
    }
    if (tag == "binding") {
        close();
        ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                                   ZTString::stringWithString("HelpBindingLayer"));
        return;
    }
    if (tag != "reName" || !nameInput_) return;
    const std::string nick = nameInput_->getText();
    // The dialog stays open with its field, so the player can go on typing.
    if (nick.empty()) {
        FoundationUI::shared().showToast(kEmptyNickToast, parentLayer_.get());
        return;
    }
    // The field refuses edits past its length; anything longer did not come from it.
    if (ZTTextInput::lenghtWithString(nick) > kNickMaxLength) return;
    nameInput_->setClicked(false);
    // The nick is captured by value because the reply comes later, when this local is gone; the
    // reply's payload is not read, and the name shown afterwards is the one sent here.
    GameCall::send(
        parentLayer_.get(), "player/changenick", {{"nick", nick}},
        [nick](const nlohmann::json&) { sharedTipMaid()->reNameFinished(nick); },
        {.loading = GameCallOptions::Loading::Still, .action = "reName"});
}

void TipMaid::cancel(ZTObject*) {
    // The commander is told before the dialog closes, an order the replies below keep as well.
    tellCommander<TMCancelCommander>([this](TMCancelCommander* c) { c->TMCancel(this); });
    close();
}

void TipMaid::buy(ZTObject*) {
    const int price = ztJsonInt(ztJsonMember(useItemDict_, "f_price"));
    // Having exactly the price is enough: with 50 and a price of 50 the request goes out, with 49
    // the open dialog turns into the pay prompt and nothing is sent. From then on its tag is
    // "pay", so confirming leads to the recharge list.
    if (KWUC::sharedKWUC()->userMoney() < price) {
        payInfo();
        replaceInfo();
        return;
    }
    const std::string id = ztJsonString(ztJsonMember(useItemDict_, "f_id"));
    const bool sent = GameCall::send(
        parentLayer_.get(), "shop/buyitem", {{"buy", id}},
        [](const nlohmann::json& payload) { sharedTipMaid()->buyFinished(payload); },
        {.loading = GameCallOptions::Loading::Still, .action = "buy"});
    // Counts requests that went out, not purchases the server has confirmed.
    if (sent) {
        platform::Analytics::shared().event(
            "BuyItems", {{"price", ztJsonString(ztJsonMember(useItemDict_, "f_price"))},
                         {"name", ztJsonString(ztJsonMember(useItemDict_, "f_name"))}});
    }
}

void TipMaid::use(ZTObject* sender) {
    auto* button = dynamic_cast<AniButton*>(sender);
    const std::string tag = button ? button->selectTag() : thisSelTag_;
    if (tag == "pveTimesReset") {
        // The mode and the stage are read at the moment of the press and sent as text.
        const KWUC* state = KWUC::sharedKWUC();
        GameCall::send(
            parentLayer_.get(), "item/reset",
            {{"type", fmt::format("{}", int(state->gameMode()))}, {"stage_id", fmt::format("{}", state->gameSubStage())}},
            [](const nlohmann::json& payload) { sharedTipMaid()->pveTimesResetFinished(payload); },
            {.loading = GameCallOptions::Loading::Still, .action = "pveTimesReset"});
    } else if (tag == "reborn") {
        GameCall::send(
            parentLayer_.get(), "item/used", {{"goods_id", "26"}},
            [](const nlohmann::json& payload) { sharedTipMaid()->rebornUseSoulFinished(payload); },
            {.action = "rebornUseSoul"});
    }
    // The cake in stock: nothing to do here.
}

// ---- Requests and replies ------------------------------------------------------------------

void TipMaid::loadPage() {
    askGoodsList(parentLayer_.get(), [](const nlohmann::json& payload) { sharedTipMaid()->goodsListFinished(payload); });
}

// A payload without a list array opens nothing. The wanted id follows the tag as it stands when
// the reply arrives, and the first row with that id becomes the goods record from which addGoods,
// buy and buyFinished read.
void TipMaid::goodsListFinished(const nlohmann::json& payload) {
    const nlohmann::json& list = ztJsonMember(payload, "list");
    if (!list.is_array()) return;
    const int wanted = goodsIdOfMode();
    const nlohmann::json rows = SqlMan::sharedSqlMan()->getAllGoodsListRows(list);
    for (const nlohmann::json& row : rows) {
        if (ztJsonInt(ztJsonMember(row, "f_id")) == wanted) {
            useItemDict_ = row;
            break;
        }
    }
    // Without the mode's goods the dialog opens with the record it held before.
    if (ZTNode* layer = parentLayer_.get()) show(layer);
}

void TipMaid::pveTimesResetFinished(const nlohmann::json&) {
    tellCommander<TMPveTimesResetCommander>([this](TMPveTimesResetCommander* c) { c->TMPveTimesReset(this); });
    close();
}

void TipMaid::reNameFinished(const std::string& nick) {
    FoundationUI::shared().showToast(kReNamedToast, parentLayer_.get());
    // The new nick shows in the top bar even when the screen that asked is gone.
    KWUC::sharedKWUC()->setUserNick(nick);
    TopBar::sharedTopBar()->setPlayerNick(nick);
    tellCommander<TMReNameCommander>([&nick](TMReNameCommander* c) { c->TMReName(nick); });
    close();
}

void TipMaid::buyFinished(const nlohmann::json& payload) {
    // The bought goods are known from the record held here, not from the reply. With an id other
    // than these three the reply is ignored, balance included.
    const int id = ztJsonInt(ztJsonMember(useItemDict_, "f_id"));
    if (id != 18 && id != 26 && id != 29) return;
    // A reply without the balance leaves it as it is.
    if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) TopBar::sharedTopBar()->subMoneyTo(*money, 1.0f);
    // Buying is offered only with a count below 1, so after the purchase the record is set to one
    // in stock without asking for the list again. The redraw then shows "x1" in green and "使用"
    // where the price was.
    useItemDict_["f_count"] = "1";
    // The cake ends here, with the commander told. The other two set their mode again and redraw,
    // leaving the dialog open for the player to use what was bought.
    if (id == 18) {
        tellCommander<TMBuyFinishedCommander>([this](TMBuyFinishedCommander* c) { c->TMBuyFinished(this); });
        close();
    } else if (id == 26) {
        rebornInfo();
        replaceInfo();
    } else {
        pveTimesResetInfo();
        replaceInfo();
    }
}

void TipMaid::rebornUseSoulFinished(const nlohmann::json&) {
    FoundationUI::shared().showToast(kSoulUsedToast, parentLayer_.get());
    // The same call that the cancel button makes, so the commander needs no separate interface for
    // a used soul.
    tellCommander<TMCancelCommander>([this](TMCancelCommander* c) { c->TMCancel(this); });
    close();
}
