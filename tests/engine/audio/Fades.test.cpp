// Property modifiers and fades: the three curves, and fades that run as
// actions of the director, stepped frame by frame.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVPropertyModifier.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/audio/RVXPropertyModifierAction.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace audiotest;

namespace {

// Checks the values the interpolator computes, then runs whole fades against the shared audio
// facade on a loopback device. A fade case starts a sound, starts an RVXPropertyModifierAction,
// and steps the director's scheduler with chosen time steps, so each volume is read at a known
// point of the curve. Stepping a frame renders no audio, so sounds neither advance nor end by
// themselves between checks. The facade and the director are shared, so the fixture clears actions
// and pending tasks around each case. The last case calls the modifiers directly, without the
// director.
TEST(FloatInterpolator, Curves) {
    struct Case {
        int type;
        float start;
        float end;
        float t;
        float value;
    };
    // The S-curve row at a quarter follows 3t^2 - 2t^3: 0.1875 - 0.03125 = 0.15625. A time past
    // the end, 1.5, answers the end value. The unknown type 7 answers 0 part of the way but still
    // lands on 0.9 at time 1, so the end value does not depend on the type.
    const Case cases[] = {
        {kRVInterpolationLinear, 1.0f, 0.0f, 0.5f, 0.5f},
        {kRVInterpolationLinear, 0.0f, 2.0f, 0.25f, 0.5f},
        {kRVInterpolationSCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {kRVInterpolationSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {kRVInterpolationSCurve, 1.0f, 0.2f, 0.5f, 0.6f},
        // A fall drops fast: 1 - 2^-5 of the way down at half time.
        {kRVInterpolationExponential, 1.0f, 0.0f, 0.5f, 1.0f - (1.0f - std::pow(2.0f, -5.0f))},
        {kRVInterpolationExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        // A rise starts slowly: 2^-5 - 0.001 at half time, exactly the start at 0.
        {kRVInterpolationExponential, 0.0f, 1.0f, 0.5f, std::pow(2.0f, -5.0f) - 0.001f},
        {kRVInterpolationExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {kRVInterpolationLinear, 0.3f, 0.9f, 1.0f, 0.9f},
        {kRVInterpolationExponential, 0.0f, 1.0f, 1.5f, 1.0f},
        {7, 0.3f, 0.9f, 0.5f, 0.0f},
        {7, 0.3f, 0.9f, 1.0f, 0.9f},
    };
    for (const Case& c : cases) {
        auto curve = ztMake<RVFloatInterpolator>(ZT_INIT(init, c.type, c.start, c.end));
        EXPECT_FLOAT_EQ(curve->interpolate(c.t), c.value) << c.type << " " << c.start << "->" << c.end << " at " << c.t;
    }
    // EXPECT_FLOAT_EQ above allows a few units in the last place; this one comparison demands the
    // exact midpoint.
    auto exact = ztMake<RVFloatInterpolator>(ZT_INIT(init, int(kRVInterpolationSCurve), 0.0f, 1.0f));
    EXPECT_EQ(exact->interpolate(0.5f), 0.5f) << "exactly half way";
    EXPECT_NEAR(1.0f - std::pow(2.0f, -5.0f), 0.969f, 0.001f);
    EXPECT_NEAR(std::pow(2.0f, -5.0f) - 0.001f, 0.030f, 0.001f);
}

class FadeTest : public ::testing::Test {
protected:
    // Tasks left by an earlier case run before the new facade exists. The loopback output is a
    // member and so already in place when sharedEngine() opens its device.
    void SetUp() override {
        ZTTaskQueue::main().runPending();
        writeSound(folder.at("music.wav"), tone(20000, 300.0));
        writeSound(folder.at("effect.wav"), tone(20000, 600.0));
        audio = RVSimpleAudio::sharedEngine();
        director = ZTDirector::sharedDirector();
        director->actionManager()->removeAllActions();
    }
    // Actions go first, so that no fade left on the shared director can step a target of a facade
    // that has ended. The queue is emptied last, to run what ending the facade may have queued.
    void TearDown() override {
        director->actionManager()->removeAllActions();
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
    }
    // One frame of the director's scheduler: actions step first.
    void frame(float dt) { director->scheduler()->update(dt); }
    RVLongAudioSource* music() { return RVSimpleAudio::audioManager()->backgroundMusic(); }

    TempFolder folder;
    LoopbackOutput output;
    ZTAutoreleaseScope pool;
    RVSimpleAudio* audio = nullptr;
    ZTDirector* director = nullptr;
};

TEST_F(FadeTest, ALinearMusicFadeIsHalfWayHalfWayThrough) {
    audio->playBackgroundMusic(folder.at("music.wav"));
    RVXPropertyModifierAction::fadeBackgroundMusic(2.0f, 0.0f, kRVInterpolationLinear, false);
    frame(1.0f / 60);  // the first frame of an action counts no time
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 1.0f);
    // One of two seconds has passed, so the curve stands at 0.5 and the volume at 1 + (0 - 1) *
    // 0.5 = 0.5.
    frame(1.0f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(music()->audioSourcePlayer()->volume(), 0.5f) << "heard at that volume";
    frame(1.0f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.0f);
    EXPECT_EQ(director->actionManager()->numberOfRunningActionsInTarget(music()), 0u);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "no stop was asked for";
}

TEST_F(FadeTest, SettingTheVolumeByHandEndsAMusicFadeAndTheHandSetValueStays) {
    audio->playBackgroundMusic(folder.at("music.wav"));
    RVXPropertyModifierAction::fadeBackgroundMusic(2.0f, 0.0f, kRVInterpolationLinear, true);
    frame(1.0f / 60);
    frame(0.5f);
    // The fade has just set 1 - 0.5 / 2 = 0.75, so 0.9 is a value it did not set itself. On the
    // next frame it has to end rather than write 0.5.
    audio->setBackgroundMusicVolume(0.9f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.9f);
    EXPECT_EQ(director->actionManager()->numberOfRunningActionsInTarget(music()), 0u);
    // This step reaches beyond the fade's full two seconds. A fade still running would set 0 here
    // and, as it was started with the stop flag, stop the music too.
    frame(2.0f);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.9f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "the fade that gave up stops nothing";
}

TEST_F(FadeTest, AMusicFadeThatStopsLeavesTheMusicPausedWhereItWas) {
    audio->playBackgroundMusic(folder.at("music.wav"));
    // The music has to be away from its start for the later check to tell pausing from stopping.
    // These 4096 frames are about 0.093 s, well inside the 20000 frames of the file, and nothing
    // more is rendered before the position is read.
    output.render(4096, {music()->audioSourcePlayer()});
    RVXPropertyModifierAction::fadeBackgroundMusic(1.0f, 0.0f, kRVInterpolationExponential, true);
    frame(1.0f / 60);
    frame(1.0f);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_NEAR(music()->audioSourcePlayer()->currentTime(), 4096.0 / kRate, 1e-6) << "paused, not back at the start";
    // The finished fade left the volume at 0, so it is raised again before the music resumes.
    audio->setBackgroundMusicVolume(1.0f);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(FadeTest, AnEffectsFadeThatStopsStopsEverySound) {
    // The two files give two buffers and two sources. Neither sound can run out, because the case
    // renders nothing, so AL_STOPPED at the end can come only from the fade.
    const ALuint a = audio->playEffect(folder.at("effect.wav"));
    const ALuint b = audio->playEffect(folder.at("music.wav"));
    RVXPropertyModifierAction::fadeSoundEffects(0.5f, 0.0f, kRVInterpolationSCurve, true);
    frame(1.0f / 60);
    frame(0.25f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.5f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.0f);
    for (const ALuint source : {a, b}) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_STOPPED);
    }
}

TEST_F(FadeTest, OneEffectFadesOnItsOwnSource) {
    Ref<RVSoundSource> effect = audio->soundSourceForFile(folder.at("effect.wav"));
    ASSERT_TRUE(effect);
    effect->setLooping(true);
    effect->play();
    RVXPropertyModifierAction* fade =
        RVXPropertyModifierAction::fadeSoundEffect(1.0f, 0.2f, kRVInterpolationSCurve, false, effect);
    ASSERT_TRUE(fade);
    // The copy answers the same modifier as the action it was made from, so the two share the
    // target and the curve.
    auto copy = Ref<RVXPropertyModifierAction>(fade->copy());
    EXPECT_EQ(copy->modifier(), fade->modifier());
    EXPECT_FLOAT_EQ(copy->duration(), 1.0f);
    frame(1.0f / 60);
    frame(0.5f);
    // Half way along the S-curve from 1.0 to 0.2 is 1.0 - 0.8 * 0.5 = 0.6. The action also
    // remembers that value as the last one it set.
    EXPECT_FLOAT_EQ(effect->gain(), 0.6f);
    EXPECT_FLOAT_EQ(fade->lastSetValue(), 0.6f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(effect->gain(), 0.2f);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 1.0f) << "the other effects keep their level";
}

TEST(PropertyModifier, EndValueStartValueAndTheStopAtTheEnd) {
    ZTAutoreleaseScope pool;
    LoopbackOutput output;
    auto engine = ztMake<RVSoundEngine>(ZT_INIT(init));
    auto fader = ztMake<RVSoundEngineFader>(ZT_INIT(init, engine.get(), 0, 1.0f, 0.0f));
    EXPECT_EQ(fader->allowableType(), "RVSoundEngine");
    fader->setEndValue(0.4f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.4f);
    fader->setStartValue(0.8f);
    // Both ends were replaced after the fader was made: half way from 0.8 to 0.4 is 0.6, where the
    // original 1.0 and 0.0 would give 0.5.
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f) << "the interpolator follows the new start and end";
    const std::vector<std::int16_t> pcm = tone(1000, 440.0);
    ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 2000, kRate));
    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    fader->setStopTargetWhenComplete(true);
    // With the stop asked for, reaching time 1 sets the end value and then stops the engine's
    // sounds. The source loops, so it would not have stopped by itself.
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);

    // Aimed at the wrong kind of target, a modifier does nothing.
    auto wrong = ztMake<RVLongAudioSourceFader>(ZT_INIT(init, engine.get(), 0, 1.0f, 0.0f));
    wrong->modify(0.5f);
    EXPECT_FLOAT_EQ(wrong->getTargetProperty(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
}

}  // namespace
