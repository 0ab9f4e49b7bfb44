#pragma once
// AssistingFriendLayer: the assisting-friend picker. Before a stage battle of
// game modes 0 to 3 the player picks one of the players the server offers
// ("pve/friendlist") to fight along, or skips; the choice goes to the server
// ("pve/setfriend") and, once it is taken, the line-up follows
// ("LOADLAYER" "LineUpLayer"). The root scene shows it under
// "AssistingFriendLayer": from the stage lists after a passed fight check,
// from the line-up's return button, from a tip dialog and from lessons.
//
// The candidates stand in the shared list scroller as RoleCardList rows of
// the assisting kind, sliding in from the right one after another; a
// candidate whose "get_pve_score" is 10 is one of the player's friends and
// wears the friend mark, the others the stranger mark. The scroller's page
// arrows show with more than one page and turn the pages with wrap-around;
// each turn asks the list again with the page as "page" (PagedList.h).
//
// One choice by tap per visit: the first tapped candidate is sent and later
// taps are ignored until the picker is built again, also when that request
// failed (skip and return still work). Skip (on the title bar) always sends
// "0". KWUC AssistingFriend holds the choice (0 after a skip) for the result
// screen's automatic fight.
//
// Failures: a transport failure shows the network alert and leaves the rows;
// an error reply or an ended login is CryptMan's, and the picker does nothing
// more. The wait overlay stands on the picker while a request runs.
//
// Who outlives whom: the picker owns its title bar and rows (children, and
// itemList); the shared scroller is built for it and given back when it
// leaves the stage.
// Requests hold the picker weakly: a reply after it went is dropped unread.
//
// Main thread only.

#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/AssistingFriendNavBar.h"
#include "game/cards/PagedList.h"
#include "game/cards/RoleCardList.h"
#include "game/cards/RoleCardRows.h"
#include "game/cards/RowSlide.h"
#include "game/foundation/ui/ScrollMan.h"

class AssistingFriendLayer : public ZTLayer,
                             public PagedListView,
                             public ScrollManPageUp,
                             public ScrollManPageNext,
                             public AssistingFriendSkipper,
                             public RoleCardListCommander {
    ZT_CLASS(AssistingFriendLayer)

public:
    static constexpr const char* kPageName = "AssistingFriendLayer";
    static constexpr const char* kListPath = "pve/friendlist";
    static constexpr const char* kChoicePath = "pve/setfriend";
    static constexpr const char* kChoiceAction = "setFriend";
    // The trial points of a candidate who is the player's friend.
    static constexpr int kFriendScore = rolecardrows::kFriendScore;
    // The list area's base height, a row's pitch and the least content height.
    static constexpr float kScrollH = 320;
    static constexpr float kRowPitch = rolecardrows::kRowPitch;
    static constexpr float kMinContentHeight = 321;

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks the server for the candidates of the page shown, then lets a
    // waiting lesson go on.
    void loadPage();
    // The scroller's arrows: the previous / next page with wrap-around,
    // nothing with one page.
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // A tapped candidate: the first of the visit is chosen and sent.
    void rCLClick(RoleCardList* row) override;
    // The title bar's skip: no assisting player, "0" sent.
    void skipClick(AssistingFriendNavBar* bar) override;
    // The choice was taken: on to the line-up (only while on the stage).
    void requestFinished(const nlohmann::json& payload);

    // Every row goes, with cleanup.
    void cleanItemList();
    // The friend marks: every row a stranger, then the friends marked.
    void setCardTag();

    // The delay before the k-th row slides, and the slide's length, in seconds.
    static float rowDelay(std::size_t k) { return rowslide::kStagger * float(k); }
    static constexpr float kSlideTime = rowslide::kSlideSeconds;

    // ---- PagedListView
    void pagedListClear() override { cleanItemList(); }
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

    int page() const { return list_.page(); }
    int totalPage() const { return list_.totalPage(); }
    bool isSelectFirend() const { return isSelectFirend_; }
    float scrollH() const { return scrollH_; }
    float winSizeH() const { return winSizeH_; }
    float winSizeW() const { return winSizeW_; }
    float winSizeHFix() const { return winSizeHFix_; }
    AssistingFriendNavBar* assistingFriendNavBar() const { return assistingFriendNavBar_.get(); }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }

protected:
    ~AssistingFriendLayer() override = default;

private:
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    bool isSelectFirend_ = false;
    Ref<AssistingFriendNavBar> assistingFriendNavBar_;
    std::vector<Ref<RoleCardList>> itemList_;
    PagedList list_{this, this, kListPath, {.keys = 0, .readsTotal = false}};
};
