// A card list paged by the stand-in server ("list/list", twelve cards of the
// fixture player, five a page): the keys each request sends, the arrows,
// wrapping both ways, a sort reloading page 1, the re-ask of page 1 after an
// empty later page, the failures the server can be switched to, and the wait
// overlay on the root layer, which a screen switched away leaves behind neither
// there nor on itself, its late reply unheard.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/FilterCode.h"
#include "game/cards/PagedList.h"
#include "game/foundation/ui/Overlays.h"
#include "tests/support/ScreenFixture.h"

namespace {

// A list screen reduced to what it is told: the ids of the rows it shows and its arrows.
class CardListScreen : public ZTLayer, public PagedListView {
    ZT_CLASS(CardListScreen)

public:
    void pagedListClear() override { rows.clear(); }
    void pagedListNavInfo(const nlohmann::json& pageInfo) override { navInfo = pageInfo; }
    void pagedListArrows(bool shown) override { arrows = shown; }
    void pagedListRows(const nlohmann::json& list) override {
        for (const nlohmann::json& entry : list) rows.push_back(entry.value("f_player_card_id", std::string()));
    }

    PagedList paged{this, this, "list/list"};
    std::vector<std::string> rows;
    nlohmann::json navInfo;
    bool arrows = false;

protected:
    ~CardListScreen() override = default;
};

using Ids = std::vector<std::string>;

class PagedListServerTest : public ScreenTest {
protected:
    PagedListServerTest() { options_.recordOverlays = true; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        screen_ = CardListScreen::layer();
        scene_->addChild(screen_.get());
    }
    void TearDown() override {
        screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        ScreenTest::TearDown();
    }

    // Runs one step of the screen and waits for every reply.
    template <class Step>
    void answered(Step step) {
        step();
        ASSERT_TRUE(settle());
    }
    // The paging keys of the last list request.
    nlohmann::json lastKeys() const {
        const std::vector<nlohmann::json> sent = requestsOf("list/list");
        if (sent.empty()) return nullptr;
        const nlohmann::json& params = sent.back()["params"];
        nlohmann::json keys = nlohmann::json::object();
        for (const char* key : {"page", "pages", "rows", "type"}) {
            if (params.contains(key)) keys[key] = params[key];
        }
        return keys;
    }
    static nlohmann::json keys(const char* page, const char* pages, const char* rows, const char* type) {
        return {{"page", page}, {"pages", pages}, {"rows", rows}, {"type", type}};
    }

    Ref<CardListScreen> screen_;
};

}  // namespace

TEST_F(PagedListServerTest, ThreePagesTurnAndWrapAndASortReloadsPageOne) {
    PagedList& list = screen_->paged;
    answered([&] { list.loadPage(); });
    EXPECT_EQ(lastKeys(), keys("1", "0", "0", "0"));
    EXPECT_EQ(requestsOf("list/list").back()["params"].value("u", std::string()).empty(), false)
        << "the login keys ride along";
    EXPECT_EQ(screen_->rows, (Ids{"10000501", "10000502", "10000503", "10000504", "10000505"}));
    EXPECT_TRUE(screen_->arrows);
    EXPECT_EQ(screen_->navInfo, (nlohmann::json{{"page", "1"}, {"pages", "3"}, {"total", "12"}}));

    struct Step {
        const char* what;
        void (PagedList::*turn)();
        const char* page;
        Ids rows;
    };
    const Step steps[] = {
        {"back from page 1 wraps to the last", &PagedList::pageUp, "3", {"10000511", "10000512"}},
        {"on from the last wraps to page 1", &PagedList::pageNext, "1",
         {"10000501", "10000502", "10000503", "10000504", "10000505"}},
        {"on to page 2", &PagedList::pageNext, "2",
         {"10000506", "10000507", "10000508", "10000509", "10000510"}},
        {"back to page 1", &PagedList::pageUp, "1",
         {"10000501", "10000502", "10000503", "10000504", "10000505"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        answered([&] { (list.*step.turn)(); });
        EXPECT_EQ(lastKeys(), keys(step.page, "3", "12", "0"));
        EXPECT_EQ(screen_->rows, step.rows);
        EXPECT_TRUE(screen_->arrows);
    }

    // A sort from page 2: page 1 of the blue cards (star 3), then the newest first.
    answered([&] { list.pageNext(); });
    answered([&] { list.filterLoad(filterChoice("blue").code); });
    EXPECT_EQ(lastKeys(), keys("1", "3", "12", "3"));
    EXPECT_EQ(screen_->rows, (Ids{"10000501", "10000502", "10000503", "10000508", "10000511"}));
    EXPECT_FALSE(screen_->arrows) << "five blue cards make one page";
    const std::size_t sent = requestsOf("list/list").size();
    list.pageNext();
    list.pageUp();
    EXPECT_EQ(requestsOf("list/list").size(), sent) << "one page: no turning";

    answered([&] { list.filterLoad(filterChoice("time").code); });
    EXPECT_EQ(lastKeys(), keys("1", "1", "5", "5"));
    EXPECT_EQ(screen_->rows, (Ids{"10000502", "10000503", "10000504", "10000505", "10000506"}));
    EXPECT_TRUE(screen_->arrows);
}

TEST_F(PagedListServerTest, AnEmptyLaterPageAsksForPageOneAgain) {
    PagedList& list = screen_->paged;
    answered([&] { list.loadPage(); });
    answered([&] { list.pageNext(); });
    // The list was emptied elsewhere, and the server still counts four pages.
    ASSERT_TRUE(server().control(
        {{"path", "list/list"}, {"mode", "ok"}, {"merge", {{"list", nlohmann::json::array()}, {"pages", 4}, {"total", 0}}}}));
    answered([&] { list.pageNext(); });
    const std::vector<nlohmann::json> sent = requestsOf("list/list");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2]["params"]["page"], "3");
    nlohmann::json again = lastKeys();
    EXPECT_EQ(again, keys("1", "4", "0", "0"));
    EXPECT_EQ(list.page(), 1);
    EXPECT_EQ(screen_->rows, (Ids{"10000501", "10000502", "10000503", "10000504", "10000505"}));
    EXPECT_EQ(screen_->navInfo, (nlohmann::json{{"page", "1"}, {"pages", "3"}, {"total", "12"}}));
}

TEST_F(PagedListServerTest, AFailedPageLeavesTheRowsAndFieldsAsTheyWere) {
    PagedList& list = screen_->paged;
    answered([&] { list.loadPage(); });
    struct Case {
        const char* what;
        nlohmann::json rule;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {"refused", {{"mode", "error"}, {"m", "列表暂不可用"}, {"c", "E1"}}, {"列表暂不可用"}},
        {"dropped", {{"mode", "drop"}}, {GameCallOptions::kNetworkErrorText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        nlohmann::json rule = c.rule;
        rule["path"] = "list/list";
        ASSERT_TRUE(server().control(rule));
        answered([&] { list.pageNext(); });
        std::vector<std::string> alerts;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) alerts.push_back(record.text);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_FALSE(recorder_.recordsOf(Kind::CloseLoading).empty()) << "the overlay is closed";
        EXPECT_EQ(screen_->rows, (Ids{"10000501", "10000502", "10000503", "10000504", "10000505"}));
        EXPECT_EQ(list.totalPage(), 3);
        EXPECT_EQ(list.totalRows(), 12);
        // The page turned stays turned: the next turn goes on from there.
        answered([&] { list.pageUp(); });
        EXPECT_EQ(screen_->rows, (Ids{"10000501", "10000502", "10000503", "10000504", "10000505"}));
    }

    // The server's own refusal of a page that is none.
    recorder_.clear();
    list.setSender([&](const nlohmann::json& params) {
        nlohmann::json bad = params;
        bad["page"] = "0";
        GameCall::send(screen_.get(), "list/list", bad, [&](const nlohmann::json& payload) { list.takeReply(payload); },
                       {.action = PagedList::kAction});
    });
    answered([&] { list.loadPage(); });
    ASSERT_EQ(recorder_.recordsOf(Kind::Alert).size(), 1u);
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert)[0].text, "参数错误");
    EXPECT_EQ(screen_->rows.size(), 5u);

    // An expired login ends the login; the list is not touched.
    ASSERT_TRUE(server().control({{"path", "list/list"}, {"mode", "sys0001"}}));
    recorder_.clear();
    answered([&] { list.pageNext(); });
    EXPECT_TRUE(waitFor([&] { return requestsOf("user/offline").size() == 1; })) << "the login ended";
    ASSERT_EQ(recorder_.recordsOf(Kind::Alert).size(), 1u);
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert)[0].text, "操作已过期,请重新登录");
    EXPECT_EQ(screen_->rows.size(), 5u);
}

// The screen went while its page was on the way: the reply is dropped unread
// (under the address sanitizer a call into the freed screen would stop the test).
TEST_F(PagedListServerTest, AScreenThatIsGoneGetsNoReply) {
    Ref<CardListScreen> other = CardListScreen::layer();
    scene_->addChild(other.get());
    other->paged.loadPage();
    other->removeFromParentAndCleanup(true);
    other = nullptr;
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("list/list").size(), 1u);
}

// The same screen under a stand-in root layer, with the overlays drawn.
class PagedListOnRootTest : public ScreenTest {
protected:
    PagedListOnRootTest() { options_.rootLayer = true; }
    Ref<CardListScreen> openScreen() {
        Ref<CardListScreen> screen = CardListScreen::layer();
        root_->addChild(screen.get());
        return screen;
    }
};

TEST_F(PagedListOnRootTest, TheOverlayStandsOnTheRootLayerAndAScreenSwitchedAwayLeavesNoneAndHearsNoReply) {
    Loading* loading = Loading::sharedLoading();
    Ref<CardListScreen> screen = openScreen();
    screen->paged.loadPage();
    EXPECT_TRUE(loading->running());
    EXPECT_EQ(loading->parent(), root_.get());
    ASSERT_TRUE(settle());
    advance(0.7);
    EXPECT_FALSE(loading->running()) << "off once the reply came";
    EXPECT_EQ(screen->rows.size(), 5u);
    screen->removeFromParentAndCleanup(true);

    struct PagedListLateCase {
        const char* what;
        nlohmann::json rule;
    };
    const PagedListLateCase cases[] = {
        {"a page", {{"mode", "ok"}}},
        {"a refusal", {{"mode", "error"}, {"m", "列表暂不可用"}}},
        {"a dropped connection", {{"mode", "drop"}}},
    };
    for (const PagedListLateCase& c : cases) {
        SCOPED_TRACE(c.what);
        screen = openScreen();
        nlohmann::json rule = c.rule;
        rule["path"] = "list/list";
        // The reply comes after the screen went (at the settle below).
        holdReplies(rule);
        const std::size_t sent = requestsOf("list/list").size();
        screen->paged.loadPage();
        ASSERT_TRUE(loading->running());
        // Switched away as the root scene does it, while something still holds the screen.
        screen->takeOffStage();
        advance(0.7);
        EXPECT_FALSE(loading->running()) << "the overlay came off with the screen";
        EXPECT_EQ(loading->parent(), nullptr);
        ASSERT_TRUE(settle());
        stepFrames(2);
        EXPECT_TRUE(screen->rows.empty()) << "the late reply is dropped";
        EXPECT_FALSE(ZTAlert::sharedZTAlert()->running()) << "and says nothing";
        EXPECT_FALSE(loading->running());
        EXPECT_EQ(screen->paged.requestsInFlight(), 0);
        // A screen off the stage for good asks nothing more.
        screen->paged.loadPage();
        EXPECT_EQ(requestsOf("list/list").size(), sent + 1);
        EXPECT_FALSE(loading->running());
    }
}
