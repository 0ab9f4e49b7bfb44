/*
 * Works out the figures of a level-up from the master's record and a level table, without changing
 * either. UpgradePreview::count reads the record, finds the level reached, and derives from it the
 * figures and the bar's percentages; UpgradeSequencePlan::of turns the two levels into a duration
 * and a number of bar fills.
 */
#include "game/cultivation/UpgradePreview.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTFigures.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"

namespace {

// A master that is not an object reads as 0 in every field.
int upgradeIntOf(const nlohmann::json& record, const char* key) {
    return record.is_object() ? ztJsonInt(ztJsonMember(record, key)) : 0;
}

// Progress through a level's span in per cent; an empty span is full.
float upgradePercent(float progress, int span) {
    if (span <= 0) return 100.0f;
    return progress / static_cast<float>(span) * 100.0f;
}

}  // namespace

// Example: levels 5 to 8 start at 100, 200, 400 and 700, with a higher maximum. A level 5 master
// with 150 experience eats 350 and has 500, which is level 7. The bar stood at 50 per cent, the
// after bar shows 400 per cent of level 5's span, and the sequence ends at (500 - 400) / 300,
// about 33 per cent.
UpgradePreview UpgradePreview::count(const nlohmann::json& master, float getExp, int needGold,
                                     const UpgradeLevelTable& table) {
    UpgradePreview p;
    p.needGold = needGold;
    p.curLevel = upgradeIntOf(master, "f_card_level");
    p.expType = upgradeIntOf(master, "f_exp_type");
    p.maxLevel = upgradeIntOf(master, "f_max_level");
    p.curLevelExp = upgradeIntOf(master, "f_exp");
    const int hpBase = upgradeIntOf(master, "f_hp_base");
    const int hpA = upgradeIntOf(master, "f_hp_ratio_a");
    const int hpB = upgradeIntOf(master, "f_hp_ratio_b");
    const int apBase = upgradeIntOf(master, "f_ap_base");
    const int apA = upgradeIntOf(master, "f_ap_ratio_a");
    const int apB = upgradeIntOf(master, "f_ap_ratio_b");

    auto expOf = [&table](int level) { return table.expByLevel ? table.expByLevel(level) : 0; };
    const float curExp = static_cast<float>(p.curLevelExp);
    p.getLevelExp = ztTruncatedInt(getExp + curExp);
    // Differences and the next level in 64 bits: the figures of a card at the
    // largest level the server may send stop at the int's limit.
    p.maxLevelNeedExp = std::max(0, ztSaturatedInt(std::int64_t{expOf(p.maxLevel)} - p.curLevelExp));
    // At the maximum level the next level is the level itself, so the span below is 0 and
    // upgradePercent answers 100.
    p.nextLevel = ztSaturatedInt(std::min<std::int64_t>(std::int64_t{p.curLevel} + 1, p.maxLevel));
    // The threshold must lie strictly below the total: exactly 200 in the example above still
    // counts as level 5.
    p.getLevel = table.levelByExp ? table.levelByExp(p.getLevelExp) : 0;
    const bool reachesMax = p.getLevel >= p.maxLevel;
    if (reachesMax) p.getLevel = p.maxLevel;

    p.curHP = SqlMan::figureAtLevel(hpBase, hpA, hpB, p.curLevel);
    p.curAP = SqlMan::figureAtLevel(apBase, apA, apB, p.curLevel);
    p.afterHP = SqlMan::figureAtLevel(hpBase, hpA, hpB, p.getLevel);
    p.afterAP = SqlMan::figureAtLevel(apBase, apA, apB, p.getLevel);

    const int curStart = expOf(p.curLevel);
    p.nextLevelExp = expOf(p.nextLevel);
    const int span = ztSaturatedInt(std::int64_t{p.nextLevelExp} - curStart);
    const float progress = curExp - static_cast<float>(curStart);
    p.realGetLevelExp = progress + getExp;
    p.getLevelPercentage = upgradePercent(p.realGetLevelExp, span);
    p.nextLevelPercentage = upgradePercent(progress, span);
    p.percentageFrom = p.nextLevelPercentage;
    if (reachesMax) {
        p.afterNextLevelPercentage = 0;
    } else if (p.getLevel <= p.curLevel) {
        // No level gained: the bar grows on within the same span.
        p.afterNextLevelPercentage = p.getLevelPercentage;
    } else {
        // The level reached is below the maximum here, so adding 1 cannot overflow.
        const int getStart = expOf(p.getLevel);
        p.afterNextLevelPercentage = upgradePercent((curExp + getExp) - static_cast<float>(getStart),
                                                    ztSaturatedInt(std::int64_t{expOf(p.getLevel + 1)} - getStart));
        // The last fill belongs to a new level and so starts from an empty bar.
        p.percentageFrom = 0;
    }
    return p;
}

UpgradeSequencePlan UpgradeSequencePlan::of(int curLevel, int getLevel) {
    UpgradeSequencePlan plan;
    // 5 to 7 gives 2 levels, 1.0 s and 2 fills; 5 to 12 gives 7 levels, cut to 3.0 s and 3 fills.
    // Six levels take exactly 3.0 s and keep their 6 fills.
    plan.levels = std::max(1, ztSaturatedInt(std::int64_t{getLevel} - curLevel));
    const float wanted = static_cast<float>(plan.levels) * 0.5f;
    plan.endExpActionTime = std::min(wanted, 3.0f);
    plan.fills = wanted > 3.0f ? 3 : plan.levels;
    return plan;
}
