/*
 * Feeds the stage list with activity records and rows, and turns a tap into either a toast or a
 * check request. Each row gets this layer as its commander.
 */
#include "game/adventure/TrialActivitySubLayer.h"

#include "game/adventure/TrialActivitySubItem.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"

nlohmann::json TrialActivitySubLayer::stageRecords(const nlohmann::json& entries) const {
    return SqlMan::sharedSqlMan()->getActivitySubStageRows(entries);
}

TrialRow* TrialActivitySubLayer::makeRow(const nlohmann::json& record) {
    return TrialActivitySubItem::itemWithDict(record, this);
}

void TrialActivitySubLayer::trialItemClick(TrialRow* row) {
    const nlohmann::json& record = row->itemDict();
    // This applies to every variant, so a row showing free attempts is also refused when its
    // remaining count is 0.
    if (ztJsonInt(ztJsonMember(record, "f_rest_time")) < 1) {
        CloudTip::load(promptLayer(), this)->show(kNoAttemptsText);
        return;
    }
    KWUC* state = KWUC::sharedKWUC();
    // The tapped stage and its background go into KWUC before the check is sent, so the shared
    // state already names this stage when the reply comes.
    state->setGameSubStage(ztJsonInt(ztJsonMember(record, "f_id")));
    state->setFightBG(ztJsonString(ztJsonMember(record, "f_bg")));
    sendCheck(GameCallOptions::Loading::Animated);
}
