// The audio facade: effects named by file, sound ids handed out and reused,
// mute and volumes, and buffers loaded in the background.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/RVAsynchLoaders.h"
#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVBufferManager.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace audiotest;

namespace {

// Exercises the facade together with the parts behind it: the buffer manager that maps files to
// sound ids, the sound engine that holds the buffers, and the manager's music channel. The fixture
// writes small sound files, makes the shared facade on a loopback device, and ends it again after
// each case, so ids start from 0 every time. Later cases load buffers through the asynchronous
// loader, first by calling it directly and then on a worker whose report arrives through the main
// task queue. The last case runs the facade with no output device.
class SimpleAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZTTaskQueue::main().runPending();
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "music.wav"}) {
            writeSound(folder.at(name), tone(2000, 500.0));
        }
        audio = RVSimpleAudio::sharedEngine();
    }
    // Ending the facade comes first, so that tasks it may leave behind run now and not in the next
    // case.
    void TearDown() override {
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
    }
    std::string at(const char* name) const { return folder.at(name); }

    TempFolder folder;
    LoopbackOutput output;
    ZTAutoreleaseScope pool;
    RVSimpleAudio* audio = nullptr;
};

TEST_F(SimpleAudioTest, AnEffectIsReadOnceAndPlayedFromItsBufferAfterwards) {
    const ALuint first = audio->playEffect(at("a.wav"));
    EXPECT_NE(first, kRVMute);
    EXPECT_NE(first, kRVNoSource);
    // With the file gone, a second read would fail and the play would answer kRVMute, so success
    // shows that the loaded buffer was used.
    std::filesystem::remove(at("a.wav"));
    const ALuint second = audio->playEffect(at("a.wav"), 1.0f, 0.0f, 0.5f);
    EXPECT_NE(second, kRVMute) << "the file is not read again";
    EXPECT_NE(second, first);
    const std::vector<float> out = output.render(100);
    // Both plays began before anything was rendered, so they line up: frame 50 of the mix is
    // sample 50 once at gain 1 and once at 0.5, 1.5 times in all.
    EXPECT_NEAR(out[50], 1.5f * float(tone(2000, 500.0)[50]) / 32768.0f, 1e-5f) << "both heard, at 1 and 0.5";

    EXPECT_EQ(audio->playEffect(at("missing.wav")), kRVMute);
    audio->stopEffect(first);
    ALint state = 0;
    alGetSourcei(first, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(SimpleAudioTest, FreedSoundIdsComeBackLastFreedFirst) {
    RVBufferManager* ids = RVSimpleAudio::bufferManager();
    audio->preloadEffect(at("a.wav"));
    audio->preloadEffect(at("b.wav"));
    audio->preloadEffect(at("c.wav"));
    // With false the manager only looks a file up and answers -1 if it has no id. With true it
    // loads an unknown file and gives it an id.
    EXPECT_EQ(ids->bufferForFile(at("a.wav"), false), 0);
    EXPECT_EQ(ids->bufferForFile(at("b.wav"), false), 1);
    EXPECT_EQ(ids->bufferForFile(at("c.wav"), false), 2);

    // Freeing b and then a leaves id 0 on top of id 1, so d takes 0 and e takes 1. With no freed
    // id left, b gets 3, the next id never used. Unloading a file that was never loaded must free
    // nothing, or d would get some other id.
    audio->unloadEffect(at("b.wav"));
    audio->unloadEffect(at("a.wav"));
    audio->unloadEffect(at("never.wav"));
    EXPECT_EQ(ids->bufferForFile(at("a.wav"), false), -1);
    EXPECT_FALSE(RVSimpleAudio::soundEngine()->validateBufferId(1)) << "its buffer is unloaded";

    EXPECT_EQ(ids->bufferForFile(at("d.wav"), true), 0);
    EXPECT_EQ(ids->bufferForFile(at("e.wav"), true), 1);
    EXPECT_EQ(ids->bufferForFile(at("b.wav"), true), 3);
}

TEST_F(SimpleAudioTest, AFailedLoadGivesItsIdBack) {
    RVBufferManager* ids = RVSimpleAudio::bufferManager();
    EXPECT_EQ(ids->bufferForFile(at("a.wav"), true), 0);
    // The missing file fails twice, once through the manager and once through the facade. If
    // either failure kept an id, b would not get 1 and the next id would not be 2.
    EXPECT_EQ(ids->bufferForFile(at("missing.wav"), true), -1);
    audio->preloadEffect(at("missing.wav"));
    EXPECT_EQ(ids->bufferForFile(at("b.wav"), true), 1);
    EXPECT_EQ(ids->nextBufferId(), 2);
}

TEST_F(SimpleAudioTest, MutingTwiceMutesOnceAndUnmutingRestoresBothVolumes) {
    audio->setEffectsVolume(0.6f);
    audio->setBackgroundMusicVolume(0.7f);
    audio->playBackgroundMusic(at("music.wav"));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setMute(true);
    // The second call must not take the muted level for the one to restore, or unmuting would
    // bring back 0 instead of 0.6 and 0.7.
    audio->setMute(true);
    EXPECT_TRUE(RVSimpleAudio::audioManager()->mute());
    EXPECT_EQ(RVSimpleAudio::audioManager()->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    audio->setMute(false);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.6f);
    // The effects volume is applied as the OpenAL listener's gain, so it is read there as well as
    // from the facade.
    float listener = 0.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.6f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(RVSimpleAudio::audioManager()->backgroundMusic()->audioSourcePlayer()->volume(), 0.7f);

    audio->setEnabled(false);
    EXPECT_EQ(audio->playEffect(at("a.wav")), kRVMute);
    audio->setEnabled(true);
    EXPECT_NE(audio->playEffect(at("a.wav")), kRVMute);
}

TEST_F(SimpleAudioTest, MusicGoesThroughTheManagersChannel) {
    audio->preloadBackgroundMusic(at("music.wav"));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    // Without looping the channel gets 0 loops, which means the file is played once with no
    // repeat.
    audio->playBackgroundMusic(at("music.wav"), false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(RVSimpleAudio::audioManager()->backgroundMusic()->numberOfLoops(), 0);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->rewindBackgroundMusic();
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    Ref<RVSoundSource> source = audio->soundSourceForFile(at("c.wav"));
    ASSERT_TRUE(source);
    // The source carries the id the manager gave the file. Looking it up with false makes sure
    // that the call above loaded it.
    EXPECT_EQ(source->soundId(), RVSimpleAudio::bufferManager()->bufferForFile(at("c.wav"), false));
    EXPECT_EQ(audio->soundSourceForFile(at("missing.wav")), nullptr);
}

TEST_F(SimpleAudioTest, AReservedSourceKeptPastTheEndOfTheFacadeStaysSafeToUse) {
    Ref<RVSoundSource> kept = audio->soundSourceForFile(at("a.wav"));
    ASSERT_TRUE(kept);
    const ALuint name = kept->sourceId();
    RVSimpleAudio::end();
    audio = RVSimpleAudio::sharedEngine();
    // The rest of the case depends on this: only if the new engine's first source has the same
    // OpenAL name could the old handle reach it by mistake.
    ASSERT_EQ(RVSimpleAudio::soundEngine()->sourceIdAtIndex(0), name) << "the new engine's sources reuse the names";

    kept->setGain(0.25f);
    // The handle's own engine has ended, so setting the gain is refused with an error and never
    // reaches the source that now bears the name.
    EXPECT_EQ(kept->lastError(), AL_INVALID_OPERATION);
    EXPECT_FALSE(kept->play());
    float gain = 0.0f;
    alGetSourcef(name, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1.0f) << "the new engine's source of the same name is left alone";
    kept = nullptr;  // lets the old engine go, safely
    EXPECT_NE(audio->playEffect(at("b.wav")), kRVMute) << "the new engine plays on";
}

// An engine that records every progress value it is given.
class ProgressProbe : public RVSoundEngine {
    ZT_CLASS(ProgressProbe)

public:
    std::vector<float> progress;
    // The value is also passed on to the base class, so the engine's own progress stays right
    // while it is being recorded.
    void setAsynchLoadProgress(float value) override {
        progress.push_back(value);
        RVSoundEngine::setAsynchLoadProgress(value);
    }
};

TEST_F(SimpleAudioTest, ABackgroundLoadReportsItsProgressAfterEveryFile) {
    auto engine = ztMake<ProgressProbe>(ZT_INIT(init));
    const std::vector<Ref<RVBufferLoadRequest>> requests{
        RVBufferLoadRequest::requestWithSoundId(0, at("a.wav")),
        RVBufferLoadRequest::requestWithSoundId(1, at("missing.wav")),
        RVBufferLoadRequest::requestWithSoundId(2, at("b.wav")),
        RVBufferLoadRequest::requestWithSoundId(70, at("c.wav")),
    };
    auto loader = ztMake<RVAsynchBufferLoader>(ZT_INIT(init, requests, engine.get()));
    // Calling main() directly runs the load on this thread, so it has finished when the call
    // returns.
    loader->main();
    // Four requests give six values: 0 at the start, a quarter more after each file, and a closing
    // 1. The missing file accounts for the step from 0.25 to 0.5.
    EXPECT_EQ(engine->progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}))
        << "a failed load advances the progress too";
    // Id 70 lies beyond the 64 records an engine starts with, so the loader had to make the table
    // grow.
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_FALSE(engine->validateBufferId(1));
}

TEST_F(SimpleAudioTest, ABackgroundLoadFillsTheBuffersOnAWorkerAndReportsOnTheMainThread) {
    struct Listener : ZTObject {
        ZT_LOCAL_CLASS(Listener)

        int heard = 0;
        void complete(ZTNotification*) { ++heard; }
    };
    auto listener = ztMake<Listener>();
    ZTNotificationCenter::defaultCenter().addObserver(listener, ZT_SELECTOR(Listener, complete),
                                                      kRVN_AsynchLoadComplete);
    RVSoundEngine* engine = RVSimpleAudio::soundEngine();
    engine->loadBuffersAsynchronously({RVBufferLoadRequest::requestWithSoundId(5, at("a.wav")),
                                       RVBufferLoadRequest::requestWithSoundId(90, at("b.wav"))});
    // A report that never came would hang the case, so the wait gives up after 20 seconds and the
    // checks below fail instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (listener->heard == 0 && std::chrono::steady_clock::now() < deadline) {
        // The worker's report is delivered only when this thread runs the queue. When there was
        // nothing to run, the thread gives way to the worker.
        if (ZTTaskQueue::main().runPending() == 0) std::this_thread::yield();
    }
    EXPECT_EQ(listener->heard, 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(5));
    EXPECT_TRUE(engine->validateBufferId(90));
    // Id 90 needs 91 records, and the table grows in steps of 16, so it ends at 96.
    EXPECT_EQ(engine->bufferTotal(), 96);
    ZTNotificationCenter::defaultCenter().removeObserver(listener);
    // The loader lets the engine go on the main thread, after its report.
    ZTTaskQueue::main().runPending();
}

TEST_F(WithoutDevice, TheFacadePlaysNothingAndFailsNowhere) {
    ZTAutoreleaseScope pool;
    TempFolder folder;
    writeSound(folder.at("a.wav"), tone(1000, 300.0));
    RVSimpleAudio* audio = RVSimpleAudio::sharedEngine();
    EXPECT_EQ(audio->playEffect(folder.at("a.wav")), kRVMute);
    audio->preloadEffect(folder.at("a.wav"));
    EXPECT_EQ(audio->soundSourceForFile(folder.at("a.wav")), nullptr);
    audio->playBackgroundMusic(folder.at("a.wav"));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The volume is kept and read back even though there is no device to apply it to.
    audio->setEffectsVolume(0.3f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.3f);
    audio->setMute(true);
    audio->setEnabled(false);
    RVSimpleAudio::end();
}

}  // namespace
