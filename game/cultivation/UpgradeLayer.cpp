/*
 * Runs the level-up screen: it reads the master and the cards to be eaten from the KWUC hand-over,
 * shows what the level-up would bring, sends it and plays the result. checkMasterAndSlave picks
 * the state the screen is built in, and choosing a card only posts a picker's name. showSlaveInfo
 * fills preview_, which the labels, the checks in btnUpgradeClick and the sequence in
 * levelUpEffect all read, so it has to come before them. isDoing_ is set when a request goes out
 * and cleared on failure or at the end of the sequence; until then the click handlers return at
 * once.
 */
#include "game/cultivation/UpgradeLayer.h"

#include <algorithm>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/SmallCard.h"
#include "game/cultivation/UpgradeCall.h"
#include "game/cultivation/UpgradeNavBar.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"
#include "game/shell/ScreenServices.h"

namespace {

constexpr ztColor3B kUpgradeWhite{253, 253, 253};
constexpr ztColor3B kUpgradeGrey{166, 166, 166};
constexpr ztColor3B kUpgradeGreen{1, 245, 3};

void upgradePost(const char* screen) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
}

// With the midpoint at the left edge and a change rate along x only, the bar grows from left to
// right at full height. The position is fixed, so the current and the previewed bar lie exactly
// over each other.
ZTProgressTimer* upgradeBar(ZTNode* parent, const char* frame, float percentage) {
    ZTProgressTimer* bar = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName(frame));
    bar->setType(kZTProgressTimerTypeBar);
    bar->setMidpoint(CGPointMake(0, 0.5f));
    bar->setBarChangeRate(CGPointMake(1, 0));
    bar->setPosition(Helper::sharedHelper()->cp(45, -6.5f, 0, 65));
    bar->setPercentage(percentage);
    parent->addChild(bar);
    return bar;
}

}  // namespace

UpgradeLayer* UpgradeLayer::layer() { return ztCreate<UpgradeLayer>(ZT_INIT(init)); }

bool UpgradeLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::logPageView(this, "UpgradeLayer");
    UpgradeNavBar::loadSheet();
    ui::loadSheet("PveLineUpMemoMask", "PveLineUpSprite_PveLineUpSheet.plist");
    enableOneByOneTouches(0, false);
    isDoing_ = false;
    // An id of 0 stands for no master chosen throughout this screen.
    upgradeMasterHeroID_ = ztJsonInt(ztJsonMember(KWUC::sharedKWUC()->cacheUpgradeDict(), "f_player_card_id"));

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "BG2", h->cp(0, -6, 0, 12));
    ui::addSprite(this, "HeroUpgradeFrame", h->cp(0, 20, 0, -25));
    selMasterBG_ = ui::addSprite(this, "HeroUpgradeSelectHeroTitle", h->cp(-90, 20, 0, -25));
    upgrade::blinkForever(selMasterBG_, 1.8f);

    const ui::TextStyle title{.size = 14, .colour = {255, 255, 255}, .box = {200, 25}, .align = kZTTextAlignmentLeft};
    const ui::TextStyle intro{.size = 12, .colour = kUpgradeGrey, .box = {130, 80}, .align = kZTTextAlignmentLeft};
    hintLabels_[0] = ui::addLabel(this, "请选择要修真的将星", title, h->cp(85, 40, 0, -25));
    hintLabels_[1] = ui::addLabel(this, "提示: 请点击下面的按钮选择要修真的将星", intro, h->cp(50, 0, 0, 20));
    // This pair takes the same two places as the pair above, so the two pairs must not be visible
    // together; all four start hidden and checkMasterAndSlave shows the right one.
    hintLabels_[2] = ui::addLabel(this, "请选择要传功的将星", title, h->cp(85, 40, 0, -25));
    hintLabels_[3] = ui::addLabel(this, "提示: 传功的将星会消失", intro, h->cp(50, 0, 0, 20));
    for (ZTLabelTTF* label : hintLabels_) label->setVisible(false);

    heroUpgradeHint_ = ui::addSprite(this, "HeroUpgradeHint", h->cp(50, 20, 0, -25));
    heroUpgradeHint_->setVisible(false);
    selSlaveBG_ = ui::addSprite(this, "HeroUpgradeSelectSlaveHero", h->cpYF(0, -98, 0));

    btnSelectMaster_ = upgrade::addMainButton(this, "HeroUpgradeSelectButtonOff", "HeroUpgradeSelectButtonOn",
                                              ZT_SELECTOR(UpgradeLayer, btnSelectMasterClick));
    btnSelectSlave_ = upgrade::addMainButton(this, "HeroUpgradeSelectSlaveButtonOff",
                                             "HeroUpgradeSelectSlaveButtonOn",
                                             ZT_SELECTOR(UpgradeLayer, btnSelectSlaveClick));
    btnSelectSlave_->setVisible(false);
    btnUpgrade_ = upgrade::addMainButton(this, "HeroUpgradeButtonOff", "HeroUpgradeButtonOn",
                                         ZT_SELECTOR(UpgradeLayer, btnUpgradeClick));
    btnUpgrade_->setVisible(false);

    // Everything the preview adds goes into this one layer. With its opacity cascading, a single
    // blink on the layer fades all of its labels and the bar together, and hiding the layer
    // removes the whole preview from view.
    afterTipLayer_ = ztCreate<ZTLayerRGBA>(ZT_INIT(init));
    afterTipLayer_->setAnchorPoint(CGPointZero);
    afterTipLayer_->setCascadeOpacityEnabled(true);
    addChild(afterTipLayer_);
    // The layer above must exist by now, because with a master and materials in the hand-over this
    // call goes on to add the preview's children to it.
    checkMasterAndSlave();
    navBar_ = UpgradeNavBar::loadWithType(UpgradeNavBar::kUpgrade, this);
    if (!navBar_) return false;
    addChild(navBar_);
    ScreenServices::shared().checkTutorial();  // tutorial: the upgrade screen is built
    return true;
}

// Every card leaves a comma behind its id, the last one too, so ids 7 and 9 give "7,9,". Anything
// but an array gives an empty text.
std::string UpgradeLayer::eatText(const nlohmann::json& cards) {
    std::string eat;
    if (!cards.is_array()) return eat;
    for (const nlohmann::json& card : cards) eat += ztJsonString(ztJsonMember(card, "f_player_card_id")) + ",";
    return eat;
}

// Chooses between three states: no master, a master without materials, and both. In each of them
// exactly one of the three main buttons is visible. It is meant to run once per built screen:
// showMasterInfo only adds views, so a second run would stack another name, card and row of slots
// on the first.
void UpgradeLayer::checkMasterAndSlave() {
    const bool master = upgradeMasterHeroID_ != 0;
    // Materials count only together with a master; a list without one is ignored and the screen
    // asks for the master first.
    const bool slaves = master && !KWUC::sharedKWUC()->cacheList().empty();
    hintLabels_[0]->setVisible(!master);
    hintLabels_[1]->setVisible(!master);
    hintLabels_[2]->setVisible(master && !slaves);
    hintLabels_[3]->setVisible(master && !slaves);
    btnSelectMaster_->setVisible(!master);
    btnSelectSlave_->setVisible(master && !slaves);
    btnUpgrade_->setVisible(slaves);
    heroUpgradeHint_->setVisible(slaves);
    if (!master) return;
    showMasterInfo();
    if (slaves) showSlaveInfo();
}

void UpgradeLayer::showMasterInfo() {
    const Helper* h = Helper::sharedHelper();
    const nlohmann::json& master = KWUC::sharedKWUC()->cacheUpgradeDict();
    ui::addOutlinedLabel(this, ztJsonString(ztJsonMember(master, "f_name")),
                         {.size = 14, .colour = kUpgradeWhite, .box = {200, 25}}, h->cp(-90, 106, 0, -25), {}, 1);
    cardIcon_ = MiddleCard::loadCardWithDict(master);
    // When no card view can be made the screen simply goes without the picture; the name and the
    // slots still appear.
    if (cardIcon_) {
        cardIcon_->setPosition(h->cp(-88, 18, 0, -25));
        cardIcon_->setParentLayer(this);
        addChild(cardIcon_);
    }
    // The blinking slots stand 57.5 apart, the same step as the material cards: the third one is
    // at -104 + 57.5 * 2 = 11.
    for (int i = 0; i < kMaxEaten; ++i) {
        ZTSprite* slot = ui::addSprite(this, "CardAddTag", h->cpYF(-104 + 57.5f * float(i), -80, 0));
        slot->setScale(0.5f);
        upgrade::blinkForever(slot, 1.3f);
    }
}

void UpgradeLayer::showSlaveInfo() {
    const Helper* h = Helper::sharedHelper();
    // Taking down earlier views first keeps a repeated call from showing the cards twice.
    cleanOurSlaveCard();
    int i = 0;
    for (const nlohmann::json& record : KWUC::sharedKWUC()->cacheList()) {
        if (i >= kMaxEaten) break;
        SmallCard* card = SmallCard::loadCardWithDict(record);
        // The index moves on only when a view was made, so a record that yields none leaves no gap
        // in the row: if the second of three fails, the third takes the second place.
        if (!card) continue;
        card->setThisCardDict(record);
        card->setParentLayer(this);
        card->setDisableDispatcher();
        card->setPosition(h->cpYF(-114.5f + 57.5f * float(i), -98, 0));
        addChild(card);
        ourSlaveCard_.emplace_back(card);
        ++i;
    }
    // The order matters: the count fills preview_, and the two calls after it only turn its
    // figures into labels and bars.
    countLevelUpInfo();
    showLevelUpBaseInfo();
    showLevelUpAfterInfo();
}

// The experience table depends on the master's experience type, so both lookups are bound to that
// type here. UpgradePreview then asks only by level or by experience and needs to know nothing of
// the database.
void UpgradeLayer::countLevelUpInfo() {
    const KWUC* kwuc = KWUC::sharedKWUC();
    const nlohmann::json& master = kwuc->cacheUpgradeDict();
    const int expType = ztJsonInt(ztJsonMember(master, "f_exp_type"));
    SqlMan* sql = SqlMan::sharedSqlMan();
    const UpgradeLevelTable table{[sql, expType](int level) { return sql->getExpByLevel(level, expType); },
                                  [sql, expType](int exp) { return sql->countLevelByExp(exp, expType); }};
    preview_ = UpgradePreview::count(master, kwuc->cacheGetExp(), kwuc->cacheNeedGold(), table);
}

RollNumber* UpgradeLayer::addRoll(int value, const char* font, int size, ztColor3B colour, CGPoint at) {
    RollNumber* roll = RollNumber::itemWithDict(value, 100, font, size, colour, true, false);
    roll->setPosition(at);
    addChild(roll);
    return roll;
}

// Shows the state before the level-up. The rolling numbers and the bar are kept in members because
// levelUpEffect later moves them to their new values; the plain labels are not touched again.
void UpgradeLayer::showLevelUpBaseInfo() {
    const Helper* h = Helper::sharedHelper();
    const char* bold = "Helvetica-Bold";
    const ztColor3B white{255, 255, 255};
    ui::addOutlinedLabel(this, "Lv", {.size = 12, .colour = kUpgradeWhite, .box = {200, 25},
                                      .align = kZTTextAlignmentLeft}, h->cp(68.5f, 78, 0, -25));
    curLevelRN_ = addRoll(preview_.curLevel, ui::kGameFont, 12, kUpgradeWhite, h->cp(37, 78, 0, -25));
    curHPRN_ = addRoll(preview_.curHP, bold, 10, white, h->cp(36, 60, 0, -25));
    curAPRN_ = addRoll(preview_.curAP, bold, 10, white, h->cp(121.5f, 60, 0, -25));
    curExpRN_ = addRoll(preview_.curLevelExp, bold, 10, white, h->cp(65, 23.5f, 0, -25));
    curNeedExpRN_ = addRoll(preview_.maxLevelNeedExp, bold, 10, white, h->cp(65, 6, 0, -25));
    // The gain comes as a fraction while the roll takes whole numbers, so 120.7 is shown as 120.
    curGetExpRN_ =
        addRoll(ztTruncatedInt(KWUC::sharedKWUC()->cacheGetExp()), bold, 10, white, h->cp(65, -20.5f, 0, 65));
    curNeedGlodRN_ = addRoll(preview_.needGold, bold, 10, white, h->cp(65, -38, 0, 65));
    ui::addOutlinedLabel(this, ztJsonString(ztJsonMember(KWUC::sharedKWUC()->cacheUpgradeDict(), "f_cti_name")),
                         {.font = bold, .size = 10, .colour = kUpgradeWhite, .box = {200, 25},
                          .align = kZTTextAlignmentLeft},
                         h->cp(98, 41.5f, 0, -25));
    // Added to the screen after afterTipLayer_ and at the same depth, so this bar is drawn over
    // the previewed one, which shows where it reaches further.
    curExpTimer_ = upgradeBar(this, "HeroUpgradeProgressBar", preview_.nextLevelPercentage);
}

void UpgradeLayer::showLevelUpAfterInfo() {
    const Helper* h = Helper::sharedHelper();
    ui::addSprite(afterTipLayer_, "HeroUpgradeGreenArrow", h->cp(22, 78, 0, -25));
    // Reaching the top level is shown as a word instead of a number: with a maximum of 40, a
    // result of 40 reads "MAX" and one of 12 reads "Lv 12".
    const std::string level =
        preview_.getLevel == preview_.maxLevel ? std::string("MAX") : "Lv " + std::to_string(preview_.getLevel);
    afterLevelLabel_ = ui::addLabel(afterTipLayer_, level, {.size = 12, .colour = kUpgradeGreen, .box = {200, 25},
                                                            .align = kZTTextAlignmentLeft},
                                    h->cp(138.5f, 78, 0, -25));
    const ui::TextStyle plus{.font = "Helvetica-Bold", .size = 10, .colour = kUpgradeGreen, .box = {34, 25},
                             .align = kZTTextAlignmentLeft};
    // The preview shows gains, not totals: health going from 300 to 345 appears as "+45".
    ui::addLabel(afterTipLayer_, "+" + std::to_string(preview_.afterHP - preview_.curHP), plus, h->cp(36, 60, 0, -25));
    ui::addLabel(afterTipLayer_, "+" + std::to_string(preview_.afterAP - preview_.curAP), plus,
                 h->cp(121.5f, 60, 0, -25));
    afterExpTimer_ = upgradeBar(afterTipLayer_, "HeroUpgradeProgressBar2", preview_.getLevelPercentage);
    // The layer is fully visible at this point, so the blink starts by fading out.
    upgrade::blinkForever(afterTipLayer_, 1.0f, false);
}

void UpgradeLayer::btnSelectMasterClick(ZTObject*) {
    if (isDoing_) return;
    upgradePost("selectWithUpgrade");
}

void UpgradeLayer::btnSelectSlaveClick(ZTObject*) {
    if (isDoing_) return;
    // Only the views come down; the material list in the hand-over is left as it is.
    cleanOurSlaveCard();
    upgradePost("selectWithForUpgrade");
}

// A tap on the master's card does the same as the choose button, including its busy check.
void UpgradeLayer::middleCardClick(MiddleCard*) { btnSelectMasterClick(nullptr); }

// The checks run before anything is sent, and the level check comes first, so a master at its top
// level gets that message even when the silver is short too. Both use the preview's figures.
void UpgradeLayer::btnUpgradeClick(ZTObject*) {
    if (isDoing_) return;
    ZTLayer* layer = upgrade::requestLayer(this);
    if (preview_.curLevel >= preview_.maxLevel) {
        CloudTip::load(layer, this)->show(kMaxLevelToast);
        return;
    }
    // Having exactly the price is enough: 500 silver pays for a cost of 500.
    if (KWUC::sharedKWUC()->userGold() < preview_.needGold) {
        CloudTip::load(layer, this)->show(kNoGoldToast);
        return;
    }
    // Set before the request goes out, so a second tap finds the screen busy even while the call
    // is still being prepared.
    isDoing_ = true;
    requestLevelUp();
}

void UpgradeLayer::requestLevelUp() {
    ScreenServices::shared().checkTutorial();  // tutorial: the upgrade is sent
    const nlohmann::json params = {
        {"master", std::to_string(upgradeMasterHeroID_)},
        {"eat", eatText(KWUC::sharedKWUC()->cacheList())}};
    // A call that reports false is treated like a failed one; otherwise isDoing_ could stay set
    // and the buttons would remain dead.
    if (!upgrade::call(this, kPath, params, &UpgradeLayer::requestFinished, &UpgradeLayer::requestFailed,
                       "levelup")) {
        requestFailed();
    }
}

void UpgradeLayer::requestFailed() {
    isDoing_ = false;
    ScreenServices::shared().tutorialStepFailed();  // tutorial: the upgrade can be sent again
}

void UpgradeLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) {
        // The envelope refused the reply and has said why: the screen may be used again.
        requestFailed();
        return;
    }
    // Kept in a member because levelUpEffect takes no argument and reads the silver from it.
    retDataDict_ = payload;
    levelUpEffect();
}

// Keeps the result first and then plays it as blocks with fixed delays, counted from this call:
// the cards shrink at 0.8 seconds and are gone at 1.4, the numbers roll from 1.6, the glow starts
// at 1.7, the lights come at end + 2.5 and the screen is free again at end + 3.1. The new level
// and experience come from preview_; the reply is read only for the silver.
void UpgradeLayer::levelUpEffect() {
    const Helper* h = Helper::sharedHelper();
    KWUC* kwuc = KWUC::sharedKWUC();
    plan_ = UpgradeSequencePlan::of(preview_.curLevel, preview_.getLevel);
    const float end = plan_.endExpActionTime;
    // What the level-up changed is kept at once (the master's level and
    // experience, the eaten cards gone, the silver, both stored teams); the
    // sequence below only shows it, and goes with the screen when the player
    // leaves before it ends.
    nlohmann::json master = kwuc->cacheUpgradeDict();
    // This is a copy, so the hand-over changes only when the record is set back below. Both
    // figures are stored as text.
    master["f_card_level"] = std::to_string(preview_.getLevel);
    master["f_exp"] = std::to_string(preview_.getLevelExp);
    kwuc->setCacheUpgradeDict(master);
    // Worked out now and captured by value, so the delayed block does not depend on what the
    // hand-over holds by then.
    const float needExp = static_cast<float>(preview_.maxLevelNeedExp) - kwuc->cacheGetExp();
    // The card views survive this: ourSlaveCard_ holds its own references, and the sequence still
    // needs them until 1.4 seconds.
    kwuc->cacheList().clear();
    // The same delay and length as the number rolls below, so the top bar's silver moves in step
    // with them.
    upgrade::chargeSilver(retDataDict_, 1.6f, end);
    // Needs the record with the new level and experience already written into it.
    SqlMan::sharedSqlMan()->setTeamForLevelUp(master);

    // Has to come before the effects below, which look these animations up by name.
    upgrade::loadLevelUpEffects({"LevelUpEffectA", "LevelUpEffectB", "LevelUpLights"});
    afterTipLayer_->setVisible(false);
    lights_ = ui::addSprite(this, "LevelUpLights01", h->cp(-88, 18, 0, -25), 2);
    lights_->setVisible(false);

    for (const Ref<SmallCard>& card : ourSlaveCard_) {
        const CGPoint at = card->position();
        upgrade::playEffectOnce(this, "LevelUpEffectA1", "LevelUpEffectA", CGPointMake(at.x, at.y + 4), 1);
    }

    // The delayed blocks capture the bare screen pointer. That holds because they run as the
    // screen's own actions and go with it.
    upgrade::after(this, 0.8f, [this] {
        for (const Ref<SmallCard>& card : ourSlaveCard_) upgrade::swallow(card.get());
        SoundController::sharedSoundController()->eatCardSound();
    });
    // Comes 0.6 seconds after the shrinking starts, which takes 0.5, so no card disappears
    // halfway.
    upgrade::after(this, 1.4f, [this] { cleanOurSlaveCard(); });
    upgrade::after(this, 1.6f, [this, end, needExp] {
        if (preview_.getLevel > preview_.curLevel) {
            // The fills follow each other in half-second steps. With fills at 2 they start at 0.5
            // and 1.0 seconds, and the closing move below starts at 0.5 * 3 = 1.5, just as the
            // second one ends.
            for (int k = 1; k <= plan_.fills; ++k) {
                curExpTimer_->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.5f * float(k)),
                                                             ZTProgressTo::actionWithDuration(0.5f, 100)}));
            }
        }
        // Without a level gained there are no full fills, so the closing move waits only the first
        // half second.
        const float last = preview_.getLevel > preview_.curLevel ? 0.5f * float(plan_.fills + 1) : 0.5f;
        curExpTimer_->runAction(ZTSequence::actions(
            {ZTDelayTime::actionWithDuration(last),
             ZTProgressFromTo::actionWithDuration(0.5f, preview_.percentageFrom, preview_.afterNextLevelPercentage)}));
        curLevelRN_->setAddNumber(preview_.getLevel, end);
        curHPRN_->setAddNumber(preview_.afterHP, end);
        curAPRN_->setAddNumber(preview_.afterAP, end);
        curExpRN_->setAddNumber(preview_.getLevelExp, end);
        // The gained experience and the silver cost both run down to nothing while the card's own
        // figures change, as if poured into it.
        curGetExpRN_->setSubNumber(0, end);
        // The gain can exceed what was needed: 1000 needed and 1200 gained would give -200, which
        // is held at 0.
        curNeedExpRN_->setSubNumber(std::max(0, ztTruncatedInt(needExp)), end);
        curNeedGlodRN_->setSubNumber(0, end);
    });
    upgrade::after(this, 1.7f, [this, h] {
        // Kept in a member so that the later blocks can stop and hide it; its animation repeats
        // without end until then.
        bCardEffect_ = ui::addSprite(this, "LevelUpEffectB1", h->cp(-88, 40, 0, -25), 1);
        if (ZTAnimation* ani = ZTAnimationCache::sharedAnimationCache()->animationByName("LevelUpEffectB")) {
            bCardEffect_->runAction(ZTRepeatForever::actionWithAction(ZTAnimate::actionWithAnimation(ani)));
        }
    });
    upgrade::after(this, end + 2.5f, [this] {
        if (bCardEffect_) {
            bCardEffect_->stopAllActions();
            // The endless animation is stopped first, so only the fade still acts on the sprite.
            bCardEffect_->runAction(ZTFadeOut::actionWithDuration(0.8f));
        }
        lights_->setVisible(true);
        if (ZTAnimation* ani = ZTAnimationCache::sharedAnimationCache()->animationByName("LevelUpLights")) {
            lights_->runAction(ZTAnimate::actionWithAnimation(ani));
        }
        SoundController::sharedSoundController()->upgradeSound();
    });
    // Leaves the screen ready for the next round: the master stays, its materials are used up, so
    // the button for choosing materials takes over. The buttons are switched directly because
    // checkMasterAndSlave would add the master's views a second time.
    upgrade::after(this, end + 3.1f, [this] {
        lights_->setVisible(false);
        if (bCardEffect_) bCardEffect_->setVisible(false);
        btnSelectMaster_->setVisible(false);
        btnUpgrade_->setVisible(false);
        btnSelectSlave_->setVisible(true);
        // Ends the endless blink of the preview, which has been hidden since the sequence began.
        afterTipLayer_->stopAllActions();
        // After a successful reply this is the only place that frees the screen, so every path
        // through the sequence has to reach it.
        isDoing_ = false;
        ScreenServices::shared().checkTutorial();  // tutorial: the level-up has played
    });
}

void UpgradeLayer::cleanOurSlaveCard() { upgrade::removeViews(ourSlaveCard_); }

// The material views are taken down before the base class handles the exit. Finding the list
// already empty, after a finished sequence or a tap on the materials button, is fine.
void UpgradeLayer::onExit() {
    cleanOurSlaveCard();
    ZTLayer::onExit();
}

// Makes the two title pictures work as shortcuts for the choose buttons. The handlers do their own
// busy check, so a touch on a picture during the sequence is claimed but has no effect. A touch
// outside both is not claimed.
bool UpgradeLayer::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (ui::touchInBox(selMasterBG_, touch, true)) {
        btnSelectMasterClick(nullptr);
        return true;
    }
    if (ui::touchInBox(selSlaveBG_, touch, true)) {
        // Materials cannot be chosen before a master; the touch is still claimed and nothing
        // opens.
        if (upgradeMasterHeroID_ != 0) btnSelectSlaveClick(nullptr);
        return true;
    }
    return false;
}
