/*
 * Checks menus and their items from the finger to the action. Scripted touches, each followed by
 * at least one frame, reach a menu, which selects, unselects and activates its items; the item
 * tests also call these steps directly. The probe items of MenuTest write every call into one
 * shared log, so a comparison proves which item reacted and in what order. MenuItemTest looks at
 * what an item does itself: scale animations, state pictures, colours, the toggle's index and the
 * life of its action.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/menus/ZTMenuItemToggle.h"
#include "engine/render/sprites/ZTSprite.h"
#include "tests/engine/render/SceneFixture.h"

namespace {

using ::testing::ElementsAre;

// An item that records what the menu does to it ("A:selected").
class ProbeItem : public ZTMenuItem {
    ZT_CLASS(ProbeItem)

public:
    // The frame is given in the menu's coordinates by its corner, while a position is the item's
    // centre, hence the added half size: (-80, -20, 60, 40) puts the item at (-50, 0). The log is
    // kept by pointer and by reference, so it has to outlive the item. The name must be set before
    // the block is made, because the block copies it.
    static ProbeItem* make(std::vector<std::string>& log, std::string name, CGRect frame) {
        ProbeItem* item = ztCreate<ProbeItem>(ZT_INIT(init));
        item->log_ = &log;
        item->name_ = std::move(name);
        item->setContentSize(frame.size);
        item->setPosition(CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2));
        item->setBlock([&log, n = item->name_](ZTMenuItem*) { log.push_back(n + ":activate"); });
        return item;
    }
    // The base call keeps the item's real behaviour; the probe only adds a log entry.
    void selected() override {
        ZTMenuItem::selected();
        log_->push_back(name_ + ":selected");
    }
    void unselected() override {
        ZTMenuItem::unselected();
        log_->push_back(name_ + ":unselected");
    }

protected:
    ~ProbeItem() override = default;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// A layer behind the menus that records the touches it is given.
class BehindLayer : public ZTLayer {
    ZT_CLASS(BehindLayer)

public:
    // Returning true claims the touch. The counter therefore rises only for touches that nothing
    // in front has swallowed.
    bool ztTouchBegan(ZTTouch*, ZTEvent*) override {
        ++began;
        return true;
    }
    int began = 0;

protected:
    ~BehindLayer() override = default;
};

// A target of the target/selector form.
class TapTarget : public ZTObject {
    ZT_CLASS(TapTarget)

public:
    void tapped(ZTObject*) { ++taps; }
    int taps = 0;

protected:
    ~TapTarget() override = default;
};

class MenuTest : public SceneTest {
protected:
    // A menu of two items: A at menu position (-50, 0), B at (50, 0), 60 x 40
    // each; the menu's origin is the window's centre (160, 240).
    ZTMenu* twoItemMenu() {
        // A goes in before B, so it is the earlier child. The menu holds the items; these plain
        // pointers are for the tests, and one that removes an item sets its pointer to null.
        a_ = ProbeItem::make(log_, "A", CGRectMake(-80, -20, 60, 40));
        b_ = ProbeItem::make(log_, "B", CGRectMake(20, -20, 60, 40));
        ZTMenu* menu = ZTMenu::menuWithItems({a_, b_});
        scene_->addChild(menu);
        return menu;
    }
    // The window's centre plus the item's position: 160 - 50 = 110 for A and 160 + 50 = 210 for B.
    // kOff lies 160 points from the items' row, over neither of them.
    static constexpr CGPoint kOnA{110, 240};
    static constexpr CGPoint kOnB{210, 240};
    static constexpr CGPoint kOff{160, 400};

    std::vector<std::string> log_;
    ProbeItem* a_ = nullptr;
    ProbeItem* b_ = nullptr;
};

TEST_F(MenuTest, TouchPhasesThroughTheViewSelectAndActivate) {
    struct Step {
        enum Phase { Began, Moved, Ended, Cancelled } phase;
        CGPoint at;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> log;
    };
    // An item is unselected before it is activated, and in a slide the old item is unselected
    // before the new one is selected. Only the item under the finger at the end is activated. In
    // the last case the touch began off the items, so the menu never took it, and lifting the
    // finger over A does nothing.
    const Case cases[] = {
        {"tap on A", {{Step::Began, kOnA}, {Step::Ended, kOnA}}, {"A:selected", "A:unselected", "A:activate"}},
        {"slide from A to B",
         {{Step::Began, kOnA}, {Step::Moved, kOnB}, {Step::Ended, kOnB}},
         {"A:selected", "A:unselected", "B:selected", "B:unselected", "B:activate"}},
        {"slide off every item", {{Step::Began, kOnA}, {Step::Moved, kOff}, {Step::Ended, kOff}},
         {"A:selected", "A:unselected"}},
        {"cancelled", {{Step::Began, kOnB}, {Step::Cancelled, kOnB}}, {"B:selected", "B:unselected"}},
        {"outside every item", {{Step::Began, kOff}, {Step::Ended, kOnA}}, {}},
    };
    // One menu serves all the cases, so each has to leave it waiting and ready for the next touch.
    ZTMenu* menu = twoItemMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        for (const Step& s : c.steps) {
            switch (s.phase) {
            case Step::Began: began(1, s.at); break;
            case Step::Moved: moved(1, s.at); break;
            case Step::Ended: ended(1, s.at); break;
            case Step::Cancelled: cancelled(1, s.at); break;
            }
            stepFrames(1);
        }
        EXPECT_EQ(log_, c.log);
        EXPECT_EQ(menu->state(), kZTMenuStateWaiting);
    }
}

TEST_F(MenuTest, AClaimedTouchIsSwallowedAndOthersGoOn) {
    BehindLayer* behind = BehindLayer::node();
    behind->setTouchMode(kZTTouchesOneByOne);
    behind->setTouchEnabled(true);
    scene_->addChild(behind);
    twoItemMenu();
    // The menu claims this touch, so the layer behind gets nothing. The tap on kOff hits no item,
    // the menu lets it pass, and the layer counts it.
    tap(kOnA);
    EXPECT_EQ(behind->began, 0);
    tap(kOff);
    EXPECT_EQ(behind->began, 1);
}

TEST_F(MenuTest, HitTestSkipsHiddenAndDisabledItemsAndPrefersTheEarlierChild) {
    ZTMenu* menu = twoItemMenu();
    // C lies over A, later in the children: A wins.
    ProbeItem* c = ProbeItem::make(log_, "C", CGRectMake(-80, -20, 60, 40));
    menu->addChild(c, 5);
    tap(kOnA);
    EXPECT_THAT(log_, ElementsAre("A:selected", "A:unselected", "A:activate"));

    log_.clear();
    // The same point now goes to C: a disabled item doesn't shield the one that shares its place.
    a_->setIsEnabled(false);
    tap(kOnA);
    EXPECT_THAT(log_, ElementsAre("C:selected", "C:unselected", "C:activate"));

    log_.clear();
    // With A disabled and C hidden, no item is left at this point.
    c->setVisible(false);
    tap(kOnA);
    EXPECT_TRUE(log_.empty());

    // A hidden ancestor: nothing at all.
    ZTNode* holder = ZTNode::node();
    // Holds the menu between its two parents; otherwise taking it out of the scene could let go of
    // it.
    Ref<ZTMenu> keep(menu);
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    scene_->addChild(holder);
    // The menu and B are themselves visible and enabled here; only the parent is hidden, and that
    // has to be enough to stop the touch.
    holder->setVisible(false);
    tap(kOnB);
    EXPECT_TRUE(log_.empty());
}

TEST_F(MenuTest, ATouchBeforeAFrameSortedANewItemTestsTheItemsInTheirZOrder) {
    ZTMenu* menu = twoItemMenu();
    stepFrames(1);
    // C, added over A at a lower z, comes before A in children order. The
    // finger lands in the turn after it was added, before that turn's frame
    // sorts the menu (as in a window right after a screen changed its menu).
    menu->addChild(ProbeItem::make(log_, "C", CGRectMake(-80, -20, 60, 40)), -1);
    // No frame may be stepped between addChild and this touch. A frame would sort the children
    // first, and the test would no longer cover the unsorted menu.
    began(1, kOnA);
    stepFrames(1);
    ended(1, kOnA);
    stepFrames(1);
    EXPECT_THAT(log_, ElementsAre("C:selected", "C:unselected", "C:activate"));
}

TEST_F(MenuTest, AnAssignedPointStandsInForTheTouchUntilItHits) {
    twoItemMenu();
    // The finger lands on no item, yet B reacts, because the menu tests the assigned point instead
    // of the touch's own. The hit uses the assignment up.
    director_->setTouchAssigned(kOnB);
    tap(kOff);
    EXPECT_THAT(log_, ElementsAre("B:selected", "B:unselected", "B:activate"));
    EXPECT_FALSE(director_->assignedTouch());

    // Over no item the flag stays for the next test.
    log_.clear();
    // The reverse case: the finger is on A but the assigned point is over nothing, so A must stay
    // quiet.
    director_->setTouchAssigned(kOff);
    tap(kOnA);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(director_->assignedTouch());
}

TEST_F(MenuTest, AGoneTargetOrItemIsNeverCalled) {
    ZTMenu* menu = twoItemMenu();
    Ref<TapTarget> target = ztMake<TapTarget>();
    a_->setTarget(target.get(), ZT_SELECTOR(TapTarget, tapped));
    tap(kOnA);
    EXPECT_EQ(target->taps, 1);
    target = nullptr;  // the last reference: the target is gone
    tap(kOnA);         // the item activates silently

    // The selected item goes while the finger is down.
    log_.clear();
    began(1, kOnB);
    stepFrames(1);
    menu->removeChild(b_, true);
    // The item may be freed by now, so the pointer is cleared before anything can use it.
    b_ = nullptr;
    ended(1, kOnB);
    stepFrames(1);
    // The menu has to forget the removed item. Lifting the finger brings neither an unselect nor
    // an activation, and the menu still returns to waiting.
    EXPECT_THAT(log_, ElementsAre("B:selected"));
    EXPECT_EQ(menu->state(), kZTMenuStateWaiting);
}

TEST_F(MenuTest, ATargetOfAnotherClassIsRefused) {
    Ref<ZTNode> notATarget = ztMake<ZTNode>();
    // The class is checked when the item is made, not at the first tap. Calling tapped on an
    // object that is no TapTarget would be undefined behaviour.
    EXPECT_THROW(ZTMenuItem::itemWithTarget(notATarget.get(), ZT_SELECTOR(TapTarget, tapped)), ZTException);
}

TEST_F(MenuTest, LeavingTheSceneUnselectsAndReadiesTheMenu) {
    ZTMenu* menu = twoItemMenu();
    // Keeps the menu alive while it is out of the scene, as it is added again below.
    Ref<ZTMenu> keep(menu);
    began(1, kOnA);
    stepFrames(1);
    menu->removeFromParentAndCleanup(false);
    EXPECT_THAT(log_, ElementsAre("A:selected", "A:unselected"));
    EXPECT_EQ(menu->state(), kZTMenuStateWaiting);
    // The finger lifts only after the menu has left. The old touch is thus over before the menu
    // returns and is tapped again.
    ended(1, kOnA);
    stepFrames(1);

    scene_->addChild(menu);
    log_.clear();
    tap(kOnB);
    EXPECT_THAT(log_, ElementsAre("B:selected", "B:unselected", "B:activate"));
}

TEST_F(MenuTest, APriorityChangeDuringATouchWaitsForTheDispatchToEnd) {
    ZTMenu* menu = twoItemMenu();
    ZTTouchDispatcher* dispatcher = director_->touchDispatcher();
    int seenDuring = 0;
    a_->setBlock([&](ZTMenuItem*) {
        // The block runs while the dispatcher is still delivering the touch. The handler must
        // report the old priority here and the new one only after the tap.
        menu->setHandlerPriority(-300);
        seenDuring = dispatcher->findHandler(menu)->priority();
    });
    tap(kOnA);
    EXPECT_EQ(seenDuring, kZTMenuHandlerPriority);
    EXPECT_EQ(dispatcher->findHandler(menu)->priority(), -300);
    // Only the handler in the dispatcher changes; the menu's own touchPriority keeps its default.
    EXPECT_EQ(menu->touchPriority(), kZTMenuHandlerPriority);
}

TEST_F(MenuTest, SitsAtTheCentreOfTheWindowBelowTheStatusBar) {
    EXPECT_EQ(ZTMenu::menuWithItems({})->position(), CGPointMake(160, 240));
    platform::setStatusBarHeight(20);
    // The bar shortens the 480 points of height to 460, and half of that is 230.
    EXPECT_EQ(ZTMenu::menuWithItems({})->position(), CGPointMake(160, 230));
}

// Items of the given sizes, aligned by `align`; answers their positions.
std::vector<CGPoint> aligned(const std::vector<CGSize>& sizes, const std::function<void(ZTMenu*)>& align) {
    // The menu is never added to a scene: the alignment works from the content sizes alone. The
    // items have empty blocks, as none is activated.
    ZTMenu* menu = ZTMenu::menuWithItems({});
    std::vector<ZTMenuItem*> items;
    for (CGSize size : sizes) {
        ZTMenuItem* item = ZTMenuItem::itemWithBlock({});
        item->setContentSize(size);
        menu->addChild(item);
        items.push_back(item);
    }
    align(menu);
    std::vector<CGPoint> out;
    for (ZTMenuItem* item : items) out.push_back(item->position());
    return out;
}

TEST_F(MenuTest, AlignsItemsInLinesAndGrids) {
    struct Case {
        const char* what;
        std::vector<CGSize> sizes;
        std::function<void(ZTMenu*)> align;
        std::vector<CGPoint> positions;
    };
    // Vertically, the heights and the padding make 40 + 5 + 60 = 105, so the top is at 52.5; the
    // first centre is 52.5 - 20 = 32.5 and the second 52.5 - 45 - 30 = -22.5. Horizontally,
    // neighbouring centres are 115 + 5 = 120 apart. Three items in one row cut the 320 points into
    // four parts of 80, which gives -80, 0 and 80 about the centre. In the last case the counts
    // ask for three items where there are two, and both stay at zero.
    const Case cases[] = {
        {"vertically, padding 5",
         {CGSizeMake(50, 40), CGSizeMake(50, 60)},
         [](ZTMenu* m) { m->alignItemsVerticallyWithPadding(5); },
         {CGPointMake(0, 32.5f), CGPointMake(0, -22.5f)}},
        {"horizontally, padding 5",
         {CGSizeMake(115, 20), CGSizeMake(115, 20), CGSizeMake(115, 20)},
         [](ZTMenu* m) { m->alignItemsHorizontallyWithPadding(5); },
         {CGPointMake(-120, 0), CGPointMake(0, 0), CGPointMake(120, 0)}},
        {"one row of three in a window 320 wide",
         {CGSizeMake(20, 20), CGSizeMake(20, 20), CGSizeMake(20, 20)},
         [](ZTMenu* m) { m->alignItemsInColumns({3}); },
         {CGPointMake(-80, 0), CGPointMake(0, 0), CGPointMake(80, 0)}},
        {"two columns of one",
         {CGSizeMake(40, 20), CGSizeMake(60, 20)},
         [](ZTMenu* m) { m->alignItemsInRows({1, 1}); },
         {CGPointMake(-35, 10), CGPointMake(20, 10)}},
        {"counts that do not add up move nothing",
         {CGSizeMake(20, 20), CGSizeMake(20, 20)},
         [](ZTMenu* m) { m->alignItemsInColumns({3}); },
         {CGPointZero, CGPointZero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(aligned(c.sizes, c.align), c.positions);
    }
}

// ---- Items ------------------------------------------------------------------------------------

class MenuItemTest : public SceneTest {
protected:
    // A sprite item of a 60 x 40 picture, with useScale, in a menu at the window's centre.
    ZTMenuItemSprite* scaledItem() {
        // The item has only a normal picture, so the press shows in the scale alone. It has to be
        // in the scene, since the scale moves with the frames.
        ZTSprite* normal = ZTSprite::spriteWithTexture(nullptr);
        normal->setTextureRect(CGRectMake(0, 0, 60, 40));
        ZTMenuItemSprite* item = ZTMenuItemSprite::itemWithNormalSprite(normal, nullptr, [this](ZTMenuItem*) { ++activations_; });
        item->setUseScale(true);
        scene_->addChild(ZTMenu::menuWithItems({item}));
        return item;
    }
    // The item's scale after each of n frames.
    std::vector<float> scales(ZTMenuItem* item, int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            // The scale is read after the step, so the first entry is the value the first frame
            // leaves behind.
            stepFrames(1);
            out.push_back(item->scale());
        }
        return out;
    }
    int activations_ = 0;
};

// Compares entry by entry within 0.001 and names the first frame that is off, counting from 1.
// Lists of different length never match.
MATCHER_P(ScalesNear, expected, "") {
    if (arg.size() != expected.size()) return false;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        if (std::abs(arg[i] - expected[i]) > 1e-3f) {
            *result_listener << "frame " << i + 1 << ": " << arg[i] << " instead of " << expected[i];
            return false;
        }
    }
    return true;
}

TEST_F(MenuItemTest, UseScalePressAndReleaseFollowTheirTrajectories) {
    ZTMenuItemSprite* item = scaledItem();
    // The press: to 0.8 in 0.1 s (six frames), then it stays.
    item->selected();
    // The first frame runs the action at time 0 and so still shows 1.0. Each later one takes off
    // 0.2 / 6 = 0.0333 until the seventh reaches 0.8.
    const std::vector<float> press{1.0f, 0.96667f, 0.93333f, 0.9f, 0.86667f, 0.83333f, 0.8f, 0.8f};
    EXPECT_THAT(scales(item, 8), ScalesNear(press));
    // The release: to 1.2 in 0.08 s, back to 1.0 in the next 0.05 s (frame
    // times 0, 1/60, 2/60...; the sixth frame is already on the way back).
    item->unselected();
    // On the way up a frame adds 0.4 / 0.08 / 60 = 0.0833. The sixth frame is at 5/60 = 0.0833 s,
    // 0.0033 s past the peak, and falling at 0.2 / 0.05 = 4 per second it has lost 0.0133 of 1.2,
    // which gives 1.18667. The end at 0.13 s is passed by the ninth frame, at 8/60 s.
    const std::vector<float> release{0.8f, 0.88333f, 0.96667f, 1.05f, 1.13333f, 1.18667f, 1.12f, 1.05333f, 1.0f, 1.0f};
    EXPECT_THAT(scales(item, 10), ScalesNear(release));
}

TEST_F(MenuItemTest, ACompletedTapRestoresTheScaleAtOnce) {
    ZTMenuItemSprite* item = scaledItem();
    began(1, CGPointMake(160, 240));
    stepFrames(4);
    EXPECT_LT(item->scale(), 1.0f);
    ended(1, CGPointMake(160, 240));
    stepFrames(1);
    EXPECT_EQ(activations_, 1);
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
    // A scale of 1 could be one moment of a running bounce. No action may be left that would move
    // it again in the next frame.
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(MenuItemTest, APressDuringTheBounceAimsAtTheOriginalScale) {
    ZTMenuItemSprite* item = scaledItem();
    item->selected();
    stepFrames(8);
    item->unselected();
    stepFrames(4);  // on its way up to 1.2
    // The scale stands at about 1.05 here, the fourth value of the release. A press that took 0.8
    // of the current scale would end near 0.84 instead of 0.8.
    item->selected();
    stepFrames(12);
    EXPECT_NEAR(item->scale(), 0.8f, 1e-4f);
}

TEST_F(MenuItemTest, SpriteItemsShowTheImageOfTheirState) {
    auto picture = [] {
        ZTSprite* s = ZTSprite::spriteWithTexture(nullptr);
        s->setTextureRect(CGRectMake(0, 0, 30, 20));
        return s;
    };
    ZTSprite* normal = picture();
    ZTSprite* selected = picture();
    ZTSprite* disabled = picture();
    ZTMenuItemSprite* item = ZTMenuItemSprite::itemWithNormalSprite(normal, selected, disabled, ZTMenuItemBlock{});
    // The flags come in the order normal, selected, disabled, and just one is set in each state
    // checked below.
    auto shown = [&] { return std::vector<bool>{normal->isVisible(), selected->isVisible(), disabled->isVisible()}; };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(item->contentSize(), CGSizeMake(30, 20));
    EXPECT_EQ(item->activeArea(), CGRectMake(0, 0, 30, 20));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // The item is still selected at this point, so the disabled picture takes precedence over the
    // selected one.
    item->setIsEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    // The visibility step of unselected does not look at the enabled state.
    item->unselected();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(MenuItemTest, LabelItemsZoomAndGreyOut) {
    ZTLabelTTF* label = ZTLabelTTF::labelWithString("Start", "Helvetica", 20);
    label->setColor(ztColor3B{10, 200, 30});
    ZTMenuItemLabel* item = ZTMenuItemLabel::itemWithLabel(label, [this](ZTMenuItem*) { ++activations_; });
    scene_->addChild(ZTMenu::menuWithItems({item}));
    EXPECT_EQ(item->contentSize(), label->contentSize());
    item->selected();
    stepFrames(8);
    EXPECT_NEAR(item->scale(), 1.2f, 1e-4f);
    item->unselected();
    item->activate();
    // No frame has run since unselected(), so it is activate() that puts the scale back at once
    // instead of leaving it to the animation.
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
    EXPECT_EQ(activations_, 1);

    item->setIsEnabled(false);
    // The grey replaces the label's own colour, so the item has to remember (10, 200, 30) to give
    // it back when it is enabled again.
    EXPECT_EQ(label->color(), (ztColor3B{126, 126, 126}));
    item->activate();
    EXPECT_EQ(activations_, 1);
    item->setIsEnabled(true);
    EXPECT_EQ(label->color(), (ztColor3B{10, 200, 30}));

    // The item passes the string to its label and must take over the new size, or its touch area
    // would still fit the old text.
    item->setString("Begin the game");
    EXPECT_EQ(item->contentSize(), label->contentSize());
}

TEST_F(MenuItemTest, AToggleMovesOnBeforeItsActionRuns) {
    std::vector<std::uint32_t> seen;
    ZTArray* subItems = ZTArray::array();
    for (int i = 0; i < 3; ++i) {
        ZTMenuItem* sub = ZTMenuItem::itemWithBlock({});
        // The widths 10, 20 and 30 differ, so the toggle's content size tells which sub-item is
        // current.
        sub->setContentSize(CGSizeMake(10.0f * float(i + 1), 10));
        subItems->addObject(sub);
    }
    ZTMenuItemToggle* toggle = ZTMenuItemToggle::itemWithItems(
        subItems, [&](ZTMenuItem* sender) { seen.push_back(static_cast<ZTMenuItemToggle*>(sender)->selectedIndex()); });
    ASSERT_TRUE(toggle);
    // Starting from the last of three makes the step wrap round: after 2 comes 0. The block then
    // reads 0 and not 2, which proves that the index moved before the action ran.
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(30, 10));
    toggle->activate();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(toggle->currentItem(), subItems->objectAtIndex(0));
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(10, 10));
    EXPECT_FALSE(ZTMenuItemToggle::itemWithItems(ZTArray::array())) << "a toggle needs a sub-item";
}

TEST_F(MenuItemTest, CleanupDropsTheActionUnlessTold) {
    for (bool release : {true, false}) {
        SCOPED_TRACE(release);
        int fired = 0;
        ZTMenuItem* item = ZTMenuItem::itemWithBlock([&](ZTMenuItem*) { ++fired; });
        item->setReleaseBlockAtCleanup(release);
        scene_->addChild(item);
        // Cleanup is what drops the block. With the flag on, the activate() below finds no action
        // and nothing fires; with it off, the block survives the removal and fires once.
        item->removeFromParentAndCleanup(true);
        item->activate();
        EXPECT_EQ(fired, release ? 0 : 1);
    }
}

}  // namespace
