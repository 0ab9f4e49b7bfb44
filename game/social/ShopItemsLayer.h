#pragma once
// ShopItemsLayer: the item shop, the shop's second tab ("ShopItemsLayer").
// The goods of "shop/itemlist" (type "1"), each bought for spirit stones with
// its row's button (layout 0 of GoodsItem).
//
// A purchase with fewer stones than the row's price (the check reads the
// plain price even where a VIP price shows; the server decides what it
// charges) opens PayAlert and sends nothing. Otherwise "shop/buyitem" goes
// with the goods' id, and the analytics event "BuyItems" (price, name). Its
// reply rolls the stones in the top bar to "f_money" over 2 s (which also
// writes the player's row), then by the goods bought:
//  - 7, 8, 9 (boxes): the box reveal (LotteryBox) of the reply's "list" on
//    this page, as an item box (7), a treasure box (8) or a formation box (9);
//    nothing more;
//  - 10, 11: the top bar's energy ("f_energy") or power ("f_power"), its
//    countdown stopped and hidden;
//  - 12, 13: the card ("f_maxcard") or friend ("f_maxfriend") limit into KWUC
//    and the player's row of the game database;
// and, but for the boxes, the reply's "msg" as a toast and the list again.
// See ShopGoodsPage for the list, the requests and their failures.

#include <nlohmann/json.hpp>

#include "game/social/ShopGoodsPage.h"

class ShopItemsLayer : public ShopGoodsPage {
    ZT_CLASS(ShopItemsLayer)

public:
    static constexpr const char* kListPath = "shop/itemlist";
    static constexpr const char* kBuyPath = "shop/buyitem";
    // The goods the reply treats apart.
    static constexpr int kItemBox = 7;
    static constexpr int kTreasureBox = 8;
    static constexpr int kFormationBox = 9;
    static constexpr int kEnergy = 10;
    static constexpr int kPower = 11;
    static constexpr int kMaxCard = 12;
    static constexpr int kMaxFriend = 13;

    static ShopItemsLayer* layer();
    bool init() override;

    void loadPage() override;
    void buyClick(GoodsItem* row) override;
    void buyFinished(const nlohmann::json& payload);

    int buyItemID() const { return buyItemID_; }

protected:
    ~ShopItemsLayer() override = default;

private:
    int buyItemID_ = 0;
};
