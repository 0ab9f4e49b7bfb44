/*
 * Supplies the activity versions of the steps TrialLayer leaves open: where the header sits, which
 * database rows match the server's entries, and which row type shows them. It also screens taps
 * before the base class handles them.
 */
#include "game/adventure/TrialActivityLayer.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/adventure/TrialActivityItem.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"

CGPoint TrialActivityLayer::headerPosition() const {
    const Helper* helper = Helper::sharedHelper();
    return CGPointMake(helper->winSizeW(), helper->winSizeH() + 138 + helper->winSizeHFix());
}

nlohmann::json TrialActivityLayer::groupRecords(const nlohmann::json& entries) const {
    return SqlMan::sharedSqlMan()->getActivityStageRows(entries);
}

TrialRow* TrialActivityLayer::makeRow(const nlohmann::json& record) const {
    return TrialActivityItem::itemWithDict(record);
}

void TrialActivityLayer::trialItemClick(TrialRow* row) {
    // Only 0 stops here; a value of 1 or 2 goes on to TrialLayer, which stores the group and opens
    // its stages.
    if (ztJsonInt(ztJsonMember(row->itemDict(), "f_open")) == 0) {
        CloudTip::load(trial::requestLayer(this), this)->show(kClosedText);
        return;
    }
    TrialLayer::trialItemClick(row);
}
