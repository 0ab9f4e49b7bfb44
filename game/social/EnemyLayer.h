#pragma once
// EnemyLayer: the second screen under the friends' tab bar (FriendNavBar of
// kind 1, "宿敌: total" and the page figures): the players who beat the
// player on the PvP ladder, page by page ("pvp/enemy"), as RoleCardList rows
// of the enemy kind ("<when>击败你" and the avenge button); an enemy who is
// also a friend (trial points 10) wears the friend mark. The root scene shows
// it under "EnemyLayer": from the bar's enemies tab, and as the way back from
// the result of a revenge fight.
//
// Revenge: the avenge button stores the enemy (KWUC pkUserID) and the battle
// background against him (fightBG), and asks the PvP fight check
// ("BeforeFight/checkpvp", tagged "avenge"). A refusal ("f_ret" "0") shows its
// text in a toast and changes nothing else; otherwise the coming fight is a
// PvP fight (gameMode 4) of the revenge kind (gameSubMode 1, which sends the
// PvP result screen back here) and the line-up opens ("LineUpLayer").
// Paging follows PagedList.h ("page", "rows" and "type" sent).
//
// Failures: a transport failure shows the network alert and leaves the page
// as it was; an error reply or an ended login is CryptMan's, and the page
// changes nothing. The wait overlay on the root layer takes every touch while
// a call runs and goes with its answer or failure.
//
// Who outlives whom: the page owns its bar and rows (children, and
// itemList); the shared scroller is built for it and given back when it
// leaves the stage. Requests stand on the root layer and hold the page
// weakly: a reply after the page left the stage is dropped unread, so a late
// check never opens the line-up over another screen.
//
// Main thread only.

#include <cstddef>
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

class EnemyLayer : public ZTLayer,
                   public PagedListView,
                   public ScrollManPageUp,
                   public ScrollManPageNext,
                   public RoleCardListCommander {
    ZT_CLASS(EnemyLayer)

public:
    static constexpr const char* kPageName = "EnemyLayer";
    static constexpr const char* kListPath = "pvp/enemy";
    static constexpr const char* kCheckPath = "BeforeFight/checkpvp";
    static constexpr const char* kCheckAction = "avenge";
    // The game mode of a PvP fight and the sub-mode of a revenge.
    static constexpr int kPvpGameMode = 4;
    static constexpr int kAvengeSubMode = 1;
    // The list area's base height and the least content height.
    static constexpr float kScrollH = 296;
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

    // A row's avenge button: the enemy stored and the fight check asked.
    void rCLAvengeClick(RoleCardList* row) override;

    // Every row goes, with cleanup.
    void cleanItemList();
    // The friend marks of the rows.
    void setCardTag();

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
    FriendNavBar* friendNavBar() const { return friendNavBar_.get(); }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }

protected:
    ~EnemyLayer() override = default;

private:
    void listFinished(const nlohmann::json& payload);
    void checkFinished(const nlohmann::json& payload);
    // Sends a call whose reply reaches the member while the page is on the stage.
    void send(std::string_view path, const nlohmann::json& params, const char* action,
              void (EnemyLayer::*onReply)(const nlohmann::json&));

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    Ref<FriendNavBar> friendNavBar_;
    std::vector<Ref<RoleCardList>> itemList_;
    PagedList list_{this, this, kListPath, {.keys = PagedList::Rows | PagedList::Type}};
};
