/*
 * Fills the album page from the game database. init sets up the shared scroller and the heading,
 * then loadPage reads the sets, sizes the scroller's content and places the rows. A row is held
 * twice, by the scroll view and by itemList_, so cleanItemList lets go of both; it runs before
 * each load and again on exit.
 */
#include "game/social/HelpItemsLayer.h"

#include <algorithm>

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/adventure/TrialRow.h"
#include "game/cards/RowSlide.h"
#include "game/cards/SuitList.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/social/HelpAlbumHead.h"

HelpItemsLayer* HelpItemsLayer::layer() { return ztCreate<HelpItemsLayer>(ZT_INIT(init)); }

bool HelpItemsLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("HelpMainTitle", "Help_Sheet.plist");
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, "HelpItemsLayer");
    // The help menu's list area: vertical moves only.
    trial::buildListArea(this, 119);
    helpalbum::addHead(this, "HelpItemsTitle", this, ZT_SELECTOR(HelpItemsLayer, returnLayer));
    loadPage();
    return true;
}

void HelpItemsLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

void HelpItemsLayer::returnLayer(ZTObject* /*sender*/) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString("HelpMainLayer"));
}

void HelpItemsLayer::loadPage() {
    cleanItemList();
    const nlohmann::json sets = SqlMan::sharedSqlMan()->getSuitAndItemsList();
    // A result that is no array counts as zero sets: the loop below is skipped and the page stays
    // empty.
    const std::size_t count = sets.is_array() ? sets.size() : 0;
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // At least the area's height and one point, so that a short list still rests at its top.
    const float height = std::max(kRowPitch * static_cast<float>(count), kScrollH + 1);
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    for (std::size_t i = 0; i < count; ++i) {
        SuitList* row = SuitList::itemWithDict(sets[i], SuitList::kHelp);
        // A set that gives no row still uses up its slot, because y and the slide order both
        // follow i.
        if (!row) continue;
        row->setParentCommander(this);
        row->setParentLayer(view);
        // y grows upwards, so centres count down from the content's top: with three sets they lie
        // at 310, 186 and 62.
        const float y = height - kRowPitch / 2 - kRowPitch * static_cast<float>(i);
        view->addChild(row);
        rowslide::slideIn(row, rowslide::placeOf(row->contentSize().width, y), static_cast<int>(i));
        itemList_.emplace_back(row);
    }
}

void HelpItemsLayer::cleanItemList() {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<SuitList>> going = std::move(itemList_);
    // A moved-from vector has no promised contents; clear makes it empty for certain.
    itemList_.clear();
    for (const Ref<SuitList>& row : going) {
        row->stopAllActions();
        row->removeFromParentAndCleanup(true);
        row->removeAllChildrenWithCleanup(true);
    }
}
