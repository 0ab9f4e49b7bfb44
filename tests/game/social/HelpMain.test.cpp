// The help menu: the rows of each channel's menu (count, content height,
// order), taps opening screens by name or the channel kit's account centre,
// presses outside the list's window or on a hidden list and touches that move
// a single point doing nothing, the
// exit logging out with nobody signed in to the channel, and screenshots on
// both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/social/HelpMainLayer.h"
#include "game/social/HelpMainMenuItem.h"
#include "platform/kit/ChannelKit.h"
#include "tests/support/ScreenFixture.h"

namespace {

// A channel kit that keeps what the game asked of it.
class KitProbe final : public platform::ChannelKit {
public:
    void configure(const platform::ChannelKitSettings&) override { calls.emplace_back("configure"); }
    // Both queries answer true and leave no trace, so calls holds just the actions the game asked
    // for.
    bool isConfigured() const override { return true; }
    bool isLogined() const override { return true; }
    void showLogin() override { calls.emplace_back("login"); }
    void logout() override { calls.emplace_back("logout"); }
    void showAccountCentre() override { calls.emplace_back("accountCentre"); }
    void requestMemberRecord() override { calls.emplace_back("memberRecord"); }
    void pay(double, const std::string&, const std::string&) override { calls.emplace_back("pay"); }
    void handleOpenURL(const std::string&) override { calls.emplace_back("openURL"); }

    // In the order asked, by name only; arguments such as the amount passed to pay are not kept. A
    // case clears the list between its steps.
    std::vector<std::string> calls;
};

// The shared channel adapter on a kit of the case's while it lives.
class ScopedKit {
public:
    // saved_ is filled in the initializer list, before the body puts the new kit in place; read
    // after setKit it would hold the new kit and the destructor would restore nothing. The kit
    // passed in is not owned and must outlive this object.
    explicit ScopedKit(platform::ChannelKit* kit) : saved_(HockMan::sharedHockMan()->kit()) {
        HockMan::sharedHockMan()->setKit(kit);
    }
    ~ScopedKit() { HockMan::sharedHockMan()->setKit(saved_); }
    // A copy would put the saved kit back when it died, while the first object was still meant to
    // be in force.
    ScopedKit(const ScopedKit&) = delete;
    ScopedKit& operator=(const ScopedKit&) = delete;

private:
    platform::ChannelKit* saved_;
};

class HelpMainTest : public ScreenTest {
protected:
    HelpMainTest() { options_.rootLayer = true; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        director_->setAnimationInterval(0.1);
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("CommonBar_Sheet.plist");
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        // The channel name is shared state that decides which menu is built, so it is emptied for
        // the next case.
        KWUC::sharedKWUC()->setHockName("");
        ScreenTest::TearDown();
    }
    // The channel must be set before layer() is called, since the menu is built for the channel
    // KWUC names at that moment. The second of time lets the rows finish sliding in; positions and
    // taps taken earlier would meet rows still on the move.
    HelpMainLayer* open(const std::string& channel) {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        KWUC::sharedKWUC()->setHockName(channel);
        screen_ = HelpMainLayer::layer();
        root_->addChild(screen_.get());
        advance(1.0);
        return screen_.get();
    }
    static std::vector<std::string> titles(const HelpMainLayer* page) {
        std::vector<std::string> names;
        for (const Ref<TrialRow>& row : page->itemList()) names.push_back(row->itemDict().value("name", ""));
        return names;
    }
    // The row whose entry has the click.
    HelpMainMenuItem* rowFor(const std::string& click) const {
        // The first match wins. The list holds TrialRow references, and the cast relies on this
        // page filling it with HelpMainMenuItem rows.
        for (const Ref<TrialRow>& row : screen_->itemList()) {
            if (row->itemDict().value("click", "") == click) return static_cast<HelpMainMenuItem*>(row.get());
        }
        // ADD_FAILURE is used because the ASSERT macros cannot return from a function that gives
        // back a value. The case goes on with null, so callers assert on the result before using
        // it.
        ADD_FAILURE() << "no row " << click;
        return nullptr;
    }

    Ref<HelpMainLayer> screen_;
};

}  // namespace

TEST_F(HelpMainTest, EachChannelHasItsMenuTopToBottom) {
    struct Case {
        const char* channel;
        std::vector<std::string> titles;
    };
    const std::vector<std::string> userCentreSecond = {
        "HelpMainLIstExit",  "HelpMainListUC", "HelpMainListCards", "HelpMainListWeapons", "HelpMainListZhenfas",
        "HelpMainListItems", "HelpMainListAD", "HelpMainListSetting"};
    // Eight rows in each menu but gxkw's, which has eleven. vhkw has the binding entry in second
    // place, where five of the others have the user centre; abkw has the user centre further down.
    const Case cases[] = {
        {"vhkw",
         {"HelpMainLIstExit", "HelpMainLIstBinding", "HelpMainListCards", "HelpMainListWeapons", "HelpMainListZhenfas",
          "HelpMainListItems", "HelpMainListAD", "HelpMainListSetting"}},
        {"gxkw",
         {"HelpMainLIstExit", "HelpSwitchAccountTitle", "HelpMainListCards", "HelpMainListWeapons",
          "HelpMainListZhenfas", "HelpMainListItems", "HelpFeedbackTitle", "HelpFriendTitle", "HelpMainListUC",
          "HelpMainListAD", "HelpMainListSetting"}},
        {"wzkw", userCentreSecond},
        {"jlkw", userCentreSecond},
        {"oekw", userCentreSecond},
        {"fikw", userCentreSecond},
        {"qrkw", userCentreSecond},
        {"abkw",
         {"HelpMainLIstExit", "HelpMainListCards", "HelpMainListWeapons", "HelpMainListZhenfas", "HelpMainListItems",
          "HelpMainListUC", "HelpMainListAD", "HelpMainListSetting"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        std::vector<std::string> expected = c.titles;
        // Index 7 is abkw, whose menu the empty channel name must share. The number has to follow
        // if a case is added or removed above it.
        if (expected.empty()) expected = cases[7].titles;  // no channel at all is any other
        HelpMainLayer* page = open(c.channel);
        EXPECT_EQ(titles(page), expected);
        const float height = ScrollMan::sharedScrollMan()->scrollView()->contentSize().height;
        // A row takes 58 points: 11 x 58 = 638 for gxkw and 8 x 58 = 464 for the rest.
        EXPECT_EQ(height, std::string(c.channel) == "gxkw" ? 638 : 464);
        const auto& rows = page->itemList();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TrialRow* row = rows[i].get();
            // y counts up from the bottom of the content and 29 is half a row. With eight rows the
            // first is centred at 8 x 58 - 29 = 435 and the last at 29.
            EXPECT_EQ(row->position().y, float(rows.size() - i) * 58 - 29);
            // The position is the row's middle, so its left edge comes to rest 15 points in. A row
            // still sliding would fail here.
            EXPECT_EQ(row->position().x, row->contentSize().width / 2 + 15) << "slid into place";
            EXPECT_NE(nodeShowing(row->itemDict().value("name", ""), rows[i].get()), nullptr) << "its title";
        }
    }
}

TEST_F(HelpMainTest, ATapOpensTheEntrysScreenAndTheOtherEntriesCallTheChannelAdapter) {
    open("vhkw");
    ASSERT_TRUE(tapOn("HelpMainListCards"));
    ASSERT_TRUE(tapOn("HelpMainLIstBinding"));
    // The names pile up through the whole case, in the order of the taps, so the later counts of 2
    // and 3 include these two.
    EXPECT_EQ(probe_->names, (std::vector<std::string>{"HelpCardsLayer", "HelpBindingLayer"}));

    // The settings row lies below the list's window until the list is scrolled.
    HelpMainMenuItem* settings = rowFor("HelpSettingLayer");
    ASSERT_NE(settings, nullptr);
    // Aimed at the row's own centre, so the touch does hit the row and is turned down only because
    // that point lies outside the list's window.
    tap(centreOf(settings->background()));
    EXPECT_FALSE(settings->isDown());
    EXPECT_TRUE(settings->background()->isFrameDisplayed(
        ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("HelpMainListBg")));
    EXPECT_EQ(probe_->names.size(), 2u) << "a row outside the list's window does nothing";
    // Offset zero shows the bottom of the content, where the last row is centred at y 29.
    ScrollMan::sharedScrollMan()->setContentOffsetForce(CGPointMake(0, 0));
    stepFrames(1);
    tap(centreOf(settings->background()));
    ASSERT_EQ(probe_->names.size(), 3u);
    EXPECT_EQ(probe_->names.back(), "HelpSettingLayer");

    // gxkw's user centre and account switch open the channel kit's account
    // centre; feedback and the invitation do nothing. None of them posts.
    KitProbe kit;
    // Declared after the probe, so it is destroyed first and the adapter gets its former kit back
    // before the probe goes.
    const ScopedKit onKit(&kit);
    open("gxkw");
    struct Case {
        const char* click;
        std::vector<std::string> kitCalls;
    };
    const Case cases[] = {{"ucClick", {"accountCentre"}},
                          {"switchClick", {"accountCentre"}},
                          {"feedbackClick", {}},
                          {"friendClick", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        kit.calls.clear();
        HelpMainMenuItem* row = rowFor(c.click);
        ASSERT_NE(row, nullptr);
        // Calls the page's handler directly, so it does not matter whether the row is scrolled
        // into the window. The row passed in is what tells the handler which entry was chosen.
        screen_->helpMainItemClick(row);
        EXPECT_EQ(kit.calls, c.kitCalls);
    }
    // Still the three screens of the vhkw part: none of the four gxkw entries opened one.
    EXPECT_EQ(probe_->names.size(), 3u);
    EXPECT_EQ(loginScenes_, 0) << "nobody was logged out";
}

TEST_F(HelpMainTest, APressEndedOnAHiddenListResetsTheRowAndDoesNothing) {
    open("qrkw");
    HelpMainMenuItem* cards = rowFor("HelpCardsLayer");
    ASSERT_NE(cards, nullptr);
    const CGPoint at = centreOf(cards->background());
    began(1, at);
    // A frame passes between press and release so that the pressed look can be checked before the
    // list is hidden.
    stepFrames(1);
    EXPECT_TRUE(cards->isDown());
    EXPECT_TRUE(cards->background()->isFrameDisplayed(
        ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("HelpMainListBgOn")));
    // Hidden with the finger still down. The release must still bring the row back to its normal
    // frame, or it would stay lit when the list returns, but it must not count as a click.
    ScrollMan::sharedScrollMan()->scrollView()->setVisible(false);
    ended(1, at);
    stepFrames(1);
    EXPECT_FALSE(cards->isDown());
    EXPECT_TRUE(cards->background()->isFrameDisplayed(
        ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("HelpMainListBg")));
    EXPECT_TRUE(probe_->names.empty());
}

TEST_F(HelpMainTest, ATouchThatMovesEvenOnePointOpensNothing) {
    open("qrkw");
    HelpMainMenuItem* cards = rowFor("HelpCardsLayer");
    ASSERT_NE(cards, nullptr);
    const CGPoint at = centreOf(cards->background());
    // One point sideways and one point up, tried apart, so a check of a single axis would fail one
    // of the rounds.
    for (const CGPoint by : {CGPointMake(1, 0), CGPointMake(0, 1)}) {
        const CGPoint to = CGPointMake(at.x + by.x, at.y + by.y);
        began(1, at);
        stepFrames(1);
        moved(1, to);
        stepFrames(1);
        // The row lets go at the move itself, before the finger lifts.
        EXPECT_FALSE(cards->isDown());
        ended(1, to);
        stepFrames(1);
        EXPECT_TRUE(probe_->names.empty()) << "moved by (" << by.x << ", " << by.y << ")";
        advance(1.0);  // the list springs back
    }
    // The control: the same point opens the screen when the touch does not move, so the empty
    // lists above are due to the movement and not to a point that misses the row.
    tap(at);
    EXPECT_EQ(probe_->names, std::vector<std::string>{"HelpCardsLayer"}) << "a touch that stays put opens";
}

TEST_F(HelpMainTest, ExitLogsOutEvenWithNobodySignedInToTheChannel) {
    open("qrkw");
    // Emptied after the menu is open, so the exit entry is tapped with neither channel id present.
    // The logout must not depend on them.
    KWUC::sharedKWUC()->setHockUID("");
    KWUC::sharedKWUC()->setHockSID("");
    ASSERT_TRUE(tapOn("HelpMainLIstExit"));
    // The login scene is checked straight after the tap, while the logout request is waited for,
    // so the player is not held up by the server.
    EXPECT_EQ(loginScenes_, 1) << "back to the login scene";
    EXPECT_TRUE(waitFor([this] { return !requestsOf("user/logout").empty(); }));
}

class HelpMainShotTest : public HelpMainTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(HelpMainShotTest, TheMenuAsAPlayerSeesIt) {
    // One menu of eight rows and one of eleven. The channel goes into the shot's name, so the
    // second picture does not overwrite the first.
    for (const char* channel : {"qrkw", "gxkw"}) {
        open(channel);
        stepFrames(1);
        expectFrameDrawn(nodeShowing("HelpMainTitle"), {150, 60, 40});
        saveShot(std::string("help-main-") + channel);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, HelpMainShotTest, ::testing::Values("iphone4", "iphone5"));
