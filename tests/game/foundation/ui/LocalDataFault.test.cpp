// What the player sees when a query of play meets a damaged game database:
// the drawn alert "本地数据无法读取，请清理后重试", once a run however many queries
// fail, on the scene that is on stage after the event (also when the event
// switched scenes, straight or through a transition), with a working button.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/transitions/ZTTransitionFade.h"
#include "engine/render/menus/ZTMenu.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/TempFolder.h"

namespace {

class LocalDataFaultTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        localdata::forgetFaultTold();
        const std::filesystem::path file = tmp_.at("kwomb.db");
        dbtest::copyPackaged("kwomb.db", file);
        ASSERT_GT(dbtest::zeroInTablePage(file, dbtest::packageKey(), "t_card", 500, 4), 1);
        sql_ = SqlMan::createWithFile(file, dbtest::packageKey());
        sql_->setDamageListener(localdata::tellFaultOnce);
    }
    void TearDown() override {
        localdata::forgetFaultTold();
        sql_.reset();
        OverlayTest::TearDown();
    }

    // A screen's read of the cards, as the barracks makes it.
    void readCards() { sql_->getRoleCardRows(nlohmann::json::array({{{"f_system_card_id", 1}, {"f_card_level", 5}}})); }

    CGPoint confirmPoint() const {
        ZTAlert* alert = ZTAlert::sharedZTAlert();
        return CGPointMake(alert->position().x + alert->confirmMenu()->position().x,
                           alert->position().y + alert->confirmMenu()->position().y);
    }

    TempFolder tmp_;
    Ref<SqlMan> sql_;
};

TEST_F(LocalDataFaultTest, ADamagedQueryOfPlayIsToldOnceARunAndItsButtonCloses) {
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    readCards();
    readCards();
    EXPECT_TRUE(std::filesystem::exists(sql_->damageMarkPath())) << "the next start fetches it again";
    stepFrames(1);
    ASSERT_TRUE(alert->running());
    EXPECT_EQ(alert->message(), localdata::kFaultText);
    EXPECT_EQ(alert->parent(), scene_);
    EXPECT_TRUE(localdata::faultTold());

    tap(confirmPoint());
    EXPECT_FALSE(alert->running());
    // Later damaged queries of the run say nothing more.
    readCards();
    stepFrames(2);
    EXPECT_FALSE(alert->running());
    // Intact pages still read, and no alert comes of them.
    EXPECT_EQ(sql_->getDBVersion(), 1);
}

TEST_F(LocalDataFaultTest, ASceneSwitchInTheSameEventDoesNotTakeTheMessageDown) {
    struct Case {
        const char* what;
        std::function<ZTScene*(ZTScene* next)> wrap;
    };
    const Case cases[] = {
        {"straight", [](ZTScene* next) { return next; }},
        {"through a fade", [](ZTScene* next) { return ZTTransitionFade::transitionWithDuration(0.5f, next); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        localdata::forgetFaultTold();
        Ref<ZTScene> next = ZTScene::node();
        // The fault is met while the next scene is made, before the switch is asked for.
        readCards();
        director_->replaceScene(c.wrap(next.get()));
        stepSeconds(1);
        ASSERT_EQ(director_->runningScene(), next.get());
        ZTAlert* alert = ZTAlert::sharedZTAlert();
        ASSERT_TRUE(alert->running());
        EXPECT_EQ(alert->message(), localdata::kFaultText);
        EXPECT_EQ(alert->parent(), next.get());
        tap(confirmPoint());
        EXPECT_FALSE(alert->running());
    }
}

}  // namespace
