// The stand-in server's book of tasks and events: task claims (the silver
// and premium currency they bring, each task once, none in progress), a
// catch that waits to be eaten before the next and the wait on the server's
// clock, and the worship's day and run with the prizes of a complete run.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DevServer.h"
#include "tests/tools/devserver/ZoneCall.h"

namespace {

// Plays a zone's tasks, fishing and worship through as short sequences of calls, checking at each
// stage both the reply and what a later call reports. The tests have a fixture object and server
// of their own, and all calls go to zone s1, so a test starts from the fixture's state and builds
// on its own earlier calls. Moving a call within a test therefore changes which refusal or count
// the next one should give.
class EventsBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        key = server.settings().value("desKey", std::string());
    }
    std::string codeOf(const std::string& path, const nlohmann::json& params, nlohmann::json* payload = nullptr) {
        return zoneCallCode(server, key, "s1", path, params, payload);
    }

    DevServer server;
    std::string key;
};

TEST_F(EventsBookTest, ACompletedTaskIsClaimedOnceWithItsAward) {
    // Text that is no valid id is told apart from a well-formed id with no task behind it, such as
    // 99, which gets TASK_NONE.
    for (const char* bad : {"", "x1", "-1"}) EXPECT_EQ(codeOf("task/prize", {{"prize", bad}}), "PARAM_INVALID") << bad;
    EXPECT_EQ(codeOf("task/prize", {{"prize", "4"}}), "TASK_UNDONE");
    EXPECT_EQ(codeOf("task/prize", {{"prize", "99"}}), "TASK_NONE");
    nlohmann::json claimed;
    ASSERT_EQ(codeOf("task/prize", {{"prize", "1"}}, &claimed), "");
    EXPECT_EQ(claimed["f_type"], "8");
    // 12000 + 5000 = 17000: the reply carries the new balance, not the amount awarded.
    EXPECT_EQ(claimed["f_gold"], "17000") << "the login's 12000 and the award";
    EXPECT_EQ(claimed["f_money"], "50");
    EXPECT_FALSE(claimed.contains("prizes"));
    EXPECT_EQ(codeOf("task/prize", {{"prize", "1"}}), "TASK_NONE") << "once";
    nlohmann::json list;
    ASSERT_EQ(codeOf("task/list", nlohmann::json::object(), &list), "");
    // The size is asserted before indexing, so a short list stops the test here. The claimed task
    // 1 has left the list, and the unfinished task 4 now heads it.
    ASSERT_EQ(list["list"].size(), 4u);
    EXPECT_EQ(list["list"][0]["f_id"], "4");
}

TEST_F(EventsBookTest, ACatchWaitsToBeDealtWithAndTheNextHookWaitsOnTheClock) {
    nlohmann::json info;
    ASSERT_EQ(codeOf("activity/FishInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_open_time"], "0");
    EXPECT_EQ(info["f_count"], "0");
    // Reads "1" before anything was caught too, so it means that no catch is pending, not that one
    // was eaten.
    EXPECT_EQ(info["f_is_deal"], "1");
    nlohmann::json fish;
    ASSERT_EQ(codeOf("activity/Fish", nlohmann::json::object(), &fish), "");
    EXPECT_EQ(fish["f_fish"], "1");
    EXPECT_EQ(fish["f_get_energy"], "10");
    EXPECT_EQ(fish["f_open_time"], "3725");
    EXPECT_EQ(fish["f_rest_time"], "900");
    // The wait of 3725 seconds is running as well, so this code shows that the pending catch is
    // checked before the clock.
    EXPECT_EQ(codeOf("activity/Fish", nlohmann::json::object()), "FISH_PENDING");

    ASSERT_EQ(codeOf("activity/FishInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_is_deal"], "0");
    EXPECT_EQ(info["f_fish"], "1");
    // One second may tick over between the two calls, so 899 is as good as 900; the same goes for
    // the open time below.
    EXPECT_TRUE(info["f_rest_time"] == "900" || info["f_rest_time"] == "899") << info.dump();
    EXPECT_EQ(info["f_count"], "1");
    EXPECT_TRUE(info["f_open_time"] == "3725" || info["f_open_time"] == "3724") << info.dump();

    EXPECT_EQ(codeOf("activity/eatfish", nlohmann::json::object()), "");
    EXPECT_EQ(codeOf("activity/eatfish", nlohmann::json::object()), "FISH_DEALT") << "once";
    ASSERT_EQ(codeOf("activity/FishInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_is_deal"], "1");
    EXPECT_EQ(info["f_rest_time"], "0");
    // Eating the catch clears its rest time but not the wait for the next hook, so the refusal
    // changes from FISH_PENDING to FISH_WAIT.
    EXPECT_EQ(codeOf("activity/Fish", nlohmann::json::object()), "FISH_WAIT");
}

TEST_F(EventsBookTest, AVisitADayAndTheRunsPrizes) {
    nlohmann::json info;
    ASSERT_EQ(codeOf("activity/NvwaInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_count"], "0");
    EXPECT_EQ(info["f_limit_count"], "1");
    EXPECT_EQ(info["f_times"], "2");
    EXPECT_EQ(info["f_need_count"], "3");
    nlohmann::json visit;
    ASSERT_EQ(codeOf("activity/Nvwa", nlohmann::json::object(), &visit), "");
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. The whole object is compared, so an added key would fail too. This visit takes the
    // run from 2 to 3 of 3, which is why prizes come with it.
    EXPECT_EQ(visit["visit"], (nlohmann::json{{"f_times", "3"}, {"f_need_count", "3"}}));
    ASSERT_EQ(visit["list"].size(), 2u);
    EXPECT_EQ(visit["list"][0]["f_type"], "3");
    EXPECT_EQ(codeOf("activity/Nvwa", nlohmann::json::object()), "NVWA_DONE");
    ASSERT_EQ(codeOf("activity/NvwaInfo", nlohmann::json::object(), &info), "");
    EXPECT_EQ(info["f_count"], "1");
    // The visit's own reply still showed 3; only a later call sees the run back at 0, while the
    // day's count stays at its limit of 1.
    EXPECT_EQ(info["f_times"], "0") << "the run begins again";
}

}  // namespace
