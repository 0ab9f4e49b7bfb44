/*
 * Serves card lists from fixtures, with the changes made per zone laid over them. The fixtures are
 * not altered: locks, gained cards and removed cards are kept apart and merged into a fresh copy
 * whenever a list is asked for. A list request passes through that merge, then the choice by type,
 * then paging. One mutex guards both maps, and methods that already hold it must use
 * zoneCardsLocked.
 */
#include "tools/devserver/CardPages.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace devserver {

namespace {

constexpr const char* kListPath = "list/list";
// The static ids of the experience cards.
constexpr long long kFirstExperienceCard = 992;
// Both ends belong to the range, so it covers six ids.
constexpr long long kLastExperienceCard = 997;

}  // namespace

// Brings numbers and digit texts to one spelling, so that ids can be compared as strings: 7, "7"
// and "007" all give "7". Eighteen digits always fit a long long, so stoll cannot overflow. An
// empty result means there is no usable id.
std::string CardPages::cardId(const nlohmann::json& value) {
    if (value.is_number_unsigned() || value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.size() <= 18 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::to_string(std::stoll(text));
        }
    }
    return {};
}

namespace {

// Returns copies, which callers may change or move from. A fixture without a "cards" array gives
// an empty list, and entries that are not objects are dropped.
std::vector<nlohmann::json> cardsOf(const nlohmann::json& fixture) {
    std::vector<nlohmann::json> cards;
    if (fixture.is_object() && fixture.contains("cards") && fixture["cards"].is_array()) {
        for (const nlohmann::json& entry : fixture["cards"]) {
            if (entry.is_object()) cards.push_back(entry);
        }
    }
    return cards;
}

}  // namespace

bool CardPages::isPickerList(const std::string& path) {
    static const char* const lists[] = {"list/pvemonsterlist", "list/pvelist",    "list/pvpmonsterlist",
                                        "list/pvplist",        "list/uplist",     "list/eatlist",
                                        "list/evlovelist",     "list/equiplist",  "list/equipzhenfalist"};
    return std::any_of(std::begin(lists), std::end(lists), [&](const char* list) { return path == list; });
}

bool CardPages::handles(const std::string& path) {
    return path == kListPath || path == "card/lock" || path == "card/unlock" || isPickerList(path);
}

std::vector<nlohmann::json> CardPages::pickByType(std::vector<nlohmann::json> cards, int type) {
    std::vector<nlohmann::json> picked;
    for (nlohmann::json& entry : cards) {
        // Types 1 to 4 keep the cards with that number of stars; other types let all cards
        // through.
        if (type >= 1 && type <= 4 && entryFigure(entry, "f_star") != type) continue;
        picked.push_back(std::move(entry));
    }
    if (type == 5) {
        // Type 5 puts the highest "f_time" first. The sort is stable, so cards with equal times
        // stay in their earlier order.
        std::stable_sort(picked.begin(), picked.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return entryFigure(a, "f_time") > entryFigure(b, "f_time");
        });
    }
    return picked;
}

void CardPages::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    locks_.clear();
    changes_.clear();
}

std::vector<nlohmann::json> CardPages::zoneCards(const std::string& zone, const nlohmann::json& cards) {
    std::lock_guard<std::mutex> guard(mutex_);
    return zoneCardsLocked(zone, cards);
}

// The caller must hold mutex_: a std::mutex cannot be locked twice by one thread, and answer()
// calls this with the lock taken.
std::vector<nlohmann::json> CardPages::zoneCardsLocked(const std::string& zone, const nlohmann::json& cards) {
    const std::map<std::string, bool>& locks = locks_[zone];
    const Changes& changes = changes_[zone];
    std::vector<nlohmann::json> all = cardsOf(cards);
    all.insert(all.end(), changes.gained.begin(), changes.gained.end());
    std::vector<nlohmann::json> kept;
    for (nlohmann::json& entry : all) {
        const std::string id = cardId(entry.value("f_player_card_id", nlohmann::json()));
        // Tested after the gained cards have joined the list, so a card that was gained and later
        // removed disappears as well.
        if (changes.gone.count(id)) continue;
        const auto lock = locks.find(id);
        // A card without a recorded lock change keeps the "f_lock" of its fixture.
        if (lock != locks.end()) entry["f_lock"] = lock->second ? "1" : "0";
        kept.push_back(std::move(entry));
    }
    return kept;
}

void CardPages::removeCards(const std::string& zone, const std::vector<std::string>& ids) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The ids must be spelled as cardId() writes them, since they are compared as text: "007"
    // would not remove card 7. A gained card stays in `gained` and is filtered out when the list
    // is built.
    for (const std::string& id : ids) changes_[zone].gone.insert(id);
}

std::string CardPages::addCard(const std::string& zone, nlohmann::json entry, const nlohmann::json& cards) {
    std::lock_guard<std::mutex> guard(mutex_);
    Changes& changes = changes_[zone];
    long long highest = 0;
    std::vector<nlohmann::json> all = cardsOf(cards);
    all.insert(all.end(), changes.gained.begin(), changes.gained.end());
    // Removed cards are still counted here, so their ids are not given out again. With 5 and 9 in
    // the fixture and a gained 10 since removed, the next id is 11. With no cards at all the first
    // id is 1.
    for (const nlohmann::json& card : all) highest = std::max(highest, entryFigure(card, "f_player_card_id"));
    const std::string id = std::to_string(highest + 1);
    entry["f_player_card_id"] = id;
    changes.gained.push_back(std::move(entry));
    return id;
}

std::variant<nlohmann::json, ListRefusal> CardPages::answer(const std::string& zone, const std::string& path,
                                                            const nlohmann::json& params, nlohmann::json payload,
                                                            const nlohmann::json& cards) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::map<std::string, bool>& locks = locks_[zone];
    const bool picker = isPickerList(path);
    // What is neither the main list nor a picker list is a lock request, and a path other than
    // "card/lock" unlocks; handles() is what limits the paths.
    if (path != kListPath && !picker) {
        const bool locking = path == "card/lock";
        const char* key = locking ? "lock" : "unlock";
        const std::string id = params.is_object() && params.contains(key) ? cardId(params[key]) : std::string();
        if (id.empty()) return ListRefusal{"CARD_INVALID", "参数错误"};
        // Recorded without looking the card up. The payload goes back as it came, and the change
        // shows in the next list.
        locks[id] = locking;
        return payload;
    }

    const int type = textNumber(params, "type");
    if (textNumber(params, "page") < 1 || type < 0 || type > 5) return badPage();
    if (path == "list/eatlist" && textNumber(params, "select_id") < 0) return badPage();

    // Picker lists draw on the shared `cards`, while the main list draws on its own payload. For a
    // picker, the payload still supplies the page size and the "experience_first" mark.
    std::vector<nlohmann::json> picked = pickByType(zoneCardsLocked(zone, picker ? cards : payload), type);
    // A feed list whose fixture says "experience_first" leads with the
    // experience cards, in their order (the tutorial's feeding takes the first).
    if (path == "list/eatlist" && entryFigure(payload, "experience_first") > 0) {
        // This has to come before paging, or the experience cards could land on a later page. Both
        // groups keep their order: static ids 12, 993, 40, 992 become 993, 992, 12, 40.
        std::stable_partition(picked.begin(), picked.end(), [](const nlohmann::json& entry) {
            const long long id = entryFigure(entry, "f_system_card_id");
            return id >= kFirstExperienceCard && id <= kLastExperienceCard;
        });
    }
    return pageOf(std::move(picked), params, perPageOf(payload));
}

}  // namespace devserver
