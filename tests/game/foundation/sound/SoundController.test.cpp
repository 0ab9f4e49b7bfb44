// Sound control: the game's files preloaded at creation, one operation per
// piece of music and per effect, and the player's switches. What plays is
// checked by ear: the mix is rendered through a loopback device and each
// generated file is told apart by its pitch.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/RVAudioFile.h"
#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVBufferManager.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVUtilities.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace audiotest;

namespace {

// The pitch of a packaged sound file.
double filePitch(const std::string& file) {
    // Kept for the whole run, so a file is decoded once however many tests ask for it. An
    // unreadable file is stored as 0.0; the tolerances below are a share of this value, so they
    // shrink to zero with it.
    static std::map<std::string, double> pitches;
    if (!pitches.count(file)) {
        // The decoded data is counted in bytes and a sample takes two, hence the division: 88200
        // bytes are 44100 samples.
        const std::optional<RVAudioData> pcm = rvReadAudioFile(RVUtilities::fullPathFromRelativePath(file));
        pitches[file] = pcm ? pitchOf(reinterpret_cast<const std::int16_t*>(pcm->data.data()), pcm->data.size() / 2)
                            : 0.0;
    }
    return pitches[file];
}

// Builds a fresh controller for each test on top of the shared audio engine. Members are destroyed
// in reverse order, so the loopback output outlives the pool and the controller.
class SoundControllerTest : public ::testing::Test {
protected:
    // Tasks left in the main queue are run off before the controller exists, so they cannot touch
    // its music. Both switches are on 0 at creation.
    void SetUp() override {
        ZTTaskQueue::main().runPending();
        setSwitches(0, 0);
        controller = ztMake<SoundController>(ZT_INIT(init));
    }
    // The controller goes first, while the engine it uses still stands. What ending the engine may
    // have queued is run next, and the switches go back to 0 because KWUC is shared with other
    // tests.
    void TearDown() override {
        controller = nullptr;
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
        setSwitches(0, 0);
    }
    // The value 1 turns a kind of sound off. 0 and 2 both leave it on, which the tests below check
    // for music and for effects.
    static void setSwitches(int music, int sound) {
        KWUC::sharedKWUC()->setCloseMusic(music);
        KWUC::sharedKWUC()->setCloseSound(sound);
    }
    RVLongAudioSource* music() { return RVSimpleAudio::audioManager()->backgroundMusic(); }
    std::string musicFile() { return music()->audioSourceFilePath(); }
    bool musicPlays() { return RVSimpleAudio::sharedEngine()->isBackgroundMusicPlaying(); }
    // The music's position moves on by exactly the frames rendered, so tests step through time
    // without waiting. The result holds the effects as well as the music player passed in.
    std::vector<float> render(int frames) { return output.render(frames, {music()->audioSourcePlayer()}); }
    // The pitch of what is heard over the next `frames` frames.
    double heardPitch(int frames = 11025) {
        const std::vector<float> out = render(frames);
        return pitchOf(out.data(), out.size());
    }

    LoopbackOutput output;
    ZTAutoreleaseScope pool;
    Ref<SoundController> controller;
};

TEST_F(SoundControllerTest, CreationPreloadsEveryEffectAndLeavesTheLastMusicOnTheChannel) {
    // The 55 files split into 48 effects and 7 pieces of music. A file added to the package list
    // changes these counts here and the buffer count in the test of the effect operations.
    ASSERT_EQ(SoundController::soundFiles().size(), 55u);
    int effects = 0;
    for (const SoundController::SoundFile& sound : SoundController::soundFiles()) {
        EXPECT_FALSE(RVUtilities::fullPathFromRelativePath(sound.file).empty()) << sound.file << " is in the package";
        // Music goes through the single music channel, so only effects are looked up as buffers.
        if (sound.music) continue;
        ++effects;
        const int soundId = RVSimpleAudio::bufferManager()->bufferForFile(sound.file, false);
        EXPECT_GE(soundId, 0) << sound.file;
        EXPECT_TRUE(RVSimpleAudio::soundEngine()->validateBufferId(soundId)) << sound.file;
    }
    EXPECT_EQ(effects, 48);
    // The channel holds one piece at a time, so after all have been preloaded the last one is what
    // remains, loaded but not playing.
    EXPECT_EQ(musicFile(), "16.FightLose.mp3");
    EXPECT_FALSE(musicPlays());
    EXPECT_EQ(RVSoundEngine::mixerSampleRate(), 44100.0f);
    EXPECT_EQ(SoundController::sharedSoundController(), SoundController::sharedSoundController());
}

// Runs each music operation from the same starting state and compares the file, the playing state,
// the loop count and the pitch heard. The three opening pieces are run with the switch at 1 and
// must play all the same.
TEST_F(SoundControllerTest, MusicOperationsHonourTheMusicSwitchAndTheOpeningPiecesIgnoreIt) {
    using Op = void (SoundController::*)(bool);
    struct Case {
        const char* name;
        std::function<void(SoundController*)> run;
        int closeMusic;
        const char* file;  // on the channel afterwards
        bool plays;
        // -1 repeats without end, 0 plays the piece once.
        int loops;
    };
    // Binds an operation and its force flag into a function of the controller alone, so that these
    // operations fit the same table as those without a parameter.
    const auto with = [](Op op, bool force) { return [op, force](SoundController* c) { (c->*op)(force); }; };
    const Case cases[] = {
        {"BGM off", with(&SoundController::playBackGroundMusic, true), 1, "16.FightLose.mp3", false, 0},
        {"BGM on", with(&SoundController::playBackGroundMusic, false), 0, "01.BGM.mp3", true, -1},
        {"BGM switch 2", with(&SoundController::playBackGroundMusic, false), 2, "01.BGM.mp3", true, -1},
        {"battle", with(&SoundController::playFightBackGroundMusic, false), 0, "02.BattleMuisc.mp3", true, -1},
        {"battle off", with(&SoundController::playFightBackGroundMusic, false), 1, "16.FightLose.mp3", false, 0},
        {"boss", with(&SoundController::playFightBossBackGroundMusic, false), 0, "03.BattleBossMusic.mp3", true, -1},
        {"boss off", with(&SoundController::playFightBossBackGroundMusic, true), 1, "16.FightLose.mp3", false, 0},
        {"begin A", with(&SoundController::playBeginABackGroundMusic, false), 1, "00.Begin_01.mp3", true, -1},
        {"begin B", with(&SoundController::playBeginBBackGroundMusic, false), 1, "00.Begin_02.mp3", true, -1},
        {"begin C", with(&SoundController::playBeginCBackGroundMusic, false), 1, "01.BGM.mp3", true, -1},
        {"restart", [](SoundController* c) { c->restartBGM(); }, 0, "01.BGM.mp3", true, -1},
        {"restart off", [](SoundController* c) { c->restartBGM(); }, 1, "16.FightLose.mp3", false, 0},
        {"win", [](SoundController* c) { c->fightWin(); }, 0, "15.FightWin.mp3", true, 0},
        {"win off", [](SoundController* c) { c->fightWin(); }, 1, "16.FightLose.mp3", false, 0},
        {"lose", [](SoundController* c) { c->fightLose(); }, 0, "16.FightLose.mp3", true, 0},
        {"lose off", [](SoundController* c) { c->fightLose(); }, 1, "16.FightLose.mp3", false, 0},
    };
    for (const Case& c : cases) {
        setSwitches(0, 0);
        // The starting state is the losing piece, stopped, with no loops. An operation that does
        // nothing leaves just that, which is what the "off" rows expect. In the "lose" row the
        // file and the loops match it too, so there the playing state and the sound make the
        // difference.
        RVSimpleAudio::sharedEngine()->preloadBackgroundMusic("16.FightLose.mp3");
        music()->setNumberOfLoops(0);
        setSwitches(c.closeMusic, 0);
        c.run(controller);
        EXPECT_EQ(musicFile(), c.file) << c.name;
        EXPECT_EQ(musicPlays(), c.plays) << c.name;
        EXPECT_EQ(music()->numberOfLoops(), c.loops) << c.name;
        if (c.plays) {
            // 4410 frames are a tenth of a second, and so short a piece gets a wider tolerance of
            // 3 percent: a file at 500 Hz may be heard from 485 to 515 Hz.
            EXPECT_NEAR(heardPitch(4410), filePitch(c.file), filePitch(c.file) * 0.03) << c.name << ": heard";
        }
        // Stopping works with the switch at 1 too. Music left playing would make the next unforced
        // operation keep the old piece.
        controller->stopBGM();
    }
}

TEST_F(SoundControllerTest, MusicAlreadyPlayingIsNotRestartedUnlessForced) {
    controller->playFightBackGroundMusic(false);
    // Moves the position to 8000 / 44100, about 0.18 s, so that a restart would show as a fall
    // back to 0.
    render(8000);
    controller->playBackGroundMusic(false);
    EXPECT_EQ(musicFile(), "02.BattleMuisc.mp3");
    EXPECT_NEAR(music()->audioSourcePlayer()->currentTime(), 8000.0 / kRate, 1e-6) << "not restarted";
    // Asking again for the very piece that is playing must not rewind it either.
    controller->playFightBackGroundMusic(false);
    EXPECT_NEAR(music()->audioSourcePlayer()->currentTime(), 8000.0 / kRate, 1e-6);

    // Forced, the operation replaces the battle music that the unforced call above left alone.
    controller->playBackGroundMusic(true);
    EXPECT_EQ(musicFile(), "01.BGM.mp3");
    EXPECT_NEAR(heardPitch(), filePitch("01.BGM.mp3"), filePitch("01.BGM.mp3") * 0.02);
    controller->restartBGM();
    // heardPitch() has just rendered 11025 frames, which puts the position at 0.25 s; a restart
    // would have set it to 0.
    EXPECT_GT(music()->audioSourcePlayer()->currentTime(), 0.2) << "restartBGM leaves playing music alone";
}

TEST_F(SoundControllerTest, AfterTheWinTheMusicStopsAtItsEndAndRestartBGMBringsTheMusicBack) {
    controller->playBackGroundMusic(false);
    render(2000);
    controller->fightWin();
    // The extra 4096 frames reach past the end of the piece, to show what follows it.
    const std::vector<float> win = render(kRate + 4096);  // the piece lasts 1 s
    EXPECT_NEAR(pitchOf(win.data(), kRate), filePitch("15.FightWin.mp3"), filePitch("15.FightWin.mp3") * 0.02);
    // The first 100 frames after the nominal end are skipped to leave room for the edge of the
    // piece; from there on the output must be exactly silent.
    EXPECT_EQ(largest({win.begin() + kRate + 100, win.end()}), 0.0f) << "played once";
    EXPECT_FALSE(musicPlays());
    // Runs whatever the end of the piece has put in the main queue, so that restartBGM() meets a
    // channel that is done with the win music.
    ZTTaskQueue::main().runPending();

    controller->restartBGM();
    EXPECT_EQ(musicFile(), "01.BGM.mp3");
    EXPECT_TRUE(musicPlays());
    // Two seconds long and looping: still heard after three.
    render(3 * kRate);
    // The measurement covers the time from 3.0 to 3.25 s, inside the second pass of the piece.
    EXPECT_NEAR(heardPitch(), filePitch("01.BGM.mp3"), filePitch("01.BGM.mp3") * 0.02);
}

// Fading halves the current volume, and recovering sets it to 1.0 whatever it was before. The
// second part sets the music switch to 1 while a piece is playing, to see which controls still
// act.
TEST_F(SoundControllerTest, FadeThenRecoverGivesFullVolumeAndControlHonoursTheSwitch) {
    RVSimpleAudio* audio = RVSimpleAudio::sharedEngine();
    controller->playBackGroundMusic(false);
    audio->setBackgroundMusicVolume(0.6f);
    controller->fadeBGM();
    // Half of 0.6. Starting from a volume other than 1.0 tells halving apart from setting a fixed
    // 0.5, and lets the next check tell full volume from the earlier one.
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.3f);
    controller->recoverBGM();
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 1.0f) << "not the volume before the fade";

    setSwitches(1, 0);
    controller->fadeBGM();
    // A fade that ignored the switch would have left 0.5.
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 1.0f);
    controller->pauseBGM();
    EXPECT_TRUE(musicPlays()) << "music control is off with the music";
    controller->stopBGM();
    EXPECT_FALSE(musicPlays()) << "stopping ignores the switch";

    setSwitches(0, 0);
    // Nothing is playing after the stop, so the music starts without being forced, and pausing and
    // resuming now take effect.
    controller->playBackGroundMusic(false);
    controller->pauseBGM();
    EXPECT_FALSE(musicPlays());
    controller->resumeBGM();
    EXPECT_TRUE(musicPlays());
}

TEST_F(SoundControllerTest, EffectsPlayUnlessTheSoundSwitchIsOne) {
    for (const int closeSound : {0, 1, 2}) {
        setSwitches(0, closeSound);
        controller->buttonClickSound();
        controller->monsterDie();
        controller->skillEffect07();
        // No music is running in this test, so whatever is heard comes from the effects. The
        // comparison demands sound for 0 and 2 and silence for 1.
        EXPECT_EQ(largest(render(4096)) > 0.0f, closeSound != 1) << "closeSound " << closeSound;
        // Without this an effect begun with the switch at 0 could still be sounding when the round
        // with 1 expects silence.
        RVSimpleAudio::soundEngine()->stopAllSounds();
    }
}

TEST_F(SoundControllerTest, EveryEffectOperationPlaysItsOwnFile) {
    using Op = void (SoundController::*)();
    // These 44 operations and the four death sounds of monsterDie() make up the 48 effects. A new
    // operation needs a row here to be covered.
    const std::vector<std::pair<Op, const char*>> effects = {
        {&SoundController::buttonClickSound, "04.ButtonClick.mp3"}, {&SoundController::windSaberSound, "05.WingSaber.mp3"},
        {&SoundController::upgradeSound, "08.Upgrade.mp3"},         {&SoundController::levelUpSound, "10.LevelUp.mp3"},
        {&SoundController::fightInto, "11.FightInto.mp3"},          {&SoundController::manFoot, "12.Run.mp3"},
        {&SoundController::goldDrop, "13.GoldDrop.mp3"},            {&SoundController::boxDrop, "14.BoxOpen.mp3"},
        {&SoundController::ourDie, "17.OurDie.mp3"},                {&SoundController::skillEffect01, "22.Skill_1.mp3"},
        {&SoundController::skillEffect02, "23.Skill_2.mp3"},        {&SoundController::skillEffect03, "24.Skill_3.mp3"},
        {&SoundController::skillEffect04, "25.Skill_4.mp3"},        {&SoundController::skillEffect05, "26.Skill_5.mp3"},
        {&SoundController::skillEffect06, "27.Skill_6.mp3"},        {&SoundController::skillEffect07, "28.Skill_7.mp3"},
        {&SoundController::skillEffect08, "29.Skill_8.mp3"},        {&SoundController::skillEffect09, "30.Skill_9.mp3"},
        {&SoundController::skillEffect10, "31.Skill_10.mp3"},       {&SoundController::skillEffect11, "32.Skill_11.mp3"},
        {&SoundController::skillEffect12, "33.Skill_12.mp3"},       {&SoundController::skillEffect13, "34.Skill_13.mp3"},
        {&SoundController::skillEffect14, "35.Skill_14.mp3"},       {&SoundController::skillEffect15, "36.Skill_15.mp3"},
        {&SoundController::skillEffect16, "37.Skill_16.mp3"},       {&SoundController::skillEffect17, "38.Skill_17.mp3"},
        {&SoundController::skillEffect18, "39.Skill_18.mp3"},       {&SoundController::weapon, "40.UseWeapon.mp3"},
        {&SoundController::zhenfa, "41.ZhengFa.mp3"},               {&SoundController::hit, "42.Hit.mp3"},
        {&SoundController::skillLaser, "43.SkillLaser.mp3"},        {&SoundController::hit2, "44.Hit2.mp3"},
        {&SoundController::hit3, "45.Hit3.mp3"},                    {&SoundController::weaponHit, "47.WeaponHit.mp3"},
        {&SoundController::fightFlip, "49.FightFlip.mp3"},          {&SoundController::fightCollide, "50.FightCollide.mp3"},
        {&SoundController::fightComeOn, "51.FightCardComeOn.mp3"},  {&SoundController::eatCardSound, "52.EatCard.mp3"},
        {&SoundController::fisher, "56.Fisher.mp3"},                {&SoundController::nvwa, "57.NvWa.mp3"},
        {&SoundController::calling, "58.Calling.mp3"},              {&SoundController::reborn, "59.Reborn.mp3"},
        {&SoundController::lottery, "60.Lottery.mp3"},              {&SoundController::openDoorSound, "61.OpenDoor.mp3"},
    };
    for (const auto& [op, file] : effects) {
        (controller.get()->*op)();
        // Playing and listening alternate: two effects started together would mix, and the pitch
        // would match neither file.
        EXPECT_NEAR(heardPitch(), filePitch(file), filePitch(file) * 0.02) << file;
    }
    // Creation took the ids 0 to 47. An operation naming a file outside the preloaded set would
    // have loaded another buffer and moved the next id past 48.
    EXPECT_EQ(RVSimpleAudio::bufferManager()->nextBufferId(), 48) << "each played from its preloaded buffer";
}

// The choice varies from call to call, so the test identifies each death by its pitch and collects
// the distinct files heard.
TEST_F(SoundControllerTest, AMonsterDiesWithEachOfTheFourDeathSounds) {
    const std::vector<std::string> deaths = {"18.MonsterDie.mp3", "53.MonsterDie2.mp3", "54.MonsterDie3.mp3",
                                             "55.MonsterDie4.mp3"};
    std::set<std::string> heard;
    // If the four are equally likely, the chance that 100 calls miss one of them is about 4 *
    // 0.75^100, close to one in a trillion.
    for (int i = 0; i < 100; ++i) {
        controller->monsterDie();
        const double pitch = heardPitch();
        std::string nearest;
        for (const std::string& death : deaths) {
            // Takes a file whose pitch lies within 2 percent of what was heard. This tells the
            // four apart only as long as their pitches differ by more than that margin on both
            // sides, so replacement files must keep their distance.
            if (std::fabs(filePitch(death) - pitch) < filePitch(death) * 0.02) nearest = death;
        }
        ASSERT_FALSE(nearest.empty()) << "a pitch of no death sound: " << pitch;
        heard.insert(nearest);
    }
    EXPECT_EQ(heard.size(), 4u);
}

}  // namespace
