#pragma once
// FightMan: the battle's act player. One process-wide object takes one act of
// the fight script at a time, animates it on the battle cards of the running
// scene, applies its HP changes, deaths, buff changes and drops, and tells the
// scene when the act is over so that the scene hands it the next one. It
// knows nothing of rounds, results or the scene's own widgets.
//
// Everything is built from engine actions on the cards and on short-lived
// effect sprites; the end of an act is the last step of a sequence on the
// acting card, so no timer of its own runs. Durations written "× s" are
// multiplied by KWUC gameSpeed (1.0, 0.8, 0.6 or 0.4) as read when the action
// is built.
//
// Besides the acts it serves the scenes with the battle art: preloading the
// sheets and animations, the animation delay cache (every battle animation at
// the chosen speed), the effect ids' cast and hit animations, the sound
// tables, the round frames, the hit numbers and drops, and the formation
// effect.
//
// The scene and the cards are held weakly: a scene or card that is gone is
// never called back.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/battle/FightScript.h"

class FightCard;
class FightMan;
class ZTAction;
class ZTActionInterval;
class ZTAnimate;
class ZTAnimation;
class ZTProgressTimer;
class ZTSprite;
class ZTSpriteFrame;

// What the battle scene answers; FightMan calls each only where the scene
// implements it.
class FightActEndReceiver {  // the act is over: the scene hands over the next one
public:
    virtual ~FightActEndReceiver() = default;
    virtual void endAction(FightMan* fightMan) = 0;
};
class FightDropReceiver {  // a dying opponent card dropped silver (drop_id) or a box
public:
    virtual ~FightDropReceiver() = default;
    virtual void addMoneyNum(const FightTarget& target) = 0;
    virtual void addBoxNum(const FightTarget& target) = 0;
};

// A team list of the battle: the cards of one side in script order.
using FightTeam = std::vector<FightCard*>;

// FightLabel: the outlined text node of "MISS" (an outline, then the label, at
// the node's origin).
class FightLabel : public ZTNodeRGBA {
    ZT_CLASS(FightLabel)

public:
    // colorValue: red in the lowest byte, then green, then blue.
    static FightLabel* labelWithString(const std::string& text, float fontSize, const std::string& fontName,
                                       std::uint32_t colorValue);
    virtual bool initWithString(const std::string& text, float fontSize, const std::string& fontName,
                                std::uint32_t colorValue);
    ZTNode* strLabel() const { return strLabel_; }

protected:
    ~FightLabel() override = default;

private:
    ZTNode* strLabel_ = nullptr;  // a child
};

class FightMan : public ZTObject {
    ZT_CLASS(FightMan)

public:
    static FightMan* sharedFightMan();

    // ---- The act replay -------------------------------------------------
    // Plays one act on the two teams of the scene; the scene's endAction
    // follows when it is over (at once for an act that is skipped or of an
    // unknown kind).
    void doAttack(const FightAct& act, const FightTeam& our, const FightTeam& monster, ZTLayer* layer);
    // The card at that index of the side named by the current act's zone.
    FightCard* getTargetCard(int index) const;
    // Applies one target entry: hurt reaction, death, buff removal, HP.
    void toAttackTarget(FightCard* actor, FightCard* target, const FightTarget& entry);
    void useNormalAttack(FightCard* actor);
    void useRangeAttack(FightCard* actor);
    void useSkillAttack(FightCard* actor);
    void useWeaponAttack(FightCard* actor);

    // Movement builders: each answers a new action for the card, not run.
    ZTActionInterval* actionAttack(FightCard* card);
    ZTActionInterval* actionAttack2(FightCard* card);
    ZTActionInterval* actionAttack3(FightCard* card);
    ZTActionInterval* actionAttack4(FightCard* card);
    ZTActionInterval* actionRepoint(FightCard* card);
    ZTActionInterval* actionHurt(FightCard* card, const std::string& oEffect, const std::string& mEffect, int mHP);
    ZTActionInterval* actionHurtSelf(FightCard* card);
    ZTActionInterval* actionWeaponHit(FightCard* card);
    ZTActionInterval* actionFlip1(FightCard* card);
    ZTActionInterval* actionFlip2(FightCard* card);
    ZTActionInterval* actionFlip3(FightCard* card);
    ZTActionInterval* actionFlipFront(FightCard* card);
    ZTActionInterval* actionLose(FightCard* card);

    // ---- Hit numbers and drops -----------------------------------------
    // Sets the card's HP, runs its bar from `from` to `to` percent and pops
    // the number of entry's hp (red, green or "MISS"; double for is_cri or
    // is_sk). An entry without a hit number (hasNumber false) only moves the bar.
    void showHPEffect(ZTProgressTimer* bar, const FightTarget& entry, bool hasNumber, FightCard* card, float from,
                      float to, int hp);
    // The drop of a dying opponent card: silver or a box into the scene's counters.
    void showDropEffect(FightCard* card, const FightTarget& entry);
    // Where a number stands from its card, from two random draws: x from -18
    // to 25 and y from -15 to 38, whole points, worked in double precision and
    // cut toward zero.
    static CGPoint hitNumberOffset(std::uint32_t r, std::uint32_t q);

    // ---- Battle art, sounds and timing ---------------------------------
    // Records the screen size and preloads the battle art: 0 from the normal
    // and PvP scene, 1 from the multi-stage scene, any other value the common
    // rows only.
    void loadFightSprite(int variant);
    // The frame delay to set on the animation now: its first-seen base delay
    // (kept in KWUC gameAniDict) × gameSpeed; the animation's delay is reset
    // to the base first.
    float animationDelayPerUnit(ZTAnimation* animation, const std::string& name);
    // An animate action of the named cached animation, its delay set through
    // the cache; an action without an animation (no time, shows nothing) when
    // the name is not cached.
    ZTAnimate* animateWithName(const std::string& name);
    // The cast animation "PostEffect<effect>" (1 to 11) and the hit animation
    // "RecEffect<effect>" (1 to 14); outside the ranges an empty animate.
    ZTAnimate* genPostEffect(const FightAct& act);
    ZTAnimate* genRecEffect(const FightTarget& target);
    void attackSoundEffect(const std::string& effect, const std::string& mEffect);
    void hitSoundEffect(const std::string& effect, const std::string& mEffect);
    void hurtSoundEffect(const std::string& effect, const std::string& mEffect);
    // "BigRound_1_3", "BigRound_2_3", else "BigRound_3_3".
    ZTSpriteFrame* getRoundFrame(int stage);
    // "SmallRound_<n+1>_30" for 0 to 28, else "SmallRound_30_30".
    ZTSpriteFrame* getFightValueFrame(int round);

    // ---- Formation effect ----------------------------------------------
    // Announces a side's formation (side 0 ours, else the opponent's) with its
    // animation, the rising text and the buff flash; an id below 1 does nothing.
    void playZhenfa(int side, int zhenfa, const std::string& effect, ZTLayer* layer);

    CGSize myWinSize() const { return myWinSize_; }
    float resetWinSizeHeight() const { return resetWinSizeHeight_; }
    ZTLayer* parentLayer() const { return parentLayer_.get(); }

protected:
    ~FightMan() override = default;

private:
    // An "empty.png" sprite at the point on the scene layer that plays the
    // action and then removes itself.
    ZTSprite* addEffectSprite(CGPoint point, ZTAction* play);

    CGSize myWinSize_{};
    float resetWinSizeHeight_ = 0;
    ZTWeak<ZTLayer> parentLayer_;
    std::vector<ZTWeak<FightCard>> fightOurTeam_;
    std::vector<ZTWeak<FightCard>> fightMonsterTeam_;
    FightAct fightActDict_;
};
