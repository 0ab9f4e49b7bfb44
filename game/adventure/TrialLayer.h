#pragma once
// TrialLayer: the stage groups of the normal (game mode 0) and hard (mode 1)
// stages, the first step on the way to a stage battle. Three tabs head the
// list (normal, hard, activity stages; the tab of KWUC gameMode lit), the
// groups of "pve/list" for the mode slide in below them, and a tap on a group
// stores it in KWUC (gameStage, gameStageTitle, gameStageTitleMD5) and opens
// its stages ("TrialSubLayer"). The root scene builds it for "TrialLayer",
// "normalTrialLayer", "hardTrialLayer" and "returnTrialLayer" after setting
// the mode; building it sets KWUC resetList, so the next stage list starts at
// its top. The list is asked for once, when the screen is built.
//
// A reply without "list" leaves the rows as they were; a failed request
// shows GameCall's network alert and leaves the list as it was. The wait
// overlay and the alerts go on KWUC rootLayer (trial::call).
//
// The screen owns its rows; the shared list scroller is built for it and
// holds the rows' view. The activity groups (TrialActivityLayer) are this
// screen with their own call, records, rows and taps (the hooks below).
// Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/TrialRow.h"

class ZTMenuItemImage;

class TrialLayer : public ZTLayer, public TrialRowCommander {
    ZT_CLASS(TrialLayer)

public:
    static constexpr const char* kListPath = "pve/list";
    // The row pitch of the group list.
    static constexpr float kRowPitch = 69;
    // The centre of the first row under the top of the list.
    static constexpr float kRowTop = 34;
    // The list area's top, above the middle of the window (less the 4-inch offset).
    static constexpr float kListTop = 120;

    // The tab a game mode lights: 0 normal, 1 hard, 2 activity, -1 none (mode 3).
    static int litTab(int gameMode);

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The tabs: "normalTrialLayer", "hardTrialLayer", "TrialActivityLayer".
    void normalMenuClick(ZTObject* sender);
    void hardMenuClick(ZTObject* sender);
    void hellMenuClick(ZTObject* sender);
    // A group: stored in KWUC, then its stages.
    void trialItemClick(TrialRow* row) override;

    // Asks for the groups of KWUC gameMode.
    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    void cleanItemList();

    float scrollH() const { return trial::kScrollH; }
    const std::vector<Ref<TrialRow>>& itemList() const { return itemList_; }
    // The three tabs, in the order normal, hard, activity (children).
    ZTMenuItemImage* tab(int index) const { return tabs_[static_cast<std::size_t>(index)]; }

protected:
    ~TrialLayer() override = default;

    // What a group list differs in: the page-view name, the list call, the
    // screen of a group's stages, the place of the list header, the records
    // of the reply's entries, a row.
    virtual const char* pageName() const { return "TrialLayer"; }
    virtual const char* listPath() const { return kListPath; }
    virtual const char* stagesScreen() const { return "TrialSubLayer"; }
    virtual CGPoint headerPosition() const;
    virtual nlohmann::json groupRecords(const nlohmann::json& entries) const;
    virtual TrialRow* makeRow(const nlohmann::json& record) const;

private:
    std::vector<Ref<TrialRow>> itemList_;
    ZTMenuItemImage* tabs_[3] = {nullptr, nullptr, nullptr};
};
