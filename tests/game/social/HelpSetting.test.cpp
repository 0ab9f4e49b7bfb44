// The settings page: each switch shows the button of its feature's state
// (screen sleep from the idle timer, not the stored value); a tap writes the
// account row first, then KWUC, then the feature (music restarts and stops,
// the idle timer turns); a write that fails changes nothing; screenshots on
// both phones. A switch that a full disk does not take stays, and the disk is
// told once.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "game/foundation/ui/ScreenKit.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "game/foundation/ui/Overlays.h"
#include "game/social/HelpSettingLayer.h"
#include "platform/device/IdleTimer.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScreenFixture.h"

namespace {

using HelpSwitch = HelpSettingLayer::Switch;

constexpr const char* kHelpSettingEmail = "player@kwomb.test";

class HelpSettingTest : public ScreenTest {
protected:
    HelpSettingTest() { options_.rootLayer = true; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("CommonBar_Sheet.plist");
        KWUC* state = KWUC::sharedKWUC();
        // The same address goes into KWUC and into the row registered next, so that both describe
        // one account.
        state->setUserEmail(kHelpSettingEmail);
        // The account row of this device.
        ASSERT_TRUE(UserMan::sharedUserMan()->userReg(kHelpSettingEmail, {}));
        setSwitches(0, 0, 0);
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        // The flags and the idle timer outlast the page, so both are put back before the next
        // case.
        setSwitches(0, 0, 0);
        KWUC::sharedKWUC()->setUserEmail("");
        ScreenTest::TearDown();
    }
    // The arguments are "close" flags: 0 means the feature is on, 1 means it is off. This sets
    // KWUC and the idle timer but neither the account row nor the music, so a case that needs
    // those to agree changes them itself.
    static void setSwitches(int music, int sound, int screen) {
        KWUC* state = KWUC::sharedKWUC();
        state->setCloseMusic(music);
        state->setCloseSound(sound);
        state->setCloseScreen(screen);
        platform::setIdleTimerDisabled(screen == 1);
    }
    // Builds a fresh page, so whatever flags and idle timer state a case wants shown must be set
    // before the call.
    HelpSettingLayer* open() {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = HelpSettingLayer::layer();
        root_->addChild(screen_.get());
        stepFrames(2);
        return screen_.get();
    }
    // Whether the switch shows its close button (the feature on), checking that exactly one shows.
    bool showsOn(HelpSwitch which) const {
        // The buttons name the action and not the state: a visible close button means the feature
        // is on. When both or neither show, the check fails but the close button's visibility is
        // still returned.
        const bool open = ui::menuOf(screen_->openButton(which))->isVisible();
        const bool close = ui::menuOf(screen_->closeButton(which))->isVisible();
        EXPECT_NE(open, close) << "exactly one button of a switch";
        return close;
    }
    nlohmann::json accountRow() {
        // There is no WHERE clause because the fixture registers a single account. The columns
        // come back as text, and callers use "?" as the default so that a missing value is not
        // mistaken for "0".
        return UserMan::sharedUserMan()->myDBGetRowBySQL("SELECT f_music, f_sound, f_screen FROM t_user");
    }
    // Asks the audio engine itself, since the KWUC flag could change without the music following.
    static bool musicPlays() { return RVSimpleAudio::sharedEngine()->isBackgroundMusicPlaying(); }

    Ref<HelpSettingLayer> screen_;
};

}  // namespace

TEST_F(HelpSettingTest, EachSwitchShowsItsFeaturesStateAndScreenSleepFollowsTheIdleTimer) {
    setSwitches(1, 0, 0);
    KWUC::sharedKWUC()->setCloseScreen(0);
    // Makes the two sources disagree: KWUC says screen sleep is on while the idle timer is
    // disabled. A page reading the stored flag would show the close button and fail below.
    platform::setIdleTimerDisabled(true);
    open();
    EXPECT_FALSE(showsOn(HelpSwitch::Music)) << "music off: the open button";
    EXPECT_TRUE(showsOn(HelpSwitch::Sound));
    EXPECT_FALSE(showsOn(HelpSwitch::ScreenSaver)) << "the idle timer is off, whatever KWUC closeScreen holds";
    EXPECT_NE(nodeWithText(HelpSettingLayer::kMusicText), nullptr);
    EXPECT_NE(nodeWithText(HelpSettingLayer::kSoundText), nullptr);
    EXPECT_NE(nodeWithText(HelpSettingLayer::kScreenText), nullptr);
}

TEST_F(HelpSettingTest, TurningMusicOnWritesTheRowThenPlaysTheMusicAgain) {
    setSwitches(1, 0, 0);
    // The row is set to 1 as well, because setSwitches leaves it alone; otherwise the "0" read
    // after the tap could be the value it started with.
    ASSERT_TRUE(UserMan::sharedUserMan()->setMusic(1));
    SoundController::sharedSoundController()->stopBGM();
    open();
    ASSERT_FALSE(musicPlays());
    // With sound and screen sleep on, music is the one switch showing an open button, so the image
    // name is enough to pick it out.
    ASSERT_TRUE(tapOn("HelpBtnOpenOff"));
    EXPECT_TRUE(showsOn(HelpSwitch::Music));
    EXPECT_EQ(accountRow().value("f_music", "?"), "0");
    EXPECT_EQ(KWUC::sharedKWUC()->closeMusic(), 0);
    EXPECT_TRUE(musicPlays()) << "the switch is set before the music restarts";

    // The handler tells on from off by the button it is given: the close button turns the feature
    // off, the open button turns it on.
    screen_->setMusicSetting(screen_->closeButton(HelpSwitch::Music));
    EXPECT_FALSE(showsOn(HelpSwitch::Music));
    EXPECT_EQ(accountRow().value("f_music", "?"), "1");
    EXPECT_EQ(KWUC::sharedKWUC()->closeMusic(), 1);
    EXPECT_FALSE(musicPlays());
}

TEST_F(HelpSettingTest, SoundAndScreenSleepAreStoredAndApplied) {
    open();
    screen_->setSoundSetting(screen_->closeButton(HelpSwitch::Sound));
    EXPECT_FALSE(showsOn(HelpSwitch::Sound));
    EXPECT_EQ(accountRow().value("f_sound", "?"), "1");
    EXPECT_EQ(KWUC::sharedKWUC()->closeSound(), 1);

    // Turning screen sleep off stores 1 and disables the idle timer, so the flag and the timer's
    // disabled state go up together.
    screen_->setScreenSaverSetting(screen_->closeButton(HelpSwitch::ScreenSaver));
    EXPECT_FALSE(showsOn(HelpSwitch::ScreenSaver));
    EXPECT_EQ(accountRow().value("f_screen", "?"), "1");
    EXPECT_EQ(KWUC::sharedKWUC()->closeScreen(), 1);
    EXPECT_TRUE(platform::idleTimerDisabled()) << "the screen is kept awake";

    screen_->setScreenSaverSetting(screen_->openButton(HelpSwitch::ScreenSaver));
    screen_->setSoundSetting(screen_->openButton(HelpSwitch::Sound));
    EXPECT_TRUE(showsOn(HelpSwitch::ScreenSaver));
    EXPECT_TRUE(showsOn(HelpSwitch::Sound));
    // Compares the whole row, so it also shows that the music column was left at "0" while the
    // other two went to "1" and back.
    EXPECT_EQ(accountRow(), (nlohmann::json{{"f_music", "0"}, {"f_sound", "0"}, {"f_screen", "0"}}));
    EXPECT_FALSE(platform::idleTimerDisabled());
    EXPECT_EQ(KWUC::sharedKWUC()->closeSound(), 0);
}

TEST_F(HelpSettingTest, AWriteThatFailsChangesNothing) {
    open();
    // The music has to be playing first, or a switch that wrongly stopped it after the failed
    // write would go unnoticed.
    SoundController::sharedSoundController()->restartBGM();
    ASSERT_TRUE(musicPlays());
    // The account's database goes: every write fails.
    UserMan::sharedUserMan()->closeMyDB(true);
    std::filesystem::remove(UserMan::sharedUserMan()->files().userDb);
    for (HelpSwitch which : {HelpSwitch::Music, HelpSwitch::Sound, HelpSwitch::ScreenSaver}) {
        SCOPED_TRACE(static_cast<int>(which));
        // turn() reports the failed write by returning false, and the button must not have changed
        // by then. The tap further down takes the same path from the player's side.
        EXPECT_FALSE(screen_->turn(which, false));
        EXPECT_TRUE(showsOn(which));
    }
    ASSERT_TRUE(tapOn("HelpBtnCloseOff"));
    EXPECT_TRUE(showsOn(HelpSwitch::Music));
    EXPECT_EQ(KWUC::sharedKWUC()->closeMusic(), 0);
    EXPECT_EQ(KWUC::sharedKWUC()->closeSound(), 0);
    EXPECT_EQ(KWUC::sharedKWUC()->closeScreen(), 0);
    EXPECT_FALSE(platform::idleTimerDisabled());
    EXPECT_TRUE(musicPlays());
}

// A switch tapped on a full disk (the account row of this device in place):
// the switch, KWUC and the feature stay as they were, the row reads as
// before, and the player is told once a run; with room again the tap is stored.
TEST_F(HelpSettingTest, ASwitchOnAFullDiskStaysAsItWasAndTheDiskIsToldOnce) {
    FullDisk disk;
    UserMan* user = UserMan::sharedUserMan();
    user->closeMyDB(true);
    // Whether the player has been told is remembered across cases, so a telling in an earlier one
    // would keep this alert from appearing.
    localdata::forgetStorageFullTold();
    user->database().setFullDiskHandler(localdata::tellStorageFullOnce);
    // The clean-up sits in a destructor because a failing ASSERT leaves the case early. Being
    // declared after the disk, it runs before the disk object goes.
    struct Unwatch {
        ~Unwatch() {
            UserMan::sharedUserMan()->database().setFullDiskHandler({});
            localdata::forgetStorageFullTold();
        }
    } unwatch;
    open();
    SoundController::sharedSoundController()->restartBGM();
    ASSERT_TRUE(musicPlays());
    // Read before the disk fills, for comparison with the row after the refused write.
    const nlohmann::json before = accountRow();

    disk.fill();
    ASSERT_TRUE(tapOn("HelpBtnCloseOff"));
    EXPECT_TRUE(showsOn(HelpSwitch::Music));
    EXPECT_EQ(KWUC::sharedKWUC()->closeMusic(), 0);
    EXPECT_TRUE(musicPlays());
    EXPECT_EQ(accountRow(), before);
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_TRUE(alert->running());
    EXPECT_EQ(alert->message(), localdata::kStorageFullText);
    // Closed so that running() turning true again could only mean a second alert.
    alert->close();

    // A different switch on the same full disk: its write is refused too, but this time without an
    // alert.
    screen_->setSoundSetting(screen_->closeButton(HelpSwitch::Sound));
    stepFrames(2);
    EXPECT_TRUE(showsOn(HelpSwitch::Sound));
    EXPECT_FALSE(alert->running()) << "once a run";

    disk.makeRoom();
    // The same tap as before, now with room. It shows that the earlier failure left the switch and
    // the database usable.
    ASSERT_TRUE(tapOn("HelpBtnCloseOff"));
    EXPECT_FALSE(showsOn(HelpSwitch::Music));
    EXPECT_EQ(accountRow().value("f_music", "?"), "1");
    EXPECT_FALSE(alert->running());
}

TEST_F(HelpSettingTest, TheReturnButtonGoesBackToTheHelpMenu) {
    open();
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"HelpMainLayer"});
}

class HelpSettingShotTest : public HelpSettingTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(HelpSettingShotTest, ThePageAsAPlayerSeesIt) {
    // Music off and the other two on puts both button images on the page, so one picture shows the
    // open and the close button.
    setSwitches(1, 0, 0);
    open();
    expectFrameDrawn(nodeShowing("HelpBtnOpenOff"), {70, 150, 70});
    expectFrameDrawn(nodeShowing("HelpBtnCloseOff"), {170, 70, 60});
    saveShot("help-setting");
}

INSTANTIATE_TEST_SUITE_P(Profiles, HelpSettingShotTest, ::testing::Values("iphone4", "iphone5"));
