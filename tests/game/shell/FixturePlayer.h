#pragma once
// The shell's screen tests run on the screen-test fixture with a stand-in
// root layer (KWUC rootLayer) and a game database whose player row is the
// fixture player below. The shared bars and the pop-up are closed after each
// case, and KWUC's state flushed.

#include <string>

#include "game/shell/BottomBar.h"
#include "game/shell/Detail.h"
#include "game/shell/TopBar.h"
#include "tests/support/ScreenFixture.h"

// The fixture player: level 4 (the level table starts it at 740 experience),
// 1100 experience of the 1300 that reach level 5, energy 38 of 40 with the
// next point in 10 s, power 8 of 10 with the next point in 120 s.
inline constexpr const char* kFixturePlayerSql =
    "INSERT INTO t_player (f_uid, f_nick, f_camp, f_vip, f_level, f_exp, f_next_exp, f_money, f_gold, f_energy,"
    " f_energy_date, f_max_energy, f_power, f_power_date, f_max_power, f_maxcard, f_maxfriend, f_max_lp,"
    " f_pve_score, f_pvp_score, f_pvp_ranking, f_pvp_title)"
    " VALUES (10001, '测试玩家', 1, 2, 4, 1100, 1300, 300, 12000, 38, 10, 40, 8, 120, 10, 60, 20, 45,"
    " 30, 40, 12, '仙童');";

class ShellTest : public ScreenTest {
protected:
    ShellTest() { options_.rootLayer = true; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
    }

    void TearDown() override {
        Detail::sharedDetail()->close();
        // The next case may run on another screen profile: the pop-up is built anew.
        Detail::sharedDetail()->setInitChildren(false);
        TopBar::sharedTopBar()->close();
        BottomBar::sharedBottomBar()->close();
        BottomBar::sharedBottomBar()->setVisible(true);
        ScreenTest::TearDown();
    }
};
