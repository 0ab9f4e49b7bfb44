#pragma once
// AdventureLayer: the screen of the bottom bar's adventure tab, a hub. At the
// top a strip of entry buttons (AdventureMenuItem), one per activity that
// "activity/headerInfo" reports open, in the reply's order; below it exactly
// one embedded page, that of the chosen entry:
//   1 the task list (RewardLayer), 2 fishing (FisherLayer), 3 goddess
//   worship (NvwaLayer), 4 soul calling (CallingLayer), 5 rebirth
//   (RebornLayer); any other id the task list.
// A page is made with its own factory, builds itself and sends its own first
// request. The page comes only once the entry list has arrived.
//
// The first page is KWUC defaultAdventure's; when the list holds that entry
// defaultAdventure goes back to 1, so the next visit opens on the tasks
// unless a caller chooses again. Tapping an entry (also the one on show)
// takes the page down with cleanup and builds that entry's page anew, with
// fresh requests; a drag of the strip switches nothing.
//
// The strip is a horizontal scroll view of 246 x 48 points; its content is
// 72 points a button plus 4, but 247 for up to three buttons (one point
// wider than the view). An entry whose id has no row in the game database
// (no button art) is left out of the strip. The mask over the top of the
// page shows for every page but the task list's id 1.
//
// The hub is KWUC parentLayer while it lives (the pickers of soul calling and
// rebirth open on it); it clears it when it goes. Its request puts the still
// wait overlay on KWUC rootLayer (which outlives the hub; the hub itself when
// there is none), and a reply after the hub went is dropped; a failed request
// shows the network alert there, and the hub stays without entries and without a page, as after
// an error reply. It reports no page view of its own.
//
// Touches: the hub claims every touch at -130 without swallowing and does
// nothing with them (the page and the strip under it still get them).
//
// Who outlives whom: the hub owns the page (a child at z 0), the strip and
// its buttons; the reply is dropped when the hub went first. Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/AdventureMenuItem.h"
#include "game/foundation/ui/VKScrollView.h"

class ZTSprite;

class AdventureLayer : public ZTLayer, public AdventureMenuCommander, public VKScrollViewDelegate {
    ZT_CLASS(AdventureLayer)

public:
    static constexpr const char* kPath = "activity/headerInfo";
    static constexpr int kTouchPriority = -130;
    static constexpr float kViewWidth = 246;
    static constexpr float kViewHeight = 48;
    static constexpr float kPitch = 72;
    // The entry that opens the task list, the page without the mask.
    static constexpr int kTasks = 1;

    static AdventureLayer* layer();
    bool init() override;
    void onExit() override;

    // Asks for the entries.
    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    void requestFailed();
    // The buttons of the server's entries.
    void showPage(const nlohmann::json& list);
    // The page of layerType, made and added.
    void loadSubPage();
    void adventureItemClick(AdventureMenuItem* item) override;
    // Takes every button off the strip while the hub is on stage; off it, only their records go
    // (the buttons go with the hub).
    void cleanMenu();

    // The strip's content width for n buttons.
    static float stripWidth(std::size_t buttons);
    // The page of an entry id, made with its factory (autoreleased).
    static ZTLayer* pageOf(int entryId);
    // The class name of an entry id's page.
    static const char* pageName(int entryId);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    ZTLayer* runLayer() const { return runLayer_; }
    int layerType() const { return layerType_; }
    const nlohmann::json& navInfoDict() const { return navInfoDict_; }
    const std::vector<Ref<AdventureMenuItem>>& itemList() const { return itemList_; }
    VKScrollView* myScrollView() const { return myScrollView_; }
    ZTSprite* listNavBG() const { return listNavBG_; }
    ZTSprite* bgMask() const { return BGMask_; }

protected:
    ~AdventureLayer() override;

private:
    void removeSubPage();

    ZTLayer* runLayer_ = nullptr;         // a child while on show
    VKScrollView* myScrollView_ = nullptr;  // a child
    ZTSprite* listNavBG_ = nullptr;       // a child
    ZTSprite* BGMask_ = nullptr;          // a child
    int layerType_ = kTasks;
    std::vector<Ref<AdventureMenuItem>> itemList_;
    nlohmann::json navInfoDict_ = nlohmann::json::object();
};
