#pragma once
// PvpEndLayer: the result screen of a fight against another player (game
// mode 4). The battle scene keeps the whole "pk/do" reply as KWUC
// lastFightDict and replaces the running scene with scene(); the screen then
// shows both players with their levels and lead cards, the outcome with the
// winner's mark on the winning side, the title and ranking the player holds
// after the fight, the cultivation points gained and the silver captured or
// lost (both rolling up), and the server's line for the outcome. 0.1 s after
// it is built it rolls the top bar's silver to the new total (never below 0),
// sets the power and its countdown (stored by the top bar), and marks the
// stored fight finished. The team button lays both teams over the screen
// (PvpViewTeam); close goes back, through a fresh root scene, to the ladder,
// the enemy list after an avenge, or home after a fight resumed at start.
//
// The screen sends no request. A reply that lacks a key shows that text
// empty, and a side without cards shows no card; a reply without power
// figures leaves the power as it was.
//
// Every node is a child of the layer and lives as long as it. Main thread only.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/nodes/ZTLayer.h"

class RollNumber;
class SmallCard;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTScene;

class PvpEndLayer : public ZTLayer {
    ZT_CLASS(PvpEndLayer)

public:
    // The screen's own numbers roll over this; the top bar's silver over the other.
    static constexpr float kRollSeconds = 2.5f;
    static constexpr float kSilverSeconds = 2.0f;
    // The wait from the build to the figures and the finished fight.
    static constexpr float kFiguresDelay = 0.1f;
    // What the line shows until the reply's text replaces it.
    static constexpr const char* kIntroPlaceholder =
        "天庭获悉大仙的英勇战绩，特颁发打榜小王子奖状及丰厚奖赏！";

    // A new scene (autoreleased) holding a new result screen for the fight
    // reply in KWUC lastFightDict.
    static ZTScene* scene();

    // Whether "result" / "win" of the reply is a won fight (0 and 2 lose).
    static bool isWin(const nlohmann::json& fight);
    // The silver after the fight: up by the amount when won, down when lost,
    // never below 0 (nor past the largest figure). A negative amount counts as 0.
    static int silverAfter(int silver, int amount, bool won);
    // Where close goes: home after a fight resumed at start (fightFinished
    // 0), else the enemy list after an avenge (gameSubMode 1), else the ladder.
    static std::string returnLayerFor(int fightFinished, int gameSubMode);

    bool init() override;

    // Both players, their cards, the outcome.
    void makeInfoLayer();
    // Title, ranking, points, silver and the line of text.
    void makePrizeLayer();

    void teamClick(ZTObject* sender);
    void closeClick(ZTObject* sender);

    // What the screen shows, for its tests.
    int fightWin() const { return fightWin_; }
    SmallCard* playerCard() const { return playerCard_; }
    SmallCard* opponentCard() const { return opponentCard_; }
    RollNumber* rewardRoll() const { return rewardRoll_; }
    RollNumber* silverRoll() const { return silverRoll_; }
    ZTLabelTTF* introLabel() const { return introLabel_; }
    ZTMenuItemImage* teamMenuItem() const { return teamMenuItem_; }
    ZTMenuItemImage* closeMenuItem() const { return closeMenuItem_; }

protected:
    ~PvpEndLayer() override = default;

private:
    // The figures after the fight into the top bar, the stored fight finished.
    void storeFigures();

    int fightWin_ = 0;
    SmallCard* playerCard_ = nullptr;
    SmallCard* opponentCard_ = nullptr;
    RollNumber* rewardRoll_ = nullptr;
    RollNumber* silverRoll_ = nullptr;
    ZTLabelTTF* introLabel_ = nullptr;
    ZTMenuItemImage* teamMenuItem_ = nullptr;
    ZTMenuItemImage* closeMenuItem_ = nullptr;
};
