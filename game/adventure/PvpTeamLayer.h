#pragma once
// PvpTeamLayer: the second PvP page, the player's PvP team and the feud log.
// Under the PvP header (PvpNavBar, team tab) it shows the team of the PvP
// fights as the local table t_player_pvp_team holds it: five small cards,
// the leader's place first, an empty place as the empty-place picture, and
// the team's leadership ("LP of the team/the player's most") and attack.
// A tap on a place opens the card picker of the PvP team: "selectPvpMaster"
// for the leader's place, "selectPvpSlave" for the others; the picker sends
// the new team, rewrites the table and comes back here.
//
// Under the team, the feud log ("message/enyuan"): the players who
// challenged the player and won, one line each with its date, the
// challenger's camp, nick and level, and, when the defeat cost rank, the
// rank and title the player fell to. The lines grow upward from the foot of
// the log, the first entry lowest.
//
// The page is built anew on every visit, so the team shown is the table at
// that moment and the log is asked for once per visit. The request puts its
// wait overlay and alerts on KWUC rootLayer; a reply that comes after the
// page went is dropped. A failed request shows the network alert and leaves
// the team; an error reply (already shown) changes nothing; a reply without
// "list" gives an empty log.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/SmallCard.h"

class PvpNavBar;
class ZTLabelTTF;

class PvpTeamLayer : public ZTLayer, public SmallCardReceiver {
    ZT_CLASS(PvpTeamLayer)

public:
    static constexpr const char* kPageName = "PvpTeamLayer";
    static constexpr const char* kLogPath = "message/enyuan";
    static constexpr const char* kLogAction = "getList";
    // The log's pitch, bottom to top.
    static constexpr float kLinePitch = 28;

    static PvpTeamLayer* layer();
    bool init() override;
    // Gives the list scroller back (ScrollMan::releaseFrom) and takes the rows
    // out of it, while the screen still takes changes.
    void onExit() override;

    // The team's five places and its totals, from the local table.
    void showMyCards();
    // Asks for the feud log.
    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    // The log lines of the entries, anew.
    void showEnmities(const nlohmann::json& entries);
    void cleanItemList();

    // ---- SmallCardReceiver: the picker of the tapped place.
    void smallCardClick(SmallCard* card) override;

    // The sentence of a feud entry: the camp tag, the challenger, and the
    // rank lost when "f_content" "f_ret" is 1.
    static std::string enmityText(const nlohmann::json& entry);
    // The foot of the log (hFix + 45, whole points).
    float logFoot() const;

    float scrollH() const { return scrollH_; }
    float scrollUp() const { return scrollUp_; }
    PvpNavBar* pvpNavBar() const { return pvpNavBar_; }
    ZTLabelTTF* lpLabel() const { return lpLabel_; }
    ZTLabelTTF* apLabel() const { return apLabel_; }
    const std::vector<Ref<SmallCard>>& cards() const { return cards_; }
    const std::vector<Ref<ZTLayer>>& itemList() const { return itemList_; }

protected:
    ~PvpTeamLayer() override = default;

private:
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float scrollH_ = 106;
    float scrollUp_ = 200;
    PvpNavBar* pvpNavBar_ = nullptr;  // children: live as long as the page
    ZTLabelTTF* lpLabel_ = nullptr;
    ZTLabelTTF* apLabel_ = nullptr;
    std::vector<Ref<SmallCard>> cards_;
    std::vector<Ref<ZTLayer>> itemList_;
};
