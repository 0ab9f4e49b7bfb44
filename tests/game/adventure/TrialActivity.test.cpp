// The activity lists against the stand-in server's fixture player (groups 1
// and 2 open, group 5 closed; group 1's stages with free attempts, with
// trial points, and without attempts): the group rows' looks and countdowns
// on the virtual clock, a tap on an open, a closed and a closed-looking
// group, the stage rows' variants, a tap on a stage (no attempt left, the
// fight check), the list places and the return, and screenshots of both
// screens on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/adventure/TrialActivityItem.h"
#include "game/adventure/TrialActivityLayer.h"
#include "game/adventure/TrialActivitySubItem.h"
#include "game/adventure/TrialActivitySubLayer.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TipMaid.h"
#include "tests/game/adventure/TrialListTest.h"

using nlohmann::json;

namespace {

// Fixture of the activity lists, which run as mode 2. Like the lists of the other modes they read
// and write the shared KWUC, so its values are set before each test and the mode is put back
// afterwards.
class TrialActivityTest : public TrialListTest {
protected:
    void SetUp() override {
        TrialListTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(2);
        state->setGameStage(1);
        state->setGameStageTitle("stage/a_1.png");
        state->setGameStageTitleMD5("md5-of-a1");
        // No stage of the fixture list has this number, so finding 99 after a tap proves that the
        // tap stored nothing.
        state->setGameSubStage(99);
        state->setResetList(true);
    }
    void TearDown() override {
        // KWUC outlives the test, so mode 2 must not be left in it for tests that do not set a
        // mode themselves.
        KWUC::sharedKWUC()->setGameMode(0);
        TrialListTest::TearDown();
    }

    // The list call answers with these keys over the fixture's.
    void answerListWith(const char* path, const json& merge) {
        // Has to be called before the screen opens, because the list is requested on opening. Keys
        // that are not named in merge keep the fixture's values. A failed assertion leaves this
        // helper only, not the calling test.
        ASSERT_TRUE(server().control({{"path", path}, {"mode", "ok"}, {"merge", merge}}));
    }
    // Works for group rows of the activity list alone: the cast result is used at once, and other
    // rows have no timer label.
    static std::string countdown(TrialRow* row) {
        return dynamic_cast<TrialActivityItem*>(row)->timerLabel()->text();
    }
    // The texts of the row's shown labels, each with its place.
    static std::vector<std::pair<std::string, CGPoint>> shownFigures(ZTNode* row) {
        // Goes through the row's direct children in their order, skipping icons, backgrounds and
        // hidden labels. The expected lists further down depend on that order, and not just on
        // which texts are shown.
        std::vector<std::pair<std::string, CGPoint>> out;
        for (ZTObject* child : *row->children()) {
            auto* label = dynamic_cast<ZTLabelTTF*>(child);
            if (label && label->isVisible()) out.emplace_back(label->string(), label->position());
        }
        return out;
    }
};

}  // namespace

// Follows the group list from the request to the taps. Look and behaviour are checked apart: the
// first two groups look open and open, the third is grey, answers with a toast and leaves the
// stored stage as it was.
TEST_F(TrialActivityTest, GroupsShowTheirLookAndCountdownAndOnlyAGroupWithOpenZeroRefusesATap) {
    // False beforehand, so that the true on the next lines must come from opening the screen.
    KWUC::sharedKWUC()->setResetList(false);
    TrialActivityLayer* screen = open<TrialActivityLayer>();
    EXPECT_TRUE(KWUC::sharedKWUC()->resetList()) << "the next stage list starts at its top";
    EXPECT_EQ(requestsOf(TrialActivityLayer::kListPath).back()["params"].value("type", ""), "2");
    const char* const tabs[] = {"TrialNavNormalOff", "TrialNavHardOff", "TrialNavHellOn"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shows(dynamic_cast<ZTSprite*>(screen->tab(i)->normalImage()), tabs[i])) << "tab " << i;
    }

    struct Row {
        const char* name;
        const char* background;
        const char* status;
        const char* countdown;
        ztColor3B colour;
    };
    // Hours are not turned into days: a week shows as 7 * 24 = 168 hours. The countdown's colour
    // goes with the look, one for the two open groups and another for the closed one.
    const Row expected[] = {
        {"周营试炼", "TrialItemBackGround", "TrialItemOpen", "02:00:00", {222, 3, 0}},
        {"封神台", "TrialItemBackGround", "TrialItemOpen", "168:00:00", {222, 3, 0}},
        {"碧游宫", "TrialItemBackGroundOff", "TrialItemClose", "24:00:00", {239, 180, 74}},
    };
    const std::vector<TrialRow*> list = rows();
    ASSERT_EQ(list.size(), std::size(expected));
    // Three rows take 3 * 69 = 207, less than the area's 321.
    EXPECT_EQ(scroller()->scrollView()->contentSize().height, 321);
    for (std::size_t k = 0; k < list.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        auto* row = dynamic_cast<TrialActivityItem*>(list[k]);
        ASSERT_NE(row, nullptr);
        // The name is the one text found here; the countdown sits in its own number label and is
        // read separately.
        EXPECT_EQ(labelTexts(row), Texts{expected[k].name});
        EXPECT_EQ(frameOf(row->background()), expected[k].background);
        EXPECT_EQ(frameOf(row->status()), expected[k].status);
        EXPECT_EQ(row->timerLabel()->text(), expected[k].countdown);
        const ztColor3B colour = row->timerLabel()->numberLabel()->color();
        // As arrays of int the three components are compared in one step and appear as plain
        // numbers when the test fails.
        EXPECT_EQ((std::array<int, 3>{colour.r, colour.g, colour.b}),
                  (std::array<int, 3>{expected[k].colour.r, expected[k].colour.g, expected[k].colour.b}));
        // Gives 287, 218 and 149 for the three rows.
        EXPECT_EQ(row->position().y, 321 - 34 - 69 * float(k));
        EXPECT_EQ(row->position().x, row->contentSize().width / 2 + 15) << "slid into place";
    }

    // The closed group: the toast, nothing stored, nothing posted; its background stays grey while pressed.
    KWUC* state = KWUC::sharedKWUC();
    probe_->names.clear();
    // Press and release are sent one by one, because the frame has to be looked at while the
    // finger is down; a complete tap would be over too soon.
    began(1, centreOf(list[2]->background()));
    stepFrames(1);
    EXPECT_EQ(frameOf(list[2]->background()), "TrialItemBackGroundOff");
    ended(1, centreOf(list[2]->background()));
    stepFrames(1);
    ZTDirector::sharedDirector()->endOfEvent();
    EXPECT_EQ(toasts(), Texts{TrialActivityLayer::kClosedText});
    EXPECT_TRUE(probe_->names.empty());
    // Still the value from SetUp, so the closed group's number has not been stored.
    EXPECT_EQ(state->gameStage(), 1);

    // An open group: stored, then its stages.
    closeToasts();
    // The toast of the closed group was cleared first, so the empty toast list expected below
    // speaks for this tap alone.
    tapAndSettle(centreOf(list[1]->background()));
    EXPECT_EQ(probe_->names, Texts{"TrialActivitySubLayer"});
    EXPECT_EQ(state->gameStage(), 2);
    EXPECT_EQ(state->gameStageTitle(), "stage/a_2.png");
    EXPECT_EQ(state->gameStageTitleMD5().size(), 32u) << "the title's MD5 from the database";
    EXPECT_TRUE(toasts().empty());

    probe_->names.clear();
    // The third tab is lit on this screen and is therefore found by its "On" frame. It still takes
    // a tap and posts its own list again.
    for (const char* tab : {"TrialNavNormalOff", "TrialNavHardOff", "TrialNavHellOn"}) tapAndSettle(centreOf(nodeShowing(tab)));
    EXPECT_EQ(probe_->names, (Texts{"normalTrialLayer", "hardTrialLayer", "TrialActivityLayer"}));
}

// Replaces the fixture's times with ones whose countdown is easy to follow, then moves the virtual
// clock on and reads all three rows after each move. At the end the taps show that a run-out
// countdown changes nothing about a closed group.
TEST_F(TrialActivityTest, CountdownsRunOnceASecondFromTheirTimeOrAWeekAndStopAtZero) {
    // A time of 0 stands for a whole week, 168:00:00. 3661 seconds are 3600 + 60 + 1, hence
    // 01:01:01, which makes the next second carry over into 01:01:00. The last group has a single
    // second left and must stop at zero instead of going below it.
    answerListWith(TrialActivityLayer::kListPath,
                   {{"list",
                     {{{"f_id", "1"}, {"f_open", "1"}, {"f_open_time", "0"}},
                      {{"f_id", "2"}, {"f_open", "2"}, {"f_open_time", "3661"}},
                      {{"f_id", "5"}, {"f_open", "0"}, {"f_open_time", "1"}}}}});
    open<TrialActivityLayer>();
    const std::vector<TrialRow*> list = rows();
    ASSERT_EQ(list.size(), 3u);
    // The readings are taken half a second off the ticks, so a small shift in time cannot move one
    // to the neighbouring value.
    const Texts shown[] = {
        {"168:00:00", "01:01:01", "00:00:01"},  // 0.5 s after the rows came
        {"167:59:59", "01:01:00", "00:00:00"},  // a second later
        {"167:59:57", "01:00:58", "00:00:00"},  // two more
    };
    // Each step is added to the one before: the readings come 0, 1 and 3 seconds after the first.
    // 3661 - 3 = 3658 seconds is 01:00:58, and the week has lost three seconds at 167:59:57.
    const double steps[] = {0, 1, 2};
    // Only the clock counts here: the frames go undrawn.
    director_->setDrawsFrames(false);
    for (std::size_t i = 0; i < std::size(shown); ++i) {
        advance(steps[i]);
        EXPECT_EQ((Texts{countdown(list[0]), countdown(list[1]), countdown(list[2])}), shown[i]) << "step " << i;
    }

    // "f_open" 2 looks closed, yet opens; the group whose countdown ended keeps its look and still refuses.
    EXPECT_EQ(frameOf(list[1]->background()), "TrialItemBackGroundOff");
    EXPECT_EQ(frameOf(list[1]->status()), "TrialItemClose");
    EXPECT_EQ(frameOf(list[2]->status()), "TrialItemClose");
    probe_->names.clear();
    tapAndSettle(centreOf(list[2]->background()));
    EXPECT_EQ(toasts(), Texts{TrialActivityLayer::kClosedText});
    EXPECT_TRUE(probe_->names.empty());
    tapAndSettle(centreOf(list[1]->background()));
    EXPECT_EQ(probe_->names, Texts{"TrialActivitySubLayer"});
    EXPECT_EQ(KWUC::sharedKWUC()->gameStage(), 2);
}

TEST_F(TrialActivityTest, AnEmptyGroupListShowsNoRowsAndTheAreaHeight) {
    // An explicit empty array, so that the reply still has a list and merely no groups in it.
    answerListWith(TrialActivityLayer::kListPath, {{"list", json::array()}});
    open<TrialActivityLayer>();
    EXPECT_TRUE(rows().empty());
    // The same height that planList gives for zero rows.
    EXPECT_EQ(scroller()->scrollView()->contentSize().height, 321);
}

// Builds rows from bare records and checks which figures each variant shows and where. Free
// attempts win over trial points, and the plain figures appear when neither is set.
TEST_F(TrialActivityTest, StageRowsShowTheLevelWithFreeAttemptsOrTrialPointsOrThePlainFigures) {
    using Figures = std::vector<std::pair<std::string, CGPoint>>;
    // The three text lines at the right of the row, 12 apart.
    const CGPoint top = CGPointMake(48, -0.5f), middle = CGPointMake(48, -12.5f), bottom = CGPointMake(48, -24.5f);
    struct Case {
        const char* what;
        json record;
        TrialActivitySubItem::Variant variant;
        Figures figures;  // after the name and the drop caption
        bool icon;
    };
    const json base = {{"f_name", "试炼"}, {"f_need_level", "12"}, {"f_need_energy", "3"}, {"f_rest_time", "4"}};
    // Copies the base record and overwrites or adds the given keys, so that no case can affect
    // another.
    auto with = [&](json more) {
        json record = base;
        record.update(more);
        return record;
    };
    // The figures stand in child order, not from top to bottom. The level takes the middle line
    // when free attempts replace the energy, and moves to the top once the energy needs the
    // middle. The third case has both values, 1 free attempt and 30 points, and comes out like the
    // first: no points, no icon.
    const Case cases[] = {
        {"free attempts", with({{"f_free_time", "2"}, {"f_need_pve_score", "0"}}),
         TrialActivitySubItem::Variant::FreeAttempts, {{"需要等级: 12", middle}, {"今日免费2次", bottom}}, false},
        {"trial points", with({{"f_free_time", "0"}, {"f_need_pve_score", "30"}}),
         TrialActivitySubItem::Variant::TrialPoints, {{"精力: 3", middle}, {"需要等级: 12", top}, {": 30", bottom}}, true},
        {"both: free attempts only", with({{"f_free_time", "1"}, {"f_need_pve_score", "30"}}),
         TrialActivitySubItem::Variant::FreeAttempts, {{"需要等级: 12", middle}, {"今日免费1次", bottom}}, false},
        {"neither", with({{"f_free_time", "0"}, {"f_need_pve_score", "0"}}), TrialActivitySubItem::Variant::Plain,
         {{"精力: 3", middle}, {"今日剩余4次", bottom}, {"需要等级: 12", top}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is in no list that could own it, so the Ref holds it for the length of the
        // round.
        Ref<TrialActivitySubItem> row(TrialActivitySubItem::itemWithDict(c.record, nullptr));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->variant(), c.variant);
        Figures figures = shownFigures(row.get());
        // Fatal, because the first two entries are read and then erased; with fewer the iterators
        // would run past the end.
        ASSERT_GE(figures.size(), 2u);
        EXPECT_EQ(figures[0].first, "试炼");
        EXPECT_EQ(figures[1].first, TrialSubItem::kDropCaption);
        figures.erase(figures.begin(), figures.begin() + 2);
        EXPECT_EQ(figures, c.figures);
        // The icon is created for the trial points variant alone and is null in the other three
        // cases.
        EXPECT_EQ(row->pveScoreIcon() != nullptr, c.icon);
        if (c.icon) {
            EXPECT_TRUE(shows(row->pveScoreIcon(), "XianYuan"));
            // On the bottom line, at the same height as the ": 30" it goes with.
            EXPECT_EQ(row->pveScoreIcon()->position(), CGPointMake(71, -24.5f));
            EXPECT_FLOAT_EQ(row->pveScoreIcon()->scale(), 0.6f);
        }
        // A record without that key counts as not finished.
        EXPECT_EQ(frameOf(row->status()), "TrialItemNew") << "activity stages carry no f_finished";
    }
}

// Compares two taps in one list. The third stage has no attempt left and is turned down on the
// spot; the first goes through the same fight check as the other modes, with "type" 2.
TEST_F(TrialActivityTest, AStageWithoutAttemptsRefusesAtOnceAndAnotherGoesThroughTheCheckToThePicker) {
    open<TrialActivitySubLayer>();
    const json sent = requestsOf(TrialActivitySubLayer::kListPath).back()["params"];
    EXPECT_EQ(sent.value("stage", ""), "1");
    EXPECT_EQ(sent.value("type", ""), "2");
    EXPECT_EQ(screenServices_.callsOf("cardArt stage/"), Texts{"cardArt stage/a_1.png md5-of-a1 0"});
    const std::vector<TrialRow*> list = rows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(labelTexts(list[2])[0], "周营试炼·三");
    EXPECT_EQ(dynamic_cast<TrialSubItem*>(list[0])->dropIcons().size(), 2u);

    // The server refuses the stage without attempts too: the check of mode 2 reads the activity stages.
    bool refused = false;
    // Sent directly, because the screen itself stops such a stage before the check. The callback
    // writes to a local variable, so the call is settled before that variable is read.
    GameCall::send(screen_.get(), TrialSubLayer::kCheckPath, {{"sl_id", "3"}, {"type", "2"}},
                   [&](const json& payload) { refused = payload.value("code", "") == "BCCE06"; });
    ASSERT_TRUE(settle());
    EXPECT_TRUE(refused);

    KWUC* state = KWUC::sharedKWUC();
    // Cleared together with the probe and the recorder, so that whatever is found after the tap
    // was put there by the tap.
    state->setFightBG("");
    probe_->names.clear();
    recorder_.clear();
    // Counted after the direct call, so that it is not charged to the tap.
    const std::size_t checks = requestsOf(TrialSubLayer::kCheckPath).size();
    tapAndSettle(centreOf(list[2]->background()));
    EXPECT_EQ(toasts(), Texts{TrialActivitySubLayer::kNoAttemptsText});
    EXPECT_EQ(requestsOf(TrialSubLayer::kCheckPath).size(), checks) << "no check without attempts";
    EXPECT_EQ(state->gameSubStage(), 99) << "nothing stored";
    EXPECT_EQ(state->fightBG(), "");
    // Here the two kinds of stage list differ: a normal stage without attempts brings up the maid
    // with the reset offer, an activity stage gives just a toast.
    EXPECT_FALSE(TipMaid::sharedTipMaid()->running()) << "no reset offer";
    EXPECT_TRUE(probe_->names.empty());

    closeToasts();
    tapAndSettle(centreOf(list[0]->background()));
    ASSERT_EQ(requestsOf(TrialSubLayer::kCheckPath).size(), checks + 1);
    const json check = requestsOf(TrialSubLayer::kCheckPath).back()["params"];
    EXPECT_EQ(check.value("sl_id", ""), "1");
    EXPECT_EQ(check.value("type", ""), "2");
    EXPECT_EQ(state->gameSubStage(), 1);
    EXPECT_EQ(state->fightBG(), "stage_bg/a001");
    const auto overlays = recorder_.recordsOf(Kind::ShowLoading);
    // The recorder was cleared before the first tap and that tap sent nothing, so the one overlay
    // belongs to this check.
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_TRUE(overlays[0].animated) << "the animated wait overlay";
    EXPECT_EQ(probe_->names, Texts{"AssistingFriendLayer"});
    EXPECT_FALSE(state->resetList()) << "the place is kept for the way back";
}

// Gives the list everything that lets a normal stage list return to its remembered place, a false
// flag and "f_finish" 1, and expects it to start at the top all the same.
TEST_F(TrialActivityTest, AOneStageListStartsAtItsTopAndTheReturnGoesToTheGroups) {
    answerListWith(TrialActivitySubLayer::kListPath,
                   {{"f_finish", 1},
                    {"list", {{{"f_id", "4"}, {"f_rest_time", "2"}, {"f_need_level", "20"}, {"f_drop", json::array()}}}}});
    KWUC* state = KWUC::sharedKWUC();
    state->setResetList(false);
    state->setListOffset(CGPointMake(0, -40));
    open<TrialActivitySubLayer>();
    const std::vector<TrialRow*> list = rows();
    ASSERT_EQ(list.size(), 1u);
    // The reply carried no name for this stage, just its "f_id", so the name shown must have been
    // looked up by that number.
    EXPECT_EQ(labelTexts(list[0])[0], "封神台·一");
    EXPECT_EQ(scroller()->scrollView()->contentSize().height, 321);
    // One row of pitch 104 leaves the height at 321, so the row stands at 321 - 52 = 269.
    EXPECT_EQ(list[0]->position().y, 269);
    const CGPoint top = CGPointMake(0, scroller()->scrollView()->viewSize().height - 321);
    EXPECT_EQ(scroller()->getContentOffset(), top) << "never the remembered place";

    probe_->names.clear();
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    ZTDirector::sharedDirector()->endOfEvent();
    EXPECT_EQ(probe_->names, Texts{"TrialActivityLayer"});
    // The return posts the group list's name without beginning a page, so this screen's page stays
    // the only one recorded.
    EXPECT_EQ(pagesBegun(), Texts{"TrialActivitySubLayer"});
}

// ---- Pictures on both phone screens -------------------------------------------------------

using TrialActivityShotTest = TrialShots<TrialActivityTest>;

TEST_P(TrialActivityShotTest, BothListsAsAPlayerSeesThem) {
    open<TrialActivityLayer>();
    // A frame is run first, so that the rows and tabs have been drawn when the picture is checked
    // and saved.
    stepFrames(1);
    expectFrameDrawn(nodeShowing("TrialNavHellOn"), {220, 120, 120});
    expectFrameDrawn(nodeShowing("TrialItemClose"), {120, 120, 130});
    saveShot("activity-groups");
    open<TrialActivitySubLayer>();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("CommonReturnButtonOff"), {170, 120, 60});
    saveShot("activity-stages");
}

// Without this line the parameterised test would not run; with it there is one run, and one pair
// of pictures, for each profile.
INSTANTIATE_TEST_SUITE_P(Profiles, TrialActivityShotTest, ::testing::Values("iphone4", "iphone5"));
