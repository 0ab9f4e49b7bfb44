/*
 * Turns each named music or effect operation into a file name and passes it to the audio facade,
 * after asking the player's switches in KWUC. Looping music goes through startMusic, which decides
 * whether the channel may be taken over; effects go through playEffect, which holds their one
 * switch test. The music switch is tested in each music operation instead, so that the opening
 * pieces and stopBGM can leave it out. No state is kept here: the switches are read afresh at
 * every call, and what is playing is asked of the facade.
 */
#include "game/foundation/sound/SoundController.h"

#include <fmt/format.h>

#include <random>

#include "engine/audio/RVSimpleAudio.h"
#include "engine/audio/RVSoundEngine.h"
#include "game/foundation/state/KWUC.h"

namespace {

// Shared by playBackGroundMusic, playBeginCBackGroundMusic and restartBGM, which differ only in
// how they treat the switch and force.
constexpr const char* kBGM = "01.BGM.mp3";
constexpr float kMixerRate = 44100.0f;

RVSimpleAudio* audio() { return RVSimpleAudio::sharedEngine(); }

}  // namespace

// The detached reference is held by a plain static pointer, so no destructor runs for the instance
// at exit, when the audio engine might already be gone.
SoundController* SoundController::sharedSoundController() {
    static SoundController* shared = ztMake<SoundController>().detach();  // lives as long as the process
    return shared;
}

const std::vector<SoundController::SoundFile>& SoundController::soundFiles() {
    // Built once and returned by reference. The operations below repeat these names as literals,
    // so a renamed file has to change in both places; a name missing here would still be asked
    // for, but without having been preloaded.
    static const std::vector<SoundFile> files = {
        {"00.Begin_01.mp3", true}, {"00.Begin_02.mp3", true}, {"01.BGM.mp3", true}, {"02.BattleMuisc.mp3", true},
        {"03.BattleBossMusic.mp3", true}, {"04.ButtonClick.mp3", false}, {"05.WingSaber.mp3", false},
        {"08.Upgrade.mp3", false}, {"10.LevelUp.mp3", false}, {"11.FightInto.mp3", false}, {"12.Run.mp3", false},
        {"13.GoldDrop.mp3", false}, {"14.BoxOpen.mp3", false}, {"15.FightWin.mp3", true},
        {"16.FightLose.mp3", true}, {"17.OurDie.mp3", false}, {"18.MonsterDie.mp3", false},
        {"22.Skill_1.mp3", false}, {"23.Skill_2.mp3", false}, {"24.Skill_3.mp3", false}, {"25.Skill_4.mp3", false},
        {"26.Skill_5.mp3", false}, {"27.Skill_6.mp3", false}, {"28.Skill_7.mp3", false}, {"29.Skill_8.mp3", false},
        {"30.Skill_9.mp3", false}, {"31.Skill_10.mp3", false}, {"32.Skill_11.mp3", false},
        {"33.Skill_12.mp3", false}, {"34.Skill_13.mp3", false}, {"35.Skill_14.mp3", false},
        {"36.Skill_15.mp3", false}, {"37.Skill_16.mp3", false}, {"38.Skill_17.mp3", false},
        {"39.Skill_18.mp3", false}, {"40.UseWeapon.mp3", false}, {"41.ZhengFa.mp3", false}, {"42.Hit.mp3", false},
        {"43.SkillLaser.mp3", false}, {"44.Hit2.mp3", false}, {"45.Hit3.mp3", false}, {"47.WeaponHit.mp3", false},
        {"49.FightFlip.mp3", false}, {"50.FightCollide.mp3", false}, {"51.FightCardComeOn.mp3", false},
        {"52.EatCard.mp3", false}, {"53.MonsterDie2.mp3", false}, {"54.MonsterDie3.mp3", false},
        {"55.MonsterDie4.mp3", false}, {"56.Fisher.mp3", false}, {"57.NvWa.mp3", false}, {"58.Calling.mp3", false},
        {"59.Reborn.mp3", false}, {"60.Lottery.mp3", false}, {"61.OpenDoor.mp3", false},
    };
    return files;
}

bool SoundController::init() {
    // Before the audio facade first opens the device, which mixes at this rate.
    RVSoundEngine::setMixerSampleRate(kMixerRate);
    for (const SoundFile& sound : soundFiles()) {
        // The flag picks the preloading path only. Whether a piece loops is decided when it is
        // played: "15.FightWin.mp3" is marked as music here, yet fightWin plays it once.
        if (sound.music) {
            audio()->preloadBackgroundMusic(sound.file);
        } else {
            audio()->preloadEffect(sound.file);
        }
    }
    return true;
}

// ---- Switches ----------------------------------------------------------------------

bool SoundController::musicOn() { return KWUC::sharedKWUC()->closeMusic() != 1; }

// Only the value 1 silences effects; 0, 2 or any other number leaves them on. musicOn follows the
// same rule.
bool SoundController::soundOn() { return KWUC::sharedKWUC()->closeSound() != 1; }

void SoundController::startMusic(const char* file, bool force) {
    // The test is whether anything plays, not which piece. With "01.BGM.mp3" running, an unforced
    // request for the battle music leaves "01.BGM.mp3" in place, so a change of piece needs force,
    // or stopBGM first.
    if (!force && audio()->isBackgroundMusicPlaying()) return;
    // Has no effect once the engine exists, as the game expects.
    RVSoundEngine::setMixerSampleRate(kMixerRate);
    audio()->playBackgroundMusic(file, true);
}

void SoundController::playEffect(const std::string& file) {
    // The switch is tested as the effect starts, so turning effects off does not cut one that is
    // already sounding.
    if (soundOn()) audio()->playEffect(file);
}

// ---- Music -------------------------------------------------------------------------

void SoundController::playBackGroundMusic(bool force) {
    if (musicOn()) startMusic(kBGM, force);
}

void SoundController::playFightBackGroundMusic(bool force) {
    // The spelling matches the entry in soundFiles and must stay the same as the file's own.
    if (musicOn()) startMusic("02.BattleMuisc.mp3", force);
}

void SoundController::playFightBossBackGroundMusic(bool force) {
    if (musicOn()) startMusic("03.BattleBossMusic.mp3", force);
}

// No musicOn test in the three opening pieces; force still decides whether they replace a piece
// that is playing.
void SoundController::playBeginABackGroundMusic(bool force) { startMusic("00.Begin_01.mp3", force); }

void SoundController::playBeginBBackGroundMusic(bool force) { startMusic("00.Begin_02.mp3", force); }

void SoundController::playBeginCBackGroundMusic(bool force) { startMusic(kBGM, force); }

void SoundController::restartBGM() {
    // Unforced, so calling it while any music plays, a fight's end piece included, changes
    // nothing.
    if (musicOn()) startMusic(kBGM, false);
}

void SoundController::fightWin() {
    // Goes past startMusic, and so past its test for a busy channel: the fight music is normally
    // still playing and has to give way. The false means no looping, so the channel falls free at
    // the end and a later unforced request can start its piece.
    if (musicOn()) audio()->playBackgroundMusic("15.FightWin.mp3", false);
}

void SoundController::fightLose() {
    if (musicOn()) audio()->playBackgroundMusic("16.FightLose.mp3", false);
}

// Leaves out the switch test so that music can still be stopped after closeMusic has been set to
// 1, when pauseBGM would already do nothing.
void SoundController::stopBGM() { audio()->stopBackgroundMusic(); }

void SoundController::pauseBGM() {
    if (musicOn()) audio()->pauseBackgroundMusic();
}

void SoundController::resumeBGM() {
    if (musicOn()) audio()->resumeBackgroundMusic();
}

void SoundController::fadeBGM() {
    // Sets a fixed level rather than scaling the current one, so fading twice still gives 0.3 and
    // a single recoverBGM restores full volume.
    if (musicOn()) audio()->setBackgroundMusicVolume(0.3f);
}

void SoundController::recoverBGM() {
    if (musicOn()) audio()->setBackgroundMusicVolume(1.0f);
}

// ---- Effects -----------------------------------------------------------------------

void SoundController::buttonClickSound() { playEffect("04.ButtonClick.mp3"); }
void SoundController::windSaberSound() { playEffect("05.WingSaber.mp3"); }
void SoundController::upgradeSound() { playEffect("08.Upgrade.mp3"); }
void SoundController::levelUpSound() { playEffect("10.LevelUp.mp3"); }
void SoundController::fightInto() { playEffect("11.FightInto.mp3"); }
void SoundController::manFoot() { playEffect("12.Run.mp3"); }
void SoundController::goldDrop() { playEffect("13.GoldDrop.mp3"); }
void SoundController::boxDrop() { playEffect("14.BoxOpen.mp3"); }
void SoundController::ourDie() { playEffect("17.OurDie.mp3"); }

void SoundController::monsterDie() {
    // Every death sound the game preloads takes its turn.
    static constexpr const char* kDeaths[] = {"18.MonsterDie.mp3", "53.MonsterDie2.mp3", "54.MonsterDie3.mp3",
                                              "55.MonsterDie4.mp3"};
    // Seeded once, at the first death, and then kept, so successive deaths continue one random
    // sequence.
    static std::minstd_rand random(std::random_device{}());
    // Both bounds are included, so 0 to 3 covers the four names exactly; adding a name to kDeaths
    // means raising the upper bound as well.
    playEffect(kDeaths[std::uniform_int_distribution<int>(0, 3)(random)]);
}

// The file number runs 21 ahead of the skill number: n = 1 gives "22.Skill_1.mp3" and n = 18 gives
// "39.Skill_18.mp3". Only 1 to 18 match entries in soundFiles; 19 would give "40.Skill_19.mp3",
// which is not listed.
void SoundController::skillEffect(int n) { playEffect(fmt::format("{:02d}.Skill_{}.mp3", 21 + n, n)); }

void SoundController::skillEffect01() { skillEffect(1); }
void SoundController::skillEffect02() { skillEffect(2); }
void SoundController::skillEffect03() { skillEffect(3); }
void SoundController::skillEffect04() { skillEffect(4); }
void SoundController::skillEffect05() { skillEffect(5); }
void SoundController::skillEffect06() { skillEffect(6); }
void SoundController::skillEffect07() { skillEffect(7); }
void SoundController::skillEffect08() { skillEffect(8); }
void SoundController::skillEffect09() { skillEffect(9); }
void SoundController::skillEffect10() { skillEffect(10); }
void SoundController::skillEffect11() { skillEffect(11); }
void SoundController::skillEffect12() { skillEffect(12); }
void SoundController::skillEffect13() { skillEffect(13); }
void SoundController::skillEffect14() { skillEffect(14); }
void SoundController::skillEffect15() { skillEffect(15); }
void SoundController::skillEffect16() { skillEffect(16); }
void SoundController::skillEffect17() { skillEffect(17); }
void SoundController::skillEffect18() { skillEffect(18); }

void SoundController::weapon() { playEffect("40.UseWeapon.mp3"); }
void SoundController::zhenfa() { playEffect("41.ZhengFa.mp3"); }
void SoundController::hit() { playEffect("42.Hit.mp3"); }
void SoundController::skillLaser() { playEffect("43.SkillLaser.mp3"); }
void SoundController::hit2() { playEffect("44.Hit2.mp3"); }
void SoundController::hit3() { playEffect("45.Hit3.mp3"); }
// The numbering has gaps from here on (there is no 46 or 48 in soundFiles), so these names are
// written out instead of being computed as for the skills.
void SoundController::weaponHit() { playEffect("47.WeaponHit.mp3"); }
void SoundController::fightFlip() { playEffect("49.FightFlip.mp3"); }
void SoundController::fightCollide() { playEffect("50.FightCollide.mp3"); }
void SoundController::fightComeOn() { playEffect("51.FightCardComeOn.mp3"); }
void SoundController::eatCardSound() { playEffect("52.EatCard.mp3"); }
void SoundController::fisher() { playEffect("56.Fisher.mp3"); }
void SoundController::nvwa() { playEffect("57.NvWa.mp3"); }
void SoundController::calling() { playEffect("58.Calling.mp3"); }
void SoundController::reborn() { playEffect("59.Reborn.mp3"); }
void SoundController::lottery() { playEffect("60.Lottery.mp3"); }
void SoundController::openDoorSound() { playEffect("61.OpenDoor.mp3"); }
