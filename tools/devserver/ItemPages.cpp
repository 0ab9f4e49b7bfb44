/*
 * Builds one page of a list out of fixtures. answer finds the object that holds the entries (the
 * path's own fixture or the one it names), filters those entries into a vector and hands that to
 * pageOf. Nothing is kept between calls.
 */
#include "tools/devserver/ItemPages.h"

#include <array>
#include <vector>

namespace devserver {

namespace {

constexpr std::array<const char*, 8> kItemPagePaths = {"weapon/list",        "zhenfa/list",         "skill/list",
                                               "list/itemList",      "list/eatweaponlist",  "list/eatzhenfalist",
                                               "list/rebornList",    "item/list"};

// An id as a call or an entry writes it (text or a number); "" for none.
std::string idText(const nlohmann::json& value) {
    // Numbers become decimal text, so an id of 12 in an entry matches "12" in a call.
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_string()) return value.get<std::string>();
    return {};
}

}  // namespace

bool ItemPages::handles(const std::string& path) {
    for (const char* known : kItemPagePaths) {
        if (path == known) return true;
    }
    return false;
}

std::variant<nlohmann::json, ListRefusal> ItemPages::answer(const nlohmann::json& params,
                                                            const nlohmann::json& fixture,
                                                            const FixtureOf& fixtureOf) {
    const nlohmann::json own = fixture.is_object() ? fixture : nlohmann::json::object();
    nlohmann::json source = own;
    if (own.contains("from") && own["from"].is_string()) {
        // A named fixture that is missing or not an object counts as an empty one, which leads to
        // an empty list rather than an error.
        source = fixtureOf(own["from"].get<std::string>()).value_or(nlohmann::json::object());
        if (!source.is_object()) source = nlohmann::json::object();
    }
    const std::string key = own.value("entries_key", std::string("entries"));
    const long long perPage = perPageOf(own.contains("per_page") ? own : source);

    std::string param;
    std::string leftOutKey;
    if (own.contains("leave_out") && own["leave_out"].is_object()) {
        const nlohmann::json& leaveOut = own["leave_out"];
        param = leaveOut.value("param", std::string());
        leftOutKey = leaveOut.value("key", std::string());
    }
    // Stays empty when there is no rule or the call lacks the parameter; nothing is left out then.
    const std::string leftOut =
        !param.empty() && params.is_object() && params.contains(param) ? idText(params[param]) : std::string();

    std::vector<nlohmann::json> entries;
    if (source.contains(key) && source[key].is_array()) {
        for (const nlohmann::json& entry : source[key]) {
            if (!entry.is_object()) continue;
            // Without the test for an empty leftOut, entries lacking the key would compare equal
            // to it ("" on both sides) and vanish from the list.
            if (!leftOut.empty() && idText(entry.value(leftOutKey, nlohmann::json())) == leftOut) continue;
            entries.push_back(entry);
        }
    }
    // Paging comes after the filtering, so a left-out entry leaves no gap in its page.
    return pageOf(entries, params, perPage);
}

}  // namespace devserver
