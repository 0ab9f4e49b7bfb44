// The card-selection tool bar: each purpose's frame, counters and button at
// their places on both screen profiles, blank counters until the screen fills
// them, the confirm reaching a live commander only, the bottom menu bar
// hidden while the tool bar is on stage, and the touches it keeps from the
// list beneath.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/BottomToolsBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/TouchCounter.h"

namespace {

// A selection screen that takes the confirm.
class PickingScreen : public ZTLayer, public BottomToolsBarCommander {
    ZT_CLASS(PickingScreen)

public:
    void bottomToolsClick(BottomToolsBar* bar) override {
        ++clicks;
        lastBar = bar;
        if (closeOnClick) bar->close();
    }
    int clicks = 0;
    BottomToolsBar* lastBar = nullptr;
    bool closeOnClick = false;

protected:
    ~PickingScreen() override = default;
};

// A commander that counts its confirms somewhere that outlives it.
class CountingCommander : public ZTObject, public BottomToolsBarCommander {
    ZT_CLASS(CountingCommander)

public:
    void bottomToolsClick(BottomToolsBar*) override { ++*count; }
    int* count = nullptr;

protected:
    ~CountingCommander() override = default;
};

class BottomToolsBarTest : public ShellTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }

    void TearDown() override {
        bar()->close();
        bar()->setParentCommander(nullptr);
        ShellTest::TearDown();
    }

    static BottomToolsBar* bar() { return BottomToolsBar::sharedBottomToolsBar(); }

    // A screen on the stand-in root layer.
    template <class T = PickingScreen>
    Ref<T> addScreen() {
        Ref<T> screen = ztMake<T>();
        root_->addChild(screen.get());
        return screen;
    }

    // The window point of a point given from the screen centre: on the 4-inch
    // window points above and below the centre line move 45 points further out.
    CGPoint fromCentre(CGPoint p) const {
        const float out = winHeight_ == 568 && p.y != 0 ? (p.y > 0 ? 45.0f : -45.0f) : 0.0f;
        return CGPointMake(160 + p.x, winHeight_ / 2 + p.y + out);
    }

    void expectAt(ZTNode* node, CGPoint fromCentrePoint) const {
        ASSERT_NE(node, nullptr);
        const CGPoint want = fromCentre(fromCentrePoint);
        EXPECT_FLOAT_EQ(node->position().x, want.x);
        EXPECT_FLOAT_EQ(node->position().y, want.y);
    }

    std::vector<std::string> counterTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < BottomToolsBar::kLabelCount; ++i) texts.push_back(bar()->label(i)->string());
        return texts;
    }

    CGPoint buttonPoint() const { return centreOf(bar()->saveItem()); }
};

struct LayoutCase {
    const char* name;
    void (BottomToolsBar::*show)(ZTLayer*);
    const char* frame;
    ztColor3B frameColour;  // the placeholder's fill
    std::vector<CGPoint> counters;  // the shown counters, A first
    CGPoint button;
    std::vector<std::string> texts;  // what the screen writes into them
};

const std::vector<LayoutCase>& layoutCases() {
    static const std::vector<LayoutCase> cases = {
        {"master", &BottomToolsBar::showChangeMaster, "SelectCardToolBar", {196, 160, 104}, {{-60, -222}}, {110, -222},
         {"38/45"}},
        {"slave", &BottomToolsBar::showChangeSlave, "SelectCardToolBar2", {186, 150, 96},
         {{-60, -222}, {55, -222}}, {110, -222}, {"38/45", "3/4"}},
        {"upgrade", &BottomToolsBar::showUpgrade, "HeroUpgradeToolbar", {206, 170, 112},
         {{-72, -211.5f}, {48, -211.5f}, {-72, -229.5f}, {48, -229.5f}}, {116, -222}, {"12", "MAX", "340", "8800"}},
        {"sale", &BottomToolsBar::showSaleRole, "SelectCardToolBar3", {176, 140, 88}, {{-72, -222}, {43, -222}},
         {110, -222}, {"2", "1520"}},
        {"learn", &BottomToolsBar::showLearn, "LearnToolbar", {166, 150, 110}, {{-72, -222}, {48, -222}},
         {116, -222}, {"37.50％", "6000"}},
    };
    return cases;
}

TEST_P(BottomToolsBarTest, EachPurposePlacesItsPartsWithBlankCountersUntilTheScreenFillsThem) {
    // The sprite policy may have released the list sheet since the bar was made.
    ASSERT_NE(bar(), nullptr);
    ZTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile("List_Sheet.plist");
    Ref<PickingScreen> screen = addScreen();
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        (bar()->*c.show)(screen.get());
        bar()->setParentCommander(screen.get());
        EXPECT_EQ(bar()->parent(), screen.get());
        EXPECT_EQ(bar()->zOrder(), BottomToolsBar::kZOrder);
        EXPECT_TRUE(bar()->isVisible());
        EXPECT_TRUE(shows(bar()->toolBar(), c.frame));
        expectAt(bar()->toolBar(), {0, -220});
        expectAt(ui::menuOf(bar()->saveItem()), c.button);
        // Nothing of the build's "0/0" and "0/4" before the screen's first texts.
        EXPECT_EQ(counterTexts(), std::vector<std::string>(4, " "));
        for (int i = 0; i < BottomToolsBar::kLabelCount; ++i) {
            ZTLabelTTF* label = bar()->label(i);
            const bool shown = std::size_t(i) < c.counters.size();
            EXPECT_EQ(label->isVisible(), shown) << "counter " << i;
            if (shown) expectAt(label, c.counters[std::size_t(i)]);
            EXPECT_EQ(label->fontName(), "FZPangWa-M18S");
            EXPECT_FLOAT_EQ(label->fontSize(), 9);
            EXPECT_EQ(label->color(), (ztColor3B{55, 33, 9}));
        }

        if (c.texts.size() == 1) bar()->setOneText(c.texts[0]);
        if (c.texts.size() == 2) bar()->setTwoText(c.texts[0], c.texts[1]);
        if (c.texts.size() == 4) bar()->setFourText(c.texts[0], c.texts[1], c.texts[2], c.texts[3]);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_NE(nodeWithText(c.texts[i]), nullptr) << c.texts[i];
        }
        stepFrames(1);
        saveShot(std::string("toolbar-") + c.name);
        expectFrameDrawn(bar()->toolBar(), c.frameColour, 0.02f, 0.15f);
        expectFrameDrawn(bar()->saveItem(), {70, 150, 70});
    }
    // One bar for every screen: showing it again rebuilt it in place.
    EXPECT_EQ(findAll<BottomToolsBar>().size(), 1u);
}

TEST_P(BottomToolsBarTest, TheConfirmReachesALiveCommanderOnly) {
    Ref<PickingScreen> screen = addScreen();
    bar()->showChangeSlave(screen.get());
    bar()->setParentCommander(screen.get());
    tap(buttonPoint());
    EXPECT_EQ(screen->clicks, 1);
    EXPECT_EQ(screen->lastBar, bar());

    // A commander that does not take the confirm is not called; nothing breaks.
    Ref<ZTLayer> plain = ZTLayer::node();
    bar()->setParentCommander(plain.get());
    tap(buttonPoint());
    EXPECT_EQ(screen->clicks, 1);

    // A commander that is gone is called by no one.
    int goneClicks = 0;
    {
        Ref<CountingCommander> commander = ztMake<CountingCommander>();
        commander->count = &goneClicks;
        bar()->setParentCommander(commander.get());
        tap(buttonPoint());
        EXPECT_EQ(goneClicks, 1);
    }
    EXPECT_EQ(bar()->parentCommander(), nullptr);
    tap(buttonPoint());
    EXPECT_EQ(goneClicks, 1);

    // A screen that closes the bar from its confirm (the saves do).
    screen->closeOnClick = true;
    bar()->setParentCommander(screen.get());
    tap(buttonPoint());
    EXPECT_EQ(screen->clicks, 2);
    EXPECT_EQ(bar()->parent(), nullptr);
    EXPECT_FALSE(bar()->isVisible());
}

TEST_P(BottomToolsBarTest, TheBottomMenuBarStepsAsideWhileTheToolBarIsOnStage) {
    BottomBar* menu = BottomBar::sharedBottomBar();
    menu->load(root_.get());
    ASSERT_TRUE(menu->isVisible());

    Ref<PickingScreen> first = addScreen();
    bar()->showUpgrade(first.get());
    EXPECT_FALSE(menu->isVisible());
    bar()->close();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(bar()->parent(), nullptr);

    // Moving from one screen to the next keeps the menu bar hidden.
    bar()->showLearn(first.get());
    Ref<PickingScreen> second = addScreen();
    bar()->showSaleRole(second.get());
    EXPECT_EQ(bar()->parent(), second.get());
    EXPECT_FALSE(menu->isVisible());

    // The screen goes without closing the bar: the bar leaves with it.
    second->removeFromParentAndCleanup(true);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(bar()->isRunning());

    // A screen that is released with the bar on it: the bar is left without
    // a parent, forgets the screen, and the next screen gets it as usual.
    {
        Ref<PickingScreen> screen = ztMake<PickingScreen>();
        bar()->showChangeMaster(screen.get());
        ASSERT_EQ(bar()->parentLayer(), screen.get());
    }
    EXPECT_EQ(bar()->parent(), nullptr);
    EXPECT_EQ(bar()->parentLayer(), nullptr);
    bar()->showChangeMaster(first.get());
    EXPECT_EQ(bar()->parent(), first.get());
    EXPECT_FALSE(menu->isVisible());
}

// The bar keeps a touch strictly inside its background from the list beneath;
// a touch on the background's edge, outside it, or after the bar closed goes on.
TEST_P(BottomToolsBarTest, ItSwallowsTouchesInsideItsBackgroundOnly) {
    Ref<PickingScreen> screen = addScreen();
    Ref<TouchCounter> list = ztMake<TouchCounter>();
    screen->addChild(list.get());
    bar()->showChangeSlave(screen.get());
    bar()->setParentCommander(screen.get());

    ZTSprite* background = bar()->toolBar();
    const CGPoint middle = background->position();
    const CGSize size = background->contentSize();
    const float top = middle.y + size.height / 2;
    struct Touch {
        const char* where;
        CGPoint at;
        bool reachesList;
    };
    const Touch touches[] = {
        {"inside, left of the counters", {middle.x - size.width / 2 + 6, middle.y}, false},
        {"inside, just below the top edge", {middle.x, top - 0.5f}, false},
        {"the top edge", {middle.x, top}, true},
        {"the left edge", {middle.x - size.width / 2, middle.y}, true},
        {"above the bar", {middle.x, top + 20}, true},
    };
    int expected = 0;
    for (const Touch& t : touches) {
        SCOPED_TRACE(t.where);
        tap(t.at);
        expected += t.reachesList ? 1 : 0;
        EXPECT_EQ(list->touches, expected);
    }
    EXPECT_EQ(screen->clicks, 0);

    // The confirm button takes its own tap before the bar.
    tap(buttonPoint());
    EXPECT_EQ(screen->clicks, 1);
    EXPECT_EQ(list->touches, expected);

    bar()->close();
    tap(CGPointMake(middle.x - size.width / 2 + 6, middle.y));
    EXPECT_EQ(list->touches, expected + 1);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BottomToolsBarTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
