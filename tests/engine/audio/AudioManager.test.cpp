// The audio manager: modes, the music channel, mute and enabled across
// everything it owns, resigning active, interruptions, and its creation.

#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVAudioSession.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace audiotest;

namespace {

// Counts a notification as it reaches the main thread.
struct Counter : ZTObject {
    // ztMake refuses at compile time a class that lacks this line.
    ZT_CLASS(Counter)

    int heard = 0;
    // The notification center passes the notification to its selector, while the music's
    // completion listener takes no argument, hence two methods. Both raise the same count, so a
    // case should register only one of them per counter.
    void note(ZTNotification*) { ++heard; }
    void finished() { ++heard; }
};

// Gives each case seven short sound files and a loopback output that the case renders by hand, so
// playback advances only as far as asked. The manager, the audio session and the main task queue
// are shared by the process, which is why set-up and tear-down bring them back to a known state.
// The members are destroyed in reverse order: the pool ends first, while the output and the folder
// still exist.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs whatever is already queued, so that a late task from earlier work is not counted by
        // this case.
        ZTTaskQueue::main().runPending();
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "g.wav"}) {
            writeSound(folder.at(name), tone(6000, 300.0));
        }
    }
    void TearDown() override {
        // The manager ends before the mode is configured again, so the default applies to the next
        // manager made and not to this one. The queue is run last, to clear tasks left over from
        // the case or from ending the manager.
        RVAudioManager::end();
        RVAudioManager::configure(kRVModeMusicUnlessOtherAudio);
        RVAudioSession::sharedInstance().setOtherAudioPlaying(false);
        ZTTaskQueue::main().runPending();
    }
    // The first call makes the manager. A case that needs an observer or a session state in place
    // beforehand must set it up before calling this.
    RVAudioManager* manager() { return RVAudioManager::sharedManager(); }
    // Asks the channel anew each time, because loading another file can change the player. It is
    // null when nothing could be loaded.
    RVAudioPlayer* musicPlayer() { return manager()->backgroundMusic()->audioSourcePlayer(); }
    std::string at(const char* name) const { return folder.at(name); }

    TempFolder folder;
    LoopbackOutput output;
    ZTAutoreleaseScope pool;
};

TEST_F(AudioManagerTest, ModesChooseTheCategoryAndWhetherMusicPlays) {
    struct Case {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    };
    // Only mode 2 is listed with both states of other audio and differs between them: solo ambient
    // with music when nothing else plays, ambient without music otherwise. The numbers 7 and -1
    // give the same results as mode 2 in the matching state.
    const Case cases[] = {
        {0, false, kRVAudioSessionCategoryAmbient, false},      {1, false, kRVAudioSessionCategorySoloAmbient, true},
        {1, true, kRVAudioSessionCategorySoloAmbient, true},    {2, false, kRVAudioSessionCategorySoloAmbient, true},
        {2, true, kRVAudioSessionCategoryAmbient, false},       {3, true, kRVAudioSessionCategoryPlayback, true},
        {4, false, kRVAudioSessionCategoryPlayAndRecord, true}, {7, true, kRVAudioSessionCategoryAmbient, false},
        {-1, false, kRVAudioSessionCategorySoloAmbient, true},
    };
    for (const Case& c : cases) {
        // Set before the mode, so that the category chosen by setMode can take the other
        // application into account.
        RVAudioSession::sharedInstance().setOtherAudioPlaying(c.otherAudio);
        manager()->setMode(c.mode);
        EXPECT_EQ(manager()->audioSessionCategory(), c.category) << c.mode << " " << c.otherAudio;
        EXPECT_EQ(RVAudioSession::sharedInstance().category(), c.category);
        EXPECT_EQ(manager()->willPlayBackgroundMusic(), c.music) << c.mode << " " << c.otherAudio;
    }
}

TEST_F(AudioManagerTest, UnconfiguredTheManagerOnlyLoadsMusicWhileAnotherApplicationPlays) {
    RVAudioSession::sharedInstance().setOtherAudioPlaying(true);
    auto counter = ztMake<Counter>();
    // The observer must be in place before the first manager() call below, because the notice is
    // sent while that call makes the manager.
    ZTNotificationCenter::defaultCenter().addObserver(counter, ZT_SELECTOR(Counter, note),
                                                      kRVN_AudioManagerInitialised);
    EXPECT_EQ(manager()->mode(), kRVModeMusicUnlessOtherAudio);
    EXPECT_EQ(RVAudioManager::sharedManagerState(), kRVManagerInitialised);
    // The main queue has not been run since the observer was added, so a notice that was merely
    // queued would leave the count at 0.
    EXPECT_EQ(counter->heard, 1) << "made on the main thread: told at once";
    ZTNotificationCenter::defaultCenter().removeObserver(counter);
    EXPECT_FALSE(manager()->willPlayBackgroundMusic());

    manager()->playBackgroundMusic(at("a.wav"), true);
    EXPECT_EQ(manager()->backgroundMusic()->audioSourceFilePath(), at("a.wav"));
    // A looping request is stored as -1, endless repetition; a request without looping is stored
    // as 0. The file and its loops are kept even though playback is withheld, and resuming does
    // not get round that.
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    manager()->resumeBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, PlayingTheLoadedFileAgainRewindsItWithoutReadingItAgain) {
    manager()->playBackgroundMusic(at("a.wav"), true);
    RVAudioPlayer* player = musicPlayer();
    ASSERT_TRUE(player);
    // Plays 3000 of the 6000 samples, so the position is well away from zero and the rewind can be
    // seen.
    output.render(3000, {player});
    // With the file gone, the second play can succeed only from what is already loaded.
    std::filesystem::remove(at("a.wav"));
    manager()->playBackgroundMusic(at("a.wav"), false);
    // The same player object must survive, with only its position and loop count changed.
    EXPECT_EQ(musicPlayer(), player);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_NEAR(player->currentTime(), 0.0, 1e-9) << "from the start";
}

TEST_F(AudioManagerTest, SevenFilesOneAfterTheOtherLeaveTheLastLoaded) {
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "g.wav"}) {
        manager()->preloadBackgroundMusic(at(name));
    }
    EXPECT_EQ(manager()->backgroundMusic()->audioSourceFilePath(), at("g.wav"));
    EXPECT_EQ(musicPlayer()->path(), at("g.wav"));
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // Loading returns the channel itself on success. The channels are numbered 0 and 1, so a
    // request for channel 2 gives null.
    EXPECT_EQ(manager()->audioSourceLoad(at("b.wav"), 1), manager()->audioSourceForChannel(1));
    EXPECT_EQ(manager()->audioSourceForChannel(1)->audioSourceFilePath(), at("b.wav"));
    EXPECT_EQ(manager()->audioSourceLoad(at("b.wav"), 2), nullptr);
}

TEST_F(AudioManagerTest, MuteReachesTheEngineAndBothChannelsAndMutedMusicDoesNotStart) {
    // A gain other than 1 shows that unmuting restores the earlier value instead of resetting it
    // to full.
    manager()->soundEngine()->setMasterGain(0.7f);
    manager()->setMute(true);
    EXPECT_TRUE(manager()->soundEngine()->mute());
    EXPECT_TRUE(manager()->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(manager()->audioSourceForChannel(1)->mute());
    // Playing while muted still loads the file and sets its loops, so the player exists and can be
    // asked about them, at volume 0.
    manager()->playBackgroundMusic(at("a.wav"), true);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying()) << "loaded with its loops, not started";
    EXPECT_EQ(musicPlayer()->numberOfLoops(), -1);
    EXPECT_EQ(musicPlayer()->volume(), 0.0f);
    manager()->setMute(false);
    EXPECT_FLOAT_EQ(manager()->soundEngine()->masterGain(), 0.7f);
    EXPECT_EQ(musicPlayer()->volume(), 1.0f);

    manager()->setEnabled(false);
    EXPECT_FALSE(manager()->soundEngine()->enabled());
    EXPECT_FALSE(manager()->audioSourceForChannel(1)->enabled());
    manager()->playBackgroundMusic(at("a.wav"), true);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying()) << "a disabled channel does not play";
    manager()->setEnabled(true);
}

TEST_F(AudioManagerTest, TheMusicsEndCallsTheCompletionListenerOnTheMainThread) {
    auto counter = ztMake<Counter>();
    manager()->setBackgroundMusicCompletionListener(counter, ZT_SELECTOR(Counter, finished));
    manager()->playBackgroundMusic(at("a.wav"), false);
    // The file holds 6000 samples and plays once. The further 2048 let the output run past the
    // last sample, where the player finds the end.
    output.render(6000 + 2048, {musicPlayer()});
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // The listener is called through the main queue, so the queue has to run before the count is
    // checked.
    ZTTaskQueue::main().runPending();
    EXPECT_EQ(counter->heard, 1);
    // Detaches the listener while the counter is still alive; the manager itself lasts until
    // TearDown.
    manager()->setBackgroundMusicCompletionListener(nullptr, {});
}

TEST_F(AudioManagerTest, ResigningActivePausesMusicAndBecomingActiveResumesIt) {
    auto& center = ZTNotificationCenter::defaultCenter();
    manager()->playBackgroundMusic(at("a.wav"), true);
    // Moves playback to sample 2048, so that the pause location checked below is a real position
    // and not the start.
    output.render(2048, {musicPlayer()});
    center.postNotificationName("UIApplicationWillResignActiveNotification");
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying()) << "nothing is observed before setResignBehavior";

    manager()->setResignBehavior(kRVResignPauseAndResume, true);
    EXPECT_TRUE(manager()->isObservingAppEvents());
    center.postNotificationName("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // The system pause is recorded on the channel apart from the playing state, together with the
    // position. In the same step the session drops to the ambient category, and becoming active
    // takes back both the pause and the category.
    EXPECT_TRUE(manager()->backgroundMusic()->systemPaused());
    EXPECT_NEAR(manager()->backgroundMusic()->systemPauseLocation(), 2048.0 / kRate, 0.001);
    EXPECT_EQ(RVAudioSession::sharedInstance().category(), kRVAudioSessionCategoryAmbient);
    center.postNotificationName("UIApplicationDidBecomeActiveNotification");
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager()->backgroundMusic()->systemPaused());
    EXPECT_EQ(RVAudioSession::sharedInstance().category(), kRVAudioSessionCategorySoloAmbient);

    manager()->setResignBehavior(kRVResignStop, true);
    center.postNotificationName("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    center.postNotificationName("UIApplicationDidBecomeActiveNotification");
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying()) << "stopped, not paused";

    // The stop above left nothing playing, so the music is started again to show that the
    // terminate notice ends it too.
    manager()->playBackgroundMusic(at("a.wav"), true);
    center.postNotificationName("UIApplicationWillTerminateNotification");
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, APlayAfterAnInterruptionBringsTheContextBack) {
    RVSoundEngine* engine = manager()->soundEngine();
    const std::vector<std::int16_t> pcm = tone(1000, 440.0);
    // The size is in bytes: 1000 samples of 16 bits are 2000.
    ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 2000, kRate));
    manager()->beginInterruption();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(RVAudioSession::sharedInstance().isActive());
    // This sound is lost: the play fails because no context is current, and the failure itself
    // brings context and session back. Only the next play gets a source, so a caller must not
    // expect the first one to be heard later.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kRVNoSource);
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext()) << "the failed play's notice resumed the session";
    EXPECT_TRUE(RVAudioSession::sharedInstance().isActive());
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kRVNoSource);
}

TEST_F(AudioManagerTest, MadeInTheBackgroundOnceAndToldOnTheMainThread) {
    // Creation in the background can be observed only while no manager exists. Calling manager()
    // before this point would make one and defeat the case.
    if (RVAudioManager::sharedManagerState() != kRVManagerUninitialised) {
        GTEST_SKIP() << "a manager was made earlier in this process (CTest runs each case alone)";
    }
    auto counter = ztMake<Counter>();
    ZTNotificationCenter::defaultCenter().addObserver(counter, ZT_SELECTOR(Counter, note),
                                                      kRVN_AudioManagerInitialised);
    // Two requests follow each other with different modes; the first one decides, and the second
    // neither changes the mode nor produces a second notice.
    RVAudioManager::initAsynchronously(kRVModeEffectsOnly);
    RVAudioManager::initAsynchronously(kRVModeEffectsAndMusic);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The notice arrives through the main queue, which nothing else runs here, so the loop must
    // run it itself. It yields when there was nothing to do, and the steady clock ends the wait
    // after 20 seconds if the notice never comes.
    while (counter->heard == 0 && std::chrono::steady_clock::now() < deadline) {
        if (ZTTaskQueue::main().runPending() == 0) std::this_thread::yield();
    }
    // One more run gives a second, unwanted notice the chance to arrive before the count is
    // compared with exactly 1.
    ZTTaskQueue::main().runPending();
    EXPECT_EQ(counter->heard, 1);
    EXPECT_EQ(RVAudioManager::sharedManagerState(), kRVManagerInitialised);
    EXPECT_EQ(manager()->mode(), kRVModeEffectsOnly) << "the second call came while the first was under way";
    ZTNotificationCenter::defaultCenter().removeObserver(counter);
}

TEST_F(WithoutDevice, TheManagerRunsSilent) {
    // This case has a different fixture, so it brings its own pool and folder and has to end the
    // manager itself.
    ZTAutoreleaseScope pool;
    TempFolder folder;
    writeSound(folder.at("a.wav"), tone(1000, 300.0));
    RVAudioManager* manager = RVAudioManager::sharedManager();
    EXPECT_FALSE(manager->soundEngine()->functioning());
    EXPECT_TRUE(manager->isDeviceMuted());
    manager->playBackgroundMusic(folder.at("a.wav"), true);
    // Without a device no player is made, so the channel has none. The calls that follow must cope
    // with that: they have no results to check, and the case passes if they simply return.
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    manager->rewindBackgroundMusic();
    manager->resumeBackgroundMusic();
    manager->backgroundMusic()->setVolume(0.5f);
    manager->setMute(true);
    manager->setMute(false);
    RVAudioManager::end();
}

}  // namespace
