/*
 * Sells goods for spirit stones and applies what a purchase changes. buyClick notes the goods' id
 * in buyItemID_, tests the stones and sends the order; buyFinished uses that id to decide which
 * figures of the reply matter. Boxes end in a reveal, while other goods end in a toast and a new
 * request for the list, whose reply the base page turns into rows.
 */
#include "game/social/ShopItemsLayer.h"

#include <optional>

#include "game/adventure/LotteryBox.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "game/social/PayAlert.h"
#include "game/social/ShopNavBar.h"
#include "platform/kit/Analytics.h"

ShopItemsLayer* ShopItemsLayer::layer() { return ztCreate<ShopItemsLayer>(ZT_INIT(init)); }

bool ShopItemsLayer::init() {
    if (!initWithType(ShopNavBar::kItems, GoodsItem::kGoods)) return false;
    ui::logPageView(this, "ShopItemsLayer");
    loadPage();
    return true;
}

void ShopItemsLayer::loadPage() {
    trial::call(static_cast<ShopGoodsPage*>(this), kListPath, {{"type", "1"}}, &ShopGoodsPage::listFinished,
                {.action = "getList"});
}

void ShopItemsLayer::buyClick(GoodsItem* row) {
    ScreenServices::shared().clickSound();
    const nlohmann::json& goods = row->itemDict();
    // buyFinished picks its branch by this id and not by anything in the reply, so it is set
    // before the request goes out.
    buyItemID_ = ztJsonInt(ztJsonMember(goods, "f_id"));
    // Just a price above the stones held is turned away: with 100 stones, a price of 100 goes
    // through.
    if (KWUC::sharedKWUC()->userMoney() < ztJsonInt(ztJsonMember(goods, "f_price"))) {
        if (PayAlert* alert = PayAlert::loadWithLayer(requestLayer(), false)) alert->show();
        return;
    }
    keepListPoint();
    trial::call(this, kBuyPath, {{"buy", ztJsonString(ztJsonMember(goods, "f_id"))}}, &ShopItemsLayer::buyFinished,
                {.action = "buy"});
    // Reported when the request goes out, without waiting for the reply, so it counts orders sent
    // and not goods received.
    platform::Analytics::shared().event("BuyItems", {{"price", ztJsonString(ztJsonMember(goods, "f_price"))},
                                                     {"name", ztJsonString(ztJsonMember(goods, "f_name"))}});
}

void ShopItemsLayer::buyFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    // Only the figures the reply reports change.
    TopBar* bar = TopBar::sharedTopBar();
    // Stands before the switch because the box cases return early and the stones have to roll for
    // them too.
    if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) bar->subMoneyTo(*money, 2.0f);
    switch (buyItemID_) {
        case kItemBox:
        case kTreasureBox:
        case kFormationBox: {
            // The three boxes share one case and the id picks the reveal: 8 fails the first test,
            // passes the second and gives kTreasure, while 9 fails both and gives kFormation.
            const int type = buyItemID_ == kItemBox       ? LotteryBox::kItems
                             : buyItemID_ == kTreasureBox ? LotteryBox::kTreasure
                                                          : LotteryBox::kFormation;
            LotteryBox::sharedLotteryBox()->show(this, ztJsonMember(payload, "list"), type);
            return;
        }
        case kEnergy:
            if (const std::optional<int> energy = ztJsonFigureOf(payload, "f_energy")) {
                bar->setPlayerEnergy(*energy);
                bar->showEnergyTimer(0);
            }
            break;
        case kPower:
            if (const std::optional<int> power = ztJsonFigureOf(payload, "f_power")) {
                bar->setPlayerPower(*power);
                bar->showPowerTimer(0);
            }
            break;
        case kMaxCard:
            if (const std::optional<int> cap = ztJsonFigureOf(payload, "f_maxcard")) {
                // The session state and the database row take the same cap inside one test, so a
                // reply without it changes neither.
                KWUC::sharedKWUC()->setUserMaxCard(*cap);
                SqlMan::sharedSqlMan()->setPlayerMaxCard(*cap);
            }
            break;
        case kMaxFriend:
            if (const std::optional<int> cap = ztJsonFigureOf(payload, "f_maxfriend")) {
                KWUC::sharedKWUC()->setUserMaxFriend(*cap);
                SqlMan::sharedSqlMan()->setPlayerMaxFriend(*cap);
            }
            break;
        default: break;
    }
    toast(ztJsonString(ztJsonMember(payload, "msg")));
    loadPage();
}
