#pragma once
// RewardLayer: the task page of the adventure hub, its default page. It has
// no header: under the hub's strip it lists the player's tasks
// ("task/list"), one RewardItem of the task kind each (condition, award,
// name, progress and state badge), sliding in one after the other. A tap on
// a completed task ("f_ret" 1) claims its reward ("task/prize"); a task in
// progress sends nothing. The claim's reply rolls the silver (type 8,
// "f_gold") or the premium currency (type 7, "f_money") in the top bar over
// 2 s, says "已成功领取奖励！" and asks for the list again, which comes back
// at the scroll place it had (the first list, and every list during the
// tutorial, at its top). The list's content is 86 points a row, at least 304
// (on the 4-inch screen at least the list's own height).
//
// Requests put their wait overlay (still for the list, animated for a claim)
// and alerts on KWUC rootLayer (the page itself when there is none), which
// outlives the page; a reply that comes after the page went is dropped. A
// failed request shows the network alert and leaves the list as it was;
// an error reply (already shown) changes nothing. While a claim runs no
// other is sent; its end in any way clears that.
//
// The page takes the shared list scroller over for itself and gives it back
// when it leaves the stage. It owns its rows. It reports the page view
// "RewardLayer". Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/RewardItem.h"

class RewardLayer : public ZTLayer, public RewardPrizeCommander {
    ZT_CLASS(RewardLayer)

public:
    static constexpr const char* kListPath = "task/list";
    static constexpr const char* kPrizePath = "task/prize";
    static constexpr const char* kDoneText = "已成功领取奖励！";
    static constexpr float kScrollH = 303;
    static constexpr float kRowPitch = RewardItem::kRowPitch;
    static constexpr float kMinContentH = 304;

    static RewardLayer* layer();
    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks for the list.
    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    // The rows of the server's entries, the scroll place restored.
    void showPage(const nlohmann::json& entries);
    void prizeClick(RewardItem* row) override;
    void getPrizeInfo(const nlohmann::json& payload);
    void cleanItemList();

    const std::vector<Ref<RewardItem>>& itemList() const { return itemList_; }
    CGPoint curListPoint() const { return curListPoint_; }
    float contentHeight() const { return contentHeight_; }
    bool claiming() const { return claiming_; }

protected:
    ~RewardLayer() override = default;

private:
    CGPoint curListPoint_ = CGPointZero;
    float contentHeight_ = 0;
    bool claiming_ = false;
    std::vector<Ref<RewardItem>> itemList_;
};
