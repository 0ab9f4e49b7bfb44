#pragma once
// HeroLayer: the barracks, the screen that lists the player's own cards page
// by page ("list/list", the paged-list convention of PagedList.h). The root
// scene builds it for the screen name "HeroLayer"; the tab bar over it
// (HeroNavBar, tab 0) leads to the sale, dissolve and soul pages.
//
// Each card is a list row of the barracks kind (RoleCardList): a tap on the
// card picture opens the card detail pop-up on the root layer, where the
// player locks or unlocks the card; the pop-up then tells this screen
// (lockCard), which shows the lock mark on that card's row without a reload.
// The row's level-up button hands the card to the level-up screen (KWUC
// cacheUpgradeDict, then "UpgradeLayer"); a card at its maximum level has the
// "level at its maximum" mark in place of the button. A tap on the row itself
// does nothing here.
//
// Rows: pitch 110 points, the content at least the list's height plus one;
// row i starts 300 points right of its place and slides in after 0.07 i s in
// 0.1 s. The rows of a page stay until the next reply. A failed list request
// shows the network alert and leaves the page as it was.
//
// The screen owns its rows, its tab bar and its paging; the shared list
// scroller (ScrollMan) is built for it. Its page, sort and rows are not kept
// across visits. Main thread only.

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/BigCard.h"
#include "game/cards/Filter.h"
#include "game/cards/PagedList.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/ui/ScrollMan.h"

class HeroNavBar;

class HeroLayer : public ZTLayer,
                  public PagedListView,
                  public ScrollManPageUp,
                  public ScrollManPageNext,
                  public FilterLoadCommander,
                  public RoleCardListCommander,
                  public CardLockReceiver {
    ZT_CLASS(HeroLayer)

public:
    static constexpr const char* kEndpoint = "list/list";
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = 110;
    static constexpr int kRowKind = 2;

    // Where the rows of a page go: the content height and, per row, where it
    // starts, where it slides to and after how long.
    struct RowPlace {
        CGPoint start;
        CGPoint end;
        float delay = 0;
    };
    struct PageLayout {
        float contentHeight = 0;
        std::vector<RowPlace> rows;
    };
    // `widths`: each row's own content width, in the order of the list;
    // `pitch`: between the rows' centres; `top`: the first row's centre under
    // the content's top.
    static PageLayout layoutRows(const std::vector<float>& widths, float scrollH = kScrollH,
                                 float pitch = kRowPitch, float top = kRowPitch / 2);
    // The rows of a page of card entries, as the barracks and the pages of
    // its other tabs show them: one row of the kind per card record (of
    // SqlMan getRoleCardRows), added to `rows` and to the list scroller's
    // view, laid out by layoutRows and sliding in.
    static void addRows(std::vector<Ref<RoleCardList>>& rows, const nlohmann::json& list, int kind,
                        ZTObject* commander, float scrollH, float pitch, float top);
    // Takes the rows off the list, with their children and actions, and empties it.
    static void cleanRows(std::vector<Ref<RoleCardList>>& rows);

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The paging (PagedList.h): the list scroller's arrows and swipes turn pages.
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;
    void filterLoad(const std::string& code) override;

    // The row's level-up button.
    void rCLLevelUpClick(RoleCardList* row) override;
    // The card detail pop-up locked or unlocked a card.
    void lockCard(const nlohmann::json& record) override;
    // The "level at its maximum" marks of the rows.
    void setCardTag();
    // Every row goes.
    void cleanItemList();

    HeroNavBar* heroNavBar() const { return heroNavBar_; }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }
    const PagedList& paged() const { return paged_; }
    PagedList& paged() { return paged_; }

protected:
    ~HeroLayer() override = default;

    void pagedListClear() override;
    void pagedListNavInfo(const nlohmann::json& pageInfo) override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    HeroNavBar* heroNavBar_ = nullptr;  // a child: lives as long as the screen
    PagedList paged_{this, this, kEndpoint};
    std::vector<Ref<RoleCardList>> itemList_;
};
