#pragma once
// PackageLayer: the bag's goods page ("PackageLayer", bag tab 0, entered from
// the home screen): the player's usable goods, page by page ("item/usedList",
// the paged-list convention of PagedList.h with "type" always "0"), as goods
// rows (ItemCardList) under the bag tab bar. A row's use button uses one:
//  - the rename card (goods 27) opens the maid's rename dialog and sends
//    nothing; once the server takes the new nick the nick shows in the top
//    bar and the page reloads;
//  - a fish (a record with "f_fish_id" 1 or more) is eaten ("item/eatfish"):
//    the energy it gave goes to the top bar with the countdown to the next
//    point;
//  - the experience bonus cards (20, 21) and silver bonus cards (23, 24) are
//    used with the tag "eatBuff": the reply's end time goes to KWUC and the
//    status pop-up's clock restarts;
//  - any other goods is used ("item/used") and the reply says what it gave.
// Each use ends with a toast and a reload of the same page, which comes back
// at the scroll offset the list had when the goods were used. A fish row's
// freshness running out reloads the page too.
//
// Requests and their failures stand on the root layer (BagPage.h): a failed
// request shows the network alert and leaves the list as it was; a reply to
// a page that is gone is dropped.
//
// The page owns its bar, rows and paging; the shared list scroller is built
// for it. Each visit starts anew from page 1 at the top. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/ItemCardList.h"
#include "game/cards/PagedList.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/TipMaid.h"

class BagNavBar;

class PackageLayer : public ZTLayer,
                     public PagedListView,
                     public ScrollManPageUp,
                     public ScrollManPageNext,
                     public ItemCardListCommander,
                     public TMReNameCommander,
                     public RollNumberTimeUp {
    ZT_CLASS(PackageLayer)

public:
    static constexpr const char* kEndpoint = "item/usedList";
    static constexpr float kScrollH = 324;
    static constexpr float kRowPitch = 86;
    static constexpr int kRenameGoods = 27;
    static constexpr const char* kFishToast = "饱饱一餐，恢复{}点精力值！";
    static constexpr const char* kBuffToast = "吃下一张请帖，虽然什么都没发生，但感觉马上有事要发生的样子...";

    // What using a goods record does.
    enum class Use { Rename, Fish, ExpBuff, GoldBuff, Goods };
    static Use useOf(const nlohmann::json& record);

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The paging (PagedList.h).
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // A goods row's use button.
    void iCLBClick(ItemCardList* row) override;
    // The rename dialog's new nick, taken by the server.
    void TMReName(const std::string& nick) override;
    // A fish row's freshness ran out.
    void doTimeUp(const std::string& tag) override;
    // Every row goes.
    void cleanItemList();

    BagNavBar* bagNavBar() const { return bagNavBar_; }
    const std::vector<Ref<ItemCardList>>& itemList() const { return itemList_; }
    const PagedList& paged() const { return *paged_; }
    CGPoint curListPoint() const { return curListPoint_; }
    int goodID() const { return goodID_; }

protected:
    ~PackageLayer() override = default;

    void pagedListClear() override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    void usedFinished(const nlohmann::json& payload);
    void eatBuffFinished(const nlohmann::json& payload);
    void eatFishFinished(const nlohmann::json& payload);
    void toastAndReload(const std::string& text);

    BagNavBar* bagNavBar_ = nullptr;  // a child: lives as long as the page
    std::unique_ptr<PagedList> paged_;
    std::vector<Ref<ItemCardList>> itemList_;
    CGPoint curListPoint_ = CGPointZero;
    int goodID_ = 0;
};
