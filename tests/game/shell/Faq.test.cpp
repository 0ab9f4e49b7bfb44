// The strategy icon and its pop-up: a tap opens the text of the page's
// number from the game database with its line breaks, the pop-up pops in on
// the root layer, the text scrolls vertically only and stops hard at both
// ends, and the close button, a second tap on the icon or the page leaving
// close it.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/TQScrollBar.h"
#include "game/shell/Faq.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

class FaqTest : public ShellTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        // The root scene loads the shared bar sheet (the close button's) before any page.
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("CommonBar_Sheet.plist");
        page_ = ZTLayer::node();
        root_->addChild(page_.get());
    }

    void TearDown() override {
        page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        ShellTest::TearDown();
    }

    // An icon for the strategy number at the page's top right corner.
    Faq* addIcon(int number) {
        Faq* faq = Faq::loadFaq(number, page_.get(), page_.get());
        faq->setPosition(CGPointMake(290, winHeight_ - 100));
        page_->addChild(faq);
        return faq;
    }

    void tapIcon(Faq* faq) { tap(centreOf(faq->faqSprite())); }

    Ref<ZTLayer> page_;
};

TEST_P(FaqTest, TheIconOpensTheStrategyTextWithItsLineBreaksAndTheCloseButtonClosesIt) {
    Faq* faq = addIcon(1);
    EXPECT_EQ(faq->zOrder(), Faq::kZOrder);
    EXPECT_TRUE(shows(faq->faqSprite(), "FAQ01"));
    EXPECT_FLOAT_EQ(faq->faqSprite()->scale(), 0.8f);
    EXPECT_FALSE(faq->introRunning());

    tapIcon(faq);
    ASSERT_TRUE(faq->introRunning());
    Ref<ZTLayer> popUp(faq->introLayer());
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->parent(), root_.get());
    EXPECT_EQ(popUp->zOrder(), Faq::kZOrder);
    EXPECT_LT(popUp->scale(), 0.2f) << "it pops in from almost nothing";
    advance(0.2);
    EXPECT_NEAR(popUp->scale(), 1.1f, 0.02f);
    advance(0.25);
    EXPECT_FLOAT_EQ(popUp->scale(), 1.0f);

    EXPECT_NE(nodeWithText("攻略", popUp.get()), nullptr);
    // The first fixture text, its backslash-n sequences as line breaks.
    EXPECT_EQ(faq->introLabel()->string(),
              "钓鱼：\n1. 活动期间每隔一段时间可以钓到一条鱼。\n2. 钓到的鱼可以立即吃掉补充精力，精力已满时无法用餐。"
              "\n3. 也可以用包装纸把鱼包起来，留到以后再吃。");
    EXPECT_EQ(faq->introLabel()->fontName(), "Helvetica-Bold");
    EXPECT_EQ(faq->introLabel()->horizontalAlignment(), kZTTextAlignmentLeft);
    EXPECT_EQ(faq->introLabel()->verticalAlignment(), kZTVerticalTextAlignmentTop);
    // The close button below the text, lower on the 4-inch window.
    const CGPoint close = ui::menuOf(faq->closeItem())->position();
    EXPECT_FLOAT_EQ(close.x, -32);
    EXPECT_FLOAT_EQ(close.y, winHeight_ == 568 ? -167 : -159);
    // Scaled with its window-sized menu, the button shows centred below the text on both windows.
    const CGPoint shown = centreOf(faq->closeItem());
    EXPECT_NEAR(shown.x, 160, 0.5);
    EXPECT_NEAR(shown.y, winHeight_ / 2 - 111, 1);

    stepFrames(1);
    saveShot("faq");
    expectFrameDrawn(nodeShowing("FAQBG"), {236, 214, 170});
    expectFrameDrawn(faq->closeItem(), {180, 60, 40});

    ASSERT_TRUE(tapOn("CloseButtonOff"));
    EXPECT_FALSE(faq->introRunning());
    EXPECT_EQ(popUp->parent(), nullptr);
    EXPECT_EQ(nodeWithText("攻略"), nullptr);

    // A tap on the icon opens it again; the next tap on the icon closes it.
    tapIcon(faq);
    EXPECT_TRUE(faq->introRunning());
    tapIcon(faq);
    EXPECT_FALSE(faq->introRunning());
    EXPECT_EQ(faq->introLayer(), nullptr);
}

// A touch that came down on the icon opens the pop-up when it lifts, wherever
// it went; a touch that came down elsewhere opens nothing.
TEST_P(FaqTest, OnlyATouchThatCameDownOnTheIconOpensIt) {
    Faq* faq = addIcon(2);
    const CGPoint icon = centreOf(faq->faqSprite());
    began(1, icon);
    stepFrames(1);
    EXPECT_TRUE(faq->isDown());
    advance(0.1);
    EXPECT_NEAR(faq->faqSprite()->scale(), 0.66f, 0.01f);
    moved(1, centre());
    stepFrames(1);
    ended(1, centre());
    stepFrames(1);
    EXPECT_TRUE(faq->introRunning());
    advance(0.2);
    EXPECT_FLOAT_EQ(faq->faqSprite()->scale(), 0.8f);

    faq->close(nullptr);
    tap(CGPointMake(40, 40));
    EXPECT_FALSE(faq->introRunning());
}

// The text scrolls vertically only and stops hard at both ends; the content
// is 500 points high whatever the text, which starts at its top.
TEST_P(FaqTest, TheTextScrollsVerticallyOnlyAndStopsHardAtBothEnds) {
    std::string tall;
    for (int line = 1; line <= 60; ++line) tall += "第" + std::to_string(line) + "条\\n";
    writeGameDatabase("INSERT INTO t_faq (f_id, f_intro) VALUES (9, '" + tall + "');");
    Faq* faq = addIcon(9);
    tapIcon(faq);
    advance(0.45);
    ASSERT_TRUE(faq->introRunning());
    EXPECT_EQ(faq->introLabel()->string().substr(0, 8), "第1条\n");

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    VKScrollView* view = scroller->scrollView();
    ASSERT_EQ(scroller->parent(), faq->introLayer());
    EXPECT_FALSE(view->bounces());
    EXPECT_FALSE(scroller->scrollBar()->isVisible());
    EXPECT_FALSE(scroller->arrowLeftMenu()->isVisible());
    EXPECT_EQ(view->contentSize().height, Faq::kContentHeight);
    // The top of the text's box is the top of the content.
    const ZTLabelTTF* label = faq->introLabel();
    EXPECT_FLOAT_EQ(label->position().y + label->contentSize().height / 2, Faq::kContentHeight);
    const float top = 180 - Faq::kContentHeight;  // the offset that shows the content's top
    EXPECT_FLOAT_EQ(view->contentOffset().y, top);

    // Drags far past either end, diagonal: the content never leaves its
    // limits, nor moves sideways.
    const CGPoint middle = view->convertToWorldSpace(CGPointMake(view->viewSize().width / 2, view->viewSize().height / 2));
    struct Drag {
        const char* name;
        float dx, dy;
        float endOffset;
    };
    const Drag drags[] = {{"up past the bottom", 60, 700, 0}, {"down past the top", -60, -700, top}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        began(1, middle);
        stepFrames(1);
        for (int step = 1; step <= 10; ++step) {
            moved(1, CGPointMake(middle.x + d.dx * step / 10, middle.y + d.dy * step / 10));
            stepFrames(1);
            EXPECT_GE(view->contentOffset().y, top);
            EXPECT_LE(view->contentOffset().y, 0);
            EXPECT_FLOAT_EQ(view->contentOffset().x, 0);
        }
        ended(1, CGPointMake(middle.x + d.dx, middle.y + d.dy));
        stepFrames(30);
        EXPECT_FLOAT_EQ(view->contentOffset().y, d.endOffset);
        EXPECT_FLOAT_EQ(view->contentOffset().x, 0);
    }
    EXPECT_TRUE(faq->introRunning()) << "dragging the text does not close the pop-up";
}

// The page leaving the stage takes the pop-up off the root layer; closeFaq
// takes the icon away for good.
TEST_P(FaqTest, ThePageLeavingClosesThePopUp) {
    Ref<Faq> faq(addIcon(3));
    tapIcon(faq.get());
    ASSERT_TRUE(faq->introRunning());
    Ref<ZTLayer> popUp(faq->introLayer());

    page_->removeFromParentAndCleanup(true);
    EXPECT_FALSE(faq->introRunning());
    EXPECT_EQ(popUp->parent(), nullptr);
    EXPECT_TRUE(!popUp->children() || popUp->children()->count() == 0);

    root_->addChild(page_.get());
    tapIcon(faq.get());
    EXPECT_TRUE(faq->introRunning());
    faq->closeFaq();
    EXPECT_FALSE(faq->running());
    EXPECT_FALSE(faq->introRunning());
    EXPECT_EQ(faq->parent(), nullptr);
    EXPECT_EQ(faq->faqSprite()->parent(), nullptr);
    // Gone from the page, it takes no more taps.
    tap(centre());
    EXPECT_FALSE(faq->introRunning());
}

INSTANTIATE_TEST_SUITE_P(Profiles, FaqTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
