// The sound engine: buffers by sound id, source groups served round robin,
// reserved sources, master gain across mute, and what happens without a device.

#include <gtest/gtest.h>

#include <AL/al.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/RVAudioInterruptTargetGroup.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVSoundSource.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace audiotest;

namespace {

// Tests the engine mostly through the values playSound answers and the state OpenAL reports for
// the sources behind them. The fixture loads two sounds, ids 0 and 1, so a case can tell from a
// source's buffer which sound holds it. These cases render nothing, so a started sound goes on
// playing until something stops it or takes its source. Later cases do without a current context
// or without a device, and the last one runs this program again as a child to read what it prints
// to standard error.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = ztMake<RVSoundEngine>(ZT_INIT(init));
        ASSERT_TRUE(engine->functioning());
        const std::vector<std::int16_t> a = tone(4410, 440.0);
        const std::vector<std::int16_t> b = tone(4410, 660.0);
        ASSERT_TRUE(engine->loadBufferFromData(0, a.data(), AL_FORMAT_MONO16, ALsizei(a.size() * 2), kRate));
        ASSERT_TRUE(engine->loadBufferFromData(1, b.data(), AL_FORMAT_MONO16, ALsizei(b.size() * 2), kRate));
    }

    // Answers OpenAL's own name for the attached buffer, which is not the engine's sound id, so
    // cases compare it with the buffer of another source. It is 0 when none is attached.
    ALint bufferOf(ALuint source) const {
        ALint buffer = 0;
        alGetSourcei(source, AL_BUFFER, &buffer);
        return buffer;
    }
    bool playing(ALuint source) const {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    // Plays sound 0, looping, `n` times in group 0; answers the sources.
    std::vector<ALuint> fill(int n) {
        std::vector<ALuint> sources;
        for (int i = 0; i < n; ++i) sources.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
        return sources;
    }

    // Members are destroyed in reverse order, so the engine goes before the pool and the loopback
    // output it plays into.
    LoopbackOutput output;
    ZTAutoreleaseScope pool;
    Ref<RVSoundEngine> engine;
};

TEST_F(SoundEngineTest, TheThirtyThirdPlayInAnInterruptibleGroupCutsOffTheNextSource) {
    // Without groups defined, group 0 holds all 32 sources, so 32 plays fill it exactly.
    ASSERT_EQ(engine->sourceTotal(), 32);
    const std::vector<ALuint> sources = fill(32);
    EXPECT_EQ(std::set<ALuint>(sources.begin(), sources.end()).size(), 32u) << "every play takes a source of its own";

    const ALint soundZero = bufferOf(sources[0]);
    // The last play took sources[31], so the walk wraps to sources[0] although it is still
    // playing, and the play after this one takes sources[1].
    const ALuint cut = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(cut, sources[0]) << "the walk goes on after the last source taken, wrapping round";
    EXPECT_NE(bufferOf(cut), soundZero) << "the sound playing there was cut off for the new one";
    EXPECT_TRUE(playing(cut));
    EXPECT_EQ(bufferOf(sources[1]), soundZero);
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), sources[1]);
}

TEST_F(SoundEngineTest, ANonInterruptibleGroupWhoseSourcesAllPlayAnswersTheNoSourceValueAndCutsNothing) {
    engine->setSourceGroupNonInterruptible(0, true);
    const std::vector<ALuint> sources = fill(32);
    const ALint firstBuffer = bufferOf(sources[0]);

    // The play is refused with kRVNoSource, and the loop below checks that each of the 32 sources
    // still plays its first buffer.
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), kRVNoSource);
    for (const ALuint source : sources) {
        EXPECT_TRUE(playing(source));
        EXPECT_EQ(bufferOf(source), firstBuffer);
    }

    // A stopped source is taken again.
    engine->stopSound(sources[7]);
    // The 31 other sources still play, so the walk has to pass over them to the one that was
    // stopped.
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), sources[7]);
}

TEST_F(SoundEngineTest, AReservedSourceIsSkippedUntilItsHolderLetsItGo) {
    Ref<RVSoundSource> reserved = engine->soundSourceForSound(1, 0);
    ASSERT_TRUE(reserved);
    EXPECT_EQ(reserved->soundId(), 1);
    // 70 plays go more than twice round the 32 sources, so the walk comes to the reserved one
    // again and again and has to skip it each time.
    for (int i = 0; i < 70; ++i) ASSERT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), reserved->sourceId());

    const ALuint sourceId = reserved->sourceId();
    reserved = nullptr;
    // The autorelease pool may still hold the handle after the local reference is gone. Draining
    // it makes the release happen now, before the plays below.
    ZTPoolManager::current().drainAll();
    std::set<ALuint> taken;
    // 32 plays take every source of the group once, so the released one must be among them.
    for (int i = 0; i < 32; ++i) taken.insert(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
    EXPECT_TRUE(taken.count(sourceId));
}

TEST_F(SoundEngineTest, GroupsTakeConsecutiveRunsOfSourcesAndASilencedGroupAnswersTheMuteValue) {
    // The first group takes sources 0 and 1. The entry that is no number still makes a group, but
    // one without sources. The third takes the remaining 30, indexes 2 to 31, and nothing is left
    // for the last, which asked for 5.
    engine->defineSourceGroups(nlohmann::json::array({2, "not a count", 30, 5}));
    ASSERT_EQ(engine->sourceGroupTotal(), 4);
    const ALuint g0a = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const ALuint g0b = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), g0a) << "group 0 has two sources";
    EXPECT_EQ(g0a, engine->sourceIdAtIndex(0));
    EXPECT_EQ(g0b, engine->sourceIdAtIndex(1));
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, true), kRVNoSource) << "a group without sources";
    EXPECT_EQ(engine->playSound(0, 2, 1.0f, 0.0f, 1.0f, true), engine->sourceIdAtIndex(2));
    EXPECT_EQ(engine->playSound(0, 3, 1.0f, 0.0f, 1.0f, true), kRVNoSource) << "no sources are left for it";
    EXPECT_EQ(engine->playSound(0, 9, 1.0f, 0.0f, 1.0f, true), kRVNoSource) << "no such group";

    // Going by what follows, true silences the group here and false lets it play again, the
    // opposite of setEnabled on the engine.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(playing(g0a)) << "silencing stops the group at once";
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), kRVMute);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), kRVMute);
}

TEST_F(SoundEngineTest, PlaysThatCannotBeHeardAnswerTheMuteValue) {
    // The three ids miss in different ways: 5 is inside the table but empty, -1 lies below it, and
    // 500 lies beyond its 64 records.
    EXPECT_EQ(engine->playSound(5, 0, 1.0f, 0.0f, 1.0f, false), kRVMute) << "nothing loaded there";
    EXPECT_EQ(engine->playSound(-1, 0, 1.0f, 0.0f, 1.0f, false), kRVMute);
    EXPECT_EQ(engine->playSound(500, 0, 1.0f, 0.0f, 1.0f, false), kRVMute);
    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    engine->setEnabled(false);
    EXPECT_FALSE(playing(source)) << "disabling stops every sound";
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kRVMute);
    engine->setEnabled(true);
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kRVMute);
}

TEST_F(SoundEngineTest, TheBufferTableGrowsByWholeStepsOfSixteen) {
    EXPECT_EQ(engine->bufferTotal(), 64);
    const std::vector<std::int16_t> pcm = tone(100, 440.0);
    const auto load = [&](int id) {
        return engine->loadBufferFromData(id, pcm.data(), AL_FORMAT_MONO16, ALsizei(pcm.size() * 2), kRate);
    };
    struct Case {
        int soundId;
        int total;
    };
    // The table needs id + 1 records, rounded up to a multiple of 16. Id 63 still fits into 64, id
    // 64 needs 65 and gets 80, id 70 fits into that, id 80 needs 81 and gets 96, and id 200 needs
    // 201 and gets 208.
    for (const Case c : {Case{63, 64}, Case{64, 80}, Case{70, 80}, Case{80, 96}, Case{200, 208}}) {
        EXPECT_TRUE(load(c.soundId)) << c.soundId;
        EXPECT_EQ(engine->bufferTotal(), c.total) << "after loading id " << c.soundId;
        EXPECT_TRUE(engine->validateBufferId(c.soundId));
    }
    EXPECT_FALSE(load(-1));
    // Record 65 was made when id 64 made the table grow, but nothing was ever loaded into it.
    EXPECT_FALSE(engine->validateBufferId(65)) << "a grown record starts empty";
}

TEST_F(SoundEngineTest, DurationsFollowTheFormat) {
    // One second of 16-bit stereo at 44100 Hz is 44100 * 2 * 2 = 176400 bytes, the largest size
    // used below. Only the length matters to this case, not the contents.
    const std::vector<std::uint8_t> bytes(176400, 0x80);
    struct Case {
        ALenum format;
        ALsizei size;
        float seconds;
    };
    for (const Case c : {Case{AL_FORMAT_STEREO16, 176400, 1.0f}, Case{AL_FORMAT_MONO16, 88200, 1.0f},
                         Case{AL_FORMAT_STEREO8, 88200, 1.0f}, Case{AL_FORMAT_MONO8, 44100, 1.0f},
                         Case{AL_FORMAT_MONO16, 176400, 2.0f}}) {
        // Each round loads over the same id, so the size and duration must follow the newest data.
        // The last round has 176400 bytes at 2 bytes a frame: 88200 frames, or 2 seconds.
        ASSERT_TRUE(engine->loadBufferFromData(3, bytes.data(), c.format, c.size, 44100));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), c.seconds) << c.format;
        EXPECT_EQ(engine->bufferSizeInBytes(3), c.size);
        EXPECT_EQ(engine->bufferFrequencyInHertz(3), 44100);
    }
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(4), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(4), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(4), -1);
}

TEST_F(SoundEngineTest, LoadsThatFailLeaveTheRecordFailedAndUnloadingEmptiesIt) {
    EXPECT_FALSE(engine->loadBufferFromData(2, nullptr, AL_FORMAT_MONO16, 0, kRate));
    EXPECT_EQ(engine->bufferState(2), kRVBufferFailed);
    // A 16-bit stereo frame takes 4 bytes, so these 6 bytes make one and a half frames, which
    // OpenAL does not accept.
    const std::int16_t odd[3] = {1, 2, 3};
    EXPECT_FALSE(engine->loadBufferFromData(2, odd, AL_FORMAT_STEREO16, 6, kRate)) << "half a stereo frame";
    EXPECT_NE(engine->lastErrorCode(), AL_NO_ERROR);
    EXPECT_FALSE(engine->loadBuffer(2, "/nowhere/missing.wav"));
    EXPECT_FALSE(engine->validateBufferId(2));

    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(engine->bufferState(0), kRVBufferEmpty);
    EXPECT_FALSE(playing(source)) << "a source playing the buffer is stopped first";
    // OpenAL does not delete a buffer that is still attached to a source, so unloading has to
    // detach it as well as stop the source.
    EXPECT_EQ(bufferOf(source), 0);
    EXPECT_FALSE(engine->unloadBuffer(1000));
}

TEST_F(SoundEngineTest, MasterGainSurvivesMuteAndUnmute) {
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    float listener = 1.0f;
    // The listener's gain is what OpenAL really applies. masterGain() answers the remembered
    // value, so the two differ while the engine is muted.
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f) << "read while muted: the gain to restore";
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);

    engine->setMute(true);
    // A value set while muted replaces the remembered one: unmuting brings 0.8 and not the earlier
    // 0.5.
    engine->setMasterGain(0.8f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f) << "a gain set while muted waits for the unmute";
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.8f);
}

TEST_F(SoundEngineTest, ASourceHandleMutesRestoresAndRefusesToPlayWhileDisabled) {
    Ref<RVSoundSource> source = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    // The fixture's sound has 4410 frames at 44100 Hz, which is 0.1 seconds.
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.1f);
    source->setGain(0.6f);
    source->setPan(-0.5f);
    source->setPitch(1.5f);
    source->setLooping(true);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_TRUE(source->looping());
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());

    source->setMute(true);
    // While muted, the handle still answers the gain it will go back to. Setting 0.3 changes that
    // value, so unmuting gives 0.3 and not 0.6.
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    source->setGain(0.3f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.3f);

    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
    source->setEnabled(true);
    // The sound is changed while the source is stopped, since OpenAL refuses a new buffer on a
    // playing source. The check of lastError() at the end shows that no step was refused.
    source->setSoundId(1);
    EXPECT_EQ(source->soundId(), 1);
    EXPECT_TRUE(source->play());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);
}

TEST_F(SoundEngineTest, AnInterruptGroupPassesMuteAndEnabledToEveryMember) {
    auto group = ztMake<RVAudioInterruptTargetGroup>(ZT_INIT(init));
    Ref<RVSoundSource> a = engine->soundSourceForSound(0, 0);
    Ref<RVSoundSource> b = engine->soundSourceForSound(1, 0);
    group->addAudioInterruptTarget(a);
    // One source joins before this call and one after it, so both ways a member gets its mute are
    // covered: passed on by the setter, and handed over on joining.
    group->setMute(true);
    group->addAudioInterruptTarget(b);
    EXPECT_TRUE(b->mute()) << "a new member gets the group's values";
    // The engine is a target like the sources, so one group can switch single sounds and a whole
    // engine together.
    group->addAudioInterruptTarget(engine);
    EXPECT_TRUE(engine->mute());

    group->setMute(false);
    EXPECT_FALSE(a->mute());
    EXPECT_FALSE(b->mute());
    EXPECT_FALSE(engine->mute());
    group->setEnabled(false);
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(engine->enabled());

    group->removeAudioInterruptTarget(a);
    group->setEnabled(true);
    // The source keeps the value it had when it left: it was disabled then, and enabling the group
    // no longer reaches it.
    EXPECT_FALSE(a->enabled()) << "a member taken out hears no more";
    EXPECT_TRUE(b->enabled());
    auto plain = ztMake<ZTObject>();
    EXPECT_THROW(group->addAudioInterruptTarget(plain), ZTException) << "it takes no mute setting";
}

TEST_F(SoundEngineTest, APlayWithoutACurrentContextReportsTheBadContext) {
    struct Listener : ZTObject {
        ZT_LOCAL_CLASS(Listener)

        int heard = 0;
        void bad(ZTNotification*) { ++heard; }
    };
    auto listener = ztMake<Listener>();
    ZTNotificationCenter::defaultCenter().addObserver(listener, ZT_SELECTOR(Listener, bad), kRVN_BadAlContext);
    alcMakeContextCurrent(nullptr);
    // The answer is kRVNoSource, not kRVMute. The notification is sent during the call itself, as
    // the listener has heard it without the task queue being run.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kRVNoSource);
    EXPECT_EQ(listener->heard, 1);
    ZTNotificationCenter::defaultCenter().removeObserver(listener);
    // The context goes back before the fixture takes the engine apart, because OpenAL calls act on
    // the current context.
    ASSERT_TRUE(alcMakeContextCurrent(engine->openALContext()));
}

// ---- Without a device --------------------------------------------------------------

TEST_F(WithoutDevice, TheEngineIsSilentAndNothingFails) {
    ZTAutoreleaseScope pool;
    auto engine = ztMake<RVSoundEngine>(ZT_INIT(init));
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->openALContext(), nullptr);
    const std::vector<std::int16_t> pcm = tone(100, 440.0);
    EXPECT_FALSE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 200, kRate));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kRVMute);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    engine->stopAllSounds();
    engine->stopSourceGroup(0);
    engine->defineSourceGroups(nlohmann::json::array({4, 4}));
    // With no device the answer is kRVMute even for a group that was asked to have sources, unlike
    // the kRVNoSource of a working engine whose group has none.
    EXPECT_EQ(engine->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), kRVMute);
    engine->setMasterGain(0.4f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    engine->setMute(true);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
}

// The child run of the case below: two sound engines where no device answers.
constexpr const char* kChildVariable = "ZT_AUDIO_WITHOUT_DEVICE_CHILD";
// Uses no fixture, so no device opener is set and the engines try the back-ends named in the
// environment. In an ordinary run the variable is missing and the case is skipped.
TEST(WithoutDeviceChild, TwoEngines) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by WithoutDevice.OneLineOfOursSaysTheGamePlaysSilently";
    ZTAutoreleaseScope pool;
    // The second engine finds no device either, but must not print the message again, since the
    // parent expects one line from the whole run.
    for (int i = 0; i < 2; ++i) {
        Ref<RVSoundEngine> engine = ztMake<RVSoundEngine>(ZT_INIT(init));
        EXPECT_FALSE(engine->functioning());
    }
}

// This program run again as the child above, with `environment` added and
// outside any shard of the cases (so that it runs its one case); what it
// wrote to standard error, and whether it passed.
std::pair<std::string, bool> childErrors(const std::string& environment) {
    std::array<char, 4096> self{};
    // readlink does not end the path with a null, so the length it answers is used to build the
    // string below.
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return {"", false};
    // A log level from outside could add lines of OpenAL Soft's own, and an inherited GTEST_OUTPUT
    // could have the child write over the parent's report. The order of the redirections matters:
    // standard error is first sent to the pipe and only then is standard output thrown away. The
    // other way round both would be lost.
    const std::string command = "env -u ALSOFT_LOGLEVEL -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX "
                                "-u GTEST_SHARD_STATUS_FILE -u GTEST_OUTPUT " +
                                std::string(kChildVariable) + "=1 " + environment + " '" +
                                std::string(self.data(), std::size_t(n)) +
                                "' --gtest_filter=WithoutDeviceChild.TwoEngines 2>&1 >/dev/null";
    // The pipe is read to its end before pclose waits for the child, so a child with much to say
    // cannot block on a full pipe.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {"", false};
    std::string errors;
    std::array<char, 512> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) errors.append(buffer.data(), got);
    const int status = pclose(pipe);
    // A child ended by a signal has no exit code of its own, so WIFEXITED is checked before the
    // code is compared with 0.
    return {errors, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

TEST_F(WithoutDevice, OneLineOfOursSaysTheGamePlaysSilently) {
    TempFolder folder;
    // An ALSA set-up whose default device is on a card that is not there: ALSA
    // and OpenAL Soft would each say why it does not open.
    const std::string alsa = folder.at("asound.conf");
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // child reads it.
    std::ofstream(alsa) << "pcm.!default { type hw card nosuch }\n";
    const struct {
        const char* what;
        std::string environment;
    } cases[] = {
        {"no back-end at all", "ALSOFT_DRIVERS=none"},
        {"ALSA without its card", "ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=" + alsa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [errors, passed] = childErrors(c.environment);
        EXPECT_TRUE(passed) << errors;
        // Counting line ends catches both a message repeated for the second engine and lines added
        // by the audio libraries. The check after it makes sure that the one line is the engine's.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("the game plays silently"), std::string::npos) << errors;
    }
}

}  // namespace
