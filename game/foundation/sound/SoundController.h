#pragma once
// SoundController: the game's only door to sound. It knows the game's 55
// sound files by name, preloads them all when it is made, and offers one
// operation per piece of music and per effect, so that screens name no file.
//
// The player's switches (KWUC closeMusic and closeSound; 1 means off, any other
// value on) govern it: a music operation does nothing while music is off, an
// effect nothing while effects are off. stopBGM and the three opening-story
// pieces (playBegin...) play whatever the switches say.
//
// Music plays on the audio facade's one music channel; a "first" operation
// starts its piece only when the channel is not playing, or when told to
// (force), so a screen that asks for the music already playing does not
// restart it. Effects play once from their preloaded buffers.
//
// Main thread only. Without an audio device everything plays silently.

#include <string>
#include <vector>

#include "engine/core/base/ZTObject.h"

class SoundController : public ZTObject {
    ZT_CLASS(SoundController)

public:
    // The one instance, made on first use (safe against concurrent first calls).
    static SoundController* sharedSoundController();
    // Sets the mixing rate to 44,100 Hz and preloads every sound file.
    bool init();

    // The game's sound files in the order they are preloaded: music goes to
    // the music channel (each replacing the last), effects to buffers.
    struct SoundFile {
        const char* file;
        bool music;
    };
    static const std::vector<SoundFile>& soundFiles();

    // ---- Music (the argument forces a restart of what plays)
    void playBackGroundMusic(bool force);            // "01.BGM.mp3"
    void playFightBackGroundMusic(bool force);       // "02.BattleMuisc.mp3"
    void playFightBossBackGroundMusic(bool force);   // "03.BattleBossMusic.mp3"
    void playBeginABackGroundMusic(bool force);      // "00.Begin_01.mp3", whatever the switch
    void playBeginBBackGroundMusic(bool force);      // "00.Begin_02.mp3", whatever the switch
    void playBeginCBackGroundMusic(bool force);      // "01.BGM.mp3", whatever the switch
    // "01.BGM.mp3" when the music channel is not playing.
    void restartBGM();
    // Played once, replacing what plays.
    void fightWin();   // "15.FightWin.mp3"
    void fightLose();  // "16.FightLose.mp3"

    // ---- Music control
    // Whatever the switch.
    void stopBGM();
    void pauseBGM();
    void resumeBGM();
    // The music volume to 0.3 at once, and back to 1.0.
    void fadeBGM();
    void recoverBGM();

    // ---- Effects, each played once
    void buttonClickSound();  // "04.ButtonClick.mp3"
    void windSaberSound();    // "05.WingSaber.mp3"
    void upgradeSound();      // "08.Upgrade.mp3"
    void levelUpSound();      // "10.LevelUp.mp3"
    void fightInto();         // "11.FightInto.mp3"
    void manFoot();           // "12.Run.mp3"
    void goldDrop();          // "13.GoldDrop.mp3"
    void boxDrop();           // "14.BoxOpen.mp3"
    void ourDie();            // "17.OurDie.mp3"
    // One of the four monster deaths, each as likely: "18.MonsterDie.mp3",
    // "53.MonsterDie2.mp3", "54.MonsterDie3.mp3", "55.MonsterDie4.mp3".
    void monsterDie();
    // The n-th skill plays "<21 + n>.Skill_<n>.mp3".
    void skillEffect01();
    void skillEffect02();
    void skillEffect03();
    void skillEffect04();
    void skillEffect05();
    void skillEffect06();
    void skillEffect07();
    void skillEffect08();
    void skillEffect09();
    void skillEffect10();
    void skillEffect11();
    void skillEffect12();
    void skillEffect13();
    void skillEffect14();
    void skillEffect15();
    void skillEffect16();
    void skillEffect17();
    void skillEffect18();
    void weapon();         // "40.UseWeapon.mp3"
    void zhenfa();         // "41.ZhengFa.mp3"
    void hit();            // "42.Hit.mp3"
    void skillLaser();     // "43.SkillLaser.mp3"
    void hit2();           // "44.Hit2.mp3"
    void hit3();           // "45.Hit3.mp3"
    void weaponHit();      // "47.WeaponHit.mp3"
    void fightFlip();      // "49.FightFlip.mp3"
    void fightCollide();   // "50.FightCollide.mp3"
    void fightComeOn();    // "51.FightCardComeOn.mp3"
    void eatCardSound();   // "52.EatCard.mp3"
    void fisher();         // "56.Fisher.mp3"
    void nvwa();           // "57.NvWa.mp3"
    void calling();        // "58.Calling.mp3"
    void reborn();         // "59.Reborn.mp3"
    void lottery();        // "60.Lottery.mp3"
    void openDoorSound();  // "61.OpenDoor.mp3"

protected:
    ~SoundController() override = default;

private:
    // Whether the switches let music, or effects, play.
    static bool musicOn();
    static bool soundOn();
    // Starts a looping piece when the channel is free or when forced.
    static void startMusic(const char* file, bool force);
    static void playEffect(const std::string& file);
    static void skillEffect(int n);
};
