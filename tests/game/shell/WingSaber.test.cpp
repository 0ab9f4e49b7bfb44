// The news notifiers: counts, the fly-in from beyond the right edge, the tap
// that sends a notifier away and clears its flag, the adventure count step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/shell/WingSaber.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

class WingSaberTest : public ShellTest {
protected:
    Ref<WingSaber> launch(void (WingSaber::*kind)(int), int count) {
        Ref<WingSaber> saber(WingSaber::loadWingSaber());
        (saber.get()->*kind)(count);
        root_->addChild(saber.get(), WingSaber::kZOrder);
        return saber;
    }
    CGPoint swordPoint(WingSaber* saber) { return centreOf(saber->wingSaberSprite()); }
};

TEST_F(WingSaberTest, CountsBelowTenShowTheNumberAndLargerOnesN) {
    struct Case {
        int count;
        const char* shown;
    };
    for (const Case& c : {Case{3, "3"}, Case{9, "9"}, Case{10, "N"}, Case{12, "N"}}) {
        Ref<WingSaber> saber = launch(&WingSaber::msgFromAny, c.count);
        EXPECT_EQ(saber->wingSaberNumLabel()->string(), c.shown) << c.count;
        EXPECT_EQ(saber->wingSaberType(), WingSaber::kMessage);
        saber->close();
    }
    Ref<WingSaber> shop = launch(&WingSaber::fromShop, 4);
    EXPECT_EQ(shop->wingSaberNumLabel()->string(), "N");
    shop->close();
}

// The message notifier flies in after 3 s; before that a tap cannot reach it
// (it waits beyond the right edge); a tap on it opens the messages screen,
// clears its flags and sends it away, closed 0.6 s later.
TEST_F(WingSaberTest, TheMessageNotifierFliesInAndATapOpensTheMessages) {
    KWUC* state = KWUC::sharedKWUC();
    state->setWingSaberMsg(true);
    state->setWingSaberMain(true);
    Ref<WingSaber> saber = launch(&WingSaber::msgFromAny, 3);
    const Helper* helper = Helper::sharedHelper();
    const float top = helper->winSizeH() + helper->winSizeHFix();
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().x, 160 + 190);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().y, top + 248);
    EXPECT_GT(swordPoint(saber.get()).x - saber->wingSaberSprite()->boundingBox().size.width / 2, 320)
        << "beyond the right edge";

    stepSeconds(2.5);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().x, 160 + 190) << "still waiting";
    stepSeconds(0.5 + 0.25);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().x, 160 + 46);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().y, top + 190);
    EXPECT_FLOAT_EQ(winHeight_ - saber->wingSaberSprite()->position().y, 49) << "the same below the top edge";
    stepSeconds(1.2 + 0.6);
    EXPECT_EQ(saber->wingSaberNumLabel()->opacity(), 255) << "the count faded in";

    tap(swordPoint(saber.get()));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"MessageLayer"});
    EXPECT_FALSE(state->wingSaberMsg());
    EXPECT_FALSE(state->wingSaberMain());
    EXPECT_FALSE(saber->wingSaberNumLabel()->isVisible());
    EXPECT_TRUE(saber->running());
    stepSeconds(0.65);
    EXPECT_FALSE(saber->running());
    EXPECT_EQ(saber->parent(), nullptr);
    saber->close();  // a second close does nothing
    EXPECT_EQ(probe_->names.size(), 1u);
}

// The bottom kinds end the same distance above the bottom edge on both
// screens, over their tabs; a tap on the shop notifier also reaches the shop
// tab under it, which opens the shop.
TEST_F(WingSaberTest, ATapOnTheShopNotifierAlsoOpensTheShopThroughItsTab) {
    BottomBar::sharedBottomBar()->load(root_.get());
    KWUC::sharedKWUC()->setWingSaberShop(true);
    Ref<WingSaber> saber = launch(&WingSaber::fromShop, 1);
    stepSeconds(4.5);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().y, 23);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().x, 160 + 147);
    tap(swordPoint(saber.get()));
    EXPECT_FALSE(KWUC::sharedKWUC()->wingSaberShop());
    EXPECT_EQ(probe_->names, std::vector<std::string>{"ShopLayer"});
    stepSeconds(0.65);
    EXPECT_FALSE(saber->running());
}

TEST_F(WingSaberTest, AnAdventureMarkerTapCountsTheAdventureNewsDown) {
    struct Case {
        int before;
        int after;
        bool adventureAfter;
    };
    for (const Case& c : {Case{1, 0, false}, Case{3, 2, true}}) {
        SCOPED_TRACE(c.before);
        KWUC* state = KWUC::sharedKWUC();
        state->setWingSaberAdventureNum(std::int8_t(c.before));
        state->setWingSaberAdventure(true);
        state->setWingSaberFisher(true);
        Ref<WingSaber> marker = launch(&WingSaber::fromFisher, 1);
        marker->setPosition(CGPointMake(100, 200));
        stepFrames(1);
        EXPECT_FLOAT_EQ(marker->wingSaberSprite()->position().x, 13) << "waiting in place";
        tap(swordPoint(marker.get()));
        tap(swordPoint(marker.get()));  // a second tap while it leaves changes nothing
        EXPECT_FALSE(state->wingSaberFisher());
        EXPECT_EQ(state->wingSaberAdventureNum(), c.after);
        EXPECT_EQ(state->wingSaberAdventure(), c.adventureAfter);
        stepSeconds(0.65);
        EXPECT_FALSE(marker->running());
    }
}

// The friend notifier flies in over the friends tab; its tap sends it away
// and reaches the tab, which opens the friends screen, and clears no flag:
// the request flag stays for the friends screen's marker, and the mail news
// is not the friend's to clear.
TEST_F(WingSaberTest, TheFriendNotifierOpensTheFriendsThroughItsTabAndClearsNoFlag) {
    BottomBar::sharedBottomBar()->load(root_.get());
    KWUC* state = KWUC::sharedKWUC();
    state->setWingSaberFriendRe(true);
    state->setWingSaberMain(true);
    Ref<WingSaber> saber = launch(&WingSaber::fromFriend, 1);
    EXPECT_EQ(saber->wingSaberType(), WingSaber::kMain);
    EXPECT_TRUE(saber->friendNews());
    stepSeconds(4.5);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().x, 160 + 96);
    EXPECT_FLOAT_EQ(saber->wingSaberSprite()->position().y, 23);
    tap(swordPoint(saber.get()));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"FriendLayer"});
    EXPECT_TRUE(state->wingSaberFriendRe());
    EXPECT_TRUE(state->wingSaberMain());
    stepSeconds(0.65);
    EXPECT_FALSE(saber->running());
}

// The screens that show the news clear it with the notifiers standing for
// it: the mailbox the home and message notifiers, the friend requests the
// friend notifier and the request marker. Other notifiers stay.
TEST_F(WingSaberTest, ClearingNewsClosesTheNotifiersOfThatNewsOnly) {
    for (WingSaber* left : WingSaber::runningNotifiers()) left->close();
    KWUC* state = KWUC::sharedKWUC();
    state->setWingSaberMain(true);
    state->setWingSaberMsg(true);
    state->setWingSaberMsgNum(4);
    state->setWingSaberFriendRe(true);
    state->setWingSaberShop(true);
    Ref<WingSaber> home = launch(&WingSaber::msgFromMain, 4);
    Ref<WingSaber> message = launch(&WingSaber::msgFromAny, 4);
    Ref<WingSaber> friendNews = launch(&WingSaber::fromFriend, 1);
    Ref<WingSaber> marker = launch(&WingSaber::fromFriendRe, 1);
    Ref<WingSaber> shop = launch(&WingSaber::fromShop, 1);
    EXPECT_EQ(WingSaber::runningNotifiers().size(), 5u);

    WingSaber::clearMailNews();
    EXPECT_FALSE(state->wingSaberMain());
    EXPECT_FALSE(state->wingSaberMsg());
    EXPECT_EQ(state->wingSaberMsgNum(), 0);
    EXPECT_FALSE(home->running());
    EXPECT_FALSE(message->running());
    EXPECT_TRUE(friendNews->running());
    EXPECT_TRUE(state->wingSaberFriendRe());

    WingSaber::clearFriendRequestNews();
    EXPECT_FALSE(state->wingSaberFriendRe());
    EXPECT_FALSE(friendNews->running());
    EXPECT_FALSE(marker->running());
    EXPECT_EQ(marker->parent(), nullptr);
    EXPECT_TRUE(shop->running());
    EXPECT_TRUE(state->wingSaberShop());
    EXPECT_EQ(WingSaber::runningNotifiers(), std::vector<WingSaber*>{shop.get()});
    shop->close();
    EXPECT_TRUE(WingSaber::runningNotifiers().empty());
}

}  // namespace
