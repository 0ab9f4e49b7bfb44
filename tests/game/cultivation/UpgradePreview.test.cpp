// The level-up preview as a table of masters and eaten experience against a
// small level table, and the timing of the level-up sequence.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/cultivation/UpgradePreview.h"

namespace {

// The fixture database's thresholds of experience type 1: 0, 50, 130, 240, 380, 550, 750, 980, ...
int upgradePreviewExp(int level) { return level < 1 ? 0 : 15 * (level - 1) * (level - 1) + 35 * (level - 1); }

// Pairs the two directions of the level table: from a level to the experience it starts at, and
// from experience back to a level.
const UpgradeLevelTable kUpgradePreviewTable{upgradePreviewExp, [](int exp) {
                                                 int level = 0;
                                                 // The comparison is strict, so a threshold itself
                                                 // still belongs to the level below: 130 gives level
                                                 // 2 and 131 gives level 3. Experience of 0 gives
                                                 // level 0, because not even level 1's threshold lies
                                                 // below it.
                                                 for (int l = 1; l <= 60 && upgradePreviewExp(l) < exp; ++l) level = l;
                                                 return level;
                                             }};

nlohmann::json upgradePreviewMaster(int level, int exp, int maxLevel) {
    // Numbers are stored as text, as in the card records the screen gets. The ratios with
    // fractions are there for the test of whole parts.
    return {{"f_card_level", std::to_string(level)}, {"f_exp", std::to_string(exp)}, {"f_exp_type", "1"},
            {"f_max_level", std::to_string(maxLevel)}, {"f_hp_base", "100"}, {"f_hp_ratio_a", "2.7"},
            {"f_hp_ratio_b", "3"}, {"f_ap_base", "50"}, {"f_ap_ratio_a", "4"}, {"f_ap_ratio_b", "1.5"}};
}

}  // namespace

TEST(UpgradePreviewTable, LevelBarsAndFiguresOfEachMaster) {
    // getPercentage is measured on the old level's span and is not cut at 100: for 81 points on a
    // span of 80 it is 101.25. The value from is where the bar's last step starts: 0 after a level
    // gained, but the old progress when the level stays or the maximum is reached.
    struct Case {
        const char* what;
        int level, exp, maxLevel;
        float getExp;
        int getLevel, getLevelExp, maxLevelNeedExp;
        float current, after, from, getPercentage;
    };
    const std::vector<Case> cases = {
        // 50 + 80 = 130 is level 3's threshold itself: still level 2, its bar full.
        {"exactly at a threshold", 2, 50, 50, 80, 2, 130, 37680, 0, 100, 0, 100},
        {"one point more", 2, 50, 50, 81, 3, 131, 37680, 0, 100.0f / 110, 0, 101.25f},
        {"no level gained", 3, 160, 50, 30, 3, 190, 37570, 300.0f / 11, 600.0f / 11, 300.0f / 11, 600.0f / 11},
        {"six levels", 1, 0, 50, 800, 7, 800, 37730, 0, 50.0f / 230 * 100, 0, 1600},
        // Reaching the maximum: "MAX", the bar's last step from the old progress to 0.
        {"to the maximum", 3, 190, 5, 2000, 5, 2190, 190, 60.0f / 110 * 100, 0, 60.0f / 110 * 100,
         2060.0f / 110 * 100},
        // A card at its maximum level: its span is 0 and counts as full.
        {"at the maximum", 5, 400, 5, 100, 5, 500, 0, 100, 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json master = upgradePreviewMaster(c.level, c.exp, c.maxLevel);
        // The price of 700 plays no part in the levels and has to come out unchanged as needGold.
        const UpgradePreview p = UpgradePreview::count(master, c.getExp, 700, kUpgradePreviewTable);
        EXPECT_EQ(p.getLevel, c.getLevel);
        EXPECT_EQ(p.getLevelExp, c.getLevelExp);
        EXPECT_EQ(p.maxLevelNeedExp, c.maxLevelNeedExp);
        EXPECT_NEAR(p.nextLevelPercentage, c.current, 1e-3);
        EXPECT_NEAR(p.afterNextLevelPercentage, c.after, 1e-3);
        EXPECT_NEAR(p.percentageFrom, c.from, 1e-3);
        // A wider tolerance than above, as these values run up to about 1873.
        EXPECT_NEAR(p.getLevelPercentage, c.getPercentage, 1e-2);
        EXPECT_EQ(p.needGold, 700);
    }
}

TEST(UpgradePreviewTable, FiguresUseTheWholePartsOfTheRatios) {
    // 2.7 counts as 2 and 1.5 as 1: hit points 100 + 3 x 2 x L, attack 50 + 1 x 4 x L.
    const UpgradePreview p = UpgradePreview::count(upgradePreviewMaster(2, 50, 50), 200, 0, kUpgradePreviewTable);
    // 50 + 200 = 250 lies just past level 4's threshold of 240.
    EXPECT_EQ(p.getLevel, 4);
    // At level 2 this is 100 + 3 x 2 x 2 = 112. With the full ratio of 2.7 it would be about 116.
    EXPECT_EQ(p.curHP, 112);
    EXPECT_EQ(p.afterHP, 124);
    EXPECT_EQ(p.curAP, 58);
    EXPECT_EQ(p.afterAP, 66);
}

TEST(UpgradePreviewTable, EqualThresholdsNeverDivideByZero) {
    // Levels 2 and up all start at 100, so the span from level 2 to level 3 is 0 and a plain
    // division would fail.
    const UpgradeLevelTable flat{[](int level) { return level >= 3 ? 100 : (level == 2 ? 100 : 0); },
                                 [](int exp) { return exp > 100 ? 3 : (exp > 0 ? 1 : 0); }};
    const UpgradePreview p = UpgradePreview::count(upgradePreviewMaster(2, 100, 50), 50, 0, flat);
    EXPECT_EQ(p.nextLevelPercentage, 100);
    EXPECT_EQ(p.getLevelPercentage, 100);
    EXPECT_EQ(p.afterNextLevelPercentage, 100) << "level 3's span (100 to 100) is empty: full";
}

TEST(UpgradePreviewTable, SequenceTimingByLevelsGained) {
    // The end is the time in seconds at which the last fill is done.
    struct Case {
        int curLevel, getLevel, fills;
        float end;
    };
    // No level gained still plays one fill. Up to six levels get a fill of 0.5 s each, so 1 to 7
    // takes 3.0 s. From seven levels on there are just three fills in the same 3.0 s, however many
    // levels are gained.
    for (const Case& c : std::vector<Case>{{3, 3, 1, 0.5f}, {3, 4, 1, 0.5f}, {1, 7, 6, 3.0f}, {1, 8, 3, 3.0f},
                                           {1, 20, 3, 3.0f}}) {
        SCOPED_TRACE(std::to_string(c.getLevel - c.curLevel) + " levels");
        const UpgradeSequencePlan plan = UpgradeSequencePlan::of(c.curLevel, c.getLevel);
        EXPECT_EQ(plan.fills, c.fills);
        EXPECT_FLOAT_EQ(plan.endExpActionTime, c.end);
    }
}
