// The one parser of outside JSON text: the values it reads, and the nesting
// it refuses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "game/foundation/json/JsonPack.h"

namespace {

using nlohmann::json;

// Arrays nested `depth` deep around `inner`: "[[inner]]" for 2.
std::string nested(int depth, const std::string& inner = "") {
    // `depth` must not be negative: the cast would turn it into a huge size and the string
    // constructor would throw.
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// Objects nested `depth` deep: {"a":{"a":{}}} for 3.
std::string nestedObjects(int depth) {
    std::string text;
    // The innermost "{}" is a level of its own, so the loops start at 1: a depth of 3 adds two
    // wrappers around it.
    for (int i = 1; i < depth; ++i) text += "{\"a\":";
    text += "{}";
    for (int i = 1; i < depth; ++i) text += "}";
    return text;
}

// Many sibling arrays in one: [[],[],...] (level 2 however many there are).
std::string wide(int count) {
    std::string text = "[";
    // The comma goes before each array but the first, since a trailing one would make the text
    // invalid JSON.
    for (int i = 0; i < count; ++i) text += i ? ",[]" : "[]";
    return text + "]";
}

TEST(JsonParse, ReadsWhatTheStandardParserReads) {
    const char* texts[] = {
        R"({"r": 1, "m": "银两不足", "c": "", "d": "YWJj"})",
        R"([{"f_id": 1, "f_drop": [{"f_id": 12, "f_type": 4}], "f_nick": null}, {"f_id": "2"}])",
        R"({"a": [1, -2, 3.5, 18446744073709551615, true, false, {}, []], "a": "last key wins"})",
        R"("bare text")",
        "7",
        " [ ] ",
    };
    // The library's own parser is the yardstick, also for the repeated key "a" and for
    // 18446744073709551615, the largest unsigned 64-bit number.
    for (const char* text : texts) EXPECT_EQ(ztParseJSON(text), json::parse(text)) << text;
}

TEST(JsonParse, RefusesTextThatIsNotOneJSONValue) {
    const char* texts[] = {"", "null", "{\"a\": ", "[1, 2", "[1] [2]", "{'a': 1}", "<html>502</html>", "[1,]"};
    // Refusal is reported as a null value, so the valid text "null" ends the same way as broken
    // text and a caller cannot tell them apart.
    for (const char* text : texts) EXPECT_TRUE(ztParseJSON(text).is_null()) << text;
}

TEST(JsonParse, RefusesNestingPastTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    // The enclosing object counts as a level, so kZtJsonMaxDepth arrays under "x" are one too
    // many. The rows with fixed sizes hold only while the limit is at least 2 and below 10000.
    const Case cases[] = {
        {"arrays at the limit", nested(kZtJsonMaxDepth, "1"), true},
        {"arrays one past the limit", nested(kZtJsonMaxDepth + 1, "1"), false},
        {"objects at the limit", nestedObjects(kZtJsonMaxDepth), true},
        {"objects one past the limit", nestedObjects(kZtJsonMaxDepth + 1), false},
        {"a deep member of a reply", "{\"r\": 1, \"x\": " + nested(kZtJsonMaxDepth) + "}", false},
        {"ten thousand deep (20 KB)", nested(10000), false},
        {"ten thousand deep, cut short", std::string(10000, '['), false},
        {"brackets inside text do not count", "[\"" + std::string(1000, '[') + "\"]", true},
        {"many closed arrays side by side", wide(10000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json value = ztParseJSON(c.text);
        EXPECT_EQ(!value.is_null(), c.read);
        // The library's parser is asked only about accepted texts; on the one cut short it would
        // throw.
        if (c.read) {
            EXPECT_EQ(value, json::parse(c.text));
        }
    }
}

}  // namespace
