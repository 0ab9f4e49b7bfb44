// The trial lists against the stand-in server's fixture player: the stage
// groups of the normal, hard and tower modes with their tabs, the stages of a group
// with their drops, the row touches, a tap on a stage (the reset offer with no
// attempt left, the fight check allowed, refused, failed), the attempts reset
// through the maid, the scroll place kept for the way back, and screenshots
// of both lists on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "game/adventure/TrialLayer.h"
#include "game/adventure/TrialMenuItem.h"
#include "game/adventure/TrialSubItem.h"
#include "game/adventure/TrialSubLayer.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TipMaid.h"
#include "tests/game/adventure/TrialListTest.h"

namespace {

// Fixture of the normal, hard and tower lists. KWUC is one shared object through which the screens
// hand on the mode, the stage, its title and the list place, so the values the tests rely on are
// written afresh before each test; otherwise a result would depend on which test ran before.
class TrialTest : public TrialListTest {
protected:
    void SetUp() override {
        TrialListTest::SetUp();
        // A fatal assertion ends just the function it stands in, so a failed base setup still
        // returns here; without this check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        // Mode 0 and stage 1 come back as "type" and "stage" in the list requests, and the title
        // with its MD5 as the arguments of the card art call, so a test that leaves them alone can
        // expect exactly these values.
        state->setGameMode(0);
        state->setGameStage(1);
        state->setGameStageTitle("stage/t_1.png");
        state->setGameStageTitleMD5("md5-of-t1");
        // True makes a stage list start at its top; a test of the remembered place has to set it
        // to false itself.
        state->setResetList(true);
        state->setListOffset(CGPointZero);
    }
    void TearDown() override {
        // The maid is shared as well, and the reset offer puts her under this test's root layer.
        // She is closed and taken off that parent before the base class tears its part down, so
        // that she does not carry over into the next test.
        TipMaid::sharedTipMaid()->close();
        TipMaid::sharedTipMaid()->removeFromParentAndCleanup(false);
        TrialListTest::TearDown();
    }
};

}  // namespace

// Opens the group list once for each mode on the same shared state and follows it from the request
// through the rows to the tap. The rounds share one request log and one probe, which is why the
// newest request is read and the posted names are cleared before a tap.
TEST_F(TrialTest, EachModeListsItsOwnGroupsUnderItsLitTabAndATapOpensTheGroupsStages) {
    // litTab is the index of the lit tab, or -1 for none. stage and title belong to the last group
    // of the list, because the tap below goes to the last row.
    struct Case {
        int mode;
        Texts names;
        Texts badges;
        int litTab;
        int stage;
        std::string title;
    };
    const Case cases[] = {
        {0, {"西岐城外", "金鸡岭"}, {"TrialItemPass", "TrialItemNew"}, 0, 2, "stage/t_2.png"},
        {1, {"西岐城外·险"}, {"TrialItemNew"}, 1, 1, "stage/h_1.png"},
        // The tower reads the normal groups' names and titles, under no lit tab.
        {3, {"西岐城外", "金鸡岭"}, {"TrialItemPass", "TrialItemNew"}, -1, 2, "stage/t_2.png"},
    };
    // First index the tab, second index 0 for the unlit and 1 for the lit frame.
    const char* const tabs[][2] = {{"TrialNavNormalOff", "TrialNavNormalOn"},
                                   {"TrialNavHardOff", "TrialNavHardOn"},
                                   {"TrialNavHellOff", "TrialNavHellOn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        KWUC::sharedKWUC()->setGameMode(c.mode);
        // Set to false first, so that the true expected below can come from nothing but opening
        // the group list.
        KWUC::sharedKWUC()->setResetList(false);
        TrialLayer* screen = open<TrialLayer>();
        EXPECT_TRUE(KWUC::sharedKWUC()->resetList()) << "the next stage list starts at its top";
        const nlohmann::json sent = requestsOf("pve/list").back()["params"];
        EXPECT_EQ(sent.value("type", ""), std::to_string(c.mode));
        for (int i = 0; i < 3; ++i) {
            ZTSprite* normal = dynamic_cast<ZTSprite*>(screen->tab(i)->normalImage());
            ASSERT_NE(normal, nullptr);
            EXPECT_TRUE(shows(normal, tabs[i][i == c.litTab ? 1 : 0])) << "tab " << i;
        }

        const std::vector<TrialRow*> list = rows();
        // Fatal, since the loop below uses the row number as an index into the expected names and
        // badges.
        ASSERT_EQ(list.size(), c.names.size());
        // Two rows take 2 * 69 = 138 and one takes 69, both less than 321, so the content keeps
        // the height of the area.
        EXPECT_EQ(scroller()->scrollView()->contentSize().height, 321);
        EXPECT_FALSE(scroller()->arrowLeftMenu()->isVisible());
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(labelTexts(list[k]), Texts{c.names[k]});
            EXPECT_EQ(frameOf(list[k]->status()), c.badges[k]);
            // Rows stack downwards while y grows upwards: row 0 stands at 321 - 34 = 287, row 1 at
            // 287 - 69 = 218.
            EXPECT_EQ(list[k]->position().y, 321 - 34 - 69 * float(k));
            EXPECT_EQ(list[k]->position().x, list[k]->contentSize().width / 2 + 15) << "slid into place";
        }

        probe_->names.clear();
        tapAndSettle(centreOf(list.back()->background()));
        EXPECT_EQ(probe_->names, Texts{"TrialSubLayer"});
        EXPECT_EQ(KWUC::sharedKWUC()->gameStage(), c.stage);
        EXPECT_EQ(KWUC::sharedKWUC()->gameStageTitle(), c.title);
        // The value from SetUp has nine characters, so a length of 32, that of an MD5 written in
        // hex, shows in the first round that the tap stored a new one together with the title.
        EXPECT_EQ(KWUC::sharedKWUC()->gameStageTitleMD5().size(), 32u) << "the title's MD5 from the database";
    }

    // The tabs post the lists by mode; the tower's list, the last, lights none.
    probe_->names.clear();
    // With no tab lit, all three are found by their "Off" frames. A tap posts a name to the probe
    // and leaves this screen standing, so the next tab can be looked up on it.
    for (const char* tab : {"TrialNavNormalOff", "TrialNavHardOff", "TrialNavHellOff"})
        tapAndSettle(centreOf(nodeShowing(tab)));
    EXPECT_EQ(probe_->names, (Texts{"normalTrialLayer", "hardTrialLayer", "TrialActivityLayer"}));
    EXPECT_EQ(TrialLayer::litTab(3), -1);
    EXPECT_EQ(TrialLayer::litTab(2), 2);
    // A mode number outside the cases above falls back to the first tab; -1 is the tower's answer,
    // not the answer to an unknown mode.
    EXPECT_EQ(TrialLayer::litTab(7), 0);
}

// Checks the layout arithmetic without a screen. planList takes the row count, the pitch between
// rows and the distance of the first row from the top; the results here fit a height of max(321,
// count * pitch), with the row places listed from the top down.
TEST_F(TrialTest, ListPlansKeepTheAreaHeightForShortListsAndStackRowsFromTheTop) {
    EXPECT_EQ(trial::planList(0, 69, 34).contentHeight, 321);
    // 3 * 69 = 207 stays under 321, so the rows hang from the top of the area, starting at 321 -
    // 34 = 287, and the space below them stays empty.
    const trial::ListPlan three = trial::planList(3, TrialLayer::kRowPitch, TrialLayer::kRowTop);
    EXPECT_EQ(three.contentHeight, 321);
    EXPECT_EQ(three.rowY, (std::vector<float>{287, 218, 149}));
    // 2 * 104 = 208 is again too short to fill the area; the first row stands at 321 - 52 = 269.
    const trial::ListPlan two = trial::planList(2, TrialSubLayer::kRowPitch, TrialSubLayer::kRowTop);
    EXPECT_EQ(two.contentHeight, 321);
    EXPECT_EQ(two.rowY, (std::vector<float>{269, 165}));
    // 5 * 104 = 520 exceeds 321, so the height now follows the rows. The last one stands at 520 -
    // 52 - 4 * 104 = 52, as far from the bottom as the first is from the top.
    const trial::ListPlan five = trial::planList(5, TrialSubLayer::kRowPitch, TrialSubLayer::kRowTop);
    EXPECT_EQ(five.contentHeight, 520);
    EXPECT_EQ(five.rowY.back(), 52);
}

TEST_F(TrialTest, ARowOpensOnlyOnATapThatStaysOnItsShownPart) {
    open<TrialLayer>();
    const std::vector<TrialRow*> list = rows();
    ASSERT_EQ(list.size(), 2u);
    TrialRow* row = list[0];
    const CGPoint centre = centreOf(row->background());

    // Pressed, moved away and back, released: no tap, and the row shows its rest frame again.
    probe_->names.clear();
    began(1, centre);
    stepFrames(1);
    EXPECT_EQ(frameOf(row->background()), "TrialItemBackGroundOn");
    // The finger goes 12 up and then back to where it began. Press and release points are
    // therefore equal, so a row that compared only those two would wrongly see a tap; the move in
    // between has to be remembered.
    moved(1, CGPointMake(centre.x, centre.y + 12));
    stepFrames(1);
    EXPECT_EQ(frameOf(row->background()), "TrialItemBackGroundOn") << "pressed until the finger lifts";
    moved(1, centre);
    stepFrames(1);
    ended(1, centre);
    stepFrames(1);
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_EQ(frameOf(row->background()), "TrialItemBackGround");

    // The list scrolled so that the first row stands half above the list's window.
    VKScrollView* view = scroller()->scrollView();
    // The top edge of the list's window in world coordinates. The view's position is given in its
    // parent's space, hence the conversion through the parent.
    const CGPoint windowTop = view->parent()->convertToWorldSpace(
        CGPointMake(0, view->position().y + view->viewSize().height));
    // The row's own origin lies in its middle, so half its height has to be added to reach the
    // upper edge.
    const float rowTop = row->convertToWorldSpace(CGPointZero).y + row->contentSize().height / 2;
    // The first part of the shift brings the row's upper edge level with the window's, the further
    // half height puts the row's middle on that edge. A point a quarter of the height above the
    // middle is then hidden, and one a quarter below it is shown.
    scroller()->setContentOffsetForce(CGPointMake(0, view->contentOffset().y + (windowTop.y - rowTop) +
                                                         row->contentSize().height / 2));
    const CGPoint top = row->convertToWorldSpace(CGPointMake(0, row->contentSize().height / 4));
    // Makes sure that the point really lies outside; otherwise the silence after the tap would say
    // nothing about the clipping.
    ASSERT_GT(top.y, windowTop.y) << "the upper part is out of the window";
    tapAndSettle(CGPointMake(centre.x, top.y));
    EXPECT_TRUE(probe_->names.empty()) << "the hidden part takes no tap";
    const CGPoint low = row->convertToWorldSpace(CGPointMake(0, -row->contentSize().height / 4));
    ASSERT_LT(low.y, windowTop.y);
    // The same row does open from its shown half, so the tap above was refused for its place and
    // not because the row had stopped reacting.
    tapAndSettle(CGPointMake(centre.x, low.y));
    EXPECT_EQ(probe_->names, Texts{"TrialSubLayer"});
}

// Opens the stage list for each mode and compares the rows with the fixture: texts, places and
// drop icons. The group stays at stage 1 throughout; just the mode changes, and with it the list
// that the server returns.
TEST_F(TrialTest, StagesShowTheirFiguresAndAtMostFourKnownDropsInTheirSlots) {
    // drops holds the number of icons expected in each row. firstRowTexts follows the order of the
    // row's labels: name, drop caption, energy, attempts left.
    struct Case {
        int mode;
        Texts names;
        std::vector<std::size_t> drops;
        Texts firstRowTexts;
    };
    const Case cases[] = {
        {0,
         {"西岐城外·一", "西岐城外·二", "西岐城外·三", "西岐城外·四"},
         {4, 1, 0, 1},
         {"西岐城外·一", TrialSubItem::kDropCaption, "精力: 2", "今日剩余7次"}},
        {1,
         {"西岐城外·险一", "西岐城外·险二"},
         {2, 0},
         {"西岐城外·险一", TrialSubItem::kDropCaption, "精力: 5", "今日剩余3次"}},
        // The tower's floors carry the normal stages' names.
        {3,
         {"西岐城外·一", "西岐城外·二", "西岐城外·三"},
         {2, 1, 3},
         {"西岐城外·一", TrialSubItem::kDropCaption, "精力: 4", "今日剩余0次"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        KWUC::sharedKWUC()->setGameMode(c.mode);
        // Emptied before opening, so that exactly one art call is expected per round: the title
        // and MD5 that SetUp stored.
        screenServices_.clear();
        open<TrialSubLayer>();
        const nlohmann::json sent = requestsOf("pve/sublist").back()["params"];
        EXPECT_EQ(sent.value("stage", ""), "1");
        EXPECT_EQ(sent.value("type", ""), std::to_string(c.mode));
        EXPECT_EQ(screenServices_.callsOf("cardArt stage/"), Texts{"cardArt stage/t_1.png md5-of-t1 0"});

        const std::vector<TrialRow*> list = rows();
        ASSERT_EQ(list.size(), c.names.size());
        // Four rows give 4 * 104 = 416; three give 312 and two give 208, and both of these are
        // raised to 321.
        const float height = std::max(321.0f, 104.0f * float(list.size()));
        EXPECT_EQ(scroller()->scrollView()->contentSize().height, height);
        EXPECT_EQ(labelTexts(list[0]), c.firstRowTexts);
        for (std::size_t k = 0; k < list.size(); ++k) {
            auto* row = dynamic_cast<TrialSubItem*>(list[k]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(labelTexts(row)[0], c.names[k]);
            EXPECT_EQ(row->position().y, height - 52 - 104 * float(k));
            ASSERT_EQ(row->dropIcons().size(), c.drops[k]) << "row " << k;
            // A slot's background shows only when an icon fills it. With one drop that is slot 0
            // alone; a row without drops shows no slot at all.
            for (std::size_t i = 0; i < TrialSubItem::kDropSlots; ++i) {
                EXPECT_EQ(row->stageDropBg(i)->isVisible(), i < c.drops[k]) << "row " << k << " slot " << i;
            }
            for (std::size_t i = 0; i < row->dropIcons().size(); ++i) {
                // Icons fill the slots from the first on without gaps, so icon number and slot
                // number agree.
                EXPECT_EQ(row->dropIcons()[i]->position(), TrialSubItem::dropSlot(i));
                EXPECT_FLOAT_EQ(row->dropIcons()[i]->scale(), TrialSubItem::kDropScale);
            }
        }
    }
    // The goods drop is its goods frame alone, the card drop the card's art.
    KWUC::sharedKWUC()->setGameMode(0);
    open<TrialSubLayer>();
    // The loop left the tower mode behind, so the normal list was opened again; in it rows 1 and 3
    // have one drop each, goods in the first and a card in the second.
    auto* goods = dynamic_cast<TrialSubItem*>(rows()[1]);
    ASSERT_EQ(goods->dropIcons().size(), 1u);
    auto* goodsIcon = dynamic_cast<MiniCard*>(goods->dropIcons()[0]);
    ASSERT_NE(goodsIcon, nullptr);
    EXPECT_EQ(goodsIcon->thisCardDict(), nullptr) << "a goods frame alone, no record";
    auto* card = dynamic_cast<MiniCard*>(dynamic_cast<TrialSubItem*>(rows()[3])->dropIcons()[0]);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->thisCardDict()->value("f_icard_img", ""), "card/i_5.png");
}

// Builds a row straight from a record, without a screen or a request, because six drops are more
// than any fixture row above carries. Icons beyond the number of slots must not be created, since
// no slot place exists for them.
TEST_F(TrialTest, ADropListLongerThanTheSlotsShowsItsFirstFour) {
    nlohmann::json drops = nlohmann::json::array();
    for (int id = 1; id <= 6; ++id) drops.push_back({{"f_id", std::to_string(id)}, {"f_type", "9"}, {"f_img", "Goods_01"}});
    TrialSubItem* row = TrialSubItem::itemWithDict({{"f_name", "多掉落"}, {"f_rest_time", "1"}, {"f_drop", drops}});
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->dropIcons().size(), TrialSubItem::kDropSlots);
    for (std::size_t i = 0; i < TrialSubItem::kDropSlots; ++i) {
        EXPECT_EQ(row->dropIcons()[i]->position(), TrialSubItem::dropSlot(i));
        EXPECT_TRUE(row->stageDropBg(i)->isVisible());
    }
}

// Runs the same tap against five answers of the fight check. Allowed posts the picker's name, a
// refusal shows its "msg" as a toast, and an error reply or a lost connection raises an alert.
TEST_F(TrialTest, ATapOnAStageChecksTheFightAndOpensThePickerOnlyWhenAllowed) {
    struct Case {
        const char* what;
        nlohmann::json rule;  // the check's answer; null: the fixture's
        Texts posted;
        Texts toasts;
        Texts alerts;
    };
    // A refusal is an ordinary reply with "f_ret" equal to "0"; a reply without that key counts as
    // allowed. The error case is a failed call instead, and its text "m" reaches the player as an
    // alert.
    const Case cases[] = {
        {"allowed", nullptr, {"AssistingFriendLayer"}, {}, {}},
        {"allowed without f_ret", {{"mode", "ok"}, {"merge", {{"f_ret", nullptr}}}}, {"AssistingFriendLayer"}, {}, {}},
        {"refused", {{"mode", "ok"}, {"merge", {{"f_ret", "0"}, {"msg", "精力不足"}, {"code", "BCCE02"}}}}, {}, {"精力不足"}, {}},
        {"error reply", {{"mode", "error"}, {"m", "关卡未开放"}, {"c", "E1"}}, {}, {}, {"关卡未开放"}},
        {"dropped", {{"mode", "drop"}}, {}, {}, {GameCallOptions::kNetworkErrorText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open<TrialSubLayer>();
        KWUC* state = KWUC::sharedKWUC();
        // Both values are set to the opposite of what the tap should leave, so that a result from
        // an earlier round cannot pass for a new one.
        state->setResetList(true);
        state->setFightBG("");
        if (!c.rule.is_null()) {
            // The case is const, so the rule is copied before the path is added to it.
            nlohmann::json rule = c.rule;
            rule["path"] = TrialSubLayer::kCheckPath;
            ASSERT_TRUE(server().control(rule));
        }
        recorder_.clear();
        probe_->names.clear();
        closeToasts();
        // The log also holds the checks of earlier rounds, so the test counts from here and
        // expects one more.
        const std::size_t checks = requestsOf(TrialSubLayer::kCheckPath).size();
        tapAndSettle(centreOf(rows()[0]->background()));

        ASSERT_EQ(requestsOf(TrialSubLayer::kCheckPath).size(), checks + 1);
        const nlohmann::json check = requestsOf(TrialSubLayer::kCheckPath).back();
        EXPECT_EQ(check["params"].value("sl_id", ""), "1");
        EXPECT_EQ(check["params"].value("type", ""), "0");
        EXPECT_EQ(state->gameSubStage(), 1);
        EXPECT_EQ(state->fightBG(), "stage_bg/n001") << "stored before the check, whatever it answers";
        EXPECT_EQ(probe_->names, c.posted);
        Texts alerts;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) alerts.push_back(record.text);
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(alerts, c.alerts);
        // The flag turns false only if the picker's name was posted. After a refusal, an error or
        // a drop it stays true, and a list opened next starts at its top.
        EXPECT_EQ(state->resetList(), c.posted.empty()) << "the place is kept only on the way to the picker";
        EXPECT_EQ(rows().size(), 4u) << "the list stays";
    }
}

// Removes the screen between the request and its answer. The answer must then reach no callback of
// the removed screen, yet the loading overlay, which does not belong to that screen, still has to
// be closed.
TEST_F(TrialTest, AScreenReplacedWhileItsCheckIsInFlightIsNotCalledAndTheOverlayCloses) {
    open<TrialSubLayer>();
    recorder_.clear();
    probe_->names.clear();
    // The server holds its answer a while, so that the tap's frames cannot take it in.
    holdReplies({{"path", TrialSubLayer::kCheckPath}});
    // A plain tap, as settling here would wait for the very answer that has to stay outstanding.
    tap(centreOf(rows()[0]->background()));
    // Without a call still in flight the rest of the test would pass without testing anything.
    ASSERT_EQ(GameCall::inFlightCount(), 1u) << "the check is on its way";
    ASSERT_EQ(recorder_.recordsOf(Kind::ShowLoading).size(), 1u);
    screen_->removeFromParentAndCleanup(true);
    // Drops the fixture's own reference as well, so that it does not keep the removed screen
    // alive.
    screen_ = nullptr;
    ASSERT_TRUE(settle());
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_EQ(recorder_.recordsOf(Kind::CloseLoading).size(), 1u) << "the overlay on the root layer closes";
    EXPECT_TRUE(KWUC::sharedKWUC()->resetList()) << "the place is not kept";
}

TEST_F(TrialTest, AStageWithNoAttemptLeftOffersTheResetAndAfterItTheStageMayFight) {
    useVariants({"goods_in_stock"});
    open<TrialSubLayer>();
    // Label 3 is the attempts figure, after the name, the drop caption and the energy.
    EXPECT_EQ(labelTexts(rows()[1])[3], "今日剩余0次");

    // The server refuses the stage too: no attempt is left.
    KWUC::sharedKWUC()->setGameSubStage(2);
    bool refused = false;
    // Sent directly, since a tap on this stage never gets as far as the check. The callback writes
    // to a local variable, so the call has to be settled before the test goes on.
    GameCall::send(screen_.get(), TrialSubLayer::kCheckPath, {{"sl_id", "2"}, {"type", "0"}},
                   [&](const nlohmann::json& payload) {
                       refused = payload.value("f_ret", "") == "0" && payload.value("code", "") == "BCCE06";
                   });
    ASSERT_TRUE(settle());
    EXPECT_TRUE(refused);

    // Counted after the direct call, which would otherwise be taken for one made by the tap.
    const std::size_t checks = requestsOf(TrialSubLayer::kCheckPath).size();
    probe_->names.clear();
    tapAndSettle(centreOf(rows()[1]->background()));
    EXPECT_EQ(requestsOf(TrialSubLayer::kCheckPath).size(), checks) << "no check without attempts";
    EXPECT_EQ(KWUC::sharedKWUC()->gameSubStage(), 2);
    EXPECT_EQ(KWUC::sharedKWUC()->fightBG(), "stage_bg/n002");
    TipMaid* maid = TipMaid::sharedTipMaid();
    ASSERT_TRUE(maid->running());
    EXPECT_EQ(maid->thisSelTag(), "pveTimesReset");
    EXPECT_EQ(maid->maidSay(), TipMaid::kPveTimesResetSay);
    EXPECT_EQ(maid->parent(), root_.get());
    advance(0.5);

    ASSERT_TRUE(tapOn("使用"));
    ASSERT_TRUE(settle());
    // Two calls follow one another, the reset and then the list, so the test settles a second time
    // for the one that starts later.
    ASSERT_TRUE(settle());
    advance(0.5);
    const std::vector<nlohmann::json> resets = requestsOf("item/reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0]["params"].value("stage_id", ""), "2");
    EXPECT_EQ(resets[0]["params"].value("type", ""), "0");
    EXPECT_EQ(requestsOf("pve/sublist").size(), 2u) << "the list again after the reset";
    // The rows are fetched anew, because the second list reply has filled the list again; the
    // figure goes from 0 to 5.
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(labelTexts(rows()[1])[3], "今日剩余5次");

    tapAndSettle(centreOf(rows()[1]->background()));
    EXPECT_EQ(requestsOf(TrialSubLayer::kCheckPath).size(), checks + 1);
    EXPECT_EQ(probe_->names, Texts{"AssistingFriendLayer"});
}

// The remembered place needs two things: the flag in KWUC must still be false when the stage list
// opens, and the reply must carry "f_finish" 1. The steps leave out one of them at a time.
TEST_F(TrialTest, TheWayBackShowsTheListWhereItWasOnlyWhenTheReplyAllowsIt) {
    KWUC* state = KWUC::sharedKWUC();
    open<TrialSubLayer>();
    // Scrolled down to the last stage, which is tapped.
    scroller()->setContentOffsetForce(CGPointMake(0, 0));
    const CGPoint place = scroller()->getContentOffset();
    tapAndSettle(centreOf(rows()[3]->background()));
    ASSERT_EQ(probe_->names.back(), "AssistingFriendLayer");
    EXPECT_FALSE(state->resetList());
    EXPECT_EQ(state->listOffset(), place);

    struct Step {
        const char* what;
        int stage;
        bool viaGroupList;
        bool remembered;
    };
    const Step steps[] = {
        {"back to the same group (f_finish 1)", 1, false, true},
        {"a group whose reply has f_finish 0", 2, false, false},
        {"from the group list", 1, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Restored for every step, since opening a list can change what the step before left
        // behind.
        state->setResetList(false);
        state->setListOffset(place);
        state->setGameStage(s.stage);
        // Opening the group list sets the flag to true, and that alone discards the place, even
        // though this group's reply would allow it.
        if (s.viaGroupList) open<TrialLayer>();
        open<TrialSubLayer>();
        const CGPoint top = CGPointMake(0, scroller()->scrollView()->viewSize().height -
                                               scroller()->scrollView()->contentSize().height);
        EXPECT_EQ(scroller()->getContentOffset(), s.remembered ? place : top);
        // If both places were equal, the comparison above could not tell a kept place from a fresh
        // start.
        EXPECT_NE(place, top);
    }
}

TEST_F(TrialTest, TheReturnButtonGoesBackToTheGroupListOfTheMode) {
    open<TrialSubLayer>();
    probe_->names.clear();
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    ZTDirector::sharedDirector()->endOfEvent();
    EXPECT_EQ(probe_->names, Texts{"returnTrialLayer"});
    // The return posts a name and begins no page of its own, so the stage list remains the one
    // page recorded.
    EXPECT_EQ(pagesBegun(), Texts{"TrialSubLayer"});
}

// ---- Pictures on both phone screens -------------------------------------------------------

using TrialShotTest = TrialShots<TrialTest>;

TEST_P(TrialShotTest, BothListsAsAPlayerSeesThem) {
    open<TrialLayer>();
    // One frame is run before the checks, so that the new screen has been drawn when its picture
    // is examined.
    stepFrames(1);
    expectFrameDrawn(nodeShowing("TrialNavNormalOn"), {240, 200, 90});
    expectFrameDrawn(nodeShowing("TrialItemPass"), {90, 170, 90});
    saveShot("trial-groups");
    open<TrialSubLayer>();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("CommonReturnButtonOff"), {170, 120, 60});
    saveShot("trial-stages");
}

// A parameterised test runs only when instantiated; here it runs once for each of the two screen
// profiles.
INSTANTIATE_TEST_SUITE_P(Profiles, TrialShotTest, ::testing::Values("iphone4", "iphone5"));
