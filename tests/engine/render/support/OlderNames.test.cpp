// The older operation names of the rendering layer forward to today's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/labels/ZTLabelProtocol.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "tests/engine/render/DirectorDrawTest.h"
#include "tests/engine/render/ResourceFolder.h"

namespace {

using namespace drawtest;
using ::testing::EndsWith;

// Supplies a white 32 x 32 texture and four 8 x 8 frames cut from it side by side at x 0, 8, 16
// and 24. The menu item fixture further down builds on it.
class RenderOlderNamesTest : public DirectorDrawTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the texture is made and released
        // while what the base provides is still there.
        DirectorDrawTest::SetUp();
        texture_ = textureOf(32, 32, [](int, int) { return Pixel{255, 255, 255, 255}; });
        for (int i = 0; i < 4; ++i)
            frames_.push_back(ZTSpriteFrame::frameWithTexture(texture_.get(), CGRectMake(float(i) * 8, 0, 8, 8)));
    }
    void TearDown() override {
        // frames_ holds plain pointers that keep nothing alive. They are dropped, and the texture
        // reference released, before the base is torn down; left to the destructor, the release
        // would come after it.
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
    // A frame that is already in the animation counts again as an entry of its own, so this one
    // and the frame made from the texture bring four up to six.
    a->addFrame(frames_[0]);
    a->addFrameWithTexture(texture_.get(), CGRectMake(0, 8, 8, 8));
    EXPECT_EQ(a->frames().size(), 6u);

    // The restore flag and the duration go to a copy; the animation given stays as it is.
    a->setRestoreOriginalFrame(false);
    // The animation says false and the action is asked for true, so the two values differ. Had the
    // action used the animation itself, the pointers would be equal and the flag of a would have
    // changed.
    ZTAnimate* animate = ZTAnimate::actionWithAnimation(a, true);
    ASSERT_TRUE(animate);
    EXPECT_NE(animate->animation(), a);
    EXPECT_TRUE(animate->animation()->restoreOriginalFrame());
    EXPECT_FALSE(a->restoreOriginalFrame());

    // Six frames spread over 3 seconds give 3.0 / 6 = 0.5 per frame, while a keeps its own 0.2.
    ZTAnimate* timed = ZTAnimate::actionWithDuration(3.0f, a, true);
    ASSERT_TRUE(timed);
    EXPECT_FLOAT_EQ(timed->animation()->delayPerUnit(), 0.5f);
    EXPECT_FLOAT_EQ(timed->duration(), 3.0f);
    EXPECT_EQ(a->delayPerUnit(), 0.2f);
}

TEST_F(RenderOlderNamesTest, SpriteNames) {
    ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(texture_.get());
    // The sprite is given no texture of its own and has to take it from the batch node. The
    // rectangle starts at x 8, not 0, so that a lost origin would show.
    ZTSprite* sprite = ZTSprite::spriteWithBatchNode(batch, CGRectMake(8, 0, 8, 8));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->batchNode(), batch);
    EXPECT_EQ(sprite->texture(), texture_.get());
    EXPECT_EQ(sprite->textureRect(), CGRectMake(8, 0, 8, 8));
    // No frame was ever set on this sprite, so the frame returned has to be derived from its
    // texture and rectangle.
    ZTSpriteFrame* shown = sprite->displayedFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rect(), CGRectMake(8, 0, 8, 8));
}

TEST_F(RenderOlderNamesTest, RenderTextureNames) {
    ZTRenderTexture* rt = ZTRenderTexture::renderTextureWithWidth(4, 4);
    // The colour goes in as floats from 0 to 1 and comes back as bytes, so opaque green reads as
    // (0, 255, 0, 255).
    rt->clear(0, 1, 0, 1);
    const platform::Image image = rt->getUIImageFromBuffer();
    ASSERT_EQ(image.width(), 4);
    EXPECT_EQ(at(image, 1, 1), (Pixel{0, 255, 0, 255}));
}

// ---- Labels and menu items -------------------------------------------------------------------

// The settings a label was made with: text|font|size|box|h|v|line break.
std::string settingsOf(const ZTLabelTTF* label) {
    // A missing label gives a text as well, so a factory that returns null shows up as a
    // difference in the comparison instead of a crash.
    if (!label) return "none";
    const CGSize box = label->dimensions();
    return label->string() + "|" + label->fontName() + "|" + std::to_string(label->fontSize()) + "|" +
           std::to_string(box.width) + "x" + std::to_string(box.height) + "|" +
           std::to_string(label->horizontalAlignment()) + "|" + std::to_string(label->verticalAlignment()) + "|" +
           std::to_string(label->lineBreakMode());
}

TEST_F(RenderOlderNamesTest, LabelNamesTakeTheBoxBeforeTheFont) {
    // Every value differs from the others and from the defaults, so a value in
    // the wrong place shows.
    const std::string text = "Gold";
    const std::string font = "Helvetica-Bold";
    const float size = 17;
    const CGSize box = CGSizeMake(120, 40);
    const ztHAlignment h = kZTTextAlignmentRight;
    const ztVAlignment v = kZTVerticalTextAlignmentCenter;
    const ztLineBreakMode lb = kZTLineBreakModeTailTruncation;
    // Two ways to make the same label, kept as functions so that each label is made inside the
    // loop, under the trace that names its case.
    struct Case {
        const char* what;
        std::function<ZTLabelTTF*()> older;
        std::function<ZTLabelTTF*()> today;
    };
    // The older forms put the box and the alignments ahead of font and size, today's put them
    // behind. Both share one name, so the types of the arguments alone decide which overload is
    // called; a change to either parameter list can make a call ambiguous or send it to the other
    // form.
    const Case cases[] = {
        {"alignment", [&] { return ZTLabelTTF::labelWithString(text, box, h, font, size); },
         [&] { return ZTLabelTTF::labelWithString(text, font, size, box, h); }},
        {"alignment, line break", [&] { return ZTLabelTTF::labelWithStringLineBreak(text, box, h, lb, font, size); },
         [&] { return ZTLabelTTF::labelWithStringLineBreak(text, font, size, box, h, lb); }},
        {"both alignments", [&] { return ZTLabelTTF::labelWithString(text, box, h, v, font, size); },
         [&] { return ZTLabelTTF::labelWithString(text, font, size, box, h, v); }},
        {"both alignments, line break", [&] { return ZTLabelTTF::labelWithString(text, box, h, v, lb, font, size); },
         [&] { return ZTLabelTTF::labelWithString(text, font, size, box, h, v, lb); }},
        {"init, alignment", [&] { return ztCreate<ZTLabelTTF>(ZT_INIT(initWithString, text, box, h, font, size)); },
         [&] { return ztCreate<ZTLabelTTF>(ZT_INIT(initWithString, text, font, size, box, h)); }},
        {"init, alignment, line break",
         [&] { return ztCreate<ZTLabelTTF>(ZT_INIT(initWithStringLineBreak, text, box, h, lb, font, size)); },
         [&] { return ztCreate<ZTLabelTTF>(ZT_INIT(initWithStringLineBreak, text, font, size, box, h, lb)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZTLabelTTF* older = c.older();
        // Two labels that both failed would compare equal as "none", so the older one must exist
        // before the settings are compared.
        ASSERT_TRUE(older);
        // Text and box are checked against the values passed in, because the comparison of the two
        // forms would also succeed if both went wrong in the same way.
        EXPECT_EQ(older->string(), text);
        EXPECT_EQ(older->dimensions(), box);
        EXPECT_EQ(settingsOf(older), settingsOf(c.today()));
    }
}

// A target of the target/selector form.
class OlderTapTarget : public ZTObject {
    ZT_CLASS(OlderTapTarget)

public:
    void tapped(ZTObject*) { ++taps; }
    int taps = 0;

protected:
    // With a protected destructor the object cannot live on the stack or be deleted from outside;
    // the fixture makes it with ztMake and holds it by a Ref.
    ~OlderTapTarget() override = default;
};

// Adds image files and two counters, one for taps on a target and one for block calls, so that
// describe can report which kind of callback an item was made with.
class MenuItemOlderNamesTest : public RenderOlderNamesTest {
protected:
    void SetUp() override {
        RenderOlderNamesTest::SetUp();
        // Widths tell the images apart; the character map has 4 x 8 cells.
        files_.png("normal.png", 10, 4);
        files_.png("selected.png", 20, 4);
        files_.png("disabled.png", 30, 4);
        // The image holds ten cells of 4 x 8 pixels, enough for the digits from '0' on. Each
        // character adds 4 to the width of a label, so "12" is 8 wide and "123" is 12.
        files_.png("digits.png", 40, 8);
    }
    void TearDown() override {
        // The shared cache outlives the test, so the textures loaded from these files are removed;
        // a later test that asks for the same name could otherwise be given them.
        ZTTextureCache::sharedTextureCache()->removeAllTextures();
        RenderOlderNamesTest::TearDown();
    }

    // A picture of this width.
    static ZTSprite* picture(float width) {
        // No image is needed, as the tests read just the content size, and that follows from the
        // rectangle set on the next line.
        ZTSprite* sprite = ZTSprite::spriteWithTexture(nullptr);
        sprite->setTextureRect(CGRectMake(0, 0, width, 4));
        return sprite;
    }

    // What the item shows and whom activating it calls. The cases expect the
    // end of it: a font item's label width depends on the fonts installed.
    std::string describe(ZTMenuItem* item) {
        if (!item) return "none";
        std::string out = item->className();
        // An image that is not set shows as "-", which keeps it apart from an image of width 0.
        auto width = [](ZTNode* image) { return image ? std::to_string(int(image->contentSize().width)) : "-"; };
        // The casts are tested one after another and not as alternatives, so an item gets the part
        // of each class it derives from. An image item therefore reports its three widths too, and
        // a font item both its label and its font.
        if (auto* sprite = dynamic_cast<ZTMenuItemSprite*>(item))
            out += " images " + width(sprite->normalImage()) + "," + width(sprite->selectedImage()) + "," +
                   width(sprite->disabledImage());
        if (auto* labelItem = dynamic_cast<ZTMenuItemLabel*>(item)) {
            // The text is read through the label protocol, not through a concrete label class, so
            // the different kinds of label work alike; a label without the protocol shows "?".
            auto* label = dynamic_cast<ZTLabelProtocol*>(labelItem->label());
            out += " \"" + (label ? label->string() : std::string("?")) + "\" width " + width(labelItem->label());
        }
        if (auto* font = dynamic_cast<ZTMenuItemFont*>(item))
            out += " " + font->fontName() + " " + std::to_string(font->fontSize());
        // Both counters run on from case to case, so the effect of this item is the difference
        // around activate(): 1 and 0 for a target, 0 and 1 for a block, 0 and 0 for an item with
        // neither.
        const int taps = target_->taps;
        const int calls = blockCalls_;
        item->activate();
        return out + " taps " + std::to_string(target_->taps - taps) + " blocks " + std::to_string(blockCalls_ - calls);
    }

    ResourceFolder files_;
    // The test hands a plain pointer to this object to the items, so the fixture holds the
    // reference until the test is over.
    Ref<OlderTapTarget> target_ = ztMake<OlderTapTarget>();
    int blockCalls_ = 0;
};

TEST_F(MenuItemOlderNamesTest, ItemNamesMakeTheItemsOfToday) {
    const ZTMenuSelector tap = ZT_SELECTOR(OlderTapTarget, tapped);
    OlderTapTarget* target = target_.get();
    // Counts in the fixture's own counter, the one describe reads before and after activation.
    const ZTMenuItemBlock block = [this](ZTMenuItem*) { ++blockCalls_; };
    struct Case {
        const char* what;
        std::function<ZTMenuItem*()> older;
        std::function<ZTMenuItem*()> today;
        // The end of the text that describe should give for both forms. It catches the case where
        // the two agree with each other but are both wrong.
        std::string shows;
    };
    const Case cases[] = {
        {"atlas font", [&] { return ZTMenuItemAtlasFont::itemFromString("12", "digits.png", 4, 8, '0'); },
         [&] { return ZTMenuItemAtlasFont::itemWithString("12", "digits.png", 4, 8, '0'); },
         "ZTMenuItemAtlasFont \"12\" width 8 taps 0 blocks 0"},
        {"atlas font, target",
         [&] { return ZTMenuItemAtlasFont::itemFromString("123", "digits.png", 4, 8, '0', target, tap); },
         [&] { return ZTMenuItemAtlasFont::itemWithString("123", "digits.png", 4, 8, '0', target, tap); },
         "ZTMenuItemAtlasFont \"123\" width 12 taps 1 blocks 0"},
        {"atlas font, block", [&] { return ZTMenuItemAtlasFont::itemFromString("1", "digits.png", 4, 8, '0', block); },
         [&] { return ZTMenuItemAtlasFont::itemWithString("1", "digits.png", 4, 8, '0', block); },
         "ZTMenuItemAtlasFont \"1\" width 4 taps 0 blocks 1"},
        {"atlas font, init, target",
         [&] {
             // The older init takes target and selector as they are, while today's gets them
             // wrapped into a block by ztMenuTargetBlock. Activation must count as one tap and no
             // block call either way, since the wrapper calls the target and leaves blockCalls_
             // alone.
             return ztCreate<ZTMenuItemAtlasFont>(ZT_INIT(initFromString, "12", "digits.png", 4, 8, '0', target, tap));
         },
         [&] {
             return ztCreate<ZTMenuItemAtlasFont>(
                 ZT_INIT(initWithString, "12", "digits.png", 4, 8, '0', ztMenuTargetBlock(target, tap)));
         },
         "ZTMenuItemAtlasFont \"12\" width 8 taps 1 blocks 0"},
        {"atlas font, init, block",
         [&] { return ztCreate<ZTMenuItemAtlasFont>(ZT_INIT(initFromString, "12", "digits.png", 4, 8, '0', block)); },
         [&] { return ztCreate<ZTMenuItemAtlasFont>(ZT_INIT(initWithString, "12", "digits.png", 4, 8, '0', block)); },
         "ZTMenuItemAtlasFont \"12\" width 8 taps 0 blocks 1"},
        {"font", [&] { return ZTMenuItemFont::itemFromString("Play"); },
         [&] { return ZTMenuItemFont::itemWithString("Play"); }, "Marker Felt 32 taps 0 blocks 0"},
        {"font, target", [&] { return ZTMenuItemFont::itemFromString("Play", target, tap); },
         [&] { return ZTMenuItemFont::itemWithString("Play", target, tap); }, "Marker Felt 32 taps 1 blocks 0"},
        {"font, block", [&] { return ZTMenuItemFont::itemFromString("Play", block); },
         [&] { return ZTMenuItemFont::itemWithString("Play", block); }, "Marker Felt 32 taps 0 blocks 1"},
        {"font, init, target", [&] { return ztCreate<ZTMenuItemFont>(ZT_INIT(initFromString, "Play", target, tap)); },
         [&] { return ztCreate<ZTMenuItemFont>(ZT_INIT(initWithString, "Play", ztMenuTargetBlock(target, tap))); },
         "Marker Felt 32 taps 1 blocks 0"},
        {"font, init, block", [&] { return ztCreate<ZTMenuItemFont>(ZT_INIT(initFromString, "Play", block)); },
         [&] { return ztCreate<ZTMenuItemFont>(ZT_INIT(initWithString, "Play", block)); },
         "Marker Felt 32 taps 0 blocks 1"},
        {"sprite", [&] { return ZTMenuItemSprite::itemFromNormalSprite(picture(10), picture(20)); },
         [&] { return ZTMenuItemSprite::itemWithNormalSprite(picture(10), picture(20)); },
         "ZTMenuItemSprite images 10,20,- taps 0 blocks 0"},
        {"sprite, target",
         [&] { return ZTMenuItemSprite::itemFromNormalSprite(picture(10), picture(20), target, tap); },
         [&] { return ZTMenuItemSprite::itemWithNormalSprite(picture(10), picture(20), target, tap); },
         "ZTMenuItemSprite images 10,20,- taps 1 blocks 0"},
        {"sprite, disabled, target",
         [&] { return ZTMenuItemSprite::itemFromNormalSprite(picture(10), picture(20), picture(30), target, tap); },
         [&] { return ZTMenuItemSprite::itemWithNormalSprite(picture(10), picture(20), picture(30), target, tap); },
         "ZTMenuItemSprite images 10,20,30 taps 1 blocks 0"},
        {"sprite, block", [&] { return ZTMenuItemSprite::itemFromNormalSprite(picture(10), picture(20), block); },
         [&] { return ZTMenuItemSprite::itemWithNormalSprite(picture(10), picture(20), block); },
         "ZTMenuItemSprite images 10,20,- taps 0 blocks 1"},
        {"sprite, disabled, block",
         [&] { return ZTMenuItemSprite::itemFromNormalSprite(picture(10), picture(20), picture(30), block); },
         [&] { return ZTMenuItemSprite::itemWithNormalSprite(picture(10), picture(20), picture(30), block); },
         "ZTMenuItemSprite images 10,20,30 taps 0 blocks 1"},
        {"sprite, init, target",
         [&] {
             return ztCreate<ZTMenuItemSprite>(
                 ZT_INIT(initFromNormalSprite, picture(10), picture(20), picture(30), target, tap));
         },
         [&] {
             // For sprite items today's init takes target and selector directly, so nothing is
             // wrapped here. Each function makes its own pictures, so the older item and today's
             // do not share any.
             return ztCreate<ZTMenuItemSprite>(
                 ZT_INIT(initWithNormalSprite, picture(10), picture(20), picture(30), target, tap));
         },
         "ZTMenuItemSprite images 10,20,30 taps 1 blocks 0"},
        {"sprite, init, block",
         [&] {
             return ztCreate<ZTMenuItemSprite>(
                 ZT_INIT(initFromNormalSprite, picture(10), picture(20), picture(30), block));
         },
         [&] {
             // The third picture gives the 30 in the expected text; cases made without a disabled
             // image expect "-" in that place.
             return ztCreate<ZTMenuItemSprite>(
                 ZT_INIT(initWithNormalSprite, picture(10), picture(20), picture(30), block));
         },
         "ZTMenuItemSprite images 10,20,30 taps 0 blocks 1"},
        {"image", [&] { return ZTMenuItemImage::itemFromNormalImage("normal.png", "selected.png"); },
         [&] { return ZTMenuItemImage::itemWithNormalImage("normal.png", "selected.png"); },
         "ZTMenuItemImage images 10,20,- taps 0 blocks 0"},
        {"image, target",
         [&] { return ZTMenuItemImage::itemFromNormalImage("normal.png", "selected.png", target, tap); },
         [&] { return ZTMenuItemImage::itemWithNormalImage("normal.png", "selected.png", target, tap); },
         "ZTMenuItemImage images 10,20,- taps 1 blocks 0"},
        {"image, disabled, target",
         [&] {
             // The three files have the widths 10, 20 and 30, so the expected text also proves the
             // order of the names: swapping two of them would swap two numbers.
             return ZTMenuItemImage::itemFromNormalImage("normal.png", "selected.png", "disabled.png", target, tap);
         },
         [&] {
             return ZTMenuItemImage::itemWithNormalImage("normal.png", "selected.png", "disabled.png", target, tap);
         },
         "ZTMenuItemImage images 10,20,30 taps 1 blocks 0"},
        {"image, block", [&] { return ZTMenuItemImage::itemFromNormalImage("normal.png", "selected.png", block); },
         [&] { return ZTMenuItemImage::itemWithNormalImage("normal.png", "selected.png", block); },
         "ZTMenuItemImage images 10,20,- taps 0 blocks 1"},
        {"image, disabled, block",
         [&] { return ZTMenuItemImage::itemFromNormalImage("normal.png", "selected.png", "disabled.png", block); },
         [&] { return ZTMenuItemImage::itemWithNormalImage("normal.png", "selected.png", "disabled.png", block); },
         "ZTMenuItemImage images 10,20,30 taps 0 blocks 1"},
        {"image, init, target",
         [&] {
             return ztCreate<ZTMenuItemImage>(
                 ZT_INIT(initFromNormalImage, "normal.png", "selected.png", "disabled.png", target, tap));
         },
         [&] {
             // As with the font items, today's init gets the target wrapped into a block, while
             // the older one above takes target and selector as two arguments.
             return ztCreate<ZTMenuItemImage>(ZT_INIT(initWithNormalImage, "normal.png", "selected.png", "disabled.png",
                                                      ztMenuTargetBlock(target, tap)));
         },
         "ZTMenuItemImage images 10,20,30 taps 1 blocks 0"},
        {"image, init, block",
         [&] {
             // The block follows straight after the three names, in the place where the target
             // stands in the case before, so the type of that argument picks the overload.
             return ztCreate<ZTMenuItemImage>(
                 ZT_INIT(initFromNormalImage, "normal.png", "selected.png", "disabled.png", block));
         },
         [&] {
             return ztCreate<ZTMenuItemImage>(
                 ZT_INIT(initWithNormalImage, "normal.png", "selected.png", "disabled.png", block));
         },
         "ZTMenuItemImage images 10,20,30 taps 0 blocks 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Describing an item also activates it, so the older one is made, described and activated
        // before today's is made.
        const std::string older = describe(c.older());
        // The expected text is matched at the end because the font cases leave out the class name,
        // the label text and its width.
        EXPECT_THAT(older, EndsWith(c.shows));
        // Here the whole texts are compared, including the width of a font label: it varies
        // between machines but must agree for two items made on the same one.
        EXPECT_EQ(older, describe(c.today()));
    }
}

}  // namespace
