/*
 * Checks the helpers that put buttons, sprites, plain and outlined labels and page-view logging on
 * a screen. The fixture loads the sprite sheet and adds an owner layer to the scene; a test then
 * has a helper build its node there and inspects the node tree, or touches the point where the
 * button was placed. The owner records the sender of each call, so a test can tell whether a tap
 * arrived and from which button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/support/ZTArray.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/ui/ScreenKit.h"
#include "platform/kit/Analytics.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

class KitButtonOwner : public ZTLayer {
    ZT_CLASS(KitButtonOwner)

public:
    void confirm(ZTObject* sender) {
        senders.push_back(sender);
        if (sink) sink->push_back(sender);
    }
    std::vector<ZTObject*> senders;
    std::vector<ZTObject*>* sink = nullptr;  // a record that outlives the owner

protected:
    ~KitButtonOwner() override = default;
};

class ScreenKitTest : public OverlayTest {
protected:
    // The base set-up comes first because it provides scene_. The sheet must be loaded before a
    // test builds anything, since images are looked up by frame name.
    void SetUp() override {
        OverlayTest::SetUp();
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Common_Sheet.plist");
        owner_ = ztMake<KitButtonOwner>();
        scene_->addChild(owner_.get());
    }
    // A null image or a node that is not a sprite fails the cast and counts as not showing the
    // frame, so callers need no check of their own.
    static bool shows(ZTNode* image, const std::string& frame) {
        auto* sprite = dynamic_cast<ZTSprite*>(image);
        return sprite && sprite->isFrameDisplayed(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }
    static constexpr CGPoint kAt{160, 240};
    Ref<KitButtonOwner> owner_;
};

TEST_F(ScreenKitTest, BothButtonFormsCallWithTheButtonOnATap) {
    ZTMenuItemImage* bySelector = ui::addButton(owner_.get(), {"ConfirmButtonOff", "ConfirmButtonOn"}, kAt,
                                                owner_.get(), ZT_SELECTOR(KitButtonOwner, confirm));
    stepFrames(1);
    tap(kAt);
    EXPECT_EQ(owner_->senders, (std::vector<ZTObject*>{bySelector}));
    // Both buttons use the same point, so the first goes, along with the menu that holds it,
    // before the second is added; otherwise the tap could reach either.
    bySelector->parent()->removeFromParentAndCleanup(true);

    std::vector<ZTMenuItem*> blockSenders;
    ZTMenuItemImage* byBlock = ui::addButton(owner_.get(), {"ConfirmButtonOff"}, kAt,
                                             [&](ZTMenuItem* sender) { blockSenders.push_back(sender); });
    stepFrames(1);
    tap(kAt);
    EXPECT_EQ(blockSenders, (std::vector<ZTMenuItem*>{byBlock}));
}

TEST_F(ScreenKitTest, TheSelectorFormHoldsItsTargetWeakly) {
    std::vector<ZTObject*> calls;
    ZTWeak<KitButtonOwner> gone;
    {
        // The target is never added to the scene, so this Ref alone should keep it alive. The
        // button goes on scene_ instead and is still there to be tapped after the block ends.
        Ref<KitButtonOwner> target = ztMake<KitButtonOwner>();
        target->sink = &calls;
        gone = target.get();
        ui::addButton(scene_, {"ConfirmButtonOff"}, kAt, target.get(), ZT_SELECTOR(KitButtonOwner, confirm));
        stepFrames(1);
        tap(kAt);
        ASSERT_EQ(calls.size(), 1u) << "the button calls its target while it lives";
    }
    ASSERT_EQ(gone.lock(), nullptr) << "the button does not keep its target";
    tap(kAt);
    EXPECT_EQ(calls.size(), 1u) << "a target that is gone is not called";
}

// The position and z belong to the menu, not to the item inside it. A lower priority number is
// served earlier, so -201 gets the touch ahead of -200.
TEST_F(ScreenKitTest, AButtonSitsAloneInItsOwnMenuAtThePositionPriorityAndZ) {
    ZTMenuItemImage* item = ui::addButton(owner_.get(), {.normal = "ConfirmButtonOff", .priority = -201, .z = 3}, kAt,
                                          owner_.get(), ZT_SELECTOR(KitButtonOwner, confirm));
    auto* menu = dynamic_cast<ZTMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parent(), owner_.get());
    EXPECT_EQ(menu->children()->count(), 1u);
    EXPECT_EQ(menu->position(), kAt);
    EXPECT_EQ(menu->zOrder(), 3);
    // Before a layer that swallows at -200, because its menu listens at -201 (and swallows too).
    TouchCounter* behind = TouchCounter::node();
    behind->setTouchPriority(-200);
    scene_->addChild(behind);
    stepFrames(1);
    tap(kAt);
    EXPECT_EQ(owner_->senders.size(), 1u);
    EXPECT_EQ(behind->touches, 0);
}

TEST_F(ScreenKitTest, TheFacesFollowTheStateAndThePressAnimationIsAChoice) {
    struct Case {
        ui::Button look;
        const char* pressedFace;
        const char* disabledFace;  // null: no face of its own
        float pressedScale;
    };
    // With only a normal frame the pressed face falls back to it, while the disabled face stays
    // null. The last look turns the animation off, so its scale stays at 1.0 during a press.
    const Case cases[] = {
        {{"ConfirmButtonOff"}, "ConfirmButtonOff", nullptr, 0.8f},
        {{"ConfirmButtonOff", "ConfirmButtonOn", "CancelButtonOff"}, "ConfirmButtonOn", "CancelButtonOff", 0.8f},
        {{.normal = "ConfirmButtonOff", .pressAnimation = false}, "ConfirmButtonOff", nullptr, 1.0f},
    };
    for (const Case& c : cases) {
        ZTMenuItemImage* item =
            ui::addButton(owner_.get(), c.look, kAt, owner_.get(), ZT_SELECTOR(KitButtonOwner, confirm));
        stepFrames(1);
        EXPECT_TRUE(shows(item->normalImage(), "ConfirmButtonOff"));
        EXPECT_TRUE(shows(item->selectedImage(), c.pressedFace)) << c.pressedFace;
        if (c.disabledFace) {
            EXPECT_TRUE(shows(item->disabledImage(), c.disabledFace));
            item->setIsEnabled(false);
            EXPECT_TRUE(item->disabledImage()->isVisible());
            EXPECT_FALSE(item->normalImage()->isVisible());
            // Enabled again because the press below must reach the item.
            item->setIsEnabled(true);
        } else {
            EXPECT_EQ(item->disabledImage(), nullptr);
        }
        // The finger is held for 0.2 s so that the shrink to 0.8 has finished when the scale is
        // read; a plain tap would lift too early.
        began(1, kAt);
        stepSeconds(0.2);
        EXPECT_FLOAT_EQ(item->scale(), c.pressedScale);
        ended(1, kAt);
        stepSeconds(0.3);
        item->parent()->removeFromParentAndCleanup(true);
    }
}

TEST_F(ScreenKitTest, ASpriteShowsItsFrameAtThePositionAndZ) {
    ZTSprite* sprite = ui::addSprite(owner_.get(), "AlertBorder", kAt, 2);
    EXPECT_EQ(sprite->parent(), owner_.get());
    EXPECT_TRUE(shows(sprite, "AlertBorder"));
    EXPECT_EQ(sprite->position(), kAt);
    EXPECT_EQ(sprite->zOrder(), 2);
}

// Two full-width characters at size 14 take about 28 points, under the limit of 40, whereas the
// boxed label keeps its 150 x 30 whatever the text.
TEST_F(ScreenKitTest, ALabelIsAsLargeAsItsTextUnlessItHasABox) {
    ZTLabelTTF* free = ui::addLabel(owner_.get(), "确定", {.size = 14}, kAt);
    ZTLabelTTF* boxed =
        ui::addLabel(owner_.get(), "确定", {.size = 14, .box = CGSizeMake(150, 30), .align = kZTTextAlignmentLeft}, kAt);
    EXPECT_LT(free->contentSize().width, 40);
    EXPECT_EQ(boxed->contentSize(), CGSizeMake(150, 30));
    EXPECT_EQ(boxed->horizontalAlignment(), kZTTextAlignmentLeft);
    EXPECT_EQ(boxed->verticalAlignment(), kZTVerticalTextAlignmentCenter) << "a boxed text is centred vertically";
    EXPECT_EQ(ui::makeLabel("x", {})->parent(), nullptr);
}

// The border is added first and takes index 0, leaving 1 for the outline and 2 for the label.
// Outline and label share z 1, so only the order of adding puts the letters on top.
TEST_F(ScreenKitTest, AnOutlinedLabelDrawsOverItsOutlineAtTheSameZ) {
    ui::addSprite(owner_.get(), "AlertBorder", kAt);
    ZTLabelTTF* label = ui::addOutlinedLabel(owner_.get(), "确定", {.size = 15}, kAt, {}, 1);
    ASSERT_EQ(owner_->children()->count(), 3u);
    auto* outline = dynamic_cast<ZTRenderTexture*>(owner_->children()->objectAtIndex(1));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(owner_->children()->objectAtIndex(2), label) << "the label comes after its outline";
    EXPECT_EQ(outline->zOrder(), 1);
    EXPECT_EQ(label->zOrder(), 1);
    // The outline stands out round the letters by its width on each side.
    EXPECT_GT(outline->sprite()->contentSize().width, label->contentSize().width);
}

TEST_F(ScreenKitTest, APageViewRunsFromEachEntryToTheNextExit) {
    using RecordKind = platform::Analytics::Record::Kind;
    // The analytics object is shared by the whole process, so records left by earlier tests have
    // to go first.
    platform::Analytics::shared().clear();
    // The Ref keeps the screen alive while it is off the stage between its two entries. Logging is
    // set up once, so the second begin and end show that it survives an exit.
    Ref<ZTLayer> screen = ZTLayer::node();
    ui::logPageView(screen.get(), "HeroLayer");
    EXPECT_TRUE(platform::Analytics::shared().records().empty()) << "not on the stage yet";
    for (int entry = 0; entry < 2; ++entry) {
        scene_->addChild(screen.get());
        screen->removeFromParentAndCleanup(false);
    }
    std::vector<std::pair<RecordKind, std::string>> seen;
    for (const auto& record : platform::Analytics::shared().records()) seen.emplace_back(record.kind, record.name);
    const std::vector<std::pair<RecordKind, std::string>> expected = {{RecordKind::PageBegin, "HeroLayer"},
                                                                      {RecordKind::PageEnd, "HeroLayer"},
                                                                      {RecordKind::PageBegin, "HeroLayer"},
                                                                      {RecordKind::PageEnd, "HeroLayer"}};
    EXPECT_EQ(seen, expected);
}

}  // namespace
