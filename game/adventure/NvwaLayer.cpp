/*
 * Drives the page through two server calls. init builds the scene with the button off and asks for
 * the event's info; requestFinished looks up the database row, and showIntro writes the head band
 * and decides whether the button comes on. A press goes through baiButtonClick to visitFinished,
 * which plays the goddess's animation, updates the visit count and hands the first prize to
 * showPrize. canVisit_ says whether a visit is open, visiting_ whether one is under way, and
 * getPrize_ whether a reveal is up for the next touch to clear.
 */
#include "game/adventure/NvwaLayer.h"

#include <fmt/format.h>

#include <span>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/shell/Faq.h"

namespace {

// The root layer the requests and alerts go on (the page when there is none).
ZTNode* nvwaRootOf(NvwaLayer* page) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? static_cast<ZTNode*>(root) : page;
}

ui::TextStyle nvwaText(float size, ztHAlignment align) {
    return {.size = size, .colour = NvwaLayer::kGold, .box = {150, 30}, .align = align};
}

// Serves both the database record at the intro and the "visit" object of a visit's reply, so both
// must carry the same two keys. With f_times 2 and f_need_count 3 the text is "已参拜2/3次".
std::string nvwaVisits(const nlohmann::json& from) {
    return fmt::format("已参拜{}/{}次", ztJsonString(ztJsonMember(from, "f_times")),
                       ztJsonString(ztJsonMember(from, "f_need_count")));
}

// A frame name the cache does not know leaves the sprite's present picture in place.
void nvwaShowFrame(ZTSprite* sprite, const char* frame) {
    if (ZTSpriteFrame* shown = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame)) {
        sprite->setDisplayFrame(shown);
    }
}

}  // namespace

NvwaLayer* NvwaLayer::layer() { return ztCreate<NvwaLayer>(ZT_INIT(init)); }

bool NvwaLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("AdventureArrow", "Adventure_Sheet.plist");
    // Each sheet by a frame the page draws from it.
    ui::loadSheet("NvwaBG", "Nvwa_Sheet.plist");
    ui::loadSheet("NvwaWait01", "NvwaCome_Sheet.plist");
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    // The animation cache is shared and outlives the page, so the file is read only when no
    // earlier page has put the animation there.
    if (!animations->animationByName("NvwaCome")) animations->addAnimationsWithFile("NvwaCome.plist");
    ui::loadSheet("ICardBG0", "BSICardFrameSprite_Sheet.plist");
    ui::loadSheet("IEquipment1", "ItemsSprite_Sheet.plist");
    // The premium currency and silver prizes' art.
    ui::loadSheet("RMBx60", "DailyLottery_Sheet.plist");
    enableOneByOneTouches(0, false);
    ui::logPageView(this, "NvwaLayer");
    getPrize_ = false;

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "NvwaBG", h->cp(0, -46, 0, 26));
    nvwaSprite_ = ui::addSprite(this, "NvwaWait01", h->cp(0, -4, 0, 16));
    nvwaSprite_->setScale(1.0f);
    ui::addSprite(this, "NvwaSeat", h->cp(0, -146, 0, 16));
    baiMenuItem_ = ui::addButton(this, {.normal = "BtnNvWaOff", .pressed = "BtnNvWaOn", .disabled = "BtnNvWa"},
                                 h->cp(0, -160), this, ZT_SELECTOR(NvwaLayer, baiButtonClick));
    // The button stays off until showIntro has seen in the info reply that visits are left.
    baiMenuItem_->setIsEnabled(false);
    if (Faq* faq = Faq::loadFaq(2, this, this)) {
        faq->setPosition(h->cp(-138, -91));
        addChild(faq, Faq::kZOrder);
    }
    // The request goes out last because its reply works on nvwaSprite_ and baiMenuItem_, which
    // must exist by then.
    loadPage();
    return true;
}

void NvwaLayer::onExit() {
    stopAllActions();
    ZTLayer::onExit();
}

std::string NvwaLayer::introText(int needCount) {
    return fmt::format("叩拜{}天,女娲显灵", needCount == 3 ? "三" : "五");
}

// ---- The event ------------------------------------------------------------------------------

void NvwaLayer::loadPage() {
    // The callback holds the page weakly, so a pending request does not keep it alive. lock() then
    // gives a strong reference that lasts through requestFinished.
    ZTWeak<NvwaLayer> weak(this);
    GameCall::send(nvwaRootOf(this), kInfoPath, nlohmann::json::object(),
                   [weak](const nlohmann::json& payload) {
                       if (Ref<NvwaLayer> page = weak.lock()) page->requestFinished(payload);
                   },
                   {.action = "getList"});
}

void NvwaLayer::requestFinished(const nlohmann::json& payload) {
    // A reply that is no object ends here, with no head band and the button still off.
    if (!payload.is_object()) return;
    const nlohmann::json record = SqlMan::sharedSqlMan()->getAdventureRow(payload);
    if (record.is_object() && !record.empty()) showIntro(record, payload);
}

// Two sources meet here: the days needed and the times visited are read from the record, while the
// day's count and limit are read from the reply.
void NvwaLayer::showIntro(const nlohmann::json& record, const nlohmann::json& reply) {
    canVisit_ = true;
    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "AdventureUISubBG", h->cp(0, 58));
    ui::addOutlinedLabel(this, introText(ztJsonInt(ztJsonMember(record, "f_need_count"))),
                         nvwaText(12, kZTTextAlignmentLeft), h->cp(-22, 86));
    sTime_ = ui::addStrokedLabel(this, nvwaVisits(record), nvwaText(10, kZTTextAlignmentLeft), h->cp(110, 86));
    // With f_count 0 and f_limit_count 1 the button comes on; with 1 and 1 the code falls through
    // to the second pose and closes the visit.
    if (ztJsonInt(ztJsonMember(reply, "f_count")) < ztJsonInt(ztJsonMember(reply, "f_limit_count"))) {
        baiMenuItem_->setIsEnabled(true);
        return;
    }
    nvwaShowFrame(nvwaSprite_, "NvwaWait02");
    canVisit_ = false;
}

// ---- The visit ------------------------------------------------------------------------------

void NvwaLayer::baiButtonClick(ZTObject*) {
    if (!canVisit_ || visiting_) return;
    SoundController::sharedSoundController()->buttonClickSound();
    ZTWeak<NvwaLayer> weak(this);
    // Set before the send, so that a callback run during the call clears the flag after it was
    // raised and not before. Each way out lowers it again: the reply, the failure callback, and
    // the check on sent below.
    visiting_ = true;
    const bool sent = GameCall::send(
        nvwaRootOf(this), kVisitPath, nlohmann::json::object(),
        [weak](const nlohmann::json& payload) {
            Ref<NvwaLayer> page = weak.lock();
            if (!page) return;
            page->visiting_ = false;
            // A refusal (already shown) changes nothing: the button stays for another try.
            if (payload.is_object()) page->visitFinished(payload);
        },
        {.loading = GameCallOptions::Loading::Still, .action = "bai", .replyWhenDealtWith = true},
        [weak] {
            if (Ref<NvwaLayer> page = weak.lock()) page->visiting_ = false;
        });
    if (!sent) visiting_ = false;
}

// The goddess's sequence and the prize reveal start together and run on different nodes, so
// neither waits for the other. The 0.5 second delay in showPrize is counted from this moment, not
// from the end of the animation.
void NvwaLayer::visitFinished(const nlohmann::json& payload) {
    SoundController* sound = SoundController::sharedSoundController();
    sound->fadeBGM();
    sound->nvwa();
    ZTSprite* goddess = nvwaSprite_;
    // Ends whatever the sprite was running, so that no older step changes its frame or scale
    // during the new sequence.
    goddess->stopAllActions();
    goddess->setScale(kGoddessScale);
    std::vector<ZTFiniteTimeAction*> steps;
    ZTAnimation* come = ZTAnimationCache::sharedAnimationCache()->animationByName("NvwaCome");
    // Without the animation the sequence goes straight to the second pose, and the music faded
    // above is still brought back by the last step.
    if (come) steps.push_back(ZTAnimate::actionWithAnimation(come));
    steps.push_back(ZTCallBlock::actionWithBlock([goddess] {
        nvwaShowFrame(goddess, "NvwaWait02");
        goddess->setScale(1.0f);
    }));
    steps.push_back(ZTDelayTime::actionWithDuration(0.03f));
    steps.push_back(ZTCallBlock::actionWithBlock([] { SoundController::sharedSoundController()->recoverBGM(); }));
    goddess->runAction(ZTSequence::actionWithArray(std::span<ZTFiniteTimeAction* const>(steps.data(), steps.size())));

    baiMenuItem_->setIsEnabled(false);
    canVisit_ = false;
    const nlohmann::json& visit = ztJsonMember(payload, "visit");
    // The label exists only once showIntro has run; before that there is nothing to update.
    if (sTime_.label) sTime_.setText(this, nvwaVisits(visit));
    const nlohmann::json& prizes = ztJsonMember(payload, "list");
    if (prizes.is_array() && !prizes.empty()) showPrize(prizes.front());
}

// Types 3 to 5 use the same loaders as 0 to 2 and differ only in the broken mark. Type 4 with id
// 12, for example, gives loadWeaponWithID(12) followed by setBroken(true). Types 7 and 8 ignore
// f_id and load a fixed picture by name. The result may be null for a known type too, if the
// loader returns null, so callers must check it.
MiniCard* NvwaLayer::getCardWithType(const nlohmann::json& prize) {
    if (!prize.is_object()) return nullptr;
    const int kind = ztJsonInt(ztJsonMember(prize, "f_type"));
    const int id = ztJsonInt(ztJsonMember(prize, "f_id"));
    MiniCard* icon = nullptr;
    switch (kind) {
        case 0:
        case 3:
            icon = MiniCard::loadCardWithID(id);
            break;
        case 1:
        case 4:
            icon = MiniCard::loadWeaponWithID(id);
            break;
        case 2:
        case 5:
            icon = MiniCard::loadZhenfaWithID(id);
            break;
        case 6:
            icon = MiniCard::loadItemWithID(id);
            break;
        case 7:
            icon = MiniCard::loadItemWithName("RMBx60");
            break;
        case 8:
            icon = MiniCard::loadItemWithName("IEquipmentGoldBag1");
            break;
        default:
            return nullptr;
    }
    if (icon && kind >= 3 && kind <= 5) icon->setBroken(true);
    return icon;
}

void NvwaLayer::showPrize(const nlohmann::json& prize) {
    // A prize without an icon (a type outside 0 to 8) has nothing to reveal.
    MiniCard* icon = getCardWithType(prize);
    if (!icon) return;
    // An earlier reveal is cleared only after the new icon is known to exist; a prize without one
    // leaves the page as it was. Clearing also has to come before showPrizeLayer_ is assigned, or
    // the old layer would stay on the page with no pointer to it.
    dismissPrize();
    const Helper* h = Helper::sharedHelper();
    showPrizeLayer_ = ZTLayer::node();
    showPrizeLayer_->setAnchorPoint(CGPointZero);
    getPrize_ = true;
    const CGPoint spot = h->cp(-52, -22, 0, 16);
    ZTSprite* light = ui::addSprite(showPrizeLayer_, "AdventureLight", spot, 2);
    light->setVisible(false);
    icon->setPosition(spot);
    icon->setVisible(false);
    showPrizeLayer_->addChild(icon, 3);
    addChild(showPrizeLayer_);

    ZTLayer* reveal = showPrizeLayer_;
    // The text is made now and copied into the block, because prize is a reference into the reply,
    // which need not live until the block runs some 0.65 seconds later.
    const std::string amount = fmt::format("x{}", ztJsonString(ztJsonMember(prize, "f_count")));
    // After 0.5 seconds the light shows and makes two turns in 6 seconds; the icon appears with it
    // and scales to 1.0 in 0.15 seconds; the amount comes last. The depths stack them as light 2,
    // icon 3, outline 4, amount 5. The sequence runs on the reveal layer, so dismissPrize can stop
    // it at any step.
    showPrizeLayer_->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(0.5f), ZTCallBlock::actionWithBlock([light] {
             light->setVisible(true);
             light->runAction(ZTRotateBy::actionWithDuration(6.0f, -720));
         }),
         ZTCallBlock::actionWithBlock([icon] { icon->setVisible(true); }),
         ZTTargetedAction::actionWithTarget(icon, ZTScaleTo::actionWithDuration(0.15f, 1.0f)),
         ZTCallBlock::actionWithBlock([reveal, amount, spot] {
             ui::StrokedLabel label = ui::addStrokedLabel(reveal, amount, nvwaText(10, kZTTextAlignmentCenter), spot);
             reveal->reorderChild(label.label, 5);
             if (label.stroke) reveal->reorderChild(label.stroke, 4);
         })}));
}

// The local reference keeps the layer alive while it is emptied and removed, and the member is
// cleared first so that nothing reached from the removal finds a layer on its way out. With no
// reveal up, only the flag is reset.
void NvwaLayer::dismissPrize() {
    if (showPrizeLayer_) {
        Ref<ZTLayer> reveal(showPrizeLayer_);
        showPrizeLayer_ = nullptr;
        reveal->stopAllActions();
        reveal->removeAllChildrenWithCleanup(true);
        reveal->removeFromParentAndCleanup(true);
    }
    getPrize_ = false;
}

bool NvwaLayer::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }

// The flag is set as soon as showPrize builds the layer, so a touch that ends during the opening
// delay already cancels the reveal before anything has shown.
void NvwaLayer::ztTouchEnded(ZTTouch*, ZTEvent*) {
    if (getPrize_) dismissPrize();
}
