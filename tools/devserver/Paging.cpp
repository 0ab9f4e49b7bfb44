/*
 * Cuts a list to the page a call asks for and reads figures out of loosely typed JSON. The readers
 * return a fallback, -1 or 0, instead of throwing on missing or malformed values, and pageOf turns
 * such a fallback into a refusal.
 */
#include "tools/devserver/Paging.h"

#include <algorithm>

namespace devserver {

namespace {

// True for empty text as well, so callers test for that first.
bool allDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ListRefusal badPage() { return ListRefusal{"LIST_BAD_PAGE", "参数错误"}; }

int textNumber(const nlohmann::json& params, const char* key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) return -1;
    const std::string text = params[key].get<std::string>();
    // Nine digits at most keep std::stoi within int.
    if (text.empty() || text.size() > 9 || !allDigits(text)) return -1;
    return std::stoi(text);
}

long long entryFigure(const nlohmann::json& entry, const char* key) {
    const nlohmann::json value = entry.is_object() ? entry.value(key, nlohmann::json()) : nlohmann::json();
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Eighteen digits always fit long long. Text with a sign is no figure and gives 0.
        if (!text.empty() && text.size() <= 18 && allDigits(text)) return std::stoll(text);
    }
    return 0;
}

long long perPageOf(const nlohmann::json& fixture) {
    return fixture.is_object() ? std::max(1LL, entryFigure(fixture, "per_page")) : 1;
}

std::variant<nlohmann::json, ListRefusal> pageOf(const std::vector<nlohmann::json>& entries,
                                                 const nlohmann::json& params, long long perPage) {
    const int page = textNumber(params, "page");
    if (page < 1) return badPage();
    perPage = std::max(1LL, perPage);
    const auto total = static_cast<long long>(entries.size());
    // Rounds up: 11 entries at 5 a page give (11 + 4) / 5 = 3 pages.
    const long long pages = (total + perPage - 1) / perPage;

    nlohmann::json list = nlohmann::json::array();
    // Widened before multiplying, since a page number may have nine digits.
    const long long first = (static_cast<long long>(page) - 1) * perPage;
    for (long long i = first; i < total && i < first + perPage; ++i) {
        list.push_back(entries[static_cast<std::size_t>(i)]);
    }
    return nlohmann::json{{"list", std::move(list)}, {"pages", pages}, {"total", total}};
}

}  // namespace devserver
