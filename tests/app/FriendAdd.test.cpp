// Friend requests, the search by public id and a revenge, as a player makes
// them, one headless run of the client per phone screen against the stand-in
// server: home, the bottom bar's friends button, the add tab with the
// requests waiting and the player's own id, one request accepted, an id typed
// into the search field and searched, a friend request to the player found;
// then the enemies tab, the avenge button of the first enemy, the line-up of
// a revenge, the battle won and its result, and back on the enemy list, where
// the avenged enemy is gone. The scene trees, the server's request log and
// the screenshots of every mark are checked; the screenshots are kept for a
// person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// Each list comes under the wait overlay: the steps wait 1.5 s. The battle of
// the fixture's script lasts about 20 s; the result's numbers roll for 2.5 s.
std::string friendAddScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainBottomFriendOff\nwait 1.5\nmark friends\nwait 0.1\n";
    script += "tapFrame FriendNavAddOff\nwait 1.5\nmark requests\nwait 0.1\n";
    // The accept button of the request drawn on top (the last).
    script += "tapFrame ButtonFriendYesOff\nwait 1.5\nmark accepted\nwait 0.1\n";
    script += "tapFrame FriendSearchInput\ntext 12345\nwait 0.3\nmark typed\n";
    script += "tapFrame FriendSearcherOff\nwait 1.5\nmark found\nwait 0.1\n";
    script += "tapFrame ButtonAddFriendOff\nwait 1.5\nmark requested\nwait 0.1\n";
    // The revenge.
    script += "tapFrame FriendNavEnemyOff\nwait 1.5\nmark enemies\nwait 0.1\n";
    script += "tapFrame ButtonAvengeOff\nwait 1.5\nmark lineup\nwait 0.1\n";
    script += "tapFrame PveLineUpStartButtonOff\nwait 2.0\nmark battle\nwait 0.1\n";
    script += "wait 40\nmark result\nwait 0.1\n";
    script += "tapFrame FightEndBtnYesOff\nwait 1.5\nmark back\nwait 0.1\n";
    return script;
}

class FriendAddRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FriendAddRunTest, RequestsAcceptedAPlayerFoundAndAnEnemyAvenged) {
    const std::string device = GetParam();
    // A level 16 player whose ladder fights on stage backgrounds.
    prepare({"pvp_fighter"});
    const ClientRun result = run(friendAddScript(), device);
    keepShots("friend-add-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    const struct {
        const char* mark;
        const char* className;
        bool shown;
    } screens[] = {
        {"friends", "FriendLayer", true},  {"requests", "FriendAddLayer", true}, {"requests", "NotBuiltLayer", false},
        {"found", "FriendAddLayer", true}, {"enemies", "EnemyLayer", true},      {"enemies", "NotBuiltLayer", false},
        {"lineup", "LineUpLayer", true},   {"battle", "FightLayer", true},       {"result", "PvpEndLayer", true},
        {"back", "EnemyLayer", true},      {"back", "PvpListLayer", false},      {"back", "PvpEndLayer", false},
    };
    for (const auto& screen : screens) {
        EXPECT_EQ(shows(screen.mark, screen.className), screen.shown)
            << screen.mark << " " << screen.className << ": " << tree(screen.mark).dump(1);
    }

    // The requests under the add bar with the player's own id; one accepted.
    EXPECT_TRUE(showsIn("requests", "FriendNavBar", "你的ID: 88888")) << tree("requests").dump(1);
    for (const char* nick : {"哪吒", "杨戬", "雷震子"})
        EXPECT_TRUE(showsIn("requests", "FriendAddLayer", nick)) << nick;
    EXPECT_EQ(keysOf("friend/add", {"friend_id", "add"}),
              (std::vector<nlohmann::json>{{{"friend_id", "20603"}, {"add", "1"}}}));
    EXPECT_FALSE(showsIn("accepted", "FriendAddLayer", "雷震子")) << tree("accepted").dump(1);
    EXPECT_TRUE(showsIn("accepted", "FriendAddLayer", "哪吒"));
    const auto relists = requestsOf("friend/relist");
    ASSERT_EQ(relists.size(), 2u) << "the add tab, then the reload after the accept";
    EXPECT_EQ(keysOf("friend/relist", {"page", "pages", "rows", "type"})[0],
              (nlohmann::json{{"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}}));

    // The id typed through the field, searched, and a request to the player found.
    EXPECT_TRUE(showsIn("typed", "FriendNavBar", "12345")) << tree("typed").dump(1);
    EXPECT_EQ(keysOf("friend/search", {"url_id"}), (std::vector<nlohmann::json>{{{"url_id", "12345"}}}));
    EXPECT_TRUE(showsIn("found", "FriendAddLayer", "黄天化")) << tree("found").dump(1);
    EXPECT_EQ(keysOf("friend/request", {"friend_id"}), (std::vector<nlohmann::json>{{{"friend_id", "20417"}}}));
    EXPECT_TRUE(showsIn("requested", "FriendAddLayer", "黄天化")) << "a request changes nothing on screen";

    // The enemies; the one drawn on top (the last) avenged through the fight check, the line-up and a PvP fight.
    EXPECT_TRUE(showsIn("enemies", "FriendNavBar", "宿敌: 3")) << tree("enemies").dump(1);
    EXPECT_TRUE(showsIn("enemies", "EnemyLayer", "黄天化"));
    EXPECT_TRUE(showsIn("enemies", "EnemyLayer", "12-14击败你"));
    EXPECT_EQ(keysOf("pvp/enemy", {"page", "rows", "type"})[0],
              (nlohmann::json{{"page", "1"}, {"rows", "0"}, {"type", "0"}}));
    EXPECT_EQ(requestsOf("BeforeFight/checkpvp").size(), 1u);
    EXPECT_EQ(keysOf("pk/do", {"type", "pk_uid"}), (std::vector<nlohmann::json>{{{"type", "4"}, {"pk_uid", "20417"}}}));
    EXPECT_TRUE(requestsOf("pvp/players").empty()) << "the ladder is not on the way";
    EXPECT_TRUE(showsIn("result", "PvpEndLayer", "Lv18 黄天化")) << tree("result").dump(1);
    EXPECT_TRUE(showsIn("result", "PvpEndLayer", "第118名")) << "the avenged enemy's place taken";

    // Back on the enemy list: the avenged enemy is gone.
    ASSERT_EQ(requestsOf("pvp/enemy").size(), 2u);
    EXPECT_TRUE(showsIn("back", "FriendNavBar", "宿敌: 2")) << tree("back").dump(1);
    EXPECT_FALSE(showsIn("back", "EnemyLayer", "黄天化"));
    EXPECT_TRUE(showsIn("back", "EnemyLayer", "碧霄"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FriendAddRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
