// The player status pop-up: its texts from KWUC, the "base/getinfo" refresh
// of its clocks, and the refreshes that act only while it is shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/foundation/ui/RollNumber.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

// Covers the shared pop-up, which reads KWUC. KWUC is filled first through the top bar, so
// loadPlayer comes before the first show in each case.
class DetailTest : public ShellTest {
protected:
    Detail* detail() { return Detail::sharedDetail(); }
    // The fixture player read into KWUC by the top bar.
    void loadPlayer() {
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
    }
    // Matches a whole text, not a part of one: "VIP等级: 5" is not found in "VIP等级: 50".
    bool shows(const std::string& text) {
        const std::vector<std::string> texts = detail()->texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(DetailTest, ShowsTheFixturePlayerAndRefreshesItsClocksFromTheServer) {
    // Chosen before the pop-up is shown, because showing it sends the request that this variant
    // answers with the two buff times.
    useVariants({"getinfo_buffs"});
    loadPlayer();
    detail()->show(root_.get());
    EXPECT_TRUE(detail()->running());
    EXPECT_EQ(detail()->parent(), root_.get());
    EXPECT_EQ(detail()->zOrder(), Detail::kZOrder);
    // Read before the reply is waited for, so these come from the player already in KWUC. The
    // experience still needed is 1300 - 1100 = 200.
    EXPECT_EQ(detail()->texts(),
              (std::vector<std::string>{"当前时间:", "VIP等级: 2", "斗法排名: 12", "仙阶: 仙童", "等级: 4",
                                        "经验: 1100", "升级还需: 200", "仙羽: 30", "修为: 40", "经验请帖: ",
                                        "财富请帖: "}));
    EXPECT_EQ(detail()->expClock()->text(), "00:00:00") << "no experience buff yet";

    ASSERT_TRUE(settle());
    const std::vector<nlohmann::json> calls = requestsOf("base/getinfo");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["params"],
              (nlohmann::json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}}));
    KWUC* state = KWUC::sharedKWUC();
    EXPECT_EQ(state->serverTime(), 1700000000);
    EXPECT_EQ(state->userBuffExpTime(), 3725);
    EXPECT_EQ(state->userBuffGoldTime(), 90);
    // One tick takes a second off the buffs and adds one to the server time: 3725 s is 01:02:05
    // and becomes 01:02:04, 90 s becomes 00:01:29. The 1.05 s stay well short of a second tick.
    stepSeconds(1.05);  // the first tick, 1 s after the restart
    EXPECT_EQ(detail()->expClock()->text(), "01:02:04");
    EXPECT_EQ(detail()->goldClock()->text(), "00:01:29");
    EXPECT_EQ(detail()->ourClock()->text(), Helper::sharedHelper()->timestampToStr(1700000001, 1));

    // While the pop-up is shown this changes both its text and KWUC; the next case makes the same
    // call with it closed.
    detail()->setVipLevel(5);
    EXPECT_TRUE(shows("VIP等级: 5"));
    EXPECT_EQ(state->userVip(), 5);
    detail()->close();
    EXPECT_FALSE(detail()->running());
    EXPECT_EQ(detail()->parent(), nullptr);
}

TEST_F(DetailTest, RefreshesWhileHiddenChangeNothing) {
    loadPlayer();
    KWUC* state = KWUC::sharedKWUC();
    detail()->show(root_.get());
    ASSERT_TRUE(settle());
    stepSeconds(1.05);
    EXPECT_EQ(detail()->expClock()->text(), "00:00:00") << "no experience buff";
    detail()->close();

    detail()->setVipLevel(7);
    EXPECT_EQ(state->userVip(), 2);
    // Had the restart acted while hidden, the clock would read 00:09:59 after its first tick
    // instead of zero.
    state->setUserBuffExpTime(600);
    detail()->restartExpBuffTime();
    stepSeconds(1.5);
    EXPECT_EQ(detail()->expClock()->text(), "00:00:00");

    // A reply after the finger was lifted still updates KWUC.
    useVariants({"getinfo_buffs"});
    // Closed at once, with the request still under way; settling then lets the reply replace the
    // 600 in KWUC with 3725.
    detail()->show(root_.get());
    detail()->close();
    ASSERT_TRUE(settle());
    EXPECT_EQ(state->userBuffExpTime(), 3725);
    stepSeconds(1.5);
    EXPECT_EQ(detail()->expClock()->text(), "00:00:00") << "restarted only by the next showing";
}

TEST_F(DetailTest, NothingOnFightAndResultScreens) {
    loadPlayer();
    for (const char* screen : {"FightLayer", "HardFightLayer", "FightEndLayer", "PvpEndLayer"}) {
        KWUC::sharedKWUC()->setRunningLayer(screen);
        detail()->show(root_.get());
        EXPECT_FALSE(detail()->running()) << screen;
    }
    // Checked once after the loop, as one request from any of the four screens would already be
    // wrong.
    EXPECT_TRUE(requestsOf("base/getinfo").empty());
}

// Leaving the stage takes the pop-up down; the next show works on another layer.
TEST_F(DetailTest, LeavingTheStageClosesItAndTheNextShowMovesIt) {
    loadPlayer();
    Ref<ZTLayer> screen = ZTLayer::node();
    root_->addChild(screen.get());
    detail()->show(screen.get());
    ASSERT_TRUE(settle());
    // Only the screen is removed, with no call to close, so the pop-up has to notice by itself
    // that it left the stage.
    screen->removeFromParentAndCleanup(true);
    EXPECT_FALSE(detail()->running());
    detail()->show(root_.get());
    EXPECT_EQ(detail()->parent(), root_.get());
    EXPECT_TRUE(shows("升级还需: 200"));
    // Lets the reply to this second showing arrive before TearDown.
    ASSERT_TRUE(settle());
}

}  // namespace
