/*
 * Runs the evolve screen: it shows the chosen card beside its evolved form, asks the server which
 * materials are needed, sends the evolve and plays the result. The chosen card is the record
 * cached in KWUC; an evolveHeroID_ of 0 means none is chosen. With a card, init leads through
 * checkSelected to the need request, whose reply fills itemList_ and decides canEvolve_. The
 * evolve button needs that flag and enough silver. isDoing_ holds both buttons back from the
 * accepted tap until a failure or the last step of the animation.
 */
#include "game/cultivation/EvolveLayer.h"

#include <random>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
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
#include "game/shell/ScreenServices.h"
#include "game/shell/Tip.h"

namespace {

constexpr ztColor3B kEvolveWhite{253, 253, 253};
constexpr ztColor3B kEvolveGreen{1, 245, 3};
constexpr ztColor3B kEvolveRed{255, 0, 0};
constexpr ztColor3B kEvolveGrey{166, 166, 166};

std::string evolveText(const nlohmann::json& record, const char* key) {
    return ztJsonString(ztJsonMember(record, key));
}
int evolveInt(const nlohmann::json& record, const char* key) { return ztJsonInt(ztJsonMember(record, key)); }

// The sources list's rows of the suit's item views: per item its record and
// a new item view of it with the plate behind it, as the list shows them.
std::vector<Tip::EvolveRow> evolveSourceRows(const std::vector<Ref<ZTNode>>& items) {
    // Views that are not a MiniCard, or that carry no record, are left out. Each row gets a view
    // of its own because the one on the screen stays a child of the layer.
    std::vector<Tip::EvolveRow> rows;
    for (const Ref<ZTNode>& view : items) {
        auto* item = dynamic_cast<MiniCard*>(view.get());
        if (!item || !item->thisCardDict()) continue;
        const nlohmann::json& record = *item->thisCardDict();
        MiniCard* row = MiniCard::loadItemWithDict(record);
        if (!row) continue;
        row->setThisCardDict(record);
        row->showBGMask(true);
        rows.push_back({record, row});
    }
    return rows;
}

ZTLayerRGBA* evolveSideLayer(ZTNode* parent) {
    ZTLayerRGBA* side = ztCreate<ZTLayerRGBA>(ZT_INIT(init));
    side->setAnchorPoint(CGPointZero);
    // Lets one fade on the layer take all its children along; evolveEffect fades out the whole
    // before side this way.
    side->setCascadeOpacityEnabled(true);
    parent->addChild(side);
    return side;
}

}  // namespace

EvolveLayer* EvolveLayer::layer() { return ztCreate<EvolveLayer>(ZT_INIT(init)); }

EvolveLayer::~EvolveLayer() {
    // The views are children of this layer, which has left the stage for good: they go with it.
    itemList_.clear();
    lackMarks_.clear();
    countLabels_.clear();
    itemRollList_.clear();
    actItemList_.clear();
}

std::string EvolveLayer::getHeroStar(int star) {
    // Any star outside 2 to 6 gets the one-star picture, so 0 and 7 both give "HeroEvolveStar1".
    return star >= 2 && star <= 6 ? "HeroEvolveStar" + std::to_string(star) : std::string("HeroEvolveStar1");
}

// The first four places are -119, -59, 1 and 61. The fifth is 120 for a suit and 121 for card
// copies, whose row then goes on at 180, 240 and so forth.
float EvolveLayer::materialX(int i, bool suit) {
    if (i < 4) return -119.0f + 60.0f * float(i);
    if (suit) return 120.0f;
    return i == 4 ? 121.0f : 180.0f + 60.0f * float(i - 5);
}

bool EvolveLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::logPageView(this, "EvolveLayer");
    UpgradeNavBar::loadSheet();
    ui::loadSheet("PveLineUpMemoMask", "PveLineUpSprite_PveLineUpSheet.plist");
    enableOneByOneTouches(0, false);
    evolveHeroID_ = evolveInt(KWUC::sharedKWUC()->cacheEvolveDict(), "f_player_card_id");
    // A number source set before init is kept; otherwise a randomly seeded one is made. It
    // scatters the flying cards in evolveEffect.
    if (!draw_) {
        draw_ = [engine = std::mt19937(std::random_device{}())]() mutable { return std::uint32_t(engine()); };
    }

    const Helper* h = Helper::sharedHelper();
    ui::addSprite(this, "BG2", h->cp(0, -6, 0, 12));
    navBar_ = UpgradeNavBar::loadWithType(UpgradeNavBar::kEvolve, this);
    if (!navBar_) return false;
    addChild(navBar_);
    ui::addSprite(this, "HeroEvolveBG", h->cp(0, 16, 0, -25));
    selectHeroTip_ = ui::addSprite(this, "HeroUpgradeSelectHeroTitle", h->cp(-85, 16, 0, -25));
    upgrade::blinkForever(selectHeroTip_, 1.8f);
    suitBG_ = ui::addSprite(this, "HeroEvolveItemsBG", h->cpYF(0, -104, 0));

    btnSelectCard_ = upgrade::addMainButton(this, "HeroEvolveSelectBtnOff", "HeroEvolveSelectBtnOn",
                                            ZT_SELECTOR(EvolveLayer, btnSelectCardClick));
    btnEvolve_ = upgrade::addMainButton(this, "HeroEvolveBtnOff", "HeroEvolveBtnOn",
                                        ZT_SELECTOR(EvolveLayer, btnEvolveClick));
    btnEvolve_->setVisible(false);
    beforeTipLayer_ = evolveSideLayer(this);
    afterTipLayer_ = evolveSideLayer(this);
    // Needs both buttons and both side layers, so it comes after they are made.
    checkSelected();
    suitMask_ = ui::addSprite(this, "HeroEvolveItemsMask", h->cpYF(0, -109, 0));
    ScreenServices::shared().checkTutorial();  // tutorial: the evolve screen is built
    return true;
}

// Shows exactly one of the two main buttons. With a card chosen it also fills both sides, and
// showEvolveAfter sends the request for the materials.
void EvolveLayer::checkSelected() {
    const bool chosen = evolveHeroID_ != 0;
    btnSelectCard_->setVisible(!chosen);
    btnEvolve_->setVisible(chosen);
    if (!chosen) return;
    showEvolveBefore();
    showEvolveAfter();
}

// Draws either side from a card record; the flag picks the offset, the colour of the figures and
// which icon member remembers the card.
void EvolveLayer::showSide(ZTLayerRGBA* side, const nlohmann::json& record, bool after) {
    const Helper* h = Helper::sharedHelper();
    const float dx = after ? 170.0f : 0.0f;  // the after side mirrors the before side 170 points right
    MiddleCard* card = MiddleCard::loadCardWithDict(record);
    // If no card view can be made, the icon member becomes null; evolveEffect then uses a fixed
    // position instead.
    if (card) {
        card->setPosition(h->cp(after ? 95 : -75, 31, 0, -25));
        card->setParentLayer(this);
        side->addChild(card);
    }
    (after ? afterCardIcon_ : beforeCardIcon_) = card;
    // The name does not follow dx: its places, -86 and 86, are 172 points apart.
    ui::addLabel(side, evolveText(record, "f_name"), {.size = 14, .colour = kEvolveWhite, .box = {110, 25}},
                 h->cp(after ? 86 : -86, 110, 0, -25));
    ui::addSprite(side, getHeroStar(evolveInt(record, "f_star")), h->cp(-133 + dx, 37, 0, -25));
    ui::addSprite(side, "HeroEvolveHPAP", h->cp(-75 + dx, -37, 0, 65));
    const ui::TextStyle figure{.font = "Helvetica-Bold", .size = 10,
                               .colour = after ? kEvolveGreen : ztColor3B{255, 255, 255}, .box = {34, 25},
                               .align = kZTTextAlignmentLeft};
    ui::addLabel(side, evolveText(record, "f_hp"), figure, h->cp(-89 + dx, -37, 0, 65));
    ui::addLabel(side, evolveText(record, "f_ap"), figure, h->cp(-42 + dx, -37, 0, 65));
    ui::addSprite(side, "HeroEvolveLP", h->cp(-114 + dx, -53, 0, 65));
    ui::addLabel(side, evolveText(record, "f_need_lp"),
                 {.size = 8, .colour = {255, 255, 255}, .box = {34, 25}, .align = kZTTextAlignmentLeft},
                 h->cp(-88 + dx, -53, 0, 65));
}

void EvolveLayer::showEvolveBefore() {
    const Helper* h = Helper::sharedHelper();
    const nlohmann::json& card = KWUC::sharedKWUC()->cacheEvolveDict();
    showSide(beforeTipLayer_, card, false);
    const int level = evolveInt(card, "f_card_level");
    const int maxLevel = evolveInt(card, "f_max_level");
    auto levelStyle = [](ztColor3B colour) {
        return ui::TextStyle{.size = 9, .colour = colour, .box = {60, 25}, .align = kZTTextAlignmentLeft};
    };
    // The level and its maximum are two labels so that each has its own colour: at 30 of 40, "Lv
    // 30 /" is red and "40" white.
    ui::addLabel(beforeTipLayer_, "Lv " + evolveText(card, "f_card_level") + " /",
                 levelStyle(level < maxLevel ? kEvolveRed : kEvolveWhite), h->cp(-59, -53, 0, 65));
    ui::addLabel(beforeTipLayer_, evolveText(card, "f_max_level"), levelStyle(kEvolveWhite), h->cp(-22, -53, 0, 65));
}

void EvolveLayer::showEvolveAfter() {
    const Helper* h = Helper::sharedHelper();
    const nlohmann::json& card = KWUC::sharedKWUC()->cacheEvolveDict();
    SqlMan* sql = SqlMan::sharedSqlMan();
    // The evolution is looked up by the static card id (f_system_card_id), not by the player's own
    // card id, which the server calls use.
    const nlohmann::json info = sql->getCardUpgradeInfo(ztJsonMember(card, "f_system_card_id"));
    const int evolvedId = evolveInt(info, "f_get_cardid");
    // Without an evolution row the card has no evolved form: nothing to show, ask or evolve.
    if (evolvedId <= 0) return;
    // Used twice: as the cost shown below and as the limit btnEvolveClick compares the player's
    // silver with.
    needGold_ = evolveInt(info, "f_need_gold");
    // The evolved form is read at the card's present level, so the two sides compare like with
    // like. The record is kept because evolveEffect takes the new id and level from it.
    afterCardDic_ = sql->getRoleCardRow(
        {{"f_system_card_id", std::to_string(evolvedId)}, {"f_card_level", evolveText(card, "f_card_level")}});
    showSide(afterTipLayer_, afterCardDic_, true);
    auto levelStyle = [](ztColor3B colour) {
        return ui::TextStyle{.size = 9, .colour = colour, .box = {60, 25}, .align = kZTTextAlignmentLeft};
    };
    ui::addLabel(afterTipLayer_, "Lv " + evolveText(card, "f_card_level") + " / ", levelStyle(kEvolveWhite),
                 h->cp(113, -53, 0, 65));
    ui::addLabel(afterTipLayer_, evolveText(afterCardDic_, "f_max_level"), levelStyle(kEvolveGreen),
                 h->cp(150, -53, 0, 65));
    ui::addLabel(afterTipLayer_, "消耗银两:",
                 {.size = 10, .colour = kEvolveGrey, .box = {150, 25}, .align = kZTTextAlignmentLeft},
                 h->cpYF(28, -75, 0));
    // Kept in a member because evolveEffect later rolls this figure down to 0.
    evolveTipNum_ = RollNumber::itemWithDict(needGold_, 100, ui::kGameFont, 10, kEvolveGrey, true, false);
    evolveTipNum_->setPosition(h->cpYF(52, -75, 0));
    afterTipLayer_->addChild(evolveTipNum_);
    // Comes last, so materials are only asked for when there is an evolved form to show.
    requestGetNeedItems();
}

void EvolveLayer::requestGetNeedItems() {
    upgrade::call(this, kNeedPath, {{"need", evolveText(KWUC::sharedKWUC()->cacheEvolveDict(), "f_player_card_id")}},
                  &EvolveLayer::needFinished, &EvolveLayer::requestFailed, "need");
}

void EvolveLayer::btnSelectCardClick(ZTObject*) {
    // Leaving for the card choice is blocked while an evolve is under way, from the tap to the end
    // of its animation.
    if (isDoing_) return;
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString("selectWithEvolve"));
}

// Goes through the button's handler, so the isDoing_ check holds for taps on a card too.
void EvolveLayer::middleCardClick(MiddleCard*) { btnSelectCardClick(nullptr); }

void EvolveLayer::btnEvolveClick(ZTObject*) {
    // Missing materials end the tap silently, as the lack marks or red counts already show them;
    // missing silver gets a toast.
    if (isDoing_ || !canEvolve_) return;
    // Silver equal to the cost is enough: 500 held against 500 needed goes on.
    if (KWUC::sharedKWUC()->userGold() < needGold_) {
        CloudTip::load(upgrade::requestLayer(this), this)->show(kNoGoldToast);
        return;
    }
    // Set before the request goes out, so a second tap cannot send it twice.
    isDoing_ = true;
    evolve();
}

void EvolveLayer::evolve() {
    ScreenServices::shared().checkTutorial();  // tutorial: the evolve is sent
    // A false answer from the call is handled as a failure at once. Otherwise isDoing_ would stay
    // set and both buttons would stop answering.
    if (!upgrade::call(this, kEvolvePath, {{"evolve", std::to_string(evolveHeroID_)}}, &EvolveLayer::evolveFinished,
                       &EvolveLayer::requestFailed, "evolve")) {
        requestFailed();
    }
}

// Serves both the need and the evolve request. It leaves canEvolve_ and the shown materials alone,
// so only the block on the buttons is lifted.
void EvolveLayer::requestFailed() {
    isDoing_ = false;
    ScreenServices::shared().tutorialStepFailed();  // tutorial: the evolve can be sent again
}

void EvolveLayer::needFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) {
        canEvolve_ = false;
        isDoing_ = false;
        return;
    }
    // The need methods append to these lists, so views from an earlier reply must go first.
    cleanItemList();
    cleanItemRollList();
    evolType_ = evolveInt(payload, "f_type");
    const nlohmann::json& list = ztJsonMember(payload, "list");
    if (evolType_ == kSuit) {
        needSuit(evolveInt(payload, "f_suit_id"), list);
    } else if (evolType_ == kCard) {
        // Takes the first entry of a filled array, or else the value as it came, so a bare object
        // works as well.
        needCard(list.is_array() && !list.empty() ? list[0] : list);
    }
}

void EvolveLayer::evolveFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) {
        // Refused (its alert is up): the materials shown still hold, so the
        // evolve button answers again, as it did before the tap.
        requestFailed();
        return;
    }
    evolveEffect(payload);
}

void EvolveLayer::needSuit(int suitID, const nlohmann::json& list) {
    const Helper* h = Helper::sharedHelper();
    // The reply's list is completed with item rows from the local database; anything that is not
    // an array counts as an empty list.
    const nlohmann::json rows =
        SqlMan::sharedSqlMan()->getItemsRows(list.is_array() ? list : nlohmann::json::array(), suitID);
    bool complete = true;
    int i = 0;
    for (const nlohmann::json& row : rows) {
        const float x = materialX(i, true);
        // Counted up before the view is checked, so an item without a view leaves its place empty
        // and the later ones do not move left.
        ++i;
        MiniCard* view = MiniCard::loadItemWithDict(row);
        if (!view) continue;
        // evolveSourceRows reads this record back when the player taps the suit strip.
        view->setThisCardDict(row);
        view->setPosition(h->cpYF(x, -109, 0));
        addChild(view);
        itemList_.emplace_back(view);
        const int count = evolveInt(row, "f_count");
        // One item with a count of 0 is enough to block the evolve.
        if (count < 1) complete = false;
        const ztColor3B colour = count >= 1 ? ztColor3B{0, 255, 0} : kEvolveRed;
        // The count in the colour: a figure that rolls when it is below 10, else "N"; then "/1".
        ZTNode* holder = ZTNode::node();
        // One holder for each item keeps its figure and its "/1" together, so cleanItemRollList
        // can remove them as one. At 100 it lies above the item views.
        addChild(holder, 100);
        countLabels_.emplace_back(holder);
        if (count < 10) {
            RollNumber* roll = RollNumber::itemWithDict(count, 100, ui::kGameFont, 10, colour, true, false);
            roll->setPosition(h->cpYF(x + 40, -122, 0));
            holder->addChild(roll);
            // Only rolling figures are remembered, as evolveEffect takes one off each: 3 becomes
            // 2, while an "N" stays as it is.
            itemRollList_.emplace_back(roll);
        } else {
            ui::addOutlinedLabel(holder, "N", {.size = 10, .colour = colour, .box = {50, 25}}, h->cpYF(x - 6, -122, 0),
                                 {}, 1);
        }
        ui::addOutlinedLabel(holder, "/1", {.size = 10, .colour = colour, .box = {50, 25}}, h->cpYF(x + 6, -122, 0),
                             {}, 1);
    }
    canEvolve_ = complete;
    suitMask_->setVisible(false);
}

void EvolveLayer::needCard(const nlohmann::json& entry) {
    const Helper* h = Helper::sharedHelper();
    // Starts as allowed and is withdrawn by a missing copy below; with a need below 1 it stays
    // true and no views are made.
    canEvolve_ = true;
    const int need = evolveInt(entry, "f_need_count");
    const int held = evolveInt(entry, "f_count");
    if (need < 1) return;
    // All copies are the same card, so one record serves the whole row.
    const nlohmann::json record = SqlMan::sharedSqlMan()->getRoleCardRow(entry);
    for (int i = 0; i < need; ++i) {
        MiniCard* view = MiniCard::loadCardWithDict(record);
        if (!view) continue;
        const CGPoint at = h->cpYF(materialX(i, false), -109, 0);
        view->setPosition(at);
        view->setBigCardTrigger(upgrade::requestLayer(this));
        addChild(view);
        itemList_.emplace_back(view);
        // With 3 needed and 1 held, copy 0 is plain, copies 1 and 2 get the lack mark, and
        // canEvolve_ ends false.
        if (i >= held) {
            ZTSprite* lack = ui::addSprite(this, "HeroEvolveLackItems", at, 1);
            lack->setScale(1.3f);
            lackMarks_.emplace_back(lack);
            canEvolve_ = false;
        }
    }
}

// Stores the result first, then plays it as timed steps that all count from this call. Most steps
// lean on the one before having ended, so their times must be changed together.
void EvolveLayer::evolveEffect(const nlohmann::json& reply) {
    const Helper* h = Helper::sharedHelper();
    KWUC* kwuc = KWUC::sharedKWUC();
    // Must be a copy: removeCache below clears the hand-over, and the flying cards are made from
    // this record almost a second later.
    nlohmann::json card = kwuc->cacheEvolveDict();
    // From here the record is the player's card with the evolved form's static id, so the flying
    // copies show the new card.
    card["f_system_card_id"] = ztJsonMember(afterCardDic_, "f_system_card_id");
    card["f_card_level"] = ztJsonMember(afterCardDic_, "f_card_level");
    // What the evolution changed is kept at once (the new static card id in
    // both stored teams, the silver, the hand-over cleared); the sequence
    // below only shows it, and goes with the screen when the player leaves
    // before it ends.
    SqlMan::sharedSqlMan()->setTeamForEvolve(card);
    kwuc->removeCache();
    // The materials are spent. isDoing_ is released at the end of the sequence, so this flag is
    // what keeps btnEvolveClick shut after that.
    canEvolve_ = false;
    upgrade::loadLevelUpEffects({"LevelUpEffectA", "LevelUpLights"});
    for (const Ref<ZTNode>& view : itemList_) {
        const CGPoint at = view->position();
        // At 102 the burst plays above the count holders, which lie at 100.
        upgrade::playEffectOnce(this, "LevelUpEffectA1", "LevelUpEffectA", CGPointMake(at.x, at.y + 4), 102);
    }
    SoundController::sharedSoundController()->eatCardSound();
    // Sets the steps at 0.9 s and 2.4 s and the length of the number rolls. The steps at 0.8, 1.4,
    // 1.8, 3 and 4 s are fixed and do not move with it.
    expActionTime_ = 1.4f;
    upgrade::chargeSilver(reply, expActionTime_ + 1.0f, expActionTime_);
    // The point where the flying cards meet and the lights flash; without an after card it is the
    // place that card would have had.
    const CGPoint afterAt = afterCardIcon_ ? afterCardIcon_->position() : h->cp(95, 31, 0, -25);
    lights_ = ui::addSprite(this, "LevelUpLights01", afterAt, 2);
    lights_->setVisible(false);
    const bool copies = evolType_ == kCard;

    // Only card copies are swallowed and removed. Suit items stay on the screen, and their counts
    // go down instead.
    if (copies) {
        upgrade::after(this, 0.8f, [this] {
            for (const Ref<ZTNode>& view : itemList_) upgrade::swallow(view.get());
        });
    }
    // Runs at 0.9 s: nine small copies burst out of the before card while that side fades away.
    upgrade::after(this, expActionTime_ - 0.5f, [this, h, card] {
        const CGPoint from = h->cp(-75, 45, 0, -25);
        for (int i = 0; i < 9; ++i) {
            MiddleCard* copy = MiddleCard::loadCardWithDict(card);
            if (!copy) continue;
            copy->setScale(0.1f);
            copy->setPosition(from);
            // The copies are only for show, so they must not take taps as the real cards do.
            copy->setTouchEnabled(false);
            addChild(copy, 3);
            actItemList_.emplace_back(copy);
            // The remainder is 0 to 60, so x falls between -150 and -22.8, and y below between 15
            // and 124.2: a cloud around the before card. Each copy draws x first, then y.
            const double x = (double(draw_() % 61) * 2.12 - 30) - 120;
            const double y = (double(draw_() % 61) * 1.82 - 30) + 45;
            // Takes 0.8 s and so ends at 1.7 s, just before the next step pulls the copies away.
            copy->runAction(ZTSpawn::actions(
                {ZTMoveTo::actionWithDuration(0.8f, h->cp(float(x), float(y), 0, -25)),
                 ZTScaleTo::actionWithDuration(0.8f, 0.4f), ZTRotateBy::actionWithDuration(0.8f, 360)}));
        }
        beforeTipLayer_->runAction(ZTFadeOut::actionWithDuration(0.1f));
    });
    if (copies) {
        // Leaves the swallowing, begun at 0.8 s, 0.6 s to be seen before the views are removed.
        upgrade::after(this, 1.4f, [this] { cleanItemList(); });
    }
    // The copies fly to the after card and shrink to almost nothing by 2.25 s, before the lights
    // come on at 2.4 s.
    upgrade::after(this, 1.8f, [this, afterAt] {
        for (const Ref<MiddleCard>& copy : actItemList_) {
            copy->runAction(ZTSpawn::actions({ZTMoveTo::actionWithDuration(0.45f, afterAt),
                                              ZTScaleTo::actionWithDuration(0.45f, 0.01f),
                                              ZTRotateBy::actionWithDuration(0.45f, -360)}));
            upgrade::fadeOut(copy.get(), 0.4f);
        }
    });
    upgrade::after(this, expActionTime_ + 1.0f, [this] {
        lights_->setVisible(true);
        // Without the animation in the cache, the lights simply show their first picture.
        if (ZTAnimation* ani = ZTAnimationCache::sharedAnimationCache()->animationByName("LevelUpLights")) {
            lights_->runAction(ZTAnimate::actionWithAnimation(ani));
        }
        SoundController::sharedSoundController()->upgradeSound();
        // The counts and the silver cost roll for 1.4 s from 2.4 s, so they come to rest at 3.8 s,
        // before the last step.
        for (const Ref<RollNumber>& roll : itemRollList_) roll->setSubNumber(roll->getCurNum() - 1, expActionTime_);
        if (evolveTipNum_) evolveTipNum_->setSubNumber(0, expActionTime_);
    });
    // The screen is back to having no card chosen. The select button is already visible here but
    // answers only once isDoing_ is released a second later.
    upgrade::after(this, 3.0f, [this] {
        lights_->setVisible(false);
        btnSelectCard_->setVisible(true);
        btnEvolve_->setVisible(false);
        evolveHeroID_ = 0;
    });
    // The last step: with the copies gone, the buttons may act again.
    upgrade::after(this, 4.0f, [this] {
        cleanActItemList();
        isDoing_ = false;
        ScreenServices::shared().checkTutorial();  // tutorial: the evolution has played
    });
}

// The lack marks are separate views lying on the copies, so they have to be removed along with
// them.
void EvolveLayer::cleanItemList() {
    upgrade::removeViews(itemList_);
    upgrade::removeViews(lackMarks_);
}

void EvolveLayer::cleanItemRollList() {
    // The figures are children of the holders, so they are taken out before the holders
    // themselves.
    upgrade::removeViews(itemRollList_);
    upgrade::removeViews(countLabels_);
}

void EvolveLayer::cleanActItemList() { upgrade::removeViews(actItemList_); }

bool EvolveLayer::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // The title works like the select button. During an evolve the touch is still claimed, but the
    // handler does nothing.
    if (ui::touchInBox(selectHeroTip_, touch, true)) {
        btnSelectCardClick(nullptr);
        return true;
    }
    // evolType_ is taken from the need reply, so the list of sources opens only once that reply
    // has named a suit.
    if (evolType_ == kSuit && ui::touchInBox(suitBG_, touch, true)) {
        Tip::sharedTip()->evolveList(upgrade::requestLayer(this), evolveSourceRows(itemList_));
        return true;
    }
    return false;
}
