#pragma once
// ShopLayer: the card lottery, the shop's first tab ("ShopLayer"). Three
// draws of hero cards under the shop's tab bar, each one call:
//  - the first: one card for trial points (KWUC userPveScore, "仙羽"),
//    "lottery/byPveScore"; too few points toast "仙羽不足，快去历炼收集吧～"
//    and send nothing;
//  - the second: one card for spirit stones, or free when a free draw is due,
//    "lottery/byMoney" either way (the server decides);
//  - the third: ten cards for spirit stones, "lottery/byMoney10".
// Too few spirit stones for a paid draw open PayAlert and send nothing. The
// checks compare with the costs of "lottery/getinfo" and, for the spirit
// stones, with the page's own figure of the last lottery reply (f_money); a
// balance equal to the cost draws. Until the info reply is in, the costs are
// 0 and every draw goes to the server. Each draw reports the analytics event
// "Lottery" with the label "PveScore", "MoneyFree", "MoneyOnce" or "MoneyTen".
//
// The single premium draw is Free (the text "今日%d次免费机会") or counting
// down to its next free draw (a countdown and "后免费"): Free when the info
// reply's "lingshi" has "f_count" below "f_limit_count" and "f_open" 1,
// otherwise counting down from its "f_open_time" (a week when below 1); the
// countdown reaching zero makes it Free; every reply of the second draw
// counts down again from the reply's "f_open_time".
//
// A draw reply with "list" shows the book reveal (LotteryBook) of it on this
// page and rolls the spent currency down over 2 s (the top bar's spirit
// stones, or the page's trial points, also written to the player's row); a
// reply without "list" changes nothing, and one without a readable figure
// (ztJsonFigure) leaves that figure as it is. The page warms the reveal up 0.1 s
// after it is built.
//
// Requests put the wait overlay and alerts on KWUC rootLayer (the page itself
// when there is none), which outlives the page; a reply that comes after the
// page went is dropped. A failed request shows the network alert and leaves
// the page as it was, its draws ready for another tap.
//
// The widgets are children of the page. Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"

class ShopNavBar;
class ZTMenu;

class ShopLayer : public ZTLayer, public RollNumberTimeUp {
    ZT_CLASS(ShopLayer)

public:
    static constexpr const char* kInfoPath = "lottery/getinfo";
    static constexpr const char* kPveScorePath = "lottery/byPveScore";
    static constexpr const char* kMoneyPath = "lottery/byMoney";
    static constexpr const char* kMoneyTenPath = "lottery/byMoney10";
    static constexpr const char* kScoreShortText = "仙羽不足，快去历炼收集吧～";
    static constexpr const char* kTimerTag = "rmb";
    // A countdown without a time of its own: a week.
    static constexpr int kDefaultOpenTime = 604800;
    // The draw last asked for.
    enum Type { kPveScore = 0, kMoneyOnce = 1, kMoneyTen = 2 };

    static ShopLayer* layer();
    bool init() override;

    // Asks for the costs and the free draw.
    void loadPage();
    // The cost, trial-point and free-draw texts of the info reply's "lingshi".
    void showPage(const nlohmann::json& lingshi);
    // The three draw buttons.
    void lottery1Click(ZTObject* sender);
    void lottery2Click(ZTObject* sender);
    void lottery3Click(ZTObject* sender);
    // The single premium draw to its countdown state.
    void freeTimer();
    void doTimeUp(const std::string& tag) override;
    // Rolls the spent currency down to the figure the draw's reply reported;
    // nothing when it reported none (the figure stays as it is).
    void updatePlayer(bool reported);

    // The replies, by action.
    void getListFinished(const nlohmann::json& payload);
    void lottery1Finished(const nlohmann::json& payload);
    void lottery2Finished(const nlohmann::json& payload);
    void lottery3Finished(const nlohmann::json& payload);

    bool isFree() const { return isFree_; }
    int lotteryType() const { return lotteryType_; }
    int fMoney() const { return f_money_; }
    int fOpenTime() const { return f_open_time_; }
    int need(int type) const {
        return type == kPveScore ? f_lottery_a_need_ : type == kMoneyOnce ? f_lottery_b_need_ : f_lottery_c_need_;
    }
    ShopNavBar* shopNavBar() const { return shopNavBar_; }
    ZTMenuItemImage* lotteryButton(int type) const { return lotteryButtons_[type < 0 || type > 2 ? 0 : type]; }
    RollNumber* xianyuanNumLabel() const { return xianyuanNumLabel_; }
    RollNumber* rmbTimerLabel() const { return rmbTimerLabel_; }
    ZTLabelTTF* rmbTimerTipLabel() const { return rmbTimerTip_.label; }
    ZTLabelTTF* rmbFreeLabel() const { return rmbFree_.label; }
    ZTLabelTTF* rmbTenFreeLabel() const { return rmbTenFree_.label; }

protected:
    ~ShopLayer() override = default;

private:
    // Sends a draw, the reply to the member.
    void sendDraw(const char* path, const char* action, void (ShopLayer::*onReply)(const nlohmann::json&));
    // The book reveal of the reply's "list" on this page.
    void showReveal(const nlohmann::json& list);
    // A countdown of the seconds in place of the one before, shown or not.
    void startCountdown(int seconds, bool shown);
    void toast(const std::string& text);
    ZTLayer* requestLayer();

    ShopNavBar* shopNavBar_ = nullptr;                                  // a child
    ZTMenuItemImage* lotteryButtons_[3] = {nullptr, nullptr, nullptr};  // children's items
    RollNumber* xianyuanNumLabel_ = nullptr;                            // a child, once the info is in
    RollNumber* rmbTimerLabel_ = nullptr;                               // a child, once the info is in
    ui::StrokedLabel rmbTimerTip_;
    ui::StrokedLabel rmbFree_;
    ui::StrokedLabel rmbTenFree_;
    int f_lottery_a_need_ = 0;
    int f_lottery_b_need_ = 0;
    int f_lottery_c_need_ = 0;
    int f_money_ = 0;
    int f_open_time_ = 0;
    bool isFree_ = false;
    int lotteryType_ = kPveScore;
};
