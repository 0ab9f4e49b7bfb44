// FightMan's battle art: preloading the battle's sheets and animations, the
// delay cache that scales every battle animation to the playback speed, the
// effect ids' cast and hit animations, the sound tables and the round frames.

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"

namespace {

// One preload row: when the check frame is missing, the sheet and then the
// animation lists are added.
struct SpriteRow {
    // Common rows load for any variant, NormalOnly rows just for variant 0 and MultiStageOnly rows
    // just for variant 1. Another variant value gets the Common rows alone.
    enum Only { Common, NormalOnly, MultiStageOnly };
    // Stands for the whole row: once this frame is in the sprite frame cache, neither the sheet
    // nor the animation lists are added again. It therefore has to be a frame that loading the row
    // brings in, or the row is reloaded on each call.
    const char* checkFrame;
    const char* sheet;
    std::vector<const char*> animations;
    Only only = Common;
};

const std::vector<SpriteRow>& spriteRows() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<SpriteRow> rows = {
        {"FightStartFrame01", "FightAniSprite_FightStartAniSheet.plist", {"FightStart.plist"}},
        {"FightLose_01", "FightEndSprite_EffectSheet.plist", {"FightLose.plist", "FightWin.plist"}},
        {"FightGoOn", "FightSprite_FightSheet.plist", {"FightIsSk.plist"}},
        {"GetBox_01", "GetSomthingSprite_EffectSheet.plist", {"GetMoney.plist", "GetBox.plist"}},
        {"Buff_7_01",
         "BuffSprite_EffectSheet.plist",
         {"buff7.plist", "buff8.plist", "buff9.plist", "buff12.plist", "buff13.plist", "buff14.plist", "buff15.plist",
          "buff16.plist", "buff17.plist", "buff18.plist", "buffdie.plist"}},
        {"AttackFrame_00000", "AttackSprite_AttackSheet.plist", {"Attack1.plist"}},
        {"PostEffect1_01",
         "PostEffect1-8Sprite_EffectSheet.plist",
         {"PostEffect1.plist", "PostEffect2.plist", "PostEffect3.plist", "PostEffect4.plist", "PostEffect5.plist",
          "PostEffect6.plist", "PostEffect7.plist", "PostEffect8.plist"}},
        {"PostEffect9_01",
         "PostEffect9-11Sprite_EffectSheet.plist",
         {"PostEffect9.plist", "PostEffect10.plist", "PostEffect11.plist"}},
        {"RecEffect1_01",
         "RecEffect1-3Sprite_EffectSheet.plist",
         {"RecEffect1.plist", "RecEffect2.plist", "RecEffect3.plist"}},
        {"RecEffect4_01",
         "RecEffect4-11Sprite_EffectSheet.plist",
         {"RecEffect4.plist", "RecEffect5.plist", "RecEffect6.plist", "RecEffect7.plist", "RecEffect8.plist",
          "RecEffect9.plist", "RecEffect10.plist", "RecEffect11.plist"}},
        {"RecEffect12_01", "RecEffect12-13Sprite_EffectSheet.plist", {"RecEffect12.plist", "RecEffect13.plist"}},
        {"RecEffect14_01", "RecEffect14Sprite_EffectSheet.plist", {"RecEffect14.plist"}},
        {"suduxian0001", "SuduxianSprite_EffectSheet.plist", {"suduxian.plist"}},
        {"guangxiao0032", "GuangxiaoSprite_EffectSheet.plist", {"guangxiao.plist"}},
        {"fabaotaiji0002", "TaijiSprite_EffectSheet.plist", {"taiji.plist"}},
        {"PVPAddBufEffect_01", "PVPAddBufEffectSprite_EffectSheet.plist", {"PVPAddBufEffect.plist"}},
        {"PVPChallenge_01", "PVPChallengeSprite_EffectSheet.plist", {"PVPChallenge.plist"}, SpriteRow::NormalOnly},
        {"PVPCardFirstEffect_01",
         "PVPCardFirstEffectSprite_EffectSheet.plist",
         {"PVPCardFirstEffect.plist", "PVPCardLastEffect.plist"},
         SpriteRow::NormalOnly},
        {"PVPAtomEffect_01", "PVPAtomEffectSprite_EffectSheet.plist", {"PVPAtomEffect.plist"}, SpriteRow::NormalOnly},
        {"Round1-3_01",
         "RoundSprite_RoundSheet.plist",
         {"Round01.plist", "Round02.plist", "Round03.plist"},
         SpriteRow::MultiStageOnly},
    };
    return rows;
}

// The whole text as a decimal integer, or -1.
int effectNumber(std::string_view text) {
    // Parses "7" to 7. Empty text, "7a" and numbers too large for an int give -1. A minus sign is
    // accepted, so "-5" gives -5; callers must reject everything below their lowest id, not just
    // -1.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is not a digit, so the end pointer must
    // be compared too, or "7a" would pass as 7.
    if (error != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

// An animate that lasts no time and shows nothing: over an animation without frames.
ZTAnimate* emptyAnimate() { return ZTAnimate::actionWithAnimation(ZTAnimation::animation()); }

using SoundOp = void (SoundController::*)();

struct SoundRow {
    // Compared as text, not as a number: "07" does not match "7".
    const char* effect;
    std::vector<const char*> mEffects;  // any of these
    SoundOp sound;                      // null: silent
};

// The first row matching (effect, mEffect), or null.
const SoundRow* findSound(const std::vector<SoundRow>& table, const std::string& effect, const std::string& mEffect) {
    // A row whose effect matches but whose mEffects do not is passed over, and the search goes on.
    // In the attack table, ("3", "9") passes the "3" row that lists "4" and ends at the later "3"
    // row that lists "9".
    for (const SoundRow& row : table) {
        if (effect != row.effect) continue;
        for (const char* m : row.mEffects)
            if (mEffect == m) return &row;
    }
    return nullptr;
}

void playSound(const SoundRow* row) {
    // Two cases are silent here: no row was found, or the row was found with a null sound.
    // hurtSoundEffect needs to tell them apart and so checks the row itself first.
    if (row && row->sound) (SoundController::sharedSoundController()->*(row->sound))();
}

}  // namespace

void FightMan::loadFightSprite(int variant) {
    myWinSize_ = ZTDirector::sharedDirector()->winSize();
    // A 568-point-high screen: the height as printed decides, as the layouts do.
    char height[64];
    std::snprintf(height, sizeof height, "%f", static_cast<double>(myWinSize_.height));
    // With six decimals printed, a height of 568 gives exactly this text and an offset of 45; a
    // height of 667 gives 0.
    resetWinSizeHeight_ = std::string_view(height) == "568.000000" ? 45.0f : 0.0f;

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    for (const SpriteRow& row : spriteRows()) {
        if (row.only == SpriteRow::NormalOnly && variant != 0) continue;
        if (row.only == SpriteRow::MultiStageOnly && variant != 1) continue;
        // Makes repeated calls cheap, and lets a later call with another variant add just the rows
        // still missing.
        if (frames->checkSpriteFrameByName(row.checkFrame)) continue;
        frames->addSpriteFramesWithFile(row.sheet);
        for (const char* list : row.animations) animations->addAnimationsWithFile(list);
    }
}

// Returns the delay to use now: the unscaled delay times the game speed. The unscaled delay is
// remembered by name in gameAniDict, because animateWithName writes the scaled result back into
// the animation. With a delay of 0.1 and speed 0.5, the first call stores "0.100000" and returns
// 0.05; the next call starts again from 0.1, not from 0.05, so the scaling never piles up.
float FightMan::animationDelayPerUnit(ZTAnimation* animation, const std::string& name) {
    if (!animation) return 0;
    KWUC* state = KWUC::sharedKWUC();
    float base = animation->delayPerUnit();
    bool known = false;
    const nlohmann::json& cache = state->gameAniDict();
    // An entry that is not a string counts as absent and is overwritten below, as is text that
    // does not parse completely as a number.
    if (const auto it = cache.find(name); it != cache.end() && it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        float stored = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stored);
        if (error == std::errc() && end == text.data() + text.size()) {
            base = stored;
            known = true;
        }
    }
    if (known) {
        // Undoes an earlier scaling; animateWithName then sets the newly scaled delay over it.
        animation->setDelayPerUnit(base);
    } else {
        // The dictionary is read through a const reference, so the new entry goes into a copy that
        // is handed back through the setter.
        nlohmann::json updated = cache;
        char text[64];
        // Keeps six decimals, so later calls may work from a slightly rounded delay: 0.0333333 is
        // stored as "0.033333".
        std::snprintf(text, sizeof text, "%f", static_cast<double>(base));
        updated[name] = std::string(text);
        state->setGameAniDict(std::move(updated));
    }
    // The factor multiplies a delay, so a larger gameSpeed makes the animation slower. It is read
    // on each call and never stored, so a changed speed applies to the next animate requested.
    return base * state->gameSpeed();
}

ZTAnimate* FightMan::animateWithName(const std::string& name) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    // An unknown name yields the empty animate, not null.
    if (!animation) return emptyAnimate();
    // Done before the animate is built, so that it is made from an animation already at the
    // current speed.
    animation->setDelayPerUnit(animationDelayPerUnit(animation, name));
    return ZTAnimate::actionWithAnimation(animation);
}

ZTAnimate* FightMan::genPostEffect(const FightAct& act) {
    const int n = effectNumber(act.effect);
    // The range matches the PostEffect lists in the preload rows, so extending it needs new rows
    // there. "0", "12" and non-numeric ids show nothing.
    if (n < 1 || n > 11) return emptyAnimate();
    // The name is rebuilt from the parsed number, so an id of "07" still finds PostEffect7.
    return animateWithName("PostEffect" + std::to_string(n));
}

ZTAnimate* FightMan::genRecEffect(const FightTarget& target) {
    const int n = effectNumber(target.effect);
    // Same scheme as genPostEffect, but the preload rows hold RecEffect lists 1 to 14.
    if (n < 1 || n > 14) return emptyAnimate();
    return animateWithName("RecEffect" + std::to_string(n));
}

void FightMan::attackSoundEffect(const std::string& effect, const std::string& mEffect) {
    // No pair occurs twice, so row order does not matter here. A pair in no row, such as ("0",
    // "0"), is silent.
    static const std::vector<SoundRow> table = {
        {"2", {"1"}, &SoundController::skillEffect01},
        {"1", {"0"}, &SoundController::skillEffect02},
        {"4", {"0"}, &SoundController::skillEffect03},
        {"5", {"0"}, &SoundController::skillEffect04},
        {"6", {"0"}, &SoundController::skillEffect05},
        {"7", {"0"}, &SoundController::skillEffect06},
        {"8", {"0"}, &SoundController::skillEffect07},
        {"0", {"2"}, &SoundController::skillEffect08},
        {"0", {"3"}, &SoundController::skillEffect09},
        {"3", {"4"}, &SoundController::skillEffect10},
        {"10", {"5"}, &SoundController::skillEffect11},
        {"0", {"6"}, &SoundController::skillEffect12},
        {"3", {"7", "8", "9", "10"}, &SoundController::skillLaser},
        {"9", {"0"}, &SoundController::skillEffect16},
        {"2", {"11", "12", "13"}, &SoundController::skillEffect18},
        {"11", {"14"}, &SoundController::weaponHit},
    };
    playSound(findSound(table, effect, mEffect));
}

void FightMan::hitSoundEffect(const std::string& effect, const std::string& mEffect) {
    // The four pairs that share skillLaser in the attack table each get their own sound here;
    // every other pair is silent.
    static const std::vector<SoundRow> table = {
        {"3", {"7"}, &SoundController::skillEffect13},
        {"3", {"8"}, &SoundController::skillEffect14},
        {"3", {"9"}, &SoundController::skillEffect15},
        {"3", {"10"}, &SoundController::skillEffect17},
    };
    playSound(findSound(table, effect, mEffect));
}

void FightMan::hurtSoundEffect(const std::string& effect, const std::string& mEffect) {
    // First match wins; a pair in no row plays the plain hit.
    static const std::vector<SoundRow> table = {
        {"9", {"0"}, nullptr},
        {"3", {"7", "8", "9", "10"}, nullptr},
        {"10", {"5"}, &SoundController::hit2},
        {"0", {"3", "6"}, &SoundController::hit3},
        {"3", {"4"}, &SoundController::hit3},
    };
    const SoundRow* row = findSound(table, effect, mEffect);
    // Tests the row, not its sound. The rows with a null sound are there to suppress the plain
    // hit: ("9", "0") finds its row and stays silent, and deleting that row would make it play
    // hit().
    if (row) {
        playSound(row);
    } else {
        SoundController::sharedSoundController()->hit();
    }
}

ZTSpriteFrame* FightMan::getRoundFrame(int stage) {
    // The stage counts from 0. Any value other than 0 or 1, negative ones included, shows the
    // third frame.
    const char* name = stage == 0 ? "BigRound_1_3" : stage == 1 ? "BigRound_2_3" : "BigRound_3_3";
    return ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
}

ZTSpriteFrame* FightMan::getFightValueFrame(int round) {
    // The round counts from 0 while the frames count from 1: round 0 shows 1 and round 28 shows
    // 29. Round 29, anything later and any negative value show 30, so the name stays within 1 to
    // 30.
    const int shown = round >= 0 && round <= 28 ? round + 1 : 30;
    return ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(fmt::format("SmallRound_{}_30", shown));
}
