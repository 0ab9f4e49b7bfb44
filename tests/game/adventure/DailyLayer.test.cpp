// The daily login draw against the stand-in server's "lottery/loginlot"
// fixture (two turns: money 60, then card 1; seven revealed prizes among
// which gold, money again, broken ones and an item): the two taps, a draw of
// three, the timed reveal on the virtual clock, the local money and gold, the
// confirm into the root scene, the ways out of every failure, and pictures on
// both screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/adventure/DailyLayer.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

// Runs the login draw from its request to the root scene, with the server's reply set per test and
// time moved by hand. open() shows the scene and waits for the reply; backs() then gives the nine
// cards in grid order, and the tests tap them by index and read what each holds with prizeOn(),
// dimmed() and the label texts. Money and gold are read back from the local database, which tells
// booked prizes from those merely shown. The helpers that look into the running layer need the
// draw to be the running scene.
class DailyTest : public ScreenTest {
protected:
    DailyTest() { options_.recordOverlays = true; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The starting figures behind the sums below: money 50 + 60 = 110, gold 12000 + 700 =
        // 12700 or 12000 + 500 = 12500.
        writeGameDatabase("INSERT INTO t_player (f_uid, f_nick, f_money, f_gold) VALUES (10001, '测试玩家', 50, 12000);");
        for (const char* sheet : {"BSICardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist", "Common_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
    }

    // The draw shown, its reply in (or its failure dealt with).
    DailyLayer* open() {
        show(DailyLayer::scene());
        EXPECT_TRUE(settle());
        stepFrames(1);
        // Null when the draw is no longer the running scene, so callers that go on to use it check
        // it first.
        return running<DailyLayer>();
    }
    void answerWith(const json& rule) { ASSERT_TRUE(server().control(rule)); }

    static int playerFigure(const char* column) {
        // Asks the database anew at each call, so a change the draw has booked shows up at once.
        return ztJsonInt(ztJsonMember(SqlMan::sharedSqlMan()->getPlayerData(), column));
    }
    // The prize view on a back (null: an empty back).
    static MiniCard* prizeOn(ZTNode* back) {
        if (!back->children()) return nullptr;
        // The first child that is a MiniCard is the prize; other children, such as the dimming
        // mask, fail the cast and are passed over.
        for (ZTObject* child : *back->children()) {
            if (auto* view = dynamic_cast<MiniCard*>(child)) return view;
        }
        return nullptr;
    }
    static bool dimmed(ZTNode* back) {
        if (!back->children()) return false;
        for (ZTObject* child : *back->children()) {
            // The cast gives null for a child that is not a sprite and hands it straight on, so
            // shows() has to accept null.
            if (shows(dynamic_cast<ZTSprite*>(child), "DailyLotterySomeCardMask")) return true;
        }
        return false;
    }
    // Every back of the draw, in grid order (turned or not).
    std::vector<ZTSprite*> backs() const {
        std::vector<ZTSprite*> out;
        // Backs are known by their picture, so a turned card is found as long as it keeps that
        // frame. Tests fetch the list once and keep the raw pointers, which hold only while the
        // layer lives.
        for (ZTSprite* sprite : findAll<ZTSprite>(running<DailyLayer>())) {
            if (shows(sprite, "DailyLotterySomeCardOn")) out.push_back(sprite);
        }
        return out;
    }
    // Dereferences the running draw unchecked: call it only before the confirm has led into the
    // root scene.
    bool confirmShown() const { return running<DailyLayer>()->yesButton()->isVisible(); }
    std::vector<std::string> rootScenes() const { return screenServices_.callsOf("rootScene"); }
};

}  // namespace

TEST_F(DailyTest, TwoTapsTurnThePlayersPrizesThenTheOthersTurnDimmedAndTheConfirmEntersTheRootScene) {
    DailyLayer* draw = open();
    ASSERT_NE(draw, nullptr);
    const std::vector<json> asked = requestsOf(DailyLayer::kPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]["params"].value("u", "").empty()) << "the login keys ride along";
    EXPECT_EQ(draw->lotteryCount(), 2);
    EXPECT_EQ(KWUC::sharedKWUC()->cacheDict().value("f_count", ""), "2");
    EXPECT_TRUE(shows(draw->dayMarker(1), "DailyLotteryTwoDayOn"));
    EXPECT_TRUE(shows(draw->dayMarker(2), "DailyLotteryThreeDayOff"));
    std::vector<ZTSprite*> all = backs();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_FALSE(confirmShown());

    // Between two cards: nothing turns.
    tap(CGPointMake((all[0]->position().x + all[1]->position().x) / 2, all[0]->position().y));
    // The tap fell midway between the centres of two neighbouring cards, so the gap must belong to
    // neither.
    EXPECT_EQ(draw->getCardCount(), 0);

    // The first tap: money 60, booked at once when the view comes (half a turn).
    tap(all[4]->position());
    // The count rises with the tap itself, while the prize view comes only after the first half of
    // the turn.
    EXPECT_EQ(draw->getCardCount(), 1);
    EXPECT_EQ(prizeOn(all[4]), nullptr) << "the back still narrows";
    advance(DailyLayer::kHalfTurn);
    ASSERT_NE(prizeOn(all[4]), nullptr);
    EXPECT_EQ(labelTexts(all[4]), std::vector<std::string>{"x60"});
    EXPECT_FALSE(dimmed(all[4]));
    EXPECT_EQ(playerFigure("f_money"), 110);

    // The same card again turns nothing; the second tap, card 1.
    tap(all[4]->position());
    EXPECT_EQ(draw->getCardCount(), 1);
    // Only the touch-down is sent before the timing starts and the finger stays down while the
    // clock runs. The delay measured from here matches, so a card turns on touch-down, not on
    // release.
    began(1, all[0]->position());
    const double toReveal = secondsUntil([&] { return dimmed(all[1]); }, 3);
    EXPECT_NEAR(toReveal, DailyLayer::kRevealDelay + DailyLayer::kHalfTurn, 0.05);
    ended(1, all[0]->position());
    EXPECT_EQ(draw->getCardCount(), 2);
    ASSERT_NE(prizeOn(all[0]), nullptr);
    EXPECT_FALSE(dimmed(all[0]));
    const double toConfirm = secondsUntil([&] { return confirmShown(); }, 3);
    // The confirm is timed from the start of the reveal, not from the moment the masks appear. As
    // toReveal already holds one half turn, toConfirm alone comes to kConfirmDelay less kHalfTurn.
    EXPECT_NEAR(toReveal + toConfirm, DailyLayer::kRevealDelay + DailyLayer::kConfirmDelay, 0.05);
    advance(0.5);

    // The revealed ones, in grid order, dimmed: gold, treasure, money, formation, broken card...
    for (int k : {1, 2, 3, 5, 6, 7, 8}) {
        // Backs 4 and 0 are the player's, so the revealed list fills the other seven in grid
        // order: its first entry lands on back 1, its fourth on back 5 and its fifth on back 6.
        EXPECT_TRUE(dimmed(all[std::size_t(k)])) << k;
        EXPECT_NE(prizeOn(all[std::size_t(k)]), nullptr) << k;
    }
    EXPECT_EQ(labelTexts(all[1]), std::vector<std::string>{"x5000"});
    EXPECT_TRUE(prizeOn(all[6])->isBroken()) << "kind 3: the card marked broken";
    EXPECT_TRUE(prizeOn(all[7])->isBroken()) << "kind 4";
    EXPECT_FALSE(prizeOn(all[0])->isBroken());
    EXPECT_EQ(playerFigure("f_money"), 110) << "a revealed money prize changes nothing";
    EXPECT_EQ(playerFigure("f_gold"), 12000) << "a revealed gold prize changes nothing";

    // A third tap turns nothing; the confirm enters the root scene.
    tap(all[8]->position());
    // Both turns are spent, so the count stays at lotteryCount() although back 8 was never one of
    // the player's.
    EXPECT_EQ(draw->getCardCount(), 2);
    EXPECT_TRUE(rootScenes().empty());
    ASSERT_TRUE(tapOn("DailyLotteryYesOff"));
    EXPECT_EQ(rootScenes().size(), 1u);
    EXPECT_TRUE(KWUC::sharedKWUC()->cacheDict().empty()) << "the reply is let go";
    // The scene change takes effect over the next frames; after them the draw is no longer the
    // running scene.
    stepFrames(2);
    EXPECT_EQ(running<DailyLayer>(), nullptr);
}

TEST_F(DailyTest, GoldTurnedByThePlayerIsBookedAndUnknownKindsOrMissingPrizesShowEmptyBacks) {
    // One turn with a gold prize, and only two entries for the eight backs left over, the first of
    // a kind the draw does not know.
    answerWith({{"path", DailyLayer::kPath},
                {"mode", "ok"},
                {"merge",
                 {{"f_count", "1"},
                  {"f_get_data", json::array({{{"f_type", "8"}, {"f_id", "0"}, {"f_count", "700"}}})},
                  {"f_all_data", json::array({{{"f_type", "42"}, {"f_id", "1"}, {"f_count", "1"}},
                                              {{"f_type", "7"}, {"f_id", "0"}, {"f_count", "60"}}})}}}});
    DailyLayer* draw = open();
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(shows(draw->dayMarker(1), "DailyLotteryTwoDayOff"));
    std::vector<ZTSprite*> all = backs();
    ASSERT_EQ(all.size(), 9u);
    tap(all[0]->position());
    advance(DailyLayer::kRevealDelay + DailyLayer::kConfirmDelay + 2 * DailyLayer::kHalfTurn);
    // 12000 + 700 for the card the player turned. The listed money prize of 60 is only shown, so
    // the money stays at 50.
    EXPECT_EQ(playerFigure("f_gold"), 12700);
    EXPECT_EQ(playerFigure("f_money"), 50);
    // The unknown entry still uses up its place: the money prize listed after it appears on back
    // 2, not here.
    EXPECT_EQ(prizeOn(all[1]), nullptr) << "an unknown kind: an empty back";
    EXPECT_TRUE(labelTexts(all[1]).empty());
    EXPECT_NE(prizeOn(all[2]), nullptr);
    // Backs without an entry take part in the reveal all the same, turning and dimming with
    // nothing on them.
    for (std::size_t k = 3; k < 9; ++k) {
        EXPECT_EQ(prizeOn(all[k]), nullptr) << "no prize listed for back " << k;
        EXPECT_TRUE(dimmed(all[k])) << k;
    }
    EXPECT_TRUE(confirmShown());
}

TEST_F(DailyTest, ThreeTurnsLightEveryDayMarkerAndTakeThreeTapsBeforeTheReveal) {
    // Fills the six backs left after three turns (9 - 3). The parentheses in json(6, item) matter:
    // they make an array of six copies, where braces would make a two-element array of the number
    // and the object.
    const json item = {{"f_type", "6"}, {"f_id", "1"}, {"f_count", "1"}};
    answerWith({{"path", DailyLayer::kPath},
                {"mode", "ok"},
                {"merge",
                 {{"f_count", "3"},
                  {"f_get_data", json::array({{{"f_type", "7"}, {"f_id", "0"}, {"f_count", "60"}},
                                              {{"f_type", "8"}, {"f_id", "0"}, {"f_count", "500"}},
                                              {{"f_type", "6"}, {"f_id", "2"}, {"f_count", "3"}}})},
                  {"f_all_data", json(6, item)}}}});
    DailyLayer* draw = open();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->lotteryCount(), 3);
    EXPECT_TRUE(shows(draw->dayMarker(0), "DailyLotteryOneDay"));
    EXPECT_TRUE(shows(draw->dayMarker(1), "DailyLotteryTwoDayOn"));
    EXPECT_TRUE(shows(draw->dayMarker(2), "DailyLotteryThreeDayOn"));
    std::vector<ZTSprite*> all = backs();
    ASSERT_EQ(all.size(), 9u);

    // Two taps: the others stay face down, however long the player waits.
    tap(all[8]->position());
    tap(all[3]->position());
    // Long enough for a whole reveal and the confirm, had the second tap set them off.
    advance(DailyLayer::kRevealDelay + DailyLayer::kConfirmDelay + 2 * DailyLayer::kHalfTurn);
    EXPECT_EQ(draw->getCardCount(), 2);
    EXPECT_EQ(prizeOn(all[0]), nullptr);
    EXPECT_FALSE(confirmShown());

    // The third tap, the third prize; then the six others turn, dimmed.
    began(1, all[0]->position());
    const double toReveal = secondsUntil([&] { return dimmed(all[1]); }, 3);
    ended(1, all[0]->position());
    EXPECT_NEAR(toReveal, DailyLayer::kRevealDelay + DailyLayer::kHalfTurn, 0.05);
    EXPECT_EQ(draw->getCardCount(), 3);
    // Prizes are dealt in the order of the taps, not by place in the grid: backs 8, 3 and 0 were
    // tapped in that order and hold the first, second and third prize.
    EXPECT_EQ(labelTexts(all[8]), std::vector<std::string>{"x60"});
    EXPECT_EQ(labelTexts(all[3]), std::vector<std::string>{"x500"});
    EXPECT_EQ(labelTexts(all[0]), std::vector<std::string>{"x3"});
    for (std::size_t k : {1u, 2u, 4u, 5u, 6u, 7u}) {
        EXPECT_TRUE(dimmed(all[k])) << k;
        EXPECT_NE(prizeOn(all[k]), nullptr) << k;
    }
    for (std::size_t k : {0u, 3u, 8u}) EXPECT_FALSE(dimmed(all[k])) << k;
    // One half turn of this delay had already passed when the masks were seen, so the full delay
    // overshoots the confirm by that much.
    advance(DailyLayer::kConfirmDelay);
    EXPECT_TRUE(confirmShown());
    EXPECT_EQ(playerFigure("f_money"), 110);
    EXPECT_EQ(playerFigure("f_gold"), 12500);
}

TEST_F(DailyTest, EveryFailureLeavesAWayIntoTheRootScene) {
    struct Case {
        const char* what;
        json rule;
        int turns;             // the cards the player may turn
        bool confirm;          // the confirm button shows at once
        bool rootAtOnce;       // the root scene comes without a tap
        const char* alert;     // the alert shown, or null
    };
    // A list of one money prize, shorter than the f_count of 5 it is paired with below.
    const json seven = json::array({{{"f_type", "7"}, {"f_id", "0"}, {"f_count", "60"}}});
    // Nine equal prizes, one for each back, so that with an f_count of 12 only the size of the
    // grid limits the turns.
    std::vector<json> nine(9, {{"f_type", "6"}, {"f_id", "1"}, {"f_count", "1"}});
    // The turns come to the smallest of f_count, the prizes listed and the nine backs: 5 with one
    // prize gives 1, 12 with nine prizes gives 9. A count that is zero, negative or unreadable
    // gives 0, as does an empty list, and then the confirm has to show at once since no tap could
    // bring it.
    const Case cases[] = {
        {"transport failure", {{"mode", "drop"}}, 0, true, false, "网络错误，请稍后重试"},
        {"error reply", {{"mode", "error"}, {"m", "抽奖已结束"}, {"c", "LOT0001"}}, 0, false, true, "抽奖已结束"},
        {"f_count 0", {{"mode", "ok"}, {"merge", {{"f_count", "0"}}}}, 0, true, false, nullptr},
        {"f_count negative", {{"mode", "ok"}, {"merge", {{"f_count", "-3"}}}}, 0, true, false, nullptr},
        {"f_count not a number", {{"mode", "ok"}, {"merge", {{"f_count", "many"}}}}, 0, true, false, nullptr},
        {"f_count above the list", {{"mode", "ok"}, {"merge", {{"f_count", "5"}, {"f_get_data", seven}}}}, 1,
         false, false, nullptr},
        {"f_count above nine", {{"mode", "ok"}, {"merge", {{"f_count", "12"}, {"f_get_data", nine}}}}, 9, false,
         false, nullptr},
        {"no prizes listed", {{"mode", "ok"}, {"merge", {{"f_get_data", json::array()}}}}, 0, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Alerts and scene calls pile up across the loop; cleared here, the counts below belong to
        // one case alone.
        recorder_.clear();
        screenServices_.clear();
        // The table is const, so the path goes into a copy of the rule.
        json rule = c.rule;
        rule["path"] = DailyLayer::kPath;
        answerWith(rule);
        show(DailyLayer::scene());
        ASSERT_TRUE(settle());
        stepFrames(1);
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        if (c.alert) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].text, c.alert);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        if (c.rootAtOnce) {
            EXPECT_EQ(rootScenes().size(), 1u);
            // The root scene has already been asked for, so there is no confirm button to check or
            // tap.
            continue;
        }
        DailyLayer* draw = running<DailyLayer>();
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->lotteryCount(), c.turns);
        EXPECT_EQ(confirmShown(), c.confirm);
        if (c.turns > 0) {
            // Every allowed turn, and the reveal: the confirm follows.
            for (ZTSprite* back : backs()) {
                // Taps in grid order and stops at the allowed number. With nine turns no back is
                // left to reveal, and the confirm must still come after the same delays.
                if (draw->getCardCount() < c.turns) tap(back->position());
            }
            EXPECT_EQ(draw->getCardCount(), c.turns);
            advance(DailyLayer::kRevealDelay + DailyLayer::kConfirmDelay + 0.1);
            EXPECT_TRUE(confirmShown());
        } else if (!backs().empty()) {
            // The backs are looked for first because a draw that got no usable reply may have none
            // to tap.
            tap(backs()[0]->position());
            EXPECT_EQ(draw->getCardCount(), 0) << "nothing to turn";
        }
        // Nothing has confirmed yet: in these cases the root scene must wait for the player's tap
        // and then be entered exactly once.
        EXPECT_TRUE(rootScenes().empty());
        ASSERT_TRUE(tapOn("DailyLotteryYesOff"));
        EXPECT_EQ(rootScenes().size(), 1u);
    }
}

TEST_F(DailyTest, AnEndedLoginIsLeftToTheLoginScreen) {
    answerWith({{"path", DailyLayer::kPath}, {"mode", "sys0001"}, {"m", "登录已过期"}});
    // The result is dropped on purpose, as the draw need not be the running scene any more. Unlike
    // the plain error reply above, this one must not lead into the root scene.
    open();
    EXPECT_TRUE(rootScenes().empty()) << "no root scene over the way back to the login";
}

// ---- Pictures on both phone screens -------------------------------------------------------

class DailyShotTest : public DailyTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The parameter names the phone screen. The plain DailyTest cases take no parameter, so it is
    // mixed in only here.
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(DailyShotTest, TheDrawBeforeAndAfterTheReveal) {
    open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("DailyLotteryTwoDayOn"), {240, 190, 70});
    saveShot("daily-draw");
    std::vector<ZTSprite*> all = backs();
    ASSERT_EQ(all.size(), 9u);
    tap(all[4]->position());
    // The second of the fixture's two turns, which starts the reveal. The wait after it covers
    // both delays and two half turns, so no card is caught half turned in the picture.
    tap(all[0]->position());
    advance(DailyLayer::kRevealDelay + DailyLayer::kConfirmDelay + 2 * DailyLayer::kHalfTurn);
    stepFrames(1);
    expectFrameDrawn(nodeShowing("DailyLotteryYesOff"), {90, 170, 90});
    saveShot("daily-revealed");
}

INSTANTIATE_TEST_SUITE_P(Profiles, DailyShotTest, ::testing::Values("iphone4", "iphone5"));
