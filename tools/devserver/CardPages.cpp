#include "tools/devserver/CardPages.h"

#include <algorithm>
#include <vector>

namespace devserver {

namespace {

constexpr const char* kListPath = "list/list";

// A whole number of 1 to 9 digits written as text, or -1.
int decimal(const nlohmann::json& params, const char* key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) return -1;
    const std::string text = params[key].get<std::string>();
    if (text.empty() || text.size() > 9) return -1;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(text);
}

// A figure of a fixture entry: a number or decimal text; 0 otherwise.
long long figure(const nlohmann::json& entry, const char* key) {
    const nlohmann::json value = entry.value(key, nlohmann::json());
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.size() <= 18 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::stoll(text);
        }
    }
    return 0;
}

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

bool CardPages::handles(const std::string& path) {
    return path == kListPath || path == "card/lock" || path == "card/unlock";
}

void CardPages::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    locks_.clear();
}

std::variant<nlohmann::json, ListRefusal> CardPages::answer(const std::string& zone, const std::string& path,
                                                            const nlohmann::json& params, nlohmann::json payload) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::map<std::string, bool>& locks = locks_[zone];
    if (path != kListPath) {
        const bool locking = path == "card/lock";
        const char* key = locking ? "lock" : "unlock";
        const std::string id = params.is_object() && params.contains(key) ? cardId(params[key]) : std::string();
        if (id.empty()) return ListRefusal{"CARD_INVALID", "参数错误"};
        locks[id] = locking;
        return payload;
    }

    const int page = decimal(params, "page");
    const int type = decimal(params, "type");
    if (page < 1 || type < 0 || type > 5) return ListRefusal{"LIST_BAD_PAGE", "参数错误"};

    std::vector<nlohmann::json> cards;
    for (nlohmann::json& entry : cardsOf(payload)) {
        if (type >= 1 && type <= 4 && figure(entry, "f_star") != type) continue;
        const auto kept = locks.find(cardId(entry.value("f_player_card_id", nlohmann::json())));
        if (kept != locks.end()) entry["f_lock"] = kept->second ? "1" : "0";
        cards.push_back(std::move(entry));
    }
    if (type == 5) {
        std::stable_sort(cards.begin(), cards.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            return figure(a, "f_time") > figure(b, "f_time");
        });
    }
    const long long perPage = payload.is_object() ? std::max(1LL, figure(payload, "per_page")) : 1;
    const auto total = static_cast<long long>(cards.size());
    const long long pages = (total + perPage - 1) / perPage;

    nlohmann::json list = nlohmann::json::array();
    const long long first = (static_cast<long long>(page) - 1) * perPage;
    for (long long i = first; i < total && i < first + perPage; ++i) list.push_back(cards[static_cast<std::size_t>(i)]);
    return nlohmann::json{{"list", std::move(list)}, {"pages", pages}, {"total", total}};
}

}  // namespace devserver
