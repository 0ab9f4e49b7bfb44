#pragma once
// FriendAddLayer: the third screen under the friends' tab bar (FriendNavBar
// of kind 2, whose strip shows "你的ID: " and the player's own public id, and
// holds the search field). The root scene shows it under "FriendAddLayer",
// from the bar's add tab.
//
// It lists, page by page, the players who asked to become the player's friend
// ("friend/relist"), as RoleCardList rows of the request kind with a refuse
// and an accept button ("friend/add" with "add" 0 or 1; the answer reloads
// the request list at the place it was scrolled to). The bar's search button
// hands over the typed id: more than four characters search the player by
// that id ("friend/search", the results replace the list as rows of the
// search kind); fewer are refused on the device with a toast. A result's add
// button sends a friend request ("friend/request"), whose answer changes
// nothing on screen; the player's own entry has no add button. The next
// request list (a page turn, an accept or a refuse) shows the requests again.
// Paging follows PagedList.h, and turns the request list, also after a search.
//
// Failures: a transport failure shows the network alert and leaves the list
// as it was; an error reply or an ended login is CryptMan's, and the screen
// changes nothing. The screen disables nothing of its own while a call runs:
// the wait overlay on the root layer takes every touch until the answer or
// the failure, and goes with either.
//
// Who outlives whom: the screen owns its bar and rows (children, and
// itemList); the shared scroller is built for it and given back when it
// leaves the stage. Requests stand on the root layer and hold the screen
// weakly: a reply after the screen left the stage is dropped unread.
//
// Main thread only.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/PagedList.h"
#include "game/cards/RoleCardList.h"
#include "game/cards/RoleCardRows.h"
#include "game/cards/RowSlide.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/social/FriendNavBar.h"

class FriendAddLayer : public ZTLayer,
                       public PagedListView,
                       public ScrollManPageUp,
                       public ScrollManPageNext,
                       public RoleCardListCommander,
                       public FriendSearcher {
    ZT_CLASS(FriendAddLayer)

public:
    static constexpr const char* kPageName = "FriendAddLayer";
    static constexpr const char* kListPath = "friend/relist";
    static constexpr const char* kSearchPath = "friend/search";
    static constexpr const char* kSearchAction = "search";
    static constexpr const char* kRequestPath = "friend/request";
    static constexpr const char* kRequestAction = "addfriend";
    static constexpr const char* kAddPath = "friend/add";
    static constexpr const char* kRefuseAction = "nofriend";
    static constexpr const char* kAcceptAction = "yesfriend";
    // A search id has more characters than this.
    static constexpr std::size_t kShortestWrongId = 4;
    static constexpr const char* kWrongIdText = "请输入正确的仙友ID";
    // The list area's base height and the least content height.
    static constexpr float kScrollH = 296;
    static constexpr float kMinContentHeight = 297;

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks the server for the requests of the page shown.
    void loadPage();
    // The scroller's arrows: previous / next page of the requests with
    // wrap-around, nothing with one page.
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // The bar's search button with the typed id (FriendSearcher).
    void searcher(const std::string& text) override;

    // A reply's list as rows of the kind (request or search result).
    void makeList(const nlohmann::json& reply, int type);

    // The rows' buttons: a friend request to a search result, a request
    // refused or accepted.
    void rCLAddFriendClick(RoleCardList* row) override;
    void rCLNoFriendClick(RoleCardList* row) override;
    void rCLYesFriendClickClick(RoleCardList* row) override;

    // Every row goes, with cleanup.
    void cleanItemList();

    // The delay before the k-th row slides, and the slide's length, in seconds.
    static float rowDelay(std::size_t k) { return rowslide::kStagger * float(k); }
    static constexpr float kSlideTime = rowslide::kSlideSeconds;

    // ---- PagedListView (the bar's strip gets the request list's own figures)
    void pagedListClear() override { cleanItemList(); }
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

    int page() const { return list_.page(); }
    int totalPage() const { return list_.totalPage(); }
    int totalRows() const { return list_.totalRows(); }
    int filterType() const { return list_.filterType(); }
    float scrollH() const { return scrollH_; }
    CGPoint curListPoint() const { return curListPoint_; }
    // The kind of the rows shown: requests or search results.
    int listKind() const { return listKind_; }
    FriendNavBar* friendNavBar() const { return friendNavBar_.get(); }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }

protected:
    ~FriendAddLayer() override = default;

private:
    // The replies, by action.
    void listFinished(const nlohmann::json& payload);
    void searchFinished(const nlohmann::json& payload);
    void requestFinished(const nlohmann::json& payload);
    void answerFinished(const nlohmann::json& payload);
    // Sends a call whose reply reaches the member while the screen is on the stage.
    void send(std::string_view path, const nlohmann::json& params, const char* action,
              void (FriendAddLayer::*onReply)(const nlohmann::json&));
    // Keeps the scroll place, then sends the row's player to the path.
    void sendAbout(RoleCardList* row, std::string_view path, const char* action, const char* add);

    float winSizeH_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    CGPoint curListPoint_ = CGPointZero;
    int listKind_ = RoleCardList::kFriendRequest;
    Ref<FriendNavBar> friendNavBar_;
    std::vector<Ref<RoleCardList>> itemList_;
    PagedList list_{this, this, kListPath};
};
