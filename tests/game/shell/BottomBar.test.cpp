// The bottom menu bar: taps post "LOADLAYER" and move the highlight, a
// blocked or hidden bar does nothing, the bar swallows touches on its
// background, and hiding it takes the flying notifiers away.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/shell/WingSaber.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/TouchCounter.h"

namespace {

// Works on the one shared BottomBar, so what a case does to it lasts until ShellTest::TearDown
// closes it and makes it visible again. Tap points are worked out from the tab items at the moment
// of the tap.
class BottomBarTest : public ShellTest {
protected:
    BottomBar* bar() { return BottomBar::sharedBottomBar(); }
    CGPoint tabPoint(BottomBar::Tab tab) { return centreOf(bar()->tabItem(tab)); }
    // The tabs whose normal image shows their selected frame.
    std::vector<int> highlighted() {
        // Collects the tab numbers in a list rather than stopping at the first match, so a
        // comparison with {tab} fails both when the tapped tab is not lit and when an earlier one
        // stayed lit.
        std::vector<int> on;
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (int tab = 0; tab < BottomBar::kTabCount; ++tab) {
            // A tab whose normal image is not a ZTSprite counts as not highlighted.
            auto* image = dynamic_cast<ZTSprite*>(bar()->tabItem(BottomBar::Tab(tab))->normalImage());
            if (image && image->isFrameDisplayed(frames->spriteFrameByName(BottomBar::tabs()[tab].selectedFrame))) {
                on.push_back(tab);
            }
        }
        return on;
    }
};

TEST_F(BottomBarTest, EachTabPostsItsScreenAndStaysHighlighted) {
    bar()->load(root_.get());
    EXPECT_EQ(bar()->parent(), root_.get());
    EXPECT_EQ(bar()->zOrder(), BottomBar::kZOrder);
    EXPECT_TRUE(highlighted().empty()) << "a fresh bar highlights no tab";
    // Indexed by the Tab value, so the order must follow that enum, and a tab added there needs an
    // entry here or the loop reads past the end.
    const char* const screens[] = {"MainLayer", "TrialLayer", "PvpListLayer", "AdventureLayer", "FriendLayer",
                                   "ShopLayer"};
    for (int tab = 0; tab < BottomBar::kTabCount; ++tab) {
        SCOPED_TRACE(screens[tab]);
        probe_->names.clear();
        tap(tabPoint(BottomBar::Tab(tab)));
        EXPECT_EQ(probe_->names, std::vector<std::string>{screens[tab]});
        EXPECT_EQ(highlighted(), std::vector<int>{tab});
    }
}

TEST_F(BottomBarTest, ABlockedOrHiddenBarDoesNothing) {
    bar()->load(root_.get());
    // Gives the bar a known highlight to keep; the post of this tap is then cleared so that the
    // empty checks below see later taps only.
    tap(tabPoint(BottomBar::kCamp));
    probe_->names.clear();

    KWUC::sharedKWUC()->setAllowClickMenu(false);
    tap(tabPoint(BottomBar::kShop));
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_EQ(highlighted(), std::vector<int>{BottomBar::kCamp}) << "the highlight stays";
    // Must be allowed again before the hidden part, so that only the hiding can explain the
    // missing post there.
    KWUC::sharedKWUC()->setAllowClickMenu(true);

    bar()->hide();
    // Calls the handler directly, past the touch handling, to check that it refuses by itself
    // while the bar is hidden.
    bar()->shopClick(nullptr);
    EXPECT_TRUE(probe_->names.empty());
    bar()->show();
    tap(tabPoint(BottomBar::kShop));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"ShopLayer"});
    EXPECT_EQ(highlighted(), std::vector<int>{BottomBar::kShop});
}

TEST_F(BottomBarTest, ATouchOnTheBackgroundBetweenTabsReachesNothingBehind) {
    Ref<TouchCounter> behind = ztMake<TouchCounter>();
    root_->addChild(behind.get());
    bar()->load(root_.get());
    const CGPoint camp = tabPoint(BottomBar::kCamp);
    const CGPoint trial = tabPoint(BottomBar::kTrial);
    tap(CGPointMake((camp.x + trial.x) / 2, bar()->background()->position().y + 24));
    EXPECT_EQ(behind->touches, 0);
    EXPECT_TRUE(probe_->names.empty());
    // The counter does take a touch away from the bar, which gives the zero above its meaning.
    tap(CGPointMake(160, winHeight_ / 2));
    EXPECT_EQ(behind->touches, 1);
}

// Hiding closes the listed notifiers and clears the adventure and shop flags;
// the friend-request flag stays for the friends screen's own marker.
TEST_F(BottomBarTest, HidingClosesTheNotifiersAndKeepsTheFriendRequest) {
    bar()->load(root_.get());
    KWUC* state = KWUC::sharedKWUC();
    WingSaber* adventure = WingSaber::loadWingSaber();
    adventure->fromAdventure(2);
    WingSaber* shop = WingSaber::loadWingSaber();
    shop->fromShop(1);
    for (WingSaber* saber : {adventure, shop}) {
        root_->addChild(saber, WingSaber::kZOrder);
        state->wingSaberList().push_back(Ref<ZTNode>(saber));
    }
    // Hiding drops the list's references and takes the notifiers off their parent; these keep them
    // alive for the checks that follow.
    Ref<WingSaber> heldAdventure(adventure);
    Ref<WingSaber> heldShop(shop);
    state->setWingSaberAdventure(true);
    state->setWingSaberShop(true);
    state->setWingSaberFriendRe(true);

    bar()->hide();
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(heldAdventure->running());
    EXPECT_FALSE(heldShop->running());
    EXPECT_EQ(heldAdventure->parent(), nullptr);
    EXPECT_TRUE(state->wingSaberList().empty());
    EXPECT_FALSE(state->wingSaberAdventure());
    EXPECT_FALSE(state->wingSaberShop());
    EXPECT_TRUE(state->wingSaberFriendRe());

    // With no notifiers listed, hiding only hides.
    bar()->show();
    // The first hide emptied the list, so the flag surviving here shows that clearing it depends
    // on listed notifiers.
    state->setWingSaberShop(true);
    bar()->hide();
    EXPECT_TRUE(state->wingSaberShop());
}

}  // namespace
