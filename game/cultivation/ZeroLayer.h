#pragma once
// ZeroLayer: the dissolve page, the barracks' third tab (HeroNavBar, tab 2,
// which shows the player's essence "精元" and the hint that dissolved cards
// are gone). It lists the cards that can be dissolved ("blocks/SplitList"),
// each row with the essence it gives ("可获得精元：%d") and its dissolve
// button. The button of a locked card does nothing; any other sends
// "blocks/split" with the card's id at once, with no confirmation.
//
// On the reply: the alert "归元成功!获得%d魂魄!" (the essence gained), the
// upgrade sound, the bar's essence rolled up to "f_ucard_blocks" over 2.5 s
// (KWUC userUBlocks) and the player's row of the game database given it;
// confirming the alert asks for the same page again (a page emptied that way
// stays, empty, unless the server sends it back to page 1).
//
// Locking or unlocking a card in its detail pop-up asks for page 1 again.
// The rest as SalePageBase.h says.

#include <nlohmann/json.hpp>

#include "game/cards/BigCard.h"
#include "game/cultivation/SalePageBase.h"

class ZeroLayer : public SalePageBase, public CardLockReceiver {
    ZT_CLASS(ZeroLayer)

public:
    static constexpr const char* kEndpoint = "blocks/SplitList";
    static constexpr const char* kSplitPath = "blocks/split";
    static constexpr const char* kDoneText = "归元成功!获得{}魂魄!";

    static ZeroLayer* layer();
    bool init() override;

    // The row's dissolve button.
    void rCLZeroClick(RoleCardList* row) override;
    void requestFinished(const nlohmann::json& payload);
    void lockCard(const nlohmann::json& record) override;

protected:
    ZeroLayer();
    ~ZeroLayer() override = default;
};
