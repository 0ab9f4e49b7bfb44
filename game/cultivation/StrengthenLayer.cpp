/*
 * Improves one chosen item, the master, by using up other items as materials; callFunType_ selects
 * the weapon, zhenfa or skill variant. The choice lives in KWUC, as one master record per kind and
 * a shared material list, so it outlasts this layer while a picker screen is open. initWithType
 * copies the master record and checkMasterAndSlave shows the stage that fits. btnDoClick sends the
 * request, and its reply runs levelUpEffect, which updates the stored state at once and then plays
 * a timed sequence. isDoing_ blocks the buttons from the request to the end of that sequence.
 */
#include "game/cultivation/StrengthenLayer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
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

namespace {

constexpr ztColor3B kStrengthenWhite{253, 253, 253};
constexpr ztColor3B kStrengthenGrey{166, 166, 166};

// Indexed by type number in kindOf, so the order of the entries must follow kWeapon, kZhenfa and
// kSkill. The first two kinds use one id key for both master and materials, while the skill entry
// has two different ones.
const std::array<StrengthenLayer::Kind, 3> kStrengthenKinds = {{
    {"StrengthenLayer",
     "StrengthenLayerWithWeapon",
     "weapon/upgrade",
     "f_player_weapon_id",
     "f_player_weapon_id",
     "selectItemWithWeapon",
     "selectItemWithOtherWeapon",
     "法宝已满级,无法再强化",
     {"选择要强化的法宝", "提示: 请先选择要强化的法宝", "请选择被吸收的法宝", "提示:法宝被吸收后会消失"},
     "SelectWeaponTitleBtn",
     {{"SelectStrengthenBtnOff", "SelectStrengthenBtnOn"},
      {"SelectWeaponBtnOff", "SelectWeaponBtnOn"},
      {"HeroStrengthenBtnOff", "HeroStrengthenBtnOn"}},
     UpgradeNavBar::kStrengthen},
    {"StrengthenLayerWithZhenfa",
     "StrengthenLayerWithZhenfa",
     "zhenfa/upgrade",
     "f_player_zhenfa_id",
     "f_player_zhenfa_id",
     "selectItemWithZhenfa",
     "selectItemWithOtherZhenfa",
     "阵法已满级,无法再研习",
     {"选择要研习的阵法", "提示: 请先选择要研习的阵法", "请选择融合的阵法", "提示:阵法融合主阵法后会消失"},
     "SelectZhenfaTitleBtn",
     {{"SelectZhenfaBtnOff", "SelectZhenfaBtnOn"},
      {"SelectUsedZhenfaBtnOff", "SelectUsedZhenfaBtnOn"},
      {"HeroLearnBtnOff", "HeroLearnBtnOn"}},
     UpgradeNavBar::kLearn},
    {"StrengthenLayerWithSkill",
     "StrengthenLayerWithSkill",
     "skill/upgrade",
     "f_player_card_id",
     "f_id",
     "selectItemWithSkill",
     "selectItemWithOtherSkill",
     "奥义已满级,无法再参悟",
     {"选择要参悟的奥义", "提示: 请先选择要参悟的奥义", "请选择天书来参悟", "提示:天书参悟奥义后会消失"},
     "SelectSkillTitleBtn",
     {{"SelectSkillBtnOff", "SelectSkillBtnOn"},
      {"SelectUsedSkillBtnOff", "SelectUsedSkillBtnOn"},
      {"UnderstandBtnOff", "UnderstandBtnOn"}},
     UpgradeNavBar::kUnderstand},
}};

// Only names the wanted screen in a notification; the change itself is left to whoever listens for
// it.
void strengthenPost(const char* screen) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
}

// Fade in, wait, fade out, wait, each over the seconds, for ever.
void strengthenBlink(ZTNode* node, float seconds) {
    // One round takes four times the seconds: 7.2 s for the title button at 1.8, 5.2 s for the
    // material slots at 1.3.
    node->runAction(ZTRepeatForever::actionWithAction(static_cast<ZTActionInterval*>(
        ZTSequence::actions({ZTFadeIn::actionWithDuration(seconds), ZTDelayTime::actionWithDuration(seconds),
                             ZTFadeOut::actionWithDuration(seconds), ZTDelayTime::actionWithDuration(seconds)}))));
}

}  // namespace

const StrengthenLayer::Kind& StrengthenLayer::kindOf(int type) {
    // A type out of range falls to the nearest entry instead of reading past the table: -1 gives
    // the first, 7 the last.
    return kStrengthenKinds[static_cast<std::size_t>(std::clamp(type, 0, 2))];
}

StrengthenLayer* StrengthenLayer::layerWithWeapon() {
    return ztCreate<StrengthenLayer>(ZT_INIT(initWithType, kWeapon));
}
StrengthenLayer* StrengthenLayer::layerWithZhenfa() {
    return ztCreate<StrengthenLayer>(ZT_INIT(initWithType, kZhenfa));
}
StrengthenLayer* StrengthenLayer::layerWithSkill() { return ztCreate<StrengthenLayer>(ZT_INIT(initWithType, kSkill)); }

// Hands out a reference to the record held by KWUC, so a caller that means to change it takes a
// copy and stores that through setCacheOfKind. Types other than kZhenfa and kSkill use the weapon
// record.
const nlohmann::json& StrengthenLayer::cacheOfKind() const {
    const KWUC* kwuc = KWUC::sharedKWUC();
    if (callFunType_ == kZhenfa) return kwuc->cacheLearnZhenfaDict();
    if (callFunType_ == kSkill) return kwuc->cacheLearnSkillDict();
    return kwuc->cacheStrengthenDict();
}

void StrengthenLayer::setCacheOfKind(nlohmann::json record) {
    KWUC* kwuc = KWUC::sharedKWUC();
    if (callFunType_ == kZhenfa) {
        kwuc->setCacheLearnZhenfaDict(std::move(record));
    } else if (callFunType_ == kSkill) {
        kwuc->setCacheLearnSkillDict(std::move(record));
    } else {
        kwuc->setCacheStrengthenDict(std::move(record));
    }
}

bool StrengthenLayer::initWithType(int type) {
    if (!ZTLayer::init()) return false;
    callFunType_ = std::clamp(type, 0, 2);
    const Kind& kind = kindOf(callFunType_);
    ui::logPageView(this, kind.page);
    UpgradeNavBar::loadSheet();
    ui::loadSheet("PveLineUpMemoMask", "PveLineUpSprite_PveLineUpSheet.plist");
    enableOneByOneTouches(0, false);
    curDataDict_ = cacheOfKind();
    // With no master chosen the cache may hold something other than an object; an empty one lets
    // the field reads below and later go on without a check.
    if (!curDataDict_.is_object()) curDataDict_ = nlohmann::json::object();
    curLevel_ = ztJsonIntOf(curDataDict_, "f_level");
    // An id of 0 means that no master is chosen; checkMasterAndSlave and ztTouchBegan both go by
    // it.
    upgradeID_ = ztJsonIntOf(curDataDict_, kind.idKey);

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "BG2", h->cp(0, -6, 0, 12));
    navBar_ = UpgradeNavBar::loadWithType(kind.tab, this);
    if (!navBar_) return false;
    addChild(navBar_);
    ui::addSprite(this, "HeroUpgradeFrame", h->cp(0, 30, 0, -25));
    selectTitleBtn_ = ui::addSprite(this, kind.titleFrame, h->cp(-90, 30, 0, -25));
    strengthenBlink(selectTitleBtn_, 1.8f);

    const ui::TextStyle text{.size = 14, .colour = {255, 255, 255}, .box = {200, 25}, .align = kZTTextAlignmentLeft};
    const ui::TextStyle hint{.size = 12, .colour = kStrengthenGrey, .box = {130, 80}, .align = kZTTextAlignmentLeft};
    // The texts come in pairs, a title at an even index and its grey hint at the odd one after it.
    // Pair 0 and 1 asks for a master, pair 2 and 3 for materials. They start hidden until
    // checkMasterAndSlave picks one.
    for (int i = 0; i < 4; ++i) {
        hintLabels_[i] = ui::addLabel(this, kind.texts[i], i % 2 == 0 ? text : hint,
                                      i % 2 == 0 ? h->cp(85, 50, 0, -25) : h->cp(50, 10, 0, -25));
        hintLabels_[i]->setVisible(false);
    }
    strengthenInfo_ = ui::addSprite(this, "StrengthenInfo", h->cp(50, 30, 0, -25));
    strengthenInfo_->setVisible(false);
    selectedCardBG_ = ui::addSprite(this, "HeroEvolveItemsBG", h->cpYF(0, -104, 0));
    ui::addSprite(this, "HeroEvolveItemsMask", h->cpYF(0, -109, 0));

    btnSelectMaster_ = upgrade::addMainButton(this, kind.buttons[0][0], kind.buttons[0][1],
                                              ZT_SELECTOR(StrengthenLayer, btnSelectMasterClick));
    btnSelectSlave_ = upgrade::addMainButton(this, kind.buttons[1][0], kind.buttons[1][1],
                                             ZT_SELECTOR(StrengthenLayer, btnSelectSlaveClick));
    btnDo_ =
        upgrade::addMainButton(this, kind.buttons[2][0], kind.buttons[2][1], ZT_SELECTOR(StrengthenLayer, btnDoClick));
    // Must come after the labels, the info sprite and the three buttons exist, since it sets the
    // visibility of them all.
    checkMasterAndSlave();
    return true;
}

std::string StrengthenLayer::eatText(const nlohmann::json& materials, int type) {
    std::string eat;
    if (!materials.is_array()) return eat;
    // Every id is followed by a comma, the last one too: ids 12 and 15 give "12,15,", and an empty
    // list gives an empty string.
    for (const nlohmann::json& material : materials) eat += ztJsonStringOf(material, kindOf(type).materialKey) + ",";
    return eat;
}

std::string StrengthenLayer::oddsText(float percent) {
    char text[32];
    // Two decimals are always written, so 12.5 becomes "12.50" before the full-width percent sign
    // is added.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(percent));
    return std::string(text) + "％";
}

void StrengthenLayer::checkMasterAndSlave() {
    const bool master = upgradeID_ != 0;
    // Materials count only when there is a master, which leaves three stages: no master, a master
    // alone, and both. Exactly one of the three buttons is visible in each.
    const bool materials = master && !KWUC::sharedKWUC()->cacheList().empty();
    hintLabels_[0]->setVisible(!master);
    hintLabels_[1]->setVisible(!master);
    hintLabels_[2]->setVisible(master && !materials);
    hintLabels_[3]->setVisible(master && !materials);
    btnSelectMaster_->setVisible(!master);
    btnSelectSlave_->setVisible(master && !materials);
    btnDo_->setVisible(materials);
    strengthenInfo_->setVisible(materials);
    if (!master) return;
    // This method and showSlaveInfo add new nodes to the layer, so running them again would lay a
    // second set of slots and labels over the first.
    showMasterInfo();
    if (materials) showSlaveInfo();
}

void StrengthenLayer::showMasterInfo() {
    const Helper* h = Helper::sharedHelper();
    cardIcon_ = MiddleCard::loadCardWithDict(curDataDict_);
    if (cardIcon_) {
        cardIcon_->setPosition(h->cp(-88, 28, 0, -25));
        cardIcon_->setParentLayer(this);
        addChild(cardIcon_);
    }
    for (int i = 0; i < kMaxMaterials; ++i) {
        // The slots stand 59.5 points apart: i = 0, 1 and 2 give x = -110, -50.5 and 9.
        ZTSprite* slot = ui::addSprite(this, "CardAddTag", h->cpYF(-110 + 59.5f * float(i), -100, 0));
        slot->setScale(0.5f);
        strengthenBlink(slot, 1.3f);
    }
}

void StrengthenLayer::showSlaveInfo() {
    const Helper* h = Helper::sharedHelper();
    cleanOurSlaveCard();
    float x = -119;
    int i = 0;
    for (const nlohmann::json& record : KWUC::sharedKWUC()->cacheList()) {
        if (i >= kMaxMaterials) break;
        MiniCard* card =
            callFunType_ == kSkill ? MiniCard::loadItemWithDict(record) : MiniCard::loadCardWithDict(record);
        // A record that yields no card takes up no place, because x and i move on only after a
        // card was added.
        if (!card) continue;
        // A tap on the material strip is meant for the layer, which handles it in ztTouchBegan
        // through selectedCardBG_.
        card->setDisableDispatcher();
        card->setPosition(h->cpYF(x, -109, 0));
        addChild(card);
        ourSlaveCard_.emplace_back(card);
        // The cards stand at x = -119, -59, 1 and 61; the shorter step after the fourth would put
        // a fifth at 120.
        x += i == 3 ? 59 : 60;
        ++i;
    }
    showLevelUpBaseInfo();
}

// The outline is a separate node beside the label. It is passed by reference so that the caller's
// member follows each replacement and the next call can remove the right node.
void StrengthenLayer::setOutlinedText(ZTLabelTTF* label, ZTNode*& outline, const std::string& text) {
    // An outline is drawn from the text as it stands: a new text needs a new one.
    if (outline) outline->removeFromParentAndCleanup(true);
    // Cleared before the new stroke is tried: if none is made, the member must not keep pointing
    // at the node just removed.
    outline = nullptr;
    label->setString(text);
    if (ZTRenderTexture* stroke = Helper::sharedHelper()->createStroke(label, 1, {0, 0, 0})) {
        outline = stroke;
        // Depth 0 puts the outline behind its label, which the callers add at depth 1.
        addChild(stroke, 0);
    }
}

// Builds the figures of the ready stage from the values cached in KWUC. They are kept in members
// because levelUpEffect later rolls or rewrites these same nodes to show the result.
void StrengthenLayer::showLevelUpBaseInfo() {
    const Helper* h = Helper::sharedHelper();
    const KWUC* kwuc = KWUC::sharedKWUC();
    // Created empty because setOutlinedText sets the text and draws the matching outline in one
    // step.
    cardNameLabel_ = ui::addLabel(
        this, "", {.size = 14, .colour = kStrengthenWhite, .box = {200, 25}, .align = kZTTextAlignmentLeft},
        h->cp(74, 82, 0, -25), 1);
    setOutlinedText(cardNameLabel_, cardNameOutline_, ztJsonStringOf(curDataDict_, "f_name"));
    curLevelLabel_ = RollNumber::itemWithDict(curLevel_, 100, "Helvetica-Bold", 11, {255, 255, 255}, true, false);
    curLevelLabel_->setPosition(h->cp(74, 56, 0, -25));
    addChild(curLevelLabel_);
    upgradeOddsLabel_ = ui::addLabel(this, "",
                                     {.font = "Helvetica-Bold",
                                      .size = 11,
                                      .colour = kStrengthenWhite,
                                      .box = {50, 25},
                                      .align = kZTTextAlignmentLeft},
                                     h->cp(49, 35.5f, 0, -25), 1);
    setOutlinedText(upgradeOddsLabel_, oddsOutline_, oddsText(kwuc->cacheGetExp()));
    needGlodLabel_ =
        RollNumber::itemWithDict(kwuc->cacheNeedGold(), 100, "Helvetica-Bold", 11, {255, 255, 255}, true, false);
    needGlodLabel_->setPosition(h->cp(74, 4, 0, -25));
    addChild(needGlodLabel_);
    levelUpCardShowExp_ =
        ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName("HeroUpgradeProgressBar"));
    levelUpCardShowExp_->setType(kZTProgressTimerTypeBar);
    // The midpoint at the left edge and a change rate in x only make the bar grow from left to
    // right at full height.
    levelUpCardShowExp_->setMidpoint(CGPointMake(0, 0.5f));
    levelUpCardShowExp_->setBarChangeRate(CGPointMake(1, 0));
    levelUpCardShowExp_->setPosition(h->cp(50, 20, 0, -25));
    // The bar and the odds text show the same figure, so a cached 12.5 fills an eighth of the bar.
    levelUpCardShowExp_->setPercentage(kwuc->cacheGetExp());
    addChild(levelUpCardShowExp_);
    const ui::TextStyle result{.size = 14, .colour = {0, 255, 0}, .box = {130, 80}};
    resWinLabel_ = ui::addLabel(this, kWinText, result, h->cp(9, -21, 0, 65));
    resLoseLabel_ =
        ui::addLabel(this, kLoseText, {.size = 14, .colour = {255, 0, 0}, .box = {130, 80}}, h->cp(9, -21, 0, 65));
    for (ZTLabelTTF* label : {resWinLabel_, resLoseLabel_}) {
        label->setVisible(false);
        // The small starting scale is what showResult grows the label from.
        label->setScale(0.1f);
    }
}

bool StrengthenLayer::isCanDo() {
    // A skill is full when its level reaches the maximum, for example 5 of 5. A weapon or zhenfa
    // is full when f_get_id is 0, as that field names the record of the next level, which
    // levelUpEffect loads. A full item also brings up the toast, so callers need only return.
    const bool full = callFunType_ == kSkill
                          ? ztJsonIntOf(curDataDict_, "f_level") >= ztJsonIntOf(curDataDict_, "f_max_level")
                          : ztJsonIntOf(curDataDict_, "f_get_id") == 0;
    if (!full) return true;
    CloudTip::load(upgrade::requestLayer(this), this)->show(kindOf(callFunType_).fullToast);
    return false;
}

void StrengthenLayer::btnSelectMasterClick(ZTObject*) {
    if (isDoing_) return;
    strengthenPost(kindOf(callFunType_).masterPicker);
}

void StrengthenLayer::btnSelectSlaveClick(ZTObject*) {
    if (isDoing_ || !isCanDo()) return;
    // The shown cards go before the picker is asked for; the choice itself stays in the KWUC list.
    cleanOurSlaveCard();
    strengthenPost(kindOf(callFunType_).materialPicker);
}

void StrengthenLayer::btnDoClick(ZTObject*) {
    if (isDoing_ || !isCanDo()) return;
    // Set before the request so that a second tap cannot send it twice. It is cleared when the
    // request cannot be sent, fails or is refused, and otherwise only at the end of levelUpEffect.
    isDoing_ = true;
    requestLevelUp();
}

void StrengthenLayer::middleCardClick(MiddleCard*) { btnSelectMasterClick(nullptr); }

void StrengthenLayer::requestLevelUp() {
    // The server gets the master's id as a string and the materials as the comma list of eatText.
    const nlohmann::json params = {{"master", std::to_string(upgradeID_)},
                                   {"eat", eatText(KWUC::sharedKWUC()->cacheList(), callFunType_)}};
    if (!upgrade::call(this, kindOf(callFunType_).path, params, &StrengthenLayer::requestFinished,
                       &StrengthenLayer::requestFailed, "levelup")) {
        isDoing_ = false;
    }
}

void StrengthenLayer::requestFailed() { isDoing_ = false; }

void StrengthenLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) {
        // The envelope refused the reply and has said why: the screen may be used again.
        isDoing_ = false;
        return;
    }
    // Kept in a member because levelUpEffect reads the outcome and the silver charge from it.
    retDataDict_ = payload;
    levelUpEffect();
}

void StrengthenLayer::showResult(ZTLabelTTF* label) {
    label->setVisible(true);
    label->setOpacity(0);
    // The label grows from its scale of 0.1 to 1 while fading in, swells to 2 and settles back at
    // 1, each step taking 0.1 s, so 0.3 s in all.
    label->runAction(ZTSequence::actions(
        {ZTSpawn::actions({ZTScaleTo::actionWithDuration(0.1f, 1.0f), ZTFadeIn::actionWithDuration(0.08f)}),
         ZTScaleTo::actionWithDuration(0.1f, 2.0f), ZTScaleTo::actionWithDuration(0.1f, 1.0f)}));
}

// Settles the stored state first and only then plays the show. From the start of the sequence, the
// materials are swallowed at 0.8 s and removed at 1.4 s, the result appears at 2.5 s and the
// buttons work again at 3.1 s.
void StrengthenLayer::levelUpEffect() {
    const Helper* h = Helper::sharedHelper();
    // Only an f_ret of 1 is a success; other values play the failure path.
    const bool success = ztJsonIntOf(retDataDict_, "f_ret") == 1;
    upgrade::loadLevelUpEffects({"LevelUpEffectA", "LevelUpEffectB", "LevelUpLights"});
    if (success) {
        // A copy, since the stored record is replaced below. For a skill it is the base that only
        // gets a new level.
        nlohmann::json cache = cacheOfKind();
        if (callFunType_ == kSkill) {
            // Level 4 of 5 becomes 5, and 5 of 5 stays 5. Adding in 64 bits keeps the + 1 from
            // overflowing before the limit is applied.
            const int level = ztSaturatedInt(std::min<std::int64_t>(
                std::int64_t{ztJsonIntOf(curDataDict_, "f_level")} + 1, ztJsonIntOf(curDataDict_, "f_max_level")));
            cache["f_level"] = std::to_string(level);
        } else {
            SqlMan* sql = SqlMan::sharedSqlMan();
            const int next = ztJsonIntOf(curDataDict_, "f_get_id");
            nlohmann::json improved =
                callFunType_ == kWeapon ? sql->getWeaponDataByID(next) : sql->getZhenfaDataByID(next);
            if (!improved.is_object()) improved = nlohmann::json::object();
            const char* own = callFunType_ == kWeapon ? "f_player_weapon_id" : "f_player_zhenfa_id";
            const char* system = callFunType_ == kWeapon ? "f_system_weapon_id" : "f_system_zhenfa_id";
            // The new record comes from the game database by the next level's id. These fields
            // keep the old record's values, so the improved item still has the same player id and
            // stays tied to the same card.
            for (const char* key : {"f_player_card_id", "f_player_card_level", own, system, "f_system_card_id",
                                    "f_card_name", "f_card_star"}) {
                // The check matters because operator[] on a missing key would add a null entry to
                // curDataDict_.
                if (curDataDict_.contains(key)) improved[key] = curDataDict_[key];
            }
            cache = improved;
        }
        setCacheOfKind(cache);
        // The record is new from here on, while curLevel_ still holds the level the screen opened
        // with; the labels change only at 2.5 s.
        curDataDict_ = cache;
    }
    // The materials are gone and the silver spent, success or not: kept at
    // once, so that leaving before the sequence has shown it loses nothing.
    KWUC::sharedKWUC()->cacheList().clear();
    upgrade::chargeSilver(retDataDict_, 2.5f, 0);
    // Added hidden at depth 2, above the card icon, which the 2.5 s step puts back at depth 1.
    lights_ = ui::addSprite(this, "LevelUpLights01", h->cp(-88, 28, 0, -25), 2);
    lights_->setVisible(false);
    for (const Ref<MiniCard>& card : ourSlaveCard_) {
        const CGPoint at = card->position();
        upgrade::playEffectOnce(this, "LevelUpEffectA1", "LevelUpEffectA", CGPointMake(at.x, at.y + 4));
    }
    upgrade::after(this, 0.8f, [this] {
        for (const Ref<MiniCard>& card : ourSlaveCard_) upgrade::swallow(card.get());
        SoundController::sharedSoundController()->eatCardSound();
    });
    // The views stay for 0.6 s after the swallowing starts, and ourSlaveCard_ must keep them until
    // then because the 0.8 s step walks it.
    upgrade::after(this, 1.4f, [this] { cleanOurSlaveCard(); });
    upgrade::after(this, 2.5f, [this, h, success] {
        // The bar runs full on success and empties on failure, whatever odds it showed before.
        levelUpCardShowExp_->runAction(ZTProgressTo::actionWithDuration(0.1f, success ? 100.0f : 0.0f));
        lights_->setVisible(true);
        if (ZTAnimation* ani = ZTAnimationCache::sharedAnimationCache()->animationByName("LevelUpLights")) {
            lights_->runAction(ZTAnimate::actionWithAnimation(ani));
        }
        SoundController::sharedSoundController()->upgradeSound();
        // A skill's record changed only in its level, so its icon stays. The other kinds now have
        // another record, and the icon is built again from it.
        if (success && callFunType_ != kSkill) {
            if (cardIcon_) cardIcon_->removeFromParentAndCleanup(true);
            cardIcon_ = MiddleCard::loadCardWithDict(curDataDict_);
            if (cardIcon_) {
                cardIcon_->setPosition(h->cp(-88, 28, 0, -25));
                cardIcon_->setParentLayer(this);
                addChild(cardIcon_, 1);
            }
        }
        showResult(success ? resWinLabel_ : resLoseLabel_);
        if (success) {
            setOutlinedText(cardNameLabel_, cardNameOutline_, ztJsonStringOf(curDataDict_, "f_name"));
            curLevelLabel_->setAddNumber(ztJsonIntOf(curDataDict_, "f_level"), 0);
        } else {
            // A failure rolls to the level read when the screen opened, so the figure shown does
            // not change.
            curLevelLabel_->setAddNumber(curLevel_, 0);
        }
        // The materials are used up, so neither odds nor a price apply until new ones are chosen.
        setOutlinedText(upgradeOddsLabel_, oddsOutline_, "0％");
        needGlodLabel_->setSubNumber(0, 0);
    });
    upgrade::after(this, 3.1f, [this] {
        lights_->setVisible(false);
        // Leaves the buttons as checkMasterAndSlave sets them for a master without materials, so
        // the player can pick the next ones.
        btnSelectMaster_->setVisible(false);
        btnDo_->setVisible(false);
        btnSelectSlave_->setVisible(true);
        // Cleared last, so taps during the sequence are refused and cannot leave for a picker
        // halfway through it.
        isDoing_ = false;
    });
}

void StrengthenLayer::cleanOurSlaveCard() { upgrade::removeViews(ourSlaveCard_); }

void StrengthenLayer::onExit() {
    cleanOurSlaveCard();
    ZTLayer::onExit();
}

// The title button opens the master picker and the strip opens the material picker. A tap on the
// strip without a master is still claimed but does nothing, and touches elsewhere are left to
// others.
bool StrengthenLayer::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (ui::touchInBox(selectTitleBtn_, touch, true)) {
        btnSelectMasterClick(nullptr);
        return true;
    }
    if (ui::touchInBox(selectedCardBG_, touch, true)) {
        if (upgradeID_ != 0) btnSelectSlaveClick(nullptr);
        return true;
    }
    return false;
}
