#pragma once
// ItemLayer: the bag's items page ("ItemLayer", bag tab 4): the player's
// items grouped into item sets, page by page ("item/list", which takes
// "page" and "pages" only and whose "total" is not read), one SuitList row
// per set, 124 points apart, sliding in from the right, under the bag tab bar
// (no page facts). The rows are for display only.
//
// Requests and their failures stand on the root layer (BagPage.h): a failed
// request shows the network alert and leaves the list as it was; a reply to a
// page that is gone is dropped.
//
// The page owns its bar, rows and paging; the shared list scroller is built
// for it. Each visit starts anew from page 1. Main thread only.

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/PagedList.h"
#include "game/cards/SuitList.h"
#include "game/foundation/ui/ScrollMan.h"

class BagNavBar;

class ItemLayer : public ZTLayer, public PagedListView, public ScrollManPageUp, public ScrollManPageNext {
    ZT_CLASS(ItemLayer)

public:
    static constexpr const char* kEndpoint = "item/list";
    static constexpr float kScrollH = 324;
    static constexpr float kRowPitch = 124;

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The paging (PagedList.h).
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;
    // Every row goes.
    void cleanItemList();

    BagNavBar* bagNavBar() const { return bagNavBar_; }
    const std::vector<Ref<SuitList>>& itemList() const { return itemList_; }
    const PagedList& paged() const { return *paged_; }

protected:
    ~ItemLayer() override = default;

    void pagedListClear() override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    BagNavBar* bagNavBar_ = nullptr;  // a child: lives as long as the page
    std::unique_ptr<PagedList> paged_;
    std::vector<Ref<SuitList>> itemList_;
};
