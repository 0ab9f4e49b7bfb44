// The friends' tab bar by kind: the figures each kind shows, the tabs and
// their screens, the add bar's search field and button, and the touches the
// bar keeps.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/social/FriendNavBar.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

using nlohmann::json;

namespace {

// A screen under the add bar that records the searches.
class FriendNavSearchProbe : public ZTLayer, public FriendSearcher {
    ZT_CLASS(FriendNavSearchProbe)

public:
    void searcher(const std::string& text) override { searches.push_back(text); }
    std::vector<std::string> searches;
};

class FriendNavBarTest : public ScreenTest {
protected:
    // Set in the constructor so that the option is already in place when SetUp runs; barOf hangs
    // each screen on root_.
    FriendNavBarTest() { options_.rootLayer = true; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the shared objects are used.
        if (HasFatalFailure()) return;
        // This limit is the 30 in the friends' "12/30"; the enemies' count is shown without it.
        KWUC::sharedKWUC()->setUserMaxFriend(30);
        KWUC::sharedKWUC()->setWingSaberFriendRe(false);
        // What the root scene loads for the friends' screens (the figures strip is the barracks').
        for (const char* sheet : {"Common_Sheet.plist", "HeroList_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        ScreenTest::TearDown();
    }
    // Puts a bar of the given kind on a fresh probe screen, which also serves as its searcher. The
    // former screen is removed first, so a tap by frame name can only find the new bar. Use the
    // returned pointer only until the next call, which takes that bar away.
    FriendNavBar* barOf(int kind) {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = ztMake<FriendNavSearchProbe>();
        root_->addChild(screen_.get());
        FriendNavBar* bar = FriendNavBar::loadWithType(kind, screen_.get());
        screen_->addChild(bar);
        stepFrames(1);
        return bar;
    }
    Ref<FriendNavSearchProbe> screen_;
};

}  // namespace

TEST_F(FriendNavBarTest, EachKindShowsItsFiguresAndEveryTabItsScreen) {
    // The same figures go to each kind, so any difference in the labels comes from the kind alone.
    const json info = {{"page", "2"}, {"pages", "3"}, {"total", "12"}, {"f_url", "K7Q2"}};
    struct Case {
        int kind;
        const char* count;
        const char* page;
        const char* selected;
    };
    const Case cases[] = {
        {FriendNavBar::kFriends, "仙友: 12/30", "页码: 2/3", "FriendNavMyOn"},
        {FriendNavBar::kEnemies, "宿敌: 12", "页码: 2/3", "FriendNavEnemyOn"},
        {FriendNavBar::kAdd, "你的ID: K7Q2", " ", "FriendNavAddOn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FriendNavBar* bar = barOf(c.kind);
        bar->setNavInfo(info);
        EXPECT_EQ(bar->bagLabel()->string(), c.count);
        EXPECT_EQ(bar->pageLabel()->string(), c.page) << "the add bar leaves the page label blank";
        EXPECT_TRUE(shows(static_cast<ZTSprite*>(bar->tab(c.kind)->normalImage()), c.selected));
        EXPECT_EQ(bar->idInput() != nullptr, c.kind == FriendNavBar::kAdd);
        // Emptied after the bar is built, so the count below holds only what the taps of this
        // round ask for.
        probe_->names.clear();
        // The selected tab shows its On frame and is skipped here. For the friends' bar this loop
        // taps the enemy and add tabs and the next one taps the friends' tab: 2 + 1 = 3 names.
        for (const char* tab : {"FriendNavMyOff", "FriendNavEnemyOff", "FriendNavAddOff"}) {
            if (nodeShowing(tab)) tapOn(tab);
        }
        for (const char* tab : {"FriendNavMyOn", "FriendNavEnemyOn", "FriendNavAddOn"}) {
            if (nodeShowing(tab)) tapOn(tab);
        }
        EXPECT_EQ(probe_->names.size(), 3u) << "the selected tab rebuilds its screen too";
    }
}

TEST_F(FriendNavBarTest, TheAddBarSearchesTheTypedIdAndKeepsTheTouchesOnItsStrips) {
    FriendNavBar* bar = barOf(FriendNavBar::kAdd);
    Ref<TouchCounter> below = TouchCounter::layer();
    // Order -1 puts the counter under the bar, so it counts just the touches the bar lets through.
    root_->addChild(below.get(), -1);
    stepFrames(1);
    bar->idInput()->setText("12345");
    tapOn("FriendSearcherOff");
    EXPECT_EQ(screen_->searches, std::vector<std::string>{"12345"});

    // The tab background right of the tabs and the figures strip keep their touches.
    const Helper* helper = Helper::sharedHelper();
    // The tap heights below are offsets from this line: 138 and 107 fall on the bar's two strips,
    // 20 falls under them.
    const float top = helper->winSizeH() + helper->winSizeHFix();
    tap(CGPointMake(helper->winSizeW() + 130, top + 138));
    tap(CGPointMake(helper->winSizeW() - 130, top + 107));
    // The count runs from the counter's creation, so this zero takes in the tap on the search
    // button as well.
    EXPECT_EQ(below->touches, 0);
    // Below the bar the touch goes on.
    tap(CGPointMake(helper->winSizeW(), top + 20));
    // One touch arriving also proves that the counter was listening while it stood at zero.
    EXPECT_EQ(below->touches, 1);
}
