#pragma once
// RoleCardRows: the player lists that stand in the shared list scroller as
// RoleCardList rows (the assisting-friend picker, the friend list, the
// friend requests and search results, the enemy list) lay out their page the
// same way: an entry without a leading card ("f_system_card_id" not above 0)
// gives no row; the others become card records (SqlMan getRoleCardRows); the
// content is 87 points a row, never below the screen's floor, shown from its
// top; row k stands 87 k points below the first, 43 points under the top,
// and slides in from the right after the rows above it (RowSlide.h).
//
// Main thread only.

#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "game/cards/RoleCardList.h"

class ZTObject;

namespace rolecardrows {

constexpr float kRowPitch = 87;
// The friend mark of a player list: the trial points a friend brings.
constexpr int kFriendScore = 10;

// The content height of a page of that many rows with the screen's floor.
float contentHeightFor(std::size_t rows, float floor);
// A row's place (k from 0) in content of that height, once it slid in.
CGPoint rowPlace(float rowWidth, float contentHeight, std::size_t k);

// The entries of a reply's list that have a leading card.
nlohmann::json withLeadingCard(const nlohmann::json& list);

// Builds the rows of the kind for the list's entries with a leading card in
// the shared scroller's view (the content height set, at its top), with the
// commander, and appends them to `rows`.
void addRows(const nlohmann::json& list, int kind, ZTObject* commander, float floor,
             std::vector<Ref<RoleCardList>>& rows);

// Takes every row off the list, with its children, and empties it.
void cleanRows(std::vector<Ref<RoleCardList>>& rows);

// The friend marks: every row a stranger, then the rows whose record brings
// kFriendScore trial points marked as friends.
void markFriends(const std::vector<Ref<RoleCardList>>& rows);

}  // namespace rolecardrows
