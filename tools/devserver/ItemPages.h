#pragma once
// The item pickers' and the reincarnation picker's lists, page by page, as
// the stand-in server answers "weapon/list", "zhenfa/list", "skill/list",
// "list/itemList", "list/eatweaponlist", "list/eatzhenfalist",
// "list/rebornList" and the bag's item sets "item/list". Each path's fixture
// is either the list itself, {"per_page": N, "entries": [entry...]}, or names
// another path's fixture to list: {"from": path, "entries_key": key (default "entries"), "per_page": N
// (default the other's), "leave_out": {"param": p, "key": k}}. With
// "leave_out", the entry whose k equals the call's p (the item being
// strengthened) is not listed. The entries keep the fixture's order; "type"
// is not read. The paging is the one every list call shares (Paging.h).
//
// Stateless; safe from the server's connection threads.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "tools/devserver/Paging.h"

namespace devserver {

class ItemPages {
public:
    using FixtureOf = std::function<std::optional<nlohmann::json>(const std::string& path)>;

    // Whether the path is one this answers.
    static bool handles(const std::string& path);
    // The page the call asks for of the path's fixture (`fixture`), or the refusal.
    static std::variant<nlohmann::json, ListRefusal> answer(const nlohmann::json& params, const nlohmann::json& fixture,
                                                            const FixtureOf& fixtureOf);
};

}  // namespace devserver
