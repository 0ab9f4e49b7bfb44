/*
 * Runs a paged list picker whose behaviour follows from a scene number. initWithScene resets the
 * shared selection, wires the PagedList to the network, sets up the scroller and title bar and
 * starts loading; replies come back through pagedListRows, which builds the rows. A tap enters at
 * iCLClick, may pass through an alert, and ends in itemClicked: even scenes store the record and
 * leave, odd scenes go to upgradeSelect. The ticks live in KWUC's cacheList, and setCardTag and
 * countPriceValue derive row marks, odds and cost from it after a change.
 */
#include "game/cards/SelectItemCard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTWeak.h"
#include "game/cards/CardRecord.h"
#include "game/cards/RowSlide.h"
#include "game/cards/SelectItemCardNavBar.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

constexpr float kFullPitch = 86;
constexpr float kCompactPitch = 65;

constexpr int kFull = ItemCardList::kFull;
constexpr int kCompact = ItemCardList::kCompact;

// The index is the scene number, so the order must agree with the layerWith... functions and with
// the switches on the scene type below. Odd entries must stay material scenes, because
// isMaterialScene tests just the parity.
const std::array<SelectItemCard::Scene, SelectItemCard::kSceneCount> kScenes = {{
    {"selectItemWithWeapon", "weapon/list", nullptr, kFull, ItemCardList::kTreasure, kFullPitch,
     "SelectStrengthenTitle", "StrengthenLayer"},
    {"selectItemWithOtherWeapon", "list/eatweaponlist", "weapon_id", kCompact, ItemCardList::kTreasure,
     kCompactPitch, "SelectWeaponTitle", "StrengthenLayer"},
    {"selectItemWithZhenfa", "zhenfa/list", nullptr, kFull, ItemCardList::kFormation, kFullPitch,
     "SelectZhenfaTitle", "StrengthenLayerWithZhenfa"},
    {"selectItemWithOtherZhenfa", "list/eatzhenfalist", "zhenfa_id", kCompact, ItemCardList::kFormation,
     kCompactPitch, "SelectUsedZhenfaTitle", "StrengthenLayerWithZhenfa"},
    {"selectItemWithSkill", "skill/list", nullptr, kFull, ItemCardList::kSkill, kFullPitch, "SelectSkillTitle",
     "StrengthenLayerWithSkill"},
    {"selectItemWithOtherSkill", "list/itemList", nullptr, kCompact, ItemCardList::kSkillBook, kCompactPitch,
     "SelectUsedSkillTitle", "StrengthenLayerWithSkill"},
}};

void postScreen(const char* name) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(name));
}

// Whether a ticked material's record names the same item as the row's.
bool sameMaterial(int sceneType, const nlohmann::json& chosen, const nlohmann::json& row) {
    switch (sceneType) {
        case 1: return ztJsonIntOf(chosen, "f_player_weapon_id") == ztJsonIntOf(row, "f_player_weapon_id");
        case 3: return ztJsonIntOf(chosen, "f_player_zhenfa_id") == ztJsonIntOf(row, "f_player_zhenfa_id");
        // Skill books need both fields to agree: two records with the same f_id but different
        // f_order are ticked separately.
        case 5: return ztJsonIntOf(chosen, "f_id") == ztJsonIntOf(row, "f_id") && ztJsonIntOf(chosen, "f_order") == ztJsonIntOf(row, "f_order");
        default: return false;
    }
}

}  // namespace

const SelectItemCard::Scene& SelectItemCard::sceneOf(int sceneType) {
    // A number out of range is pulled to the nearest scene, so the array access stays in bounds:
    // -1 reads scene 0 and 9 reads scene 5.
    return kScenes[std::size_t(std::clamp(sceneType, 0, kSceneCount - 1))];
}

SelectItemCard* SelectItemCard::layerWithScene(int sceneType) {
    return ztCreate<SelectItemCard>(ZT_INIT(initWithScene, sceneType));
}
SelectItemCard* SelectItemCard::layerWithWeapon() { return layerWithScene(0); }
SelectItemCard* SelectItemCard::layerWithOtherWeapon() { return layerWithScene(1); }
SelectItemCard* SelectItemCard::layerWithZhenfa() { return layerWithScene(2); }
SelectItemCard* SelectItemCard::layerWithOtherZhenfa() { return layerWithScene(3); }
SelectItemCard* SelectItemCard::layerWithSkill() { return layerWithScene(4); }
SelectItemCard* SelectItemCard::layerWithOtherSkill() { return layerWithScene(5); }

float SelectItemCard::oddsOf(float sum, float divisor) {
    if (divisor == 0) return 0;
    const float odds = sum / divisor * 100;
    // A very small divisor can overflow the quotient to infinity, which counts as 100. NaN fails
    // the comparison and gives 0; it has to be caught here, as std::clamp would pass it through.
    if (!std::isfinite(odds)) return odds > 0 ? 100 : 0;
    return std::clamp(odds, 0.0f, 100.0f);
}

// The pointer leads into KWUC's cache, not to a copy, so it shows whatever record an earlier even
// scene stored there.
const nlohmann::json* SelectItemCard::strengthenedOf(int sceneType) {
    KWUC* state = KWUC::sharedKWUC();
    switch (sceneType) {
        case 1: return &state->cacheStrengthenDict();
        case 3: return &state->cacheLearnZhenfaDict();
        case 5: return &state->cacheLearnSkillDict();
        default: return nullptr;
    }
}

bool SelectItemCard::initWithScene(int sceneType) {
    // The range is checked here because sceneOf clamps: without the check a wrong number would
    // quietly open the first or last scene.
    if (!ZTLayer::init() || sceneType < 0 || sceneType >= kSceneCount) return false;
    SelectItemCardNavBar::loadSheets();
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    scrollH_ = kScrollH;

    // Every opening starts without a material selection, confirmed or not.
    KWUC* state = KWUC::sharedKWUC();
    state->setCacheGetExp(0);
    state->setCacheNeedGold(0);
    state->cacheList() = nlohmann::json::array();

    setTouchEnabled(true);
    sceneType_ = sceneType;
    const Scene& scene = sceneOf(sceneType);
    PagedList::Options options;
    // Just scenes 1 and 3 have an extraKey. That is why strengthenedOf can be dereferenced without
    // a null check and why a choice between two id keys is enough; a key added to another scene
    // needs both looked at again.
    if (scene.extraKey) {
        const char* idKey = sceneType == 1 ? "f_player_weapon_id" : "f_player_zhenfa_id";
        options.extraParams[scene.extraKey] = ztJsonString(ztJsonMember(*strengthenedOf(sceneType), idKey));
    }
    paged_ = std::make_unique<PagedList>(this, this, scene.endpoint, std::move(options));
    // The wait overlay and a failure's alert stand on the root layer, which
    // outlives the picker; the reply reaches the picker only while it is shown.
    ZTWeak<SelectItemCard> self(this);
    // The picker owns the PagedList that keeps this sender, so capturing a Ref would form a cycle
    // and the picker would never be freed. The weak handle is locked once for sending and again
    // when the reply arrives, since the picker may go in between.
    paged_->setSender([self, endpoint = std::string(scene.endpoint)](const nlohmann::json& params) {
        Ref<SelectItemCard> picker = self.lock();
        if (!picker) return;
        ZTNode* layer = KWUC::sharedKWUC()->rootLayer();
        GameCall::send(
            layer ? layer : picker.get(), endpoint, params,
            [self](const nlohmann::json& payload) {
                Ref<SelectItemCard> shown = self.lock();
                if (shown && shown->isRunning()) shown->paged_->takeReply(payload);
            },
            {.action = PagedList::kAction});
    });

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // The scroller is shared between screens, so its height, position and content are set anew for
    // this one. The content is 4 points taller than the window: with winSizeHFix_ at 0 that is 324
    // against 320.
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ + 119 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(scrollH_ + 4 + 2 * winSizeHFix_, true);

    selectItemCardNavBar_ = SelectItemCardNavBar::loadWithType(sceneType, this);
    if (!selectItemCardNavBar_) return false;
    addChild(selectItemCardNavBar_);
    // Loading comes last, since the rows of a reply need the scroller and sceneType_ to be set up
    // already.
    loadPage();
    return true;
}

void SelectItemCard::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

// ---- Paging ----------------------------------------------------------------------------

void SelectItemCard::loadPage() { paged_->loadPage(); }
void SelectItemCard::pageUp(ScrollMan*) { paged_->pageUp(); }
void SelectItemCard::pageNext(ScrollMan*) { paged_->pageNext(); }

void SelectItemCard::pagedListClear() { cleanItemList(); }

void SelectItemCard::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void SelectItemCard::pagedListRows(const nlohmann::json& list) {
    SqlMan* sql = SqlMan::sharedSqlMan();
    nlohmann::json records;
    // The two scenes of a treasure or formation pair share a query, while skills and skill books
    // each have their own; default stands for scene 5.
    switch (sceneType_) {
        case 0:
        case 1: records = sql->getWeaponRows(list); break;
        case 2:
        case 3: records = sql->getZhenfaRows(list); break;
        case 4: records = sql->getSkillRows(list); break;
        default: records = sql->getItemsListRows(list); break;
    }
    // Anything but an array becomes an empty one, so the size and the loop below see no rows;
    // iterating an object would otherwise treat its values as records.
    if (!records.is_array()) records = nlohmann::json::array();

    const Scene& scene = sceneOf(sceneType_);
    const int pitch = int(scene.pitch);
    // The content is at least one point taller than scrollH_. Three full rows need 258 points and
    // get 321, while five need 430 and get it.
    const float height = float(std::max(int(records.size()) * pitch, int(scrollH_ + 1)));
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->setContentHeight(height, true);
    VKScrollView* scrollView = scroller->scrollView();
    int i = 0;
    for (const nlohmann::json& record : records) {
        ItemCardList* row = ItemCardList::itemWithDict(record, scene.listType, scene.showType, this);
        if (!row) continue;
        const float w = row->contentSize().width;
        row->setParentLayer(scrollView);
        if (scrollView) scrollView->addChild(row);
        // Half the pitch is an integer division, 43 for full rows and 32 for compact ones. In
        // content 321 high, compact rows are centred at 289, 224, 159 and so on. As i counts just
        // the rows built, a skipped record leaves no gap.
        rowslide::slideIn(row, rowslide::placeOf(w, height - float(pitch / 2) - float(i * pitch)), i);
        itemList_.emplace_back(row);
        ++i;
    }
    // New rows know nothing of earlier ticks; this call brings back the marks of materials chosen
    // before the page was changed.
    setCardTag();
}

void SelectItemCard::cleanItemList() {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<ItemCardList>> rows = std::move(itemList_);
    itemList_.clear();
    for (const Ref<ItemCardList>& row : rows) {
        // Ends a slide that may still be waiting or moving before the row is taken apart.
        row->stopAllActions();
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
}

// ---- Marks -----------------------------------------------------------------------------

void SelectItemCard::setCardTag() {
    const nlohmann::json& chosen = KWUC::sharedKWUC()->cacheList();
    for (const Ref<ItemCardList>& row : itemList_) {
        // All marks are cleared first and then derived again, so the method can run any number of
        // times and an unticked row loses its mark.
        row->setShowButton(false);
        row->setSelected(false);
        row->setAlertUsed(false);
        row->setLevelEnough(false);
        const nlohmann::json& record = *row->itemDict();
        if (isMaterialScene() && chosen.is_array()) {
            const bool ticked = std::any_of(chosen.begin(), chosen.end(), [&](const nlohmann::json& entry) {
                return sameMaterial(sceneType_, entry, record);
            });
            if (ticked) row->setSelected(true);
        }
        // These conditions decide what a tap does later: the level mark makes iCLClick ignore the
        // row in even scenes, and the used mark makes it ask first in scenes 1 and 3.
        if ((sceneType_ == 0 || sceneType_ == 2) && ztJsonIntOf(record, "f_get_id") == 0) row->setLevelEnough(true);
        if (sceneType_ == 4 && ztJsonIntOf(record, "f_level") >= ztJsonIntOf(record, "f_max_level")) row->setLevelEnough(true);
        if ((sceneType_ == 1 || sceneType_ == 3) && ztJsonIntOf(record, "f_player_card_id") > 0) row->setAlertUsed(true);
    }
}

// ---- Picking ---------------------------------------------------------------------------

void SelectItemCard::iCLClick(ItemCardList* row) {
    if (!row) return;
    if (!isMaterialScene() && row->isLevelEnough()) return;
    if ((sceneType_ == 1 || sceneType_ == 3) && row->isAlertUsed()) {
        const char* text = sceneType_ == 1 ? "此法宝已装备到[{}]，真的要使用吗？" : "此阵法已装备到[{}]，真的要使用吗？";
        // The Ref keeps the row alive while the alert is open, even if paging removes it from the
        // list meanwhile.
        alertRow_ = row;
        const std::string message =
            fmt::format(fmt::runtime(text), ztJsonString(ztJsonMember(*row->itemDict(), "f_card_name")));
        AlertOptions options;
        options.twoButtons = true;
        FoundationUI::shared().showAlert(message, KWUC::sharedKWUC()->rootLayer(), this, options);
        return;
    }
    itemClicked(row);
}

void SelectItemCard::zTAClose(ZTAlert*) {
    // Taking the row out of the member first leaves no pending question behind while the pick is
    // carried out.
    Ref<ItemCardList> row = std::move(alertRow_);
    alertRow_ = nullptr;
    // A row of a page that has gone since the alert was shown is picked no more.
    if (row && std::find(itemList_.begin(), itemList_.end(), row) != itemList_.end()) itemClicked(row.get());
}

void SelectItemCard::zTACancel(ZTAlert*) { alertRow_ = nullptr; }

void SelectItemCard::itemClicked(ItemCardList* row) {
    if (!row) return;
    KWUC* state = KWUC::sharedKWUC();
    const nlohmann::json& record = *row->itemDict();
    switch (sceneType_) {
        case 0:
            // The record is stored before the notification is posted, so the screen opened by it
            // can already read the choice.
            state->setCacheStrengthenDict(record);
            postScreen(sceneOf(0).strengthen);
            break;
        case 2:
            state->setCacheLearnZhenfaDict(record);
            postScreen(sceneOf(2).strengthen);
            break;
        case 4:
            state->setCacheLearnSkillDict(record);
            postScreen(sceneOf(4).strengthen);
            break;
        default: upgradeSelect(row); break;
    }
}

void SelectItemCard::upgradeSelect(ItemCardList* row) {
    if (!row) return;
    nlohmann::json& chosen = KWUC::sharedKWUC()->cacheList();
    if (!chosen.is_array()) chosen = nlohmann::json::array();
    const nlohmann::json& record = *row->itemDict();
    const auto found = std::find(chosen.begin(), chosen.end(), record);
    // The row's mark decides the direction of the tap. Unticking comes before the limit check, so
    // a row can still be taken out when five are ticked.
    if (row->isSelected()) {
        if (found != chosen.end()) chosen.erase(found);
    } else {
        // A sixth material is refused without a word.
        if (chosen.size() >= std::size_t(kMaxMaterials)) return;
        if (found == chosen.end()) chosen.push_back(record);
    }
    // Marks and figures are both worked out afresh from the changed list instead of being adjusted
    // by one material.
    setCardTag();
    countPriceValue();
}

// ---- Odds, cost and confirm ------------------------------------------------------------

void SelectItemCard::countPriceValue() {
    const nlohmann::json* item = strengthenedOf(sceneType_);
    if (!item) return;
    KWUC* state = KWUC::sharedKWUC();
    const nlohmann::json& chosen = state->cacheList();
    const int n = chosen.is_array() ? int(chosen.size()) : 0;
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    // With nothing ticked there is no cost to show, so the bar closes and its confirm button goes
    // with it.
    if (n == 0) {
        bar->close();
        return;
    }
    bar->showLearn(this);
    bar->setParentCommander(this);

    // The cost is level times number of materials times 10000: level 20 with three materials gives
    // 600000. The product is formed in 64 bits because a high level could exceed int before the
    // result is narrowed.
    const int silver = ztSaturatedInt(std::int64_t{ztJsonIntOf(*item, "f_level")} * n * 10000);
    float sum = 0;
    for (const nlohmann::json& record : chosen) sum += cardrecord::floatOf(record, "f_get_odds");
    // Skill books are measured against the experience SqlMan gives for the skill's level, the
    // other materials against the item's own f_upgrade_odds. A sum of 30 against 120 gives 25,
    // shown as 25.00％.
    const float divisor = sceneType_ == 5 ? float(SqlMan::sharedSqlMan()->getBookExp(ztJsonIntOf(*item, "f_level")))
                                          : cardrecord::floatOf(*item, "f_upgrade_odds");
    const float odds = oddsOf(sum, divisor);

    state->setCacheGetExp(odds);
    state->setCacheNeedGold(silver);
    bar->setTwoText(fmt::format("{:.2f}％", odds), fmt::format("{}", silver));
}

void SelectItemCard::bottomToolsClick(BottomToolsBar* bar) {
    // A click that arrives while the bar is hidden, as after the last material was unticked, is
    // ignored. Nothing is handed over here, since the selection, odds and cost already stand in
    // KWUC.
    if (!isMaterialScene() || !bar || !bar->isVisible()) return;
    postScreen(sceneOf(sceneType_).strengthen);
}
