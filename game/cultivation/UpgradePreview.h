#pragma once
// UpgradePreview: the level-up screen's preview, worked out on the device
// before anything is sent: the level the master reaches by eating the chosen
// cards, its hit points and attack before and after, the experience bar's
// progress before and after, and the timing of the level-up sequence.
//
// All arithmetic runs in single precision with truncation toward zero where a
// whole number is kept, as the server's own figures are made. Every value of
// the master record is read as a whole number (a stored 2.7 counts as 2).
//
// A level whose span of experience is 0 (a card at its maximum level, whose
// next level is its own, or a level table with two equal thresholds) counts
// as full: its progress is 100 per cent, never a division by zero.

#include <functional>

#include <nlohmann/json_fwd.hpp>

// The level table of one experience type.
struct UpgradeLevelTable {
    // The cumulative experience of a level; 0 for a level without a row.
    std::function<int(int level)> expByLevel;
    // The highest level whose threshold lies strictly below the experience; 0 when none does.
    std::function<int(int exp)> levelByExp;
};

struct UpgradePreview {
    int curLevel = 0;
    int expType = 0;
    int maxLevel = 0;
    int curLevelExp = 0;       // the master's total experience
    int getLevelExp = 0;       // the total after eating
    int maxLevelNeedExp = 0;   // still missing to the maximum level (never below 0)
    int nextLevel = 0;
    int nextLevelExp = 0;
    int getLevel = 0;          // the level after eating (at most maxLevel)
    int curHP = 0, curAP = 0, afterHP = 0, afterAP = 0;
    float realGetLevelExp = 0;
    float getLevelPercentage = 0;        // the after bar (may pass 100)
    float nextLevelPercentage = 0;       // the current progress
    float afterNextLevelPercentage = 0;  // where the bar ends after the sequence
    float percentageFrom = 0;            // where the bar's last step starts
    int needGold = 0;

    // The preview of the master eating cards worth getExp experience for needGold silver.
    static UpgradePreview count(const nlohmann::json& master, float getExp, int needGold,
                                const UpgradeLevelTable& table);
};

// The timing of the level-up sequence: one bar fill per level gained (at
// least one), each 0.5 s, the numbers rolling as long, at most 3.0 s; when
// the fills would take longer the bar fills only 3 times.
struct UpgradeSequencePlan {
    int levels = 1;
    float endExpActionTime = 0.5f;
    int fills = 1;

    static UpgradeSequencePlan of(int curLevel, int getLevel);
};
