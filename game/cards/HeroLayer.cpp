/*
 * Fills the shared list scroller with card rows, one page at a time, under a tab bar. init sets up
 * the scroller and the bar before it asks paged_ for the first page, because the pagedList methods
 * show their results through both. itemList_ is the list that paging, the level marks and lockCard
 * share, and onExit empties it. addRows, layoutRows and cleanRows are static and keep no state, so
 * another page can use them with a list of its own.
 */
#include "game/cards/HeroLayer.h"

#include <algorithm>

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/cards/HeroNavBar.h"
#include "game/cards/RowSlide.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"

HeroLayer::PageLayout HeroLayer::layoutRows(const std::vector<float>& widths, float scrollH, float pitch, float top) {
    PageLayout layout;
    // Heights are measured from the content's bottom. Two rows at pitch 110 need only 220, so the
    // minimum int(296 + 1) = 297 applies and the rows sit at y = 297 - 55 = 242 and 132; three
    // rows need 330 and sit at 275, 165 and 55.
    layout.contentHeight = float(std::max(int(widths.size()) * int(pitch), int(scrollH + 1)));
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const float y = layout.contentHeight - top - pitch * float(i);
        const CGPoint end = rowslide::placeOf(widths[i], y);
        layout.rows.push_back({CGPointMake(end.x + rowslide::kSlideIn, y), end, rowslide::kStagger * float(i)});
    }
    return layout;
}

void HeroLayer::addRows(std::vector<Ref<RoleCardList>>& rows, const nlohmann::json& list, int kind,
                        ZTObject* commander, float scrollH, float pitch, float top) {
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    VKScrollView* scrollView = scroller->scrollView();
    const nlohmann::json records = SqlMan::sharedSqlMan()->getRoleCardRows(list);
    // The new rows start at this index of the list, while the layout counts from 0 for the new
    // ones alone.
    const std::size_t first = rows.size();
    std::vector<float> widths;
    if (records.is_array()) {
        for (const nlohmann::json& record : records) {
            RoleCardList* row = RoleCardList::itemWithDict(record, kind, scrollView, commander);
            // A record that gives no row adds no width either, so widths and the new part of rows
            // stay in step and no gap is left on the page.
            if (!row) continue;
            rows.emplace_back(row);
            widths.push_back(row->contentSize().width);
        }
    }
    const PageLayout layout = layoutRows(widths, scrollH, pitch, top);
    scroller->setContentHeight(layout.contentHeight, true);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        RoleCardList* row = rows[first + i].get();
        const RowPlace& place = layout.rows[i];
        if (scrollView) scrollView->addChild(row);
        rowslide::slideIn(row, place.end, int(i));
    }
}

void HeroLayer::cleanRows(std::vector<Ref<RoleCardList>>& rows) {
    // The list's references keep each row alive while it is taken off its parent, so clear must
    // come last.
    for (const Ref<RoleCardList>& row : rows) {
        row->stopAllActions();
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    rows.clear();
}

bool HeroLayer::init() {
    if (!ZTLayer::init()) return false;
    // The sheets come from the screen's row of the root scene's table.
    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    scrollH_ = kScrollH;
    ui::logPageView(this, "HeroLayer");

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    scroller->setPosition(CGPointMake(0, winSizeH_ + 92 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(2 * winSizeHFix_ + 300, true);

    heroNavBar_ = HeroNavBar::loadWithType(HeroNavBar::kCards, this);
    if (heroNavBar_) addChild(heroNavBar_);

    loadPage();
    return true;
}

void HeroLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

// ---- Paging ----------------------------------------------------------------------------

void HeroLayer::loadPage() { paged_.loadPage(); }
void HeroLayer::pageUp(ScrollMan*) { paged_.pageUp(); }
void HeroLayer::pageNext(ScrollMan*) { paged_.pageNext(); }
void HeroLayer::filterLoad(const std::string& code) { paged_.filterLoad(code); }

void HeroLayer::pagedListClear() { cleanItemList(); }

void HeroLayer::pagedListNavInfo(const nlohmann::json& pageInfo) {
    if (heroNavBar_) heroNavBar_->setNavInfo(pageInfo);
}

void HeroLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void HeroLayer::pagedListRows(const nlohmann::json& list) {
    addRows(itemList_, list, kRowKind, this, scrollH_, kRowPitch, kRowPitch / 2);
    setCardTag();
}

void HeroLayer::setCardTag() {
    for (const Ref<RoleCardList>& row : itemList_) {
        const nlohmann::json& record = *row->itemDict();
        // A row at level 40 of 40 gets the mark. Marks are set here but not cleared, which suits
        // rows freshly built by addRows.
        if (ztJsonInt(ztJsonMember(record, "f_card_level")) >= ztJsonInt(ztJsonMember(record, "f_max_level"))) {
            row->setLevelEnough(true);
        }
    }
}

void HeroLayer::cleanItemList() { cleanRows(itemList_); }

// ---- The rows and the pop-up -----------------------------------------------------------

void HeroLayer::rCLLevelUpClick(RoleCardList* row) {
    if (!row || row->isLevelEnough()) return;
    // Stored before the message goes out, so the record is in place when a listener acts on it.
    KWUC::sharedKWUC()->setCacheUpgradeDict(*row->itemDict());
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("UpgradeLayer"));
}

// The argument serves only to find the row by its id; the lock flag comes from the row's own
// record. A card that is not on the current page changes nothing, and the search ends at the first
// match.
void HeroLayer::lockCard(const nlohmann::json& record) {
    const int id = ztJsonInt(ztJsonMember(record, "f_player_card_id"));
    for (const Ref<RoleCardList>& row : itemList_) {
        const nlohmann::json& own = *row->itemDict();
        if (ztJsonInt(ztJsonMember(own, "f_player_card_id")) != id) continue;
        // Any figure but 0 locks, as the flag reads as a truth value.
        row->setLocked(ztJsonInt(ztJsonMember(own, "f_lock")) != 0);
        break;
    }
}
