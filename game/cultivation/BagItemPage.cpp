/*
 * Runs one paged list for three kinds of bag item. Page turns and sort choices go to PagedList,
 * which reports back through the pagedList methods: these clear the rows, update the tab bar,
 * switch the arrows and build new rows. The kind decides the endpoint, the tab, the database query
 * and the look of the rows. The scroller is shared with other screens, so it is taken in
 * initWithKind and given back in onExit.
 */
#include "game/cultivation/BagItemPage.h"

#include "game/cultivation/BagNavBar.h"
#include "game/cultivation/BagPage.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"

namespace {

// The list area's top, above the middle of the window.
constexpr float kBagItemListTop = 92;

}  // namespace

// Pages keep a pointer to their Kind, not a copy, so a Kind has to outlive its pages, as these
// static ones do.
const BagItemPage::Kind BagItemPage::kTreasures = {"WeaponLayer", BagNavBar::kTreasures, "weapon/list",
                                                   ItemCardList::kTreasure, true};
const BagItemPage::Kind BagItemPage::kFormations = {"ZhenfaLayer", BagNavBar::kFormations, "zhenfa/list",
                                                    ItemCardList::kFormation, true};
// The last value is false, so a list of skills does not call checkTutorial.
const BagItemPage::Kind BagItemPage::kSkills = {"SkillLayer", BagNavBar::kSkills, "skill/list",
                                                ItemCardList::kSkill, false};

bool BagItemPage::initWithKind(const Kind& kind) {
    if (!ZTLayer::init()) return false;
    BagNavBar::loadSheets();
    setTouchEnabled(true);
    kind_ = &kind;
    ui::logPageView(this, kind.screenName);

    // Made before anything can ask for a page: loadPage, pageUp, pageNext and filterLoad use
    // paged_ without a null check.
    paged_ = std::make_unique<PagedList>(this, this, kind.endpoint);
    bag::sendPagesFrom(*paged_, this);
    bag::buildListArea(this, kScrollH, kBagItemListTop, false);

    bagNavBar_ = BagNavBar::loadWithType(kind.barType, this);
    // Without the bar the init fails here, before the first request is made.
    if (!bagNavBar_) return false;
    addChild(bagNavBar_);
    // Comes last, when the list area and the bar that show the reply are in place.
    loadPage();
    return true;
}

void BagItemPage::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    // The base class goes last, after the scroller and the rows have been dealt with.
    ZTLayer::onExit();
}

// ---- Paging ----------------------------------------------------------------------------

void BagItemPage::loadPage() { paged_->loadPage(); }
void BagItemPage::pageUp(ScrollMan*) { paged_->pageUp(); }
void BagItemPage::pageNext(ScrollMan*) { paged_->pageNext(); }
void BagItemPage::filterLoad(const std::string& code) { paged_->filterLoad(code); }

// Shares cleanItemList with onExit, so rows are dropped the same way on a new list and on leaving.
void BagItemPage::pagedListClear() { cleanItemList(); }

void BagItemPage::pagedListNavInfo(const nlohmann::json& pageInfo) {
    if (bagNavBar_) bagNavBar_->setNavInfo(pageInfo);
}

void BagItemPage::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void BagItemPage::pagedListRows(const nlohmann::json& list) {
    SqlMan* sql = SqlMan::sharedSqlMan();
    nlohmann::json records;
    // The server's list is turned into full records by the local database, with one query for each
    // kind. Treasures take the default branch, so a new show type needs its own case or it would
    // be looked up as a treasure.
    switch (kind_->showType) {
        case ItemCardList::kFormation: records = sql->getZhenfaRows(list); break;
        case ItemCardList::kSkill: records = sql->getSkillRows(list); break;
        default: records = sql->getWeaponRows(list); break;
    }
    VKScrollView* view = ScrollMan::sharedScrollMan()->scrollView();
    std::vector<ZTNode*> rows;
    // If the query gives no array, no rows are made, but placeRows still runs with an empty list
    // and the tutorial check still follows.
    if (records.is_array()) {
        for (const nlohmann::json& record : records) {
            ItemCardList* row = ItemCardList::itemWithDict(record, ItemCardList::kFull, kind_->showType, this);
            // A row that could not be made enters neither list, so it takes up no place among the
            // others.
            if (!row) continue;
            row->setParentLayer(view);
            // itemList_ holds the reference that keeps the row alive; rows holds plain pointers
            // that are needed only until placeRows is done.
            itemList_.emplace_back(row);
            rows.push_back(row);
        }
    }
    bag::placeRows(rows, kRowPitch, kScrollH + 1);
    if (kind_->tutorialStep) ScreenServices::shared().checkTutorial();
}

void BagItemPage::cleanItemList() { bag::cleanRows(itemList_); }
