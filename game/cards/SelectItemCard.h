#pragma once
// SelectItemCard: the item picker of the strengthen screen. One class serves
// six scenes: the treasure, formation or skill to strengthen (scenes 0, 2, 4)
// and up to five treasures, formations or skill books to feed into it (scenes
// 1, 3, 5). The strengthen screen opens a scene by its screen name
// ("selectItemWithWeapon" ... "selectItemWithOtherSkill"), the root scene
// builds it, and the picker hands the choice back through the hand-over
// caches of KWUC before it posts "LOADLAYER" for the strengthen screen:
//  - scenes 0, 2, 4: a tap on a row keeps its record (cacheStrengthenDict,
//    cacheLearnZhenfaDict, cacheLearnSkillDict) and returns at once; a row at
//    its highest level ("f_get_id" 0, or a skill at "f_max_level") is marked
//    and does nothing;
//  - scenes 1, 3, 5: a tap ticks or unticks a material (cacheList, at most
//    five: a sixth is refused without a word); a treasure or formation that a
//    card carries asks first, with the card's name, also to untick. While
//    something is ticked the tool bar (BottomToolsBar, learn variant) shows
//    the success odds ("%.2f％", 0 to 100) and the silver cost, kept in
//    cacheGetExp and cacheNeedGold; its confirm button returns.
// Opening any scene empties cacheList and the odds and cost; the return
// button of the title bar empties cacheList too (scenes 1 to 5), so only the
// confirm button carries materials back.
//
// The list is a PagedList ("type" always "0") of ItemCardList rows in the
// shared list scroller, sliding in from the right. The wait overlay of a list
// request stands on KWUC rootLayer; a failed request shows the network alert
// there and leaves everything as it was; a reply that comes once the picker
// is off the stage is dropped.
//
// Who outlives whom: the picker owns its title bar and rows (children, and
// itemList); the shared scroller and the tool bar are shown on it and go
// with it. Requests hold the picker weakly. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/ItemCardList.h"
#include "game/cards/PagedList.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/BottomToolsBar.h"

class SelectItemCardNavBar;

class SelectItemCard : public ZTLayer,
                       public PagedListView,
                       public ScrollManPageUp,
                       public ScrollManPageNext,
                       public ItemCardListCommander,
                       public ZTAlertCommander,
                       public BottomToolsBarCommander {
    ZT_CLASS(SelectItemCard)

public:
    static constexpr int kSceneCount = 6;
    static constexpr int kMaxMaterials = 5;
    static constexpr float kScrollH = 320;

    // What tells the scenes apart.
    struct Scene {
        const char* screenName;   // the name the root scene builds it under
        const char* endpoint;     // the list call
        const char* extraKey;     // the key naming the item being strengthened, or null
        int listType;             // ItemCardList list type
        int showType;             // ItemCardList show type
        float pitch;              // row pitch
        const char* title;        // title frame
        const char* strengthen;   // the strengthen screen it returns to
    };
    static const Scene& sceneOf(int sceneType);

    static SelectItemCard* layerWithWeapon();
    static SelectItemCard* layerWithOtherWeapon();
    static SelectItemCard* layerWithZhenfa();
    static SelectItemCard* layerWithOtherZhenfa();
    static SelectItemCard* layerWithSkill();
    static SelectItemCard* layerWithOtherSkill();
    static SelectItemCard* layerWithScene(int sceneType);
    bool initWithScene(int sceneType);

    // The success odds in percent of materials whose odds add up to `sum`
    // against the item's `divisor`: sum / divisor x 100, held to 0 to 100. An
    // item without a divisor (0, or no experience value for its level) gives
    // 0 rather than an endless or undefined figure.
    static float oddsOf(float sum, float divisor);
    // The item being strengthened in a material scene (cacheStrengthenDict,
    // cacheLearnZhenfaDict, cacheLearnSkillDict); null in the other scenes.
    static const nlohmann::json* strengthenedOf(int sceneType);

    // The paging (PagedList.h).
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;

    // A tap on a row's body.
    void iCLClick(ItemCardList* row) override;
    // The carried-item alert confirmed: the row it asked about is picked.
    void zTAClose(ZTAlert* alert) override;
    void zTACancel(ZTAlert* alert) override;
    // The pick of the scene.
    void itemClicked(ItemCardList* row);
    // Ticks or unticks a material.
    void upgradeSelect(ItemCardList* row);
    // The rows' marks from the selection and their records.
    void setCardTag();
    // The odds and cost of the ticked materials, on the tool bar.
    void countPriceValue();
    // The tool bar's confirm button.
    void bottomToolsClick(BottomToolsBar* bar) override;
    // Every row goes.
    void cleanItemList();

    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    int sceneType() const { return sceneType_; }
    float winSizeH() const { return winSizeH_; }
    float winSizeHFix() const { return winSizeHFix_; }
    SelectItemCardNavBar* selectItemCardNavBar() const { return selectItemCardNavBar_; }
    const std::vector<Ref<ItemCardList>>& itemList() const { return itemList_; }
    const PagedList& paged() const { return *paged_; }

protected:
    ~SelectItemCard() override = default;

    void pagedListClear() override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    bool isMaterialScene() const { return sceneType_ % 2 == 1; }

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    SelectItemCardNavBar* selectItemCardNavBar_ = nullptr;  // a child: lives as long as the picker
    int sceneType_ = 0;
    std::unique_ptr<PagedList> paged_;
    std::vector<Ref<ItemCardList>> itemList_;
    // The row the carried-item alert asks about, until it is answered.
    Ref<ItemCardList> alertRow_;
};
