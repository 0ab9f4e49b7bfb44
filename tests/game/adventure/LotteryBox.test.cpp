// The box reveal: its timings (the contents at 0.68 s, the close button at
// 2.68 s, 3.68 s for an item box, no close before), the item box's rows of
// five, the one content of the formation and treasure boxes, each of its
// kind, an empty list, touches swallowed below it, the dialog leaving with
// its layer, and screenshots of the reveal on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "game/adventure/LotteryBox.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/state/KWUC.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using json = nlohmann::json;

// Plays the shared LotteryBox on a page layer of its own and follows it from show to the tap that
// closes it, on a virtual clock with frames of 0.1 s. The type passed to show decides the box
// sprite, how many entries become icons and when closing is allowed. Each test reads the icons
// from aniItemList and waits for canStopAct before it taps the button. The box outlives the single
// test, so the fixture closes it and removes the page afterwards.
class LotteryBoxTest : public ScreenTest {
protected:
    // Has to be set before SetUp runs, which adds the page to root_.
    LotteryBoxTest() { options_.rootLayer = true; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp does not stop this one by itself, and director_ and
        // root_ are used next.
        if (HasFatalFailure()) return;
        director_->setAnimationInterval(0.1);
        for (const char* sheet : {"ItemsSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "Common_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        page_ = ZTLayer::node();
        root_->addChild(page_.get());
    }
    void TearDown() override {
        LotteryBox* box = LotteryBox::sharedLotteryBox();
        // Tests may end with the box still up. An early close is ignored, so the longest sequence,
        // 3.68 s, is run out before it.
        if (box->parent()) {
            advance(LotteryBox::kItemsCloseTime);
            box->close(nullptr);
        }
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        ScreenTest::TearDown();
    }
    static json entries(int count) {
        json list = json::array();
        // Ids run from 1 to 9 and start over: entries(12) gives 1 to 9, then 1, 2, 3. They are
        // strings, and the type passed to show decides which kind of thing an id names.
        for (int i = 0; i < count; ++i) list.push_back({{"f_id", std::to_string(1 + i % 9)}});
        return list;
    }
    // Taps the close button as a player does.
    void tapClose() {
        LotteryBox* box = LotteryBox::sharedLotteryBox();
        ASSERT_NE(box->closeMenu(), nullptr);
        // Touches the button itself, the menu's first child, so a menu that takes no touches would
        // keep the box open.
        tap(centreOf(static_cast<ZTNode*>(box->closeMenu()->children()->objectAtIndex(0))));
        stepFrames(1);
    }

    Ref<ZTLayer> page_;
};

}  // namespace

TEST_F(LotteryBoxTest, AnItemBoxRevealsEveryItemInRowsOfFiveAndClosesOnlyAfterItsSequence) {
    // Turned off first, so the check at the end sees a change made by the box.
    KWUC::sharedKWUC()->setAllowClickMenu(false);
    LotteryBox* box = LotteryBox::sharedLotteryBox();
    box->show(page_.get(), entries(12), LotteryBox::kItems);
    ASSERT_EQ(box->parent(), page_.get());
    ASSERT_EQ(box->aniItemList().size(), 12u);
    const CGSize win = director_->winSize();
    // The icons' common start, a fixed 46 points below the middle: 238 on a screen 568 high.
    const float startY = win.height / 2 - 46;
    for (const Ref<MiniCard>& icon : box->aniItemList()) {
        EXPECT_FALSE(icon->isVisible());
        EXPECT_EQ(icon->position(), CGPointMake(win.width / 2, startY));
    }

    // The contents at 0.68 s (frames of 0.1 s: the first after 0.8 s); the
    // box, yellow for items, opened before.
    const double contents = secondsUntil([&] { return box->light()->isVisible(); }, 2.0);
    EXPECT_NEAR(contents, LotteryBox::kContentsTime, 0.15);
    EXPECT_TRUE(box->box()->isVisible());
    // Either frame of the box's animation will do, so the check does not hang on the moment it is
    // made.
    EXPECT_TRUE(shows(box->box(), "LotteryYellowBox01") || shows(box->box(), "LotteryYellowBox02"));
    // Before 3.68 s the close button is neither shown nor heard.
    box->close(nullptr);
    EXPECT_EQ(box->parent(), page_.get());
    EXPECT_FALSE(box->closeMenu()->isVisible());
    // The early close above takes no time on the clock, so the two waits add up to the time since
    // show.
    const double closeAt = contents + secondsUntil([&] { return box->canStopAct(); }, 5.0);
    EXPECT_NEAR(closeAt, LotteryBox::kItemsCloseTime, 0.15) << "from the chain's start, not its end";

    // More than enough for the last icon: with starts 0.3 s apart from 0.68 s it sets out at 0.68
    // + 11 * 0.3 = 3.98 s, after the close button.
    advance(0.3 * 12);
    for (std::size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const MiniCard* icon = box->aniItemList()[k].get();
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->position(), LotteryBox::itemPlace(k, startY));
        EXPECT_FLOAT_EQ(icon->scale(), 1.2f);
    }
    // Items, in list order: the first is item 1.
    EXPECT_NE(nodeShowing("Item_001", box->aniItemList()[0].get()), nullptr);
    EXPECT_NE(nodeShowing("Item_002", box->aniItemList()[1].get()), nullptr);
    // Five columns 59 points apart and rows 71 apart, from (42, 114) above the start height. Entry
    // 6 is column 1, row 1: x = 42 + 59 = 101, y = 114 - 71 = 43.
    EXPECT_EQ(LotteryBox::itemPlace(0, 0), CGPointMake(42, 114));
    EXPECT_EQ(LotteryBox::itemPlace(6, 0), CGPointMake(101, 43));
    EXPECT_EQ(LotteryBox::itemPlace(10, 0), CGPointMake(42, -28)) << "a third row 71 points lower";
    EXPECT_TRUE(box->closeMenu()->isVisible());
    stepFrames(1);
    saveShot("lottery-box-items");
    tapClose();
    EXPECT_EQ(box->parent(), nullptr);
    // The child list may be absent or empty after the close; both mean that nothing of the reveal
    // is left.
    EXPECT_TRUE(!box->children() || box->children()->count() == 0);
    EXPECT_TRUE(box->aniItemList().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->allowClickMenu()) << "the bottom bar gets its taps back";
}

TEST_F(LotteryBoxTest, AFormationOrTreasureBoxShowsOnlyItsFirstEntryOnARedBox) {
    struct Case {
        int type;
        const char* what;
        // Entry 1 of the formations or of the treasures, and its icon's frame.
        const char* name;
        const char* frame;
    };
    // Every case passes the same first id, 1, so the differing names and icon frames prove that
    // the type picked the kind.
    const Case cases[] = {{LotteryBox::kFormation, "formation", "九曲黄河阵", "ZhenfaFrameS"},
                          {LotteryBox::kTreasure, "treasure", "打神鞭", "WeaponFrameS"},
                          {9, "any other type: a treasure", "打神鞭", "WeaponFrameS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LotteryBox* box = LotteryBox::sharedLotteryBox();
        box->show(page_.get(), entries(3), c.type);
        ASSERT_EQ(box->aniItemList().size(), 1u);
        MiniCard* icon = box->aniItemList()[0].get();
        EXPECT_EQ(box->lotteryCardIcon(), icon);
        // Stops the test here, because the next line reads through the pointer.
        ASSERT_NE(icon->thisCardDict(), nullptr);
        EXPECT_EQ(icon->thisCardDict()->value("f_name", ""), c.name);
        const CGPoint start = box->lotteryCardIcon()->position();
        // At 0.98 s the icon has finished its rise of 62 points and its growth to 1.2.
        advance(LotteryBox::kContentsTime + 0.3);
        EXPECT_TRUE(shows(box->box(), "LotteryRedBox01") || shows(box->box(), "LotteryRedBox02"));
        EXPECT_EQ(box->lotteryCardIcon()->position(), CGPointMake(start.x, start.y + 62));
        EXPECT_FLOAT_EQ(box->lotteryCardIcon()->scale(), 1.2f);
        EXPECT_NE(nodeShowing(c.frame, icon), nullptr) << "the icon of its kind";
        const double more = secondsUntil([&] { return box->canStopAct(); }, 5.0);
        // About 1.7 s should remain: 0.68 + 0.3 + 1.7 = 2.68 s.
        EXPECT_NEAR(LotteryBox::kContentsTime + 0.3 + more, LotteryBox::kCloseTime, 0.25);
        // Type 9 shows the same treasure, so it takes no picture of its own.
        if (c.type == LotteryBox::kTreasure) {
            stepFrames(1);
            saveShot("lottery-box-treasure");
        }
        tapClose();
        EXPECT_EQ(box->parent(), nullptr);
    }
}

TEST_F(LotteryBoxTest, AnEmptyListShowsNoIconAndStillCloses) {
    for (int type : {LotteryBox::kItems, LotteryBox::kFormation, LotteryBox::kTreasure}) {
        SCOPED_TRACE(type);
        LotteryBox* box = LotteryBox::sharedLotteryBox();
        box->show(page_.get(), json::array(), type);
        EXPECT_TRUE(box->aniItemList().empty());
        EXPECT_EQ(box->lotteryCardIcon(), nullptr);
        // 3.78 s lies past both close times, 2.68 s and 3.68 s, so one wait serves all types.
        advance(LotteryBox::kItemsCloseTime + 0.1);
        EXPECT_TRUE(box->canStopAct());
        EXPECT_TRUE(findAll<MiniCard>(box).empty());
        tapClose();
        EXPECT_EQ(box->parent(), nullptr);
    }
    // A list that is no list at all reads as an empty one.
    LotteryBox::sharedLotteryBox()->show(page_.get(), json(), LotteryBox::kItems);
    EXPECT_TRUE(LotteryBox::sharedLotteryBox()->aniItemList().empty());
}

TEST_F(LotteryBoxTest, NothingUnderTheDialogReactsAndItLeavesWithItsLayer) {
    Ref<TouchCounter> under = ztMake<TouchCounter>(ZT_INIT(init));
    page_->addChild(under.get());
    LotteryBox* box = LotteryBox::sharedLotteryBox();
    box->show(page_.get(), entries(2), LotteryBox::kItems);
    // By now the box may be closed, so if it stays after the tap, that is because the tap missed
    // the button and not because it came too early.
    advance(LotteryBox::kItemsCloseTime + 0.1);
    tap(CGPointMake(40, 40));
    stepFrames(1);
    EXPECT_EQ(under->touches, 0) << "swallowed";
    EXPECT_EQ(box->parent(), page_.get()) << "a tap elsewhere never closes it";

    // The page leaves the stage (the game switched screens) with the dialog up.
    page_->removeFromParentAndCleanup(true);
    // The box has to let go of its parent and icons by itself, or the next show would start with
    // leftovers of this one.
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_TRUE(box->aniItemList().empty());
    page_ = ZTLayer::node();
    root_->addChild(page_.get());
    box->show(page_.get(), entries(1), LotteryBox::kItems);
    EXPECT_EQ(box->parent(), page_.get()) << "shown again on the next page";
}
