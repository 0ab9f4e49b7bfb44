// The stand-in server's card locks: "card/lock" and "card/unlock" change what
// later "list/list" pages show of the card, per zone, until /__reset; a call
// without a card id is refused.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

class CardLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    // The refusal's code ("c"), or "" with the payload of an accepted call.
    std::string codeOf(const std::string& zone, const std::string& path, nlohmann::json params,
                       nlohmann::json* payload = nullptr) {
        return zoneCallCode(server, key, zone, path, std::move(params), payload);
    }
    // The "f_lock" page 1 shows for each of the first three cards ("-" when it has none).
    std::string locksShown(const std::string& zone) {
        nlohmann::json page;
        EXPECT_EQ(codeOf(zone, "list/list", {{"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}}, &page), "");
        std::string shown;
        for (int i = 0; i < 3; ++i) shown += page["list"][i].value("f_lock", std::string("-"));
        return shown;
    }

    DevServer server;
    std::string key;
};

TEST_F(CardLocksTest, LocksShowOnLaterPagesOfTheirZoneUntilReset) {
    EXPECT_EQ(locksShown("s1"), "001") << "the fixture's own locks";
    struct Step {
        const char* path;
        nlohmann::json params;
        const char* code;
        const char* shown;  // the first three cards of zone s1 afterwards
    };
    const Step steps[] = {
        {"card/lock", {{"lock", "10000501"}}, "", "101"},
        {"card/lock", {{"lock", 10000502}}, "", "111"},  // a number as well as text
        {"card/unlock", {{"unlock", "10000503"}}, "", "110"},
        {"card/unlock", {{"unlock", "10000503"}}, "", "110"},
        {"card/lock", {{"lock", "999"}}, "", "110"},  // a card of no page
        {"card/lock", {{"lock", "1000050x"}}, "CARD_INVALID", "110"},
        {"card/unlock", {{"lock", "10000501"}}, "CARD_INVALID", "110"},  // the wrong key
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path + (" " + step.params.dump()));
        EXPECT_EQ(codeOf("s1", step.path, step.params), step.code);
        EXPECT_EQ(locksShown("s1"), step.shown);
    }
    // A sort shows the same locks.
    nlohmann::json blue;
    ASSERT_EQ(codeOf("s1", "list/list", {{"page", "1"}, {"type", "3"}}, &blue), "");
    EXPECT_EQ(blue["list"][1].value("f_player_card_id", ""), "10000502");
    EXPECT_EQ(blue["list"][1].value("f_lock", ""), "1");

    EXPECT_EQ(locksShown("s2"), "001") << "each zone keeps its own";
    server.reset();
    EXPECT_EQ(locksShown("s1"), "001");
}

}  // namespace
