/*
 * Plays a rebirth ritual in rounds, with step_ as the state that both the scene and the buttons
 * follow. Chosen cards come in through mRCClick, are previewed by one request and offered by
 * another, and each offering's reply moves step_ on. Once kRounds is reached the buttons swap, and
 * the confirmed rebirth pushes step_ past it, which opens the ball and lets the gained cards fly
 * out. Requests go through send, and busy_ holds back the button handlers while one runs or
 * offered cards are fading. After a change of step_, playAni must run to bring the scene into
 * line.
 */
#include "game/cultivation/RebornLayer.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <system_error>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/CardFade.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/Faq.h"

namespace {

// A bar figure of a reply: a number, or text that starts with one ("37.5"); else 0.
float rebornFloat(const nlohmann::json& value) {
    // Accepts both forms a server figure may take. Leading blanks are skipped by hand because
    // from_chars does not skip them, and it stops at the first character that does not belong to
    // the number, so " 37.5%" gives 37.5. A number too large for a float also gives 0.
    if (value.is_number()) return value.get<float>();
    if (!value.is_string()) return 0;
    const std::string& text = value.get_ref<const std::string&>();
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') ++begin;
    float figure = 0;
    if (std::from_chars(begin, end, figure).ec != std::errc()) return 0;
    return figure;
}

constexpr int kRebornOutlineZ = 11;
constexpr int kRebornLabelZ = 12;

// A gold label of the head band over its black outline (outline z 11, label z 12).
ZTLabelTTF* rebornOutlined(ZTNode* parent, const std::string& text, float size, CGPoint position,
                           ZTNode** outline = nullptr) {
    ZTLabelTTF* label = ui::makeLabel(text, {.size = size,
                                             .colour = RebornLayer::kGold,
                                             .box = CGSizeMake(150, 30),
                                             .align = kZTTextAlignmentLeft});
    label->setPosition(position);
    // The stroke is made after the label has its text and position, and nothing here places it
    // later. A missing stroke is tolerated: the label is still added, and the caller's outline
    // pointer becomes null.
    ZTRenderTexture* stroke = Helper::sharedHelper()->createStroke(label, 1.0f, {0, 0, 0});
    if (stroke) parent->addChild(stroke, kRebornOutlineZ);
    if (outline) *outline = stroke;
    parent->addChild(label, kRebornLabelZ);
    return label;
}

// An unknown frame name leaves the sprite showing what it had.
void rebornShowFrame(ZTSprite* sprite, const char* frame) {
    ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (cache->checkSpriteFrameByName(frame)) sprite->setDisplayFrame(cache->spriteFrameByName(frame));
}

// The named animation once, or null when it is not loaded.
ZTAnimate* rebornAnimate(const char* name) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    return animation ? ZTAnimate::actionWithAnimation(animation) : nullptr;
}

// The loop runs until the sprite's actions are stopped, so the step that ends it must call
// stopAllActions before it sets a still frame. When the animation is not loaded, the sprite keeps
// its current frame.
void rebornLoop(ZTSprite* sprite, const char* name) {
    if (ZTAnimate* once = rebornAnimate(name)) sprite->runAction(ZTRepeatForever::actionWithAction(once));
}
}  // namespace

RebornLayer* RebornLayer::layer() { return ztCreate<RebornLayer>(ZT_INIT(init)); }

bool RebornLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("AdventureArrow", "Adventure_Sheet.plist");
    // One frame stands for the whole set: when it is in the cache, the sheet and the five
    // animation lists are taken as loaded and are not read again.
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("RebornBlueBar")) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Reborn_Sheet.plist");
        for (const char* list : {"RebornAmazing.plist", "RebornBtnDo.plist", "RebornBtnPsychic.plist",
                                 "RebornMan.plist", "RebornSweat.plist"}) {
            ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile(list);
        }
    }
    enableOneByOneTouches(kTouchPriority, false);
    ui::logPageView(this, "RebornLayer");
    step_ = 1;
    itemList_.clear();

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "RebornBG", h->cp(0, 25, 0, -88));
    ui::addSprite(this, "RebornSubBG", h->cp(0, -150));
    rebornSword_ = addScene("RebornSword", h->cp(120, -11));
    rebornWoman_ = addScene("RebornWoman01", h->cp(-38, 11, 0, -88));
    rebornMan_ = addScene("RebornMan01", h->cp(57, -20, 0, 4));
    rebornAmazing_ = addScene("RebornAmazing01", h->cp(-6, 8, 0, -86));
    rebornAmazing_->setVisible(false);
    rebornSweat_ = addScene("RebornSweat01", h->cp(48, 36, 0, -86));
    rebornSweat_->setVisible(false);
    rebornHurt_ = addScene("RebornHurt", h->cp(-46, 20, 0, -86));
    // This sprite and the big sweat are hidden by opacity rather than by visibility, because step
    // 4 brings them in with a fade that starts from nothing.
    rebornHurt_->setOpacity(0);
    rebornBigSweat_ = addScene("RebornSweat03", h->cp(88, 45, 0, -86));
    rebornBigSweat_->setOpacity(0);
    rebornBall_ = addScene("RebornBall", h->cp(-16, 18, 0, -80));
    rebornBall_->setVisible(false);
    // Holds the gained cards and the delayed actions that launch them, apart from the page's own
    // children, so both can be cleared without touching the scene.
    getCardLayer_ = ZTLayer::node();
    getCardLayer_->setAnchorPoint(CGPointZero);
    addChild(getCardLayer_.get(), 10);
    ui::addSprite(this, "RebornMain", h->cp(0, -130));
    rebornLevelBar_ = addBar("RebornLevelBar", h->cp(0, -117));
    ui::addSprite(this, "RebornLevel", h->cp(0, -117));
    rebornGreenBar_ = addBar("RebornGreenBar", h->cp(-63, -137));
    rebornBlueBar_ = addBar("RebornBlueBar", h->cp(-63, -151));
    rebornPurpleBar_ = addBar("RebornPurpleBar", h->cp(-63, -166.5f));

    btnPsychic_ = AniButton::loadButtonWithAni(this, "RebornBtnPsychic01", "RebornBtnPsychic",
                                               ZT_SELECTOR(RebornLayer, rebornPsychicClick), "RebornBtnPsychic");
    btnPsychic_->setScale(0.78f);
    btnPsychic_->setPosition(h->cp(38, -176));
    addChild(btnPsychic_);
    btnRebornDo_ = AniButton::loadButtonWithAni(this, "RebornBtnDo01", "RebornBtnDo",
                                                ZT_SELECTOR(RebornLayer, rebornDoClick), "RebornBtnDo");
    btnRebornDo_->setScale(0.77f);
    btnRebornDo_->setPosition(h->cp(116, -176));
    btnRebornDo_->setVisible(false);
    addChild(btnRebornDo_);
    // Shares its place with the rebirth button; checkStep shows one of the two at a time.
    btnRebornReset_ = AniButton::loadButton(this, "RebornBtnResetOn", "RebornBtnResetOff",
                                            ZT_SELECTOR(RebornLayer, rebornResetClick));
    btnRebornReset_->setScale(0.77f);
    btnRebornReset_->setPosition(h->cp(116, -176));
    addChild(btnRebornReset_);
    // Off until the first reply's button check (the re-choose button until a choice is made).
    for (AniButton* button : {btnPsychic_, btnRebornDo_, btnRebornReset_}) button->setIsEnabled(false);
    if (Faq* faq = Faq::loadFaq(4, this, this)) {
        faq->setPosition(h->cp(-138, 2, 0, -20));
        addChild(faq, Faq::kZOrder);
    }

    // The labels must exist before the request goes out, since infoFinished writes to them without
    // a check.
    showIntro();
    loadPage();
    return true;
}

ZTSprite* RebornLayer::addScene(const char* frame, CGPoint position) { return ui::addSprite(this, frame, position); }

// Builds an empty horizontal bar. The midpoint at x 0 and a change rate of 1 across and 0 down
// make it grow from the left edge, so 25 percent shows the left quarter at full height.
ZTProgressTimer* RebornLayer::addBar(const char* frame, CGPoint position) {
    ZTProgressTimer* bar = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName(frame));
    bar->setType(kZTProgressTimerTypeBar);
    bar->setMidpoint(CGPointMake(0, 0.5f));
    bar->setBarChangeRate(CGPointMake(1, 0));
    bar->setPercentage(0);
    bar->setPosition(position);
    addChild(bar);
    return bar;
}

// Stopping the actions first matters: the clean-up block in psychicFinished holds a plain pointer
// to this page, and the card layer may still have launches waiting.
void RebornLayer::onExit() {
    stopAllActions();
    if (getCardLayer_) getCardLayer_->stopAllActions();
    cleanMiniCard();
    ZTLayer::onExit();
}

void RebornLayer::showIntro() {
    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "AdventureUISubBG", h->cp(0, 58), 10);
    rebornOutlined(this, "灵珠子转世\n吾军之幸矣", 12, h->cp(-18, 86));
    showRound("0");
    ZTSprite* icon = ui::addSprite(this, "XianYuan", h->cp(48, 94), kRebornLabelZ);
    icon->setScale(0.7f);
    curXYLabel_ = RollNumber::itemWithDict(KWUC::sharedKWUC()->userPveScore(), 50, ui::kGameFont, 10, kGold, true, false);
    curXYLabel_->setPosition(h->cp(86, 92));
    addChild(curXYLabel_, kRebornLabelZ);
    rebornOutlined(this, "本轮\n需要", 7, h->cp(118, 79));
    // The 50 stands until the first reply brings the real figure.
    needXYLabel_ = RollNumber::itemWithDict(50, 50, ui::kGameFont, 10, kGold, true, false);
    needXYLabel_->setPosition(h->cp(87, 78));
    addChild(needXYLabel_, kRebornLabelZ);
}

// The outline is drawn from the text, so a new count needs a new pair and the old pair has to go
// first. rebornOutlined writes the stroke pointer even when it made none, so a removed stroke is
// not removed a second time.
void RebornLayer::showRound(const std::string& step) {
    if (rebornCountLabel_) rebornCountLabel_->removeFromParentAndCleanup(true);
    if (rebornCountStroke_) rebornCountStroke_->removeFromParentAndCleanup(true);
    rebornCountLabel_ = rebornOutlined(this, fmt::format("进度: {}/5", step), 10, Helper::sharedHelper()->cp(56, 86),
                                       &rebornCountStroke_);
}

// ---- Requests ------------------------------------------------------------------------------

void RebornLayer::send(const char* path, const nlohmann::json& params, const char* action,
                       void (RebornLayer::*onReply)(const nlohmann::json&)) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    // The reply and failure blocks hold the page weakly, so a page that has gone is neither kept
    // alive nor touched by a late answer.
    ZTWeak<RebornLayer> weak(this);
    busy_ = true;
    const bool sent = GameCall::send(
        root ? root : this, path, params,
        [weak, onReply](const nlohmann::json& payload) {
            Ref<RebornLayer> self = weak.lock();
            if (!self) return;
            // Cleared before the handler runs, not after: psychicFinished sets the flag again for
            // the time of the fade, and clearing it later would undo that.
            self->busy_ = false;
            // A refusal (already shown) changes nothing.
            if (payload.is_object()) (self.get()->*onReply)(payload);
        },
        {.loading = GameCallOptions::Loading::Still, .action = action, .replyWhenDealtWith = true},
        [weak] {
            if (Ref<RebornLayer> self = weak.lock()) self->requestFailed();
        });
    // A call that was not sent must free the page here, or the buttons would go on ignoring taps.
    if (!sent) busy_ = false;
}

void RebornLayer::loadPage() { send(kInfoPath, nlohmann::json::object(), "rebornInfo", &RebornLayer::infoFinished); }

void RebornLayer::psychic() {
    send(kPsychicPath, {{"card_ids", cardIdsOf(itemList_)}}, "psychic", &RebornLayer::psychicFinished);
}

void RebornLayer::rebornConfirm() {
    send(kRebornPath, nlohmann::json::object(), "reborn", &RebornLayer::rebornFinished);
}

void RebornLayer::requestFailed() {
    // The network alert is up (GameCall); the page stays as it was.
    busy_ = false;
}

// Each id is followed by a comma, the last one too: cards 12 and 15 give "12,15,". A card without
// a record still adds its comma, with nothing before it.
std::string RebornLayer::cardIdsOf(const std::vector<Ref<MiniCard>>& cards) {
    std::string ids;
    for (const Ref<MiniCard>& card : cards) {
        const CardRecordRef& record = card->thisCardDict();
        ids += fmt::format("{},", record ? ztJsonString(ztJsonMember(*record, "f_player_card_id")) : std::string());
    }
    return ids;
}

// ---- The rounds ----------------------------------------------------------------------------

void RebornLayer::infoFinished(const nlohmann::json& payload) {
    step_ = ztJsonInt(ztJsonMember(payload, "step"));
    showRound(ztJsonString(ztJsonMember(payload, "step")));
    curXYLabel_->setAddNumber(ztJsonInt(ztJsonMember(payload, "f_pve_score")), 0.01f);
    needXYLabel_->setAddNumber(ztJsonInt(ztJsonMember(payload, "need_pve_score")), 0.01f);
    playAni(true);
    fillBars(ztJsonMember(payload, "list"), 0.01f);
    checkStep(true);
}

// Each bar runs from 0 to its new figure, not from where it stood, and a running fill is stopped
// first so that two do not drive one bar. A figure that is neither a number nor text counts as 0,
// which is how resetPosition empties the bars with an empty object.
void RebornLayer::fillBars(const nlohmann::json& figures, float duration) {
    const auto fill = [&figures, duration](ZTProgressTimer* bar, const char* key) {
        bar->stopAllActions();
        bar->runAction(ZTProgressFromTo::actionWithDuration(duration, 0, rebornFloat(ztJsonMember(figures, key))));
    };
    fill(rebornGreenBar_, "green_bar");
    fill(rebornBlueBar_, "blue_bar");
    fill(rebornPurpleBar_, "purple_bar");
}

// Sets the scene for the current step_. Each step also takes down what the one before put up: step
// 2 hides the loop started in step 1, step 4 the sweat of step 3, and step 5 the two sprites faded
// in by step 4. A new loop or prop therefore needs its removal in the following case.
void RebornLayer::playAni(bool instant) {
    SoundController* sound = SoundController::sharedSoundController();
    if (!instant) {
        sound->pauseBGM();
        sound->reborn();
    }
    const float d = instant ? 0.01f : 0.6f;
    const auto level = [this](float duration, float from, float to) {
        rebornLevelBar_->stopAllActions();
        rebornLevelBar_->runAction(ZTProgressFromTo::actionWithDuration(duration, from, to));
    };
    switch (step_) {
        // Reached when a new ritual starts after a finished rebirth. The level bar is left alone,
        // because the rebirth case has already run it down to 0.
        case 0:
            rebornShowFrame(rebornWoman_, "RebornWoman01");
            rebornShowFrame(rebornMan_, "RebornMan01");
            rebornSword_->setVisible(true);
            rebornBall_->setVisible(false);
            rebornShowFrame(rebornBall_, "RebornBall");
            break;
        case 1:
            rebornShowFrame(rebornWoman_, "RebornWoman02");
            rebornShowFrame(rebornMan_, "RebornMan02");
            level(d, kLevelAt[0], kLevelAt[1]);
            rebornAmazing_->setVisible(true);
            rebornLoop(rebornAmazing_, "RebornAmazing");
            break;
        case 2:
            rebornShowFrame(rebornWoman_, "RebornWoman03");
            rebornShowFrame(rebornMan_, "RebornMan03");
            level(d, kLevelAt[1], kLevelAt[2]);
            rebornAmazing_->stopAllActions();
            rebornAmazing_->setVisible(false);
            rebornLoop(rebornMan_, "RebornMan");
            break;
        case 3:
            // The loop from step 2 has to stop before the still frame is set, or its next frame
            // would cover it.
            rebornMan_->stopAllActions();
            rebornShowFrame(rebornWoman_, "RebornWoman04");
            rebornShowFrame(rebornMan_, "RebornMan05");
            level(d, kLevelAt[2], kLevelAt[3]);
            rebornSweat_->setVisible(true);
            rebornLoop(rebornSweat_, "RebornSweat");
            break;
        case 4:
            rebornShowFrame(rebornWoman_, "RebornWoman05");
            rebornShowFrame(rebornMan_, "RebornMan06");
            level(d, kLevelAt[3] + 1, kLevelAt[4]);
            rebornSweat_->stopAllActions();
            rebornSweat_->setVisible(false);
            rebornHurt_->setVisible(true);
            // One sprite rises 38 points while it fades in and the other sinks 38. Both moves are
            // relative to where the sprite stands, which is why resetPosition must put them back
            // before the next ritual.
            rebornHurt_->runAction(ZTSpawn::actions({ZTFadeIn::actionWithDuration(0.8f),
                                                     ZTMoveBy::actionWithDuration(0.8f, CGPointMake(0, 38))}));
            rebornBigSweat_->runAction(ZTSequence::actions(
                {ZTDelayTime::actionWithDuration(0.2f), ZTShow::action(),
                 ZTSpawn::actions({ZTFadeIn::actionWithDuration(0.8f),
                                   ZTMoveBy::actionWithDuration(0.8f, CGPointMake(0, -38))})}));
            break;
        case 5:
            rebornShowFrame(rebornWoman_, "RebornWoman01");
            rebornShowFrame(rebornMan_, "RebornMan07");
            level(d, kLevelAt[4], kLevelAt[5]);
            // Back to opacity 0 rather than hidden, so that the fade of a later step 4 works
            // again.
            rebornHurt_->setOpacity(0);
            rebornBigSweat_->setOpacity(0);
            rebornSword_->setVisible(false);
            rebornBall_->setVisible(true);
            break;
        // Any step past the fifth is the rebirth itself: the full level bar drops to 0 at once,
        // the ball opens and getCard launches the cards. getCard also runs checkStep, so
        // rebornFinished does not need to.
        default:
            rebornShowFrame(rebornWoman_, "RebornWoman01");
            rebornShowFrame(rebornMan_, "RebornMan08");
            level(0.01f, kLevelAt[5], 0);
            rebornShowFrame(rebornBall_, "RebornBallOpen");
            getCard();
            break;
    }
    if (!instant) {
        runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(2.25f), ZTCallBlock::actionWithBlock([] {
                                           SoundController::sharedSoundController()->resumeBGM();
                                       })}));
    }
}

// In the last round the rebirth button is the only one of the three left enabled. Any other step,
// one past kRounds included, offers the offering button, so a new ritual can begin. With keep the
// re-choose button is shown but its enabled state stays as it was.
void RebornLayer::checkStep(bool keep) {
    if (step_ == kRounds) {
        btnPsychic_->setIsEnabled(false);
        btnRebornReset_->setVisible(false);
        btnRebornReset_->setIsEnabled(false);
        btnRebornDo_->setVisible(true);
        btnRebornDo_->setIsEnabled(true);
        return;
    }
    btnPsychic_->setIsEnabled(true);
    btnRebornReset_->setVisible(true);
    if (!keep) btnRebornReset_->setIsEnabled(true);
    btnRebornDo_->setVisible(false);
    btnRebornDo_->setIsEnabled(false);
}

// Gives the props their first frames and places for another ritual. Without it the sprites moved
// in step 4 would begin the next one 38 points off.
void RebornLayer::resetPosition() {
    const Helper* h = Helper::sharedHelper();
    rebornShowFrame(rebornAmazing_, "RebornAmazing01");
    rebornAmazing_->setPosition(h->cp(-6, 8, 0, -86));
    rebornShowFrame(rebornSweat_, "RebornSweat01");
    rebornSweat_->setPosition(h->cp(42, 38, 0, -86));
    rebornShowFrame(rebornHurt_, "RebornHurt");
    rebornHurt_->setPosition(h->cp(-46, 20, 0, -86));
    rebornShowFrame(rebornBigSweat_, "RebornSweat03");
    rebornBigSweat_->setPosition(h->cp(88, 45, 0, -86));
    rebornShowFrame(rebornBall_, "RebornBall");
    rebornBall_->setPosition(h->cp(-16, 18, 0, -80));
    fillBars(nlohmann::json::object(), 0.01f);
}

// ---- Choosing and offering -----------------------------------------------------------------

void RebornLayer::openPicker() {
    // A new choice always starts from none, so the cards chosen before are dropped as the picker
    // opens. The re-choose button stays off until mRCClick receives at least one usable card.
    cleanMiniCard();
    btnRebornReset_->setIsEnabled(false);
    ZTLayer* host = KWUC::sharedKWUC()->parentLayer();
    if (!host) host = this;
    MiniRoleCard* picker = MiniRoleCard::sharedMiniRoleCard();
    picker->loadWithReborn(host, this);
    // The picker is shared, so it is placed and raised only if the load really put it on this
    // host.
    if (picker->parent() != host) return;
    picker->setPosition(Helper::sharedHelper()->cp(0, -38, 0, 38));
    host->reorderChild(picker, kPickerZ);
}

void RebornLayer::rebornResetClick(ZTObject*) {
    if (busy_) return;
    openPicker();
}

void RebornLayer::rebornPsychicClick(ZTObject*) {
    if (busy_) return;
    // The first tap after a rebirth clears the gained cards and returns the scene to step 0. The
    // same tap then goes on below: it offers the cards if some are chosen, else it opens the
    // picker.
    if (step_ > kRounds) {
        getCardLayer_->removeAllChildrenWithCleanup(true);
        step_ = 0;
        resetPosition();
        playAni(true);
    }
    if (!itemList_.empty()) {
        psychic();
    } else {
        openPicker();
    }
}

void RebornLayer::mRCClick(const std::vector<Ref<MiniCard>>& chosen) {
    cleanMiniCard();
    const Helper* h = Helper::sharedHelper();
    // The page builds its own cards from the picker's records instead of keeping the picker's
    // nodes.
    for (const Ref<MiniCard>& node : chosen) {
        const CardRecordRef& record = node->thisCardDict();
        if (!record) continue;
        MiniCard* card = MiniCard::loadCardWithDict(record);
        if (!card) continue;
        // The count of cards kept so far gives the place, so the x offsets run 15, 46, 77 and a
        // skipped card leaves no gap.
        card->setPosition(h->cp(15 + 31 * static_cast<float>(itemList_.size()), -141));
        card->setScale(0.6f);
        addChild(card);
        itemList_.emplace_back(card);
    }
    // With nothing usable chosen no preview is asked for, and the bars and the re-choose button
    // stay as they are.
    if (itemList_.empty()) return;
    send(kGetPath, {{"card_ids", cardIdsOf(itemList_)}}, "getReborn", &RebornLayer::getRebornFinished);
    btnRebornReset_->setIsEnabled(true);
}

void RebornLayer::getRebornFinished(const nlohmann::json& payload) { fillBars(ztJsonMember(payload, "list"), 0.6f); }

// Takes the reply to an offering: the cards fade one after another while the scene moves to the
// new step. The step is stored before showRound, playAni and checkStep, as the last two read it.
void RebornLayer::psychicFinished(const nlohmann::json& payload) {
    const std::size_t n = itemList_.size();
    for (std::size_t k = 0; k < n; ++k) {
        MiniCard* card = itemList_[k].get();
        card->runAction(ZTSequence::actions(
            {ZTDelayTime::actionWithDuration(0.1f + 0.2f * static_cast<float>(k)), cardfade::fadeOut(card, 0.3f)}));
    }
    step_ = ztJsonInt(ztJsonMember(payload, "step"));
    showRound(ztJsonString(ztJsonMember(payload, "step")));
    playAni(false);
    // A reply without a score leaves both the stored score and its label unchanged.
    if (const std::optional<int> score = ztJsonFigureOf(payload, "f_pve_score")) {
        KWUC::sharedKWUC()->setUserPveScore(*score);
        curXYLabel_->setSubNumber(*score, 2.0f);
    }
    needXYLabel_->setAddNumber(ztJsonInt(ztJsonMember(payload, "need_pve_score")), 1.0f);
    // The offered cards go once they have faded; until then the page stays busy.
    busy_ = n > 0;
    // Card k starts to fade at 0.1 + 0.2k and takes 0.3 seconds. With three cards the last starts
    // at 0.5 and ends at 0.8, and the clean-up comes at 0.3 + 0.6 = 0.9, just after it. A change
    // to the fade times has to be carried over here.
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.3f + 0.2f * static_cast<float>(n)),
                                   ZTCallBlock::actionWithBlock([this] {
                                       cleanMiniCard();
                                       busy_ = false;
                                   })}));
    checkStep(false);
}

// ---- Rebirth -------------------------------------------------------------------------------

void RebornLayer::rebornDoClick(ZTObject*) {
    if (busy_) return;
    reborn();
}

// Asks through the shared maid's dialog and sends nothing yet; the answer arrives in TMCancel.
void RebornLayer::reborn() {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    TipMaid::sharedTipMaid()->reborn(root ? root : this, this);
}

// In spite of its name, this callback goes ahead with the rebirth. The busy check is repeated
// because the answer comes some time after the tap that opened the dialog.
void RebornLayer::TMCancel(TipMaid*) {
    if (busy_) return;
    rebornConfirm();
}

void RebornLayer::rebornFinished(const nlohmann::json& payload) {
    cleanMiniCard();
    const nlohmann::json& list = ztJsonMember(payload, "list");
    // Stored before playAni, which reaches getCard and reads it there. A list that is not an array
    // becomes an empty one: the ball still opens but no card flies.
    getList_ = list.is_array() ? list : nlohmann::json::array();
    // The button leading here is enabled at kRounds, so this step moves past it and playAni takes
    // its default case.
    ++step_;
    playAni(false);
}

// Fans the cards out around the middle with a gap of 4 points: for a width of 50 the offsets are
// 0, -54, 54, -108 and 108. A sixth card or later gets 0 and lands on the first.
float RebornLayer::flyOffset(std::size_t k, float w) {
    switch (k) {
        case 1: return -(w + 4);
        case 2: return w + 4;
        case 3: return -(2 * w + 8);
        case 4: return 2 * w + 8;
        default: return 0;
    }
}

void RebornLayer::getCard() {
    const Helper* h = Helper::sharedHelper();
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    std::size_t k = 0;
    for (const nlohmann::json& got : getList_) {
        MiniCard* card = MiniCard::loadCardWithID(ztJsonInt(ztJsonMember(got, "f_id")));
        if (!card) {
            // A card that cannot be built still uses up its number, so the others keep their
            // places and their launch times.
            ++k;
            continue;
        }
        const CGPoint start = h->cp(-3, 6, 0, -80);
        card->setPosition(start);
        // At scale 0 the card is already in the layer but cannot be seen until its launch.
        card->setScale(0);
        card->setAnchorPoint(CGPointZero);
        if (root) card->setBigCardTrigger(root);
        getCardLayer_->addChild(card);
        const float x = start.x + flyOffset(k, card->contentSize().width);
        const float y0 = start.y;
        // The waiting block shares ownership of the card, so the launch has a live object even if
        // a tap has emptied the layer meanwhile.
        Ref<MiniCard> flying(card);
        // Launches are 0.2 seconds apart, the first after 0.2. Each card jumps to 38 points above
        // the start, drops to 60 below it, then is squashed flat and stretched before it settles
        // at full size, about 0.58 seconds in all.
        getCardLayer_->runAction(ZTSequence::actions(
            {ZTDelayTime::actionWithDuration(0.2f * static_cast<float>(k + 1)),
             ZTCallBlock::actionWithBlock([flying, x, y0] {
                 flying->runAction(ZTSequence::actions(
                     {ZTSpawn::actions({ZTMoveTo::actionWithDuration(0.12f, CGPointMake(x, y0 + 38)),
                                        ZTScaleTo::actionWithDuration(0.12f, 1.2f)}),
                      ZTSpawn::actions({ZTMoveTo::actionWithDuration(0.1f, CGPointMake(x, y0 - 60)),
                                        ZTScaleTo::actionWithDuration(0.1f, 1.0f)}),
                      ZTScaleTo::actionWithDuration(0.12f, 1.3f, 0.1f), ZTScaleTo::actionWithDuration(0.12f, 0.8f, 1.3f),
                      ZTScaleTo::actionWithDuration(0.12f, 1.0f, 1.0f)}));
             })}));
        ++k;
    }
    // Runs at once, without waiting for the flights, so the offering button is already on while
    // cards are still coming out.
    checkStep(false);
}

// The cards leave their parent before the list lets go of them. Safe to call with an empty list,
// as openPicker and onExit may do.
void RebornLayer::cleanMiniCard() {
    for (const Ref<MiniCard>& card : itemList_) card->removeFromParentAndCleanup(true);
    itemList_.clear();
}

// Claims every touch that reaches the page, wherever it lands.
bool RebornLayer::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
