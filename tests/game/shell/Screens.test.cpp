// Screenshots of the bars with their notifiers and of the status pop-up, on
// the 3.5-inch and the 4-inch screen, saved in the test output folder; the
// drawn frames are checked where the bars stand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sprites/ZTSprite.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/HeadlessGL.h"

namespace {

class ShellScreensTest : public ShellTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
    std::vector<int> pixel(CGPoint gl) {
        std::uint8_t p[4] = {};
        drawNow();
        EXPECT_TRUE(readPixelRGBA(int(gl.x * 2), int(gl.y * 2), p));
        return {p[0], p[1], p[2]};
    }
};

TEST_P(ShellScreensTest, BarsNotifiersAndThePopUp) {
    useVariants({"radio_news"});
    KWUC::sharedKWUC()->setRunningLayer("HeroListLayer");
    BottomBar::sharedBottomBar()->load(root_.get());
    TopBar::sharedTopBar()->load(root_.get());
    ASSERT_TRUE(settle());
    TopBar::sharedTopBar()->setAllowGetRadio(false);
    director_->setAnimationInterval(0.1);
    advance(6);
    saveShot("bars");
    // The player panel at the top, the tab bar's background at the bottom edge.
    EXPECT_EQ(pixel(CGPointMake(4, winHeight_ - 66)), (std::vector<int>{92, 52, 30})) << "player panel";
    EXPECT_EQ(pixel(CGPointMake(2, 2)), (std::vector<int>{80, 46, 26})) << "bottom bar background";

    began(1, centreOf(TopBar::sharedTopBar()->mainUserInfo()));
    stepFrames(1);
    ASSERT_TRUE(settle());
    advance(1.2);
    ASSERT_TRUE(Detail::sharedDetail()->running());
    saveShot("detail");
    ended(1, centreOf(TopBar::sharedTopBar()->mainUserInfo()));
    stepFrames(1);
    EXPECT_FALSE(Detail::sharedDetail()->running());
}

INSTANTIATE_TEST_SUITE_P(Profiles, ShellScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
