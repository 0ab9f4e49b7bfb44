#pragma once
// PvpViewTeam: the pop-up that lays both teams of a finished player-against-
// player fight side by side, one instance for the run. The PvP result screen
// opens it with its team button (show). Each side shows its camp emblem,
// nick, level, PvP strength and formation name, and below them up to five
// cards as small card views with job icon, name, level, HP, attack, special
// skill and treasure: the player's side on the left ("our_data" of KWUC
// lastFightDict), the opponent's on the right ("pk_data"). It sends no
// request.
//
// A side that lacks a key, a formation id without a row in the game
// database, a card list that is not a list or an entry that is not a card
// leaves that text empty or that row out: the reply is the server's, and a
// short one must not take the result screen down.
//
// Shown at z order 11 on the layer. The pop-up takes touches one by one at
// priority -129 and swallows every touch that reaches it: its close button's
// menu and its small cards (same priority, registered after it) are asked
// first, so a tap on a card opens the card detail pop-up over it and a tap
// anywhere else does nothing. It closes with its button or when the layer it
// lies on leaves the stage; every child is made anew at each opening and
// dropped at closing.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "game/shell/SharedPopUp.h"

class ZTSprite;

class PvpViewTeam : public SharedPopUp {
    ZT_CLASS(PvpViewTeam)

public:
    static constexpr int kTouchPriority = -129;
    static constexpr int kZOrder = 11;
    static constexpr int kMaxCards = 5;

    // The instance, made on first use and never destroyed.
    static PvpViewTeam* sharedPvpViewTeam();

    // The job icon's frame: "SJob_01" to "SJob_14", "SJob_01" for any other job.
    static std::string jobFrame(int job);
    // A new sprite (autoreleased) of the job's icon.
    static ZTSprite* getJob(int job);
    // The height of card row k (from 0) above the lower-left corner, for the
    // first row's height y0: 80 below it for the second, 69 more for each further.
    static float rowY(int k, float y0);
    // The first row's height on the window of the shared Helper.
    static float firstRowY();

    bool init() override;

    // Builds the pop-up from KWUC lastFightDict and adds it to the layer;
    // nothing while it is shown or for no layer.
    void show(ZTLayer* layer);
    // The headers of the player's side and of the opponent's.
    void showOurMainInfo();
    void showMonsterMainInfo();
    // The card rows of a side: 0 the player's, any other value the opponent's.
    void showTeamInfo(int side);

    void closeClick(ZTObject* sender);
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }

    ZTLayer* parentLayer() const { return parentLayer_.get(); }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    PvpViewTeam() = default;
    ~PvpViewTeam() override = default;

    void clearOpening() override;
    void leaveLayer() override;

private:
    // The side of the fight reply ("our_data" or "pk_data"); an empty object
    // when the reply has none.
    static nlohmann::json sideOf(const char* key);
    void showMainInfo(const nlohmann::json& side, float emblemX, float nickX, float textX);

    ZTWeak<ZTLayer> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
};
