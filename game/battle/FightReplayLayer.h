#pragma once
// FightReplayLayer: a fight script played on battle cards with nothing else
// around it: no request, no stage background, no speed button, no result
// screen. Both teams stand at their battle slots face up from the start, the
// opening is the formation of the side that won the masters' duel, then the
// rounds and acts run one after the other through FightMan, as the battle
// scenes step them: the round counter shows each act's round, an empty round
// is skipped, an empty fight ends at once, and drops raise the box and silver
// counters. The end is marked by a label ("win" or "lose", from the script's
// result) and the victory or defeat animation; the layer stays.
//
// It is the headless replay of the client (`kwomb --fight`), of the tests and
// of the benchmarks, and the stepping, the slots and the counters that the
// battle scenes share: a scene builds on it (initScene) with teams and a
// script of its own, and overrides the opening (startFight) and the end
// (endFight).
//
// The cards are children of the layer and live as long as it; the team lists
// do not own them. Times written "× s" are multiplied by KWUC gameSpeed as it
// is when the step starts. Main thread only.

#include <cstddef>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightScript.h"

class FightCard;
class ZTLabelTTF;
class ZTMenu;
class ZTMenuItemImage;
class ZTObject;
class ZTScene;
class ZTSprite;

// Where a battle card stands: the slot of its 1-based place in its team list
// on our side (below the centre) or the opponent's (above), for a window of
// `win` points. Places 1 to 6 have a slot; any other none.
std::optional<CGPoint> fightSlot(int order, bool ours, CGSize win);

class FightReplayLayer : public ZTLayer, public FightActEndReceiver, public FightDropReceiver {
    ZT_CLASS(FightReplayLayer)

public:
    // Every card stands at this scale.
    static constexpr float kCardScale = 0.63f;
    // From the formation's start to the first act (× s): its text has gone.
    static constexpr float kFormationSeconds = 2.4f;
    // From the start to the first act when no formation plays (× s).
    static constexpr float kNoFormationSeconds = 0.3f;
    // The victory animation follows the end after this (× s) and 0.5 s more;
    // the defeat animation after 0.5 s.
    static constexpr float kWinDelay = 1.2f;
    static constexpr float kEndAnimationDelay = 0.5f;

    // A new scene holding a new replay of the script on our team's card
    // records (line-up order).
    static ZTScene* sceneWithScript(const FightScript& script, const nlohmann::json& ourTeam);
    // The layer alone (autoreleased).
    static FightReplayLayer* layerWithScript(const FightScript& script, const nlohmann::json& ourTeam);

    // The card records of a team of system card ids from the game database,
    // at level 1, the first one the master (f_is_master "1"); an id the
    // database lacks gives the fallback card.
    static nlohmann::json teamOfCardIds(const std::vector<int>& ids);

    using ZTLayer::init;
    // Fits the script to our team (FightScript::fitTeams), preloads the
    // battle art and builds the counters and both teams at their slots, with
    // the script's HP. The replay starts when the layer enters the stage.
    bool init(const FightScript& script, const nlohmann::json& ourTeam);

    void onEnter() override;

    // The opening: the formation by the duel's outcome ("general_pk" 1 ours,
    // 2 the opponent's), then the rounds. Once per layer.
    virtual void startFight();
    // Hands the next act to FightMan, or ends the fight when none is left.
    void runFight();
    // The act is over: the next one.
    void endAction(FightMan* fightMan) override;
    // The end: counters and flags, KWUC lastFightDict, the result label and animation.
    virtual void endFight();
    // A dying opponent card dropped silver (its drop_id) or a box.
    void addMoneyNum(const FightTarget& target) override;
    void addBoxNum(const FightTarget& target) override;

    // The battle scenes' speed button: built from KWUC gameSpeed at (25, 15);
    // a tap goes to the next of the four speeds, or back to the first with
    // the fading refusal of a speed the player may not have yet.
    void getGameSpeedMode();
    void setGameSpeedMode(ZTObject* sender);
    // The auto-fight switch at (286, 15) (none in PvP, where the flag goes
    // off); a tap toggles KWUC gameAutoFight, or is refused below VIP 3 and
    // level 40.
    void getGameAutoFight();
    void setGameAutoFight(ZTObject* sender);
    int gameSpeedMode() const { return gameSpeedMode_; }
    ZTMenuItemImage* fightSpeed() const { return fightSpeed_; }
    ZTMenuItemImage* autoFight() const { return autoFight_; }

    const FightScript& script() const { return script_; }
    const FightTeam& ourTeam() const { return ourTeam_; }
    const FightTeam& monsterTeam() const { return monsterTeam_; }
    bool isDoFight() const { return isDoFight_; }
    // The end was reached; won: the script's result is a win.
    bool isEnded() const { return isEnded_; }
    bool won() const { return script_.win; }
    int mainRound() const { return mainRound_; }
    int allRounds() const { return allRounds_; }
    int mainAct() const { return mainAct_; }
    int allActs() const { return allActs_; }
    // Acts handed to FightMan so far.
    std::size_t actsHanded() const { return actsHanded_; }
    int boxNum() const { return boxNum_; }
    int moneyNum() const { return moneyNum_; }
    ZTLabelTTF* boxLabel() const { return boxLabel_; }
    ZTLabelTTF* moneyLabel() const { return moneyLabel_; }
    ZTSprite* fightLabel2() const { return fightLabel_2_; }
    ZTSprite* fightLabelValue() const { return fightLabel_value_; }
    // "win" or "lose" once the fight has ended, else null.
    ZTLabelTTF* resultLabel() const { return resultLabel_; }

protected:
    ~FightReplayLayer() override = default;

    // For a battle scene that builds its own teams and gets its script later:
    // the battle art of the variant preloaded (FightMan::loadFightSprite), the backdrop and the counters built; no team,
    // no script.
    bool initScene(int artVariant = 0);
    // The script the rounds step through, fitted to our team list as it stands.
    void setScript(const FightScript& script);
    // The lists the rounds play on; a scene fills them with cards that are
    // its children.
    FightTeam& ourTeamList() { return ourTeam_; }
    FightTeam& monsterTeamList() { return monsterTeam_; }
    CGSize winSize() const { return myWinSize_; }
    // The replay runs: an act's end steps on only while it does.
    void setDoFight(bool doFight) { isDoFight_ = doFight; }
    // The end's common part: the four counters 0, the replay stopped and
    // ended, the round caption shown, the script's reply kept as KWUC
    // lastFightDict. False (nothing done) when the fight had already ended.
    bool finishRounds();
    // Counters 0, then the stepping from the first act (of a new stage too:
    // the fight counts as not ended again).
    void beginRounds();
    // A frame that rises from (x, 26) to (x, 56) and fades out over 1.8 s.
    void showRefusal(const char* frame, float x);
    // Takes away a button's menu (the button may be the one being tapped).
    static void replaceMenu(ZTMenu* menu);

private:
    void initCounters();
    void initTeam(bool ours, const nlohmann::json& records);
    // One step of runFight: an act handed over, or the end.
    void stepOnce();
    void playEndAnimation(const char* frame, const char* animation, bool won);

    FightScript script_;
    CGSize myWinSize_{};
    FightTeam ourTeam_;
    FightTeam monsterTeam_;
    bool isDoFight_ = false;
    bool isStarted_ = false;
    bool isEnded_ = false;
    int mainRound_ = 0, allRounds_ = 0, mainAct_ = 0, allActs_ = 0;
    std::size_t actsHanded_ = 0;
    // runFight is running; an act's end that arrives meanwhile (an act that
    // ends at once) is taken by that loop rather than by a nested call.
    bool isStepping_ = false;
    bool stepAgain_ = false;
    int boxNum_ = 0, moneyNum_ = 0;
    int gameSpeedMode_ = 0;
    // Children of the layer.
    ZTLabelTTF* boxLabel_ = nullptr;
    ZTLabelTTF* moneyLabel_ = nullptr;
    ZTSprite* fightLabel_2_ = nullptr;
    ZTSprite* fightLabel_value_ = nullptr;
    ZTLabelTTF* resultLabel_ = nullptr;
    ZTMenu* fightSpeedMenu_ = nullptr;
    ZTMenuItemImage* fightSpeed_ = nullptr;
    ZTMenu* autoFightMenu_ = nullptr;
    ZTMenuItemImage* autoFight_ = nullptr;
};
