/*
 * Fills the shared scroller with RoleCardList rows made from a JSON list. addRows filters the
 * entries, lets SqlMan turn them into records, sizes the content from their number and builds,
 * places and animates the rows. The caller's vector keeps a Ref to the rows built, which is what
 * markFriends and cleanRows later work on.
 */
#include "game/cards/RoleCardRows.h"

#include <algorithm>

#include "game/cards/RowSlide.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"

namespace rolecardrows {

float contentHeightFor(std::size_t rows, float floor) { return std::max(kRowPitch * float(rows), floor); }

// Heights count from the bottom of the content, so later rows get smaller values: five rows in 435
// points put row 0 at 392 and row 4 at 44.
CGPoint rowPlace(float rowWidth, float contentHeight, std::size_t k) {
    return rowslide::placeOf(rowWidth, contentHeight - 43 - kRowPitch * float(k));
}

nlohmann::json withLeadingCard(const nlohmann::json& list) {
    nlohmann::json kept = nlohmann::json::array();
    if (!list.is_array()) return kept;
    for (const nlohmann::json& entry : list) {
        if (ztJsonInt(ztJsonMember(entry, "f_system_card_id")) > 0) kept.push_back(entry);
    }
    return kept;
}

void addRows(const nlohmann::json& list, int kind, ZTObject* commander, float floor,
             std::vector<Ref<RoleCardList>>& rows) {
    const nlohmann::json records = SqlMan::sharedSqlMan()->getRoleCardRows(withLeadingCard(list));
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const float height = contentHeightFor(records.size(), floor);
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    std::size_t k = 0;
    for (const nlohmann::json& record : records) {
        // A record that yields no row does not advance k, so the next row takes its place and
        // delay without leaving a gap.
        RoleCardList* row = RoleCardList::itemWithDict(record, kind, view, commander);
        if (!row) continue;
        view->addChild(row);
        rows.emplace_back(row);
        rowslide::slideIn(row, rowPlace(row->contentSize().width, height, k), int(k));
        ++k;
    }
}

void cleanRows(std::vector<Ref<RoleCardList>>& rows) {
    // The list is taken first: removing a row may end the last hold on it.
    std::vector<Ref<RoleCardList>> taken = std::move(rows);
    // A moved-from vector has no guaranteed content, so the clear makes it surely empty.
    rows.clear();
    for (const Ref<RoleCardList>& row : taken) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
}

void markFriends(const std::vector<Ref<RoleCardList>>& rows) {
    for (const Ref<RoleCardList>& row : rows) row->setIsFriend(false);
    for (const Ref<RoleCardList>& row : rows) {
        if (row->itemDict() && ztJsonInt(ztJsonMember(*row->itemDict(), "get_pve_score")) == kFriendScore) {
            row->setIsFriend(true);
        }
    }
}

}  // namespace rolecardrows
