/*
 * Holds the ticked cards in one JSON array and derives the row ticks, the bottom bar and the sale
 * text from it. A tap or an automatic selection changes the array first, then setCardTag repaints
 * the rows and countPriceValue refreshes the bar, so both must follow a change that should show at
 * once. A sale goes out from the bar's click, and its reply empties the array.
 */
#include "game/cultivation/SaleLayer.h"

#include <fmt/format.h>

#include <optional>

#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/shell/TopBar.h"

namespace {

int saleIdOf(const nlohmann::json& card) { return ztJsonInt(ztJsonMember(card, "f_player_card_id")); }

}  // namespace

SaleLayer* SaleLayer::layer() { return ztCreate<SaleLayer>(ZT_INIT(init)); }

SaleLayer::SaleLayer()
    : SalePageBase(kEndpoint, PagedList::Options{}, HeroNavBar::kSale, RoleCardList::kSale, "SaleLayer") {}

bool SaleLayer::init() { return initPage(); }

// ---- Ticks -----------------------------------------------------------------------------

bool SaleLayer::isSelectedCard(const nlohmann::json& card) const {
    const int id = saleIdOf(card);
    for (const nlohmann::json& selected : selectedCardList_) {
        if (saleIdOf(selected) == id) return true;
    }
    return false;
}

// Copies three fields as text instead of keeping the row's record, so a tick does not depend on
// the row staying loaded. A card already ticked is skipped, which keeps the bar's count free of
// duplicates.
void SaleLayer::addSelected(const nlohmann::json& card) {
    if (isSelectedCard(card)) return;
    selectedCardList_.push_back({{"f_player_card_id", ztJsonString(ztJsonMember(card, "f_player_card_id"))},
                                 {"f_system_card_id", ztJsonString(ztJsonMember(card, "f_system_card_id"))},
                                 {"f_card_level", ztJsonString(ztJsonMember(card, "f_card_level"))}});
}

// The row's own tick decides the direction: a ticked row has its id filtered out with the order of
// the rest kept, an unticked one is appended.
void SaleLayer::rCLClick(RoleCardList* row) {
    if (isDoing_ || !row) return;
    const nlohmann::json& card = *row->itemDict();
    if (row->isSelected()) {
        const int id = saleIdOf(card);
        // Made an array explicitly: a default json is null and would stay null when the last tick
        // is removed.
        nlohmann::json kept = nlohmann::json::array();
        for (const nlohmann::json& selected : selectedCardList_) {
            if (saleIdOf(selected) != id) kept.push_back(selected);
        }
        selectedCardList_ = std::move(kept);
    } else {
        addSelected(card);
    }
    setCardTag();
    countPriceValue();
}

void SaleLayer::setCardTag() {
    for (const Ref<RoleCardList>& row : itemList_) {
        row->setSelected(false);
        if (isSelectedCard(*row->itemDict())) row->setSelected(true);
    }
}

void SaleLayer::countPriceValue() {
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    // With nothing ticked the bar closes before any price is counted.
    if (selectedCardList_.empty()) {
        bar->close();
        return;
    }
    bar->showSaleRole(this);
    bar->setParentCommander(this);
    const int total = SqlMan::sharedSqlMan()->countCardsPrice(selectedCardList_, KWUC::sharedKWUC()->userCamp());
    bar->setTwoText(fmt::format("{}", selectedCardList_.size()), fmt::format("{}", total));
}

// Empties the array only; rows and bar stay as they are until setCardTag and countPriceValue run.
void SaleLayer::cleanSelectList() { selectedCardList_ = nlohmann::json::array(); }

// ---- Automatic selection ---------------------------------------------------------------

void SaleLayer::autoSelected(HeroNavBar*) {
    sendAction(this, kAutoSelectPath, nlohmann::json::object(), &SaleLayer::autoSelectCards, "autoselect");
}

void SaleLayer::autoSelectCards(const nlohmann::json& payload) {
    // The old ticks go before the list is checked, so a reply without one leaves nothing ticked
    // and closes the bar.
    cleanSelectList();
    const nlohmann::json& list = ztJsonMember(payload, "list");
    if (list.is_array()) {
        for (const nlohmann::json& card : list) addSelected(card);
    }
    setCardTag();
    countPriceValue();
}

// ---- Selling ---------------------------------------------------------------------------

std::string SaleLayer::saleText(const nlohmann::json& selected) {
    std::string text;
    if (!selected.is_array()) return text;
    for (const nlohmann::json& card : selected) {
        const int id = saleIdOf(card);
        // Ids 12, 0 and 7 give "12,7,".
        if (id > 0) text += fmt::format("{},", id);
    }
    return text;
}

void SaleLayer::bottomToolsClick(BottomToolsBar* bar) {
    // The bar is a shared instance, so a click counts only while it is visible and names this page
    // as its parent.
    if (!bar || !bar->isVisible() || bar->parentLayer() != this) return;
    sendAction(this, kSalePath, {{"sale", saleText(selectedCardList_)}}, &SaleLayer::requestFinished, "sale");
}

void SaleLayer::requestFinished(const nlohmann::json& payload) {
    showDoneAlert(fmt::format(kSoldText, ztJsonInt(ztJsonMember(payload, "f_get_gold"))));
    SoundController::sharedSoundController()->goldDrop();
    // A reply without a usable "f_gold" leaves the counter alone.
    if (const std::optional<int> silver = ztJsonFigureOf(payload, "f_gold")) {
        TopBar::sharedTopBar()->addGoldTo(*silver, kGoldSeconds);
    }
    cleanSelectList();
}

void SaleLayer::zTAClose(ZTAlert* alert) {
    // The bar still shows the sold cards' count and sum until this point.
    BottomToolsBar::sharedBottomToolsBar()->close();
    SalePageBase::zTAClose(alert);
}

// ---- Sort and locks --------------------------------------------------------------------

void SaleLayer::filterLoad(const std::string& code) { paged_.filterLoad(code); }

void SaleLayer::lockCard(const nlohmann::json&) {
    // Page 1 again in the same sort.
    paged_.filterLoad(std::to_string(paged_.filterType()));
}
