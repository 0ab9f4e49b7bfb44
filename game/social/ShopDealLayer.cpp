/*
 * Lets the player trade for limited offers and keeps the balances in step. Opening the page asks
 * for the offers, and the reply goes to the base page, which builds the rows. A row's button lands
 * in buyClick, which tests the balance held in KWUC before anything is sent. buyFinished then
 * applies the reply's figures and asks for the offers again, so the rows follow each exchange that
 * went through.
 */
#include "game/social/ShopDealLayer.h"

#include <optional>

#include "game/adventure/TrialRow.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "game/social/PayAlert.h"
#include "game/social/ShopNavBar.h"
#include "platform/kit/Analytics.h"

namespace {

constexpr int kDealPremium = 1;
constexpr int kDealSilver = 2;
constexpr int kDealTrialPoints = 11;

}  // namespace

ShopDealLayer* ShopDealLayer::layer() { return ztCreate<ShopDealLayer>(ZT_INIT(init)); }

bool ShopDealLayer::init() {
    if (!initWithType(ShopNavBar::kDeal, GoodsItem::kExchange)) return false;
    ui::logPageView(this, "ShopDealLayer");
    loadPage();
    return true;
}

void ShopDealLayer::loadPage() {
    // The cast gives the call the class that listFinished belongs to, since the handler is a
    // member of the base page.
    trial::call(static_cast<ShopGoodsPage*>(this), kListPath, {{"type", "1"}}, &ShopGoodsPage::listFinished,
                {.action = "getList"});
}

void ShopDealLayer::buyClick(GoodsItem* row) {
    ScreenServices::shared().clickSound();
    const nlohmann::json& offer = row->itemDict();
    const int price = ztJsonInt(ztJsonMember(offer, "f_price"));
    const KWUC* state = KWUC::sharedKWUC();
    switch (ztJsonInt(ztJsonMember(offer, "f_limit_currency"))) {
        case kDealPremium:
            // A balance equal to the price passes: 50 stones are enough for an offer priced 50,
            // while 49 open the alert.
            if (state->userMoney() < price) {
                if (PayAlert* alert = PayAlert::loadWithLayer(requestLayer(), false)) alert->show();
                return;
            }
            break;
        case kDealSilver:
            if (state->userGold() < price) {
                toast(kGoldShortText);
                return;
            }
            break;
        case kDealTrialPoints:
            if (state->userPveScore() < price) {
                toast(kScoreShortText);
                return;
            }
            break;
        default: break;
    }
    // Taken before the request, since the reply ends in loadPage and the rebuilt list returns to
    // this place. A tap refused above leaves the older place alone.
    keepListPoint();
    trial::call(this, kBuyPath, {{"buy", ztJsonString(ztJsonMember(offer, "f_id"))}}, &ShopDealLayer::buyFinished,
                {.action = "buy"});
    platform::Analytics::shared().event("ExchangeItems", {{"price", ztJsonString(ztJsonMember(offer, "f_price"))},
                                                          {"name", ztJsonString(ztJsonMember(offer, "f_name"))},
                                                          {"currency", ztJsonString(ztJsonMember(offer, "f_currency"))}});
}

void ShopDealLayer::buyFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    // Only the figures the reply reports change.
    TopBar* bar = TopBar::sharedTopBar();
    // The test is for presence and not for value, so a reported 0 still rolls the stones down to
    // 0.
    if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) bar->subMoneyTo(*money, 2.0f);
    if (const std::optional<int> silver = ztJsonFigureOf(payload, "f_gold")) bar->subGoldTo(*silver, 2.0f);
    if (const std::optional<int> score = ztJsonFigureOf(payload, "f_pve_score")) {
        KWUC::sharedKWUC()->setUserPveScore(*score);
    }
    toast(ztJsonString(ztJsonMember(payload, "msg")));
    loadPage();
}
