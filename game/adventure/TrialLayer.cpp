/*
 * Builds the group list and runs its one request: init sets up the shared scroller and the tabs,
 * then loadPage sends the call whose reply requestFinished turns into rows. The virtual hooks
 * supply the path, the records and the rows, so a derived list reuses the same flow. KWUC gameMode
 * is read anew for the lit tab, the request and the record lookup. A shown row is held both by
 * itemList_ and by the scroller's view, and cleanItemList clears the two together.
 */
#include "game/adventure/TrialLayer.h"

#include "game/adventure/TrialMenuItem.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/ScreenServices.h"

namespace {

struct Tab {
    const char* off;
    const char* on;
    float x;
};

}  // namespace

// Modes without a case of their own fall to tab 0. The -1 equals no tab index, so init then draws
// all three tabs with their off frames.
int TrialLayer::litTab(int gameMode) {
    switch (gameMode) {
        case 1: return 1;
        case 2: return 2;
        case 3: return -1;
        default: return 0;
    }
}

bool TrialLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::logPageView(this, pageName());
    KWUC::sharedKWUC()->setResetList(true);
    // The scroller has to stand before loadPage, because the reply sets its content height and
    // puts rows into its view.
    trial::buildListArea(this, kListTop);

    const Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "CommonListNavBG", headerPosition());
    const int lit = litTab(KWUC::sharedKWUC()->gameMode());
    const ZTMenuSelector clicks[] = {ZT_SELECTOR(TrialLayer, normalMenuClick), ZT_SELECTOR(TrialLayer, hardMenuClick),
                                     ZT_SELECTOR(TrialLayer, hellMenuClick)};
    const Tab tabs[] = {{"TrialNavNormalOff", "TrialNavNormalOn", -117},
                        {"TrialNavHardOff", "TrialNavHardOn", -38},
                        {"TrialNavHellOff", "TrialNavHellOn", 41}};
    for (int i = 0; i < 3; ++i) {
        const Tab& t = tabs[i];
        // The lit tab rests on its pressed frame: mode 2 gives lit 2, so tabs 0 and 1 start off
        // and tab 2 starts on. It keeps its click handler, so tapping it posts its screen again.
        tabs_[i] = ui::addButton(this, {.normal = i == lit ? t.on : t.off, .pressed = t.on, .pressAnimation = false},
                                 helper->cp(t.x, 139), this, clicks[i]);
    }
    ui::addSprite(this, "CommonNavLine", helper->cp(0, 124));
    loadPage();
    return true;
}

void TrialLayer::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

void TrialLayer::normalMenuClick(ZTObject*) { trial::postLoadLayer("normalTrialLayer"); }
void TrialLayer::hardMenuClick(ZTObject*) { trial::postLoadLayer("hardTrialLayer"); }
void TrialLayer::hellMenuClick(ZTObject*) { trial::postLoadLayer("TrialActivityLayer"); }

void TrialLayer::trialItemClick(TrialRow* row) {
    const nlohmann::json& record = row->itemDict();
    KWUC* state = KWUC::sharedKWUC();
    // Stored before the post, because the stage screen reads the group id and title from KWUC
    // while it is being built.
    state->setGameStage(ztJsonInt(ztJsonMember(record, "f_id")));
    state->setGameStageTitle(ztJsonString(ztJsonMember(record, "f_title_img")));
    state->setGameStageTitleMD5(ztJsonString(ztJsonMember(record, "f_title_md5")));
    trial::postLoadLayer(stagesScreen());
}

CGPoint TrialLayer::headerPosition() const { return Helper::sharedHelper()->cp(0, 139); }

nlohmann::json TrialLayer::groupRecords(const nlohmann::json& entries) const {
    return SqlMan::sharedSqlMan()->getStageRows(entries, KWUC::sharedKWUC()->gameMode());
}

TrialRow* TrialLayer::makeRow(const nlohmann::json& record) const { return TrialMenuItem::itemWithDict(record); }

void TrialLayer::loadPage() {
    trial::call(this, listPath(), {{"type", std::to_string(KWUC::sharedKWUC()->gameMode())}},
                &TrialLayer::requestFinished, {.action = "getList"});
}

void TrialLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object() || !payload.contains("list")) return;
    const nlohmann::json& list = payload["list"];
    // A "list" that is not an array counts as empty: the old rows go and no new ones come.
    const nlohmann::json entries = list.is_array() ? list : nlohmann::json::array();
    cleanItemList();
    const nlohmann::json records = groupRecords(entries);
    // Planned from the reply's entries, not from the records looked up for them, so the break
    // below keeps k inside rowY. Six entries give a height of 6 * 69 = 414, with the first centres
    // at 380 and 311.
    const trial::ListPlan plan = trial::planList(entries.size(), kRowPitch, kRowTop);
    std::size_t k = 0;
    for (const nlohmann::json& record : records) {
        if (k >= plan.rowY.size()) break;
        TrialRow* row = makeRow(record);
        // A record that yields no row uses up no place, since k advances only when a row is added.
        if (!row) continue;
        trial::addRow(row, this, plan, k++);
        itemList_.emplace_back(row);
    }
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->showArrowMenu(false);
    scroller->setContentHeight(plan.contentHeight, true);
    ScreenServices::shared().checkTutorial();
}

void TrialLayer::cleanItemList() { trial::cleanItemList(itemList_); }
