// The evolution screen against the stand-in server: the card before and
// after, suit materials (held 10 or more shows "N"), missing suit items and
// card copies (the lack marks), a card without an evolution, the silver
// refused before sending, an evolution with card copies and one with a suit
// played on the virtual clock, what an evolution changes kept when the
// player leaves at once, a failed or refused evolution leaving the screen as
// before the tap, and screenshots.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "game/cards/MiddleCard.h"
#include "game/cards/MiniCard.h"
#include "game/cultivation/EvolveLayer.h"
#include "game/cultivation/UpgradeNavBar.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/RollNumber.h"
#include "tests/game/cultivation/UpgradeScreenTest.h"

namespace {

// The card to evolve reaches the screen through a record in KWUC, and the tests then tap the
// button and move the clock on to look at single moments of the sequence. That state is shared, so
// silver set in one part of a test still holds in the next.
class EvolveLayerTest : public UpgradeScreenTest {
protected:
    // The sequences are timed from the reply: each reply is delivered before
    // the frame after its request, as the headless client does, whatever the
    // machine's speed.
    EvolveLayerTest() {
        beforeEachFrame_ = [this] { settle(); };
    }
    // The record is stored before the screen is made, because the layer takes no argument and
    // finds its card there.
    EvolveLayer* openEvolve(const char* playerCardId, int systemCardId, int level) {
        KWUC::sharedKWUC()->setCacheEvolveDict(cardRecord(playerCardId, systemCardId, level, 0));
        EvolveLayer* screen = EvolveLayer::layer();
        // A constant takes the place of the draw, so what depends on it comes out the same in
        // every run. It is set before the screen is opened.
        screen->setDraw([] { return 7u; });
        return open(screen);
    }
    void tapEvolve(EvolveLayer* screen) {
        tap(centreOf(screen->btnEvolve()->normalSprite()));
        // Replies are delivered ahead of each frame, so after this extra frame a request sent by
        // the tap has had its answer.
        stepFrames(1);
    }
    // Gives one string per material. A count can be spread over several labels, so the texts found
    // under each holder are joined into a form such as "2/1".
    std::vector<std::string> countTexts(EvolveLayer* screen) const {
        std::vector<std::string> out;
        for (const Ref<ZTNode>& holder : screen->countLabels()) {
            std::string text;
            for (ZTLabelTTF* label : findAll<ZTLabelTTF>(holder.get())) text += label->string();
            out.push_back(text);
        }
        return out;
    }
};

}  // namespace

TEST(EvolveLayerPlaces, StarsAndMaterialPlaces) {
    EXPECT_EQ(EvolveLayer::getHeroStar(2), "HeroEvolveStar2");
    EXPECT_EQ(EvolveLayer::getHeroStar(6), "HeroEvolveStar6");
    // Numbers outside the range, here 7 and 0, fall back to the first star's name.
    EXPECT_EQ(EvolveLayer::getHeroStar(7), "HeroEvolveStar1");
    EXPECT_EQ(EvolveLayer::getHeroStar(0), "HeroEvolveStar1");
    // The steps are not even: the suit's places go 60, 60, 60 and then 59 points, so the fifth is
    // at 120 where the card copies have 121. A single formula with a fixed step would miss one of
    // the two layouts.
    const std::vector<float> suit = {-119, -59, 1, 61, 120};
    const std::vector<float> cards = {-119, -59, 1, 61, 121, 180, 240};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(EvolveLayer::materialX(i, true), suit[std::size_t(i)]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(EvolveLayer::materialX(i, false), cards[std::size_t(i)]);
}

TEST_F(EvolveLayerTest, ASuitShowsItsItemsWithNForTenOrMoreAndTheSilverIsChecked) {
    EvolveLayer* screen = openEvolve("10000501", 1, 5);
    const std::vector<nlohmann::json> asked = requestsOf(EvolveLayer::kNeedPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["params"].value("need", ""), "10000501");
    EXPECT_EQ(screen->afterCardDic().value("f_system_card_id", ""), "101");
    EXPECT_EQ(screen->afterCardDic().value("f_card_level", ""), "5") << "the evolved form keeps the level";
    EXPECT_NE(nodeWithText("青锋剑客·觉醒"), nullptr);
    EXPECT_EQ(screen->needGold(), 50000);
    EXPECT_EQ(screen->evolveTipNum()->getCurNum(), 50000);
    ZTLabelTTF* level = nodeWithText("Lv 5 /", screen->beforeTipLayer());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->color(), (ztColor3B{255, 0, 0})) << "below its maximum level";

    EXPECT_EQ(screen->evolType(), EvolveLayer::kSuit);
    EXPECT_EQ(screen->itemList().size(), 3u);
    EXPECT_EQ(countTexts(screen), (std::vector<std::string>{"2/1", "N/1", "1/1"}));
    // Three items but two rolling numbers, so an index into itemRollList matches the one in
    // itemList only as long as no count before it is "N".
    EXPECT_EQ(screen->itemRollList().size(), 2u) << "N does not roll";
    EXPECT_FALSE(screen->suitMask()->isVisible());
    // True although the silver falls short: canEvolve speaks for the materials, and the silver is
    // looked at only when the button is tapped.
    EXPECT_TRUE(screen->canEvolve());

    tapEvolve(screen);
    EXPECT_EQ(toasts(), std::vector<std::string>{EvolveLayer::kNoGoldToast});
    // Settling first gives a wrongly sent request the time to be recorded before the list is found
    // empty.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(EvolveLayer::kEvolvePath).empty());
    EXPECT_FALSE(screen->isDoing());
}

TEST_F(EvolveLayerTest, MissingMaterialsKeepTheButtonInert) {
    {
        SCOPED_TRACE("a suit item held 0 times");
        EvolveLayer* screen = openEvolve("10000502", 2, 4);
        EXPECT_EQ(countTexts(screen), (std::vector<std::string>{"1/1", "3/1", "1/1", "0/1"}));
        // Index 3 is the fourth item here because none of the counts is "N" and each item has its
        // rolling number.
        EXPECT_EQ(screen->itemRollList()[3]->numberLabel()->color(), (ztColor3B{255, 0, 0}));
        EXPECT_FALSE(screen->canEvolve());
        // With plenty of silver the toast about missing silver is ruled out, so the silence after
        // the tap shows that the missing material alone stops the button.
        KWUC::sharedKWUC()->setUserGold(1000000);
        tapEvolve(screen);
        EXPECT_TRUE(toasts().empty());
        // The first screen is taken off before the second is opened, so the second tap cannot land
        // on it.
        screen->removeFromParentAndCleanup(true);
    }
    {
        SCOPED_TRACE("three copies needed, one held");
        EvolveLayer* screen = openEvolve("10000503", 3, 4);
        EXPECT_EQ(screen->evolType(), EvolveLayer::kCard);
        ASSERT_EQ(screen->itemList().size(), 3u);
        // One copy is held out of three, so the marks must lie on the second and third places.
        EXPECT_EQ(screen->lackMarks().size(), 2u);
        EXPECT_EQ(screen->lackMarks()[0]->position(), screen->itemList()[1]->position());
        EXPECT_EQ(screen->lackMarks()[1]->position(), screen->itemList()[2]->position());
        EXPECT_FALSE(screen->canEvolve());
        tapEvolve(screen);
    }
    ASSERT_TRUE(settle());
    // One check serves both blocks, as neither tap may have sent anything.
    EXPECT_TRUE(requestsOf(EvolveLayer::kEvolvePath).empty());
}

TEST_F(EvolveLayerTest, ACardWithoutAnEvolutionShowsNoAfterSide) {
    EvolveLayer* screen = openEvolve("10000504", 201, 30);
    EXPECT_EQ(screen->afterCardIcon(), nullptr);
    EXPECT_TRUE(findAll<ZTNode>(screen->afterTipLayer()).size() <= 1u) << "the side layer alone";
    EXPECT_NE(screen->beforeCardIcon(), nullptr);
    EXPECT_TRUE(requestsOf(EvolveLayer::kNeedPath).empty());
    EXPECT_FALSE(screen->canEvolve());
    // Ample silver leaves the missing evolution as the only reason for nothing being sent.
    KWUC::sharedKWUC()->setUserGold(1000000);
    tapEvolve(screen);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(EvolveLayer::kEvolvePath).empty());
}

TEST_F(EvolveLayerTest, AnEvolutionWithCardCopiesPlaysTheSequence) {
    EvolveLayer* screen = openEvolve("10000509", 309, 1);
    ASSERT_TRUE(screen->canEvolve());
    ASSERT_EQ(screen->itemList().size(), 1u);
    tapEvolve(screen);
    // The second tap must have no effect: exactly one request is counted below.
    tapEvolve(screen);
    ASSERT_TRUE(settle());
    const std::vector<nlohmann::json> sent = requestsOf(EvolveLayer::kEvolvePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"].value("evolve", ""), "10000509");
    // The expected list has two entries for this card, and both must have gone from 309 to 310.
    EXPECT_EQ(teamEntries("10000509", "f_system_card_id"), (std::vector<std::string>{"310", "310"}));
    EXPECT_TRUE(KWUC::sharedKWUC()->cacheEvolveDict().empty()) << "the hand-over is cleared with the reply";

    // The waits add up from the reply: this one ends at 1.0 s, the next at 1.5 s, then 3.2 s and
    // 4.2 s, each a little after the step it checks.
    advance(1.0);
    ASSERT_EQ(screen->actItemList().size(), 9u) << "the copies fly out at 0.9 s";
    ASSERT_TRUE(screen->actItemList()[0]->thisCardDict());
    EXPECT_EQ(screen->actItemList()[0]->thisCardDict()->value("f_system_card_id", ""), "310") << "the evolved card";
    advance(0.5);
    EXPECT_TRUE(screen->itemList().empty()) << "the used copy goes at 1.4 s";
    advance(1.7);
    EXPECT_TRUE(screen->btnSelectCard()->isVisible());
    EXPECT_FALSE(screen->btnEvolve()->isVisible());
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 7000);
    // The other button is already showing and the silver is already lowered, yet the screen counts
    // as busy until the sequence has ended.
    EXPECT_TRUE(screen->isDoing());
    advance(1.0);
    EXPECT_FALSE(screen->isDoing());
    EXPECT_TRUE(screen->actItemList().empty());
}

TEST_F(EvolveLayerTest, WhatTheReplyChangesIsKeptWhenThePlayerLeavesAtOnce) {
    EvolveLayer* screen = openEvolve("10000509", 309, 1);
    ASSERT_TRUE(screen->canEvolve());
    tapEvolve(screen);
    ASSERT_TRUE(settle());
    // Were the sequence not under way, leaving would not interrupt anything and the checks below
    // would prove little.
    ASSERT_TRUE(screen->isDoing()) << "the reply came and its sequence has begun";
    leave();
    // No clock time was played, so these changes must come from the reply itself and not from a
    // later step of the sequence.
    EXPECT_EQ(teamEntries("10000509", "f_system_card_id"), (std::vector<std::string>{"310", "310"}));
    EXPECT_TRUE(KWUC::sharedKWUC()->cacheEvolveDict().empty());
    expectSilverKept(12000, 7000, 2.4, 1.4);
}

TEST_F(EvolveLayerTest, AnEvolutionWithASuitRollsTheCountsDown) {
    // Chosen before the screen opens, so that it already holds when the screen asks for what the
    // card needs.
    useVariants({"rich_player"});
    KWUC::sharedKWUC()->setUserGold(200000);
    EvolveLayer* screen = openEvolve("10000501", 1, 5);
    tapEvolve(screen);
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf(EvolveLayer::kEvolvePath).size(), 1u);
    advance(4.1);
    // Each item gives up one piece: 2 becomes 1 and 1 becomes 0, while "N" still reads "N".
    EXPECT_EQ(countTexts(screen), (std::vector<std::string>{"1/1", "N/1", "0/1"}));
    EXPECT_EQ(screen->itemList().size(), 3u) << "the items stay";
    EXPECT_EQ(screen->evolveTipNum()->getCurNum(), 0);
    // The 200000 set above less the price of 50000.
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 150000);
    EXPECT_FALSE(screen->isDoing());
}

TEST_F(EvolveLayerTest, AFailedOrRefusedEvolveLeavesTheScreenAsBeforeTheTap) {
    struct EvolveFailureCase {
        const char* what;
        nlohmann::json rule;
        const char* alert;
    };
    // Each try is sent by a tap after the last failure: the screen answers again.
    // The ended login comes last: it empties the hand-over caches.
    const EvolveFailureCase cases[] = {
        {"dropped", {{"mode", "drop"}}, "网络错误，请稍后重试"},
        {"refused", {{"mode", "error"}, {"m", "进化失败"}}, "进化失败"},
        {"an error page", {{"mode", "raw"}, {"status", 500}, {"body", "oops"}}, "系统繁忙, 请稍候重试"},
        {"an ended login", {{"mode", "sys0001"}}, "操作已过期,请重新登录"},
    };
    // One screen goes through all the failures, so each case also proves that the one before it
    // left the button working.
    EvolveLayer* screen = openEvolve("10000509", 309, 1);
    std::size_t sends = 0;
    for (const EvolveFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        screenServices_.clear();
        // The cases are constant, so the path common to all of them is added to a copy.
        nlohmann::json rule = c.rule;
        rule["path"] = EvolveLayer::kEvolvePath;
        ASSERT_TRUE(server().control(rule));
        tapEvolve(screen);
        ASSERT_TRUE(settle());
        // The count must rise by exactly one per case: the tap did send, and the failure did not
        // lead to a second try.
        EXPECT_EQ(requestsOf(EvolveLayer::kEvolvePath).size(), ++sends);
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
        EXPECT_FALSE(screen->isDoing());
        EXPECT_TRUE(screen->canEvolve()) << "the evolve button answers again";
        EXPECT_EQ(screen->itemList().size(), 1u) << "the materials stay";
        EXPECT_TRUE(screen->btnEvolve()->isVisible());
        EXPECT_EQ(screenServices_.callsOf("tutorialStepFailed").size(), 1u) << "the tutorial's step comes again";
        // In the fourth and last case sends equals the number of cases, so the check is skipped
        // there: the ended login has emptied the record.
        if (sends < std::size(cases)) {
            EXPECT_EQ(KWUC::sharedKWUC()->cacheEvolveDict().value("f_system_card_id", ""), "309") << "not evolved";
        }
    }
}

TEST_F(EvolveLayerTest, TheCardAreaOpensThePicker) {
    EvolveLayer* screen = openEvolve("10000501", 1, 5);
    tap(centreOf(screen->beforeCardIcon()));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"selectWithEvolve"});
    EXPECT_EQ(screen->navBar()->curTab(), UpgradeNavBar::kEvolve);
}

// The second base adds the parameter to the existing fixture, so the plain tests above are not run
// again for each phone.
class EvolveShotTest : public EvolveLayerTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(EvolveShotTest, TheScreenAndItsSequenceAsAPlayerSeesThem) {
    // An empty record opens the screen with no card chosen, which is the first picture.
    KWUC::sharedKWUC()->setCacheEvolveDict(nlohmann::json::object());
    EvolveLayer* screen = open(EvolveLayer::layer());
    saveShot("evolve_empty");
    screen->removeFromParentAndCleanup(true);
    screen = openEvolve("10000501", 1, 5);
    advance(0.3);
    saveShot("evolve_suit");
    screen->removeFromParentAndCleanup(true);
    screen = openEvolve("10000503", 3, 4);
    advance(0.3);
    saveShot("evolve_copies_missing");
    screen->removeFromParentAndCleanup(true);
    screen = openEvolve("10000509", 309, 1);
    tapEvolve(screen);
    ASSERT_TRUE(settle());
    // 1.3 s lies between the copies flying out at 0.9 s and the used copy going at 1.4 s, so the
    // picture shows both.
    advance(1.3);
    saveShot("evolve_flying");
}

INSTANTIATE_TEST_SUITE_P(Profiles, EvolveShotTest, ::testing::Values("iphone4", "iphone5"));
