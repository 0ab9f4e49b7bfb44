// The result screen of a stage battle against the stand-in server: the won
// and lost forms, the level-up panel before the prizes, the prize strip, the
// assisting friend's box and request, the player's figures from
// "base/playerbase" (and their failures, a reply without the whole player
// among them), the way back by game mode, and screenshots on both screen
// profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/cards/MiniCard.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"
#include "tests/game/battle/scenes/FightEndFixture.h"

namespace {

using nlohmann::json;
using namespace fightend;

// Runs the four outcomes through one screen each. A lost fight keeps the assisting friend and the
// box, but starts the box unticked.
TEST_F(FightEndTest, TheOutcomeDecidesTheFormOfTheScreen) {
    struct Case {
        const char* win;
        bool won;
    };
    // "2" is lost and "3" is won, so neither "not zero" nor "equal to 1" would be a right test of
    // the outcome.
    const Case cases[] = {{"0", false}, {"2", false}, {"1", true}, {"3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("win ") + c.win);
        // A copy for each round, so the changed outcome and the friend stay out of the shared
        // fixture fight.
        json fight = fight_;
        fight["result"]["win"] = c.win;
        // Nine points bring up the box. With ten there would be none, and the assertion on
        // addFriendBox below would stop the test.
        fight["friend"] = assistingFriend("9");
        FightEndLayer* screen = start(fight);
        ASSERT_TRUE(screen);
        // fightWin is reduced to 0 or 1: the reply's "3" reads 1 and its "2" reads 0.
        EXPECT_EQ(screen->fightWin(), c.won ? 1 : 0);
        EXPECT_TRUE(hasSprite(screen->fightExpLayer(), c.won ? "PveEndTitleWin" : "PveEndTitleLose"));
        // A lost fight: the consolation texts and the shop button, no prizes; the box empty.
        EXPECT_EQ(label(screen->fightPrizeBGLayer(), "战 败 啦！") != nullptr, !c.won);
        EXPECT_EQ(find<AniButton>(screen->fightPrizeBGLayer()) != nullptr, !c.won);
        // The fixture fight has no level-up, so a won screen has its prize layer as soon as start
        // returns; with a level-up it would come seconds later.
        EXPECT_EQ(screen->fightPrizeLayer() != nullptr, c.won);
        ASSERT_NE(screen->addFriendBox(), nullptr);
        EXPECT_EQ(screen->isSelected(), c.won);
        EXPECT_TRUE(shows(screen->addFriendBox(),
                          c.won ? "SelectCardItemCheckBoxFull" : "SelectCardItemCheckBoxEmpty"));
    }
}

// Follows one screen along its timeline: the level-up panel, its fade, the prizes one by one, then
// the settled figures. Each wait starts where the last one ended, so the steps can't be reordered.
TEST_F(FightEndTest, AWinWithALevelUpShowsTheRaisedCapsThenThePrizes) {
    // This replaces the whole result of the fixture. The experience of 600 deliberately differs
    // from the 500 by which the player row grows (1600 to 2100), so the roll checked at the end
    // can only come from the fight.
    fight_["result"] = {{"win", "1"}, {"exp", "600"}, {"gold", "350"}, {"levelup", "1"}};
    // Two caps rise (45 to 50, 60 to 65) and two stay (10 and 20), which gives the two green and
    // two white arrows counted below.
    fight_["levelup_info"] = {{"before_maxlp", "45"},   {"after_maxlp", "50"},     {"before_power", "10"},
                              {"after_power", "10"},    {"before_maxcard", "60"},  {"after_maxcard", "65"},
                              {"before_maxfriend", "20"}, {"after_maxfriend", "20"}};
    // All three types have a card, so the prize list has three entries; a type "1" would be left
    // out of it.
    fight_["drop"] = json::array({{{"type", "2"}, {"id", "5"}}, {{"type", "4"}, {"id", "1"}}, {{"type", "9"}, {"id", "2"}}});
    fight_["friend"] = assistingFriend("9");
    // Level 5 at 1600 of 1300..2050 (40 %), then level 6 at 2100 of 2050..3010.
    playerBaseAnswers({{"mode", "ok"}, {"merge", {{"f_level", "6"}, {"f_exp", "2100"}}}});
    FightEndLayer* screen = start(fight_);
    ASSERT_TRUE(screen);
    // The share before the fight is kept although the reply has already raised the level: (1600 -
    // 1300) / (2050 - 1300) = 300 / 750 = 40 %.
    EXPECT_FLOAT_EQ(screen->expPre(), 40.0f);

    // The level-up rows: a risen cap green with a green arrow, an unchanged one white.
    ZTLayer* levelUp = screen->fightLevelUpLayer();
    ASSERT_NE(levelUp, nullptr);
    ASSERT_NE(label(levelUp, "统御力上限:  45"), nullptr);
    // label() compares the whole string, so "50" finds the new cap's own label and not a caption
    // that contains the number.
    EXPECT_TRUE(sameColour(label(levelUp, "50")->color(), {146, 207, 69}));
    EXPECT_TRUE(sameColour(label(levelUp, "10")->color(), {255, 255, 255}));
    int green = 0, white = 0;
    for (ZTObject* child : levelUp->children()->as<ZTObject>()) {
        if (auto* sprite = dynamic_cast<ZTSprite*>(child)) {
            // shows() gives a bool, so each matching sprite adds one to its counter and other
            // sprites add nothing.
            green += shows(sprite, "PveEndGreenArrow");
            white += shows(sprite, "PveEndWhiteArrow");
        }
    }
    EXPECT_EQ(green, 2);
    EXPECT_EQ(white, 2);

    // The prize strip comes 3.6 s after the screen, once the panel has faded out.
    const double stripAt = secondsUntil([&] { return screen->fightPrizeLayer() != nullptr; }, 5);
    EXPECT_NEAR(stripAt, FightEndLayer::kLevelUpShowSeconds + FightEndLayer::kLevelUpFadeSeconds, 0.05);
    // The panel stays attached after its fade, so its row can still be looked up; only the
    // displayed opacity tells that it is gone from sight.
    EXPECT_EQ(label(levelUp, "统御力上限:  45")->displayedOpacity(), 0);
    // Prize k shows 0.6 + 0.25 k s after the strip is made, and is fully shown 0.9 s later.
    ASSERT_EQ(screen->prizeList().size(), 3u);
    // Sums the waits of the loop, which turns them into times since the strip was made: about 0.6,
    // 0.85 and 1.1 s for the three prizes.
    double sinceStrip = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        CardView* view = screen->prizeList()[k].get();
        sinceStrip += secondsUntil([&] { return view->isVisible(); }, 3);
        EXPECT_NEAR(sinceStrip, FightEndLayer::kPrizeFirstDelay + FightEndLayer::kPrizeStep * double(k), 0.05);
    }
    // The last prize appeared at about 1.1 s, so this reaches 2.0 s. The first one, shown at 0.6
    // s, has been full since 1.5 s.
    advance(FightEndLayer::kPrizeFadeSeconds);
    EXPECT_EQ(screen->prizeList()[0]->cardBg()->opacity(), 255);

    // The figures: the player row, the labels, and the bar that wrapped at the new level.
    const json row = SqlMan::sharedSqlMan()->getPlayerData();
    EXPECT_EQ(row["f_level"], "6");
    EXPECT_EQ(row["f_exp"], "2100");
    // The merged reply names no next figure; 3010 is where level 7 starts in the level table.
    EXPECT_EQ(row["f_next_exp"], "3010");
    EXPECT_EQ(screen->levelLabel()->string(), "Lv6");
    EXPECT_EQ(screen->expLabel()->string(), "2100/3010");
    // The counter rests at the fight's own 600, not at the 500 between the old and the new total.
    EXPECT_EQ(screen->expRoll()->getCurNum(), 600);
    EXPECT_EQ(screen->goldRoll()->getCurNum(), 350);
    // The tutorial check runs once after a good reply; the failed replies further down expect
    // none.
    EXPECT_EQ(screenServices_.callsOf("checkTutorial").size(), 1u);
}

// Both rounds start from the same 40 %. On the same level the bar goes straight to the new share;
// on a new level it first runs up to 100 and then rises from the bottom.
TEST_F(FightEndTest, TheExperienceBarFillsOrWrapsToTheNewFigure) {
    struct Case {
        const char* what;
        const char* level;
        const char* exp;
        float from;
        float to;
        double seconds;  // until the bar rests at `to`
    };
    // Level 5 at 1600: 40 %. Level 5 at 1975: 90 %. Level 6 at 2146: 10 %.
    const Case cases[] = {{"the same level", "5", "1975", 40, 90, 2.5}, {"a new level", "6", "2146", 40, 10, 3.1}};
    // The end shares worked out: (1975 - 1300) / 750 = 90 %, and (2146 - 2050) / (3010 - 2050) =
    // 96 / 960 = 10 %.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        // The reply of the round before was written to the player row. Without this reset the
        // second round would start at 90 % instead of 40 %.
        SqlMan::sharedSqlMan()->resetPlayer(fixturePlayer());
        TopBar::sharedTopBar()->close();
        playerBaseAnswers({{"mode", "ok"}, {"merge", {{"f_level", c.level}, {"f_exp", c.exp}}}});
        FightEndLayer* screen = start(fight_);
        ASSERT_TRUE(screen);
        ZTProgressTimer* bar = screen->expTimer();
        EXPECT_FLOAT_EQ(bar->percentage(), c.from);
        // Half-way through the first second: rising towards 100 on a wrap, towards `to` otherwise.
        advance(0.5);
        EXPECT_GT(bar->percentage(), c.from);
        // Together with the 0.5 s above this stops 0.1 s short of the end: at 2.4 s of 2.5, or 3.0
        // s of 3.1. The action must still be running there, and be done 0.2 s later.
        advance(c.seconds - 0.6);
        EXPECT_GT(bar->numberOfRunningActions(), 0u);
        advance(0.2);
        EXPECT_NEAR(bar->percentage(), c.to, 0.01);
        EXPECT_EQ(bar->numberOfRunningActions(), 0u);
    }
}

// A reply with nothing but the outcome must still build a screen that can be closed.
TEST_F(FightEndTest, MissingKeysShowEmptyAndNoFriendIsAsked) {
    // Only an outcome: no stage names, no friend, no prizes, nothing gained.
    FightEndLayer* screen = start(json{{"result", {{"win", "1"}}}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->fightFriendLayer(), nullptr);
    EXPECT_FALSE(screen->selFriend());
    EXPECT_EQ(screen->addFriendBox(), nullptr);
    // The prize layer exists even without drops; it holds a proverb in place of the scroll view.
    ASSERT_NE(screen->fightPrizeLayer(), nullptr);
    EXPECT_NE(label(screen->fightPrizeLayer(), "祸兮福之所倚，福兮祸之所伏"), nullptr);
    EXPECT_EQ(screen->myScrollView(), nullptr);
    // An absent stage name leaves a label with an empty text rather than no label.
    EXPECT_NE(label(screen->fightExpLayer(), ""), nullptr);
    // Waits out the whole roll, so a counter on its way to some other number would be caught.
    advance(FightEndLayer::kRollSeconds + 0.1);
    EXPECT_EQ(screen->expRoll()->getCurNum(), 0);

    // Closing asks no friend request of nobody, and goes back to the stage list.
    tapOn("FightEndBtnYesOff");
    // The request log is read only once nothing is running, so a late friend request could not
    // slip past the check below.
    EXPECT_TRUE(waitFor([this] { return client().runningCount() == 0; }));
    EXPECT_TRUE(requestsOf("friend/request").empty());
    EXPECT_EQ(KWUC::sharedKWUC()->defaultLayer(), "TrialSubLayer");
    EXPECT_EQ(screenServices_.callsOf("rootScene").size(), 1u);
}

// The box appears below ten points, and the request goes out just when the box is still ticked on
// closing. How the server answers it makes no difference to the way back.
TEST_F(FightEndTest, TheAddFriendBoxAndTheRequestOnClose) {
    struct Case {
        const char* what;
        const char* score;
        bool box;
        bool untick;  // the player clears the box before closing
        bool request;
        const char* answer = "ok";  // how the server answers the request
    };
    const Case cases[] = {{"ten points: no box", "10", false, false, false},
                          {"nine points: ticked", "9", true, false, true},
                          {"nine points, cleared", "9", true, true, false},
                          // The way back does not wait for a reply that changes nothing.
                          {"ticked, the request refused", "9", true, false, true, "error"},
                          {"ticked, the connection dropped", "9", true, false, true, "drop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the server before the new rule is set, so the request count below covers this
        // round alone.
        server().reset();
        recorder_.clear();
        ASSERT_TRUE(server().control({{"path", "friend/request"}, {"mode", c.answer}}));
        json fight = fight_;
        fight["friend"] = assistingFriend(c.score);
        FightEndLayer* screen = start(fight);
        ASSERT_TRUE(screen);
        ASSERT_NE(screen->fightFriendLayer(), nullptr);
        // The friend's name and level show in every round; only the box and its caption depend on
        // the score.
        EXPECT_NE(label(screen->fightFriendLayer(), "云中君"), nullptr);
        EXPECT_NE(label(screen->fightFriendLayer(), "Lv12"), nullptr);
        EXPECT_EQ(screen->addFriendBox() != nullptr, c.box);
        EXPECT_EQ(hasSprite(screen->fightFriendLayer(), "PveEndAddFriend"), c.box);
        if (c.untick) {
            // A tap on the box itself clears it, and both the flag and the picture must follow.
            tap(centreOf(screen->addFriendBox()));
            EXPECT_FALSE(screen->isSelected());
            EXPECT_TRUE(shows(screen->addFriendBox(), "SelectCardItemCheckBoxEmpty"));
        }
        tapOn("FightEndBtnYesOff");
        // The request's reply is not waited for, nor read.
        EXPECT_TRUE(waitFor([this] { return client().runningCount() == 0; }));
        const auto requests = requestsOf("friend/request");
        // This has to be an assertion that stops the test, since the next check reads the first
        // request.
        ASSERT_EQ(requests.size(), c.request ? 1u : 0u);
        if (c.request) {
            // The id sent is the friend's f_uid from the fight reply.
            EXPECT_EQ(requests[0]["params"]["friend_id"], "20002");
        }
        EXPECT_EQ(KWUC::sharedKWUC()->defaultLayer(), "TrialSubLayer");
        EXPECT_EQ(screenServices_.callsOf("rootScene").size(), 1u);
        // Holds for the refused and the dropped request too: their failure is never shown to the
        // player.
        EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
        // Clears the recorded calls, so the next round again counts exactly one rootScene.
        screenServices_.clear();
    }
}

// Four kinds of bad reply must end alike: one alert, no figure changed anywhere, the stored fight
// still open and the close button usable.
TEST_F(FightEndTest, AFailedOrIncompletePlayerBaseLeavesTheFiguresAndTheStoredFight) {
    struct Case {
        const char* what;
        json rule;
        bool alert;  // the network alert (a refusal shows the server's text instead)
    };
    // A reply whose player figures are all null stands for one without them.
    json noFigures = json::object();
    for (const char* key : {"f_level", "f_exp", "f_money", "f_gold", "f_energy", "f_energy_date", "f_max_energy",
                            "f_power", "f_power_date", "f_max_power", "f_maxcard", "f_maxfriend", "f_max_lp"}) {
        noFigures[key] = nullptr;
    }
    // In the last case one null and one word in place of a number are enough to turn down the
    // whole reply; its good figures aren't taken over either.
    const Case cases[] = {
        {"no reply", {{"mode", "drop"}}, true},
        {"a refusal", {{"mode", "error"}, {"m", "服务器维护中"}, {"c", "BASE01"}}, false},
        {"a reply without the player's figures", {{"mode", "ok"}, {"merge", noFigures}}, true},
        {"a partial player", {{"mode", "ok"}, {"merge", {{"f_gold", nullptr}, {"f_energy", "full"}}}}, true}};
    // Read once for all rounds: since no round may change the row, each one is compared with the
    // same copy.
    const json rowBefore = SqlMan::sharedSqlMan()->getPlayerData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        recorder_.clear();
        // Stores the fight as unfinished. The 0 asserted next is the precondition that gives the
        // later check of the same flag its meaning.
        UserMan::sharedUserMan()->fightLog(fight_);
        ASSERT_EQ(UserMan::sharedUserMan()->getFightFinished(), 0);
        playerBaseAnswers(c.rule);
        FightEndLayer* screen = start(fight_);
        ASSERT_TRUE(screen);
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, c.alert ? "网络错误，请稍后重试" : "服务器维护中");
        EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData(), rowBefore) << "the player row as it was";
        // Gives the top bar's counter time to roll fully; a good reply would have taken it to
        // 12500 by now.
        advance(FightEndLayer::kCounterSeconds + 0.1);
        EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), 12000);
        EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 12000);
        EXPECT_EQ(KWUC::sharedKWUC()->userLevel(), 5);
        EXPECT_EQ(KWUC::sharedKWUC()->userEnergy(), 30);
        EXPECT_EQ(screen->expLabel()->string(), "1600/2050");
        EXPECT_EQ(UserMan::sharedUserMan()->getFightFinished(), 0);
        EXPECT_TRUE(screenServices_.callsOf("checkTutorial").empty());
        EXPECT_TRUE(screen->closeMenuItem()->isEnabled());
        // The failed reply left the stored fight open, so the test ends it by hand before the next
        // round stores it anew.
        UserMan::sharedUserMan()->fightFinished(1);
    }
}

// The counterpart of the failed replies: the same row, counter, energy and stored fight, now all
// moved on by a good reply.
TEST_F(FightEndTest, TheFiguresReachTheRowTheBarAndTheStoredFight) {
    struct Case {
        const char* what;
        json merge;
        int goldShown;  // the top bar's silver counter once it has rolled
    };
    // With a silver of "0" the row takes the "0" while the counter stays at the 12000 it showed
    // before.
    const Case cases[] = {{"the plain reply", json::object(), 12500}, {"no silver", {{"f_gold", "0"}}, 12000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        SqlMan::sharedSqlMan()->resetPlayer(fixturePlayer());
        TopBar::sharedTopBar()->close();
        // Opens a stored fight first, so the 1 expected below shows that the reply finished it.
        UserMan::sharedUserMan()->fightLog(fight_);
        playerBaseAnswers({{"mode", "ok"}, {"merge", c.merge}});
        FightEndLayer* screen = start(fight_);
        ASSERT_TRUE(screen);
        const json row = SqlMan::sharedSqlMan()->getPlayerData();
        EXPECT_EQ(row["f_gold"], c.merge.contains("f_gold") ? "0" : "12500");
        EXPECT_EQ(row["f_energy"], "28");
        EXPECT_EQ(UserMan::sharedUserMan()->getFightFinished(), 1);
        advance(FightEndLayer::kCounterSeconds + 0.1);
        EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), c.goldShown);
        EXPECT_EQ(KWUC::sharedKWUC()->userEnergy(), 28);
        // The request carries the login keys and nothing else.
        const auto calls = requestsOf("base/playerbase");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["params"], (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}}));
    }
}

// The target depends on two values of the shared state, set before the screen is made and read
// when it closes.
TEST_F(FightEndTest, CloseGoesBackByGameModeAndShopToTheShop) {
    struct Case {
        int fightFinished;
        int gameMode;
        const char* layer;
    };
    // An unfinished fight leads to MainLayer whatever the mode. Of the finished ones, mode 2 goes
    // to the activity list and modes 0, 1 and 3 to the ordinary one.
    const Case cases[] = {{1, 0, "TrialSubLayer"}, {1, 1, "TrialSubLayer"},        {1, 3, "TrialSubLayer"},
                          {1, 2, "TrialActivitySubLayer"}, {0, 2, "MainLayer"}, {0, 0, "MainLayer"}};
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fightFinished " << c.fightFinished << ", mode " << c.gameMode);
        state->setGameMode(c.gameMode);
        state->setFightFinished(c.fightFinished);
        FightEndLayer* screen = start(fight_);
        ASSERT_TRUE(screen);
        // Drops the calls made while the screen was built, so only those of the closing count.
        screenServices_.clear();
        tapOn("FightEndBtnYesOff");
        EXPECT_EQ(state->defaultLayer(), c.layer);
        // Closing puts the flag back to 1, also in the rounds that began with 0.
        EXPECT_EQ(state->fightFinished(), 1);
        EXPECT_EQ(screenServices_.callsOf("rootScene").size(), 1u);
        // The screen is gone only after a further frame, so its pointer must not be used from here
        // on.
        stepFrames(1);
        EXPECT_EQ(running<FightEndLayer>(), nullptr);
    }

    // The shop button of a lost fight.
    state->setGameMode(0);
    json lost = fight_;
    lost["result"]["win"] = "0";
    FightEndLayer* screen = start(lost);
    ASSERT_TRUE(screen);
    screenServices_.clear();
    // Called directly instead of by a tap, with no sender, so the method has to work without one.
    screen->goToShop(nullptr);
    EXPECT_EQ(state->defaultLayer(), "ShopLayer");
    EXPECT_EQ(screenServices_.callsOf("rootScene").size(), 1u);
}

// Nine drops give eight cards. Types "2" and "3" are larger cards, the later ones mini cards that
// also have a background sprite.
TEST_F(FightEndTest, ThePrizeStripHoldsEveryKindInItsPlace) {
    // Type "1" shows nothing but keeps its place.
    const char* types[] = {"2", "3", "4", "5", "6", "7", "8", "9", "1"};
    json drop = json::array();
    for (const char* type : types) drop.push_back({{"type", type}, {"id", "1"}});
    fight_["drop"] = drop;
    FightEndLayer* screen = start(fight_);
    ASSERT_TRUE(screen);
    const auto& prizes = screen->prizeList();
    ASSERT_EQ(prizes.size(), 8u);
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        SCOPED_TRACE(types[i]);
        CardView* view = prizes[i].get();
        const bool mini = dynamic_cast<MiniCard*>(view) != nullptr;
        EXPECT_EQ(mini, i >= 2);
        // These places are the types "3", "7" and "8".
        EXPECT_EQ(view->isBroken(), i == 1 || i == 5 || i == 6);
        if (mini) {
            EXPECT_NE(static_cast<MiniCard*>(view)->uDBGSprite(), nullptr);
        }
        const CGSize size = view->contentSize();
        // Places are 45 apart with a margin of 9, and the position is the card's centre: the card
        // in place 2 sits at 90 + 9 plus half its width.
        EXPECT_FLOAT_EQ(view->position().x, 45.0f * float(i) + size.width / 2 + 9);
        EXPECT_FLOAT_EQ(view->position().y, size.height / 2 + (mini ? 7 : 0));
        EXPECT_FLOAT_EQ(view->scale(), 0.85f);
    }
    // Counts all nine drops, not the eight cards: 45 * 9 + 18 = 423. This is where the kept place
    // of type "1" shows.
    EXPECT_FLOAT_EQ(screen->myScrollView()->contentSize().width, 45.0f * 9 + 18);

    // The strip is never narrower than its view.
    struct Width {
        std::size_t count;
        float width;
    };
    // Five prizes need 45 * 5 + 18 = 243 and are widened to 256; six need 288 and are the first to
    // scroll.
    for (const Width w : {Width{0, 256}, Width{1, 256}, Width{5, 256}, Width{6, 288}}) {
        EXPECT_FLOAT_EQ(FightEndLayer::prizeStripWidth(w.count), w.width) << w.count << " prizes";
    }
}

// expPercent is static and works on plain numbers, so this needs neither server nor screen.
TEST(FightEndFigures, TheExperienceBarNeverDividesByZero) {
    struct Case {
        int exp, start, next;
        float percent;
    };
    // Inside a level the share is (exp - start) / (next - start). A next figure not above the
    // start would make that zero or negative, and counts as full; 120 lies below the start of 1300
    // and is held at 0.
    const Case cases[] = {{1600, 1300, 2050, 40}, {1300, 1300, 2050, 0}, {2050, 1300, 2050, 100},
                          // The last level has no next one: the bar is full.
                          {90000, 90000, 0, 100}, {90000, 90000, 90000, 100},
                          // Figures out of step with the level table stay on the bar.
                          {120, 1300, 2050, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FightEndLayer::expPercent(c.exp, c.start, c.next), c.percent)
            << c.exp << " of " << c.start << ".." << c.next;
    }
}

// Screenshots of the won fight with its friend and prizes, and of a lost one.
class FightEndScreensTest : public FightEndTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Runs after the base constructor, which had switched recording on, and before SetUp, so the
    // screen starts with this value.
    FightEndScreensTest() { options_.recordOverlays = false; }
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(FightEndScreensTest, WonAndLost) {
    // The figures after the fight: 1720 of level 5's 1300..2050.
    playerBaseAnswers({{"mode", "ok"}, {"merge", {{"f_exp", "1720"}}}});
    fight_["friend"] = assistingFriend("9");
    fight_["drop"] = json::array({{{"type", "2"}, {"id", "5"}}, {{"type", "3"}, {"id", "1"}},
                                  {{"type", "4"}, {"id", "1"}}, {{"type", "6"}, {"id", "1"}}});
    FightEndLayer* screen = start(fight_);
    ASSERT_TRUE(screen);
    // By now all movement is over: the fourth prize appears at 1.35 s and is full at 2.25 s, and
    // the bar rests after 2.5 s.
    advance(3.5);
    EXPECT_NE(nodeShowing("PveEndTitleWin"), nullptr);
    director_->renderScene();
    saveShot("fight-end-won");

    // The copy keeps the friend and the drops, so the lost form is drawn from a reply that does
    // contain prizes.
    json lost = fight_;
    lost["result"]["win"] = "0";
    // A rule covers the next request only, and the second screen asks again. The row already holds
    // 1720 from the first reply, so this time the figure doesn't change.
    playerBaseAnswers({{"mode", "ok"}, {"merge", {{"f_exp", "1720"}}}});
    screen = start(lost);
    ASSERT_TRUE(screen);
    advance(3.5);
    EXPECT_NE(nodeWithText("寻仙"), nullptr);
    director_->renderScene();
    saveShot("fight-end-lost");
}

// Each name is handed to profileKey, so the test runs once per screen profile.
INSTANTIATE_TEST_SUITE_P(Profiles, FightEndScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
