#include "game/social/ShopItemsLayer.h"

#include "game/adventure/LotteryBox.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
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
    buyItemID_ = ztJsonInt(ztJsonMember(goods, "f_id"));
    if (KWUC::sharedKWUC()->userMoney() < ztJsonInt(ztJsonMember(goods, "f_price"))) {
        if (PayAlert* alert = PayAlert::loadWithLayer(requestLayer(), false)) alert->show();
        return;
    }
    keepListPoint();
    trial::call(this, kBuyPath, {{"buy", ztJsonString(ztJsonMember(goods, "f_id"))}}, &ShopItemsLayer::buyFinished,
                {.action = "buy"});
    platform::Analytics::shared().event("BuyItems", {{"price", ztJsonString(ztJsonMember(goods, "f_price"))},
                                                     {"name", ztJsonString(ztJsonMember(goods, "f_name"))}});
}

void ShopItemsLayer::buyFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    TopBar* bar = TopBar::sharedTopBar();
    if (payload.contains("f_money")) bar->subMoneyTo(ztJsonInt(payload["f_money"]), 2.0f);
    const auto figure = [&payload](const char* key) { return ztJsonInt(ztJsonMember(payload, key)); };
    switch (buyItemID_) {
        case kItemBox:
        case kTreasureBox:
        case kFormationBox: {
            const int type = buyItemID_ == kItemBox       ? LotteryBox::kItems
                             : buyItemID_ == kTreasureBox ? LotteryBox::kTreasure
                                                          : LotteryBox::kFormation;
            LotteryBox::sharedLotteryBox()->show(this, ztJsonMember(payload, "list"), type);
            return;
        }
        case kEnergy:
            bar->setPlayerEnergy(figure("f_energy"));
            bar->showEnergyTimer(0);
            break;
        case kPower:
            bar->setPlayerPower(figure("f_power"));
            bar->showPowerTimer(0);
            break;
        case kMaxCard:
            KWUC::sharedKWUC()->setUserMaxCard(figure("f_maxcard"));
            SqlMan::sharedSqlMan()->setPlayerMaxCard(figure("f_maxcard"));
            break;
        case kMaxFriend:
            KWUC::sharedKWUC()->setUserMaxFriend(figure("f_maxfriend"));
            SqlMan::sharedSqlMan()->setPlayerMaxFriend(figure("f_maxfriend"));
            break;
        default: break;
    }
    toast(ztJsonString(ztJsonMember(payload, "msg")));
    loadPage();
}
