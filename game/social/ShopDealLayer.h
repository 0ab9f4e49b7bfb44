#pragma once
// ShopDealLayer: the limited exchange, the shop's third tab ("ShopDealLayer").
// The offers of "shop/limitlist" (type "1"), each with the countdown to its
// change and its price (layout 1 of GoodsItem), exchanged with the row's
// button.
//
// Before an exchange the balance that the offer's "f_limit_currency" names
// (a column of the goods table; the price shown follows the list's
// "f_currency", which may differ) is checked against the price: 1 spirit
// stones (PayAlert when too few), 2 silver and 11 trial points (a toast each);
// any other currency (items) is left to the server. Then "shop/buylimit"
// goes with the offer's id, and the analytics event "ExchangeItems" (price,
// name, currency). Its reply rolls the stones and the silver in the top bar
// to "f_money" and "f_gold" over 2 s (which also writes them to the player's
// row), sets KWUC's trial points to "f_pve_score" (the player's row keeps its
// own), toasts "msg" and asks for the list again. A figure the reply lacks
// is left as it is. See ShopGoodsPage for the list, the requests and their
// failures.

#include <nlohmann/json.hpp>

#include "game/social/ShopGoodsPage.h"

class ShopDealLayer : public ShopGoodsPage {
    ZT_CLASS(ShopDealLayer)

public:
    static constexpr const char* kListPath = "shop/limitlist";
    static constexpr const char* kBuyPath = "shop/buylimit";
    static constexpr const char* kGoldShortText = "大仙～银两不足够兑换这件物品...";
    static constexpr const char* kScoreShortText = "大仙～仙羽不足够兑换这件物品...";

    static ShopDealLayer* layer();
    bool init() override;

    void loadPage() override;
    void buyClick(GoodsItem* row) override;
    void buyFinished(const nlohmann::json& payload);

protected:
    ~ShopDealLayer() override = default;
};
