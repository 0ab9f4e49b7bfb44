// The adventure hub against the stand-in server ("activity/headerInfo": the
// five entries): the strip's buttons and content width by the number of
// entries (a database-less id left out), the first page by KWUC
// defaultAdventure with the mask by page, switching pages with fresh
// requests (the entry on show too), a drag of the strip that switches
// nothing, the news notifiers, a failed and a refused entry list, and
// KWUC parentLayer while the hub lives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/AdventureLayer.h"
#include "game/adventure/AdventureMenuItem.h"
#include "game/adventure/CallingLayer.h"
#include "game/adventure/FisherLayer.h"
#include "game/adventure/NvwaLayer.h"
#include "game/cultivation/RebornLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/shell/WingSaber.h"
#include "platform/bundle/Bundle.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

// Drives a real hub through canned server replies and checks what it builds from them. A case
// first sets the shared KWUC state and, if it needs another list, the next reply through listWith;
// only then does it call open, which puts a new hub on the root layer and waits for its answer.
// The helpers then read the buttons and the page back from that hub. KWUC outlives each case, so
// SetUp and TearDown put back the values that the cases change.
class AdventureHubTest : public ScreenTest {
protected:
    // The options are filled in here because the constructor runs before SetUp, where the base
    // fixture does its own setting up.
    AdventureHubTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the database and sheets would be set up on a broken fixture.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", "Adventure_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        KWUC::sharedKWUC()->setDefaultAdventure(1);
    }
    // The hub goes before the base fixture is torn down. The default entry and the four news flags
    // are then reset by hand, since a flag left on would put a notifier on a button in a later
    // case.
    void TearDown() override {
        if (hub_) hub_->removeFromParentAndCleanup(true);
        hub_ = nullptr;
        KWUC* state = KWUC::sharedKWUC();
        state->setDefaultAdventure(1);
        for (auto set : {&KWUC::setWingSaberReward, &KWUC::setWingSaberFisher, &KWUC::setWingSaberNvwa,
                         &KWUC::setWingSaberCalling}) {
            (state->*set)(false);
        }
        ScreenTest::TearDown();
    }
    // Replaces any earlier hub, so a loop over cases has one hub on the root layer at a time. The
    // pointer returned is held by hub_ and is good only until the next open or the removal of the
    // hub. The checks in here are EXPECT, because gtest's ASSERT needs a function returning void.
    AdventureLayer* open() {
        if (hub_) hub_->removeFromParentAndCleanup(true);
        hub_ = AdventureLayer::layer();
        root_->addChild(hub_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(2);
        return hub_.get();
    }
    // The next entry list holds these ids.
    void listWith(const std::vector<int>& ids) {
        // Starts as an explicit array: with no ids a plain json value would stay null, and the
        // reply would carry null instead of an empty list.
        json list = json::array();
        for (int id : ids) list.push_back({{"f_id", std::to_string(id)}});
        ASSERT_TRUE(server().control({{"path", AdventureLayer::kPath}, {"mode", "ok"}, {"merge", {{"list", list}}}}));
    }
    // The ids in strip order, so comparing them checks the order as well as the set. An entry
    // without an id would show up as 0.
    std::vector<int> buttonIds() const {
        std::vector<int> ids;
        for (const Ref<AdventureMenuItem>& item : hub_->itemList()) {
            ids.push_back(std::stoi(item->itemDict().value("f_id", "0")));
        }
        return ids;
    }
    // Matches the id as text, as listWith writes it. The result is null when the strip lacks the
    // entry, so callers that go straight on to adventureItem must ask for a listed id.
    AdventureMenuItem* button(int id) const {
        for (const Ref<AdventureMenuItem>& item : hub_->itemList()) {
            if (item->itemDict().value("f_id", "") == std::to_string(id)) return item.get();
        }
        return nullptr;
    }
    // The class name of the page on show ("" when none).
    std::string pageName() const {
        ZTLayer* page = hub_->runLayer();
        return page ? page->className() : "";
    }

    // Holds the hub beyond its removal from the parent, so a case that wants it gone must clear
    // this as well.
    Ref<AdventureLayer> hub_;
};

// The expected widths fit 72 points a button plus 4, but no less than 247: three buttons give 220
// and so 247, four give 292, five give 364. The last case lists four ids yet expects 247, which
// shows that the buttons count and not the entries.
TEST_F(AdventureHubTest, TheStripHasOneButtonPerKnownEntryAndItsWidthByTheirNumber) {
    struct Case {
        std::vector<int> ids;
        std::vector<int> buttons;
        float width;
    };
    // 9 has no row in the game database: no button art, no button.
    const Case cases[] = {{{1}, {1}, 247},
                          {{1, 2, 3}, {1, 2, 3}, 247},
                          {{3, 1, 2, 4}, {3, 1, 2, 4}, 292},
                          {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 364},
                          {{1, 9, 5, 4}, {1, 5, 4}, 247}};
    for (const Case& c : cases) {
        listWith(c.ids);
        AdventureLayer* hub = open();
        const std::string trace = ::testing::PrintToString(c.ids);
        EXPECT_EQ(buttonIds(), c.buttons) << trace;
        EXPECT_EQ(hub->myScrollView()->contentSize().width, c.width) << trace;
        EXPECT_EQ(hub->myScrollView()->contentSize().height, 48) << trace;
        for (std::size_t i = 0; i < hub->itemList().size(); ++i) {
            const AdventureMenuItem* item = hub->itemList()[i].get();
            const CGSize size = item->contentSize();
            // The half sizes place the middle of a button, so left edges fall at 2, 74, 146 and so
            // on, whatever the width of the art, and lower edges at 7.
            EXPECT_EQ(item->position(), CGPointMake(72 * float(i) + size.width / 2 + 2, size.height / 2 + 7)) << trace;
        }
    }
    // Each open asks for the list exactly once, so five cases make five requests.
    EXPECT_EQ(requestsOf(AdventureLayer::kPath).size(), std::size(cases));
}

// No list is set here, so the server's own five entries are used. The taps share one hub and one
// scroll position, so their order matters: each button must lie inside the strip's window when it
// is tapped.
TEST_F(AdventureHubTest, ThePageOfTheChosenEntryComesWithTheListAndEachTapBuildsItAnew) {
    AdventureLayer* hub = open();
    EXPECT_EQ(KWUC::sharedKWUC()->parentLayer(), hub);
    EXPECT_EQ(pageName(), "RewardLayer") << "the tasks by default";
    EXPECT_FALSE(hub->bgMask()->isVisible()) << "the task list shows without the mask";
    EXPECT_EQ(hub->navInfoDict().value("f_id", ""), "1");

    // Rebirth lies past the strip's window: a touch there presses nothing until the strip is scrolled.
    tap(centreOf(button(5)->adventureItem()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(pageName(), "RewardLayer");
    // Moves the content left by 118, so that its end at 364 comes to 246. The fifth button's left
    // edge goes from 290 to 172, the third's from 146 to 28, while the second's goes from 74 to
    // -44.
    hub->myScrollView()->setContentOffset(CGPointMake(246 - 364, 0));
    stepFrames(1);
    tap(centreOf(button(5)->adventureItem()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(pageName(), "RebornLayer");
    EXPECT_TRUE(hub->bgMask()->isVisible());
    EXPECT_EQ(hub->layerType(), 5);
    EXPECT_EQ(requestsOf(RebornLayer::kInfoPath).size(), 1u);
    ZTLayer* first = hub->runLayer();
    advance(0.7);
    tap(centreOf(button(5)->adventureItem()));
    ASSERT_TRUE(settle());
    EXPECT_NE(hub->runLayer(), first) << "the entry on show is built anew";
    advance(0.7);
    EXPECT_EQ(requestsOf(RebornLayer::kInfoPath).size(), 2u) << "with a fresh request";

    tap(centreOf(button(4)->adventureItem()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(pageName(), "CallingLayer");
    EXPECT_EQ(requestsOf(CallingLayer::kInfoPath).size(), 1u);
    advance(0.7);  // the page's wait overlay takes every touch until it has closed
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{3, "NvwaLayer"}, {2, "FisherLayer"}}) {
        // Fishing lies before the window of the scrolled strip.
        if (id == 2) hub->myScrollView()->setContentOffset(CGPointZero);
        stepFrames(1);
        tap(centreOf(button(id)->adventureItem()));
        // Checked before settle on purpose: the tap itself switches the page, without waiting for
        // the page's own reply.
        EXPECT_EQ(pageName(), name);
        EXPECT_TRUE(hub->bgMask()->isVisible()) << name;
        ASSERT_TRUE(settle());
        advance(0.7);
    }
    EXPECT_EQ(requestsOf(NvwaLayer::kInfoPath).size(), 1u);
    EXPECT_EQ(requestsOf(FisherLayer::kInfoPath).size(), 1u);
    EXPECT_EQ(findAll<RebornLayer>().size(), 0u) << "one page at a time";
    EXPECT_EQ(findAll<CallingLayer>().size(), 0u);

    // A drag along the strip scrolls it and opens nothing.
    const CGPoint from = centreOf(button(2)->adventureItem());
    began(1, from);
    stepFrames(1);
    moved(1, CGPointMake(from.x + 30, from.y));
    stepFrames(1);
    ended(1, CGPointMake(from.x + 30, from.y));
    stepFrames(2);
    EXPECT_EQ(pageName(), "FisherLayer");

    hub_->removeFromParentAndCleanup(true);
    hub_ = nullptr;
    stepFrames(1);
    EXPECT_EQ(KWUC::sharedKWUC()->parentLayer(), nullptr) << "the hub clears it when it goes";
}

// The default is set before the hub opens, since it decides the first page. When the list holds
// that id, the entry goes into navInfoDict and the default returns to 1: 5 with all five entries
// leaves nav "5" and default 1. When it does not, as with 4 against entries 1 and 2, the default
// stays 4 and nav stays empty.
TEST_F(AdventureHubTest, TheFirstPageIsDefaultAdventuresAndGoesBackToTheTasksOnceListed) {
    struct Case {
        int first;
        std::vector<int> ids;
        std::string page;
        bool mask;
        int defaultAfter;
        std::string nav;
    };
    const Case cases[] = {{5, {1, 2, 3, 4, 5}, "RebornLayer", true, 1, "5"},
                          {4, {1, 4}, "CallingLayer", true, 1, "4"},
                          // An id the list lacks still opens its page; nothing is remembered.
                          {4, {1, 2}, "CallingLayer", true, 4, ""},
                          // Any other id opens the task list, with the mask.
                          {7, {1, 2}, "RewardLayer", true, 7, ""}};
    for (const Case& c : cases) {
        KWUC::sharedKWUC()->setDefaultAdventure(c.first);
        listWith(c.ids);
        AdventureLayer* hub = open();
        EXPECT_EQ(pageName(), c.page) << c.first;
        EXPECT_EQ(hub->bgMask()->isVisible(), c.mask) << c.first;
        EXPECT_EQ(KWUC::sharedKWUC()->defaultAdventure(), c.defaultAfter) << c.first;
        EXPECT_EQ(hub->navInfoDict().value("f_id", ""), c.nav) << c.first;
    }
    // An empty list: no buttons, the page all the same.
    KWUC::sharedKWUC()->setDefaultAdventure(1);
    listWith({});
    AdventureLayer* hub = open();
    EXPECT_TRUE(hub->itemList().empty());
    EXPECT_EQ(pageName(), "RewardLayer");
}

// The flags are raised before open, so that the buttons are built with the news already known.
// Fishing is left out at first to show that a button without news has no notifier.
TEST_F(AdventureHubTest, EntriesWithNewsCarryTheNotifierAndRebirthNever) {
    KWUC* state = KWUC::sharedKWUC();
    state->setWingSaberReward(true);
    state->setWingSaberNvwa(true);
    state->setWingSaberCalling(true);
    open();
    const auto saberOf = [this](int id) { return find<WingSaber>(button(id)); };
    const std::pair<int, int> marked[] = {{1, WingSaber::kReward}, {3, WingSaber::kNvWa}, {4, WingSaber::kCalling}};
    for (const auto& [id, type] : marked) {
        ASSERT_NE(saberOf(id), nullptr) << id;
        EXPECT_EQ(saberOf(id)->wingSaberType(), type) << id;
    }
    EXPECT_EQ(saberOf(2), nullptr) << "no fishing news";
    // Now all four flags are on, so the refusal for entry 5 below cannot come from a lack of news.
    state->setWingSaberFisher(true);
    EXPECT_FALSE(AdventureMenuItem::hasNews(5));
    EXPECT_EQ(saberOf(5), nullptr);
}

TEST_F(AdventureHubTest, AFailedOrRefusedListLeavesTheHubWithoutEntriesAndWithoutAPage) {
    for (const char* mode : {"drop", "error"}) {
        // Drops the alerts of the mode before, so that the count of one below belongs to this mode
        // alone.
        recorder_.clear();
        ASSERT_TRUE(server().control({{"path", AdventureLayer::kPath}, {"mode", mode}, {"m", "活动未开放"}}));
        AdventureLayer* hub = open();
        EXPECT_TRUE(hub->itemList().empty()) << mode;
        EXPECT_EQ(hub->runLayer(), nullptr) << mode;
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u) << mode;
        // Both rules carry the same message, but a dropped request brings no reply to read it
        // from, so the network text shows instead; a refusal shows the server's own words.
        EXPECT_EQ(alerts[0].text, std::string(mode) == "drop" ? "网络错误，请稍后重试" : "活动未开放");
        if (std::string(mode) == "drop") {
            EXPECT_EQ(alerts[0].layer, root_.get()) << "the network alert goes on the root layer";
        }
    }
}

}  // namespace
