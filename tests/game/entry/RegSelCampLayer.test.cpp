// Camp choice against the stand-in server: both camps' figures from
// "player/camp", marking, confirming and the white fade to role choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "game/entry/EntryScreens.h"
#include "game/entry/RegSelCampLayer.h"
#include "game/entry/RegSelRoleLayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

// Takes the camp choice screen from the hand-over scene to role choice and checks three things
// along the way: the layer's panels, the frames its camp sprites show, and the camp number kept in
// the shared KWUC state, where camp Z is 1 and camp S is 2. The two intro panels are built from
// the reply to "player/camp", so a case has to settle before it reads them. Server modes and held
// replies must be set before start(), because showing the scene sends the call.
class CampTest : public ScreenTest {
protected:
    // The overlays are recorded; the hand-overs too.
    CampTest() { options_.recordOverlays = true; }
    // Returns without settling, so a case can still act before the reply comes. A wrong scene is
    // only an EXPECT here, so callers must test the pointer before they use it.
    RegSelCampLayer* start() {
        show(handOverScene(HandOver::CampChoice));
        RegSelCampLayer* camp = running<RegSelCampLayer>();
        EXPECT_NE(camp, nullptr);
        return camp;
    }
    // The sprites among the panel's children showing the frame.
    static ZTSprite* child(ZTNode* panel, const std::string& frame) {
        // The cast gives null for children that are not sprites, which keeps shows() from being
        // asked about them. The first match wins, and null comes back when no sprite shows the
        // frame.
        for (ZTObject* c : panel->children()->as<ZTObject>()) {
            if (auto* sprite = dynamic_cast<ZTSprite*>(c); sprite && shows(sprite, frame)) return sprite;
        }
        return nullptr;
    }
};

TEST_F(CampTest, BothCampsShowTheFiguresTheServerSends) {
    struct Case {
        const char* what;
        std::vector<std::string> variants;
        std::vector<std::string> s;  // the labels of camp S: power, gold, spirit stones
        std::vector<std::string> z;
        bool beatS;
        bool beatZ;
    };
    // Between the rows only the third label changes, yet both beats go from true to false: "0" and
    // an empty text both count as no stones, however much gold there is.
    const Case cases[] = {
        {"the plain reply", {}, {"10", "20000", "50"}, {"12", "15000", "30"}, true, true},
        {"no spirit stones (\"0\" and empty)", {"camp_no_lingshi"}, {"10", "20000", "0"}, {"12", "15000", ""}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass expects exactly one "player/camp" call, so the log of the pass before must not
        // be counted.
        server().reset();
        useVariants(c.variants);
        RegSelCampLayer* camp = start();
        ASSERT_TRUE(camp);
        ASSERT_TRUE(settle());
        ASSERT_NE(camp->introSLayer(), nullptr);
        ASSERT_NE(camp->introZLayer(), nullptr);
        EXPECT_EQ(labelTexts(camp->introSLayer()), c.s);
        EXPECT_EQ(labelTexts(camp->introZLayer()), c.z);
        // Both panels wait off screen, on their own sides.
        EXPECT_EQ(camp->introSLayer()->position(), CGPointMake(-160, 0));
        EXPECT_EQ(camp->introZLayer()->position(), CGPointMake(160, 0));
        stepFrames(2);
        // A beating reward is recognised by having a running action, not by its size at some
        // moment.
        EXPECT_EQ(child(camp->introSLayer(), "RegSelCampRewardGold")->numberOfRunningActions() > 0, c.beatS);
        EXPECT_EQ(child(camp->introZLayer(), "RegSelCampRewardMoney")->numberOfRunningActions() > 0, c.beatZ);
        // The call carries the login keys and nothing else.
        const auto calls = requestsOf("player/camp");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["params"],
                  (nlohmann::json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}}));
    }
}

TEST_F(CampTest, MarkingConfirmingAndTheFadeToRoleChoice) {
    RegSelCampLayer* camp = start();
    ASSERT_TRUE(camp && settle());
    EXPECT_TRUE(camp->tellMeLayer()->isVisible());
    EXPECT_FALSE(camp->confirmLayer()->isVisible());

    // A touch that moves marks nothing for the confirmation, and shows no confirm panel.
    const CGPoint s = centreOf(camp->regSelCampS());
    // Marking and choosing are separate states. The touch start already writes userCamp 2, while
    // selCampS and the confirm panel need a touch that ends without having moved.
    began(1, s);
    stepFrames(1);
    moved(1, CGPointMake(s.x, s.y + 20));
    stepFrames(1);
    ended(1, CGPointMake(s.x, s.y + 20));
    stepFrames(1);
    EXPECT_FALSE(camp->selCampS());
    EXPECT_FALSE(camp->confirmLayer()->isVisible());
    EXPECT_EQ(KWUC::sharedKWUC()->userCamp(), 2);  // the touch start marked it

    // A tap on camp Z: its panel slides in, camp S's out; the confirm panel replaces the hint.
    tap(centreOf(camp->regSelCampZ()));
    EXPECT_TRUE(camp->selCampZ());
    EXPECT_FALSE(camp->selCampS());
    EXPECT_EQ(KWUC::sharedKWUC()->userCamp(), 1);
    EXPECT_TRUE(shows(camp->regSelCampZ(), "RegSelCampZOn"));
    EXPECT_TRUE(shows(camp->regSelCampS(), "RegSelCampSOff"));
    EXPECT_TRUE(camp->confirmLayer()->isVisible());
    EXPECT_FALSE(camp->tellMeLayer()->isVisible());
    // The positions below are compared exactly, so the slide must be over by now.
    stepSeconds(0.35);
    EXPECT_EQ(camp->introZLayer()->position(), CGPointZero);
    // Camp S's panel had not come in yet, so sending it out must leave it at -160 and not push it
    // further.
    EXPECT_EQ(camp->introSLayer()->position(), CGPointMake(-160, 0));

    // Then camp S.
    tap(centreOf(camp->regSelCampS()));
    EXPECT_EQ(KWUC::sharedKWUC()->userCamp(), 2);
    stepSeconds(0.35);
    EXPECT_EQ(camp->introSLayer()->position(), CGPointZero);
    EXPECT_EQ(camp->introZLayer()->position(), CGPointMake(160, 0));

    // Confirming: the panels go at once, the scene 0.3 s later through a 0.8 s fade.
    tap(centreOf(camp->confirmMask()));
    stepFrames(1);
    EXPECT_FALSE(camp->introSLayer()->isVisible());
    EXPECT_FALSE(camp->confirmLayer()->isVisible());
    // One frame plus 0.2 s is still short of the 0.3 s delay; the next 0.1 s passes it. From there
    // 0.75 s is inside the 0.8 s fade, and 0.15 s more makes 0.9 s, past its end.
    stepSeconds(0.2);
    EXPECT_FALSE(inTransition());
    stepSeconds(0.1);
    ASSERT_TRUE(inTransition());
    EXPECT_NE(running<RegSelRoleLayer>(), nullptr);
    stepSeconds(0.75);
    EXPECT_TRUE(inTransition());
    stepSeconds(0.15);
    EXPECT_FALSE(inTransition());
    EXPECT_NE(running<RegSelRoleLayer>(), nullptr);
    // Each screen reports its page view on entry and on exit.
    std::vector<std::string> pages;
    for (const auto& record : platform::Analytics::shared().records()) {
        if (record.kind == platform::Analytics::Record::Kind::PageBegin) pages.push_back("begin " + record.name);
        if (record.kind == platform::Analytics::Record::Kind::PageEnd) pages.push_back("end " + record.name);
    }
    // Role choice begins before camp choice ends because both scenes are on stage during the fade.
    // Role choice has no end entry, as it is still running.
    EXPECT_EQ(pages, (std::vector<std::string>{"begin RegSelCampLayer", "begin RegSelRoleLayer", "end RegSelCampLayer"}));
}

TEST_F(CampTest, ACampTappedBeforeTheReplyStaysMarkedAndItsPanelWaitsOffScreen) {
    // The hold must be in place before the scene is shown, or the reply could arrive ahead of the
    // tap.
    holdReplies({{"path", "player/camp"}});
    RegSelCampLayer* camp = start();
    ASSERT_TRUE(camp);
    tap(centreOf(camp->regSelCampZ()));
    EXPECT_TRUE(camp->selCampZ());
    EXPECT_TRUE(camp->confirmLayer()->isVisible());
    ASSERT_TRUE(settle());
    // Longer than the 0.35 s in which a panel slides in elsewhere, so a panel still at 160 is not
    // merely late.
    stepSeconds(0.5);
    EXPECT_EQ(camp->introZLayer()->position(), CGPointMake(160, 0));
    EXPECT_EQ(KWUC::sharedKWUC()->userCamp(), 1);
}

TEST_F(CampTest, AFailedCallShowsTheNetworkAlertAndNoPanels) {
    ASSERT_TRUE(server().control({{"path", "player/camp"}, {"mode", "drop"}}));
    RegSelCampLayer* camp = start();
    ASSERT_TRUE(camp && settle());
    const auto alerts = recorder_.recordsOf(Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "网络错误，请稍后重试");
    EXPECT_EQ(alerts[0].layer, camp);
    // Without a reply there are no panels, so the tap below also shows that marking copes with
    // null ones.
    EXPECT_EQ(camp->introSLayer(), nullptr);
    // The camps can still be marked.
    tap(centreOf(camp->regSelCampS()));
    EXPECT_EQ(KWUC::sharedKWUC()->userCamp(), 2);
}

TEST_F(CampTest, TheBarsAreHiddenOnThe35InchScreen) {
    RegSelCampLayer* camp = start();
    ASSERT_TRUE(camp && settle());
    int bars = 0;
    for (ZTObject* c : camp->children()->as<ZTObject>()) {
        if (auto* sprite = dynamic_cast<ZTSprite*>(c); sprite && shows(sprite, "RegSelCampBar")) {
            ++bars;
            EXPECT_FALSE(sprite->isVisible());
        }
    }
    // Without this count the visibility check would pass even if no bar had been found.
    EXPECT_EQ(bars, 2);
    saveShot("camp-start");
    tap(centreOf(camp->regSelCampS()));
    stepSeconds(0.4);
    saveShot("camp-marked");
}

class Camp4InchTest : public CampTest {
protected:
    // Only the screen profile differs; the set-up and helpers are those of CampTest.
    std::string profileKey() const override { return "iphone5"; }
};

TEST_F(Camp4InchTest, TheBarsStand270PointsFromTheCentre) {
    show(handOverScene(HandOver::CampChoice));
    RegSelCampLayer* camp = running<RegSelCampLayer>();
    ASSERT_TRUE(camp && settle());
    std::vector<float> heights;
    for (ZTObject* c : camp->children()->as<ZTObject>()) {
        if (auto* sprite = dynamic_cast<ZTSprite*>(c); sprite && shows(sprite, "RegSelCampBar")) {
            EXPECT_TRUE(sprite->isVisible());
            // 284 is half of the 568-point height, so a bar at y 554 gives 270 and one at y 14
            // gives -270. The comparison below also fixes the order, upper bar first.
            heights.push_back(sprite->position().y - 284);
        }
    }
    EXPECT_EQ(heights, (std::vector<float>{270, -270}));
    saveShot("camp-start");
    tap(centreOf(camp->regSelCampZ()));
    stepSeconds(0.4);
    saveShot("camp-marked");
}

}  // namespace
