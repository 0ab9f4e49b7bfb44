// The reading of a player's figure from a reply: what counts as a figure, and
// what leaves the kept figure as it is (nothing read).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <optional>

#include "game/foundation/json/JsonFigure.h"

namespace {

using json = nlohmann::json;

// One row of the table. `reply` is the whole reply and not just the member, so a row can leave
// "f_gold" out or be no object at all; an empty `figure` means nothing is read, which differs from
// a figure of 0.
struct FigureCase {
    const char* what;
    json reply;
    std::optional<int> figure;
};

}  // namespace

TEST(JsonFigure, ANumberOrATextThatStartsWithOneIsAFigureAndAnythingElseIsNone) {
    // Lists are spelled with json::array because nlohmann turns a brace list made only of pairs
    // that begin with a string into an object.
    const FigureCase cases[] = {
        {"a number", {{"f_gold", 12000}}, 12000},
        {"its text", {{"f_gold", "12000"}}, 12000},
        {"zero is a figure", {{"f_gold", "0"}}, 0},
        {"a negative text", {{"f_gold", "-5"}}, -5},
        {"blanks and a plus before it", {{"f_gold", " +7"}}, 7},
        {"the leading number of a text", {{"f_gold", "12abc"}}, 12},
        {"a real, truncated", {{"f_gold", 1999.9}}, 1999},
        {"past the int range, clamped", {{"f_gold", 99999999999LL}}, INT_MAX},
        {"a text past the range, clamped", {{"f_gold", "-99999999999"}}, INT_MIN},
        {"missing", {{"f_money", 50}}, std::nullopt},
        {"null", {{"f_gold", nullptr}}, std::nullopt},
        {"an empty text", {{"f_gold", ""}}, std::nullopt},
        {"a text without a number", {{"f_gold", "abc"}}, std::nullopt},
        {"a sign alone", {{"f_gold", "-"}}, std::nullopt},
        {"a text with the number after a word", {{"f_gold", "x12"}}, std::nullopt},
        {"true", {{"f_gold", true}}, std::nullopt},
        {"false", {{"f_gold", false}}, std::nullopt},
        {"an object", {{"f_gold", {{"n", 1}}}}, std::nullopt},
        {"a list", {{"f_gold", json::array({12000})}}, std::nullopt},
        {"a reply that is no object", json::array({{{"f_gold", 12000}}}), std::nullopt},
        {"a null reply", nullptr, std::nullopt},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ztJsonFigureOf(c.reply, "f_gold"), c.figure) << c.reply.dump();
        // The second reader takes the member itself, so rows without one are left out. The guard
        // must come first: on a const json, operator[] throws for a value that is no object and
        // has undefined behaviour for a missing key.
        if (c.reply.is_object() && c.reply.contains("f_gold")) {
            EXPECT_EQ(ztJsonFigure(c.reply["f_gold"]), c.figure);
        }
    }
}
