#pragma once
// SalePageBase: what the three card pages behind the barracks' tabs share:
// selling (SaleLayer, tab 1), dissolving into essence (ZeroLayer, tab 2) and
// summoning from souls (SoulLayer, tab 3). Each is a paged server list of the
// player's cards (PagedList.h) in the shared list scroller, under the
// barracks' tab bar (HeroNavBar of the page's tab), one card-list row
// (RoleCardList) of the page's kind per entry.
//
// The list: the scroller is built for the page, 296 points high plus twice
// the 4-inch offset, its lower edge at (0, H + 92 - 296 - F) (H half the
// window height, F the 4-inch offset); rows are 65 points apart from the top
// of a content at least 297 high; row i starts 300 points right of its place
// (x = w / 2 + 10, y = content - 32 - 65 i) and slides in 0.1 s after
// 0.07 i s. The rows of a page stay until the next list reply.
//
// The busy flag: an action of the page (a sale, an automatic selection, a
// dissolve, a summon) sets it when its request goes out, and while it is set
// the page's buttons and row taps do nothing, so nothing is sent twice while
// a request runs. It is cleared when the action's reply has been dealt with,
// and also when the request fails (after the network alert) or its reply is
// refused (after the server's message): the page stays usable either way.
//
// Requests put their wait overlay and alerts on KWUC rootLayer (the page
// itself when there is none); a reply that comes after the page went is
// dropped. The page owns its rows and its tab bar; the list scroller is given
// back when the page leaves the stage. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/PagedList.h"
#include "game/cards/RoleCardList.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScrollMan.h"

class HeroNavBar;

class SalePageBase : public ZTLayer,
                     public PagedListView,
                     public ScrollManPageUp,
                     public ScrollManPageNext,
                     public RoleCardListCommander,
                     public ZTAlertCommander {
    ZT_CLASS(SalePageBase)

public:
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = 65;

    // The first row's centre under the content's top.
    static constexpr float kRowTop = 32;

    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The paging (PagedList.h): the list scroller's arrows and swipes turn pages.
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // The alert after an action was confirmed: the page is asked for again.
    void zTAClose(ZTAlert* alert) override;
    // Every row goes.
    void cleanItemList();

    bool isDoing() const { return isDoing_; }
    HeroNavBar* heroNavBar() const { return heroNavBar_; }
    const std::vector<Ref<RoleCardList>>& itemList() const { return itemList_; }
    const PagedList& paged() const { return paged_; }
    PagedList& paged() { return paged_; }

protected:
    SalePageBase(std::string endpoint, PagedList::Options options, int tab, int rowKind, const char* pageName);
    ~SalePageBase() override = default;

    // Builds the page: sheets, scroller, tab bar, the first request.
    bool initPage();

    // The page's own marks on the rows of a page just built (or after a change).
    virtual void setCardTag() {}

    // Sends an action of the page with the busy flag set; the reply reaches
    // onReply only when it carries a payload, and the flag is cleared first
    // whatever came (a failure after the network alert, a refusal after the
    // server's message). Nothing is sent while the flag is set: false then.
    template <class Page>
    bool sendAction(Page* page, std::string_view path, const nlohmann::json& params,
                    void (Page::*onReply)(const nlohmann::json&), const char* action) {
        return sendAction(path, params, action,
                          [page, onReply](const nlohmann::json& payload) { (page->*onReply)(payload); });
    }
    bool sendAction(std::string_view path, const nlohmann::json& params, const char* action,
                    std::function<void(const nlohmann::json&)> onReply);

    // The layer of the requests' overlays and alerts.
    ZTLayer* requestLayer();
    // The alert after an action, confirmed through zTAClose.
    void showDoneAlert(const std::string& text);
    // The essence a dissolve or summon reply reports ("f_ucard_blocks"): the
    // tab bar rolls to it, up or down (and KWUC keeps it), and t_player
    // stores it. A reply without a readable figure leaves the essence as it is.
    void keepEssence(const nlohmann::json& reply, bool up);

    void pagedListClear() override;
    void pagedListNavInfo(const nlohmann::json& pageInfo) override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    HeroNavBar* heroNavBar_ = nullptr;  // a child: lives as long as the page
    PagedList paged_;
    std::vector<Ref<RoleCardList>> itemList_;
    bool isDoing_ = false;

private:
    int tab_;
    int rowKind_;
    const char* pageName_;
};
