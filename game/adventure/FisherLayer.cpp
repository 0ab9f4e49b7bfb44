/*
 * Runs a fishing page paced by a countdown: the info reply builds the intro and the timer, the end
 * of the count enables the hook button, and a successful hook plays a reveal that leads into a
 * dialog of Tip. The dialog reports back through resetFishing, which clears the reveal and starts
 * the next wait. canGetFish_ says that a hook is allowed and fishing_ that one is under way; the
 * button is switched along with them. The timer exists only after an info reply with a record, so
 * the code that uses it tests it first.
 */
#include "game/adventure/FisherLayer.h"

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/shell/Faq.h"

namespace {

constexpr ztColor3B kFisherWhite{255, 255, 255};

// The root layer the info's overlay and the alerts go on (the page when there is none).
ZTNode* fisherRootOf(FisherLayer* page) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? static_cast<ZTNode*>(root) : page;
}

ui::TextStyle fisherText(float size, ztColor3B colour) {
    return {.size = size, .colour = colour, .box = {150, 30}, .align = kZTTextAlignmentLeft};
}

// Gives null when the shared cache has no animation of that name; the callers then run nothing and
// the sprite keeps its still frame.
ZTAnimate* fisherAnimate(const char* name) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    return animation ? ZTAnimate::actionWithAnimation(animation) : nullptr;
}

}  // namespace

FisherLayer* FisherLayer::layer() { return ztCreate<FisherLayer>(ZT_INIT(init)); }

bool FisherLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("AdventureArrow", "Adventure_Sheet.plist");
    // Each sheet by a frame the page draws from it.
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    ui::loadSheet("FisherBG", "Fisher_Sheet.plist");
    ui::loadSheet("FishWater01", "FisherWater_Sheet.plist");
    // The file is read just when the shared cache lacks the name, so opening the page again
    // doesn't load it twice.
    if (!animations->animationByName("FishWater")) animations->addAnimationsWithFile("FishWater.plist");
    ui::loadSheet("FishMan01", "FisherMan_Sheet.plist");
    if (!animations->animationByName("FishMan")) animations->addAnimationsWithFile("FishMan.plist");
    ui::loadSheet("RedFish", "Tip_Sheet.plist");
    enableOneByOneTouches(0, false);
    ui::logPageView(this, "FisherLayer");
    canGetFish_ = false;

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "FisherBG", h->cp(0, 30, 0, -80));
    ZTSprite* water = ui::addSprite(this, "FishWater01", h->cp(0, -150));
    water->setScale(1.335f);
    if (ZTAnimate* waves = fisherAnimate("FishWater")) water->runAction(ZTRepeatForever::actionWithAction(waves));
    fishManSprite_ = ui::addSprite(this, "FishMan01", h->cp(4, -104));
    fishingMenuItem_ =
        ui::addButton(this, {.normal = "BtnFisherOff", .pressed = "BtnFisherOn", .disabled = "BtnFisher"},
                      h->cp(0, -160), this, ZT_SELECTOR(FisherLayer, fishingButtonClick));
    // Stays off until showIntro finds nothing to wait for or doTimeUp reports the end of the
    // count.
    fishingMenuItem_->setIsEnabled(false);
    if (Faq* faq = Faq::loadFaq(1, this, this)) {
        faq->setPosition(h->cp(-138, -91));
        addChild(faq, Faq::kZOrder);
    }
    // Goes last because the handlers use the button and the fisherman without a null test.
    loadPage();
    return true;
}

void FisherLayer::onExit() {
    stopAllActions();
    ZTLayer::onExit();
}

// ---- The event ------------------------------------------------------------------------------

void FisherLayer::loadPage() {
    // Held weakly, so a reply that comes after the page went is dropped; the Ref taken in the
    // block keeps the page alive while the reply is handled.
    ZTWeak<FisherLayer> weak(this);
    GameCall::send(fisherRootOf(this), kInfoPath, nlohmann::json::object(),
                   [weak](const nlohmann::json& payload) {
                       if (Ref<FisherLayer> page = weak.lock()) page->requestFinished(payload);
                   },
                   {.action = "getList"});
}

void FisherLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    // A catch waits to be eaten or packed.
    if (ztJsonInt(ztJsonMember(payload, "f_rest_time")) > 0 && ztJsonInt(ztJsonMember(payload, "f_is_deal")) == 0) {
        // A rest time of 300 with "f_is_deal" 0 opens the dialog at once, with no reveal before
        // it. resetFishing must therefore cope without a showFishLayer_.
        Tip::sharedTip()->getFish(this, this, payload);
    }
    const nlohmann::json record = SqlMan::sharedSqlMan()->getAdventureRow(payload);
    if (record.is_object() && !record.empty()) showIntro(record);
}

void FisherLayer::showIntro(const nlohmann::json& record) {
    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "AdventureUISubBG", h->cp(0, 58));
    ui::addOutlinedLabel(this, ztJsonString(ztJsonMember(record, "f_intro")), fisherText(12, kGold), h->cp(-22, 86));
    ui::addOutlinedLabel(this, kNoonText, fisherText(9, kGold), h->cp(86, 91.5f));
    ui::addOutlinedLabel(this, kDuskText, fisherText(9, kGold), h->cp(86, 79.5f));

    const int openTime = ztJsonInt(ztJsonMember(record, "f_open_time"));
    // An earlier countdown goes first, or two with the same tag could both report to doTimeUp.
    if (getFishTimerLabel_) getFishTimerLabel_->removeFromParentAndCleanup(true);
    getFishTimerLabel_ = RollNumber::countDowner(openTime, kTimerTag, 100, ui::kGameFont, 12, kFisherWhite, true);
    if (getFishTimerLabel_) {
        getFishTimerLabel_->setPosition(h->cp(-2, -136));
        getFishTimerLabel_->setParentLayer(this);
        addChild(getFishTimerLabel_);
    }
    timerTip_ = ui::addStrokedLabel(this, kWaitText, fisherText(10, kFisherWhite), h->cp(88, -135));
    showTimer(true);
    // Both figures must be used up. With "f_open_time" 600 the button waits for doTimeUp; with 0
    // and "f_count" 0 the hook is open now and the timer is hidden again.
    if (openTime <= 0 && ztJsonInt(ztJsonMember(record, "f_count")) <= 0) {
        // Nothing to count: the hidden countdown must not run on into a later catch's wait.
        if (getFishTimerLabel_) getFishTimerLabel_->stopCounterTime();
        canGetFish_ = true;
        fishingMenuItem_->setIsEnabled(true);
        showTimer(false);
    }
}

// Each part is tested by itself, since resetFishing may call this on a page where showIntro never
// ran.
void FisherLayer::showTimer(bool shown) {
    if (getFishTimerLabel_) getFishTimerLabel_->setVisible(shown);
    if (timerTip_.label) timerTip_.label->setVisible(shown);
    if (timerTip_.stroke) timerTip_.stroke->setVisible(shown);
}

void FisherLayer::doTimeUp(const std::string& tag) {
    // The countdown was made with this tag; a report under another tag must not open the hook
    // early.
    if (tag != kTimerTag) return;
    fishingMenuItem_->setIsEnabled(true);
    showTimer(false);
    canGetFish_ = true;
}

// ---- The hook -------------------------------------------------------------------------------

void FisherLayer::fishingButtonClick(ZTObject*) {
    // Both flags are needed: a countdown that ends while a request runs sets canGetFish_ again,
    // and fishing_ still holds back a second hook.
    if (!canGetFish_ || fishing_) return;
    // The state changes before the send. Were it changed afterwards, a failure reported during the
    // send would be overwritten and the button would stay off.
    canGetFish_ = false;
    fishing_ = true;
    fishingMenuItem_->setIsEnabled(false);
    SoundController::sharedSoundController()->buttonClickSound();
    ZTWeak<FisherLayer> weak(this);
    // A failed or refused hook gives the button back.
    const bool sent = GameCall::send(
        fisherRootOf(this), kFishPath, nlohmann::json::object(),
        [weak](const nlohmann::json& payload) {
            if (Ref<FisherLayer> page = weak.lock()) page->fishFinished(payload);
        },
        {.loading = GameCallOptions::Loading::Still, .action = "fish", .replyWhenDealtWith = true},
        [weak] {
            if (Ref<FisherLayer> page = weak.lock()) page->fishFinished(nullptr);
        });
    // A request that wasn't sent ends like a failed one; otherwise fishing_ would stay set and
    // block later taps.
    if (!sent) fishFinished(nullptr);
}

void FisherLayer::fishFinished(const nlohmann::json& payload) {
    fishing_ = false;
    if (payload.is_object()) {
        // On success canGetFish_ stays false and the button stays off: the next hook has to wait
        // for doTimeUp.
        showFishingAction(payload);
        return;
    }
    canGetFish_ = true;
    fishingMenuItem_->setIsEnabled(true);
}

void FisherLayer::showFishingAction(const nlohmann::json& reply) {
    SoundController* sound = SoundController::sharedSoundController();
    sound->fadeBGM();
    sound->fisher();
    // A reveal stays on the page after its sequence has ended, until resetFishing. One left over
    // is removed before the member is overwritten, or it would remain a child that nothing here
    // points to.
    if (showFishLayer_) {
        showFishLayer_->stopAllActions();
        showFishLayer_->removeFromParentAndCleanup(true);
    }
    const Helper* h = Helper::sharedHelper();
    showFishLayer_ = ZTLayer::node();
    showFishLayer_->setAnchorPoint(CGPointZero);
    const CGPoint spot = h->cp(-16, 16, 0, -86);
    ZTSprite* light = ui::addSprite(showFishLayer_, "AdventureLight", spot, 2);
    light->setVisible(false);
    ZTSprite* red = ui::addSprite(showFishLayer_, "RedFish", spot, 3);
    ZTSprite* green = ui::addSprite(showFishLayer_, "GreenFish", spot, 3);
    for (ZTSprite* fish : {red, green}) {
        fish->setScale(0.8f);
        fish->setVisible(false);
    }
    addChild(showFishLayer_);

    // The text "0" picks the green fish and other text the red one. Both sprites were made hidden,
    // so the one not picked is never seen.
    ZTSprite* fish = ztJsonString(ztJsonMember(reply, "f_fish")) == "0" ? green : red;
    const int openTime = ztJsonInt(ztJsonMember(reply, "f_open_time"));
    ZTSprite* fisherman = fishManSprite_;
    RollNumber* timer = getFishTimerLabel_;
    // Copied because the reply is the caller's reference, while the dialog needs the data 1.6 s
    // after this method has returned.
    const nlohmann::json data = reply;
    // Everything the steps touch is the page's or the reveal's own: the reveal's actions stop
    // with the page.
    showFishLayer_->runAction(ZTSequence::actions(
        {ZTCallBlock::actionWithBlock([fisherman] {
             // Counted from the start, the pull begins at 0 s; the light, the fish, the timer's
             // new time and the music come together at 0.8 s; the dialog opens at 1.6 s and the
             // light goes at 2.6 s. The fish grows until 1.8 s, so the dialog opens while it is
             // still growing.
             if (ZTAnimate* pull = fisherAnimate("FishMan")) fisherman->runAction(pull);
         }),
         ZTDelayTime::actionWithDuration(0.8f), ZTCallBlock::actionWithBlock([light] {
             light->setVisible(true);
             // 720 degrees in 6 s is 120 a second. The light is hidden 1.8 s later, so about 216
             // degrees of the turn are seen.
             light->runAction(ZTRotateBy::actionWithDuration(6.0f, -720));
         }),
         ZTCallBlock::actionWithBlock([fish] {
             fish->setVisible(true);
             fish->runAction(ZTScaleTo::actionWithDuration(1.0f, 1.0f));
         }),
         ZTCallBlock::actionWithBlock([timer, openTime] {
             // Set, not started: it runs once the dialog reports the fish eaten or packed.
             if (!timer) return;
             timer->stopCounterTime();
             timer->setCounterTime(openTime);
         }),
         ZTCallBlock::actionWithBlock([] { SoundController::sharedSoundController()->recoverBGM(); }),
         ZTDelayTime::actionWithDuration(0.8f),
         ZTCallBlock::actionWithBlock([this, data] { Tip::sharedTip()->getFish(this, this, data); }),
         ZTDelayTime::actionWithDuration(1.0f), ZTCallBlock::actionWithBlock([light] { light->setVisible(false); })}));
}

void FisherLayer::resetFishing(Tip*) {
    if (showFishLayer_) {
        // Keeps the layer alive through the steps below, since the member is cleared first and
        // removal may drop the last other hold.
        Ref<ZTLayer> reveal(showFishLayer_);
        showFishLayer_ = nullptr;
        // If the dialog is answered within its first second, the sequence is still waiting to hide
        // the light. It holds a bare pointer to that child, so it must stop before the children
        // are removed.
        reveal->stopAllActions();
        reveal->removeAllChildrenWithCleanup(true);
        reveal->removeFromParentAndCleanup(true);
    }
    // The pull may still be running or may have ended on another frame. It is stopped first so
    // that it can't replace the still frame set next.
    fishManSprite_->stopAllActions();
    fishManSprite_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("FishMan01"));
    // Starts the wait that the reveal had set from "f_open_time". After a hook the button is still
    // off here and comes back with doTimeUp.
    if (getFishTimerLabel_) getFishTimerLabel_->restartCounterTime();
    showTimer(true);
}

// Claims the touch, but the page registered without swallowing, so other handlers can still
// receive it.
bool FisherLayer::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
