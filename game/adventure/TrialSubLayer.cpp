/*
 * Shows the stages of the chosen group and takes a tapped one to the fight check. Two request
 * chains run here: loadPage to requestFinished to listShown for the rows, and trialItemClick to
 * sendCheck to checkFinished for the fight. They share KWUC, which holds the group, the mode, the
 * tapped stage and the scroll place between screens, so each value must be stored before the step
 * that reads it. The hooks let a derived list change the call, the records and the rows.
 */
#include "game/adventure/TrialSubLayer.h"

#include <string>

#include "game/adventure/TrialSubItem.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/ScreenServices.h"

bool TrialSubLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::logPageView(this, pageName());
    trial::buildListArea(this, kListTop);

    const Helper* helper = Helper::sharedHelper();
    const KWUC* state = KWUC::sharedKWUC();
    ui::addSprite(this, "CommonThreeNavBG", helper->cp(0, 134));
    ui::addSprite(this, "CommonNavBG", helper->cp(0, 134));
    // The title is optional: when cardArt gives no node, the header stays without a picture.
    if (ZTNode* title = ScreenServices::shared().cardArt(state->gameStageTitle(), state->gameStageTitleMD5(), 0)) {
        title->setPosition(helper->cp(0, 134));
        addChild(title);
    }
    returnButton_ = ui::addButton(this, {"CommonReturnButtonOff", "CommonReturnButtonOn"}, helper->cp(-105, 141), this,
                                  ZT_SELECTOR(TrialSubLayer, returnLayer));
    loadPage();
    return true;
}

void TrialSubLayer::onExit() {
    // The shared scroller is given up before the rows are cleared, the same order as in the group
    // list.
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

ZTLayer* TrialSubLayer::promptLayer() { return trial::requestLayer(this); }

void TrialSubLayer::returnLayer(ZTObject*) { trial::postLoadLayer(returnScreen()); }

nlohmann::json TrialSubLayer::stageRecords(const nlohmann::json& entries) const {
    return SqlMan::sharedSqlMan()->getSubStageRows(entries, KWUC::sharedKWUC()->gameMode());
}

TrialRow* TrialSubLayer::makeRow(const nlohmann::json& record) { return TrialSubItem::itemWithDict(record); }

void TrialSubLayer::loadPage() {
    const KWUC* state = KWUC::sharedKWUC();
    trial::call(this, listPath(),
                {{"stage", std::to_string(state->gameStage())}, {"type", std::to_string(state->gameMode())}},
                &TrialSubLayer::requestFinished, {.action = "getList"});
}

void TrialSubLayer::requestFinished(const nlohmann::json& payload) {
    // Checked before cleanItemList, so a reply without "list" keeps the rows already shown.
    if (!payload.is_object() || !payload.contains("list")) return;
    const nlohmann::json& list = payload["list"];
    const nlohmann::json entries = list.is_array() ? list : nlohmann::json::array();
    cleanItemList();
    const nlohmann::json records = stageRecords(entries);
    // Five entries give a height of 5 * 104 = 520 and first centres at 468 and 364. As the count
    // is that of the entries, the loop below stops if the lookup returns more records than that.
    const trial::ListPlan plan = trial::planList(entries.size(), kRowPitch, kRowTop);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->setContentHeight(plan.contentHeight, true);
    std::size_t k = 0;
    for (const nlohmann::json& record : records) {
        if (k >= plan.rowY.size()) break;
        TrialRow* row = makeRow(record);
        if (!row) continue;
        trial::addRow(row, this, plan, k++);
        itemList_.emplace_back(row);
    }
    // Runs last, because restoring a scroll offset needs the new content height, and the tutorial
    // check comes after the rows are in place.
    listShown(payload);
}

void TrialSubLayer::listShown(const nlohmann::json& payload) {
    const KWUC* state = KWUC::sharedKWUC();
    // Both conditions must hold. After a visit to the group list resetList is true, so even a
    // reply with "f_finish" 1 leaves the offset alone; an allowed fight check clears the flag and
    // makes the next such reply restore it.
    if (!state->resetList() && ztJsonInt(ztJsonMember(payload, "f_finish")) == 1) {
        ScrollMan::sharedScrollMan()->setContentOffsetForce(state->listOffset());
    }
    ScreenServices::shared().checkTutorial();
}

void TrialSubLayer::trialItemClick(TrialRow* row) {
    const nlohmann::json& record = row->itemDict();
    KWUC* state = KWUC::sharedKWUC();
    // Stored ahead of the attempts test, so the stage is set on both paths; sendCheck takes its id
    // from KWUC, not from the row.
    state->setGameSubStage(ztJsonInt(ztJsonMember(record, "f_id")));
    state->setFightBG(ztJsonString(ztJsonMember(record, "f_bg")));
    if (ztJsonInt(ztJsonMember(record, "f_rest_time")) < 1) {
        // Passing this as the commander is what brings a finished reset back to TMPveTimesReset.
        TipMaid::sharedTipMaid()->pveTimesReset(promptLayer(), this);
        return;
    }
    sendCheck(GameCallOptions::Loading::Still);
}

void TrialSubLayer::sendCheck(GameCallOptions::Loading loading) {
    const KWUC* state = KWUC::sharedKWUC();
    trial::call(this, kCheckPath,
                {{"sl_id", std::to_string(state->gameSubStage())}, {"type", std::to_string(state->gameMode())}},
                &TrialSubLayer::checkFinished, {.loading = loading, .action = "checked"});
}

void TrialSubLayer::checkFinished(const nlohmann::json& payload) {
    // Only the text "0" refuses. The early return leaves resetList and listOffset untouched, so
    // the player stays on the list and can tap again.
    if (ztJsonString(ztJsonMember(payload, "f_ret")) == "0") {
        CloudTip::load(promptLayer(), this)->show(ztJsonString(ztJsonMember(payload, "msg")));
        return;
    }
    KWUC* state = KWUC::sharedKWUC();
    state->setResetList(false);
    // Read before the post, while the scroller still belongs to this screen; onExit gives it back
    // once the screen is replaced.
    state->setListOffset(ScrollMan::sharedScrollMan()->getContentOffset());
    trial::postLoadLayer("AssistingFriendLayer");
}

// Asking again rebuilds the rows, so their records carry the server's new attempt counts; the
// fight check waits for another tap.
void TrialSubLayer::TMPveTimesReset(TipMaid*) { loadPage(); }

void TrialSubLayer::cleanItemList() { trial::cleanItemList(itemList_); }
