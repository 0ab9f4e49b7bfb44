/*
 * Lists usable goods page by page and turns a tap on a row's button into one of five uses. The tap
 * notes the scroll offset and the goods id, then useOf picks the dialog or the request; the reply
 * handler for that kind updates the shared state and ends in toastAndReload. The reload comes back
 * through pagedListRows, which reads the noted offset, while eatBuffFinished reads the noted id.
 * Both must therefore be stored before anything is sent.
 */
#include "game/cultivation/PackageLayer.h"

#include <fmt/format.h>

#include <optional>

#include "game/cultivation/BagNavBar.h"
#include "game/cultivation/BagPage.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/Detail.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"

namespace {

constexpr float kPackageListTop = 123;

int packageIntOf(const nlohmann::json& record, const char* key) { return ztJsonInt(ztJsonMember(record, key)); }

}  // namespace

// The order of the tests decides when a record fits more than one: goods 27 is Rename whatever its
// fish id, and a record with f_id 20 and f_fish_id 3 is Fish, not ExpBuff. An id that matches
// nothing falls through to Goods.
PackageLayer::Use PackageLayer::useOf(const nlohmann::json& record) {
    const int id = packageIntOf(record, "f_id");
    if (id == kRenameGoods) return Use::Rename;
    if (packageIntOf(record, "f_fish_id") >= 1) return Use::Fish;
    if (id == 20 || id == 21) return Use::ExpBuff;
    if (id == 23 || id == 24) return Use::GoldBuff;
    return Use::Goods;
}

bool PackageLayer::init() {
    if (!ZTLayer::init()) return false;
    BagNavBar::loadSheets();
    ui::loadSheet("IEquipment1", "ItemsSprite_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, "PackageLayer");

    paged_ = std::make_unique<PagedList>(this, this, kEndpoint);
    bag::sendPagesFrom(*paged_, this);
    bag::buildListArea(this, kScrollH, kPackageListTop, true);

    // The first page is asked for last, since its rows need the list area built above; a missing
    // bar ends init before any request.
    bagNavBar_ = BagNavBar::loadWithType(BagNavBar::kGoods, this);
    if (!bagNavBar_) return false;
    addChild(bagNavBar_);
    loadPage();
    return true;
}

void PackageLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

// ---- Paging ----------------------------------------------------------------------------

void PackageLayer::loadPage() { paged_->loadPage(); }
void PackageLayer::pageUp(ScrollMan*) { paged_->pageUp(); }
void PackageLayer::pageNext(ScrollMan*) { paged_->pageNext(); }

void PackageLayer::pagedListClear() { cleanItemList(); }

void PackageLayer::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void PackageLayer::pagedListRows(const nlohmann::json& list) {
    const nlohmann::json records = SqlMan::sharedSqlMan()->getGoodsListRows(list);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    VKScrollView* view = scroller->scrollView();
    std::vector<ZTNode*> rows;
    // A result that is not an array gives no rows, yet the placing, the offset and the tutorial
    // check below still run.
    if (records.is_array()) {
        for (const nlohmann::json& record : records) {
            ItemCardList* row = ItemCardList::itemWithDict(record, ItemCardList::kFull, ItemCardList::kGoods, this);
            if (!row) continue;
            row->setParentLayer(view);
            itemList_.emplace_back(row);
            rows.push_back(row);
        }
    }
    bag::placeRows(rows, kRowPitch, kScrollH + 1);
    // Back where the list stood when goods were last used (the first list of
    // a visit stays at the top: the scroller swallows this once after a build).
    scroller->setContentOffset(curListPoint_);
    // The tutorial is checked after the rows are placed, so that a step about a row can find it
    // standing.
    ScreenServices::shared().checkTutorial();
}

void PackageLayer::cleanItemList() { bag::cleanRows(itemList_); }

// ---- Using goods -----------------------------------------------------------------------

void PackageLayer::iCLBClick(ItemCardList* row) {
    if (!row) return;
    const nlohmann::json& record = *row->itemDict();
    // Taken before the request, because the reload that follows the reply clears the rows and the
    // offset with them.
    curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset();
    // Kept in a member because the buff reply is handled later, when the row and its record may be
    // gone.
    goodID_ = packageIntOf(record, "f_id");
    switch (useOf(record)) {
        case Use::Rename: TipMaid::sharedTipMaid()->reName(bag::requestLayer(this), this); break;
        case Use::Fish:
            bag::call(this, "item/eatfish", {{"fish_id", std::to_string(packageIntOf(record, "f_fish_id"))}},
                      &PackageLayer::eatFishFinished, {.action = "eatFish"});
            break;
        case Use::ExpBuff:
        case Use::GoldBuff:
            bag::call(this, "item/used", {{"goods_id", std::to_string(goodID_)}}, &PackageLayer::eatBuffFinished,
                      {.action = "eatBuff"});
            break;
        case Use::Goods:
            bag::call(this, "item/used", {{"goods_id", std::to_string(goodID_)}}, &PackageLayer::usedFinished,
                      {.action = "used"});
            break;
    }
}

void PackageLayer::usedFinished(const nlohmann::json& payload) {
    toastAndReload(ztJsonString(ztJsonMember(payload, "f_get_msg")));
}

void PackageLayer::eatBuffFinished(const nlohmann::json& payload) {
    const int endTime = packageIntOf(payload, "f_end_time");
    KWUC* state = KWUC::sharedKWUC();
    // Only the two buff uses lead here, so an id other than 20 or 21 means a silver card, 23 or
    // 24. The end time is stored in KWUC before the matching clock is restarted.
    if (goodID_ == 20 || goodID_ == 21) {
        state->setUserBuffExpTime(endTime);
        Detail::sharedDetail()->restartExpBuffTime();
    } else {
        state->setUserBuffGoldTime(endTime);
        Detail::sharedDetail()->restartGoldBuffTime();
    }
    toastAndReload(kBuffToast);
}

void PackageLayer::eatFishFinished(const nlohmann::json& payload) {
    TopBar* bar = TopBar::sharedTopBar();
    // A reply without an energy figure leaves the bar and its timer as they are; the toast and the
    // reload follow either way.
    if (const std::optional<int> energy = ztJsonFigureOf(payload, "f_energy")) {
        bar->setPlayerEnergy(*energy);
        bar->showEnergyTimer(packageIntOf(payload, "f_energy_date"));
    }
    toastAndReload(fmt::format(fmt::runtime(kFishToast), packageIntOf(payload, "f_get_energy")));
}

// The shared end of the three request-based uses. A rename skips it: TMReName reloads without a
// toast.
void PackageLayer::toastAndReload(const std::string& text) {
    FoundationUI::shared().showToast(text, bag::requestLayer(this));
    loadPage();
}

void PackageLayer::TMReName(const std::string& nick) {
    TopBar::sharedTopBar()->setPlayerNick(nick);
    loadPage();
}

void PackageLayer::doTimeUp(const std::string&) { loadPage(); }
