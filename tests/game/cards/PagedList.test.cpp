// The paging convention of the list screens: the keys each request sends,
// what a reply tells the screen and in which order, page turning with wrap
// and the fall-back to page 1. Requests are recorded instead of sent.

#include "game/cards/PagedList.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/cards/FilterCode.h"

namespace {

// Records what the list tells it, as one trace.
class TraceView : public PagedListView {
public:
    void pagedListClear() override { trace.push_back("clear"); }
    void pagedListNavInfo(const nlohmann::json& pageInfo) override { trace.push_back("nav " + pageInfo.dump()); }
    void pagedListArrows(bool shown) override { trace.push_back(shown ? "arrows on" : "arrows off"); }
    void pagedListRows(const nlohmann::json& list) override { trace.push_back("rows " + list.dump()); }
    std::vector<std::string> trace;
};

// The view is declared before the list because the list's constructor takes its address, and so it
// also outlives the list. The sender captures `this`, so a Recorded has to stay where it was built
// and must not be copied or moved.
struct Recorded {
    TraceView view;
    std::vector<nlohmann::json> sent;
    PagedList list;

    explicit Recorded(PagedList::Options options = {}) : list(nullptr, &view, "list/list", std::move(options)) {
        list.setSender([this](const nlohmann::json& params) {
            // The request goes into the same trace as the view's calls, so a test can check where
            // a request falls between them. The "?" marks a request without a page, and a page
            // that is not text would make value() throw.
            sent.push_back(params);
            view.trace.push_back("request page " + params.value("page", std::string("?")));
        });
    }
};

// The counts are numbers here, while requests carry them as text. The list defaults to an empty
// array because a reply needs the key to be taken at all.
nlohmann::json reply(int pages, int total, nlohmann::json list = nlohmann::json::array()) {
    return {{"list", std::move(list)}, {"pages", pages}, {"total", total}};
}

}  // namespace

TEST(PagedListTest, RequestsSendTheKeysOfTheirEndpoint) {
    struct Case {
        const char* name;
        // Bit mask of the optional keys. The page has no bit in these cases and is expected in
        // every request.
        unsigned keys;
        nlohmann::json extra;
        // Sent before a reply has come, so the counts are still "0".
        nlohmann::json first;
        nlohmann::json later;  // after a reply of 3 pages and 25 entries, and the next page
    };
    const Case cases[] = {
        {"all four", PagedList::kAllKeys, nlohmann::json::object(),
         {{"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}},
         {{"page", "2"}, {"pages", "3"}, {"rows", "25"}, {"type", "0"}}},
        {"no type (mail)", PagedList::Pages | PagedList::Rows, nlohmann::json::object(),
         {{"page", "1"}, {"pages", "0"}, {"rows", "0"}},
         {{"page", "2"}, {"pages", "3"}, {"rows", "25"}}},
        {"no pages (enemies)", PagedList::Rows | PagedList::Type, nlohmann::json::object(),
         {{"page", "1"}, {"rows", "0"}, {"type", "0"}},
         {{"page", "2"}, {"rows", "25"}, {"type", "0"}}},
        {"page and pages (items)", PagedList::Pages, nlohmann::json::object(),
         {{"page", "1"}, {"pages", "0"}},
         {{"page", "2"}, {"pages", "3"}}},
        {"screen keys, the paging keys win", PagedList::kAllKeys, {{"scene", "pve"}, {"page", "9"}},
         {{"scene", "pve"}, {"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}},
         {{"scene", "pve"}, {"page", "2"}, {"pages", "3"}, {"rows", "25"}, {"type", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r({.keys = c.keys, .readsTotal = true, .extraParams = c.extra});
        r.list.loadPage();
        // The reply has to come between the two requests: with a page count of 0 pageNext would
        // send nothing. Its 3 and 25 come back as "pages" and "rows" of the second request.
        r.list.takeReply(reply(3, 25));
        r.list.pageNext();
        // Stops the test here on a wrong count, since the lines below index both entries.
        ASSERT_EQ(r.sent.size(), 2u);
        EXPECT_EQ(r.sent[0], c.first);
        EXPECT_EQ(r.sent[1], c.later);
    }
}

TEST(PagedListTest, AReplyIsReadInOrderAndAReplyWithoutAListChangesNothing) {
    Recorded r;
    r.list.takeReply({{"pages", 3}, {"total", 25}});
    r.list.takeReply(nlohmann::json::array());
    // Neither the counts without a list nor the bare array reaches the view, and the 3 pages of
    // the first are not stored either.
    EXPECT_TRUE(r.view.trace.empty());
    EXPECT_EQ(r.list.totalPage(), 0);

    // Figures as text are read as well; a "page" in the reply is not read.
    r.list.takeReply({{"list", {{{"f_player_card_id", "501"}}}}, {"pages", "3"}, {"total", "25"}, {"page", 3}});
    // The texts can be compared whole because nlohmann::json keeps object keys sorted. The nav
    // shows page 1, the list's own, although the reply said 3.
    const std::vector<std::string> expected = {
        "clear", R"(nav {"page":"1","pages":"3","total":"25"})", "arrows on", R"(rows [{"f_player_card_id":"501"}])"};
    EXPECT_EQ(r.view.trace, expected);
    EXPECT_EQ(r.list.page(), 1);
}

TEST(PagedListTest, ArrowsAndPageTurningFollowThePageCount) {
    struct Case {
        int pages;
        int start;  // pages turned forward before the test
        bool arrows;
        int afterUp;
        int afterNext;  // from the start again
    };
    // 0 stands for "nothing sent".
    const Case cases[] = {
        {0, 0, false, 0, 0},
        {1, 0, false, 0, 0},
        {2, 0, true, 2, 2},
        {3, 0, true, 3, 2},  // page 1 back to page 3
        {3, 2, true, 2, 1},  // page 3 on to page 1
        {3, 1, true, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pages " + std::to_string(c.pages) + " from page " + std::to_string(c.start + 1));
        Recorded r;
        // No loadPage is needed first: a new list stands on page 1 and the reply gives it the page
        // count.
        r.list.takeReply(reply(c.pages, 30));
        for (int i = 0; i < c.start; ++i) r.list.pageNext();
        // Index 2 is the arrows entry of the one reply, after "clear" and "nav". The turns made
        // since only add requests behind it.
        EXPECT_EQ(r.view.trace[2], c.arrows ? "arrows on" : "arrows off");
        const int startPage = r.list.page();

        r.sent.clear();
        r.list.pageUp();
        EXPECT_EQ(r.sent.empty() ? 0 : std::stoi(r.sent.back()["page"].get<std::string>()), c.afterUp);
        // Back to the start page without a request of its own.
        while (r.list.page() != startPage) r.list.pageNext();

        // Drops pageUp's request and those of the way back, so that only the next turn counts.
        // From page 2 of 3, up asks for 1, the loop returns to 2, and next must ask for 3.
        r.sent.clear();
        r.list.pageNext();
        EXPECT_EQ(r.sent.empty() ? 0 : std::stoi(r.sent.back()["page"].get<std::string>()), c.afterNext);
    }
}

TEST(PagedListTest, AnEmptyLaterPageAsksForPageOneAndStillShowsWhatCame) {
    struct Case {
        const char* name;
        int page;
        int pages;
        int total;
        bool readsTotal;
        bool reasks;
    };
    // Page 1 is asked for again only when three things hold together: the list is past page 1, the
    // reply counts more than one page, and a total that is read is 0. The other cases each break
    // one of them.
    const Case cases[] = {
        {"page 2 of 4, none left", 2, 4, 0, true, true},
        {"page 1 of 4, none left", 1, 4, 0, true, false},
        {"page 2 of 1", 2, 1, 0, true, false},
        {"page 2 of 4 with entries", 2, 4, 12, true, false},
        {"a screen that does not read the total", 2, 4, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r({.keys = PagedList::kAllKeys, .readsTotal = c.readsTotal});
        // Four pages are needed to get off page 1, as a list without a page count does not turn.
        r.list.takeReply(reply(4, 40));
        while (r.list.page() != c.page) r.list.pageNext();
        r.view.trace.clear();
        r.sent.clear();

        r.list.takeReply(reply(c.pages, c.total));
        std::vector<std::string> expected = {"clear"};
        const std::string rows = c.readsTotal ? std::to_string(c.total) : "0";
        // The nav still names the page the reply was for, even when page 1 is asked for right
        // after it.
        expected.push_back("nav {\"page\":\"" + std::to_string(c.page) + "\",\"pages\":\"" + std::to_string(c.pages) +
                           "\",\"total\":\"" + rows + "\"}");
        expected.push_back(c.pages > 1 ? "arrows on" : "arrows off");
        // The request goes out while the reply is still being handled, after the arrows and before
        // the rows.
        if (c.reasks) expected.push_back("request page 1");
        expected.push_back("rows []");
        EXPECT_EQ(r.view.trace, expected);
        EXPECT_EQ(r.list.page(), c.reasks ? 1 : c.page);
        if (c.reasks) {
            // The counts are those of the reply just read: rows is "0", not the 40 of the first
            // reply.
            const nlohmann::json again = {{"page", "1"}, {"pages", "4"}, {"rows", "0"}, {"type", "0"}};
            EXPECT_EQ(r.sent.at(0), again);
        }
    }
}

TEST(PagedListTest, ASortReloadsPageOneEvenWithTheSameCode) {
    Recorded r;
    r.list.takeReply(reply(3, 25));
    // Leaves page 1, so that the sort's return to it shows. This turn is sent[0], and the three
    // sorts follow as sent[1] to sent[3].
    r.list.pageNext();
    r.list.filterLoad(filterChoice("time").code);
    r.list.filterLoad(filterChoice("time").code);
    r.list.filterLoad(filterChoice("no such button").code);
    ASSERT_EQ(r.sent.size(), 4u);
    // The sort sets the type and the page but keeps the counts of the last reply.
    EXPECT_EQ(r.sent[1], (nlohmann::json{{"page", "1"}, {"pages", "3"}, {"rows", "25"}, {"type", "5"}}));
    EXPECT_EQ(r.sent[2], r.sent[1]);
    // An unknown button name gives the default code, so it sorts like "default".
    EXPECT_EQ(r.sent[3]["type"], "0");
}

TEST(FilterCodeTest, EachButtonGivesItsLabelAndCode) {
    // Names match by exact case, and an empty or unknown one gives the default. "time" and
    // "orange" share code "5", so a code alone does not tell which button was pressed.
    const std::vector<std::vector<std::string>> table = {
        {"default", "默认", "0"}, {"white", "白色", "1"}, {"green", "绿色", "2"}, {"blue", "蓝色", "3"},
        {"purple", "紫色", "4"},  {"time", "时间", "5"},  {"orange", "橙色", "5"}, {"", "默认", "0"},
        {"White", "默认", "0"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row[0]);
        const FilterChoice choice = filterChoice(row[0]);
        EXPECT_EQ(choice.label, row[1]);
        EXPECT_EQ(choice.code, row[2]);
    }
    EXPECT_EQ(filterCodeValue("5"), 5);
    EXPECT_EQ(filterCodeValue("x"), 0);
    // This number would fit a 32-bit int, so the 0 does not come from an overflow.
    EXPECT_EQ(filterCodeValue("1234567890"), 0);
}
