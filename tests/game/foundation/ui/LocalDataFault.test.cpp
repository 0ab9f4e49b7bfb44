// What the player sees when play meets local data it cannot use: a query of
// a damaged game database shows the drawn alert "本地数据无法读取，请清理后重试", a
// write that the disk has no room for "存储空间不足，请清理后重试"; each once a run
// however many fail, on the scene that is on stage after the event (also when
// the event switched scenes, straight or through a transition), with a working
// button. The login's own alert of the same event, with its call-back, stays
// up over the full-disk alert that its failed write queued.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/transitions/ZTTransitionFade.h"
#include "engine/render/menus/ZTMenu.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

namespace {

class LocalDataFaultTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        localdata::forgetFaultTold();
        localdata::forgetStorageFullTold();
        const std::filesystem::path file = tmp_.at("kwomb.db");
        dbtest::copyPackaged("kwomb.db", file);
        ASSERT_GT(dbtest::zeroInTablePage(file, dbtest::packageKey(), "t_card", 500, 4), 1);
        sql_ = SqlMan::createWithFile(file, dbtest::packageKey());
        sql_->setDamageListener(localdata::tellFaultOnce);
        // The user database, with the account row of an earlier run, on a disk that fills up.
        user_ = UserMan::createWithFiles({tmp_.at("user.db"), tmp_.at("unused.db"), dbtest::packaged("user.db"), ""},
                                         dbtest::packageKey(), nullptr);
        user_->checkUser();
        ASSERT_TRUE(user_->userReg(KWUC::sharedKWUC()->userEmail(), {}));
        user_->database().setFullDiskHandler(localdata::tellStorageFullOnce);
    }
    void TearDown() override {
        localdata::forgetFaultTold();
        localdata::forgetStorageFullTold();
        sql_.reset();
        if (user_) user_->closeMyDB(true);
        user_.reset();
        OverlayTest::TearDown();
    }

    // A screen's read of the cards, as the barracks makes it.
    void readCards() { sql_->getRoleCardRows(nlohmann::json::array({{{"f_system_card_id", 1}, {"f_card_level", 5}}})); }
    // The settings page's write of the music switch, on the full disk.
    void storeSwitchOnAFullDisk() {
        disk_.fill();
        EXPECT_FALSE(user_->setMusic(1));
    }

    CGPoint confirmPoint() const {
        ZTAlert* alert = ZTAlert::sharedZTAlert();
        return CGPointMake(alert->position().x + alert->confirmMenu()->position().x,
                           alert->position().y + alert->confirmMenu()->position().y);
    }

    FullDisk disk_;  // made before the stores: they open through it
    TempFolder tmp_;
    Ref<SqlMan> sql_;
    Ref<UserMan> user_;
};

// The login's commander: counts the confirms of its alert and reads their tag.
class LoginAlertCommander : public ZTObject, public ZTAlertCommander {
    ZT_CLASS(LoginAlertCommander)

public:
    void zTAClose(ZTAlert* alert) override { tags.push_back(alert ? alert->callTag() : ""); }
    std::vector<std::string> tags;

protected:
    ~LoginAlertCommander() override = default;
};

TEST_F(LocalDataFaultTest, EachFaultOfPlayIsToldOnceARunAndItsButtonCloses) {
    struct Fault {
        const char* what;
        std::function<void()> meet;
        const char* text;
        std::function<bool()> told;
    };
    const Fault faults[] = {
        {"a damaged query", [this] { readCards(); }, localdata::kFaultText, localdata::faultTold},
        {"a write on a full disk", [this] { storeSwitchOnAFullDisk(); }, localdata::kStorageFullText,
         localdata::storageFullTold},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        ZTAlert* alert = ZTAlert::sharedZTAlert();
        f.meet();
        f.meet();
        stepFrames(1);
        ASSERT_TRUE(alert->running());
        EXPECT_EQ(alert->message(), f.text);
        EXPECT_EQ(alert->parent(), scene_);
        EXPECT_TRUE(f.told());

        tap(confirmPoint());
        EXPECT_FALSE(alert->running());
        // Later faults of the run say nothing more.
        f.meet();
        stepFrames(2);
        EXPECT_FALSE(alert->running());
    }
    EXPECT_TRUE(std::filesystem::exists(sql_->damageMarkPath())) << "the next start fetches it again";
    // Intact pages still read, and no alert comes of them; with room, the switch is stored.
    disk_.makeRoom();
    EXPECT_EQ(sql_->getDBVersion(), 1);
    EXPECT_TRUE(user_->setMusic(1));
    stepFrames(2);
    EXPECT_FALSE(ZTAlert::sharedZTAlert()->running());
}

TEST_F(LocalDataFaultTest, TheLoginsAlertOfTheSameEventStaysUpOverTheFullDisksAlert) {
    struct Case {
        const char* what;
        const char* loginText;
        std::function<void()> tellsInstead;
        bool toldForTheRun;  // a later full disk says nothing
    };
    const Case cases[] = {
        {"the login tells the full disk", localdata::kStorageFullText, localdata::markStorageFullTold, true},
        {"the login tells another fault", "用户信息错误，系统将返回登录界面，请稍后重试:(",
         localdata::dropQueuedStorageFull, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        localdata::forgetStorageFullTold();
        ZTAlert* alert = ZTAlert::sharedZTAlert();
        // The account row's write fails, then the login shows its alert, in one event.
        storeSwitchOnAFullDisk();
        Ref<LoginAlertCommander> login = ztMake<LoginAlertCommander>();
        AlertOptions options;
        options.callTag = "login_fail";
        FoundationUI::shared().showAlert(std::string(c.loginText), scene_, login.get(), options);
        c.tellsInstead();
        stepFrames(2);
        ASSERT_TRUE(alert->running());
        EXPECT_EQ(alert->message(), c.loginText);
        EXPECT_EQ(FoundationUI::shared().alertCallTag(), "login_fail");
        EXPECT_EQ(localdata::storageFullTold(), c.toldForTheRun);
        tap(confirmPoint());
        EXPECT_EQ(login->tags, std::vector<std::string>{"login_fail"}) << "the login's own call-back";
        EXPECT_FALSE(alert->running());

        storeSwitchOnAFullDisk();
        stepFrames(2);
        EXPECT_EQ(alert->running(), !c.toldForTheRun);
        if (alert->running()) {
            EXPECT_EQ(alert->message(), localdata::kStorageFullText);
            tap(confirmPoint());
        }
        disk_.makeRoom();
    }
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
