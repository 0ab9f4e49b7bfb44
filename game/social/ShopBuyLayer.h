#pragma once
// ShopBuyLayer: the recharge page, the shop's fourth tab ("ShopBuyLayer";
// PayAlert and the maid's pay prompts lead here too). The packs of
// "shop/paylist" (GoodsItem layout 2) under the first-recharge banner while
// the player never paid ("f_pay" 0, each row with its first-recharge tag),
// the VIP strip (title, points "%d/%d" and the bar towards the next level;
// a maximum of 0 shows an empty bar) and the button of the VIP privilege
// list (VipIntro).
//
// An order, one at a time: a pack's button (ignored while KWUC
// allowClickMenu is off, as it is during an order) copies the pack to
// HockMan; an unbound account on the "vhkw" channel is asked to bind first
// (TipMaid; declining goes on). The page then locks (its touches, the VIP
// button, the shop tabs, the bottom bar, the news poll) and asks
// "api/qrtrade" with a new order id (32 lower-case hex digits of a random
// UUID) and the price. Accepted ("f_ret" 1): the figures to show once paid
// are kept ("f_money", "f_vip", "f_pay_points", "f_max_points"), the channel
// kit's payment starts (HockMan buy) and "PayClick" is reported. Refused: asked
// again with a new order id, at most kMaxOrderChecks times in all; then the
// network alert. The kit's answer comes back through HockMan: a payment
// result of any kind asks "api/qrckpay"; "f_ret" 1 credits (the toast, the
// VIP strip, the top bar's stones rolled to the absolute figure over 2 s,
// "PayFinished") and unlocks; a figure the check did not report (none, or no
// number) is left as it is, as the list's VIP level is; anything else shows, 0.2 s later, the alert that
// the order was submitted. Given up: "api/qrcancel" without the overlay, and
// unlocked at once.
//
// The order checks keep the wait overlay up while they run (on KWUC
// rootLayer, the payment check on the page), so the player can touch
// nothing, but the frame loop runs on. Every alert of the page unlocks it when
// closed; a request that fails shows the network alert; a reply that CryptMan
// rejected unlocks at once. A reply that comes after the page went is dropped,
// and a page that leaves while locked gives the menus and the news poll back.
//
// HockMan holds the page weakly as its shop commander; the page owns its
// rows. Main thread only.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/hock/HockCommanders.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/shell/TipMaid.h"
#include "game/social/GoodsItem.h"

class AniButton;
class ShopNavBar;
class ZTProgressTimer;
class ZTSprite;

class ShopBuyLayer : public ZTLayer,
                     public GoodsItemCommander,
                     public HockCheckPay,
                     public HockCancelPay,
                     public TMCancelCommander,
                     public ZTAlertCommander {
    ZT_CLASS(ShopBuyLayer)

public:
    static constexpr const char* kListPath = "shop/paylist";
    static constexpr const char* kTradePath = "api/qrtrade";
    static constexpr const char* kCheckPayPath = "api/qrckpay";
    static constexpr const char* kCancelPath = "api/qrcancel";
    static constexpr float kScrollH = 280;
    static constexpr float kRowPitch = 90;
    // The order checks one tap may make before the page gives up.
    static constexpr int kMaxOrderChecks = 3;
    // The channel that asks an unbound account to bind before a recharge.
    static constexpr const char* kBindingChannel = "vhkw";
    static constexpr const char* kPaidToast = "充值成功啦!有了这些灵石,吾即将走向人生巅峰!";
    static constexpr const char* kSubmittedAlert = "支付订单已提交，如果您已成功支付，请稍后重新登录游戏查看是否到账";
    static constexpr const char* kNetworkAlert = "网络错误，请稍后重试";

    static ShopBuyLayer* layer();
    bool init() override;

    void loadPage();
    // The rows of the packs; the banner and the tags when firstPay is 0.
    void showPage(const nlohmann::json& list, int firstPay);
    // The points text "points/max".
    void vipText(int points, int max);
    // The bar's percentage for the points: 0 for a maximum below 1.
    static float vipPercentOf(int points, int max);
    void showVip(ZTObject* sender);
    void buyClick(GoodsItem* row) override;
    void TMCancel(TipMaid* tipMaid) override;
    // A new order id: 32 lower-case hex digits of a random UUID.
    static std::string newOrder();
    void wasBuying(bool locked);
    void checkTrade();
    void doBuy();
    void checkPay() override;
    void sendMoney();
    void cancelPay() override;
    void zTAClose(ZTAlert* alert) override;
    void payClickLog(int finished);

    void listFinished(const nlohmann::json& payload);
    void checkTradeFinished(const nlohmann::json& payload);
    void checkPayFinished(const nlohmann::json& payload);
    void requestFailed();

    void onExit() override;

    // ---- Fields
    ShopNavBar* shopNavBar() const { return shopNavBar_; }
    ZTLayer* vipTextLayer() const { return vipTextLayer_; }
    ZTSprite* vipTitle() const { return vipTitle_; }
    AniButton* vipBtn() const { return vipBtn_; }
    ZTProgressTimer* vipExpTimer() const { return vipExpTimer_; }
    float vipPercentage() const { return vipPercentage_; }
    ZTSprite* banner() const { return banner_.get(); }
    const std::vector<Ref<GoodsItem>>& itemList() const { return itemList_; }
    std::optional<int> retMoney() const { return retMoney_; }
    std::optional<int> retVip() const { return retVip_; }
    std::optional<int> retPayPoints() const { return retPayPoints_; }
    std::optional<int> retMaxPoints() const { return retMaxPoints_; }
    const std::string& orderID() const { return orderID_; }
    int orderPrice() const { return orderPrice_; }
    int orderCount() const { return orderCount_; }
    const std::string& orderItemID() const { return orderItemID_; }
    const std::string& orderName() const { return orderName_; }
    bool locked() const { return locked_; }
    int orderChecks() const { return orderChecks_; }

protected:
    ~ShopBuyLayer() override;

private:
    void cleanItemList();
    // The strip's title, points text and bar; a figure that is none leaves
    // the points as shown, and the title at the player's level (KWUC userVip).
    void showVipFigures(std::optional<int> vip, std::optional<int> points, std::optional<int> max);
    void copyOrderToHock();
    // The order check has ended (accepted, refused for good or failed): "PayClick".
    void orderCheckEnded();
    void showAlert(const std::string& text);
    ZTLayer* requestLayer();

    ShopNavBar* shopNavBar_ = nullptr;  // children
    ZTLayer* vipTextLayer_ = nullptr;
    ZTSprite* vipTitle_ = nullptr;
    AniButton* vipBtn_ = nullptr;
    ZTProgressTimer* vipExpTimer_ = nullptr;
    Ref<ZTSprite> banner_;  // in the scroll view while shown
    float vipPercentage_ = 0;
    std::vector<Ref<GoodsItem>> itemList_;
    int vipPoints_ = 0;  // the strip's points as shown
    int vipMaxPoints_ = 0;
    // The accepted order check's figures (none: not reported).
    std::optional<int> retMoney_;
    std::optional<int> retVip_;
    std::optional<int> retPayPoints_;
    std::optional<int> retMaxPoints_;
    std::string orderID_;
    int orderPrice_ = 0;
    int orderCount_ = 0;
    std::string orderItemID_;
    std::string orderName_;
    bool locked_ = false;
    int orderChecks_ = 0;
    bool orderCheckRunning_ = false;
};
