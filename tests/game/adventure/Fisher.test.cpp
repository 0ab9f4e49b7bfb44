// The fishing page against the stand-in server's event book (the hook ready
// at once; a red, then a green fish; the next wait 3725 s): the page's states
// from the info reply (ready, a wait of 0 with a catch made, a wait on the
// clock, a catch still waiting for the dialog), a raised hook with its reveal
// step by step and the dialog's eat that starts the wait again, a hook that
// failed or was refused, replies after the page went, and screenshots on
// both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/FisherLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/shell/Tip.h"
#include "game/shell/TopBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/HubPageFixture.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

class FisherPageTest : public HubPageTest<FisherLayer> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        KWUC::sharedKWUC()->setUserEnergy(10);
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        Tip::sharedTip()->close();
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }
    // The page with the info reply's figures laid over the server's.
    FisherLayer* open(const json& merge = json::object()) {
        if (!merge.empty()) {
            EXPECT_TRUE(server().control({{"path", FisherLayer::kInfoPath}, {"mode", "ok"}, {"merge", merge}}));
        }
        page_ = FisherLayer::layer();
        root_->addChild(page_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(2);
        return page_.get();
    }
    bool buttonOn() const { return page_->fishingMenuItem()->isEnabled(); }
    bool timerShown() const {
        return page_->getFishTimerLabel() && page_->getFishTimerLabel()->isVisible() &&
               page_->getFishTimerTipLabel()->isVisible() && page_->getFishTimerTipStroke()->isVisible();
    }
    std::string timerText() const { return page_->getFishTimerLabel()->text(); }
    static Tip* tip() { return Tip::sharedTip(); }
    // The reveal's light, the red and the green fish.
    ZTSprite* revealed(const char* frame) const {
        if (!page_->showFishLayer()) return nullptr;
        for (ZTSprite* sprite : findAll<ZTSprite>(page_->showFishLayer())) {
            if (shows(sprite, frame)) return sprite;
        }
        return nullptr;
    }
};

TEST_F(FisherPageTest, TheInfoReplySetsTheButtonTheCountdownAndAWaitingCatch) {
    struct Case {
        const char* name;
        json merge;
        bool on;
        const char* shown;  // the countdown's text, null when hidden
        bool dialog;
    };
    const Case cases[] = {
        {"ready", json::object(), true, nullptr, false},
        {"no wait, a catch made", {{"f_open_time", "0"}, {"f_count", "1"}}, false, "00:00:00", false},
        {"a wait", {{"f_open_time", "3725"}, {"f_count", "0"}}, false, "01:02:05", false},
        {"a catch waits", {{"f_rest_time", "300"}, {"f_is_deal", "0"}, {"f_fish", "0"}}, true, nullptr, true},
        {"a catch dealt with", {{"f_rest_time", "300"}, {"f_is_deal", "1"}}, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FisherLayer* page = open(c.merge);
        EXPECT_EQ(buttonOn(), c.on);
        EXPECT_EQ(page->canGetFish(), c.on);
        EXPECT_EQ(timerShown(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(timerText(), c.shown);
        }
        EXPECT_NE(nodeWithText(FisherLayer::kNoonText), nullptr);
        EXPECT_NE(nodeWithText(FisherLayer::kDuskText), nullptr);
        EXPECT_NE(nodeWithText("垂钓可补充精力"), nullptr) << "the event's intro";
        EXPECT_EQ(tip()->running(), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(tip()->parentLayer(), page);
        }
        tip()->close();
        page_->removeFromParentAndCleanup(true);
    }

    // A wait of 0 with a catch made ends at the first tick; a wait of 3725 s counts down once a second.
    open({{"f_open_time", "0"}, {"f_count", "1"}});
    advance(1.05);
    EXPECT_TRUE(buttonOn());
    EXPECT_FALSE(timerShown());
    page_->removeFromParentAndCleanup(true);
    open({{"f_open_time", "3"}, {"f_count", "0"}});
    advance(1.05);
    EXPECT_EQ(timerText(), "00:00:02");
    EXPECT_FALSE(buttonOn());
    advance(2.0);
    EXPECT_TRUE(buttonOn());
    EXPECT_TRUE(page_->canGetFish());
    EXPECT_FALSE(timerShown());
    EXPECT_EQ(timerText(), "00:00:00");
}

TEST_F(FisherPageTest, ARaisedHookRevealsTheFishHandsItToTheDialogAndTheWaitStartsAfterTheEat) {
    FisherLayer* page = open();
    ASSERT_TRUE(buttonOn());
    holdReplies({{"path", FisherLayer::kFishPath}});
    page->fishingButtonClick(nullptr);
    EXPECT_FALSE(buttonOn());
    page->fishingButtonClick(nullptr);
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf(FisherLayer::kFishPath).size(), 1u) << "a second tap sends nothing";
    ASSERT_NE(page->showFishLayer(), nullptr);
    EXPECT_FALSE(revealed("AdventureLight")->isVisible());
    EXPECT_FALSE(revealed("RedFish")->isVisible());

    advance(0.9);
    EXPECT_TRUE(revealed("AdventureLight")->isVisible());
    EXPECT_TRUE(revealed("RedFish")->isVisible()) << "the first catch is red";
    EXPECT_FALSE(revealed("GreenFish")->isVisible());
    EXPECT_EQ(page->getFishTimerLabel()->getCurTime(), 3725) << "set, not started";
    EXPECT_FALSE(tip()->running());
    advance(0.8);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(tip()->running()) << "the dialog at 1.6 s";
    EXPECT_EQ(tip()->itemDict().value("f_fish", ""), "1");
    EXPECT_EQ(tip()->itemDict().value("f_get_energy", ""), "10");
    advance(1.0);
    EXPECT_FALSE(revealed("AdventureLight")->isVisible()) << "the light goes at 2.6 s";
    EXPECT_FALSE(buttonOn());
    EXPECT_FALSE(timerShown());

    // The wait does not run while the dialog is open.
    advance(2.0);
    EXPECT_EQ(page->getFishTimerLabel()->getCurTime(), 3725);
    tip()->eatFish(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("activity/eatfish").size(), 1u);
    EXPECT_FALSE(tip()->running());
    EXPECT_EQ(page->showFishLayer(), nullptr);
    EXPECT_TRUE(shows(page->fishManSprite(), "FishMan01"));
    EXPECT_TRUE(timerShown());
    advance(1.05);
    EXPECT_EQ(timerText(), "01:02:04");
    EXPECT_FALSE(buttonOn());

    // The server counts the same wait.
    page_->removeFromParentAndCleanup(true);
    open();
    EXPECT_FALSE(buttonOn());
    EXPECT_TRUE(timerShown());
    EXPECT_FALSE(tip()->running()) << "the catch was eaten";
}

TEST_F(FisherPageTest, AHookThatFailedOrWasRefusedGivesTheButtonBack) {
    FisherLayer* page = open();
    const struct {
        const char* mode;
        const char* alert;
    } cases[] = {{"drop", "网络错误，请稍后重试"}, {"error", "还没到起钩的时候"}};
    for (const auto& c : cases) {
        holdReplies({{"path", FisherLayer::kFishPath}, {"mode", c.mode}, {"m", c.alert}});
        page->fishingButtonClick(nullptr);
        EXPECT_FALSE(buttonOn()) << c.mode;
        EXPECT_TRUE(page->fishing()) << c.mode;
        ASSERT_TRUE(settle());
        stepFrames(2);
        EXPECT_FALSE(page->fishing()) << c.mode;
        EXPECT_TRUE(buttonOn()) << c.mode;
        EXPECT_TRUE(page->canGetFish()) << c.mode;
        EXPECT_EQ(page->showFishLayer(), nullptr) << c.mode;
        ASSERT_FALSE(recorder_.recordsOf(Kind::Alert).empty());
        EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, c.alert) << c.mode;
    }
    // The server had made the dropped catch: it waits to be dealt with, and the next hook is refused.
    page->fishingButtonClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, "先把钓到的鱼处理掉吧");
    EXPECT_TRUE(buttonOn());
    open();
    EXPECT_TRUE(tip()->running()) << "the page opens with the waiting catch";
    EXPECT_EQ(tip()->itemDict().value("f_fish", ""), "1");
    EXPECT_FALSE(buttonOn()) << "the server's wait after that catch";
}

TEST_F(FisherPageTest, RepliesAfterThePageWentAreDroppedAndItsDialogGoesWithIt) {
    // The info of a page that went (the hub drops its pages with cleanup).
    ASSERT_TRUE(server().control({{"path", FisherLayer::kInfoPath},
                                  {"mode", "ok"},
                                  {"ms", 300},
                                  {"merge", {{"f_rest_time", "300"}, {"f_is_deal", "0"}}}}));
    ASSERT_NO_FATAL_FAILURE(leaveAtOnce());
    EXPECT_EQ(requestsOf(FisherLayer::kInfoPath).size(), 1u);
    EXPECT_FALSE(tip()->running());

    // The catch of a page that went.
    open();
    holdReplies({{"path", FisherLayer::kFishPath}});
    page_->fishingButtonClick(nullptr);
    ZTWeak<FisherLayer> gone(page_.get());
    page_->removeFromParentAndCleanup(true);
    page_ = nullptr;
    stepFrames(1);
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(settle());
    advance(2.0);
    EXPECT_EQ(requestsOf(FisherLayer::kFishPath).size(), 1u);
    EXPECT_FALSE(tip()->running());
    EXPECT_TRUE(findAll<FisherLayer>().empty());

    // The dialog on a page that goes closes with it.
    open({{"f_rest_time", "300"}, {"f_is_deal", "0"}});
    ASSERT_TRUE(tip()->running());
    page_->removeFromParentAndCleanup(true);
    stepFrames(1);
    EXPECT_FALSE(tip()->running());
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
}

class FisherShotTest : public FisherPageTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(FisherShotTest, ThePageTheRevealAndTheDialogAsAPlayerSeesThem) {
    FisherLayer* page = open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("BtnFisherOff"), {40, 140, 200});
    saveShot("fisher-ready");
    page->fishingButtonClick(nullptr);
    ASSERT_TRUE(settle());
    advance(1.2);
    saveShot("fisher-reveal");
    advance(0.6);
    ASSERT_TRUE(settle());
    advance(0.6);
    saveShot("fisher-dialog");
    tip()->eatFish(nullptr);
    ASSERT_TRUE(settle());
    advance(1.05);
    saveShot("fisher-waiting");
}

INSTANTIATE_TEST_SUITE_P(Profiles, FisherShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
