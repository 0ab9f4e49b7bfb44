/*
 * Drives an AniButton on a test stage with simulated touches and stepped time. A tap on an enabled
 * button calls a selector on its commander, and the owner class here records the tag of the button
 * that called. The tests cover the press and release animation, the edges of the hit area, the
 * director's assigned point, a commander that has gone, and the idle cycle with its pauses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/AniButton.h"
#include "tests/game/foundation/ui/OverlayFixture.h"

namespace {

class ButtonOwner : public ZTLayer {
    ZT_CLASS(ButtonOwner)

public:
    // The sender is cast without a check, so this selector may be given to AniButtons only.
    void btnClick(ZTObject* sender) {
        tags.push_back(static_cast<AniButton*>(sender)->selectTag());
        if (sink) sink->push_back(tags.back());
    }
    std::vector<std::string> tags;
    std::vector<std::string>* sink = nullptr;  // a record that outlives the owner

protected:
    ~ButtonOwner() override = default;
};

class AniButtonTest : public OverlayTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the scene used below belongs to it.
        OverlayTest::SetUp();
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Common_Sheet.plist");
        owner_ = ztMake<ButtonOwner>();
        scene_->addChild(owner_.get());
    }
    // An 80 x 34-point button at (160, 240).
    AniButton* button(bool enabled = true) {
        // The three names are the pictures for the normal, the disabled and the pressed face, in
        // that order.
        AniButton* b = AniButton::loadButton(owner_.get(), "ConfirmButtonOff", "CancelButtonOff", "ConfirmButtonOn",
                                             ZT_SELECTOR(ButtonOwner, btnClick), "pay");
        b->setPosition(CGPointMake(160, 240));
        if (enabled) b->setIsEnabled(true);
        owner_->addChild(b);
        stepFrames(1);
        return b;
    }
    static bool showsFrame(ZTSprite* sprite, const std::string& name) {
        return sprite->isFrameDisplayed(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
    }
    Ref<ButtonOwner> owner_;
};

TEST(AniButtonPause, ADrawOfZeroToFiftyNineGivesTwoToFivePointNineSeconds) {
    struct Case {
        unsigned draw;
        float pause;
    };
    // The draw is taken modulo 60 and read as tenths of a second, with 2 seconds as the least: 21
    // gives 2.1, 60 wraps to 0 and gives 2.0, and 119 wraps to 59 and gives 5.9.
    const Case cases[] = {{0, 2.0f}, {20, 2.0f}, {21, 2.1f}, {59, 5.9f}, {60, 2.0f}, {119, 5.9f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(AniButton::idlePause(c.draw), c.pause) << c.draw;
}

TEST_F(AniButtonTest, ATapCallsTheCommanderWithTheButtonOnceEnabled) {
    AniButton* b = button(false);
    tap(CGPointMake(160, 240));
    EXPECT_TRUE(owner_->tags.empty()) << "a new button ignores taps";
    b->setIsEnabled(true);
    tap(CGPointMake(160, 240));
    EXPECT_EQ(owner_->tags, (std::vector<std::string>{"pay"}));
}

TEST_F(AniButtonTest, PressShrinksAndReleaseBouncesBack) {
    AniButton* b = button();
    began(1, CGPointMake(160, 240));
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(b->normalSprite()->scale(), 0.9f);
    EXPECT_TRUE(showsFrame(b->normalSprite(), "ConfirmButtonOn"));
    moved(1, CGPointMake(161, 240));  // any movement: no tap
    stepFrames(1);
    ended(1, CGPointMake(161, 240));
    stepFrames(3);
    // After three frames the face is on its way back but need not have arrived, so only growth
    // beyond 0.9 is checked here.
    EXPECT_GT(b->normalSprite()->scale(), 0.9f);
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(b->normalSprite()->scale(), 1.0f);
    EXPECT_TRUE(showsFrame(b->normalSprite(), "ConfirmButtonOff"));
    EXPECT_TRUE(owner_->tags.empty());
}

TEST_F(AniButtonTest, TheFacesEdgesDoNotHit) {
    struct Case {
        float x;
        bool hit;
    };
    // The face spans x 120 to 200.
    const Case cases[] = {{120, false}, {120.5f, true}, {199.5f, true}, {200, false}};
    button();
    for (const Case& c : cases) {
        owner_->tags.clear();
        tap(CGPointMake(c.x, 240));
        EXPECT_EQ(owner_->tags.size(), c.hit ? 1u : 0u) << c.x;
        // At scale 0.9 the face is 72 points wide and spans 124 to 196, so a tap at 199.5 made too
        // soon after the last one could miss.
        stepSeconds(0.3);  // the face back at its full size
    }
}

TEST_F(AniButtonTest, TheAssignedPointStandsInForTheFingerOnlyInWorldPointMode) {
    AniButton* b = button();
    director_->setAssignedPoint(CGPointMake(160, 240));
    director_->setAssignedTouch(true);
    tap(CGPointMake(10, 10));
    EXPECT_TRUE(owner_->tags.empty()) << "the finger's own place counts";
    // The missed tap did not clear the assigned touch, so it is still set for the next one.
    b->setUseWorldPoint(true);
    tap(CGPointMake(10, 10));
    EXPECT_EQ(owner_->tags.size(), 1u);
    EXPECT_FALSE(director_->assignedTouch()) << "released after the forced tap";

    b->setUseWorldPoint(false);
    // Has to be set again, because the forced tap released it.
    director_->setAssignedTouch(true);
    tap(CGPointMake(160, 240));
    EXPECT_EQ(owner_->tags.size(), 2u);
    EXPECT_FALSE(director_->assignedTouch()) << "cleared after a tap in either mode";
}

TEST_F(AniButtonTest, AGoneCommanderIsNotCalled) {
    std::vector<std::string> calls;
    owner_->sink = &calls;
    AniButton* b = button();
    tap(CGPointMake(160, 240));
    ASSERT_EQ(calls, std::vector<std::string>{"pay"}) << "the button calls its commander while it lives";
    stepSeconds(0.3);  // the face back at its full size

    // The button outlives its commander on the stage.
    Ref<AniButton> keep(b);
    // Taken out of the owner first, so that removing the owner does not take the button along.
    b->removeFromParentAndCleanup(false);
    scene_->addChild(b);
    ZTWeak<ButtonOwner> gone(owner_.get());
    owner_->removeFromParentAndCleanup(true);
    // The fixture's own Ref is the last hold on the owner; until it is dropped the commander would
    // stay alive.
    owner_ = nullptr;
    ASSERT_EQ(gone.lock(), nullptr) << "the button does not keep its commander";
    stepFrames(1);
    tap(CGPointMake(160, 240));
    EXPECT_EQ(calls, std::vector<std::string>{"pay"}) << "a commander that is gone is not called";
}

TEST_F(AniButtonTest, AnIdleCycleAskedOfAPlainDisabledButtonShowsTheDisabledFace) {
    // No idle animation, so no light sprite to put at rest.
    AniButton* b = button(false);
    b->playAni(0);
    EXPECT_TRUE(showsFrame(b->normalSprite(), "CancelButtonOff"));
    EXPECT_EQ(b->lightSprite(), nullptr);
}

TEST_F(AniButtonTest, TheIdleCycleStopsWhenDisabledAndStartsAgainAtOnce) {
    ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Loading_AniSheet.plist");
    ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("LoadingZ.plist");
    AniButton* b = AniButton::loadButtonWithAni(owner_.get(), "ConfirmButtonOff", "CancelButtonOff",
                                                ZT_SELECTOR(ButtonOwner, btnClick), "LoadingZ");
    // A fixed draw of 59 makes the pause 5.9 seconds on each run, the longest there is.
    b->setDraw([] { return 59u; });
    owner_->addChild(b);
    b->setIsEnabled(true);
    stepSeconds(0.2);
    EXPECT_FALSE(showsFrame(b->normalSprite(), "ConfirmButtonOff")) << "the idle animation runs";
    stepSeconds(1.0);  // its one run is over (a running one is not stopped by disabling)
    b->setIsEnabled(false);
    EXPECT_TRUE(showsFrame(b->normalSprite(), "CancelButtonOff"));
    EXPECT_TRUE(showsFrame(b->lightSprite(), "CommonLightA10"));
    // Longer than the 5.9-second pause, so a cycle that was still scheduled would have started by
    // now.
    stepSeconds(7);
    EXPECT_TRUE(showsFrame(b->normalSprite(), "CancelButtonOff")) << "no further cycle";
    b->setIsEnabled(true);
    stepSeconds(0.1);
    EXPECT_FALSE(showsFrame(b->normalSprite(), "CancelButtonOff"));
}

}  // namespace
