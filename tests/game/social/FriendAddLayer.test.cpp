// The friend requests and the search by public id against the stand-in
// server's fixture player (three requests waiting, a directory of players by
// id): the rows and their buttons, the player's own id on the bar, accepting
// and refusing with their keys and the reload at the same place, the search
// gate on the device, the search results with and without an add button,
// the friend request, the failures, replies to a screen that is gone, and
// screenshots of both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/social/FriendAddLayer.h"
#include "game/social/FriendNavBar.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/PlayerListFixture.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

using FriendAddUids = std::vector<std::string>;
const FriendAddUids kFriendAddRequestUids = {"20601", "20602", "20603"};

class FriendAddTest : public PlayerListTest<FriendAddLayer> {
protected:
    std::string profileKey() const override { return profile_; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setUserID("10001");
        state->setUserMaxFriend(20);
        state->setWingSaberFriendRe(false);
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
                                  "RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
    }

    // Taps the button of the frame on the k-th row.
    void tapRowButton(std::size_t k, const char* frame) {
        ASSERT_LT(k, screen_->itemList().size());
        ZTSprite* button = nodeShowing(frame, screen_->itemList()[k].get());
        ASSERT_NE(button, nullptr) << frame;
        answered([&] { tap(centreOf(button)); });
    }
    // Types the id into the bar's field and taps the search button.
    void search(const std::string& id) {
        screen_->friendNavBar()->idInput()->setText(id);
        answered([&] { tapOn("FriendSearcherOff"); });
    }

    std::string profile_ = "iphone4";
};

class FriendAddProfiles : public FriendAddTest, public testing::WithParamInterface<const char*> {
protected:
    FriendAddProfiles() { profile_ = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Screens, FriendAddProfiles, testing::Values("iphone4", "iphone5"));

}  // namespace

TEST_P(FriendAddProfiles, RequestsUnderTheAddBarAndASearchResultInTheirPlace) {
    showScreen();
    const json first = lastParams(FriendAddLayer::kListPath);
    EXPECT_EQ(first.value("page", ""), "1");
    EXPECT_EQ(first.value("pages", ""), "0");
    EXPECT_EQ(first.value("rows", ""), "0");
    EXPECT_EQ(first.value("type", ""), "0");

    expectListScroller(297);
    EXPECT_FALSE(ScrollMan::sharedScrollMan()->arrowLeftMenu()->isVisible());

    EXPECT_EQ(rowUids(), kFriendAddRequestUids);
    expectRowsFrom(254);
    const auto& rows = screen_->itemList();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k]->funType(), RoleCardList::kFriendRequest);
        EXPECT_NE(rows[k]->buttonMenu("rCLNoFriendClick"), nullptr);
        EXPECT_NE(rows[k]->buttonMenu("rCLYesFriendClickClick"), nullptr);
    }
    EXPECT_NE(nodeWithText("哪吒", rows[0].get()), nullptr);
    FriendNavBar* bar = screen_->friendNavBar();
    EXPECT_EQ(bar->bagLabel()->string(), "你的ID: 88888");
    EXPECT_EQ(bar->pageLabel()->string(), " ");
    EXPECT_TRUE(shows(static_cast<ZTSprite*>(bar->tab(FriendNavBar::kAdd)->normalImage()), "FriendNavAddOn"));
    saveShot("FriendAddLayer");

    search("12345");
    EXPECT_EQ(screen_->listKind(), RoleCardList::kSearch);
    EXPECT_EQ(rowUids(), FriendAddUids{"20417"});
    EXPECT_NE(nodeWithText("黄天化"), nullptr);
    EXPECT_NE(nodeShowing("ButtonAddFriendOff", screen_->itemList()[0].get()), nullptr);
    EXPECT_EQ(bar->bagLabel()->string(), "你的ID: 88888") << "a search leaves the player's own id";
    saveShot("FriendAddSearch");
}

TEST_F(FriendAddTest, AcceptingAndRefusingSendTheirKeysAndReloadAtTheSamePlace) {
    // More requests than the list area holds, so that it can be scrolled.
    json many = json::parse(R"([{"f_uid": "20601", "f_nick": "哪吒", "f_system_card_id": "4", "f_card_level": "8"}])");
    for (int k = 0; k < 5; ++k) {
        many.push_back({{"f_uid", std::to_string(20610 + k)}, {"f_nick", "散仙"}, {"f_system_card_id", "105"}});
    }
    ASSERT_TRUE(server().control({{"path", FriendAddLayer::kListPath}, {"merge", {{"list", many}}}, {"count", 2}}));
    showScreen();
    ASSERT_EQ(screen_->itemList().size(), 6u);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    const CGPoint offset = CGPointMake(0, scroller->getContentOffset().y + 40);
    scroller->setContentOffsetForce(offset);

    tapRowButton(0, "ButtonFriendYesOff");
    const std::vector<json> added = requestsOf(FriendAddLayer::kAddPath);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["params"].value("friend_id", ""), "20601");
    EXPECT_EQ(added[0]["params"].value("add", ""), "1");
    EXPECT_EQ(requestsOf(FriendAddLayer::kListPath).size(), 2u) << "the requests again";
    EXPECT_EQ(screen_->curListPoint(), offset);
    EXPECT_EQ(scroller->getContentOffset(), offset) << "where the list was";

    // The server's own list: the accepted request is gone.
    answered([&] { screen_->loadPage(); });
    EXPECT_EQ(rowUids(), (FriendAddUids{"20602", "20603"}));
    tapRowButton(0, "ButtonFriendNoOff");
    ASSERT_EQ(requestsOf(FriendAddLayer::kAddPath).size(), 2u);
    EXPECT_EQ(lastParams(FriendAddLayer::kAddPath).value("friend_id", ""), "20602");
    EXPECT_EQ(lastParams(FriendAddLayer::kAddPath).value("add", ""), "0");
    EXPECT_EQ(rowUids(), FriendAddUids{"20603"});

    // A full friend list is the server's to refuse: the call goes, its text shows, nothing changes.
    KWUC::sharedKWUC()->setUserMaxFriend(0);
    ASSERT_TRUE(server().control(
        {{"path", FriendAddLayer::kAddPath}, {"mode", "error"}, {"m", "你的仙友数量已满"}, {"c", "F008"}}));
    recorder_.clear();
    const std::size_t lists = requestsOf(FriendAddLayer::kListPath).size();
    tapRowButton(0, "ButtonFriendYesOff");
    EXPECT_EQ(requestsOf(FriendAddLayer::kAddPath).size(), 3u);
    EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{"你的仙友数量已满"});
    EXPECT_EQ(requestsOf(FriendAddLayer::kListPath).size(), lists);
    EXPECT_EQ(rowUids(), FriendAddUids{"20603"});
}

TEST_F(FriendAddTest, OnlyIdsOfMoreThanFourCharactersAreSearched) {
    showScreen();
    const struct {
        const char* typed;
        bool sent;
    } cases[] = {
        {"", false}, {"1234", false}, {"仙友", false}, {"12345", true}, {"abcd5678", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        recorder_.clear();
        const std::size_t before = requestsOf(FriendAddLayer::kSearchPath).size();
        search(c.typed);
        EXPECT_EQ(requestsOf(FriendAddLayer::kSearchPath).size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(texts(Kind::Toast),
                  c.sent ? std::vector<std::string>{} : std::vector<std::string>{FriendAddLayer::kWrongIdText});
        if (c.sent) {
            EXPECT_EQ(lastParams(FriendAddLayer::kSearchPath).value("url_id", ""), c.typed) << "as typed";
        }
    }
    EXPECT_EQ(screen_->friendNavBar()->idInput()->maxLength(), 8u);
}

TEST_F(FriendAddTest, SearchResultsOfferAFriendRequestButNotToThePlayerHimself) {
    showScreen();
    search("88888");
    ASSERT_EQ(rowUids(), FriendAddUids{"10001"});
    EXPECT_EQ(screen_->itemList()[0]->buttonMenu("rCLAddFriendClick"), nullptr) << "no request to oneself";

    search("12345");
    ASSERT_EQ(rowUids(), FriendAddUids{"20417"});
    RoleCardList* row = screen_->itemList()[0].get();
    tapRowButton(0, "ButtonAddFriendOff");
    ASSERT_EQ(requestsOf(FriendAddLayer::kRequestPath).size(), 1u);
    EXPECT_EQ(lastParams(FriendAddLayer::kRequestPath).value("friend_id", ""), "20417");
    EXPECT_EQ(screen_->itemList()[0].get(), row) << "a request sent changes nothing on screen";
    EXPECT_NE(nodeShowing("ButtonAddFriendOff", row), nullptr);
    EXPECT_EQ(requestsOf(FriendAddLayer::kListPath).size(), 1u);

    // Nobody under that id: an empty page, no arrows.
    search("99999");
    EXPECT_TRUE(screen_->itemList().empty());
    EXPECT_FALSE(ScrollMan::sharedScrollMan()->arrowLeftMenu()->isVisible());

    // Results over two pages: the arrows turn the requests, not the search.
    ASSERT_TRUE(server().control({{"path", FriendAddLayer::kSearchPath}, {"merge", {{"pages", "2"}}}}));
    search("12345");
    EXPECT_TRUE(ScrollMan::sharedScrollMan()->arrowLeftMenu()->isVisible());
    const std::size_t searches = requestsOf(FriendAddLayer::kSearchPath).size();
    answered([&] { screen_->pageNext(ScrollMan::sharedScrollMan()); });
    EXPECT_EQ(requestsOf(FriendAddLayer::kSearchPath).size(), searches);
    EXPECT_EQ(lastParams(FriendAddLayer::kListPath).value("page", ""), "2");
    EXPECT_EQ(screen_->listKind(), RoleCardList::kFriendRequest);
}

TEST_F(FriendAddTest, FailuresLeaveTheListAndTheButtonsWorkAgain) {
    showScreen();
    for (const char* mode : {"drop", "error"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(server().control({{"path", FriendAddLayer::kAddPath}, {"mode", mode}, {"m", "请稍后再试"}}));
        recorder_.clear();
        const std::size_t lists = requestsOf(FriendAddLayer::kListPath).size();
        tapRowButton(0, "ButtonFriendYesOff");
        EXPECT_EQ(texts(Kind::Alert).size(), 1u);
        if (std::string(mode) == "drop") {
            EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{GameCallOptions::kNetworkErrorText});
        }
        EXPECT_TRUE(overlayClosed());
        EXPECT_EQ(requestsOf(FriendAddLayer::kListPath).size(), lists);
        EXPECT_EQ(rowUids(), kFriendAddRequestUids);
    }
    // A search and a page of requests that fail change nothing either.
    ASSERT_TRUE(server().control({{"path", FriendAddLayer::kSearchPath}, {"mode", "drop"}}));
    search("12345");
    EXPECT_EQ(screen_->listKind(), RoleCardList::kFriendRequest);
    EXPECT_EQ(rowUids(), kFriendAddRequestUids);

    // The same button after the failures: the request is accepted.
    // The dropped accept was taken by the server all the same: the list that
    // comes now shows it.
    recorder_.clear();
    tapRowButton(1, "ButtonFriendYesOff");
    EXPECT_EQ(texts(Kind::Alert), std::vector<std::string>{});
    EXPECT_EQ(lastParams(FriendAddLayer::kAddPath).value("friend_id", ""), "20602");
    EXPECT_EQ(rowUids(), FriendAddUids{"20603"});
}

// The screen went while its reply was on the way: nothing of it is called
// (under the address sanitizer a call into the freed screen would stop the
// test), and an accept answered after the screen left asks for no list.
TEST_F(FriendAddTest, RepliesToAScreenThatIsGoneAreDropped) {
    ASSERT_NO_FATAL_FAILURE(showAndLeaveAtOnce());
    EXPECT_EQ(requestsOf(FriendAddLayer::kListPath).size(), 1u);

    ASSERT_NO_FATAL_FAILURE(tapThenLeave("ButtonFriendYesOff", FriendAddLayer::kAddPath));
    EXPECT_EQ(requestsOf(FriendAddLayer::kAddPath).size(), 1u);
    EXPECT_EQ(requestsOf(FriendAddLayer::kListPath).size(), 2u) << "no list for a screen off the stage";
}
