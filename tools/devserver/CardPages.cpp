#include "tools/devserver/CardPages.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace devserver {

namespace {

constexpr const char* kListPath = "list/list";

// A card id as the list and the lock calls write it (text or a number); "" for none.
std::string cardId(const nlohmann::json& value) {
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

void CardPages::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    locks_.clear();
}

std::variant<nlohmann::json, ListRefusal> CardPages::answer(const std::string& zone, const std::string& path,
                                                            const nlohmann::json& params, nlohmann::json payload,
                                                            const nlohmann::json& cards) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::map<std::string, bool>& locks = locks_[zone];
    const bool picker = isPickerList(path);
    if (path != kListPath && !picker) {
        const bool locking = path == "card/lock";
        const char* key = locking ? "lock" : "unlock";
        const std::string id = params.is_object() && params.contains(key) ? cardId(params[key]) : std::string();
        if (id.empty()) return ListRefusal{"CARD_INVALID", "参数错误"};
        locks[id] = locking;
        return payload;
    }

    const int type = textNumber(params, "type");
    if (textNumber(params, "page") < 1 || type < 0 || type > 5) return badPage();
    if (path == "list/eatlist" && textNumber(params, "select_id") < 0) return badPage();

    std::vector<nlohmann::json> picked;
    for (nlohmann::json& entry : cardsOf(picker ? cards : payload)) {
        if (type >= 1 && type <= 4 && entryFigure(entry, "f_star") != type) continue;
        const auto kept = locks.find(cardId(entry.value("f_player_card_id", nlohmann::json())));
        if (kept != locks.end()) entry["f_lock"] = kept->second ? "1" : "0";
        picked.push_back(std::move(entry));
    }
    if (type == 5) {
        std::stable_sort(picked.begin(), picked.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return entryFigure(a, "f_time") > entryFigure(b, "f_time");
        });
    }
    return pageOf(picked, params, perPageOf(payload));
}

}  // namespace devserver
