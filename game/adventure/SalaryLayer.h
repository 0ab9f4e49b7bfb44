#pragma once
// SalaryLayer: the third PvP page, the salary exchange. Under the PvP tab bar
// (PvpNavBar of the salary type: the score "修为" and the countdown to the
// next refresh) the rewards of "pvp/rewardList" slide in, one RewardItem
// (exchange kind) each: price, exchanges made against the limit, and the
// exchange button or, at the limit, the wait until more.
//
// The list: the reply's "f_reward" becomes KWUC userPvpScore and the header's
// score; the header's countdown restarts from "f_next_time" (600 s when that
// is below 1); when it ends the list is asked for again. Rows' own countdowns
// only show the time.
//
// An exchange sends "pvp/pvpReward" with the row's "f_id". Its reply rolls the
// silver (type 8, "f_gold") or the premium currency (type 7, "f_money") in the
// top bar over 2 s, which also writes the player's row of the game database;
// any other type changes no counter. A toast says so, and the list is asked
// for again and shown at the scroll place it had before the exchange (the
// first list of the page starts at its top).
//
// Requests put the wait overlay and alerts on KWUC rootLayer (the page itself
// when there is none), which outlives the page; a reply that comes after the
// page went is dropped. A failed request shows the network alert; an error
// reply (already shown) changes nothing. The page owns its rows; the shared
// list scroller is built for it. Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/RewardItem.h"
#include "game/foundation/ui/RollNumber.h"

class PvpNavBar;

class SalaryLayer : public ZTLayer, public RewardExchangeCommander, public RollNumberTimeUp {
    ZT_CLASS(SalaryLayer)

public:
    static constexpr const char* kListPath = "pvp/rewardList";
    static constexpr const char* kRewardPath = "pvp/pvpReward";
    static constexpr const char* kDoneText = "你已兑换成功！";
    // The tag of the header's refresh countdown.
    static constexpr const char* kHeaderTimer = "xiuWeiTimer";
    // The header's countdown when the reply names no next refresh.
    static constexpr int kDefaultNextTime = 600;
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = RewardItem::kRowPitch;

    static SalaryLayer* layer();
    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks for the list.
    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    // The rows of the server's entries, the scroll place restored.
    void showPage(const nlohmann::json& entries);
    void exchangeClick(RewardItem* row) override;
    void doReward(const nlohmann::json& payload);
    void doTimeUp(const std::string& tag) override;
    void cleanItemList();

    PvpNavBar* pvpNavBar() const { return pvpNavBar_; }
    const std::vector<Ref<RewardItem>>& itemList() const { return itemList_; }
    CGPoint curListPoint() const { return curListPoint_; }

protected:
    ~SalaryLayer() override = default;

private:
    CGPoint curListPoint_ = CGPointZero;
    PvpNavBar* pvpNavBar_ = nullptr;  // a child
    std::vector<Ref<RewardItem>> itemList_;
};
