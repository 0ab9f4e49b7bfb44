/*
 * Runs rounds of choosing a card, calling with it and watching the reveal. init builds the page
 * and asks for the counts, which infoFinished fills in. The picker's choice goes through mRCClick
 * into the slot and the KWUC cache, callButtonClick sends its id, and callFinished starts
 * playeEffect. Late in that animation canCalling_ turns true, and the next touch runs dismiss,
 * which resets the page for another round. showSelectCard_, calling_, showCallingLayer_ and
 * canCalling_ mark the stages and keep one step from starting over another.
 */
#include "game/adventure/CallingLayer.h"

#include <fmt/format.h>

#include <span>
#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/CardFade.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/Faq.h"

namespace {

// A label over its black outline, both added to the parent (outline at zOutline,
// label at zLabel); *outline is the outline node.
ZTLabelTTF* callingOutlined(ZTNode* parent, const std::string& text, const ui::TextStyle& style, CGPoint position,
                            int zOutline, int zLabel, ZTNode** outline) {
    ZTLabelTTF* label = ui::makeLabel(text, style);
    label->setPosition(position);
    ZTRenderTexture* stroke = Helper::sharedHelper()->createStroke(label, 1.0f, {0, 0, 0});
    // Without a stroke the label is added alone and *outline becomes null, so a caller that keeps
    // the pointer never holds an old outline.
    if (stroke) parent->addChild(stroke, zOutline);
    if (outline) *outline = stroke;
    parent->addChild(label, zLabel);
    return label;
}

ui::TextStyle callingStyle(float size, ztColor3B colour, CGSize box, ztHAlignment align) {
    return {.size = size, .colour = colour, .box = box, .align = align};
}

// The root layer the requests and toasts go on (the page when there is none).
ZTNode* callingRequestLayer(CallingLayer* page) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? static_cast<ZTNode*>(root) : page;
}

ZTAnimate* callingAnimate(const char* name) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    // Null when the animation is not in the cache; playeEffect then leaves that action out.
    return animation ? ZTAnimate::actionWithAnimation(animation) : nullptr;
}

}  // namespace

CallingLayer* CallingLayer::layer() { return ztCreate<CallingLayer>(ZT_INIT(init)); }

bool CallingLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("ICardBG0", "BSICardFrameSprite_Sheet.plist");
    ui::loadSheet("AdventureArrow", "Adventure_Sheet.plist");
    // One frame stands for all the files below. Each animation file is read after its sheet,
    // because animations refer to sprite frames by name.
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("CallingBG")) {
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
        frames->addSpriteFramesWithFile("Calling_Sheet.plist");
        frames->addSpriteFramesWithFile("CallingFire_Sheet.plist");
        animations->addAnimationsWithFile("CallingFire.plist");
        frames->addSpriteFramesWithFile("CallingMan_Sheet.plist");
        animations->addAnimationsWithFile("CallingMan.plist");
    }
    enableOneByOneTouches(0, false);
    ui::logPageView(this, "CallingLayer");
    selectCallingCard_ = false;
    showSelectCard_ = false;

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "CallingBG", h->cp(0, 0, 0, -45));
    callingManSprite_ = ui::addSprite(this, "CallingMan01", h->cp(0, -82));
    callingManSprite_->setScale(0.8f);
    // Both cards start as the tip placeholder and are rebuilt from the record once a card is
    // chosen.
    placeSlot(nullptr);
    placeCalledCard(nullptr);
    callMenuItem_ = ui::addButton(this, {.normal = "BtnCallingOff", .pressed = "BtnCallingOn", .disabled = "BtnCalling"},
                                  h->cp(0, -160), this, ZT_SELECTOR(CallingLayer, callButtonClick));
    // Stays off until showIntro learns from the server that calls are left.
    callMenuItem_->setIsEnabled(false);
    if (Faq* faq = Faq::loadFaq(3, this, this)) {
        faq->setPosition(h->cp(-138, -120));
        addChild(faq, Faq::kZOrder);
    }
    loadPage();
    return true;
}

void CallingLayer::onExit() {
    stopAllActions();
    ZTLayer::onExit();
}

// Swaps the card in the slot: the old one is removed first, then a card for the record or, with
// null, the placeholder is added. If no card can be made the slot stays empty, which is why other
// methods test callingCardIcon_ before use.
void CallingLayer::placeSlot(const nlohmann::json* record) {
    if (callingCardIcon_) callingCardIcon_->removeFromParentAndCleanup(true);
    callingCardIcon_ = record ? MiniCard::loadCardWithDict(*record)
                              : MiniCard::localWithImagePath("CallingCardTip", "ICardFrame5", "ICardBG5");
    if (!callingCardIcon_) return;
    callingCardIcon_->setParentLayer(this);
    callingCardIcon_->setPosition(Helper::sharedHelper()->cp(-4, 30, 0, -2));
    addChild(callingCardIcon_);
}

// Prepares the card that the reveal will uncover. It is hidden at once and sits at z 3, above the
// reveal layer, which playeEffect adds to the page at the default z. A record's card already has
// the 0.6 scale from which it later grows.
void CallingLayer::placeCalledCard(const nlohmann::json* record) {
    if (getCardIcon_) getCardIcon_->removeFromParentAndCleanup(true);
    getCardIcon_ = record ? MiniCard::loadCardWithDict(*record)
                          : MiniCard::localWithImagePath("CallingCardTip", "ICardFrame5", "ICardBG5");
    if (!getCardIcon_) return;
    getCardIcon_->setPosition(Helper::sharedHelper()->cp(-4, -2));
    if (record) getCardIcon_->setScale(0.6f);
    getCardIcon_->setVisible(false);
    addChild(getCardIcon_, 3);
}

// ---- Requests ------------------------------------------------------------------------------

void CallingLayer::loadPage() {
    // The request is placed on the root layer when there is one and can outlast this page, so the
    // reply holds the page weakly and is dropped if it has gone.
    ZTWeak<CallingLayer> weak(this);
    GameCall::send(
        callingRequestLayer(this), kInfoPath, nlohmann::json::object(),
        [weak](const nlohmann::json& payload) {
            if (Ref<CallingLayer> self = weak.lock()) self->infoFinished(payload);
        },
        {.action = "getList"});
}

void CallingLayer::infoFinished(const nlohmann::json& payload) {
    // Without an object there are no counts to show: the page stays as built and the call button
    // stays off.
    if (!payload.is_object()) return;
    const Helper* h = Helper::sharedHelper();
    // Takes out the icon of an earlier reply so that two never stand on top of each other.
    if (cakeIcon_) cakeIcon_->removeFromParentAndCleanup(true);
    if (MiniCard* cake = MiniCard::loadItemWithName("IEquipmentCake")) {
        cake->setPosition(h->cp(122, -120));
        cake->setScale(0.8f);
        addChild(cake);
        cakeIcon_ = cake;
    }
    cakeCount_ = ztJsonInt(ztJsonMember(payload, "f_cake_count"));
    showCakes();
    const nlohmann::json record = SqlMan::sharedSqlMan()->getAdventureRow(payload);
    // Only a row with a positive id brings the intro, the counts and a chance of an enabled
    // button.
    if (ztJsonInt(ztJsonMember(record, "f_id")) > 0) showIntro(record, payload);
}

void CallingLayer::showIntro(const nlohmann::json& record, const nlohmann::json& reply) {
    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "AdventureUISubBG", h->cp(0, 58), 10);
    callingOutlined(this, ztJsonString(ztJsonMember(record, "f_intro")),
                    callingStyle(12, kGold, CGSizeMake(150, 30), kZTTextAlignmentLeft), h->cp(-22, 86), 11, 12,
                    nullptr);
    // The label takes its text from the adventure row, while the limits below come from the reply
    // itself.
    showCallCount(fmt::format("招魂次数: {}/{}", ztJsonString(ztJsonMember(record, "f_count")),
                              ztJsonString(ztJsonMember(record, "f_limit_count"))));
    callCount_ = ztJsonInt(ztJsonMember(reply, "f_count"));
    callMaxCount_ = ztJsonInt(ztJsonMember(reply, "f_limit_count"));
    // With 1 of 3 calls used the button goes on and iscalled_ is false; with 3 of 3 it stays off
    // and iscalled_ is true, which also stops mRCClose from enabling it.
    callMenuItem_->setIsEnabled(callCount_ < callMaxCount_);
    iscalled_ = callCount_ >= callMaxCount_;
}

void CallingLayer::showCallCount(const std::string& text) {
    // Label and outline are separate children of the page, so both must go before new text is
    // drawn, or the old outline would show behind it.
    if (callCountLabel_) callCountLabel_->removeFromParentAndCleanup(true);
    if (callCountStroke_) callCountStroke_->removeFromParentAndCleanup(true);
    callCountLabel_ = callingOutlined(this, text, callingStyle(10, kGold, CGSizeMake(150, 30), kZTTextAlignmentLeft),
                                      Helper::sharedHelper()->cp(110, 86), 11, 12, &callCountStroke_);
}

void CallingLayer::showCakes() {
    if (cakeNumLabel_) cakeNumLabel_->removeFromParentAndCleanup(true);
    if (cakeNumLabelStroke_) cakeNumLabelStroke_->removeFromParentAndCleanup(true);
    cakeNumLabel_ = callingOutlined(this, fmt::format("x{}", cakeCount_),
                                    callingStyle(10, cakeCount_ < 1 ? kRed : kGreen, CGSizeMake(100, 50),
                                                 kZTTextAlignmentCenter),
                                    Helper::sharedHelper()->cp(122, -131), 0, 1, &cakeNumLabelStroke_);
}

void CallingLayer::requestFailed() {
    // The network alert is up (GameCall); the chosen card and the button stay.
    calling_ = false;
}

// ---- Choosing a card -----------------------------------------------------------------------

void CallingLayer::miniCardClick(MiniCard*) {
    // Nothing is chosen while a call runs or its reveal is shown.
    if (calling_ || showCallingLayer_) return;
    if (callCount_ >= callMaxCount_) {
        FoundationUI::shared().showToast(kUsedUpText, callingRequestLayer(this));
        return;
    }
    if (showSelectCard_) return;
    showSelectCard_ = true;
    // Opening the picker drops the earlier choice. If it is closed without a new one, the call
    // button opens the picker again instead of sending a call.
    selectCallingCard_ = false;
    // Off while the picker is open; mRCClose turns it on again.
    callMenuItem_->setIsEnabled(false);
    openPicker();
}

void CallingLayer::openPicker() {
    ZTLayer* host = KWUC::sharedKWUC()->parentLayer();
    if (!host) host = this;
    MiniRoleCard* picker = MiniRoleCard::sharedMiniRoleCard();
    picker->loadWithCamp(host, this);
    // reorderChild needs a child of this host, so placing is skipped when loadWithCamp did not put
    // the picker there.
    if (picker->parent() != host) return;
    picker->setPosition(Helper::sharedHelper()->cp(0, -38, 0, 38));
    host->reorderChild(picker, kPickerZ);
}

void CallingLayer::mRCClick(const nlohmann::json& record) {
    // callButtonClick reads the card id from this cache, so the record must be stored before the
    // button is enabled in mRCClose.
    KWUC::sharedKWUC()->setCacheDict(record);
    selectCallingCard_ = true;
    placeSlot(&record);
    placeCalledCard(&record);
    mRCClose(nullptr);
}

void CallingLayer::mRCClose(MiniRoleCard*) {
    if (!iscalled_) callMenuItem_->setIsEnabled(true);
    showSelectCard_ = false;
}

// ---- Calling -------------------------------------------------------------------------------

void CallingLayer::callButtonClick(ZTObject*) {
    // canCalling_ means, despite its name, that a finished reveal is waiting to be dismissed;
    // calling_ means that a request is on its way.
    if (canCalling_ || calling_) return;
    if (!selectCallingCard_) {
        miniCardClick(nullptr);
        return;
    }
    // The first call needs no cake. With 0 cakes and 0 of 3 calls used the request goes out; with
    // 1 of 3 used the purchase is offered instead. After buying, the player has to press the
    // button again, as TMBuyFinished only updates the count.
    if (callCount_ >= 1 && callCount_ < callMaxCount_ && cakeCount_ <= 0) {
        TipMaid::sharedTipMaid()->buyCake(callingRequestLayer(this), this);
        return;
    }
    const std::string cardId = ztJsonString(ztJsonMember(KWUC::sharedKWUC()->cacheDict(), "f_system_card_id"));
    ZTWeak<CallingLayer> weak(this);
    // Set before sending so that a second press finds it. It is cleared on every way out: by the
    // reply, by requestFailed, or below when nothing was sent.
    calling_ = true;
    const bool sent = GameCall::send(
        callingRequestLayer(this), kCallPath, {{"card_id", cardId}},
        [weak](const nlohmann::json& payload) {
            Ref<CallingLayer> self = weak.lock();
            if (!self) return;
            // Cleared before the payload is tested, so a refusal also frees the button.
            self->calling_ = false;
            // A refusal (already shown) changes nothing.
            if (payload.is_object()) self->callFinished(payload);
        },
        {.loading = GameCallOptions::Loading::Still, .action = "call", .replyWhenDealtWith = true},
        [weak] {
            if (Ref<CallingLayer> self = weak.lock()) self->requestFailed();
        });
    if (!sent) calling_ = false;
}

void CallingLayer::TMBuyFinished(TipMaid*) {
    // A local step until the next reply: callFinished replaces it with the server's number.
    ++cakeCount_;
    showCakes();
}

void CallingLayer::callFinished(const nlohmann::json& payload) {
    cakeCount_ = ztJsonInt(ztJsonMember(payload, "f_cake_count"));
    // Stays off through the reveal; dismiss enables it again if calls are left.
    callMenuItem_->setIsEnabled(false);
    playeEffect(payload);
}

void CallingLayer::playeEffect(const nlohmann::json& reply) {
    SoundController* sound = SoundController::sharedSoundController();
    sound->pauseBGM();
    sound->calling();
    const Helper* h = Helper::sharedHelper();
    // While this layer is set, miniCardClick ignores taps, so no other card can be chosen during
    // the reveal.
    showCallingLayer_ = ZTLayer::node();
    showCallingLayer_->setAnchorPoint(CGPointZero);

    // Counted here because f_count in this reply is the number of souls shown below, not the
    // number of calls as in the reply to infoFinished.
    ++callCount_;
    showCallCount(fmt::format("招魂次数: {}/{}", callCount_, callMaxCount_));
    // Keeps a negative count from the server off the label.
    if (cakeCount_ < 0) cakeCount_ = 0;
    showCakes();

    const CGPoint fireStart = h->cp(0, 80, 0, -60);
    ZTSprite* fire = ui::addSprite(showCallingLayer_, "CallingFire01", fireStart);
    fire->setVisible(false);
    ZTSprite* light = ui::addSprite(showCallingLayer_, "AdventureLight", h->cp(-4, -10), 2);
    light->setVisible(false);
    ZTNode* soulStroke = nullptr;
    ZTLabelTTF* soul = callingOutlined(showCallingLayer_, fmt::format("魂魄X{}", ztJsonString(ztJsonMember(reply, "f_count"))),
                                       callingStyle(16, kGold, CGSizeMake(150, 30), kZTTextAlignmentLeft),
                                       h->cp(45, 32, 0, -90), 4, 5, &soulStroke);
    soul->setVisible(false);
    if (soulStroke) soulStroke->setVisible(false);

    if (callingCardIcon_) callingCardIcon_->runAction(cardfade::fadeOut(callingCardIcon_, 0.8f));
    sound->buttonClickSound();
    if (ZTAnimate* summon = callingAnimate("CallingMan")) callingManSprite_->runAction(summon);

    addChild(showCallingLayer_);
    // These actions run together as one step: the fire appears, moves to the card's place in 1 s
    // and burns if its animation is loaded.
    std::vector<ZTFiniteTimeAction*> flight = {ZTShow::action(), ZTMoveTo::actionWithDuration(1.0f, h->cp(-4, -10))};
    if (ZTAnimate* burn = callingAnimate("CallingFire")) flight.push_back(burn);
    // This reference keeps the card alive for the whole sequence. Without a card, a delay of 0.15
    // s replaces the growth, so the later steps keep their times.
    Ref<MiniCard> called(getCardIcon_);
    // With a fire animation of at most 1 s, the steps add up to 0.5 s wait, 1.0 s flight, 0.1 s
    // pause, 0.15 s growth and 0.15 s wait, so the soul count appears after about 1.9 s.
    fire->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(0.5f),
         ZTSpawn::actionWithArray(std::span<ZTFiniteTimeAction* const>(flight.data(), flight.size())),
         ZTDelayTime::actionWithDuration(0.1f), ZTCallBlock::actionWithBlock([light] {
             light->setVisible(true);
             // Two full turns in 6 s, after which the light stands still.
             light->runAction(ZTRotateBy::actionWithDuration(6.0f, -720));
         }),
         ZTCallBlock::actionWithBlock([called] {
             if (!called) return;
             called->setVisible(true);
             // Sets the start of the growth to 1.0 also for a placeholder card, which
             // placeCalledCard leaves unscaled.
             called->setScale(0.6f);
         }),
         called ? static_cast<ZTFiniteTimeAction*>(
                      ZTTargetedAction::actionWithTarget(called.get(), ZTScaleTo::actionWithDuration(0.15f, 1.0f)))
                : ZTDelayTime::actionWithDuration(0.15f),
         ZTDelayTime::actionWithDuration(0.15f), ZTCallBlock::actionWithBlock([this, soul] {
             soul->setVisible(true);
             // Touches before this point do nothing, so the reveal cannot be dismissed before the
             // soul count is shown.
             canCalling_ = true;
         }),
         ZTCallBlock::actionWithBlock([soulStroke] {
             if (soulStroke) soulStroke->setVisible(true);
         }),
         ZTCallBlockN::actionWithBlock([fireStart](ZTNode* node) {
             // Hides the fire and puts it back where its flight began.
             node->setVisible(false);
             node->setPosition(fireStart);
         }),
         ZTDelayTime::actionWithDuration(0.1f),
         ZTCallBlock::actionWithBlock([] { SoundController::sharedSoundController()->resumeBGM(); })}));
}

// Ends the round: hides the called card, removes the reveal and puts the placeholder back in the
// slot in place of the faded card. The called card is only hidden here and is replaced at the next
// choice.
void CallingLayer::dismiss() {
    if (getCardIcon_) getCardIcon_->setVisible(false);
    if (showCallingLayer_) {
        // Holds the layer while the member is cleared and its children and actions are taken down.
        Ref<ZTLayer> reveal(showCallingLayer_);
        showCallingLayer_ = nullptr;
        reveal->stopAllActions();
        reveal->removeAllChildrenWithCleanup(true);
        reveal->removeFromParentAndCleanup(true);
    }
    canCalling_ = false;
    // Makes the next press of the call button open the picker instead of sending the old card
    // again.
    selectCallingCard_ = false;
    placeSlot(nullptr);
    // After 2 of 3 calls the button comes back; after 3 of 3 it stays off.
    if (callCount_ < callMaxCount_) callMenuItem_->setIsEnabled(true);
}

// Claims each touch because only a claimed touch gets its ended call, where the reveal is
// dismissed. The page is registered without swallowing, so nodes asked after it still receive the
// touch.
bool CallingLayer::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }

void CallingLayer::ztTouchEnded(ZTTouch*, ZTEvent*) {
    if (canCalling_) dismiss();
}
