// The goddess-worship page against the stand-in server's event book (one
// visit a day, none made; a run of 3 with 2 done; the prizes a broken card
// and a bag of silver): the head band and the button from the info reply,
// the visit that completes the run with the goddess's coming and the reveal
// of the first prize, taps that dismiss it (also before its light), the
// prize kinds and their icons (none outside 0 to 8: no reveal), a visit
// without prizes, the day's visits used up, a visit that failed or was
// refused, replies after the page went, and screenshots on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/NvwaLayer.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/state/KWUC.h"
#include "platform/bundle/Bundle.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/HubPageFixture.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

// Fixture for the cases on one page: open() puts a page up, visit() makes a visit on it, and the
// small readers below look at what came of it. They use page_ without a check, so a case has to
// call open() first.
class NvwaPageTest : public HubPageTest<NvwaLayer> {
protected:
    // The folder is set in the constructor because GoogleTest runs SetUp() after it, and the
    // options have to be in place when ScreenTest::SetUp() starts.
    NvwaPageTest() { options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"}; }
    void SetUp() override {
        ScreenTest::SetUp();
        // An ASSERT that fails inside ScreenTest::SetUp() only returns from that function; without
        // this check the database and the sheets would be loaded on a screen that never came up.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
    }
    // GoogleTest runs this even after a failed SetUp(), hence the null check. The page leaves the
    // tree before the base class takes the screen down.
    void TearDown() override {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        ScreenTest::TearDown();
    }
    // Puts a fresh page up and waits for its info reply. Members in merge replace those of the
    // fixture's reply; the rule goes to the server before the page is built, so that the page's
    // own request meets it. A page still up is removed first, otherwise searches by text or
    // picture could find nodes of the old one.
    NvwaLayer* open(const json& merge = json::object()) {
        if (page_) page_->removeFromParentAndCleanup(true);
        if (!merge.empty()) {
            EXPECT_TRUE(server().control({{"path", NvwaLayer::kInfoPath}, {"mode", "ok"}, {"merge", merge}}));
        }
        page_ = NvwaLayer::layer();
        root_->addChild(page_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(2);
        return page_.get();
    }
    // Visits and lets the reply come.
    void visit() {
        // The handler is called directly instead of through a tap. A failed ASSERT here ends only
        // visit(), not the case that called it.
        page_->baiButtonClick(nullptr);
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    // Tells whether the button takes presses; canVisit() and the label are checked apart from it.
    bool buttonOn() const { return page_->baiMenuItem()->isEnabled(); }
    // Null while no reveal is up, so cases assert on it before they read the card.
    MiniCard* prizeIcon() const { return page_->showPrizeLayer() ? find<MiniCard>(page_->showPrizeLayer()) : nullptr; }
    // The light is found by its picture, since the reveal holds other sprites too. Null without a
    // reveal or when no sprite shows that frame.
    ZTSprite* light() const {
        if (!page_->showPrizeLayer()) return nullptr;
        for (ZTSprite* sprite : findAll<ZTSprite>(page_->showPrizeLayer())) {
            if (shows(sprite, "AdventureLight")) return sprite;
        }
        return nullptr;
    }
};

TEST_F(NvwaPageTest, AVisitThatCompletesTheRunBringsTheGoddessAndRevealsTheFirstPrize) {
    NvwaLayer* page = open();
    EXPECT_NE(nodeWithText("叩拜三天,女娲显灵"), nullptr);
    EXPECT_EQ(page->sTimeLabel()->string(), "已参拜2/3次");
    EXPECT_TRUE(buttonOn());
    EXPECT_TRUE(page->canVisit());
    EXPECT_TRUE(shows(page->nvwaSprite(), "NvwaWait01"));

    visit();
    // A second press after the finished visit must send nothing: the request count below stays at
    // 1.
    page->baiButtonClick(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(NvwaLayer::kVisitPath).size(), 1u);
    EXPECT_FALSE(buttonOn()) << "no second visit until the page is built again";
    EXPECT_EQ(page->sTimeLabel()->string(), "已参拜3/3次");
    // The goddess takes her larger scale as soon as the reply is in; at 0.9 s, further down, she
    // is back at 1.0 with her other picture.
    EXPECT_FLOAT_EQ(page->nvwaSprite()->scale(), NvwaLayer::kGoddessScale);
    ASSERT_TRUE(page->getPrize());
    ASSERT_NE(prizeIcon(), nullptr);
    // The reveal is built at once with card and light hidden, so their existence says nothing
    // about what the player sees; visibility has to be checked separately.
    EXPECT_FALSE(prizeIcon()->isVisible());
    EXPECT_FALSE(light()->isVisible());
    EXPECT_TRUE(prizeIcon()->isBroken()) << "the first prize: a card, broken";
    EXPECT_EQ(nodeWithText("x5"), nullptr);

    // The light and the card appear after 0.5 s, so 0.6 s is just past it; the count follows and
    // is there by 0.9 s.
    advance(0.6);
    EXPECT_TRUE(light()->isVisible());
    EXPECT_TRUE(prizeIcon()->isVisible());
    advance(0.3);
    EXPECT_NE(nodeWithText("x5"), nullptr);
    EXPECT_EQ(nodeWithText("x20000"), nullptr) << "only the first prize";
    EXPECT_TRUE(shows(page->nvwaSprite(), "NvwaWait02"));
    EXPECT_FLOAT_EQ(page->nvwaSprite()->scale(), 1.0f);

    // The tap has to clear both the flag and the layer, or the next reveal would start on the
    // remains of this one.
    tap(centre());
    EXPECT_FALSE(page->getPrize());
    EXPECT_EQ(page->showPrizeLayer(), nullptr);

    // The server starts the run again, and the day's visit is used up.
    page = open();
    EXPECT_EQ(page->sTimeLabel()->string(), "已参拜0/3次");
    EXPECT_FALSE(buttonOn());
    EXPECT_FALSE(page->canVisit());
    EXPECT_TRUE(shows(page->nvwaSprite(), "NvwaWait02"));
}

TEST_F(NvwaPageTest, TheRunNamesThreeOrFiveDaysAndAVisitWithoutPrizesRevealsNothing) {
    // Only 3 gives the three-day text. Every other need tried here, 4 and 0 included, falls to the
    // five-day one.
    for (const auto& [need, text] : std::vector<std::pair<int, std::string>>{
             {3, "叩拜三天,女娲显灵"}, {5, "叩拜五天,女娲显灵"}, {4, "叩拜五天,女娲显灵"}, {0, "叩拜五天,女娲显灵"}}) {
        EXPECT_EQ(NvwaLayer::introText(need), text) << need;
    }
    NvwaLayer* page = open({{"f_need_count", "5"}, {"f_times", "1"}});
    EXPECT_NE(nodeWithText("叩拜五天,女娲显灵"), nullptr);
    EXPECT_EQ(page->sTimeLabel()->string(), "已参拜1/5次");
    // The reply's empty list means no prize, while its "visit" part moves the count from 1 to 2 of
    // 5.
    ASSERT_TRUE(
        server().control({{"path", NvwaLayer::kVisitPath},
                          {"mode", "ok"},
                          {"merge", {{"list", json::array()}, {"visit", {{"f_times", "2"}, {"f_need_count", "5"}}}}}}));
    visit();
    EXPECT_EQ(page->sTimeLabel()->string(), "已参拜2/5次");
    EXPECT_FALSE(page->getPrize());
    EXPECT_EQ(page->showPrizeLayer(), nullptr);
    // The button goes off after an accepted visit whether or not a prize came with it.
    EXPECT_FALSE(buttonOn());

    // A tap in the first 0.5 s of a reveal takes it down before its light shows.
    page->showPrize({{"f_type", "3"}, {"f_id", "201"}, {"f_count", "5"}});
    ASSERT_TRUE(page->getPrize());
    advance(0.2);
    tap(centre());
    EXPECT_FALSE(page->getPrize());
    // Together with the 0.2 s before the tap this makes 1.2 s, well past the moments of light and
    // count, so a step of the reveal still pending would have shown itself.
    advance(1.0);
    EXPECT_EQ(page->showPrizeLayer(), nullptr);
    EXPECT_EQ(nodeWithText("x5"), nullptr);
}

TEST_F(NvwaPageTest, EachPrizeKindHasItsIconAndAKindOutsideZeroToEightNoReveal) {
    open();
    struct PrizeKind {
        int type;
        int id;
        bool icon;
        bool broken;
    };
    // Kinds 3 to 5 are the broken forms, the other kinds up to 8 come whole. 9 and -1 stand just
    // outside the range at either end.
    const PrizeKind kinds[] = {{0, 201, true, false},  {1, 1, true, false},    {2, 1, true, false},
                               {3, 201, true, true},   {4, 1, true, true},     {5, 1, true, true},
                               {6, 1, true, false},    {7, 0, true, false},    {8, 0, true, false},
                               {9, 201, false, false}, {-1, 201, false, false}};
    for (const PrizeKind& k : kinds) {
        const json prize = {{"f_type", std::to_string(k.type)}, {"f_id", std::to_string(k.id)}, {"f_count", "2"}};
        Ref<MiniCard> icon(NvwaLayer::getCardWithType(prize));
        EXPECT_EQ(icon != nullptr, k.icon) << k.type;
        if (icon) {
            EXPECT_EQ(icon->isBroken(), k.broken) << k.type;
        }
        // The same page shows one kind after another, so the tap at the end of each round must
        // clear the reveal before the next. For 9 and -1 there is nothing to clear and the flag
        // simply stays false.
        page_->showPrize(prize);
        EXPECT_EQ(page_->getPrize(), k.icon) << k.type;
        EXPECT_EQ(page_->showPrizeLayer() != nullptr, k.icon) << k.type;
        tap(centre());
        EXPECT_FALSE(page_->getPrize()) << k.type;
    }
    // Kinds 7 and 8 get their pictures from the kind alone: these prizes carry neither an id nor a
    // count.
    EXPECT_TRUE(shows(dynamic_cast<ZTSprite*>(NvwaLayer::getCardWithType({{"f_type", "7"}})->cardSprite()), "RMBx60"));
    EXPECT_TRUE(shows(dynamic_cast<ZTSprite*>(NvwaLayer::getCardWithType({{"f_type", "8"}})->cardSprite()),
                      "IEquipmentGoldBag1"));
}

TEST_F(NvwaPageTest, AVisitThatFailedOrWasRefusedLeavesTheButtonForAnotherTry) {
    NvwaLayer* page = open();
    const struct {
        const char* mode;
        const char* alert;
    } cases[] = {{"drop", "网络错误，请稍后重试"}, {"error", "参拜失败"}};
    for (const auto& c : cases) {
        // The reply is held back so that the case can look at the page while the visit is still
        // running and press a second time.
        holdReplies({{"path", NvwaLayer::kVisitPath}, {"mode", c.mode}, {"m", c.alert}});
        page->baiButtonClick(nullptr);
        EXPECT_TRUE(page->visiting()) << c.mode;
        page->baiButtonClick(nullptr);
        ASSERT_TRUE(settle());
        stepFrames(2);
        EXPECT_FALSE(page->visiting()) << c.mode;
        EXPECT_TRUE(buttonOn()) << c.mode;
        EXPECT_EQ(page->sTimeLabel()->string(), "已参拜2/3次") << c.mode;
        ASSERT_FALSE(recorder_.recordsOf(Kind::Alert).empty());
        EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, c.alert) << c.mode;
    }
    // Two modes with two presses each make four presses, but only the first of each pair sends a
    // request.
    EXPECT_EQ(requestsOf(NvwaLayer::kVisitPath).size(), 2u) << "one each, nothing while one ran";
    // The server had counted the dropped visit: the day's visit is used up, the run begun anew.
    visit();
    // This refusal also leaves the button on; only the info reply of a newly built page turns it
    // off.
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert).back().text, "今日已参拜，明日再来吧");
    EXPECT_TRUE(buttonOn());
    EXPECT_FALSE(page->getPrize());
    page = open();
    EXPECT_EQ(page->sTimeLabel()->string(), "已参拜0/3次");
    EXPECT_FALSE(buttonOn());
}

TEST_F(NvwaPageTest, RepliesAfterThePageWentAreDropped) {
    // First the info reply is held while the page goes, then, below, the visit's.
    holdReplies({{"path", NvwaLayer::kInfoPath}});
    ASSERT_NO_FATAL_FAILURE(leaveAtOnce());

    open();
    ASSERT_NO_FATAL_FAILURE(stepThenLeave(NvwaLayer::kVisitPath, [&] { page_->baiButtonClick(nullptr); }));
    // Gives a late reveal or alert time to appear before the checks that there is none.
    advance(1.0);
    EXPECT_EQ(requestsOf(NvwaLayer::kVisitPath).size(), 1u);
    EXPECT_TRUE(findAll<NvwaLayer>().empty());
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
}

// WithParamInterface adds the phone as a parameter to a fixture that has none, so the cases above
// run once and only the screenshots run per phone.
class NvwaShotTest : public NvwaPageTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(NvwaShotTest, ThePageAndThePrizeAsAPlayerSeesThem) {
    open();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("BtnNvWaOff"), {200, 80, 140});
    saveShot("nvwa");
    visit();
    // 0.3 s lies before the light at 0.5 s and catches the goddess alone; 0.7 s more makes 1.0 s,
    // when card and count are both up.
    advance(0.3);
    saveShot("nvwa-coming");
    advance(0.7);
    saveShot("nvwa-prize");
}

INSTANTIATE_TEST_SUITE_P(Profiles, NvwaShotTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
