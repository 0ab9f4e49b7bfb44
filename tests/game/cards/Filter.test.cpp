// The sort pop-up: each button's label for the bar and code for the list
// screen, the time and orange buttons by type, moving between bars, touches
// outside its buttons swallowed, a bar or screen that does not listen, and
// screenshots of both types on both screens.

#include "game/cards/Filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

// The tab bar: records the labels it is told.
class SortBar : public ZTLayer, public FilterSelectedListener {
    // The two interfaces make this one object both the node the pop-up is added to and the
    // listener that hears the label.
    ZT_CLASS(SortBar)

public:
    // Appends without dropping repeats, so a listener told twice fails the comparison with a
    // one-entry vector.
    void filterSelected(const std::string& label) override { labels.push_back(label); }
    std::vector<std::string> labels;

protected:
    ~SortBar() override = default;
};

// The list screen: records the codes it is told.
class SortedList : public ZTObject, public FilterLoadCommander {
    ZT_CLASS(SortedList)

public:
    bool init() { return true; }
    void filterLoad(const std::string& code) override { codes.push_back(code); }
    std::vector<std::string> codes;

protected:
    ~SortedList() override = default;
};

// The pop-up is one shared instance that outlives each test, so the fixture owns only what
// surrounds it: a touch counter, a bar and a list, each held by a Ref.
class FilterTest : public ScreenTest {
protected:
    FilterTest() { options_.server = false; }

    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so this check keeps
        // the lines below from using a scene that was not set up.
        if (HasFatalFailure()) return;
        under_ = TouchCounter::layer();
        scene_->addChild(under_.get());
        bar_ = SortBar::layer();
        scene_->addChild(bar_.get());
        list_ = ztMake<SortedList>();
        stepFrames(1);
    }
    void TearDown() override {
        // Closed first, while its bar is still in the scene; the shared instance would otherwise
        // carry its open state into the next test.
        filter()->close();
        bar_->removeFromParentAndCleanup(true);
        under_->removeFromParentAndCleanup(true);
        ScreenTest::TearDown();
    }

    static Filter* filter() { return Filter::sharedFilter(); }
    // The bar's sort button: show, then the commander.
    void open(ZTNode* on, int type) {
        filter()->show(on, type);
        filter()->setParentCommander(list_.get());
        stepFrames(1);
    }

    Ref<TouchCounter> under_;
    Ref<SortBar> bar_;
    Ref<SortedList> list_;
};

}  // namespace

TEST_F(FilterTest, EachButtonTellsTheBarItsLabelAndTheListItsCode) {
    struct Case {
        int type;
        const char* frame;
        const char* label;
        const char* code;
    };
    // Code "5" stands for 时间 under type 0 and for 橙色 under type 1, so the code alone does not tell
    // the two sorts apart; the label does.
    const Case cases[] = {
        {0, "FilterDefaultOff", "默认", "0"}, {0, "FilterWhiteOff", "白色", "1"}, {0, "FilterGreenOff", "绿色", "2"},
        {0, "FilterBlueOff", "蓝色", "3"},    {0, "FilterPurpleOff", "紫色", "4"}, {0, "FilterTimeOff", "时间", "5"},
        {1, "FilterOrangeOff", "橙色", "5"},  {1, "FilterWhiteOff", "白色", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Both records are emptied so that the comparisons below see this case's calls alone.
        bar_->labels.clear();
        list_->codes.clear();
        open(bar_.get(), c.type);
        ASSERT_TRUE(filter()->running());
        ASSERT_TRUE(tapOn(c.frame));
        // Comparing whole vectors checks the count as well as the value: one choice makes exactly
        // one call to the bar and one to the list.
        EXPECT_EQ(bar_->labels, (std::vector<std::string>{c.label}));
        EXPECT_EQ(list_->codes, (std::vector<std::string>{c.code}));
        EXPECT_FALSE(filter()->running());
        // Closing takes the pop-up off its bar, it does not just hide it; the next case has to
        // show it again.
        EXPECT_EQ(filter()->parent(), nullptr);
        EXPECT_EQ(under_->touches, 0) << "the tap reached nothing under the pop-up";
    }
}

TEST_F(FilterTest, TheTypeChoosesTimeOrOrangeAndTheTitleStands) {
    open(bar_.get(), 0);
    EXPECT_NE(nodeShowing("FilterTimeOff"), nullptr);
    EXPECT_EQ(nodeShowing("FilterOrangeOff"), nullptr);
    EXPECT_NE(nodeWithText(Filter::kTitle), nullptr);
    // Opened again without a close in between, so changing the type must also take away the button
    // of the former type.
    open(bar_.get(), 1);
    EXPECT_EQ(nodeShowing("FilterTimeOff"), nullptr);
    EXPECT_NE(nodeShowing("FilterOrangeOff"), nullptr);
    EXPECT_EQ(filter()->callType(), 1);
    EXPECT_EQ(filter()->zOrder(), Filter::kZOrder);
}

TEST_F(FilterTest, OpeningOnAnotherBarMovesTheOneInstance) {
    Ref<SortBar> other = SortBar::layer();
    scene_->addChild(other.get());
    open(bar_.get(), 0);
    open(other.get(), 0);
    EXPECT_EQ(filter()->parent(), other.get());
    // The second open moved the instance, so the bar it left has no copy that could still take a
    // tap.
    EXPECT_EQ(findAll<Filter>().size(), 1u);
    ASSERT_TRUE(tapOn("FilterGreenOff"));
    EXPECT_TRUE(bar_->labels.empty());
    EXPECT_EQ(other->labels, (std::vector<std::string>{"绿色"}));
    // TearDown knows only the fixture's own nodes, so a bar made inside a test is taken out here.
    other->removeFromParentAndCleanup(true);
}

TEST_F(FilterTest, TouchesOutsideItsButtonsAreSwallowedAndItStaysOpen) {
    open(bar_.get(), 0);
    tap(CGPointMake(10, 10));
    tap(centre());
    EXPECT_EQ(under_->touches, 0);
    EXPECT_TRUE(filter()->running());
    EXPECT_TRUE(list_->codes.empty());
    // Taken down, it lets touches through again.
    filter()->close();
    stepFrames(1);
    tap(CGPointMake(10, 10));
    // The same point that counted nothing while the pop-up was open now counts one, which shows
    // that the zero above came from swallowing and not from a deaf counter.
    EXPECT_EQ(under_->touches, 1);
}

TEST_F(FilterTest, ABarOrScreenThatDoesNotListenIsSkipped) {
    Ref<ZTLayer> plain = ZTLayer::node();
    scene_->addChild(plain.get());
    filter()->show(plain.get(), 0);
    // Neither side can hear the choice here: a plain layer is no FilterSelectedListener, and there
    // is no commander at all.
    filter()->setParentCommander(nullptr);
    stepFrames(1);
    ASSERT_TRUE(tapOn("FilterBlueOff"));
    EXPECT_FALSE(filter()->running());

    // The screen went while the pop-up was open: the choice only closes it.
    open(bar_.get(), 0);
    // Drops the fixture's reference to the list after it was set as commander; the label must
    // still reach the bar.
    list_ = nullptr;
    ASSERT_TRUE(tapOn("FilterBlueOff"));
    EXPECT_EQ(bar_->labels, (std::vector<std::string>{"蓝色"}));
    EXPECT_FALSE(filter()->running());
    plain->removeFromParentAndCleanup(true);
}

TEST_F(FilterTest, LeavingTheStageClosesIt) {
    open(bar_.get(), 0);
    bar_->removeFromParentAndCleanup(true);
    EXPECT_FALSE(filter()->running());
    // The Ref kept the bar alive through its removal, so the same node can return to the scene and
    // take the pop-up again.
    scene_->addChild(bar_.get());
    open(bar_.get(), 1);
    EXPECT_TRUE(filter()->running());
    EXPECT_EQ(filter()->parent(), bar_.get());
}

class FilterScreensTest : public FilterTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The test parameter is the profile key itself, so each name given to the suite below runs the
    // case on that screen.
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(FilterScreensTest, BothTypes) {
    for (int type : {0, 1}) {
        open(bar_.get(), type);
        stepFrames(1);
        saveShot(std::string("filter-type") + std::to_string(type));
        expectFrameDrawn(nodeShowing("AlertBorder"), {236, 214, 170}, 0.03f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, FilterScreensTest, ::testing::Values("iphone4", "iphone5"));
