#pragma once
// The result screen's tests share this: the fixture fight and player, an
// assisting friend, and the screen on a scene against the stand-in server
// with the overlays recorded.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/director/ZTDirector.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/scenes/FightEndLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/shell/TopBar.h"
#include "tests/support/ScreenFixture.h"

namespace fightend {

using nlohmann::json;

inline json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// A fixture fight of the test data (a won fight without friend, drops or level-up).
inline json fixtureFight() {
    const char* data = std::getenv("ZT_TEST_DATA");
    return readJson(std::filesystem::path(data ? data : ZT_SOURCE_DIR "/tests/data") / "fights" / "ranged.json");
}

// The fixture player of the stand-in server, on level 5 of the level table
// (it starts at 1300 experience, level 6 at 2050, level 7 at 3010).
inline json fixturePlayer() {
    json player = readJson(std::filesystem::path(DevServer::defaultRoot()) / "fixtures" / "qr" / "login.json")["player"];
    player["f_exp"] = "1600";
    player["f_next_exp"] = "2050";
    return player;
}

inline json assistingFriend(const char* score) {
    return {{"f_nick", "云中君"},       {"f_uid", "20002"},      {"f_level", "12"},
            {"f_system_card_id", "1"}, {"get_pve_score", score}, {"f_pve_score", "140"}};
}

class FightEndTest : public ScreenTest {
protected:
    FightEndTest() { options_.recordOverlays = true; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SqlMan::sharedSqlMan()->resetPlayer(fixturePlayer());
        // The bar reads the player row anew when this screen attaches it.
        TopBar::sharedTopBar()->close();
        fight_ = fixtureFight();
        ASSERT_TRUE(fight_.is_object());
        // Frames step without drawing; a screenshot draws its own frame.
        director_->setDrawsFrames(false);
    }

    void TearDown() override {
        KWUC* state = KWUC::sharedKWUC();
        state->setLastFightDict(nullptr);
        state->setGameMode(0);
        state->setFightFinished(1);
        state->setDefaultLayer("MainLayer");
        state->setGameAutoFight(false);
        state->setGameSubStage(0);
        state->setAssistingFriend(0);
        state->setAssistingZhenfa("");
        state->setTeamArr(json::array());
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }

    // The screen for the fight reply, with its "base/playerbase" answered.
    FightEndLayer* start(const json& fight, bool answered = true) {
        KWUC::sharedKWUC()->setLastFightDict(fight);
        show(FightEndLayer::scene());
        FightEndLayer* screen = running<FightEndLayer>();
        EXPECT_NE(screen, nullptr);
        if (answered) {
            EXPECT_TRUE(settle());
        }
        return screen;
    }

    // Tells the stand-in server how to answer the next "base/playerbase".
    void playerBaseAnswers(const json& rule) {
        json full = rule;
        full["path"] = "base/playerbase";
        ASSERT_TRUE(server().control(full));
    }

    static bool hasSprite(ZTNode* node, const std::string& frame) {
        for (ZTObject* child : node->children()->as<ZTObject>()) {
            if (auto* sprite = dynamic_cast<ZTSprite*>(child); sprite && shows(sprite, frame)) return true;
        }
        return false;
    }
    static ZTLabelTTF* label(ZTNode* node, const std::string& text) {
        for (ZTObject* child : node->children()->as<ZTObject>()) {
            if (auto* l = dynamic_cast<ZTLabelTTF*>(child); l && l->string() == text) return l;
        }
        return nullptr;
    }
    static bool sameColour(ztColor3B a, ztColor3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    json fight_;
};

}  // namespace fightend
