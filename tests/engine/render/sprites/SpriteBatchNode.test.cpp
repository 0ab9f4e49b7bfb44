/*
 * Checks that a batch node keeps its list of descendants, the atlas index of each sprite and the
 * quads of its texture atlas in step. A typical test adds, moves, reorders or removes sprites,
 * calls visit() and reads the quads back. Sorting by z and the update of moved sprites wait for
 * visit(), so a check made before it sees the old state, while adding and removing change the
 * atlas at once. The sprites from the fixture are 4 wide and centred on their position, so the
 * expected corners lie at x - 2 and x + 2.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "platform/image/Image.h"
#include "tests/engine/render/SpriteTestSupport.h"
#include "tests/support/ExpectMisuse.h"

namespace {

using spritetest::SpriteDrawTest;

// Sprites named by their tag, on one texture.
class SpriteBatchNodeTest : public SpriteDrawTest {
protected:
    void SetUp() override {
        SpriteDrawTest::SetUp();
        texture_ = makeTexture(true);
        batch_ = ZTSpriteBatchNode::batchNodeWithTexture(texture_);
    }

    // A 16x16 texture, premultiplied (from a picture with alpha) or not.
    static Ref<ZTTexture2D> makeTexture(bool premultiplied) {
        // No picture is involved on this path, so the texture does not count as premultiplied; the
        // blending test needs that difference.
        if (!premultiplied)
            return ztMake<ZTTexture2D>(ZT_INIT(initWithData, nullptr, kZTPixelFormatRGBA8888, 16u, 16u, CGSizeMake(16, 16)));
        // Each byte is 255, so the picture is fully opaque. Having an alpha channel is enough to
        // make the texture premultiplied, whatever the pixels hold.
        const platform::Image image = platform::Image::colour(16, 16, platform::ImageAlphaInfo::Last,
                                                              std::vector<std::uint8_t>(16 * 16 * 4, 255));
        return ztMake<ZTTexture2D>(ZT_INIT(initWithCGImage, &image, 0));
    }

    // Shares texture_ with batch_, because a batch node refuses sprites of another texture. The
    // tag is what the expected lists compare.
    ZTSprite* sprite(int tag) const {
        ZTSprite* s = ZTSprite::spriteWithTexture(texture_, CGRectMake(0, 0, 4, 4));
        s->setTag(tag);
        return s;
    }

    // The tags of the descendants in atlas order, each checked against its atlas index.
    std::vector<int> atlasOrder() const {
        std::vector<int> tags;
        std::uint32_t i = 0;
        // Counting along with the list makes a gap, a duplicate or a stale index fail at the
        // sprite where the numbering breaks.
        for (ZTSprite* s : batch_->descendants()->as<ZTSprite>()) {
            EXPECT_EQ(s->atlasIndex(), i++) << "sprite " << s->tag();
            tags.push_back(s->tag());
        }
        // i now equals the number of descendants, so a quad left behind after a removal would show
        // here.
        EXPECT_EQ(batch_->textureAtlas()->totalQuads(), i);
        return tags;
    }

    Ref<ZTTexture2D> texture_;
    // A plain pointer that does not keep the node alive by itself, unlike the counted texture_
    // above.
    ZTSpriteBatchNode* batch_ = nullptr;
};

TEST_F(SpriteBatchNodeTest, TheAtlasGrowsByAThirdWhenFull) {
    ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(texture_);
    EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
    for (int i = 0; i < 29; ++i) batch->addChild(sprite(i));
    EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
    // The thirtieth sprite finds 29 of 29 slots taken, so adding it has to enlarge the atlas
    // first.
    batch->addChild(sprite(29));
    EXPECT_EQ(batch->textureAtlas()->capacity(), 40u);

    struct Step {
        std::uint32_t from, to;
    };
    // The pairs fit (n + 1) * 4 / 3 rounded down: 2 gives 9 / 3 = 4, and 40 gives 164 / 3 = 54.
    // The added 1 is what lets a capacity of 0 grow at all.
    for (const Step& s : {Step{0, 1}, Step{1, 2}, Step{2, 4}, Step{40, 54}, Step{54, 73}}) {
        ZTSpriteBatchNode* b = ZTSpriteBatchNode::batchNodeWithTexture(texture_, s.from);
        b->increaseAtlasCapacity();
        EXPECT_EQ(b->textureAtlas()->capacity(), s.to) << s.from;
    }
}

TEST_F(SpriteBatchNodeTest, TheNextVisitPutsTheSpritesInDrawingOrder) {
    // z 2, 1, 1 in that order: the two of z 1 in arrival order, then z 2.
    ZTSprite* two = sprite(2);
    batch_->addChild(two, 2);
    batch_->addChild(sprite(10), 1);
    batch_->addChild(sprite(11), 1);
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 10, 11}));
    // Adding only appends, so the list is still in arrival order until this call sorts it.
    batch_->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<int>{10, 11, 2}));
    // Sorting puts the arrival numbers back to 0. The test of reordering to the same z relies on
    // this to see whether a sprite was given a new number.
    for (ZTSprite* s : batch_->descendants()->as<ZTSprite>()) EXPECT_EQ(s->orderOfArrival(), 0u);

    // A sprite with children of z -1 and 1: child below, sprite, child above.
    ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(texture_);
    ZTSprite* parent = sprite(100);
    // The children join before the parent is in a batch, so adding the parent must bring its whole
    // subtree into the atlas.
    parent->addChild(sprite(101), 1);
    parent->addChild(sprite(99), -1);
    batch->addChild(parent);
    batch->visit();
    std::vector<int> tags;
    for (ZTSprite* s : batch->descendants()->as<ZTSprite>()) tags.push_back(s->tag());
    EXPECT_EQ(tags, (std::vector<int>{99, 100, 101}));
}

TEST_F(SpriteBatchNodeTest, AQuadFollowsItsSpriteWhenTheOrderChanges) {
    ZTSprite* a = sprite(1);
    ZTSprite* b = sprite(2);
    batch_->addChild(a, 0);
    batch_->addChild(b, 0);
    a->setPosition(CGPointMake(100, 0));
    batch_->visit();
    // After the first visit a sits at index 0 with its left edge at 100 - 2 = 98. Its new z of 5
    // puts it behind b in the list, so index 1 must hold 98 and index 0 must hold b's 0 - 2 = -2.
    batch_->reorderChild(a, 5);
    batch_->visit();
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 1}));
    // a's quad moved with it: its corners are around x = 100.
    EXPECT_EQ(batch_->textureAtlas()->quadsForReading()[1].bl.vertices.x, 98.0f);
    EXPECT_EQ(batch_->textureAtlas()->quadsForReading()[0].bl.vertices.x, -2.0f);
}

TEST_F(SpriteBatchNodeTest, RemovingASpriteClosesTheGap) {
    ZTSprite* first = sprite(1);
    batch_->addChild(first);
    batch_->addChild(sprite(2));
    batch_->addChild(sprite(3));
    batch_->visit();
    batch_->removeChild(first, true);
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 3}));
    EXPECT_EQ(first->batchNode(), nullptr);
    // Not a child: nothing happens.
    batch_->removeChild(sprite(9), true);
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 3}));
    {
        // Two children remain, at indices 0 and 1, so 2 is the first index out of range. The call
        // is reported and leaves the list unchanged.
        ExpectMisuse refused("ZTSpriteBatchNode", "removeChildAtIndex");
        batch_->removeChildAtIndex(2, true);
    }
    EXPECT_EQ(atlasOrder(), (std::vector<int>{2, 3}));
    batch_->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(atlasOrder(), std::vector<int>{});
}

TEST_F(SpriteBatchNodeTest, ReorderingToTheSameZDoesNotSortAgain) {
    ZTSprite* a = sprite(1);
    batch_->addChild(a, 3);
    batch_->visit();
    // The visit left the arrival number at 0. An unchanged z must not hand out a new one, while
    // the change to 4 below must.
    batch_->reorderChild(a, 3);
    EXPECT_EQ(a->orderOfArrival(), 0u);
    batch_->reorderChild(a, 4);
    EXPECT_NE(a->orderOfArrival(), 0u);
}

TEST_F(SpriteBatchNodeTest, ABatchWithoutQuadsDrawsNothingAndTransformsNothing) {
    ZTSprite* s = sprite(1);
    // A child that was given no quad.
    batch_->addSpriteWithoutQuad(s, 0, 1);
    // The flag serves as a probe: it would be cleared if the visit updated the sprite, so finding
    // it still set shows that the visit stopped before the transforms.
    s->setDirty(true);
    const std::uint32_t before = glDrawCount;
    batch_->visit();
    EXPECT_EQ(glDrawCount, before);
    EXPECT_TRUE(s->isDirty());
}

TEST_F(SpriteBatchNodeTest, BlendingFollowsTheTexturesPremultiplication) {
    EXPECT_EQ(batch_->blendFunc(), (ztBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    Ref<ZTTexture2D> straight = makeTexture(false);
    batch_->setTexture(straight);
    EXPECT_EQ(batch_->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // The change goes one way here: returning to the premultiplied texture keeps GL_SRC_ALPHA and
    // does not bring GL_ONE back.
    batch_->setTexture(texture_);
    EXPECT_EQ(batch_->blendFunc(), (ztBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(SpriteBatchNodeTest, HiddenSpritesAndTheirSubtreesCollapseToTheOrigin) {
    ZTSprite* parent = sprite(1);
    ZTSprite* child = sprite(2);
    parent->setPosition(CGPointMake(50, 50));
    parent->addChild(child);
    batch_->addChild(parent);
    batch_->visit();
    const ztV3F_C4B_T2F_Quad* quads = batch_->textureAtlas()->quadsForReading();
    EXPECT_EQ(quads[1].tr.vertices, (ztVertex3F{50, 50, 0}));  // the child, centred on the parent's origin (48, 48)

    parent->setVisible(false);
    batch_->visit();
    quads = batch_->textureAtlas()->quadsForReading();
    // With opposite corners on the same point a quad has no area. Hidden sprites thus keep their
    // slots in the atlas, and no index has to move when they are shown again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(quads[i].tl.vertices, (ztVertex3F{0, 0, 0})) << i;
        EXPECT_EQ(quads[i].br.vertices, (ztVertex3F{0, 0, 0})) << i;
    }
    parent->setVisible(true);
    batch_->visit();
    EXPECT_EQ(batch_->textureAtlas()->quadsForReading()[1].tr.vertices, (ztVertex3F{50, 50, 0}));
}

// A still frame leaves the sprites alone; the next change of any sprite, by
// any path, still reaches its quad.
TEST_F(SpriteBatchNodeTest, AChangeAfterAStillFrameReachesTheQuad) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; they reach
        // the parent through the child.
        void (*change)(ZTSprite* child);
        float right;  // the child's quad's bottom-right x after the change
    };
    const Case cases[] = {
        {"position of a sprite's child", [](ZTSprite* c) { c->setPosition(CGPointMake(10, 0)); }, 12},
        {"texture rectangle", [](ZTSprite* c) { c->setTextureRect(CGRectMake(0, 0, 8, 4)); }, 4},
        {"marked by hand", [](ZTSprite* c) {
             // Calling the base class version goes around the sprite's own setPosition, so the
             // mark has to come from setDirty. The right edge is then 20 + 2 = 22.
             c->ZTNode::setPosition(CGPointMake(20, 0));
             c->setDirty(true);
         }, 22},
        {"parent shown again", [](ZTSprite* c) {
             // Hiding and showing the parent must mark the child as well, since the base class
             // setPosition that follows does not. The edge at 30 + 2 = 32 proves that the mark
             // arrived.
             c->parent()->setVisible(false);
             c->parent()->setVisible(true);
             c->ZTNode::setPosition(CGPointMake(30, 0));
         }, 32},
    };
    for (const Case& k : cases) {
        // Releases the autoreleased objects of one case before the next begins.
        ZTAutoreleaseScope pool;
        ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(texture_);
        ZTSprite* parent = sprite(1);
        ZTSprite* child = sprite(2);
        // Puts the parent's origin at 0, so the child's right edge starts at 0 + 2 = 2 and the
        // expected values need no parent offset.
        parent->setAnchorPoint(CGPointZero);
        parent->addChild(child);
        batch->addChild(parent);
        batch->visit();
        // This is the still frame: nothing has changed since the first visit, so the sprites are
        // clean when the change comes.
        batch->visit();
        EXPECT_EQ(batch->textureAtlas()->quadsForReading()[1].br.vertices.x, 2.0f) << k.name;
        k.change(child);
        batch->visit();
        EXPECT_EQ(batch->textureAtlas()->quadsForReading()[1].br.vertices.x, k.right) << k.name;
    }
}

// A sprite that answers dirty on its own is brought up to date every frame,
// though nothing marks it.
TEST_F(SpriteBatchNodeTest, ASpriteDirtyOnItsOwnIsUpdatedEveryFrame) {
    ZTPhysicsSprite* body = ztCreate<ZTPhysicsSprite>(ZT_INIT(initWithTexture, texture_, CGRectMake(0, 0, 4, 4)));
    batch_->addChild(sprite(1));
    batch_->addChild(body);
    for (float x : {5.0f, 6.0f, 7.0f}) {
        // The base class setter leaves no mark, so the new x can reach the quad only if the sprite
        // itself answers that it is dirty.
        body->ZTNode::setPosition(CGPointMake(x, 0));
        batch_->visit();
        EXPECT_EQ(batch_->textureAtlas()->quadsForReading()[1].bl.vertices.x, x - 2) << x;
    }
}

TEST_F(SpriteBatchNodeTest, OnlySpritesOfItsTextureAreTakenTheOthersAreReportedAndRefused) {
    Ref<ZTTexture2D> other = makeTexture(true);
    ZTSprite* foreign = ZTSprite::spriteWithTexture(other);
    ZTSprite* parent = sprite(1);
    ZTSprite* nested = sprite(2);
    // nested is on the right texture itself, but its child is not. The check has to cover the
    // subtree before anything is added, or the batch would be left with half of it.
    nested->addChild(ZTSprite::spriteWithTexture(other));
    ZTNode* plainNode = ZTNode::node();
    for (ZTNode* refused : std::vector<ZTNode*>{foreign, plainNode, nested}) {
        ExpectMisuse report("ZTSpriteBatchNode", "addChild");
        batch_->addChild(refused);
        EXPECT_EQ(refused->parent(), nullptr);
        EXPECT_EQ(batch_->descendants()->count(), 0u);
    }
    batch_->addChild(parent);
    {
        // parent is already in the batch, so its new child must pass the batch node's check too,
        // and the report carries the batch node's name.
        ExpectMisuse report("ZTSpriteBatchNode", "addChild");
        parent->addChild(ZTSprite::spriteWithTexture(other));
    }
    // The node's own refusals, through a batched sprite too.
    {
        ExpectMisuse report("ZTSprite", "addChild");
        parent->addChild(parent);
    }
    EXPECT_EQ(atlasOrder(), (std::vector<int>{1}));
    // Still null rather than an empty list: neither refused call got as far as storing a child.
    EXPECT_EQ(parent->children(), nullptr);
}

TEST_F(SpriteBatchNodeTest, SpritesOutlivingTheirBatchNodeDrawAlone) {
    // The counted reference is what carries the sprite past the end of the scope; the batch node
    // has no such holder and goes with the pool.
    Ref<ZTSprite> kept;
    {
        ZTAutoreleaseScope scope;
        ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(texture_);
        kept = sprite(1);
        kept->setPosition(CGPointMake(10, 10));
        batch->addChild(kept);
        batch->visit();
    }
    EXPECT_EQ(kept->batchNode(), nullptr);
    EXPECT_EQ(kept->textureAtlas(), nullptr);
    EXPECT_EQ(kept->quad().bl.vertices, (ztVertex3F{0, 0, 0}));  // local positions again
    // Inside the batch the lower left corner lay at 10 - 2 = 8. With its quad local again, the
    // sprite has to issue a draw call of its own.
    const std::uint32_t before = glDrawCount;
    kept->visit();
    EXPECT_EQ(glDrawCount, before + 1);
}

TEST_F(SpriteBatchNodeTest, InsertingAtAComputedSlotKeepsTheIndicesInStep) {
    batch_->addChild(sprite(1), 0);
    batch_->addChild(sprite(3), 0);
    batch_->visit();
    ZTSprite* middle = sprite(2);
    // Gives middle a quad and a place among the descendants without making it a child. The sprite
    // with tag 3 has to move from index 1 to 2.
    batch_->insertChild(middle, 1);
    EXPECT_EQ(atlasOrder(), (std::vector<int>{1, 2, 3}));
    // Three quads are in use, so slot 5 lies past the end. This is thrown as an exception, not
    // reported as misuse like a bad removal index.
    EXPECT_THROW(batch_->insertChild(sprite(9), 5), ZTException);
    EXPECT_EQ(batch_->rebuildIndexInOrder(batch_, 0), 2u);  // the children only: middle is no child
}

}  // namespace
