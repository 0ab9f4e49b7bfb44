// Role choice against the stand-in server: the carousel's start, turns and
// drags, the random nick, and "player/tbcreate" with what the server checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/labels/ZTTextInput.h"
#include "game/entry/BeginLayer.h"
#include "game/entry/EntryScreens.h"
#include "game/entry/RegSelCampLayer.h"
#include "game/entry/RegSelRoleLayer.h"
#include "tests/support/ScreenFixture.h"
#include "tests/game/foundation/DbTestFiles.h"

namespace {

using nlohmann::json;

// Plays the role choice screen from its first figure to the created player. The layer keeps the
// card records and the figure sprites in parallel lists whose index 1 is the centre, and KWUC's
// cacheString follows the centre card, which is the one sent to "player/tbcreate". A good reply
// brings new keys and the story scene, while a refused or unusable one leaves the screen and the
// old keys in place. KWUC and the databases are shared, so cases put back the values they compare
// against.
class RoleTest : public ScreenTest {
protected:
    // The overlays are recorded; the hand-overs too.
    RoleTest() { options_.recordOverlays = true; }
    RegSelRoleLayer* start(int camp) {
        // Must come before the scene is built, because the camp decides the cards: 1 gives cards 1
        // to 3, and 2 gives cards 4 to 6.
        KWUC::sharedKWUC()->setUserCamp(camp);
        // The role choice follows camp choice, which brought the creation sheets.
        EXPECT_TRUE(RootLayer::loadArt(handOverArt(HandOver::CampChoice)));
        show(RegSelRoleLayer::scene());
        RegSelRoleLayer* role = running<RegSelRoleLayer>();
        EXPECT_NE(role, nullptr);
        return role;
    }
    // The cards of the carousel, left to right.
    static std::vector<std::string> order(const RegSelRoleLayer* role) {
        std::vector<std::string> cards;
        // A record without a cardid becomes an empty entry, so it shows up as a wrong order and
        // not as a shorter list.
        for (const json& record : role->regSelRoleDictItem()) cards.push_back(record.value("cardid", ""));
        return cards;
    }
    // The buttons, tapped where they are drawn.
    void pressLeft() { tapOn("RegSelRoleBtnLeftOff"); }
    void pressRight() { tapOn("RegSelRoleBtnRightOff"); }
    void pressConfirm() { tapOn("RegSelRoleBtnConfirmOff"); }
    // A drag from the centre figure's centre, dx points sideways, in three moves.
    void drag(RegSelRoleLayer* role, float dx) {
        const CGPoint from = centreOf(role->regSelRoleItem()[1].get());
        began(1, from);
        stepFrames(1);
        for (int i = 1; i <= 3; ++i) {
            // With dx 40 the moves reach 13.3, 26.7 and 40 points, so only the last one passes
            // thirty. With dx -200 the first already reaches 66.7, and the two after it try for
            // further turns.
            moved(1, CGPointMake(from.x + dx * static_cast<float>(i) / 3, from.y));
            stepFrames(1);
        }
        // Ends where the last move stopped, so the release adds no distance of its own.
        ended(1, CGPointMake(from.x + dx, from.y));
        stepFrames(1);
    }
    // The game database replaced by one whose nick tables are empty.
    void useEmptyNickTables() {
        // The connection is closed before its file is removed, so the next query has to open the
        // new file and cannot go on reading the old one.
        SqlMan::sharedSqlMan()->closeMyDB(true);
        std::filesystem::remove(platform::cachesFolder() / Settings::shared().dbName);
        // The tables exist but hold no rows, so the nick queries find nothing instead of failing
        // on a missing table. The file is written with the game's own key, since the game opens it
        // as an encrypted database.
        dbtest::writeCipherDb(platform::cachesFolder() / Settings::shared().dbName, Settings::shared().desKey,
                              "CREATE TABLE t_first_nick (f_name TEXT NOT NULL DEFAULT '');"
                              "CREATE TABLE t_middle_nick (f_name TEXT NOT NULL DEFAULT '');"
                              "CREATE TABLE t_last_nick (f_name TEXT NOT NULL DEFAULT '');");
    }
};

TEST_F(RoleTest, StartsWithTheSecondRoleAndARandomNickAndConfirmingCreatesThePlayer) {
    struct Case {
        int camp;
        std::vector<std::string> order;
        const char* name;
        int story;
    };
    const Case cases[] = {{1, {"1", "2", "3"}, "RegSelRoleNameZ2", 1}, {2, {"4", "5", "6"}, "RegSelRoleNameS2", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camp);
        server().reset();
        // The first pass leaves a new key and needTeach 1 behind. Without these two lines the
        // checks for a changed key and a switched-on tutorial would pass in the second pass
        // whatever the creation did.
        KWUC::sharedKWUC()->setMd5Key("feedface");
        KWUC::sharedKWUC()->setNeedTeach(0);
        RegSelRoleLayer* role = start(c.camp);
        ASSERT_TRUE(role);
        EXPECT_EQ(order(role), c.order);
        EXPECT_EQ(KWUC::sharedKWUC()->cacheString(), c.order[1]);
        EXPECT_TRUE(shows(role->regSelRoleName(), c.name));
        const std::string nick = role->nickInput()->getText();
        EXPECT_FALSE(nick.empty());
        EXPECT_EQ(nick.find("null"), std::string::npos);

        pressConfirm();
        ASSERT_TRUE(settle());
        const auto calls = requestsOf("player/tbcreate");
        ASSERT_EQ(calls.size(), 1u);
        const json& params = calls[0]["params"];
        EXPECT_EQ(params.value("card", ""), c.order[1]);
        EXPECT_EQ(params.value("nick", ""), nick);
        // The nick goes out twice. The server takes an invite that is empty or equal to the nick
        // and refuses another text.
        EXPECT_EQ(params.value("invite", ""), nick);
        EXPECT_EQ(params.value("u", ""), "1001");

        // The new player's keys, the tutorial on, and the camp's story.
        KWUC* state = KWUC::sharedKWUC();
        EXPECT_NE(state->md5Key(), "feedface");
        EXPECT_NE(state->userSessionID(), "1001");
        EXPECT_FALSE(state->loginTime().empty());
        EXPECT_EQ(state->needTeach(), 1);
        EXPECT_EQ(state->closeMusic(), 0);
        stepFrames(1);
        BeginLayer* story = running<BeginLayer>();
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->userCamp(), c.story);
        // The creation has put the new player's session id and login time into the shared state,
        // and the next pass expects its call to carry "1001" again.
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
    }
}

TEST_F(RoleTest, ThreeTurnsInTheSameDirectionRestoreTheOrder) {
    struct Case {
        const char* what;
        bool left;
        std::vector<std::string> afterOne;
    };
    // A left turn moves the first card to the end, so 1 2 3 becomes 2 3 1, then 3 1 2, then 1 2 3
    // again. A right turn runs through the same orders the other way round.
    const Case cases[] = {{"left", true, {"2", "3", "1"}}, {"right", false, {"3", "1", "2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegSelRoleLayer* role = start(1);
        ASSERT_TRUE(role);
        // The sprite itself is remembered, not its card, so finding it in the centre after three
        // turns proves that the figures went round together with the records.
        ZTSprite* startCentre = role->regSelRoleItem()[1].get();
        EXPECT_EQ(startCentre->position(), helper_->cpYF(20, 0, 0));
        for (int turn = 1; turn <= 3; ++turn) {
            c.left ? pressLeft() : pressRight();
            // A press is ignored while a turn is under way, so each turn gets its full half second
            // before the next.
            stepSeconds(0.5);
            if (turn == 1) {
                EXPECT_EQ(order(role), c.afterOne);
                EXPECT_EQ(KWUC::sharedKWUC()->cacheString(), c.afterOne[1]);
            }
        }
        EXPECT_EQ(order(role), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(KWUC::sharedKWUC()->cacheString(), "2");
        // Back in the centre it stands at (maxX, maxY), 10 points above where it started.
        ASSERT_EQ(role->regSelRoleItem()[1].get(), startCentre);
        EXPECT_EQ(startCentre->position().x, helper_->cpYF(20, 10, 0).x);
        EXPECT_NEAR(startCentre->position().y, helper_->cpYF(20, 10, 0).y, 0.5);
        stepSeconds(0.1);
        EXPECT_TRUE(shows(role->regSelRoleName(), "RegSelRoleNameZ2"));
        EXPECT_TRUE(shows(role->regSelRoleJob(), "RegSelRoleJob2"));
    }
}

TEST_F(RoleTest, ASecondPressWithinHalfASecondTurnsOnlyOneSlot) {
    RegSelRoleLayer* role = start(1);
    ASSERT_TRUE(role);
    pressLeft();
    stepSeconds(0.2);
    // The early press is dropped and not queued: 1.2 s after the first one the order is still 2 3
    // 1, where a second turn would have given 3 1 2.
    pressLeft();
    stepSeconds(1.0);
    EXPECT_EQ(order(role), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(KWUC::sharedKWUC()->cacheString(), "3");
    EXPECT_TRUE(shows(role->regSelRoleName(), "RegSelRoleNameZ3"));
}

TEST_F(RoleTest, APressJustAfterTheListsFollowedTurnsAgainAndOnlyItsCentreBreathes) {
    RegSelRoleLayer* role = start(1);
    ASSERT_TRUE(role);
    pressLeft();
    // At 60 frames a second the half-second lock lasts 30 frames, so the press lands just behind
    // it, in the short gap before the first turn's centre starts to breathe.
    stepFrames(29);
    pressLeft();  // 31 frames after the first: the lists followed, the first centre has yet to breathe
    stepSeconds(1.2);
    EXPECT_EQ(order(role), (std::vector<std::string>{"3", "1", "2"}));
    const auto& figures = role->regSelRoleItem();
    // Two left turns put card 3, the centre after the first turn, on the left. Its breathing was
    // still due when the second press came, so any action here would mean that it had started at
    // the side.
    EXPECT_EQ(figures[0]->numberOfRunningActions(), 0u);
    EXPECT_GT(figures[1]->numberOfRunningActions(), 0u);
    // The list holds a fourth figure beyond the three cards, and its x must follow whichever
    // figure is in the centre.
    EXPECT_EQ(figures[3]->position().x, figures[1]->position().x);
    EXPECT_TRUE(shows(role->regSelRoleName(), "RegSelRoleNameZ1"));
}

TEST_F(RoleTest, ADragTurnsOnlyPastThirtyPointsAndOnlyOnce) {
    // Camp S's centre role stands at scale 1, where its points are the window's.
    struct Case {
        float dx;
        std::vector<std::string> order;
    };
    // The limit itself does not count: 30 points leave the order alone and 40 turn it. Dragging
    // right brings the left card to the centre, as the right button does, and 200 points turn no
    // further than 40.
    const Case cases[] = {
        {30, {"4", "5", "6"}},
        {-30, {"4", "5", "6"}},
        {40, {"6", "4", "5"}},
        {-40, {"5", "6", "4"}},
        {-200, {"5", "6", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        RegSelRoleLayer* role = start(2);
        ASSERT_TRUE(role);
        drag(role, c.dx);
        // Read before any waiting: the end of the touch itself must clear the flag, not the end of
        // the turn.
        EXPECT_FALSE(role->touchRole());
        // Outlasts the half second of a turn, so the lists have followed by the time the order is
        // read.
        stepSeconds(0.6);
        EXPECT_EQ(order(role), c.order);
    }
}

TEST_F(RoleTest, TheServerChecksCardNickAndInvite) {
    struct Case {
        const char* what;
        json params;
        const char* refusal;  // null: accepted
    };
    // The nick's length is counted in characters, not bytes: eight Chinese characters take 24
    // bytes in UTF-8 and pass, while the ninth is refused. Spaces are refused only when the nick
    // has nothing else, and a card must be a text from "1" to "6".
    const Case cases[] = {
        {"camp Z's first role", {{"card", "1"}, {"nick", "青云子"}, {"invite", "青云子"}}, nullptr},
        {"camp S's last role", {{"card", "6"}, {"nick", "Alice"}, {"invite", "Alice"}}, nullptr},
        {"no invite text", {{"card", "3"}, {"nick", "bob"}, {"invite", ""}}, nullptr},
        {"eight characters", {{"card", "2"}, {"nick", "一二三四五六七八"}, {"invite", ""}}, nullptr},
        {"card 0", {{"card", "0"}, {"nick", "a"}, {"invite", "a"}}, "角色选择错误"},
        {"card 7", {{"card", "7"}, {"nick", "a"}, {"invite", "a"}}, "角色选择错误"},
        {"card 12", {{"card", "12"}, {"nick", "a"}, {"invite", "a"}}, "角色选择错误"},
        {"a number for the card", {{"card", 2}, {"nick", "a"}, {"invite", "a"}}, "角色选择错误"},
        {"no nick", {{"card", "2"}, {"nick", ""}, {"invite", ""}}, "昵称不合法"},
        {"spaces only", {{"card", "2"}, {"nick", "   "}, {"invite", "   "}}, "昵称不合法"},
        {"ideographic spaces only", {{"card", "2"}, {"nick", "\u3000\u3000"}, {"invite", ""}}, "昵称不合法"},
        {"a space inside", {{"card", "2"}, {"nick", "小 明"}, {"invite", ""}}, nullptr},
        {"nine characters", {{"card", "2"}, {"nick", "一二三四五六七八九"}, {"invite", ""}}, "昵称不合法"},
        {"a line break", {{"card", "2"}, {"nick", "a\nb"}, {"invite", "a\nb"}}, "昵称不合法"},
        {"a taken nick", {{"card", "2"}, {"nick", "已有玩家"}, {"invite", "已有玩家"}}, "昵称已被使用"},
        {"another invite", {{"card", "2"}, {"nick", "a"}, {"invite", "b"}}, "邀请码错误"},
        {"no invite", {{"card", "2"}, {"nick", "a"}}, "邀请码错误"},
    };
    // A bare layer sends the calls, so what is tested is the server's own checking, free of what
    // the role screen would hold back. The Ref keeps the layer alive through all passes.
    Ref<ZTLayer> screen = ZTLayer::node();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The alerts of earlier refusals would otherwise add up and break the count of one.
        recorder_.clear();
        // The callback writes into this vector by reference, so the call has to be settled before
        // the pass ends and the vector goes.
        std::vector<json> replies;
        GameCallOptions options;
        options.action = "create";
        ASSERT_TRUE(GameCall::send(
            screen.get(), "player/tbcreate", c.params, [&](const json& payload) { replies.push_back(payload); },
            options));
        ASSERT_TRUE(settle());
        if (c.refusal) {
            // A refusal never reaches the callback; the alert is its only trace.
            EXPECT_TRUE(replies.empty());
            const auto alerts = recorder_.recordsOf(Kind::Alert);
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].text, c.refusal);
            continue;
        }
        ASSERT_EQ(replies.size(), 1u);
        const json& player = replies[0]["player"];
        // Refused rows have left the pass above. That matters here, because the row with a number
        // for its card would throw in this conversion to a string.
        const std::string card = c.params["card"];
        EXPECT_EQ(player.value("f_nick", ""), c.params["nick"]);
        // Comparing as text works because accepted ids have one digit: "3" gives camp 1 and "6"
        // gives camp 2. A "12" would sort before "3", but it has been refused.
        EXPECT_EQ(player.value("f_camp", ""), card <= "3" ? "1" : "2");
        EXPECT_EQ(player["f_team"][0].value("f_system_card_id", ""), card);
        EXPECT_EQ(player["f_pvp"][0].value("f_system_card_id", ""), card);
        EXPECT_FALSE(replies[0].contains("taken"));
        EXPECT_EQ(replies[0].value("u", "").size(), 32u);
        // Creation starts a new login, so the time must differ from the one the fixture logs in
        // with.
        EXPECT_NE(replies[0].value("t", ""), "1700000000");
    }
}

TEST_F(RoleTest, AnEmptyNickTableGivesAnEmptyFieldAndConfirmingItOnlyShowsTheToast) {
    // Must come before start(), since the screen draws its first nick while it is being built.
    useEmptyNickTables();
    RegSelRoleLayer* role = start(1);
    ASSERT_TRUE(role);
    EXPECT_EQ(role->nickInput()->getText(), "");
    // The dice draws again from the same empty tables.
    tapOn("RegSelRoleBtnDice");
    EXPECT_EQ(role->nickInput()->getText(), "");
    pressConfirm();
    ASSERT_TRUE(settle());
    const auto toasts = recorder_.recordsOf(Kind::Toast);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, RegSelRoleLayer::kEmptyNickText);
    // The empty nick is stopped on the screen itself, so the server's refusal is never needed.
    EXPECT_TRUE(requestsOf("player/tbcreate").empty());
}

TEST_F(RoleTest, AUserDatabaseThatCannotBeOpenedKeepsTheScreenAndTheOldKeys) {
    RegSelRoleLayer* role = start(2);
    ASSERT_TRUE(role);
    // Closed first, so that storing the new player has to open the file again and meets the text
    // written over it. The server's reply itself is good; only the storing fails.
    UserMan::sharedUserMan()->closeMyDB(true);
    std::ofstream(platform::cachesFolder() / Settings::shared().userDbName, std::ios::trunc) << "not a database";
    pressConfirm();
    ASSERT_TRUE(settle());
    const auto alerts = recorder_.recordsOf(Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, RegSelRoleLayer::kStoreFailedText);
    // The old key is still there because the new ones are taken only once the player has been
    // stored.
    EXPECT_EQ(KWUC::sharedKWUC()->md5Key(), "feedface");
    // A scene change shows only on a later frame, so looking at once would pass even if one had
    // been asked for.
    stepFrames(2);
    EXPECT_EQ(running<RegSelRoleLayer>(), role);
}

TEST_F(RoleTest, AFailedCallShowsTheNetworkAlertAndConfirmingAgainSendsAgain) {
    // The drop applies to one call: the second confirmation below gets a normal reply with no
    // further setting.
    ASSERT_TRUE(server().control({{"path", "player/tbcreate"}, {"mode", "drop"}}));
    RegSelRoleLayer* role = start(1);
    ASSERT_TRUE(role);
    pressConfirm();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder_.recordsOf(Kind::Alert).size(), 1u);
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert)[0].text, "网络错误，请稍后重试");
    pressConfirm();
    ASSERT_TRUE(settle());
    // Both the dropped call and its repeat count, which shows that a failure leaves the confirm
    // button working.
    EXPECT_EQ(requestsOf("player/tbcreate").size(), 2u);
    stepFrames(1);
    EXPECT_NE(running<BeginLayer>(), nullptr);
}

TEST_F(RoleTest, ACreationReplyWithoutAPlayerIdStoresNothingAndTheScreenStaysUsable) {
    // The fixture's player, then broken one way at a time.
    std::ifstream in(server().root() + "/fixtures/player/tbcreate.json");
    const json good = json::parse(in)["player"];
    // Works on a copy, so each row has a single fault and the good player stays whole for the last
    // check.
    auto broken = [&](const char* key, json value) {
        json player = good;
        player[key] = std::move(value);
        return player;
    };
    json missing = good;
    missing.erase("f_uid");
    struct Case {
        const char* what;
        json merge;  // into the reply's payload; null: the "bad_creation" variant
    };
    const Case cases[] = {
        {"the variant's null player", nullptr},
        {"no player", {{"player", json::object()}}},
        {"a text for a player", {{"player", "player"}}},
        {"a missing id", {{"player", missing}}},
        {"an id 0", {{"player", broken("f_uid", "0")}}},
        {"an id that is no number", {{"player", broken("f_uid", {{"v", 1}})}}},
    };
    RegSelRoleLayer* role = start(1);
    ASSERT_TRUE(role);
    // A known id and tutorial flag, so that a player taken over by mistake would show in either of
    // them.
    KWUC::sharedKWUC()->setUserID("1001");
    KWUC::sharedKWUC()->setNeedTeach(0);
    // A snapshot taken before the first attempt; each failed creation must leave the table exactly
    // as it was.
    const json userBefore = UserMan::sharedUserMan()->myDBGetMoreRowsBySQL("SELECT * FROM t_user");
    std::size_t alerts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.merge.is_null()) {
            useVariants({"bad_creation"});
        } else {
            // The first row's variant would otherwise go on answering in place of the merged
            // payload.
            useVariants({});
            ASSERT_TRUE(server().control({{"path", "player/tbcreate"}, {"mode", "ok"}, {"merge", c.merge}}));
        }
        // The same layer confirms in every pass, so each row also checks that the failure before
        // it did not lock the screen.
        pressConfirm();
        ASSERT_TRUE(settle());
        const auto shown = recorder_.recordsOf(Kind::Alert);
        // The recorder is not cleared here, so the total must grow by exactly one per row, from 1
        // up to 6, and the newest alert is the last.
        ASSERT_EQ(shown.size(), ++alerts);
        EXPECT_EQ(shown.back().text, RegSelRoleLayer::kStoreFailedText) << "the creation failed, not the network";
        EXPECT_EQ(KWUC::sharedKWUC()->md5Key(), "feedface");
        EXPECT_EQ(KWUC::sharedKWUC()->userID(), "1001") << "no player taken";
        EXPECT_EQ(KWUC::sharedKWUC()->needTeach(), 0);
        EXPECT_EQ(UserMan::sharedUserMan()->myDBGetMoreRowsBySQL("SELECT * FROM t_user"), userBefore);
        stepFrames(2);
        EXPECT_EQ(running<RegSelRoleLayer>(), role);
    }
    // A good reply after them all creates the player.
    useVariants({});
    pressConfirm();
    ASSERT_TRUE(settle());
    EXPECT_NE(KWUC::sharedKWUC()->md5Key(), "feedface");
    EXPECT_EQ(KWUC::sharedKWUC()->userID(), good.value("f_uid", ""));
    stepFrames(1);
    EXPECT_NE(running<BeginLayer>(), nullptr);
}

// Figures that are no number, or past the int range, do not stop a creation:
// the player is created with them bounded, or as 0.
TEST_F(RoleTest, ACreationReplyWithAbsurdFiguresCreatesThePlayer) {
    std::ifstream in(server().root() + "/fixtures/player/tbcreate.json");
    json player = json::parse(in)["player"];
    // One more than 2147483647, the largest 32-bit int. The other fields get a wrong type or null,
    // while f_uid stays intact because a creation without a usable id is refused.
    player["f_gold"] = "2147483648";
    player["f_level"] = {{"v", 1}};
    player["f_nick"] = nullptr;
    player["f_team"] = "none";
    RegSelRoleLayer* role = start(1);
    ASSERT_TRUE(role);
    ASSERT_TRUE(server().control({{"path", "player/tbcreate"}, {"mode", "ok"}, {"merge", {{"player", player}}}}));
    pressConfirm();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
    EXPECT_EQ(KWUC::sharedKWUC()->userID(), player.value("f_uid", ""));
    stepFrames(1);
    EXPECT_NE(running<BeginLayer>(), nullptr);
}

TEST_F(RoleTest, TheReturnButtonGoesBackToCampChoice) {
    RegSelRoleLayer* role = start(2);
    ASSERT_TRUE(role);
    saveShot("role");
    // The return menu is scaled about the window's centre, which moves its button.
    ZTMenu* back = nullptr;
    for (ZTObject* c : role->children()->as<ZTObject>()) {
        // The scale is what tells this menu from the others. If several were below 1, the last
        // would be taken.
        if (auto* menu = dynamic_cast<ZTMenu*>(c); menu && menu->scale() < 1) back = menu;
    }
    ASSERT_NE(back, nullptr);
    // The button sits at the menu's origin, and converting that point brings in the scaling, so
    // the tap lands where the button is drawn.
    tap(back->convertToWorldSpace(CGPointZero));
    stepFrames(1);
    EXPECT_NE(running<RegSelCampLayer>(), nullptr);
}

class Role4InchTest : public RoleTest {
protected:
    // Runs the inherited set-up on the taller screen profile.
    std::string profileKey() const override { return "iphone5"; }
};

TEST_F(Role4InchTest, Screenshot) {
    RegSelRoleLayer* role = start(1);
    ASSERT_NE(role, nullptr);
    stepSeconds(0.5);
    // The frame of the screen, its camp and its buttons, each at its place in its colour (looked at
    // a fraction of its size in from its bottom-right corner, clear of what lies on it).
    struct Art {
        const char* frame;
        ztColor3B colour;
        float inX, inY;
    };
    // The fractions count from the right and bottom edges: 0.12 looks 12% of the width in from the
    // right, while the footer's 0.95 looks 5% in from the left.
    const Art art[] = {
        {"RegSelRoleHeader", {80, 60, 40}, 0.12f, 0.15f},
        {"RegSelRoleFooter", {80, 60, 40}, 0.95f, 0.15f},
        {"RegSelRoleIconCampZ", {230, 90, 80}, 0.12f, 0.15f},
        {"RegSelRoleBtnConfirmOff", {70, 150, 70}, 0.7f, 0.15f},
        {"RegSelRoleBtnLeftOff", {200, 160, 80}, 0.12f, 0.15f},
        {"RegSelRoleBtnRightOff", {200, 160, 80}, 0.12f, 0.15f},
    };
    for (const Art& a : art) {
        SCOPED_TRACE(a.frame);
        // The search starts at the role layer, so a node elsewhere with the same frame cannot
        // stand in for the one meant.
        expectFrameDrawn(nodeShowing(a.frame, role), a.colour, a.inX, a.inY);
    }
    saveShot("role");
}

}  // namespace
