#pragma once
// FightLayer: the battle scene of normal stages (game mode 0) and of fights
// against another player (mode 4). Built by the line-up once the stage
// background is ready, or by the login when a fight that a restart cut off is
// to be resumed, it asks the server for the fight ("fight/do", "pk/do", or
// the tutorial's "teacher/win" / "teacher/lose") or takes the stored copy,
// stores a new fight for a resume, plays the opening (the two masters rise,
// flip and clash, the duel's winner shows its formation, the teams take
// their slots), steps the acts of the rounds through FightMan (the stepping
// of FightReplayLayer), and ends with the victory or defeat animation and
// the result screen in place of its scene.
//
// Around the cards it shows the stage background, the box and silver
// counters, the round counter, the playback speed button (four speeds, the
// faster ones by level or VIP) and, outside PvP, the auto-fight switch that
// the result screen reads.
//
// A reply without a script goes back, through a fresh root scene, to the
// list the fight came from (but not when the login has ended: its alert
// leads to the login scene); a failed request shows the network alert, whose
// closing goes to a fresh root scene. The cards are children of the layer;
// the team and slave lists and the master pointers do not own them. Times
// written "× s" are multiplied by KWUC gameSpeed as it is when the step is
// built. Main thread only.

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/math/ZTGeometry.h"
#include "game/battle/FightReplayLayer.h"
#include "game/battle/FightScript.h"
#include "game/foundation/ui/FoundationUI.h"

class FightCard;
class ZTMenu;
class ZTMenuItemImage;
class ZTNode;
class ZTObject;
class ZTScene;

class FightLayer : public FightReplayLayer, public ZTAlertCommander {
    ZT_CLASS(FightLayer)

public:
    // The network alert of a failed request.
    static constexpr const char* kNetworkAlert = "网络错误，请稍后重试";
    // From the clash to the line-up step (× s): after the loser's shake and
    // the winner's formation, after the loser's shake alone, without a duel.
    static constexpr float kFormationLineUp = 3.6f;
    static constexpr float kLoserLineUp = 1.7f;
    static constexpr float kNoDuelLineUp = 0.3f;
    // From the clash to the winner's formation (× s).
    static constexpr float kFormationDelay = 1.2f;
    // From the line-up step to the masks and flips, and to the rounds (× s).
    static constexpr float kFlipDelay = 0.7f;
    static constexpr float kRoundsDelay = 1.9f;
    // The end animation stays this long before the result screen (s).
    static constexpr float kEndAnimationStay = 1.8f;

    // A new scene holding a new battle scene (autoreleased).
    static ZTScene* scene();

    using FightReplayLayer::init;
    // Builds the scene and starts the request, or the resume when KWUC
    // fightFinished is 0.
    bool init() override;

    void onEnter() override;

    // The fight request of the mode: requestPvpData in mode 4, else requestPveData.
    void requestFightData();
    void requestPveData();
    void requestPvpData();
    // The resume of the stored unfinished fight (at most twice; the third
    // attempt goes to the result at once).
    void checkFightFinished();
    // The script of the reply, or null when CryptMan dealt with the reply.
    void requestFinished(const nlohmann::json& payload);
    // The request failed; its alert is up.
    void requestFailed();
    // The network alert was closed: the list of the mode on a fresh root scene.
    void zTAClose(ZTAlert* alert) override;

    // The end of a battle scene's fight: the victory or defeat animation
    // above the layer, then the layer gone and the result screen of the mode
    // (the PvP one in mode 4) in place of the running scene.
    static void playEnd(ZTLayer* layer, bool won);
    // Leaves for a fresh root scene showing the list the fight came from.
    static void backToList();
    // The same for a reply that brought no fight: the alert that is up (the
    // server's message) goes with the player onto the new scene, and a reply
    // that had none (a payload that is no fight) shows the alert's own text
    // there, so that a refused fight always says why.
    static void refusedBackToList();
    // The stored unfinished fight of a resume: its reply, its script and
    // whether this attempt replays it (the first two; the count is stored) or
    // ends it at once (the third: the fight is marked finished, the count
    // back to 0). None when nothing is stored to replay: the fight is then
    // marked finished and, once the layer runs, a fresh root scene shows home.
    struct StoredFight {
        nlohmann::json dict;
        FightScript script;
        bool replay = false;
    };
    static std::optional<StoredFight> takeStoredFight(ZTNode* layer);

    // Our team from KWUC teamArr, face down, waiting below the screen.
    void initOurTeam();
    // The opponent's team from the script's "monster" list, waiting above it.
    void initMonsterTeam();
    // The opening; nothing while the replay runs or without a script.
    void startFight() override;
    // The end: the result kept, the victory or defeat animation, the result screen.
    void endFight() override;

    // The script being played (empty before the reply and once the end
    // animation is scheduled).
    const nlohmann::json& dataDict() const { return dataDict_; }
    void setDataDict(nlohmann::json dict) { dataDict_ = std::move(dict); }

    float resetWinSizeHeight() const { return resetWinSizeHeight_; }
    ZTNode* sceneBG() const { return sceneBG_; }
    const FightTeam& ourSlaveCard() const { return ourSlaveCard_; }
    const FightTeam& monsterSlaveCard() const { return monsterSlaveCard_; }
    FightCard* selfMasterCard() const { return selfMasterCard_; }
    FightCard* monsterMasterCard() const { return monsterMasterCard_; }

protected:
    ~FightLayer() override;

private:
    // The list the fight came from, by mode (the way back after a refused request).
    static const char* listOfMode();
    // backToList, and with sayWhy refusedBackToList.
    static void leaveForList(bool sayWhy);
    // Builds one side: the cards of `entries` in `team`, the masters and
    // slaves waiting off the screen.
    void initTeam(bool ours, const nlohmann::json& entries);
    // Steps of the opening.
    void challengeStep();
    void flipStep();
    void clashStep();
    void lineUpStep();
    void roundsStart();
    // Runs the block on the layer after the seconds.
    void after(float seconds, std::function<void()> block);

    nlohmann::json dataDict_ = nlohmann::json::object();
    float resetWinSizeHeight_ = 0;
    // Children of the layer.
    ZTNode* sceneBG_ = nullptr;
    // Cards of the team lists (children of the layer).
    FightTeam ourSlaveCard_;
    FightTeam monsterSlaveCard_;
    FightCard* selfMasterCard_ = nullptr;
    FightCard* monsterMasterCard_ = nullptr;
};
