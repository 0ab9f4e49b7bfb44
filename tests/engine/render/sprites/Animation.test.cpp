/*
 * Follows an animation from its list to the picture on a sprite: the cache turns dictionaries or
 * files into animations, an animate action divides time among their frames, and the sprite is told
 * to show each in turn. AnimationTest loads a sheet and supplies a sprite that records what it is
 * told to show, while an observer collects the notifications of frames with user info. The caches
 * are shared, so sheets must be loaded before frames are looked up, and the caches are purged
 * last, after the sprite and the autoreleased objects are let go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "tests/engine/render/SpriteTestSupport.h"
#include "tests/support/HeadlessGL.h"

namespace {

using nlohmann::json;

// A sprite that logs the frames it is shown, by their names in `names`.
class LogSprite : public ZTSprite {
    ZT_CLASS(LogSprite)

public:
    // Frames are recognised by pointer, so an equal copy is logged as "?" and a null frame as
    // "none". The base method must still run, because tests also ask the sprite which frame it
    // displays.
    void setDisplayFrame(ZTSpriteFrame* frame) override {
        std::string name = "?";
        if (names)
            for (const auto& [n, f] : *names)
                if (f == frame) name = n;
        if (!frame) name = "none";
        log.push_back(name);
        ZTSprite::setDisplayFrame(frame);
    }
    std::vector<std::string> log;
    const std::vector<std::pair<std::string, ZTSpriteFrame*>>* names = nullptr;
};

// Counts the frame notifications and keeps their user info.
class FrameObserver : public ZTObject {
    ZT_CLASS(FrameObserver)

public:
    void displayed(ZTNotification* n) {
        // A notification without user info adds a JSON null, so infos and objects keep the same
        // length and an index means the same notification in both.
        infos.push_back(n->userInfo() ? *n->userInfo() : json());
        objects.push_back(n->object());
    }
    std::vector<json> infos;
    std::vector<ZTObject*> objects;
};

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLSurface();
        ZTDirector::sharedDirector();
        frames_ = ZTSpriteFrameCache::sharedSpriteFrameCache();
        frames_->addSpriteFramesWithFile("test/Format2_Sheet.plist");
        for (const char* n : {"F2_Plain", "F2_Rotated", "F2_RotatedTrim", "F2_HalfOffset"})
            names_.emplace_back(n, frames_->spriteFrameByName(n));
        // The sprite starts on frame 3, which no animation played in these tests contains, so a
        // restored original cannot be mistaken for an animated frame.
        sprite_ = ztMake<LogSprite>(ZT_INIT(initWithSpriteFrame, names_[3].second));
        sprite_->names = &names_;
        // Drops anything logged during construction, when names was still null.
        sprite_->log.clear();
    }
    void TearDown() override {
        sprite_ = nullptr;
        pool_.reset();
        spritetest::purgeRenderCaches();
    }

    // Takes 0 to 3, in the order of the names in SetUp, without a check.
    ZTSpriteFrame* frame(int i) const { return names_[std::size_t(i)].second; }

    // An animation of the first frames with these units.
    ZTAnimation* animationOf(const std::vector<float>& units, float delayPerUnit, std::uint32_t loops,
                             const json* info = nullptr) const {
        ZTAnimation::Frames list;
        // Frame i gets units[i], so at most four units fit. The user info goes to the second frame
        // only, which ties a notification to one frame.
        for (std::size_t i = 0; i < units.size(); ++i)
            list.emplace_back(ZTAnimationFrame::frameWithSpriteFrame(frame(int(i)), units[i], i == 1 ? info : nullptr));
        return ZTAnimation::animationWithAnimationFrames(list, delayPerUnit, loops);
    }

    std::unique_ptr<ZTAutoreleaseScope> pool_ = std::make_unique<ZTAutoreleaseScope>();
    ZTSpriteFrameCache* frames_ = nullptr;
    std::vector<std::pair<std::string, ZTSpriteFrame*>> names_;
    Ref<LogSprite> sprite_;
};

// ---- Animations and their lists ------------------------------------------------------------

TEST_F(AnimationTest, ListsOfBothFormatsBecomeAnimations) {
    ZTAnimationCache* cache = ZTAnimationCache::sharedAnimationCache();
    // Format 1 has a list of names and one delay for all. Names that are not found are left out,
    // so "One" keeps two of its three frames, and "Nothing", left with none, is not added.
    cache->addAnimationsWithDictionary(
        {{"animations",
          {{"One", {{"frames", json::array({"F2_Plain", "F2_Rotated", "F2_Missing"})}, {"delay", 0.1}}},
           {"Nothing", {{"frames", json::array({"F2_Missing"})}, {"delay", 0.1}}}}}});
    ZTAnimation* one = cache->animationByName("One");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->frames().size(), 2u);
    EXPECT_EQ(one->totalDelayUnits(), 2.0f);
    EXPECT_FLOAT_EQ(one->duration(), 0.2f);
    EXPECT_EQ(one->loops(), 1u);
    EXPECT_FALSE(one->restoreOriginalFrame());
    EXPECT_EQ(one->frames()[1]->spriteFrame(), frame(1));
    EXPECT_EQ(cache->animationByName("Nothing"), nullptr);

    // Format 2 gives each frame its own units, and "1" as a string must count as a number: 1 + 2 +
    // 1 = 4 units of 0.1, or 0.4 seconds. Without a loop count the animation plays once.
    cache->addAnimationsWithDictionary(
        {{"properties", {{"format", 2}}},
         {"animations",
          {{"Two",
            {{"delayPerUnit", 0.1},
             {"restoreOriginalFrame", true},
             {"frames", json::array({{{"spriteframe", "F2_Plain"}, {"delayUnits", 1}},
                                     {{"spriteframe", "F2_Rotated"}, {"delayUnits", 2}, {"notification", {{"k", 1}}}},
                                     {{"spriteframe", "F2_RotatedTrim"}, {"delayUnits", "1"}}})}}},
           {"Empty", {{"frames", json::array({{{"spriteframe", "F2_Missing"}}})}}}}}});
    ZTAnimation* two = cache->animationByName("Two");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->totalDelayUnits(), 4.0f);
    EXPECT_FLOAT_EQ(two->duration(), 0.4f);
    EXPECT_EQ(two->loops(), 1u);
    EXPECT_TRUE(two->restoreOriginalFrame());
    ASSERT_TRUE(two->frames()[1]->userInfo());
    EXPECT_EQ(*two->frames()[1]->userInfo(), (json{{"k", 1}}));
    EXPECT_EQ(two->frames()[0]->userInfo(), nullptr);
    ASSERT_TRUE(cache->animationByName("Empty"));  // format 2 adds an animation without frames
    EXPECT_TRUE(cache->animationByName("Empty")->frames().empty());

    // "properties" without a format, or another format: nothing.
    cache->addAnimationsWithDictionary({{"properties", json::object()},
                                        {"animations", {{"P", {{"frames", json::array({"F2_Plain"})}}}}}});
    cache->addAnimationsWithDictionary({{"properties", {{"format", 3}}},
                                        {"animations", {{"Q", {{"frames", json::array({"F2_Plain"})}}}}}});
    // Both lists name a frame that exists, so the format is what keeps them out.
    EXPECT_EQ(cache->animationByName("P"), nullptr);
    EXPECT_EQ(cache->animationByName("Q"), nullptr);
}

TEST_F(AnimationTest, AListLoadsItsSheetsBeforeLookingUpFrames) {
    // SetUp has already loaded a sheet. From empty caches, the frames can be found only if the
    // list brings in its own.
    spritetest::purgeRenderCaches();
    ZTAnimationCache* cache = ZTAnimationCache::sharedAnimationCache();
    cache->addAnimationsWithFile("test/TestBlink.plist");
    ZTAnimation* blink = cache->animationByName("TestBlink");
    ASSERT_TRUE(blink);
    EXPECT_EQ(blink->frames().size(), 3u);
    EXPECT_EQ(blink->loops(), 3u);
    EXPECT_TRUE(blink->restoreOriginalFrame());
    EXPECT_EQ(*blink->frames()[1]->userInfo(), (json{{"event", "flash"}}));

    // A format-1 list without "properties", naming a frame by an alias of a sheet loaded before.
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("test/Format3_Sheet.plist");
    cache->addAnimationsWithFile("test/TestWalk.plist");
    ZTAnimation* walk = cache->animationByName("TestWalk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->frames().size(), 3u);
    EXPECT_FLOAT_EQ(walk->delayPerUnit(), 0.2f);
    EXPECT_EQ(walk->frames()[1]->spriteFrame(),
              ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("F3_Rotated"));
}

TEST_F(AnimationTest, CopiesShareTheirFramesAndAddingAFrameAddsOneUnit) {
    ZTAnimation* source = animationOf({1, 2, 1}, 0.1f, 1);
    ZTAnimation* copy = source->copy();
    // The copy has its own delay per unit, but its list points at the same frame objects, so a
    // change to a frame through the copy also reaches the source.
    copy->frames()[0]->setDelayUnits(5);
    EXPECT_EQ(source->frames()[0]->delayUnits(), 5.0f);
    copy->setDelayPerUnit(1);
    EXPECT_FLOAT_EQ(source->delayPerUnit(), 0.1f);

    source->addSpriteFrame(frame(3));
    // This is 4 + 1. The five units set on the shared frame above are not counted: a sum taken
    // afresh over the frames would be 5 + 2 + 1 + 1 = 9.
    EXPECT_EQ(source->totalDelayUnits(), 5.0f);

    ZTAnimationCache* cache = ZTAnimationCache::sharedAnimationCache();
    cache->addAnimation(source, "A");
    cache->addAnimation(copy, "A");
    EXPECT_EQ(cache->animationByName("A"), copy);
    cache->removeAnimationByName("A");
    EXPECT_EQ(cache->animationByName("A"), nullptr);
}

// ---- The animate action --------------------------------------------------------------------------

TEST_F(AnimationTest, FramesAreShownAtTheirShareOfEachPass) {
    const json info = {{"step", 2}};
    ZTAnimate* animate = ZTAnimate::actionWithAnimation(animationOf({1, 2, 1}, 0.1f, 2, &info));
    // A split time is the units before a frame divided by the total: 0 / 4, 1 / 4 and 3 / 4 of one
    // pass. Loops leave these alone but lengthen the action to 4 x 0.1 x 2 = 0.8 seconds.
    EXPECT_EQ(animate->splitTimes(), (std::vector<float>{0.0f, 0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(animate->duration(), 0.8f);

    Ref<FrameObserver> observer = ztMake<FrameObserver>();
    ZTNotificationCenter::defaultCenter().addObserver(observer.get(), ZT_SELECTOR(FrameObserver, displayed),
                                                      ZTAnimationFrameDisplayedNotification);
    animate->startWithTarget(sprite_);
    struct Step {
        float t;
        std::vector<std::string> shown;
    };
    // Here t spans both passes. Doubled, its whole part tells the pass and its fraction is held
    // against the split times. The rows depend on their order, because the action remembers which
    // frame comes next.
    const std::vector<Step> steps = {
        {0.0f, {"F2_Plain"}},
        {0.2f, {"F2_Rotated"}},                     // t × loops = 0.4: past 0.25
        {0.45f, {"F2_RotatedTrim"}},                // 0.9: past 0.75
        {0.6f, {"F2_Plain"}},                       // 1.2: a new pass, from the first frame
        {0.99f, {"F2_Rotated", "F2_RotatedTrim"}},  // 1.98: two frames in one update
        {1.0f, {}},                                 // the end: nothing left to show
    };
    for (const Step& s : steps) {
        sprite_->log.clear();
        animate->update(s.t);
        EXPECT_EQ(sprite_->log, s.shown) << "t = " << s.t;
    }
    // F2_Rotated carries the info and was shown at t = 0.2 and again at 0.99.
    ASSERT_EQ(observer->infos.size(), 2u);  // once per showing of the frame with user info
    EXPECT_EQ(observer->infos[0], info);
    EXPECT_EQ(observer->objects[0], sprite_.get());
    ZTNotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST_F(AnimationTest, TheOriginalFrameComesBackWhenTheAnimationFinishesNotWhenItIsRemoved) {
    ZTAnimation* animation = animationOf({1, 1}, 0.1f, 1);
    animation->setRestoreOriginalFrame(true);
    Ref<ZTActionManager> manager = ztMake<ZTActionManager>();
    ASSERT_TRUE(manager);
    ZTSpriteFrame* original = frame(3);

    manager->addAction(ZTAnimate::actionWithAnimation(animation), sprite_, false);
    // The animation lasts 0.2 seconds and 20 updates cover a third of a second, so the action ends
    // by itself and the manager drops it.
    for (int i = 0; i < 20; ++i) manager->update(1.0f / 60);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite_), 0u);
    EXPECT_TRUE(sprite_->isFrameDisplayed(original));

    manager->addAction(ZTAnimate::actionWithAnimation(animation), sprite_, false);
    // Eight updates come to about 0.13 seconds: past 0.1, so the second frame is showing, but
    // short of the end at 0.2.
    for (int i = 0; i < 8; ++i) manager->update(1.0f / 60);
    manager->removeAllActionsFromTarget(sprite_);
    EXPECT_TRUE(sprite_->isFrameDisplayed(frame(1)));
}

TEST_F(AnimationTest, AnAnimationOfNoLengthShowsItsFramesInOrder) {
    ZTAnimate* animate = ZTAnimate::actionWithAnimation(animationOf({1, 1, 1}, 0.0f, 1));
    // The shares come from the units, so a delay of zero does not disturb them.
    EXPECT_EQ(animate->splitTimes(), (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3}));
    animate->startWithTarget(sprite_);
    animate->step(0);
    animate->step(0.1f);
    EXPECT_EQ(sprite_->log, (std::vector<std::string>{"F2_Plain", "F2_Rotated", "F2_RotatedTrim"}));
    EXPECT_EQ(ZTAnimate::actionWithAnimation(nullptr), nullptr);
}

TEST_F(AnimationTest, ReverseAndCopyPlayTheSameFrames) {
    ZTAnimation* animation = animationOf({1, 2, 1}, 0.1f, 1);
    animation->setRestoreOriginalFrame(true);
    ZTAnimate* reversed = ZTAnimate::actionWithAnimation(animation)->reverse();
    // The units 1, 2, 1 read the same in both directions, so the split times do not change here.
    EXPECT_EQ(reversed->splitTimes(), (std::vector<float>{0.0f, 0.25f, 0.75f}));
    EXPECT_TRUE(reversed->animation()->restoreOriginalFrame());
    reversed->startWithTarget(sprite_);
    // One jump to the end passes through all the frames, and the last in reverse order is frame 0.
    // The original frame does not return, although the flag is set, because update alone does not
    // finish the action.
    reversed->update(1.0f);
    // Copies of the frames, in reverse: the pictures are the same.
    EXPECT_TRUE(sprite_->isFrameDisplayed(frame(0)));

    ZTAnimate* copy = ZTAnimate::actionWithAnimation(animation)->copy();
    // Unlike reverse, copy makes a new animation around the same frame objects.
    EXPECT_NE(copy->animation(), animation);
    EXPECT_EQ(copy->animation()->frames()[0], animation->frames()[0]);

    ZTNode* notASprite = ZTNode::node();
    EXPECT_THROW(copy->startWithTarget(notASprite), ZTException);
}

TEST_F(AnimationTest, ASpriteShowsAFrameOfANamedAnimation) {
    ZTAnimationCache::sharedAnimationCache()->addAnimation(animationOf({1, 1}, 0.1f, 1), "Named");
    sprite_->setDisplayFrameWithAnimationName("Named", 1);
    EXPECT_TRUE(sprite_->isFrameDisplayed(frame(1)));
    // The two frames have indexes 0 and 1, so 2 throws. An unknown name does not throw but leaves
    // the sprite without a texture.
    EXPECT_THROW(sprite_->setDisplayFrameWithAnimationName("Named", 2), ZTException);
    sprite_->setDisplayFrameWithAnimationName("Unknown", 0);
    EXPECT_EQ(sprite_->texture(), nullptr);
}

}  // namespace
