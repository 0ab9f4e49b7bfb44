#pragma once
// PvpListLayer: the PvP ladder, the bottom bar's PvP tab. Under the PvP header
// (PvpNavBar, ladder tab) it lists the players of the ladder round the player
// ("pvp/players"), one PvpListItem each, sliding in from the right one after
// the other. The player's own row opens the salary page; a challenge keeps the
// opponent (KWUC pkUserID) and the fight's background (KWUC fightBG), passes
// the check "BeforeFight/checkpvp" and goes on to the line-up. A refused check
// shows the server's message as a toast and leaves the page as it is.
//
// Requests put their wait overlay and alerts on KWUC rootLayer; a reply that
// comes after the page went is dropped.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/PvpListItem.h"
#include "game/adventure/PvpNavBar.h"

class PvpListLayer : public ZTLayer, public PvpListItemCommander {
    ZT_CLASS(PvpListLayer)

public:
    static constexpr const char* kPageName = "PvpListLayer";
    static constexpr const char* kListPath = "pvp/players";
    static constexpr const char* kListAction = "getList";
    static constexpr const char* kCheckPath = "BeforeFight/checkpvp";
    static constexpr const char* kCheckAction = "checked";
    static constexpr float kScrollH = 296;
    static constexpr float kRowPitch = 86;
    static constexpr float kMinContentHeight = 297;

    static PvpListLayer* layer();
    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // Asks for the ladder.
    void loadPage();
    // A ladder reply: the player's standing into KWUC and the header, then
    // every row anew.
    void requestFinished(const nlohmann::json& payload);
    // A check reply: "f_ret" "0" shows "msg", anything else opens the line-up.
    void checkFinished(const nlohmann::json& payload);

    // ---- PvpListItemCommander
    void pkClick(PvpListItem* row) override;
    void prizeClick(PvpListItem* row) override;

    void cleanItemList();

    static float contentHeightFor(std::size_t rows);

    float scrollH() const { return scrollH_; }
    PvpNavBar* pvpNavBar() const { return pvpNavBar_.get(); }
    const std::vector<Ref<PvpListItem>>& itemList() const { return itemList_; }

protected:
    ~PvpListLayer() override = default;

private:
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = kScrollH;
    Ref<PvpNavBar> pvpNavBar_;
    std::vector<Ref<PvpListItem>> itemList_;
};
