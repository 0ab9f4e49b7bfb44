#pragma once
// FriendLayer: the player's friends, page by page ("friend/list"), under
// the friends' tab bar (FriendNavBar of kind 0, which shows "仙友: total/cap"
// and the page figures). The root scene shows it under "FriendLayer", from
// the bottom bar's friends button and from the bar's friends tab.
//
// The friends stand in the shared list scroller as RoleCardList rows of the
// friend kind (the leading card, the figures of the friend, the energy badge
// and the friend button), sliding in from the right one after another; an
// entry whose leading card id is not above 0 gives no row. The friend button
// opens the friend panel (FriendTool) over the screen; the panel tells the
// screen of energy sent (setSendTag), energy accepted (setRecTag) and a
// friend deleted (reloadPage: the list is asked again and keeps its scroll
// offset). Paging follows PagedList.h: the arrows show with more than one
// page and turn with wrap-around; a later page that came back empty asks
// page 1 again.
//
// Failures: a transport failure shows the network alert and leaves the rows;
// an error reply or an ended login is CryptMan's, and the screen changes
// nothing. The wait overlay stands on the root layer while the list is asked.
//
// Who outlives whom: the screen owns its bar and rows (children, and
// itemList); the shared scroller is built for it and given back when it
// leaves the stage. Requests hold the screen weakly: a reply after it went is
// dropped unread.
//
// Main thread only.

#include <cstddef>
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

// What the friend panel tells the screen it was opened on.
class FriendToolListener {
public:
    virtual ~FriendToolListener() = default;
    // A friend was deleted: the list again, at the same offset.
    virtual void reloadPage() {}
    // Energy sent to / accepted from the friend of the record.
    virtual void setSendTag(const nlohmann::json& /*record*/) {}
    virtual void setRecTag(const nlohmann::json& /*record*/) {}
};

class FriendLayer : public ZTLayer,
                    public PagedListView,
                    public ScrollManPageUp,
                    public ScrollManPageNext,
                    public RoleCardListCommander,
                    public FriendToolListener {
    ZT_CLASS(FriendLayer)

public:
    static constexpr const char* kPageName = "FriendLayer";
    static constexpr const char* kListPath = "friend/list";
    // The list area's base height, a row's pitch and the least content height.
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = rolecardrows::kRowPitch;
    static constexpr float kMinContentHeight = 297;

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks the server for the page shown.
    void loadPage();
    // The scroller's arrows: previous / next page with wrap-around, nothing with one page.
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // ---- FriendToolListener
    void reloadPage() override;
    void setSendTag(const nlohmann::json& record) override;
    void setRecTag(const nlohmann::json& record) override;

    // A row's friend button: the friend panel over this screen.
    void rCLSnsClick(RoleCardList* row) override;

    // Every row goes, with cleanup.
    void cleanItemList();

    // The delay before the k-th row slides, and the slide's length, in seconds.
    static float rowDelay(std::size_t k) { return rowslide::kStagger * float(k); }
    static constexpr float kSlideTime = rowslide::kSlideSeconds;

    // ---- PagedListView
    void pagedListClear() override { cleanItemList(); }
    void pagedListNavInfo(const nlohmann::json& pageInfo) override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

    int page() const { return list_.page(); }
    int totalPage() const { return list_.totalPage(); }
    int totalRows() const { return list_.totalRows(); }
    float scrollH() const { return scrollH_; }
    CGPoint curListPoint() const { return curListPoint_; }
    FriendNavBar* friendNavBar() const { return friendNavBar_.get(); }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }

protected:
    ~FriendLayer() override = default;

private:
    float winSizeH_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    CGPoint curListPoint_ = CGPointZero;
    Ref<FriendNavBar> friendNavBar_;
    std::vector<Ref<RoleCardList>> itemList_;
    PagedList list_{this, this, kListPath};
};
