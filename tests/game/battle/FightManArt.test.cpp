// The battle's art and timing: the preload rows (both scene variants, rows
// skipped by their check frame, every row's sheet and animations in the
// package), the delay cache over speed changes, the effect ids' cast and hit
// animations, the round frames, and the attack, hit and hurt sounds (told
// apart by ear through a loopback device, like the sound tests).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RVAudioFile.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/audio/RVSoundEngine.h"
#include "engine/audio/RVUtilities.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

namespace {

// A case on the profile's running scene with empty sprite and animation
// caches, the speed 1.0 and an empty delay cache; the state is put back after.
class FightArtTest : public OverlayTest {
protected:
    // The base fixture goes first, and the old speed, mode and delay cache are read before being
    // overwritten, so that TearDown has the real earlier values to put back.
    void SetUp() override {
        OverlayTest::SetUp();
        // loadFightSprite skips a row whose check frame is already cached, so frames left by an
        // earlier test would keep that row's animations from loading here.
        ZTSpriteFrameCache::purgeSharedSpriteFrameCache();
        ZTAnimationCache::purgeSharedAnimationCache();
        KWUC* state = KWUC::sharedKWUC();
        savedSpeed_ = state->gameSpeed();
        savedMode_ = state->gameMode();
        savedDelays_ = state->gameAniDict();
        state->setGameSpeed(1.0f);
        state->setGameMode(0);
        // With an empty object, the first use of a name in a test has to store its base delay
        // anew. An entry from an earlier test would hide a wrong first store.
        state->setGameAniDict(nlohmann::json::object());
    }
    // The battle state is put back before the base fixture is torn down, in the reverse order of
    // SetUp.
    void TearDown() override {
        KWUC* state = KWUC::sharedKWUC();
        state->setGameSpeed(savedSpeed_);
        state->setGameMode(savedMode_);
        state->setGameAniDict(savedDelays_);
        OverlayTest::TearDown();
    }

    static FightMan* man() { return FightMan::sharedFightMan(); }
    static ZTAnimation* cachedAnimation(const std::string& name) {
        return ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    }
    static bool hasFrame(const std::string& name) {
        return ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName(name);
    }
    // The stored base delay as its raw text. The contains check has to come first, because
    // operator[] on a const json must not be given a missing key; an absent name gives "(none)",
    // which shows up readably in a failed comparison.
    static std::string storedBase(const std::string& name) {
        const nlohmann::json& cache = KWUC::sharedKWUC()->gameAniDict();
        return cache.contains(name) ? cache[name].get<std::string>() : std::string("(none)");
    }

    float savedSpeed_ = 1.0f;
    GameMode savedMode_ = 0;
    nlohmann::json savedDelays_;
};

// The same setup and helpers on another profile. It is a fixture of its own because the profile
// key is a virtual of the fixture and so holds for each test that uses it.
class FightArtTallTest : public FightArtTest {
protected:
    std::string profileKey() const override { return "iphone5"; }
};

// The preload table: check frame, animations, and which scene variants load the row.
struct Row {
    // The frame that decides whether the row is loaded. It also stands for the row's sheet in the
    // variant test: cached means loaded.
    const char* checkFrame;
    std::vector<const char*> animations;
    bool normal;      // variant 0
    bool multiStage;  // variant 1
};

// Built on the first call and shared afterwards. A row with both flags set is expected for every
// variant; a row with one flag belongs to that variant alone.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"FightStartFrame01", {"FightStart"}, true, true},
        {"FightLose_01", {"FightLose", "FightWin"}, true, true},
        {"FightGoOn", {"FightIsSk"}, true, true},
        {"GetBox_01", {"GetMoney", "GetBox"}, true, true},
        {"Buff_7_01",
         {"buff7", "buff8", "buff9", "buff12", "buff13", "buff14", "buff15", "buff16", "buff17", "buff18", "buffdie"},
         true,
         true},
        {"AttackFrame_00000", {"Attack1"}, true, true},
        {"PostEffect1_01",
         {"PostEffect1", "PostEffect2", "PostEffect3", "PostEffect4", "PostEffect5", "PostEffect6", "PostEffect7",
          "PostEffect8"},
         true,
         true},
        {"PostEffect9_01", {"PostEffect9", "PostEffect10", "PostEffect11"}, true, true},
        {"RecEffect1_01", {"RecEffect1", "RecEffect2", "RecEffect3"}, true, true},
        {"RecEffect4_01",
         {"RecEffect4", "RecEffect5", "RecEffect6", "RecEffect7", "RecEffect8", "RecEffect9", "RecEffect10",
          "RecEffect11"},
         true,
         true},
        {"RecEffect12_01", {"RecEffect12", "RecEffect13"}, true, true},
        {"RecEffect14_01", {"RecEffect14"}, true, true},
        {"suduxian0001", {"suduxian"}, true, true},
        {"guangxiao0032", {"guangxiao"}, true, true},
        {"fabaotaiji0002", {"taiji"}, true, true},
        {"PVPAddBufEffect_01", {"PVPAddBufEffect"}, true, true},
        {"PVPChallenge_01", {"PVPChallenge"}, true, false},
        {"PVPCardFirstEffect_01", {"PVPCardFirstEffect", "PVPCardLastEffect"}, true, false},
        {"PVPAtomEffect_01", {"PVPAtomEffect"}, true, false},
        {"Round1-3_01", {"Round01", "Round02", "Round03"}, false, true},
    };
    return table;
}

TEST_F(FightArtTest, EachVariantLoadsItsRowsFromThePackageAndNoOthers) {
    // 7 stands for a variant that is neither 0 nor 1: it must still get the common rows, but none
    // of those tied to one variant.
    for (const int variant : {0, 1, 7}) {
        // Both caches are emptied for each variant. Otherwise the rows of variant 0 would still be
        // there at variant 1 and fail the "no others" half of the check.
        ZTSpriteFrameCache::purgeSharedSpriteFrameCache();
        ZTAnimationCache::purgeSharedAnimationCache();
        man()->loadFightSprite(variant);
        for (const Row& row : rows()) {
            // For example, PVPChallenge_01 (true, false) is wanted at 0 only, Round1-3_01 (false,
            // true) at 1 only, and Attack1's row (true, true) at 0, 1 and 7.
            const bool wanted =
                (row.normal && row.multiStage) || (variant == 0 && row.normal) || (variant == 1 && row.multiStage);
            EXPECT_EQ(hasFrame(row.checkFrame), wanted) << "variant " << variant << ": " << row.checkFrame;
            for (const char* name : row.animations) {
                ZTAnimation* animation = cachedAnimation(name);
                // A mismatch is recorded without stopping the test, so one run lists every wrong
                // name. The null check below is therefore needed before the animation is used.
                EXPECT_EQ(animation != nullptr, wanted) << "variant " << variant << ": " << name;
                // Every frame the animation names is on a packaged sheet.
                if (animation && wanted) {
                    EXPECT_GE(animation->frames().size(), 2u) << name;
                    EXPECT_GT(animation->delayPerUnit(), 0.0f) << name;
                }
            }
        }
    }
    // loadFightSprite has set these by now; a height of 480 needs no correction.
    EXPECT_EQ(man()->myWinSize().height, 480.0f);
    EXPECT_EQ(man()->resetWinSizeHeight(), 0.0f);
}

TEST_F(FightArtTest, ARowWhoseCheckFrameIsCachedIsSkipped) {
    // Another screen's frame under the check name of the scene sheet's row.
    ZTSpriteFrame* stand = ZTSpriteFrame::frameWithTextureFilename("empty.png", CGRectMake(0, 0, 2, 2));
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(stand, "FightGoOn");
    man()->loadFightSprite(0);
    EXPECT_EQ(cachedAnimation("FightIsSk"), nullptr) << "the row's animations are not read";
    // FightIsSk01 differs from the check name added above, so its absence shows that the sheet
    // itself was not read.
    EXPECT_FALSE(hasFrame("FightIsSk01")) << "nor its sheet";
    EXPECT_NE(cachedAnimation("Attack1"), nullptr) << "the other rows load";

    // A second preload reads nothing again: the loaded animation objects stay.
    ZTAnimation* attack = cachedAnimation("Attack1");
    man()->loadFightSprite(0);
    EXPECT_EQ(cachedAnimation("Attack1"), attack);
}

TEST_F(FightArtTallTest, TheTallScreenSetsTheHeightCorrection) {
    man()->loadFightSprite(0);
    EXPECT_EQ(man()->myWinSize().width, 320.0f);
    EXPECT_EQ(man()->myWinSize().height, 568.0f);
    EXPECT_EQ(man()->resetWinSizeHeight(), 45.0f);
}

TEST_F(FightArtTest, TheDelayCacheKeepsThePlistDelayWhateverTheSpeedWasAtFirstUse) {
    man()->loadFightSprite(0);
    KWUC* state = KWUC::sharedKWUC();
    ZTAnimation* attack = cachedAnimation("Attack1");
    ASSERT_NE(attack, nullptr);
    // Taken before the first animateWithName, which changes the delay on this same cached object.
    // Read any later, it would already be scaled by the speed.
    const float plist = attack->delayPerUnit();
    const auto frames = static_cast<float>(attack->frames().size());

    // Each use at the speed of its moment: the stored base never moves.
    struct Use {
        float speed;
    };
    // The first use is at 0.4 on purpose. If the scaled delay were stored as the base, or each use
    // scaled the last result, the next use at 1.0 would give about 0.016667 instead of 0.041667.
    // Coming back to 0.4 and 1.0 at the end shows that nothing builds up.
    for (const Use use : {Use{0.4f}, Use{1.0f}, Use{0.6f}, Use{0.8f}, Use{0.4f}, Use{1.0f}}) {
        state->setGameSpeed(use.speed);
        ZTAnimate* animate = man()->animateWithName("Attack1");
        ASSERT_NE(animate, nullptr);
        // The base goes through text with six decimals, so 1/24 comes back as 0.041667, about
        // 0.0000003 off. The tolerance leaves room for that; the duration below multiplies the
        // error by the frame count and so gets a wider one.
        EXPECT_NEAR(attack->delayPerUnit(), plist * use.speed, 1e-6) << use.speed;
        EXPECT_NEAR(animate->duration(), frames * plist * use.speed, 1e-5) << use.speed;
        EXPECT_EQ(storedBase("Attack1"), "0.041667") << "the plist's 1/24 s, as \"%f\" text";
    }

    // Asked directly: the animation is reset to its base, the base times the speed returned.
    state->setGameSpeed(0.6f);
    // A value that is neither the base nor a scaled base, so the delay found afterwards can only
    // have come from the stored text.
    attack->setDelayPerUnit(3.0f);
    // 0.041667 × 0.6 gives about 0.025. This call returns the scaled delay but leaves the base on
    // the animation, while animateWithName above leaves the scaled delay on it.
    EXPECT_NEAR(man()->animationDelayPerUnit(attack, "Attack1"), 0.041667f * 0.6f, 1e-6);
    EXPECT_NEAR(attack->delayPerUnit(), 0.041667f, 1e-6);

    // A name first seen at 0.4 stores its own delay, not the scaled one.
    ZTAnimation* own = ZTAnimation::animation();
    // This animation is never put in the animation cache: the name passed along is just the key in
    // the delay cache. 0.125 is exact both in binary and in six decimals, so it can be compared
    // exactly as text.
    own->setDelayPerUnit(0.125f);
    state->setGameSpeed(0.4f);
    // 0.125 × 0.4 = 0.05 is returned, while the unscaled 0.125 is what gets stored.
    EXPECT_NEAR(man()->animationDelayPerUnit(own, "OwnTestAnimation"), 0.05f, 1e-6);
    EXPECT_EQ(storedBase("OwnTestAnimation"), "0.125000");
    EXPECT_FLOAT_EQ(own->delayPerUnit(), 0.125f) << "the first use leaves the animation as it was";
}

TEST_F(FightArtTest, EffectIdsInRangeGiveTheirAnimationAndOthersAnEmptyAnimate) {
    man()->loadFightSprite(0);
    struct Case {
        const char* effect;
        const char* cast;  // null: empty
        const char* hit;
    };
    // Cast effects end at 11 and hit effects at 14, so 12 and 14 give a hit animation but an empty
    // cast. The last rows hold text that is no id in range: "3a" is not read as 3, and 99999999999
    // does not fit in 32 bits.
    const Case cases[] = {
        {"1", "PostEffect1", "RecEffect1"},
        {"8", "PostEffect8", "RecEffect8"},
        {"11", "PostEffect11", "RecEffect11"},
        {"12", nullptr, "RecEffect12"},
        {"14", nullptr, "RecEffect14"},
        {"15", nullptr, nullptr},
        {"0", nullptr, nullptr},
        {"-1", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"3a", nullptr, nullptr},
        {"99999999999", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FightAct act;
        act.effect = c.effect;
        FightTarget target;
        target.effect = c.effect;
        // The same id goes through both lookups. The two pairs need the same type for the braced
        // list to compile, and both animates are made before the first pass of the loop.
        for (const auto& [animate, name] :
             {std::pair{man()->genPostEffect(act), c.cast}, std::pair{man()->genRecEffect(target), c.hit}}) {
            // Even an id out of range must give an object, because the checks below use it without
            // a further test, as runAction does later.
            ASSERT_NE(animate, nullptr) << c.effect;
            if (name) {
                // Compared by pointer: the animate plays the cached animation itself, not a copy,
                // so a delay set on one is seen by the other.
                EXPECT_EQ(animate->animation(), cachedAnimation(name)) << c.effect;
                EXPECT_GT(animate->duration(), 0.0f) << c.effect;
                EXPECT_TRUE(KWUC::sharedKWUC()->gameAniDict().contains(name)) << "through the cache: " << name;
            } else {
                EXPECT_TRUE(animate->animation()->frames().empty()) << c.effect;
                EXPECT_LT(animate->duration(), 1e-6f) << c.effect;  // the engine's least duration
            }
        }
    }

    // An empty animate on a sprite ends at the next frame and leaves its picture.
    ZTSprite* sprite = ZTSprite::spriteWithFile("empty.png");
    scene_->addChild(sprite);
    // The reference keeps the first frame alive until the comparison at the end, even if the
    // sprite were to let go of it.
    Ref<ZTSpriteFrame> before(sprite->displayFrame());
    FightAct none;
    none.effect = "0";
    sprite->runAction(man()->genPostEffect(none));
    stepFrames(2);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->isFrameDisplayed(before.get()));
    // A name that is in no cache also gives an empty animate rather than null.
    EXPECT_LT(man()->animateWithName("NoSuchAnimation")->duration(), 1e-6f);
}

TEST_F(FightArtTest, RoundFramesCountToThirtyAndStagesToThree) {
    man()->loadFightSprite(0);
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    struct Case {
        int value;
        const char* stage;
        const char* round;
    };
    // The value counts from zero, so 0 shows round 1 and 28 shows round 29. From 29 on the round
    // stays at 30, and from 2 on the stage stays at 3. A negative value gives the last frame of
    // each, not the first.
    const Case cases[] = {
        {0, "BigRound_1_3", "SmallRound_1_30"},   {1, "BigRound_2_3", "SmallRound_2_30"},
        {2, "BigRound_3_3", "SmallRound_3_30"},   {5, "BigRound_3_3", "SmallRound_6_30"},
        {28, "BigRound_3_3", "SmallRound_29_30"}, {29, "BigRound_3_3", "SmallRound_30_30"},
        {30, "BigRound_3_3", "SmallRound_30_30"}, {31, "BigRound_3_3", "SmallRound_30_30"},
        {-1, "BigRound_3_3", "SmallRound_30_30"},
    };
    for (const Case& c : cases) {
        // Checked by name first, so that the comparisons below cannot pass merely because both
        // lookups found nothing.
        ASSERT_TRUE(frames->checkSpriteFrameByName(c.stage)) << c.stage;
        ASSERT_TRUE(frames->checkSpriteFrameByName(c.round)) << c.round;
        EXPECT_EQ(man()->getRoundFrame(c.value), frames->spriteFrameByName(c.stage)) << c.value;
        EXPECT_EQ(man()->getFightValueFrame(c.value), frames->spriteFrameByName(c.round)) << c.value;
    }
}

// ---- Sounds ------------------------------------------------------------------------

// The pitch of a packaged sound file.
double filePitch(const std::string& file) {
    // Several cases share a file, such as 42.Hit.mp3, so each file is decoded and measured once
    // per run.
    static std::map<std::string, double> pitches;
    if (!pitches.count(file)) {
        const std::optional<RVAudioData> pcm = rvReadAudioFile(RVUtilities::fullPathFromRelativePath(file));
        // The data is counted in bytes and a sample takes two, hence the division. A file that
        // cannot be read gets pitch 0.0, which also shrinks the 2 percent tolerance of the sound
        // test to zero.
        pitches[file] =
            pcm ? audiotest::pitchOf(reinterpret_cast<const std::int16_t*>(pcm->data.data()), pcm->data.size() / 2)
                : 0.0;
    }
    return pitches[file];
}

class FightSoundTest : public ::testing::Test {
protected:
    // The old engine is ended and the queued main tasks run before the new controller is made, so
    // leftover work does not run in the middle of a case. The two switches are cleared before the
    // controller's init.
    void SetUp() override {
        // A fresh engine on the loopback device, the game's effects preloaded into it.
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
        KWUC::sharedKWUC()->setCloseMusic(0);
        KWUC::sharedKWUC()->setCloseSound(0);
        controller_ = ztMake<SoundController>(ZT_INIT(init));
    }
    void TearDown() override {
        // The controller is released while the engine still exists; only then is the engine ended
        // and the queue emptied.
        controller_ = nullptr;
        RVSimpleAudio::end();
        ZTTaskQueue::main().runPending();
    }

    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // loopback output is there before the engine starts and outlasts both the pool and the
    // controller.
    audiotest::LoopbackOutput output_;
    ZTAutoreleaseScope pool_;
    Ref<SoundController> controller_;
};

TEST_F(FightSoundTest, TheEffectPairsChooseTheAttackHitAndHurtSounds) {
    using Play = void (FightMan::*)(const std::string&, const std::string&);
    const Play attack = &FightMan::attackSoundEffect;
    const Play hitSound = &FightMan::hitSoundEffect;
    const Play hurt = &FightMan::hurtSoundEffect;
    struct Case {
        Play play;
        const char* effect;
        const char* mEffect;
        const char* file;  // null: silent
    };
    // One pair can sound different at each step: 3/10 plays 43.SkillLaser.mp3 for the attack and
    // 38.Skill_17.mp3 for the hit, and is silent for the hurt. Effect 2 needs a matching second
    // id, since 2/0 is silent. The ids are compared as text, so "02" is not "2". A hurt pair with
    // no rule of its own falls back to 42.Hit.mp3.
    const Case cases[] = {
        {attack, "2", "1", "22.Skill_1.mp3"},
        {attack, "1", "0", "23.Skill_2.mp3"},
        {attack, "4", "0", "24.Skill_3.mp3"},
        {attack, "5", "0", "25.Skill_4.mp3"},
        {attack, "6", "0", "26.Skill_5.mp3"},
        {attack, "7", "0", "27.Skill_6.mp3"},
        {attack, "8", "0", "28.Skill_7.mp3"},
        {attack, "0", "2", "29.Skill_8.mp3"},
        {attack, "0", "3", "30.Skill_9.mp3"},
        {attack, "3", "4", "31.Skill_10.mp3"},
        {attack, "10", "5", "32.Skill_11.mp3"},
        {attack, "0", "6", "33.Skill_12.mp3"},
        {attack, "3", "7", "43.SkillLaser.mp3"},
        {attack, "3", "10", "43.SkillLaser.mp3"},
        {attack, "9", "0", "37.Skill_16.mp3"},
        {attack, "2", "11", "39.Skill_18.mp3"},
        {attack, "2", "13", "39.Skill_18.mp3"},
        {attack, "11", "14", "47.WeaponHit.mp3"},
        {attack, "0", "0", nullptr},
        {attack, "2", "0", nullptr},
        {attack, "3", "11", nullptr},
        {attack, "02", "1", nullptr},
        {hitSound, "3", "7", "34.Skill_13.mp3"},
        {hitSound, "3", "8", "35.Skill_14.mp3"},
        {hitSound, "3", "9", "36.Skill_15.mp3"},
        {hitSound, "3", "10", "38.Skill_17.mp3"},
        {hitSound, "3", "4", nullptr},
        {hitSound, "11", "14", nullptr},
        {hurt, "9", "0", nullptr},
        {hurt, "3", "7", nullptr},
        {hurt, "3", "10", nullptr},
        {hurt, "10", "5", "44.Hit2.mp3"},
        {hurt, "0", "3", "45.Hit3.mp3"},
        {hurt, "0", "6", "45.Hit3.mp3"},
        {hurt, "3", "4", "45.Hit3.mp3"},
        {hurt, "1", "0", "42.Hit.mp3"},
        {hurt, "11", "14", "42.Hit.mp3"},
        {hurt, "", "", "42.Hit.mp3"},
    };
    FightMan* man = FightMan::sharedFightMan();
    for (const Case& c : cases) {
        // The tail of the previous case would otherwise mix into this one, break the silence check
        // and shift the measured pitch.
        RVSimpleAudio::soundEngine()->stopAllSounds();
        (man->*c.play)(c.effect, c.mEffect);
        const std::vector<float> out = output_.render(11025);
        const std::string pair = std::string(c.effect) + "/" + c.mEffect;
        // Silent cases must leave the loop here: filePitch takes a std::string, which cannot be
        // built from a null pointer.
        if (!c.file) {
            EXPECT_LT(audiotest::largest(out), 0.001f) << pair << ": silent";
            continue;
        }
        const double heard = audiotest::pitchOf(out.data(), out.size());
        // The tolerance is 2 percent of the file's own pitch, so a file at 500 Hz accepts 490 to
        // 510.
        EXPECT_NEAR(heard, filePitch(c.file), filePitch(c.file) * 0.02) << pair << ": " << c.file;
    }
}

}  // namespace
