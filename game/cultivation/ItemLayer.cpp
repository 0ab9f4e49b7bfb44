/*
 * Runs one page of item sets through a PagedList: the scroller's page turns go to it, and it calls
 * back to clear the rows, toggle the arrows and hand over a reply's list. That list is turned into
 * set records by SqlMan, and each record becomes a row inside the shared scroll view. The scroller
 * and the bar must stand before the first page is asked for.
 */
#include "game/cultivation/ItemLayer.h"

#include "game/cultivation/BagNavBar.h"
#include "game/cultivation/BagPage.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

constexpr float kItemListTop = 123;

}  // namespace

bool ItemLayer::init() {
    if (!ZTLayer::init()) return false;
    BagNavBar::loadSheets();
    setTouchEnabled(true);
    ui::logPageView(this, "ItemLayer");

    PagedList::Options options;
    options.keys = PagedList::Pages;
    options.readsTotal = false;
    paged_ = std::make_unique<PagedList>(this, this, kEndpoint, std::move(options));
    bag::sendPagesFrom(*paged_, this);
    bag::buildListArea(this, kScrollH, kItemListTop, true);

    // Without its bar the page refuses to open, and as this comes before loadPage, no request has
    // gone out by then.
    bagNavBar_ = BagNavBar::loadWithType(BagNavBar::kItems, this);
    if (!bagNavBar_) return false;
    addChild(bagNavBar_);
    loadPage();
    return true;
}

void ItemLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

void ItemLayer::loadPage() { paged_->loadPage(); }
void ItemLayer::pageUp(ScrollMan*) { paged_->pageUp(); }
void ItemLayer::pageNext(ScrollMan*) { paged_->pageNext(); }

void ItemLayer::pagedListClear() { cleanItemList(); }

void ItemLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void ItemLayer::pagedListRows(const nlohmann::json& list) {
    const nlohmann::json records = SqlMan::sharedSqlMan()->getSuitAndItemsListByData(list);
    VKScrollView* view = ScrollMan::sharedScrollMan()->scrollView();
    // The rows are gathered first and placed together; itemList_ holds a Ref to each, so the plain
    // pointers stay valid until placeRows is done.
    std::vector<ZTNode*> rows;
    if (records.is_array()) {
        for (const nlohmann::json& record : records) {
            SuitList* row = SuitList::itemWithDict(record, SuitList::kBag);
            if (!row) continue;
            row->setParentCommander(this);
            row->setParentLayer(view);
            itemList_.emplace_back(row);
            rows.push_back(row);
        }
    }
    bag::placeRows(rows, kRowPitch, kScrollH + 1);
}

void ItemLayer::cleanItemList() { bag::cleanRows(itemList_); }
