// Alerts raised by the replies of the shell's own calls stand above every
// screen and outlive the pop-up that asked: the news poll's error alert is
// above a screen that stands above the top bar (as home does), and the status
// pop-up's expired login leaves its alert up after the pop-up is taken down,
// and confirming it leads back to the login scene.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/net/CryptMan.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/ui/Overlays.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/TouchCounter.h"

namespace {

// A screen above the top bar, as home stands (z 11), taking every touch that reaches it.
constexpr int kScreenAboveTheBar = 11;

using ShellAlertsTest = ShellTest;

TEST_F(ShellAlertsTest, TheNewsPollsErrorAlertStandsAboveTheScreenAndTakesItsTaps) {
    TouchCounter* screen = TouchCounter::layer();
    root_->addChild(screen, kScreenAboveTheBar);
    ASSERT_TRUE(server().control({{"path", "system/Radio"}, {"mode", "error"}, {"m", "服务器维护中"}}));
    TopBar::sharedTopBar()->load(root_.get());
    ASSERT_TRUE(settle());

    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_TRUE(alert->running());
    EXPECT_EQ(alert->message(), "服务器维护中");
    // On the running scene's first child, above the screen.
    EXPECT_EQ(alert->parent(), root_.get());
    EXPECT_GT(alert->zOrder(), kScreenAboveTheBar);

    // Its button takes the tap; the screen under it gets none.
    stepFrames(1);
    tap(centreOf(dynamic_cast<ZTNode*>(alert->confirmMenu()->children()->objectAtIndex(0))));
    EXPECT_FALSE(alert->running());
    EXPECT_EQ(screen->touches, 0);
}

TEST_F(ShellAlertsTest, TheStatusPopUpsExpiredLoginKeepsItsAlertUpAfterThePopUpGoesAndLeadsToTheLoginScene) {
    TopBar* bar = TopBar::sharedTopBar();
    bar->load(root_.get());
    bar->setAllowGetRadio(false);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(server().control({{"path", "base/getinfo"}, {"mode", "sys0001"}}));

    // The finger presses the player panel: the pop-up asks for the player's clocks.
    began(1, centreOf(bar->mainUserInfo()));
    stepFrames(1);
    ASSERT_TRUE(Detail::sharedDetail()->running());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitFor([&] { return !requestsOf("user/offline").empty(); })) << "the login did not end";
    // The finger lifts: the pop-up goes, the alert stays.
    ended(1, centreOf(bar->mainUserInfo()));
    stepFrames(1);
    EXPECT_FALSE(Detail::sharedDetail()->running());

    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_TRUE(alert->running());
    EXPECT_TRUE(alert->isRunning()) << "the alert left the stage with the pop-up";
    EXPECT_EQ(alert->parent(), root_.get());
    EXPECT_EQ(alert->message(), CryptMan::kExpiredLoginText);

    EXPECT_EQ(loginScenes_, 0);
    tap(centreOf(dynamic_cast<ZTNode*>(alert->confirmMenu()->children()->objectAtIndex(0))));
    EXPECT_EQ(loginScenes_, 1) << "confirming the alert leads to the login scene";
}

}  // namespace
