#pragma once
// PagedList: the paging of a list screen whose list the server keeps (the
// player's cards, the bag lists, friends, mail, ...). The screen owns one and
// draws what it reports; the list keeps the fields every such screen keeps
// and talks to the server for it.
//
// The convention, the same on every screen:
//  - a request sends "page" (the page shown, from 1), "pages" and "rows" (the
//    last reply's "pages" and "total"; "0" before the first reply) and "type"
//    (the FilterCode last chosen, "0" at first), each as decimal text, or the
//    subset the endpoint takes, plus the screen's own keys; it goes through
//    GameCall tagged "getList", with the wait overlay and the alerts on KWUC
//    rootLayer (the screen when there is none), which outlives the screen;
//  - a reply without "list" changes nothing; otherwise, in this order: the
//    view clears its rows, the fields take "pages" (and "total" where the
//    screen reads it), the view gets the PageInfo and the arrows (shown only
//    with more than one page), page 1 is asked again at once when a later page
//    came back empty ("total" < 1 on a page > 1 of more than one), and the
//    view builds the rows of "list" (the reply in hand, though page 1 is on
//    its way: the next reply replaces it);
//  - pageUp / pageNext do nothing with one page or none, and wrap around
//    (page 1 back to the last, the last on to page 1); the rows shown stay
//    until the reply;
//  - filterLoad (a sort chosen) reloads page 1 with the new code, also when
//    the code is the same.
// A failed request shows GameCall's network alert and changes nothing.
//
// The requests of a screen that leaves the stage (switched away by the root
// scene, or gone) end with it: their wait overlay comes off at once and their
// late replies are dropped unread, with no alert. A screen that was taken off
// the stage for good sends nothing. The list watches its screen through a
// child node that draws nothing (PagedListWatch), added with the first request.
//
// Who outlives whom: the screen owns the list and the view (usually the
// screen itself) outlives it.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"

class PagedListWatch;
class ZTNode;
class ZTObject;

// What a paged list tells its screen, in the order of a reply.
class PagedListView {
public:
    // Every row node of the page shown goes.
    virtual void pagedListClear() = 0;
    // The PageInfo for the tab bar above the list (screens without one ignore it).
    virtual void pagedListNavInfo(const nlohmann::json& pageInfo) { (void)pageInfo; }
    // The page arrows of the list scroller shown or hidden.
    virtual void pagedListArrows(bool shown) = 0;
    // The entries of the page, in the reply's order.
    virtual void pagedListRows(const nlohmann::json& list) = 0;

protected:
    virtual ~PagedListView() = default;
};

class PagedList {
public:
    // The keys an endpoint takes of "pages", "rows" and "type" ("page" always).
    enum Key : unsigned { Pages = 1, Rows = 2, Type = 4 };
    static constexpr unsigned kAllKeys = Pages | Rows | Type;

    struct Options {
        unsigned keys = kAllKeys;
        // Reads "total" and falls back to page 1 (off: "total" is not read).
        bool readsTotal = true;
        // The screen's own keys, sent with every request (the paging keys win).
        nlohmann::json extraParams = nlohmann::json::object();
    };

    // Sends one request's parameters; the default goes through GameCall (see
    // the top of this file) and hands the reply to takeReply.
    using Sender = std::function<void(const nlohmann::json& params)>;

    // screen: the screen that owns this list (its requests end when it
    // leaves the stage); view: told what each reply brings.
    PagedList(ZTNode* screen, PagedListView* view, std::string endpoint, Options options);
    PagedList(ZTNode* screen, PagedListView* view, std::string endpoint);
    // The sender refers to this list: it stays where it was made.
    PagedList(const PagedList&) = delete;
    PagedList& operator=(const PagedList&) = delete;
    // Ends the requests in flight as a screen that leaves does.
    ~PagedList();

    // Sends the request for the page shown.
    void loadPage();
    // The previous / next page with wrap-around; nothing with one page or none.
    void pageUp();
    void pageNext();
    // A sort chosen: page 1 with the code's value as "type".
    void filterLoad(const std::string& code);

    // The keys the next request sends.
    nlohmann::json requestParams() const;
    // A reply's payload (see the top of this file).
    void takeReply(const nlohmann::json& payload);

    // {"page", "pages", "total"} as decimal text: the screen's own page and
    // the last reply's figures.
    nlohmann::json pageInfo() const;

    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalRows() const { return totalRows_; }
    int filterType() const { return filterType_; }
    const std::string& endpoint() const { return endpoint_; }

    // Replaces how requests are sent (tests record them instead).
    void setSender(Sender sender) { sender_ = std::move(sender); }
    // Requests of the default sender in flight.
    int requestsInFlight() const { return inFlight_; }

    // The action tag of the list requests.
    static constexpr const char* kAction = "getList";

private:
    friend class PagedListWatch;
    // The default sender.
    void send(const nlohmann::json& params);
    // The screen left: the requests in flight end unheard and their overlay comes off.
    void endRequests();

    ZTNode* screen_;        // not retained: owns this list
    PagedListView* view_;   // not retained: outlives this list
    std::string endpoint_;
    Options options_;
    Sender sender_;
    int page_ = 1;
    int totalPage_ = 0;
    int totalRows_ = 0;
    int filterType_ = 0;
    // The default sender's requests: each is heard only while this ticket
    // lives, and the screen's leaving drops it.
    Ref<ZTObject> ticket_;
    int inFlight_ = 0;
    ZTWeak<ZTNode> overlayLayer_;   // where their overlay stands
    ZTWeak<PagedListWatch> watch_;  // a child of the screen once a request went
};
