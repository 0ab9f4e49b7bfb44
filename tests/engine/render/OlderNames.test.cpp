// The older operation names of the rendering layer forward to today's.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ZTAnimate.h"
#include "engine/render/ZTAnimation.h"
#include "engine/render/ZTSprite.h"
#include "engine/render/ZTSpriteBatchNode.h"
#include "engine/render/ZTSpriteFrame.h"
#include "engine/render/ZTSpriteFrameCache.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace {

using namespace drawtest;

// Sets up an opaque white 32x32 texture and four 8x8 frames cut from its top row, at x 0, 8, 16
// and 24.
class RenderOlderNamesTest : public DirectorDrawTest {
protected:
    void SetUp() override {
        DirectorDrawTest::SetUp();
        texture_ = textureOf(32, 32, [](int, int) { return Pixel{255, 255, 255, 255}; });
        for (int i = 0; i < 4; ++i)
            frames_.push_back(ZTSpriteFrame::frameWithTexture(texture_.get(), CGRectMake(float(i) * 8, 0, 8, 8)));
    }
    void TearDown() override {
        // The frames are raw pointers this fixture does not own, so they are dropped before the
        // base TearDown resets the autorelease scope. The texture reference goes before the
        // director ends.
        frames_.clear();
        texture_ = nullptr;
        DirectorDrawTest::TearDown();
    }
    Ref<ZTTexture2D> texture_;
    std::vector<ZTSpriteFrame*> frames_;
};

TEST_F(RenderOlderNamesTest, AnimationNames) {
    ZTAnimation* a = ZTAnimation::animationWithFrames(frames_, 0.2f);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->frames().size(), 4u);
    EXPECT_EQ(a->delayPerUnit(), 0.2f);
    EXPECT_EQ(ZTAnimation::animationWithFrames(frames_)->frames().size(), 4u);
    a->addFrame(frames_[0]);
    a->addFrameWithTexture(texture_.get(), CGRectMake(0, 8, 8, 8));
    // Four frames from the list plus the two added ones. frames_[0] is in the list already and
    // counts again.
    EXPECT_EQ(a->frames().size(), 6u);

    // The restore flag and the duration go to a copy; the animation given stays as it is.
    a->setRestoreOriginalFrame(false);
    ZTAnimate* animate = ZTAnimate::actionWithAnimation(a, true);
    ASSERT_TRUE(animate);
    EXPECT_NE(animate->animation(), a);
    EXPECT_TRUE(animate->animation()->restoreOriginalFrame());
    EXPECT_FALSE(a->restoreOriginalFrame());

    // The duration is spread over the six frames, 3.0 / 6 = 0.5 a frame, while the source keeps
    // its 0.2.
    ZTAnimate* timed = ZTAnimate::actionWithDuration(3.0f, a, true);
    ASSERT_TRUE(timed);
    EXPECT_FLOAT_EQ(timed->animation()->delayPerUnit(), 0.5f);
    EXPECT_FLOAT_EQ(timed->duration(), 3.0f);
    EXPECT_EQ(a->delayPerUnit(), 0.2f);
}

TEST_F(RenderOlderNamesTest, SpriteNames) {
    ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(texture_.get());
    // No texture is passed here, so the one checked below can only come from the batch node.
    ZTSprite* sprite = ZTSprite::spriteWithBatchNode(batch, CGRectMake(8, 0, 8, 8));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->batchNode(), batch);
    EXPECT_EQ(sprite->texture(), texture_.get());
    EXPECT_EQ(sprite->textureRect(), CGRectMake(8, 0, 8, 8));
    ZTSpriteFrame* shown = sprite->displayedFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rect(), CGRectMake(8, 0, 8, 8));
}

TEST_F(RenderOlderNamesTest, RenderTextureNames) {
    ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(4, 4);
    rt->clear(0, 1, 0, 1);
    const platform::Image image = rt->getUIImageFromBuffer();
    // Asserted first because at() computes its offset from the width and does no range check.
    ASSERT_EQ(image.width(), 4);
    // The clear fills the target with one colour, so a flipped row order would not show here.
    EXPECT_EQ(at(image, 1, 1), (Pixel{0, 255, 0, 255}));
}

}  // namespace
