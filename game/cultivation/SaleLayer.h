#pragma once
// SaleLayer: the sale page, the barracks' second tab (HeroNavBar, tab 1). It
// lists the cards the server offers for sale ("list/salelist", paged and in
// the sort chosen in the sort pop-up), lets the player tick any number of
// them, or lets the server tick them ("card/selectsale", the bar's automatic
// selection, which replaces the ticks), and sells the ticked cards at once,
// with no confirmation, from the bottom tool bar ("card/sale").
//
// Ticks are kept as small records ("f_player_card_id", "f_system_card_id",
// "f_card_level") in the order ticked, two of them the same card when their
// ids are equal as integers; they survive paging and sorting, and a row shows
// its tick again when its card comes back. With a tick the bottom tool bar
// (sale form) shows the count and the silver SqlMan::countCardsPrice counts
// for them; without one it is closed. A row's own price rounds the level
// growth differently (level x base / 10 against level x (base / 10)), so the
// rows need not add up to the bar's total; the sale pays the reply's
// "f_get_gold" either way.
//
// The sale text is each ticked id followed by a comma ("5,9,"), ids not above
// 0 left out: the server reads it that way. On the reply the alert
// "出售成功!获得%d银两!" comes up, the silver counter rolls to "f_gold" over
// 2.5 s at once and the ticks are forgotten (the rows keep their ticks on
// screen); confirming the alert closes the tool bar and asks for the page
// again.
//
// Locking or unlocking a card in its detail pop-up asks for page 1 again (in
// the same sort). The rest as SalePageBase.h says.

#include <string>

#include <nlohmann/json.hpp>

#include "game/cards/BigCard.h"
#include "game/cards/Filter.h"
#include "game/cards/HeroNavBar.h"
#include "game/cultivation/SalePageBase.h"
#include "game/shell/BottomToolsBar.h"

class SaleLayer : public SalePageBase,
                  public FilterLoadCommander,
                  public HeroNavBarCommander,
                  public BottomToolsBarCommander,
                  public CardLockReceiver {
    ZT_CLASS(SaleLayer)

public:
    static constexpr const char* kEndpoint = "list/salelist";
    static constexpr const char* kAutoSelectPath = "card/selectsale";
    static constexpr const char* kSalePath = "card/sale";
    static constexpr const char* kSoldText = "出售成功!获得{}银两!";
    static constexpr float kGoldSeconds = 2.5f;

    static SaleLayer* layer();
    bool init() override;

    // A tap on a row ticks or unticks its card.
    void rCLClick(RoleCardList* row) override;
    // The tool bar after a change of the ticks.
    void countPriceValue();
    // The tool bar's sale button.
    void bottomToolsClick(BottomToolsBar* bar) override;
    void requestFinished(const nlohmann::json& payload);
    // The tab bar's automatic selection and its reply.
    void autoSelected(HeroNavBar* bar) override;
    void autoSelectCards(const nlohmann::json& payload);
    // The ticks of the rows shown, from the ticked cards.
    void setCardTag() override;
    void lockCard(const nlohmann::json& record) override;
    void filterLoad(const std::string& code) override;
    void zTAClose(ZTAlert* alert) override;
    void cleanSelectList();

    // The "sale" text of ticked cards: each id above 0 followed by a comma.
    static std::string saleText(const nlohmann::json& selected);

    const nlohmann::json& selectedCardList() const { return selectedCardList_; }

protected:
    SaleLayer();
    ~SaleLayer() override = default;

private:
    // Adds the card's small record unless the card is ticked already.
    void addSelected(const nlohmann::json& card);
    bool isSelectedCard(const nlohmann::json& card) const;

    nlohmann::json selectedCardList_ = nlohmann::json::array();
};
