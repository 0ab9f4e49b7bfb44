// The rebirth page against the stand-in server's rebirth book (the player's
// 1200 trial points, rounds of 100, 150, 200, 250 and 300): the first info,
// five offered rounds with their step labels, level bar, colour bars, fading
// cards and buttons; the maid's prompt before the rebirth (declining still
// reborn) and the reborn cards flying out; a round 5 shown at once; the busy
// flag through a running, a failed and a refused request; and screenshots of
// the page, a round and the cards in flight on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiniCard.h"
#include "game/cards/MiniRoleCard.h"
#include "game/cultivation/RebornLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/shell/TipMaid.h"
#include "platform/bundle/Bundle.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

// Puts one rebirth page on the root layer for each case and drives it through the page's own click
// methods, then reads the result from the page, the shared state and the requests the server
// received. The picker, the maid and the shared state are process-wide objects, so what a case
// leaves open in them is put back in TearDown.
class RebornPageTest : public RootScreenTest {
protected:
    // The option is set in the constructor because gtest builds the fixture before it calls SetUp.
    RebornPageTest() {
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a screen that never came up.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        KWUC* state = KWUC::sharedKWUC();
        // The five rounds cost 100 + 150 + 200 + 250 + 300 = 1000, so 1200 pays for all of them
        // and leaves 200.
        state->setUserPveScore(1200);
        state->setParentLayer(root_.get());
    }
    // The shared pop-ups are closed while the page and the root layer still exist, and the shared
    // state lets go of the root layer before the base class takes the screen down.
    void TearDown() override {
        TipMaid::sharedTipMaid()->close();
        MiniRoleCard::sharedMiniRoleCard()->close();
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        KWUC::sharedKWUC()->setParentLayer(nullptr);
        ScreenTest::TearDown();
    }
    // Returns once the page's first request is answered and two more frames have run, so a case
    // can read labels and buttons straight away. The checks are EXPECT because gtest's ASSERT
    // macros need a function that returns void.
    RebornLayer* open() {
        page_ = RebornLayer::layer();
        root_->addChild(page_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(2);
        return page_.get();
    }
    // The views the picker hands over for the player's cards of these ids.
    static std::vector<Ref<MiniCard>> chosen(const std::vector<std::pair<std::string, std::string>>& cards) {
        // Each record asks for level 5 whatever the card's real level is. The colour bars must
        // therefore come from the server's answer: with the server's levels 5 and 4 the blue bar
        // ends at 4 x 9 = 36, while two cards of level 5 would give 40.
        std::vector<Ref<MiniCard>> views;
        for (const auto& [playerCard, systemCard] : cards) {
            const json record = SqlMan::sharedSqlMan()->getRoleCardRow(
                {{"f_player_card_id", playerCard}, {"f_system_card_id", systemCard}, {"f_card_level", "5"}});
            views.emplace_back(MiniCard::loadCardWithDict(record));
        }
        return views;
    }
    // Hands the cards over as the picker does and waits 0.7 s, just past the 0.6 s the colour bars
    // take to fill. A failed ASSERT here leaves this helper but not the case that called it.
    void offer(const std::vector<std::pair<std::string, std::string>>& cards) {
        page_->mRCClick(chosen(cards));
        ASSERT_TRUE(settle());
        advance(0.7);
    }
    std::string roundLabel() const { return page_->rebornCountLabel()->string(); }

    Ref<RebornLayer> page_;
};

// Cases on the one phone screen.
INSTANTIATE_TEST_SUITE_P(Phone, RebornPageTest, testing::Values("iphone4"));

TEST_P(RebornPageTest, FiveOfferedRoundsFillTheBarsAndLeaveOnlyTheRebirthButton) {
    RebornLayer* page = open();
    EXPECT_EQ(page->step(), 0);
    EXPECT_EQ(roundLabel(), "进度: 0/5");
    EXPECT_EQ(page->curXYLabel()->getCurNum(), 1200);
    EXPECT_EQ(page->needXYLabel()->getCurNum(), 100);
    EXPECT_TRUE(page->btnPsychic()->isBtnEnabled());
    EXPECT_TRUE(page->btnRebornReset()->isVisible());
    EXPECT_FALSE(page->btnRebornReset()->isBtnEnabled()) << "kept as built until a choice";
    EXPECT_FALSE(page->btnRebornDo()->isVisible());

    // Nothing offered: the offer button opens the picker on the hub, sends nothing.
    page->rebornPsychicClick(nullptr);
    // The picker hangs on the root layer given to the shared state, not on the page, so it has to
    // be closed by itself before the rounds begin.
    EXPECT_EQ(MiniRoleCard::sharedMiniRoleCard()->parent(), root_.get());
    EXPECT_EQ(MiniRoleCard::sharedMiniRoleCard()->callType(), MiniRoleCard::kRebornMode);
    EXPECT_EQ(MiniRoleCard::sharedMiniRoleCard()->zOrder(), RebornLayer::kPickerZ);
    EXPECT_TRUE(requestsOf(RebornLayer::kPsychicPath).empty());
    ASSERT_TRUE(settle());
    MiniRoleCard::sharedMiniRoleCard()->close();

    struct Round {
        // The level bar's percentage at the start and at the end of a round, then the points left
        // after it and the price of the next one. Round 1 takes 100 of 1200, which leaves 1100
        // with 150 to pay next; round 5 takes 300 of 500, which leaves 200 and no next price.
        float from, to;
        int score, need;
    };
    const Round rounds[] = {{0, 21, 1100, 150}, {21, 42, 950, 200}, {42, 62, 750, 250}, {63, 81, 500, 300},
                            {81, 100, 200, 0}};
    for (int r = 0; r < 5; ++r) {
        const Round& round = rounds[r];
        // The same two cards are offered each time, since a finished round empties the page's list
        // and a new choice has to fill it again.
        page->mRCClick(chosen({{"10000501", "1"}, {"10000502", "2"}}));
        ASSERT_TRUE(settle());
        EXPECT_EQ(page->itemList().size(), 2u);
        EXPECT_TRUE(page->btnRebornReset()->isBtnEnabled());
        // Half of the 0.6 s fill has passed, so a bar bound for 40 stands near 20. The limits of
        // 10 and 35 leave room for the frames that settling took.
        advance(0.3);
        EXPECT_GT(page->rebornGreenBar()->percentage(), 10) << "every choice fills from 0 over 0.6 s";
        EXPECT_LT(page->rebornGreenBar()->percentage(), 35);
        advance(0.4);
        EXPECT_FLOAT_EQ(page->rebornGreenBar()->percentage(), 40);
        EXPECT_FLOAT_EQ(page->rebornBlueBar()->percentage(), 36) << "4 a level of the server's cards (5 and 4)";
        EXPECT_FLOAT_EQ(page->rebornPurpleBar()->percentage(), 39) << "6.5 a star";

        page->rebornPsychicClick(nullptr);
        ASSERT_TRUE(settle());
        // One frame into the round the level bar has hardly moved, hence the tolerance of 3 around
        // its starting value.
        stepFrames(1);
        EXPECT_EQ(page->step(), r + 1);
        EXPECT_EQ(roundLabel(), "进度: " + std::to_string(r + 1) + "/5");
        EXPECT_NEAR(page->rebornLevelBar()->percentage(), round.from, 3) << r;
        EXPECT_TRUE(page->busy()) << "until the offered cards have gone";
        // The two waits of 0.65 s and 0.1 s lie on either side of the 0.7 s removal: the cards
        // must still be there after the first and be gone, with the busy flag down, after the
        // second.
        advance(0.65);
        EXPECT_EQ(page->itemList().size(), 2u) << "removed at 0.7 s";
        advance(0.1);
        EXPECT_TRUE(page->itemList().empty());
        EXPECT_FALSE(page->busy());
        EXPECT_FLOAT_EQ(page->rebornLevelBar()->percentage(), round.to) << r;
        // The stored points change with the reply, while the labels roll towards them and are
        // compared only after another 2 s.
        EXPECT_EQ(KWUC::sharedKWUC()->userPveScore(), round.score);
        advance(2.0);
        EXPECT_EQ(page->curXYLabel()->getCurNum(), round.score);
        EXPECT_EQ(page->needXYLabel()->getCurNum(), round.need);
    }
    // Five requests for five rounds also shows that the first click, made with nothing offered,
    // sent none.
    const auto offers = requestsOf(RebornLayer::kPsychicPath);
    ASSERT_EQ(offers.size(), 5u);
    EXPECT_EQ(offers[0]["params"].value("card_ids", ""), "10000501,10000502,");
    EXPECT_FALSE(page->btnPsychic()->isBtnEnabled());
    EXPECT_FALSE(page->btnRebornReset()->isVisible());
    EXPECT_TRUE(page->btnRebornDo()->isVisible());
    EXPECT_TRUE(page->btnRebornDo()->isBtnEnabled());
    EXPECT_TRUE(shows(page->rebornMan(), "RebornMan07"));
    EXPECT_TRUE(page->rebornBall()->isVisible());
    EXPECT_FALSE(page->rebornSword()->isVisible());
}

TEST_P(RebornPageTest, TheMaidAsksFirstAndTheRebornCardsFlyOutOfTheBall) {
    // The server's book starts at round 5.
    useVariants({"reborn_ready"});
    RebornLayer* page = open();
    EXPECT_EQ(page->step(), 5) << "round 5 at once";
    EXPECT_TRUE(page->btnRebornDo()->isVisible());
    EXPECT_FALSE(page->btnPsychic()->isBtnEnabled());
    EXPECT_FALSE(page->btnRebornReset()->isVisible());

    // The click only brings up the maid. The rebirth request leaves once she is answered, which is
    // why the request list is checked before and after her cancel.
    page->rebornDoClick(nullptr);
    ASSERT_TRUE(settle());
    TipMaid* maid = TipMaid::sharedTipMaid();
    EXPECT_TRUE(maid->running());
    EXPECT_EQ(maid->maidSay(), TipMaid::kRebornSay);
    EXPECT_TRUE(requestsOf(RebornLayer::kRebornPath).empty()) << "nothing before the maid's answer";

    // Declining still performs the rebirth.
    maid->cancel(nullptr);
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf(RebornLayer::kRebornPath).size(), 1u);
    EXPECT_EQ(page->step(), 6);
    EXPECT_TRUE(shows(page->rebornBall(), "RebornBallOpen"));
    EXPECT_TRUE(shows(page->rebornMan(), "RebornMan08"));
    const auto flying = findAll<MiniCard>(page->getCardLayer());
    ASSERT_EQ(flying.size(), 3u);
    for (MiniCard* card : flying) EXPECT_EQ(card->scale(), 0) << "each waits its turn";
    // At 0.35 s the first card, which left at 0.2 s, is well on its way, and the third, due at 0.6
    // s, has not started. A longer wait here would lose that difference.
    advance(0.35);
    EXPECT_GT(flying[0]->scale(), 0.5f) << "the first is in flight at 0.2 s";
    EXPECT_EQ(flying[2]->scale(), 0) << "the third leaves at 0.6 s";
    saveShot("reborn-flying");
    advance(1.5);
    // The landing places depend on the card's width, so they are worked out from the first card,
    // which lands in the middle; the second goes to its left and the third to its right, with a
    // gap of 4.
    const float w = flying[0]->contentSize().width;
    const float x0 = flying[0]->position().x;
    EXPECT_FLOAT_EQ(flying[1]->position().x, x0 - (w + 4));
    EXPECT_FLOAT_EQ(flying[2]->position().x, x0 + (w + 4));
    for (MiniCard* card : flying) {
        EXPECT_FLOAT_EQ(card->scaleX(), 1);
        EXPECT_FLOAT_EQ(card->scaleY(), 1);
    }
    EXPECT_FLOAT_EQ(flying[0]->position().y, flying[2]->position().y);
    // After a rebirth the offer button starts the next one at round 0.
    EXPECT_TRUE(page->btnPsychic()->isBtnEnabled());
    // The round and the flown cards are reset within the click itself, so no settling is needed
    // before the checks.
    page->rebornPsychicClick(nullptr);
    EXPECT_EQ(page->step(), 0);
    EXPECT_TRUE(findAll<MiniCard>(page->getCardLayer()).empty());
    EXPECT_EQ(MiniRoleCard::sharedMiniRoleCard()->parent(), root_.get()) << "and opens the picker";

    // Where the cards land: a sixth takes the first one's place.
    const float expected[] = {0, -(w + 4), w + 4, -(2 * w + 8), 2 * w + 8, 0};
    // Odd places go left and even ones right, one card width plus 4 further out for each pair.
    // With a width of 60 the offsets are 0, -64, 64, -128, 128, and then 0 again.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(RebornLayer::flyOffset(k, w), expected[k]) << k;
}

TEST_P(RebornPageTest, NothingIsSentTwiceAndAFailedOrRefusedOfferLeavesThePageReady) {
    RebornLayer* page = open();
    offer({{"10000501", "1"}});

    // While the offer runs, the buttons do nothing.
    holdReplies({{"path", RebornLayer::kPsychicPath}, {"mode", "drop"}});
    // The first click starts the request and raises the busy flag; the second click and the reset
    // must then be ignored, so one request is counted and the card is still offered afterwards.
    page->rebornPsychicClick(nullptr);
    EXPECT_TRUE(page->busy());
    page->rebornPsychicClick(nullptr);
    page->rebornResetClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(RebornLayer::kPsychicPath).size(), 1u);
    EXPECT_FALSE(page->busy()) << "cleared by the failure";
    EXPECT_EQ(page->itemList().size(), 1u) << "the card stays offered";
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(recorder_.recordsOf(Kind::Alert).empty());
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, "网络错误，请稍后重试");
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().layer, root_.get());

    ASSERT_TRUE(server().control({{"path", RebornLayer::kPsychicPath}, {"mode", "error"}, {"m", "仙羽不足"}}));
    page->rebornPsychicClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(page->busy()) << "cleared by the refusal";
    EXPECT_EQ(page->step(), 0);
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, "仙羽不足");

    page->rebornPsychicClick(nullptr);
    ASSERT_TRUE(settle());
    // The dropped offer was round 1 on the server although the page stayed at 0, and the refused
    // one did not count. The page takes its round from the reply, so it goes from 0 straight to 2.
    EXPECT_EQ(page->step(), 2) << "the third try goes through (the server had taken the dropped one)";
    EXPECT_EQ(requestsOf(RebornLayer::kPsychicPath).size(), 3u);
}

TEST_P(RebornPageTest, ACardTappedInThePickerIsOfferedWithItsComma) {
    RebornLayer* page = open();
    advance(0.7);
    page->rebornPsychicClick(nullptr);
    ASSERT_TRUE(settle());
    advance(0.7);
    MiniRoleCard* picker = MiniRoleCard::sharedMiniRoleCard();
    // Fatal, because the fifth card is taken by its index next.
    ASSERT_GE(picker->itemList().size(), 5u);
    MiniCard* card = picker->itemList()[4].get();
    const std::string id = card->thisCardDict()->value("f_player_card_id", "?");
    tap(centreOf(card->cardBg()));
    EXPECT_EQ(picker->selectedList().size(), 1u);
    tapOn("ConfirmButtonOff");
    ASSERT_TRUE(settle());
    // Confirming the choice asks the server about the cards, and the id list ends in a comma even
    // for a single card.
    const auto sent = requestsOf(RebornLayer::kGetPath);
    ASSERT_EQ(sent.size(), 1u);
    const std::string ids = sent[0]["params"].value("card_ids", "");
    EXPECT_EQ(ids, id + ",");
    EXPECT_EQ(page->itemList().size(), 1u);
}

// A class of its own, because gtest runs the cases of a TEST_P class for that class's
// instantiations. The screenshots thus run on both screens without repeating the cases above.
class RebornShotTest : public RebornPageTest {};

TEST_P(RebornShotTest, ThePageAndARoundMidWayAsAPlayerSeesThem) {
    RebornLayer* page = open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("RebornBtnResetOff"), {120, 120, 120});
    saveShot("reborn");
    offer({{"10000501", "1"}, {"10000502", "2"}, {"10000503", "3"}});
    saveShot("reborn-offered");
    page->rebornPsychicClick(nullptr);
    ASSERT_TRUE(settle());
    // Taken before the offered cards are removed at 0.7 s, so the picture shows them fading.
    advance(0.3);
    saveShot("reborn-round-midway");
    advance(3.0);
    EXPECT_EQ(roundLabel(), "进度: 1/5");
    saveShot("reborn-round-1");
}

INSTANTIATE_TEST_SUITE_P(Profiles, RebornShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
