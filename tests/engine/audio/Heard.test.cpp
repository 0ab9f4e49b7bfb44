// What is heard: the mix rendered through a loopback device, sample by sample.
// Effects come out at their gain and the master gain, muted things are silent
// while they go on playing, and music streams, loops and ends.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <string>
#include <vector>

#include "engine/audio/RVLongAudioSource.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace audiotest;

namespace {

// Compares rendered audio with the samples that went in, so gain, mute, looping and position are
// checked by what comes out and not by what the getters say. The base fixture loads one short
// effect into a sound engine, and HeardMusic adds a streamed music channel. Time moves only when a
// case renders, so the position in a sound is the sum of the frames rendered while it played.
// Where a gain changes in the middle of a sound, the case renders kEase frames before it compares
// levels.
class Heard : public ::testing::Test {
protected:
    void SetUp() override {
        ZTTaskQueue::main().runPending();
        engine = ztMake<RVSoundEngine>(ZT_INIT(init));
        ASSERT_TRUE(engine->functioning());
        ASSERT_TRUE(engine->loadBufferFromData(0, effect.data(), AL_FORMAT_MONO16, ALsizei(effect.size() * 2), kRate));
    }
    void TearDown() override { ZTTaskQueue::main().runPending(); }

    // The OpenAL mixer eases a gain change in over the next render of up to
    // this many frames; the level is exact after it.
    static constexpr int kEase = 1024;

    // Expects the rendered samples [from, to) to be `gain` times the sound's
    // samples starting at its frame `offset`.
    static void expectSound(const std::vector<float>& out, const std::vector<std::int16_t>& sound, float gain,
                            std::size_t from, std::size_t to, std::size_t offset = 0) {
        // The index wraps at the end of the sound, so one call can check several loops: with 13230
        // samples and offset 0, frame 13230 is compared with sample 0 again. A failed ASSERT
        // leaves only this helper, at the first wrong frame, and the calling case goes on.
        for (std::size_t i = from; i < to; ++i) {
            const float expected = gain * float(sound[(offset + i - from) % sound.size()]) / 32768.0f;
            ASSERT_NEAR(out[i], expected, 1e-5f) << "frame " << i;
        }
    }

    const std::vector<std::int16_t> effect = tone(4410, 441.0);
    // Declared before the engine, so the loopback opener is set when SetUp makes the engine and is
    // still there when the engine is released.
    LoopbackOutput output;
    ZTAutoreleaseScope pool;
    Ref<RVSoundEngine> engine;
};

TEST_F(Heard, AnEffectComesOutAtItsGainTimesTheMasterGain) {
    struct Case {
        float gain;
        float master;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 1.0f}, Case{0.5f, 0.5f}, Case{0.0f, 1.0f}}) {
        // Sounds left from the previous round would be added to this mix.
        engine->stopAllSounds();
        engine->setMasterGain(c.master);
        engine->playSound(0, 0, 1.0f, 0.0f, c.gain, false);
        const std::vector<float> out = output.render(4410 + 100);
        expectSound(out, effect, c.gain * c.master, 0, 4410);
        EXPECT_EQ(largest({out.begin() + 4410, out.end()}), 0.0f) << "played once, then silence";
    }
}

TEST_F(Heard, AMutedEngineIsSilentWhileItsSoundsPlayOn) {
    engine->setMasterGain(0.5f);
    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    expectSound(output.render(1000), effect, 0.5f, 0, 1000);
    engine->setMute(true);
    output.render(kEase);
    EXPECT_EQ(largest(output.render(1000)), 0.0f);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    engine->setMute(false);
    // Unmuting eases in as muting did, so this render is not compared. The sound has by now moved
    // on 1000 + 1024 + 1000 + 1024 = 4048 frames, and the next comparison wraps to its first
    // sample after 362 more.
    output.render(kEase);
    // Heard where it has got to, at the gain before muting.
    expectSound(output.render(1000), effect, 0.5f, 0, 1000, 1000 + kEase + 1000 + kEase);
}

TEST_F(Heard, AMutedSourceIsSilentAndTheOthersAreHeard) {
    Ref<RVSoundSource> reserved = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(reserved);
    reserved->setGain(0.5f);
    reserved->setMute(true);
    // The mute was set before the play, so silence is expected from the very first frame, with no
    // easing render.
    ASSERT_TRUE(reserved->play());
    EXPECT_EQ(largest(output.render(2000)), 0.0f);
    EXPECT_TRUE(reserved->isPlaying());

    reserved->stop();
    engine->playSound(0, 0, 1.0f, 0.0f, 0.25f, false);
    expectSound(output.render(2000), effect, 0.25f, 0, 2000);
}

class HeardMusic : public Heard {
protected:
    void SetUp() override {
        Heard::SetUp();
        writeSound(folder.at("music.wav"), music);
        channel = ztMake<RVLongAudioSource>(ZT_INIT(init));
        channel->load(folder.at("music.wav"));
        ASSERT_TRUE(channel->audioSourcePlayer());
    }
    // The channel is let go before the base class empties the task queue, so tasks it may have
    // queued still run within this case.
    void TearDown() override {
        channel = nullptr;
        Heard::TearDown();
    }
    // Passing the channel's player has its queue refilled between chunks of the render. Without
    // that a long render could outrun the queue and leave gaps.
    std::vector<float> render(int frames) { return output.render(frames, {channel->audioSourcePlayer()}); }

    // 0.3 s: longer than the streaming queue holds at once.
    const std::vector<std::int16_t> music = tone(13230, 300.0, 0.8);
    TempFolder folder;
    Ref<RVLongAudioSource> channel;
};

TEST_F(HeardMusic, LoopingMusicStartsAgainSeamlesslyAtItsEnd) {
    channel->setNumberOfLoops(-1);
    channel->setVolume(0.5f);
    channel->play();
    // 40190 frames cross the end of the file three times. The 300 Hz tone fits 90 whole periods
    // into 13230 frames, so the last sample leads smoothly into the first.
    const std::vector<float> out = render(3 * 13230 + 500);
    expectSound(out, music, 0.5f, 0, out.size());
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(HeardMusic, MusicPlayedOnceEndsInSilenceAndTellsItsDelegateOnTheMainThread) {
    struct Delegate : ZTObject, RVLongAudioSourceFinishDelegate {
        ZT_LOCAL_CLASS(Delegate)

        int finished = 0;
        void rvAudioSourceDidFinishPlaying(RVLongAudioSource*) override { ++finished; }
    };
    auto delegate = ztMake<Delegate>();
    channel->setDelegate(delegate);
    // The number counts repeats after the first play: 1 gives two plays, 26460 frames, and the
    // 5000 frames rendered beyond them must be silent.
    channel->setNumberOfLoops(1);
    channel->play();
    const std::vector<float> out = render(2 * 13230 + 5000);
    expectSound(out, music, 1.0f, 0, 2 * 13230);
    EXPECT_EQ(largest({out.begin() + 2 * 13230, out.end()}), 0.0f) << "one extra play, then silence";
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(delegate->finished, 0) << "not on the thread that noticed the end";
    ZTTaskQueue::main().runPending();
    EXPECT_EQ(delegate->finished, 1);

    channel->play();
    // A finished play starts again from the start.
    expectSound(render(1000), music, 1.0f, 0, 1000);
    // The channel belongs to the fixture and outlives this local delegate.
    channel->setDelegate(nullptr);
}

TEST_F(HeardMusic, PauseHoldsThePlaceAndDisablingGoesBackToTheStart) {
    channel->setNumberOfLoops(-1);
    channel->play();
    render(5000);
    channel->pause();
    // The 3000 frames rendered while paused must not move the position: the music resumes at frame
    // 5000, not 8000.
    EXPECT_EQ(largest(render(3000)), 0.0f);
    channel->resume();
    expectSound(render(2000), music, 1.0f, 0, 2000, 5000);

    channel->setEnabled(false);
    EXPECT_FALSE(channel->isPlaying());
    channel->play();
    EXPECT_EQ(largest(render(1000)), 0.0f) << "a disabled channel does not play";
    channel->setEnabled(true);
    channel->play();
    expectSound(render(1000), music, 1.0f, 0, 1000);
}

TEST_F(HeardMusic, AMutedChannelIsSilentAndAVolumeSetMeanwhileIsHeardOnUnmute) {
    channel->setNumberOfLoops(-1);
    channel->play();
    channel->setMute(true);
    EXPECT_EQ(largest(render(2000)), 0.0f) << "muted before anything was mixed";
    channel->setVolume(0.25f);
    EXPECT_EQ(largest(render(2000)), 0.0f);
    channel->setMute(false);
    render(kEase);
    // Muted music keeps streaming, so it is heard again at 2000 + 2000 + 1024 = 5024 frames. The
    // gain is the 0.25 set while muted, not the full volume it started with.
    expectSound(render(3000), music, 0.25f, 0, 3000, 4000 + kEase);
}

}  // namespace
