#pragma once
// TrialSubLayer: the stages of one stage group (KWUC gameStage) in the
// current game mode (KWUC gameMode). Its header shows the group's title
// picture and a return button to the group list ("returnTrialLayer"); the
// stages of "pve/sublist" slide in below it, each with its name, energy cost,
// attempts left today and up to four drops.
//
// A tap on a stage stores it (KWUC gameSubStage, fightBG). With no attempt
// left the maid offers the attempts reset (TipMaid pveTimesReset) and no
// check is sent; after a reset the list is asked for again. Otherwise the
// fight check "BeforeFight/checkpve" (tagged "checked", the still overlay)
// decides: refused ("f_ret" "0") shows the server's "msg" as a toast and
// nothing else changes; allowed (any other or no "f_ret") remembers the
// list's scroll place (KWUC resetList NO, listOffset) and opens the
// assisting-friend picker ("AssistingFriendLayer").
//
// Scroll memory: a list reply with "f_finish" 1 while KWUC resetList is NO
// (the way back from the picker, the line-up or a battle) shows the list at
// the remembered offset; otherwise it starts at its top. The group list sets
// resetList again whenever it is built.
//
// A failed request shows GameCall's network alert; the list and the stored
// stage stay as they were. The wait overlay, the alerts, the toast and the
// maid go on KWUC rootLayer (the screen itself when there is none), which
// outlives the screen; a reply that comes after the screen went is dropped.
//
// The screen owns its rows; the shared list scroller is built for it. The
// activity stages (TrialActivitySubLayer) are this screen with their own
// call, records, rows, return and taps (the hooks below). Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/TrialRow.h"
#include "game/shell/TipMaid.h"

class ZTMenuItemImage;

class TrialSubLayer : public ZTLayer, public TrialRowCommander, public TMPveTimesResetCommander {
    ZT_CLASS(TrialSubLayer)

public:
    static constexpr const char* kListPath = "pve/sublist";
    static constexpr const char* kCheckPath = "BeforeFight/checkpve";
    // The row pitch of the stage list.
    static constexpr float kRowPitch = 104;
    // The centre of the first row under the top of the list.
    static constexpr float kRowTop = 52;
    // The list area's top, one point under the group list's.
    static constexpr float kListTop = 119;

    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The return button: the group list in the current mode.
    void returnLayer(ZTObject* sender);
    // A stage: the reset offer, or the fight check.
    void trialItemClick(TrialRow* row) override;
    // The maid reset the stage's attempts: the list again.
    void TMPveTimesReset(TipMaid* tipMaid) override;

    // Asks for the stages of KWUC gameStage in KWUC gameMode.
    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    void checkFinished(const nlohmann::json& payload);
    void cleanItemList();

    float scrollH() const { return trial::kScrollH; }
    const std::vector<Ref<TrialRow>>& itemList() const { return itemList_; }
    ZTMenuItemImage* returnButton() const { return returnButton_; }

protected:
    ~TrialSubLayer() override = default;

    // What a stage list differs in: the page-view name, the list call, the
    // screen the return button posts, the records of the reply's entries, a
    // row, and what follows the rows (here: the remembered place, the lesson).
    virtual const char* pageName() const { return "TrialSubLayer"; }
    virtual const char* listPath() const { return kListPath; }
    virtual const char* returnScreen() const { return "returnTrialLayer"; }
    virtual nlohmann::json stageRecords(const nlohmann::json& entries) const;
    virtual TrialRow* makeRow(const nlohmann::json& record);
    virtual void listShown(const nlohmann::json& payload);

    // Sends the fight check of KWUC gameSubStage in KWUC gameMode.
    void sendCheck(GameCallOptions::Loading loading);
    // Where the toast and the maid go.
    ZTLayer* promptLayer();

private:

    std::vector<Ref<TrialRow>> itemList_;
    ZTMenuItemImage* returnButton_ = nullptr;  // a child
};
