#pragma once
// The paging every list call of the stand-in server shares: the entries a
// call picked, cut to the page its "page" asks for. The reply is {"list": the
// entries of that page (from 1; a page past the last is empty), "pages": the
// number of pages (0 for no entry), "total": the number of entries}. A "page"
// that is no whole number from 1 is refused with "LIST_BAD_PAGE".
//
// Also the small readers of call parameters and fixture entries the list
// calls share.

#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

namespace devserver {

struct ListRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

// The refusal of a list call whose page or pick is not one it knows.
ListRefusal badPage();

// A whole number of 1 to 9 digits written as text under the key of the call's
// parameters, or -1.
int textNumber(const nlohmann::json& params, const char* key);

// A figure of a fixture entry: a number or decimal text; 0 otherwise.
long long entryFigure(const nlohmann::json& entry, const char* key);

// The page size a list fixture names ("per_page"; at least 1).
long long perPageOf(const nlohmann::json& fixture);

// The page the call's "page" asks for of the entries, perPage entries a page
// (at least 1), or the refusal.
std::variant<nlohmann::json, ListRefusal> pageOf(const std::vector<nlohmann::json>& entries,
                                                 const nlohmann::json& params, long long perPage);

}  // namespace devserver
