#pragma once
// The fixture of the level-up and evolution screen tests: a stand-in root
// layer, the fixture player's game database with both stored teams led by
// card 10000501 (and 10000509 as a member), the top bar, the screens' sheets,
// and helpers for the hand-over records, the toasts, the alerts, leaving the
// screen and the silver a reply leaves.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/shell/TopBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

class UpgradeScreenTest : public ScreenTest {
protected:
    UpgradeScreenTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        std::string teams;
        for (const char* table : {"t_player_pve_team", "t_player_pvp_team"}) {
            teams += std::string("INSERT INTO ") + table +
                     " (f_id, f_order, f_player_card_id, f_system_card_id, f_level, f_is_master) VALUES"
                     " (1, 1, 10000501, 1, 5, 1), (2, 2, 10000509, 309, 1, 0);";
        }
        writeGameDatabase(std::string(kFixturePlayerSql) + teams);
        director_->setAnimationInterval(0.1);
        for (const char* sheet : {"List_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist",
                                  "ItemsSprite_Sheet.plist", "Common_Sheet.plist", "CommonBar_Sheet.plist",
                                  "Tip_Sheet.plist", "TipTitle_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
        KWUC::sharedKWUC()->removeCache();
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        KWUC::sharedKWUC()->setUserGold(12000);
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        TopBar::sharedTopBar()->close();
        KWUC::sharedKWUC()->removeCache();
        ScreenTest::TearDown();
    }
    // The card record the picker hands over for a server card entry.
    static nlohmann::json cardRecord(const char* playerCardId, int systemCardId, int level, int exp) {
        return SqlMan::sharedSqlMan()->getRoleCardRow({{"f_player_card_id", playerCardId},
                                                       {"f_system_card_id", std::to_string(systemCardId)},
                                                       {"f_card_level", std::to_string(level)},
                                                       {"f_exp", std::to_string(exp)}});
    }
    template <class Screen>
    Screen* open(Screen* screen) {
        screen_ = screen;
        root_->addChild(screen);
        EXPECT_TRUE(settle());
        stepFrames(1);
        return screen;
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child)) {
                if (tip->running()) out.push_back(tip->text());
            }
        }
        return out;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) texts.push_back(record.text);
        return texts;
    }
    // The level and static card id each stored team holds for the card.
    std::vector<std::string> teamEntries(const char* playerCardId, const char* key) {
        std::vector<std::string> out;
        SqlMan* sql = SqlMan::sharedSqlMan();
        for (const nlohmann::json& team : {sql->getPveTeam(), sql->getPvpTeam()}) {
            for (const nlohmann::json& row : team) {
                if (row.value("f_player_card_id", std::string()) == playerCardId) out.push_back(row.value(key, ""));
            }
        }
        return out;
    }

    // Takes the screen off the stage for good, as the root layer does when the
    // player leaves: its pending sequence goes with it, and then the screen.
    void leave() {
        ASSERT_TRUE(screen_);
        screen_->takeOffStage();
        screen_ = nullptr;
    }
    // A reply's silver: "f_gold" in place of the server's (none: the
    // server's own), and the silver the player keeps afterwards.
    struct SilverCase {
        const char* what;
        std::optional<nlohmann::json> gold;
        int kept;
    };
    // The next reply of the path with the case's silver.
    void answerWithSilver(const char* path, const SilverCase& c) {
        if (!c.gold) return;
        ASSERT_TRUE(server().control({{"path", path}, {"mode", "ok"}, {"merge", {{"f_gold", *c.gold}}}}));
    }
    // The player's silver in KWUC, the player row and the top bar's counter.
    void setSilver(int silver) {
        KWUC::sharedKWUC()->setUserGold(silver);
        SqlMan::sharedSqlMan()->setPlayerGold(silver);
        TopBar::sharedTopBar()->subGoldTo(silver, 0);
    }
    // Right after a reply: the silver `kept` is in KWUC and the player row at
    // once, while the top bar's counter shows `shown` until `rollAt` seconds
    // after the reply and `kept` once it has rolled for `rollFor` seconds (a
    // few frames of margin: an action counts its time from the frame after
    // it was run).
    void expectSilverKept(int shown, int kept, double rollAt, double rollFor) {
        EXPECT_EQ(KWUC::sharedKWUC()->userGold(), kept);
        EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_gold", std::string("?")), std::to_string(kept));
        RollNumber* counter = TopBar::sharedTopBar()->goldLabel();
        ASSERT_NE(counter, nullptr);
        advance(rollAt - 0.3);
        EXPECT_EQ(counter->getCurNum(), shown) << "the counter rolls when the sequence would show it";
        advance(0.3 + rollFor + 0.5);
        EXPECT_EQ(counter->getCurNum(), kept);
        EXPECT_EQ(KWUC::sharedKWUC()->userGold(), kept);
    }

    Ref<ZTLayer> screen_;
};
