// The result screen's way back into the stage against the stand-in server:
// the auto toggle and its VIP or level gate, the chain of the again button
// and of auto fight (friend request, stage check, friend list, friend set,
// the battle scene), the refused check (the attempts-reset offer or a toast,
// auto off), a failed call, the scheduled step on the virtual clock, and
// screenshots with auto on, on both screen profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/director/ZTDirector.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/shell/TipMaid.h"
#include "tests/game/battle/scenes/FightEndFixture.h"

namespace {

using nlohmann::json;
using namespace fightend;

// Two cards of the player's and, between them, the assisting friend's slot.
json teamWithFriend() {
    // The friend's slot is told from the player's own cards by its f_uid, and its card id "1" is
    // no card of the player's. The tests expect the uid 20002 in the friend request that opens the
    // chain.
    return json::array({{{"f_player_card_id", "10000501"}, {"f_system_card_id", "1"}},
                        {{"f_player_card_id", "1"}, {"f_system_card_id", "4"}, {"f_uid", "20002"}},
                        {{"f_player_card_id", "10000502"}, {"f_system_card_id", "2"}}});
}

class FightEndAgainTest : public FightEndTest {
protected:
    // The maid is shared and outlives a single test. She is closed before the base class tears
    // down, so that no dialog stays open into the next test.
    void TearDown() override {
        TipMaid::sharedTipMaid()->close();
        FightEndTest::TearDown();
    }

    // The screen of a won fight with an assisting friend on stage 1 (7
    // attempts left), its figures in.
    FightEndLayer* startOnStage(int stage, bool autoOn) {
        KWUC* state = KWUC::sharedKWUC();
        // Stage, auto and team go into KWUC before the screen starts, so it finds them there from
        // its first moment. The game mode is left as it is, and a test that needs another sets it
        // beforehand.
        state->setGameSubStage(stage);
        state->setGameAutoFight(autoOn);
        state->setTeamArr(teamWithFriend());
        // A copy, so the friend added below does not stay in fight_ for later starts. Changes a
        // test makes to fight_ before this call are carried over.
        json fight = fight_;
        fight["friend"] = assistingFriend("9");
        return start(fight);
    }

    // The auto button shows auto off (or, on, the frames that switch it off).
    static bool showsAuto(FightEndLayer* screen, bool on) {
        // The cast gives null for an image that is no sprite, and the helper then answers false. A
        // false result can therefore mean the other state or no usable image, which is why the
        // tests ask for the state they expect.
        auto* normal = dynamic_cast<ZTSprite*>(screen->autoMenuItem()->normalImage());
        return normal && shows(normal, on ? "FightEndBtnCloseAutoOff" : "FightEndBtnAutoOff");
    }

    // The paths the server was asked since the last reset, in order, for the chain's calls.
    std::vector<std::string> chainPaths() {
        // Other calls the screen makes are left out, so the tests can compare the whole list and
        // still catch a call of the chain that is missing, doubled or out of order.
        std::vector<std::string> paths;
        for (const std::string& path : session_->requestedPaths()) {
            if (path == "friend/request" || path == "BeforeFight/checkpve" || path == "pve/friendlist" ||
                path == "pve/setfriend") {
                paths.push_back(path);
            }
        }
        return paths;
    }

    // Runs the scheduled step (3.0 s after the figures) and every call it makes.
    void runScheduledStep() {
        // The extra 0.05 s carries the clock past the moment the step is due. Settling then waits
        // for the answers, as each call of the chain starts after the one before it.
        advance(FightEndLayer::kAutoFightDelay + 0.05);
        ASSERT_TRUE(settle());
    }
};

using Paths = std::vector<std::string>;
// The order is part of what is tested: a chain that stops early asks a beginning of this list.
const Paths kWholeChain = {"friend/request", "BeforeFight/checkpve", "pve/friendlist", "pve/setfriend"};

TEST_F(FightEndAgainTest, TheAutoToggleIsOpenFromVipThreeOrLevelForty) {
    struct Case {
        int vip;
        int level;
        bool open;
    };
    // Both limits from either side: VIP 2 with level 39 is one short of each and stays shut, while
    // level 40 alone or VIP 3 alone opens it. Reaching one of the two is enough.
    const Case cases[] = {{2, 39, false}, {0, 39, false}, {0, 40, true}, {3, 1, true}, {2, 40, true}};
    KWUC* state = KWUC::sharedKWUC();
    // One screen serves all the cases, so each round has to leave auto off for the next. A refused
    // press leaves it off anyway, and an accepted one is undone by the second press.
    FightEndLayer* screen = startOnStage(1, false);
    ASSERT_TRUE(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "VIP " << c.vip << ", level " << c.level);
        state->setUserVip(c.vip);
        state->setUserLevel(c.level);
        TipMaid* maid = TipMaid::sharedTipMaid();

        screen->autoFightClick(nullptr);
        EXPECT_EQ(state->gameAutoFight(), c.open);
        EXPECT_TRUE(showsAuto(screen, c.open));
        // The maid appears just when the press was refused.
        EXPECT_EQ(maid->running(), !c.open);
        if (!c.open) {
            EXPECT_EQ(maid->thisSelTag(), "needvip");
            EXPECT_EQ(maid->maidSay(), FightEndLayer::kNeedVipText);
            // Closed within the round, or running() would still be true in the next one.
            maid->close();
            continue;
        }
        // A second press switches it off again.
        screen->autoFightClick(nullptr);
        EXPECT_FALSE(state->gameAutoFight());
        EXPECT_TRUE(showsAuto(screen, false));
    }
}

TEST_F(FightEndAgainTest, WithAutoOnTheChainRunsThreeSecondsAfterTheFiguresAndEntersTheBattle) {
    struct Case {
        const char* what;
        bool autoOn;
        int gameMode;
        int stage;
        bool runs;
        const char* scene;
    };
    // Mode 0 leads to the single scene, modes 1 and 3 to the multi scene. The tower case uses
    // stage 2, which the refusal test below finds without an attempt left: under mode 3 it passes,
    // so attempts are not counted by the stage number alone.
    const Case cases[] = {{"auto off: nothing", false, 0, 1, false, ""},
                          {"a normal stage", true, 0, 1, true, "battleScene single"},
                          {"a hard stage", true, 1, 1, true, "battleScene multi"},
                          {"a tower floor with an attempt left", true, 3, 2, true, "battleScene multi"}};
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Server log and recorded overlays start afresh in each round, or the counts of exactly
        // one below would add up over the cases.
        server().reset();
        recorder_.clear();
        // Set before the screen starts, as the mode decides both what the check asks and which
        // scene follows.
        state->setGameMode(c.gameMode);
        FightEndLayer* screen = startOnStage(c.stage, c.autoOn);
        ASSERT_TRUE(screen);
        // Cleared once the screen is up, so that calls made while starting it are not counted as
        // the chain's.
        screenServices_.clear();

        // Not before the 3.0 s are up.
        advance(FightEndLayer::kAutoFightDelay - 0.1);
        // Nothing is on its way and nothing has been asked yet. Checking both also catches a call
        // that was sent but has not reached the server's log.
        EXPECT_EQ(GameCall::inFlightCount(), 0u);
        EXPECT_TRUE(chainPaths().empty());
        // 0.1 s short of the delay plus 0.15 s makes 0.05 s past it, so the step is now due.
        advance(0.15);
        ASSERT_TRUE(settle());
        // With auto off the same time passes and nothing happens.
        if (!c.runs) {
            EXPECT_TRUE(chainPaths().empty());
            EXPECT_TRUE(screenServices_.callsOf("battleScene").empty());
            continue;
        }
        EXPECT_EQ(chainPaths(), kWholeChain);
        // This is the f_uid of the friend's slot, not the slot's card id "1".
        EXPECT_EQ(requestsOf("friend/request")[0]["params"].value("friend_id", ""), "20002");
        const json check = requestsOf("BeforeFight/checkpve")[0]["params"];
        // Stage and mode travel as text, so stage 1 is compared as "1".
        EXPECT_EQ(check.value("sl_id", ""), std::to_string(c.stage));
        EXPECT_EQ(check.value("type", ""), std::to_string(c.gameMode));
        // The bars close and the overlay goes before the battle scene takes over.
        EXPECT_EQ(screenServices_.callsOf("closeBars").size(), 1u);
        EXPECT_EQ(screenServices_.callsOf("battleScene"), std::vector<std::string>{c.scene});
        ASSERT_FALSE(recorder_.records().empty());
        // The last overlay record has to be the closing one, or the loading sign would stay over
        // the battle.
        EXPECT_EQ(recorder_.records().back().kind, Kind::CloseLoading);
        EXPECT_TRUE(state->gameAutoFight()) << "auto stays on for the next fight";
        // The scene changes with the next frame, so one is drawn before asking for the running
        // layer.
        stepFrames(1);
        EXPECT_EQ(running<FightEndLayer>(), nullptr);
    }
}

TEST_F(FightEndAgainTest, TheFriendListGivesTheNextFightItsAssistingFriend) {
    struct Case {
        const char* what;
        json friendList;  // merged into the reply of "pve/friendlist"; null: the fixture's four
        int assisting;
        bool teamChanged;
    };
    // A null friendList leaves the server's own answer alone. The two other cases replace the list
    // in the reply and stand for "no candidate" in both its forms, empty and null.
    const Case cases[] = {{"the fixture's list", nullptr, 10002, true},
                          {"an empty list", {{"list", json::array()}}, 0, false},
                          {"no list at all", {{"list", nullptr}}, 0, false}};
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        // Stale values on purpose: if the chain left them untouched, 555 or "old" would show up in
        // the checks below. A new list has to replace them, and an empty one has to reset them to
        // 0 and an empty string.
        state->setAssistingFriend(555);
        state->setAssistingZhenfa("old");
        if (!c.friendList.is_null()) {
            ASSERT_TRUE(server().control({{"path", "pve/friendlist"}, {"mode", "ok"}, {"merge", c.friendList}}));
        }
        FightEndLayer* screen = startOnStage(1, false);
        ASSERT_TRUE(screen);
        screenServices_.clear();
        // The friend's slot stands in the text as its card id 1, which stays the same whoever the
        // friend is. The text is compared again at the end.
        const std::string teamString = "10000501,1,10000502,";
        state->setTeamString(teamString);

        ASSERT_TRUE(tapOn("FightEndBtnAgainOff"));
        // The button is locked from the press on, so a second tap cannot start another chain while
        // the first is running.
        EXPECT_FALSE(screen->againMenuItem()->isEnabled());
        ASSERT_TRUE(settle());
        EXPECT_EQ(chainPaths(), kWholeChain);
        EXPECT_EQ(state->AssistingFriend(), c.assisting);
        // The friend set is asked even without a candidate, with "0" as the uid, so the chain
        // keeps its four calls and its way into the battle.
        EXPECT_EQ(requestsOf("pve/setfriend")[0]["params"].value("friend_uid", ""), std::to_string(c.assisting));
        const json& team = state->teamArr();
        ASSERT_EQ(team.size(), 3u);
        // The player's own cards before and after the slot have to stay exactly as they were.
        EXPECT_EQ(team[0], teamWithFriend()[0]);
        EXPECT_EQ(team[2], teamWithFriend()[2]);
        if (c.teamChanged) {
            // The friend's slot holds the first candidate's card record, marked as the friend's.
            EXPECT_EQ(team[1].value("f_player_card_id", ""), "1");
            EXPECT_EQ(team[1].value("f_uid", ""), "10002");
            EXPECT_EQ(team[1].value("f_system_card_id", ""), "201");
            // The default "?" makes a missing f_zhenfa_name fail the comparison, where an empty
            // default could match an unset value.
            EXPECT_EQ(state->AssistingZhenfa(), team[1].value("f_zhenfa_name", "?"));
        } else {
            // Without a candidate the slot keeps the old friend's card, while the zhenfa kept
            // beside the team is cleared.
            EXPECT_EQ(team[1], teamWithFriend()[1]);
            EXPECT_EQ(state->AssistingZhenfa(), "");
        }
        // The text form stays as it was, also when the slot has taken a new card.
        EXPECT_EQ(state->teamString(), teamString);
        EXPECT_EQ(screenServices_.callsOf("battleScene"), std::vector<std::string>{"battleScene single"});
    }
}

TEST_F(FightEndAgainTest, ARefusedCheckEndsTheChainWithAutoOffAndTheButtonsFree) {
    struct Case {
        const char* what;
        int stage;
        json rule;  // for the check; null: the server's own answer
        bool resetOffer;
        const char* toast;
    };
    // Three ways to be refused: the server's answer for a spent stage, its answer for a stage it
    // does not know, and a reply made up here. The last one arrives as a normal reply with f_ret
    // "0", so the chain has to read the content and not just whether the call went through.
    const Case cases[] = {
        // Stage 2 has no attempt left today.
        {"no attempt left", 2, nullptr, true, ""},
        {"a stage that does not exist", 99, nullptr, false, "关卡不存在"},
        {"another refusal", 1,
         {{"mode", "ok"}, {"merge", {{"f_ret", "0"}, {"code", "BCCE03"}, {"msg", "精力不足"}}}},
         false, "精力不足"}};
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        if (!c.rule.is_null()) {
            // The cases are const, so the path is added to a copy.
            json rule = c.rule;
            rule["path"] = "BeforeFight/checkpve";
            ASSERT_TRUE(server().control(rule));
        }
        FightEndLayer* screen = startOnStage(c.stage, true);
        ASSERT_TRUE(screen);
        screenServices_.clear();
        // Auto is shown as on before the step, which gives the check for off further down its
        // meaning.
        ASSERT_TRUE(showsAuto(screen, true));

        runScheduledStep();
        // The friend request has gone out before the refusal. Nothing after the check is asked.
        EXPECT_EQ(chainPaths(), (Paths{"friend/request", "BeforeFight/checkpve"}));
        // The stored setting and the button's picture are checked one by one, as they could drift
        // apart.
        EXPECT_FALSE(state->gameAutoFight());
        EXPECT_TRUE(showsAuto(screen, false));
        // The chain locks the buttons while it runs. A way out that forgot to free them would
        // leave the player stuck on this screen.
        EXPECT_TRUE(screen->againMenuItem()->isEnabled());
        EXPECT_TRUE(screen->closeMenuItem()->isEnabled());
        EXPECT_FALSE(screen->chainRunning());
        EXPECT_TRUE(screenServices_.callsOf("battleScene").empty());
        TipMaid* maid = TipMaid::sharedTipMaid();
        // The maid comes just for the case with no attempt left. The other refusals give a toast.
        EXPECT_EQ(maid->running(), c.resetOffer);
        if (c.resetOffer) {
            EXPECT_EQ(maid->thisSelTag(), "pveTimesReset");
            EXPECT_EQ(maid->parent(), screen);
            // Closed here because the next case expects her not to be running.
            maid->close();
        } else {
            CloudTip* toast = find<CloudTip>(screen);
            ASSERT_NE(toast, nullptr);
            // The toast carries the server's own message.
            EXPECT_EQ(toast->text(), c.toast);
        }
    }
}

TEST_F(FightEndAgainTest, AFriendListTheEnvelopeRefusesEndsTheChainWithItsAlertAndTheButtonsFree) {
    struct Case {
        const char* what;
        json rule;  // for "pve/friendlist"
        const char* alert;
        bool retry;  // the login still holds: again runs the whole chain
    };
    const Case cases[] = {
        {"an error reply", {{"mode", "error"}, {"m", "仙友列表暂不可用"}, {"c", "PF02"}}, "仙友列表暂不可用", true},
        {"a reply without its signature", {{"mode", "badsig"}}, CryptMan::kExpiredLoginText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        recorder_.clear();
        json rule = c.rule;
        rule["path"] = "pve/friendlist";
        ASSERT_TRUE(server().control(rule));
        FightEndLayer* screen = startOnStage(1, true);
        ASSERT_TRUE(screen);
        screenServices_.clear();

        runScheduledStep();
        // The friend set is not asked once the list has failed.
        EXPECT_EQ(chainPaths(), (Paths{"friend/request", "BeforeFight/checkpve", "pve/friendlist"}));
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        // Exactly one alert: the chain adds none of its own to the one the refused reply brings.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, c.alert);
        EXPECT_TRUE(screenServices_.callsOf("battleScene").empty());
        EXPECT_FALSE(screen->chainRunning());
        EXPECT_TRUE(screen->againMenuItem()->isEnabled());
        EXPECT_TRUE(screen->closeMenuItem()->isEnabled());
        // After a reply without its signature the alert speaks of an expired login, so pressing
        // again is not expected to lead into the battle.
        if (!c.retry) continue;

        // The player tries again, and this time the battle comes.
        ASSERT_TRUE(tapOn("FightEndBtnAgainOff"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
    }
}

TEST_F(FightEndAgainTest, AFailedCallStopsTheChainAndTheAgainButtonTriesAnew) {
    struct Case {
        const char* what;
        const char* path;  // the call that fails
        Paths asked;       // what the first try asked
    };
    // The failing call is on its own list, as the server logs the request and just its answer is
    // lost. Each case thus asks one call more than the one before, up to the whole chain.
    const Case cases[] = {{"the friend request", "friend/request", {"friend/request"}},
                          {"the check", "BeforeFight/checkpve", {"friend/request", "BeforeFight/checkpve"}},
                          {"the friend list", "pve/friendlist", {"friend/request", "BeforeFight/checkpve", "pve/friendlist"}},
                          {"setting the friend", "pve/setfriend", kWholeChain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        recorder_.clear();
        // The rule is spent on the first answer, which is why the second press below gets through
        // without a reset.
        ASSERT_TRUE(server().control({{"path", c.path}, {"mode", "drop"}}));
        // Auto is off, so the press alone starts the chain and no scheduled step can add calls.
        FightEndLayer* screen = startOnStage(1, false);
        ASSERT_TRUE(screen);
        screenServices_.clear();

        screen->againClick(nullptr);
        ASSERT_TRUE(settle());
        EXPECT_EQ(chainPaths(), c.asked);
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        // The text is the same whichever call broke off, in contrast to a refusal, which shows the
        // server's words.
        EXPECT_EQ(alerts[0].text, "网络错误，请稍后重试");
        EXPECT_TRUE(screenServices_.callsOf("battleScene").empty());
        // Free buttons are what makes the second try possible.
        EXPECT_TRUE(screen->againMenuItem()->isEnabled());
        EXPECT_TRUE(screen->closeMenuItem()->isEnabled());

        // The player tries again, and this time the battle comes.
        screen->againClick(nullptr);
        // The second press runs from the start to the battle, so the broken chain has left nothing
        // behind that blocks a new one.
        ASSERT_TRUE(settle());
        EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
    }
}

TEST_F(FightEndAgainTest, WithoutAnAssistingFriendTheChainBeginsWithTheCheck) {
    KWUC::sharedKWUC()->setGameSubStage(1);
    // Started directly and not through startOnStage, so neither a team with a friend's slot nor a
    // friend in the fight is put in place.
    FightEndLayer* screen = start(fight_);
    ASSERT_TRUE(screen);
    screenServices_.clear();
    screen->againClick(nullptr);
    ASSERT_TRUE(settle());
    // Just the friend request drops out. The list and the friend set follow all the same, since
    // they are about the next fight's helper and not the last one's.
    EXPECT_EQ(chainPaths(), (Paths{"BeforeFight/checkpve", "pve/friendlist", "pve/setfriend"}));
    EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
}

TEST_F(FightEndAgainTest, AgainAfterAFightResumedAtStartIsANewFight) {
    // The battle scene replays the stored fight while KWUC fightFinished is 0.
    KWUC* state = KWUC::sharedKWUC();
    // Set to 0 as for a fight that was resumed. If it stayed so, the battle scene would replay the
    // stored fight instead of beginning a new one.
    state->setFightFinished(0);
    FightEndLayer* screen = startOnStage(1, false);
    ASSERT_TRUE(screen);
    screenServices_.clear();
    screen->againClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
    // Back at 1 by the time the battle scene is asked for.
    EXPECT_EQ(state->fightFinished(), 1);
}

// Refused and failed are different things for these two calls: an error reply is passed over here,
// while a dropped connection on the same paths stops the chain in the test above.
TEST_F(FightEndAgainTest, WhatTheFriendCallsAnswerIsNotRead) {
    // Both refused: no alert of theirs, and the battle comes all the same.
    ASSERT_TRUE(server().control({{"path", "friend/request"}, {"mode", "error"}, {"m", "已经是仙友"}, {"c", "FR01"}}));
    ASSERT_TRUE(server().control({{"path", "pve/setfriend"}, {"mode", "error"}, {"m", "仙友不存在"}, {"c", "PF01"}}));
    FightEndLayer* screen = startOnStage(1, false);
    ASSERT_TRUE(screen);
    screenServices_.clear();
    // Cleared after the start, so an alert found below could come just from the chain.
    recorder_.clear();
    screen->againClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(chainPaths(), kWholeChain);
    // The friend list is treated otherwise: its error reply brings an alert and ends the chain.
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
    EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
}

TEST_F(FightEndAgainTest, AgainPressedJustBeforeTheScheduledStepStartsOneChain) {
    FightEndLayer* screen = startOnStage(1, true);
    ASSERT_TRUE(screen);
    screenServices_.clear();
    // 0.1 s before the step is due. The press starts the chain now, and the 0.2 s that follow
    // carry the clock over the due time.
    advance(FightEndLayer::kAutoFightDelay - 0.1);
    screen->againClick(nullptr);
    // The step comes due while the again button's friend request is on its way.
    advance(0.2);
    ASSERT_TRUE(settle());
    // Four calls and no more: the step, finding a chain under way, has to leave it alone. A second
    // chain would show its paths here as well.
    EXPECT_EQ(chainPaths(), kWholeChain);
    EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
}

TEST_F(FightEndAgainTest, AutoSwitchedOnAfterTheStepWaitsForTheNextScreen) {
    FightEndLayer* screen = startOnStage(1, false);
    ASSERT_TRUE(screen);
    // VIP 3 opens the toggle, without which the press below would just call the maid.
    KWUC::sharedKWUC()->setUserVip(3);
    // The step comes due with auto off and passes without a call. It is spent after that.
    runScheduledStep();
    screen->autoFightClick(nullptr);
    ASSERT_TRUE(KWUC::sharedKWUC()->gameAutoFight());
    // Twice the delay, so a step scheduled anew by the toggle would have had time to run.
    advance(FightEndLayer::kAutoFightDelay * 2);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(chainPaths().empty());
}

// Screenshots of the result screen with auto fight on.
class FightEndAgainScreensTest : public FightEndAgainTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Changed in the constructor, before the fixture is set up with these options.
    FightEndAgainScreensTest() { options_.recordOverlays = false; }
    // The parameter picks the screen profile, so the same test runs once for each of the two.
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(FightEndAgainScreensTest, AutoOn) {
    // Set before startOnStage, which copies fight_ when it starts the screen.
    fight_["drop"] = json::array({{{"type", "2"}, {"id", "5"}}, {{"type", "4"}, {"id", "1"}}});
    FightEndLayer* screen = startOnStage(1, true);
    ASSERT_TRUE(screen);
    // 2.5 s is short of the 3.0 s delay: the chain has not begun, and the picture still shows the
    // result screen with auto on.
    advance(2.5);
    ASSERT_NE(nodeShowing("FightEndBtnCloseAutoOff"), nullptr);
    // Drawn once more right before the shot, so the picture shows the current state.
    director_->renderScene();
    saveShot("fight-end-auto-on");
}

INSTANTIATE_TEST_SUITE_P(Profiles, FightEndAgainScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
