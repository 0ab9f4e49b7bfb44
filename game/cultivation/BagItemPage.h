#pragma once
// The bag pages of the player's treasures (WeaponLayer, "weapon/list"),
// formations (ZhenfaLayer, "zhenfa/list") and skills (SkillLayer,
// "skill/list"): one pattern, BagItemPage, with the differences in a Kind.
//
// Each page is a paged server list (PagedList.h: "page", "pages", "rows",
// "type"; the type is the order chosen in the sort pop-up of the tab bar)
// under the bag tab bar (BagNavBar, tabs 1 to 3), which shows the number of
// records, the page number and the order after each reply. The rows are
// ItemCardList rows of the kind, 86 points apart, sliding in from the right;
// a row's button opens the item's detail pop-up (the row does that itself),
// from which strengthening, study, comprehension and equipping start. After a
// list of treasures or formations a waiting tutorial lesson goes on.
//
// Requests and their failures stand on the root layer (BagPage.h): a failed
// request shows the network alert and leaves the rows as they were; a reply
// to a page that is gone is dropped.
//
// Each visit builds the page anew: page 1, default order, list at the top.
// The page owns its bar, rows and paging; the shared list scroller is built
// for it and given back when it leaves. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/Filter.h"
#include "game/cards/ItemCardList.h"
#include "game/cards/PagedList.h"
#include "game/foundation/ui/ScrollMan.h"

class BagNavBar;

class BagItemPage : public ZTLayer,
                    public PagedListView,
                    public ScrollManPageUp,
                    public ScrollManPageNext,
                    public FilterLoadCommander,
                    public ItemCardListCommander {
    ZT_CLASS(BagItemPage)

public:
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = 86;

    // What tells the three pages apart.
    struct Kind {
        const char* screenName;  // also the analytics page
        int barType;             // BagNavBar tab
        const char* endpoint;
        int showType;            // ItemCardList show type
        bool tutorialStep;       // a list lets a waiting lesson go on
    };
    static const Kind kTreasures;
    static const Kind kFormations;
    static const Kind kSkills;

    bool initWithKind(const Kind& kind);
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The paging (PagedList.h): the scroller's arrows turn pages.
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;
    // The sort pop-up's choice: page 1 with its code.
    void filterLoad(const std::string& code) override;
    // Every row goes.
    void cleanItemList();

    const Kind& kind() const { return *kind_; }
    BagNavBar* bagNavBar() const { return bagNavBar_; }
    const std::vector<Ref<ItemCardList>>& itemList() const { return itemList_; }
    const PagedList& paged() const { return *paged_; }

protected:
    ~BagItemPage() override = default;

    void pagedListClear() override;
    void pagedListNavInfo(const nlohmann::json& pageInfo) override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    const Kind* kind_ = &kTreasures;
    BagNavBar* bagNavBar_ = nullptr;  // a child: lives as long as the page
    std::unique_ptr<PagedList> paged_;
    std::vector<Ref<ItemCardList>> itemList_;
};

// The treasures ("WeaponLayer", bag tab 1).
class WeaponLayer : public BagItemPage {
    ZT_CLASS(WeaponLayer)

public:
    bool init() override { return initWithKind(kTreasures); }

protected:
    ~WeaponLayer() override = default;
};

// The formations ("ZhenfaLayer", bag tab 2).
class ZhenfaLayer : public BagItemPage {
    ZT_CLASS(ZhenfaLayer)

public:
    bool init() override { return initWithKind(kFormations); }

protected:
    ~ZhenfaLayer() override = default;
};

// The skills ("SkillLayer", bag tab 3).
class SkillLayer : public BagItemPage {
    ZT_CLASS(SkillLayer)

public:
    bool init() override { return initWithKind(kSkills); }

protected:
    ~SkillLayer() override = default;
};
