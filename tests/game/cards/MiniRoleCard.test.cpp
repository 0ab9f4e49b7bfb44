// The mini-card grid picker: camp mode over nine album cards (the grid of 4,
// 4 and 1 from the bottom, the content height, a mark that moves and clears,
// the record handed over), reincarnation mode against the stand-in server
// (the fixture player's twelve cards, eight a page: the cap of five with its
// toast, the choice kept across pages and handed over in the order chosen),
// the information panel while a card is held, the toasts of an empty
// confirm, the cancel, and touches outside the panel swallowed; screenshots
// of both modes on both phone screens.

#include "game/cards/MiniRoleCard.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/Filter.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using nlohmann::json;

// The screen that opened the picker: writes down what it is told.
class Caller : public ZTLayer, public MiniRoleCardCommander {
    ZT_CLASS(Caller)

public:
    // Camp mode reports here with a single record. The push stores a copy, so the test can still
    // read it after the confirm has closed the picker.
    void mRCClick(const json& record) override { records.push_back(record); }
    // Reincarnation mode reports here with the card views. Their ids are read out during the call
    // and kept as plain strings in the order received, so later checks do not depend on the views
    // or on the picker's list, which is empty after a confirm.
    void mRCClick(const std::vector<Ref<MiniCard>>& chosen) override {
        std::vector<std::string> ids;
        for (const Ref<MiniCard>& view : chosen) {
            ids.push_back(ztJsonString(ztJsonMember(*view->thisCardDict(), "f_player_card_id")));
        }
        handed.push_back(ids);
    }
    // The pointer is kept only to be compared with the shared picker; the tests never follow it.
    void mRCClose(MiniRoleCard* picker) override { closes.push_back(picker); }

    std::vector<json> records;
    std::vector<std::vector<std::string>> handed;
    std::vector<MiniRoleCard*> closes;

protected:
    // Protected, so that a Caller cannot be deleted directly or put on the stack by a test; its
    // lifetime goes through Ref.
    ~Caller() override = default;
};

// Camp 1's five-star cards of the album: four of the packaged ones and five
// more made from the first, nine in all.
std::string nineCampCards() {
    // The temporary table holds a copy of card 201 with the same columns in the same order as
    // t_card, which is what lets SELECT * be inserted back.
    std::string sql = "CREATE TEMP TABLE extra AS SELECT * FROM t_card WHERE f_id=201;\n";
    for (int id = 211; id <= 215; ++id) {
        // The copy is renumbered before each insert, so the new rows differ from card 201 only in
        // f_id: it becomes 211 and is inserted, then 212, and so on up to 215.
        sql += "UPDATE extra SET f_id=" + std::to_string(id) + ";\nINSERT INTO t_card SELECT * FROM extra;\n";
    }
    // The album is emptied first, so that these nine rows alone decide what camp mode lists.
    sql += "DELETE FROM t_hero_album;\nINSERT INTO t_hero_album (f_id, f_card_id, f_job) VALUES ";
    const int cards[] = {201, 202, 203, 204, 211, 212, 213, 214, 215};
    for (int i = 0; i < 9; ++i) {
        // The first row opens without a comma and the later ones with it, giving "(1, 201, 1), (2,
        // 202, 1)" and so on to "(9, 215, 1)".
        sql += (i ? ", (" : "(") + std::to_string(i + 1) + ", " + std::to_string(cards[i]) + ", 1)";
    }
    return sql + ";\n";
}

// Reads an id from the record the view itself carries, as text. The camp layout test asks for
// "f_system_card_id", the reincarnation tests for "f_player_card_id".
std::string idOf(const MiniCard* view, const char* key) {
    return ztJsonString(ztJsonMember(*view->thisCardDict(), key));
}

// The parameter is the key of the phone profile. Tests written on this class run once for each
// profile; those on MiniRoleCardPhone below run on one.
class MiniRoleCardTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    MiniRoleCardTest() {
        // gtest constructs the fixture before it calls SetUp, so both options are in place when
        // the screen is built. The toast and loading checks read the recorder, and the caller is
        // hung under root_.
        options_.recordOverlays = true;
        options_.rootLayer = true;
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function. Without this
        // check the lines below would go on with a screen that was not fully set up.
        if (HasFatalFailure()) return;
        // The album and the camp have to be in place before a test opens the picker, because camp
        // mode fills its grid from them during the opening.
        writeGameDatabase(nineCampCards());
        KWUC::sharedKWUC()->setUserCamp(1);
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Common_Sheet.plist");
        // The fixture holds its own reference besides the parent's, so the caller's notes stay
        // readable after a test takes it off the stage.
        caller_ = Caller::node();
        root_->addChild(caller_.get());
    }
    void TearDown() override {
        // The filter and the picker are shared objects that outlive a test. They are closed while
        // the caller still exists and before the base class takes the screen down, so that the
        // next test starts from a closed picker.
        Filter::sharedFilter()->close();
        picker()->close();
        caller_ = nullptr;
        ScreenTest::TearDown();
    }
    static MiniRoleCard* picker() { return MiniRoleCard::sharedMiniRoleCard(); }

    // Opens the picker over the caller as the calling screens do: at the centre, z order 20.
    void openCamp() {
        // The caller is passed twice because it plays two parts: the layer that becomes the
        // picker's parent, and the commander that hears the choice.
        picker()->loadWithCamp(caller_.get(), caller_.get());
        place();
    }
    void openReborn() {
        picker()->loadWithReborn(caller_.get(), caller_.get());
        place();
        // The list comes from the server, so the cards exist only once the reply is in; camp mode
        // needs no such wait. A failed assertion here leaves this helper only, not the test that
        // called it.
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    void place() {
        picker()->setPosition(centre());
        picker()->setZOrder(20);
        stepFrames(1);
    }
    // Searches only the page now loaded: "10000509" is found after the turn to page 2 and not
    // before.
    MiniCard* card(const std::string& playerCardId) const {
        for (const Ref<MiniCard>& view : picker()->itemList()) {
            if (idOf(view.get(), "f_player_card_id") == playerCardId) return view.get();
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // the null goes back to the test.
        ADD_FAILURE() << "no card " << playerCardId;
        return nullptr;
    }
    // Lists the marked cards of the current page in grid order. This is not the whole choice,
    // which may also hold cards of another page.
    std::vector<std::string> marked() const {
        std::vector<std::string> ids;
        for (const Ref<MiniCard>& view : picker()->itemList()) {
            if (view->isSelected()) ids.push_back(idOf(view.get(), "f_player_card_id"));
        }
        return ids;
    }
    // The text reads chosen/cap, and the cap is 1 in camp mode and 5 in reincarnation mode.
    std::string chosenCount() const { return picker()->selectedLabel()->string(); }
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Toast)) texts.push_back(record.text);
        return texts;
    }
    // A card of the grid whose picture's centre the grid shows.
    MiniCard* shownCard() const {
        VKScrollView* grid = ScrollMan::sharedScrollMan()->scrollView();
        // The tests that send real touches need a card inside the visible window. The picture's
        // centre is turned into the grid's own coordinates and must lie strictly between 0 and the
        // view size on both axes; a card scrolled out fails this.
        const CGSize size = grid->viewSize();
        for (const Ref<MiniCard>& view : picker()->itemList()) {
            const CGPoint p = grid->convertToNodeSpace(centreOf(view->cardBg()));
            if (p.x > 0 && p.y > 0 && p.x < size.width && p.y < size.height) return view.get();
        }
        ADD_FAILURE() << "the grid shows no card";
        return nullptr;
    }

    Ref<Caller> caller_;
};

INSTANTIATE_TEST_SUITE_P(Screens, MiniRoleCardTest, testing::Values("iphone4", "iphone5"));

class MiniRoleCardPhone : public MiniRoleCardTest {};
INSTANTIATE_TEST_SUITE_P(Phone, MiniRoleCardPhone, testing::Values("iphone4"));

TEST_P(MiniRoleCardPhone, CampModeLaysNineCardsInRowsOfFourFromTheBottom) {
    openCamp();
    ASSERT_TRUE(picker()->running());
    EXPECT_EQ(picker()->parent(), caller_.get());
    EXPECT_EQ(picker()->callType(), MiniRoleCard::kCampMode);
    const auto& views = picker()->itemList();
    ASSERT_EQ(views.size(), 9u);
    std::vector<std::string> ids;
    for (const Ref<MiniCard>& view : views) ids.push_back(idOf(view.get(), "f_system_card_id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"201", "202", "203", "204", "211", "212", "213", "214", "215"}));

    // Whole numbers, because the expected places below are worked out in int arithmetic, where h /
    // 2 drops the half.
    const int w = int(views[0]->contentSize().width);
    const int h = int(views[0]->contentSize().height);
    // Rows 0, 1 and 2 hold 4, 4 and 1 cards; row 0 is the lowest, the first card on its left.
    const int rows[] = {0, 0, 0, 0, 1, 1, 1, 1, 2};
    // Card 5 is in column 1 of row 1. If a card measured 50 by 61, it would stand at x = 62 and y
    // = 30 + 73 + 3 = 106.
    const int cols[] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[std::size_t(i)]->position(),
                  CGPointMake(float((w + 12) * cols[i]), float(h / 2 + (h + 12) * rows[i] + 3)));
        EXPECT_TRUE(views[std::size_t(i)]->bgMaskSprite());
        EXPECT_EQ(views[std::size_t(i)]->parentLayer(), picker());
    }
    EXPECT_LT(views[0]->position().y, views[4]->position().y);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_EQ(scroller->parent(), picker());
    EXPECT_EQ(scroller->position(), CGPointMake(-123, -86));
    // Three rows, the last one counted in full although it holds a single card: a card height of
    // 61 would give 3 * 73 + 1 = 220.
    EXPECT_FLOAT_EQ(scroller->scrollView()->contentSize().height, float(3 * (h + 12) + 1));
    EXPECT_FLOAT_EQ(scroller->scrollView()->contentSize().width, float(49 + 4 * w));

    // The panel of camp mode.
    EXPECT_TRUE(nodeShowing("MRCCallingTitle"));
    EXPECT_EQ(chosenCount(), "已选择: 0/1");
    EXPECT_FALSE(picker()->pageLabel()->isVisible());
    EXPECT_FALSE(picker()->orderLabel()->isVisible());
    EXPECT_FALSE(picker()->orderButton()->isVisible());
    EXPECT_EQ(picker()->cancelButton()->position(), CGPointMake(-15, -118));
    EXPECT_EQ(picker()->confirmButton()->position(), CGPointMake(60, -118));
    EXPECT_EQ(picker()->confirmButton()->touchPriority(), MiniRoleCard::kTouchPriority);
}

TEST_P(MiniRoleCardPhone, CampModeMovesTheMarkClearsItAndHandsTheRecordOver) {
    openCamp();
    // This is a reference to the picker's own list, so it is used only up to the confirm that
    // closes the picker.
    const auto& views = picker()->itemList();
    MiniCard* first = views[0].get();
    MiniCard* second = views[5].get();

    // Calls the picker's click handler directly, so the card need not be in the visible part of
    // the grid.
    picker()->miniCardClick(first);
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(chosenCount(), "已选择: 1/1");
    picker()->miniCardClick(second);
    EXPECT_FALSE(first->isSelected()) << "the mark moves";
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(chosenCount(), "已选择: 1/1");
    picker()->miniCardClick(second);
    EXPECT_FALSE(second->isSelected()) << "a tap on the marked card clears it";
    EXPECT_EQ(chosenCount(), "已选择: 0/1");

    // Confirm with nothing chosen: the toast, and the picker stays.
    ASSERT_TRUE(tapOn("ConfirmButtonOff"));
    // The comparison covers every toast recorded in this test so far, so it also shows that moving
    // and clearing the mark raised none.
    EXPECT_EQ(toasts(), std::vector<std::string>{"请至少选择一位将星"});
    EXPECT_TRUE(picker()->running());
    EXPECT_TRUE(caller_->records.empty());

    picker()->miniCardClick(views[2].get());
    ASSERT_TRUE(tapOn("ConfirmButtonOff"));
    ASSERT_EQ(caller_->records.size(), 1u);
    EXPECT_EQ(ztJsonString(ztJsonMember(caller_->records[0], "f_system_card_id")), "203");
    EXPECT_FALSE(picker()->running());
    EXPECT_EQ(picker()->parent(), nullptr);
    EXPECT_TRUE(picker()->selectedList().empty());
    // A confirm is reported through mRCClick alone; mRCClose belongs to the cancel button.
    EXPECT_TRUE(caller_->closes.empty());

    // Cancel: the caller hears it and the picker closes.
    openCamp();
    ASSERT_TRUE(tapOn("CancelButtonOff"));
    EXPECT_EQ(caller_->closes, std::vector<MiniRoleCard*>{picker()});
    EXPECT_FALSE(picker()->running());
}

TEST_P(MiniRoleCardPhone, RebornModeChoosesUpToFiveAcrossPagesAndHandsThemOverInOrder) {
    openReborn();
    const std::vector<json> sent = requestsOf("list/rebornList");
    ASSERT_EQ(sent.size(), 1u);
    // The page and type travel as strings. The empty default makes a missing key fail the
    // comparison instead of throwing.
    EXPECT_EQ(sent[0]["params"].value("page", ""), "1");
    EXPECT_EQ(sent[0]["params"].value("type", ""), "0");
    const auto loading = recorder_.recordsOf(Kind::ShowLoading);
    ASSERT_FALSE(loading.empty());
    EXPECT_FALSE(loading.back().animated) << "the overlay without its figure";
    EXPECT_EQ(loading.back().layer, root_.get());

    EXPECT_TRUE(nodeShowing("MRCRebornTitle"));
    // Twelve cards at eight a page make two pages, with four cards left for the second.
    EXPECT_EQ(picker()->pageLabel()->string(), "页码: 1/2");
    EXPECT_TRUE(picker()->orderLabel()->isVisible());
    EXPECT_EQ(chosenCount(), "已选择: 0/5");
    ASSERT_EQ(picker()->itemList().size(), 8u);
    const MiniCard* view0 = picker()->itemList()[0].get();
    const int w = int(view0->contentSize().width);
    const int h = int(view0->contentSize().height);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(picker()->itemList()[std::size_t(i)]->position(), MiniRoleCard::rebornPlace(i, w, h)) << i;
    }
    // Card 4 begins the second row. The order is the reverse of camp mode, where the first row is
    // the lowest.
    EXPECT_GT(picker()->itemList()[0]->position().y, picker()->itemList()[4]->position().y) << "the first row on top";

    for (const char* id : {"10000501", "10000502", "10000503", "10000504", "10000505"}) {
        picker()->miniCardClick(card(id));
    }
    EXPECT_EQ(chosenCount(), "已选择: 5/5");
    // At the cap a further card is refused and the five stay as they are, whereas in camp mode a
    // second tap moves the mark.
    picker()->miniCardClick(card("10000506"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"最多选择五位将星"});
    EXPECT_FALSE(card("10000506")->isSelected());
    EXPECT_EQ(chosenCount(), "已选择: 5/5");
    // Clearing a card frees a place, which the card from page 2 takes below.
    picker()->miniCardClick(card("10000503"));
    EXPECT_EQ(chosenCount(), "已选择: 4/5");

    picker()->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    EXPECT_EQ(picker()->pageLabel()->string(), "页码: 2/2");
    ASSERT_EQ(picker()->itemList().size(), 4u);
    picker()->miniCardClick(card("10000509"));
    EXPECT_EQ(chosenCount(), "已选择: 5/5");

    picker()->pageUp(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    // Card 503 was cleared before the page was left, and 509 belongs to page 2, so four marks are
    // expected here while the count stays at five.
    EXPECT_EQ(marked(), (std::vector<std::string>{"10000501", "10000502", "10000504", "10000505"}))
        << "page 1 comes back with its choice";
    picker()->miniCardClick(card("10000501"));
    EXPECT_EQ(chosenCount(), "已选择: 4/5");

    ASSERT_TRUE(tapOn("ConfirmButtonOff"));
    ASSERT_EQ(caller_->handed.size(), 1u);
    // The choice began as 501 to 505; 503 went, 509 was added at the end and 501 went last,
    // leaving 502, 504, 505 and 509. Card 509 is handed over although page 1 is showing.
    EXPECT_EQ(caller_->handed[0], (std::vector<std::string>{"10000502", "10000504", "10000505", "10000509"}));
    EXPECT_FALSE(picker()->running());
    EXPECT_TRUE(picker()->selectedList().empty());

    // A new opening starts without a choice, on page 1.
    openReborn();
    EXPECT_EQ(chosenCount(), "已选择: 0/5");
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(requestsOf("list/rebornList").back()["params"].value("page", ""), "1");

    // A reply to an opening that was closed meanwhile is dropped.
    picker()->loadWithReborn(caller_.get(), caller_.get());
    // Closed before any frame is stepped, so the request is still unanswered. Settling then lets
    // the reply arrive, and it must neither fill the grid nor put the picker back on the stage.
    picker()->close();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(picker()->itemList().empty());
    EXPECT_EQ(picker()->parent(), nullptr);
}

TEST_P(MiniRoleCardPhone, HoldingACardShowsItsInformationAndLiftingHidesIt) {
    openCamp();
    MiniCard* held = shownCard();
    ASSERT_NE(held, nullptr);
    const CGPoint at = centreOf(held->cardBg());
    began(1, at);
    stepFrames(1);
    ZTLayer* intro = picker()->introLayer();
    ASSERT_TRUE(intro->isVisible());
    EXPECT_EQ(intro->position(), CGPointMake(0, 140));
    EXPECT_TRUE(nodeShowing("MRCIntroBG", intro));
    EXPECT_TRUE(nodeShowing("MRCIntroTypeA", intro));
    EXPECT_TRUE(nodeShowing("SmallCampIconZ", intro)) << "camp 1";
    // A copy, since the card's own record is replaced further down and this one serves as the base
    // for each case.
    const json record = *held->thisCardDict();
    EXPECT_TRUE(nodeWithText(ztJsonString(ztJsonMember(record, "f_name")), intro));
    EXPECT_TRUE(nodeWithText("1/" + ztJsonString(ztJsonMember(record, "f_max_level")), intro));
    EXPECT_TRUE(nodeWithText(ztJsonString(ztJsonMember(record, "f_hp")), intro));
    // A finger that moved off lifts without a choice, and the panel goes.
    moved(1, CGPointMake(at.x + 2, at.y + 40));
    stepFrames(1);
    ended(1, CGPointMake(at.x + 2, at.y + 40));
    stepFrames(1);
    EXPECT_FALSE(intro->isVisible());
    // The list of children may be null, hence the guard. The panel has to be emptied and not
    // merely hidden, so that nothing of one card is left when the next is held.
    EXPECT_EQ(intro->children() ? intro->children()->count() : 0u, 0u);
    EXPECT_EQ(chosenCount(), "已选择: 0/1");

    // A tap chooses, and the panel is down after it.
    tap(centreOf(held->cardBg()));
    EXPECT_FALSE(intro->isVisible());
    EXPECT_TRUE(held->isSelected());
    EXPECT_EQ(chosenCount(), "已选择: 1/1");

    // The job icon of each job, SJob_01 for any other.
    struct Case {
        std::string job;
        std::string frame;
        std::string camp;
        std::string campFrame;
    };
    // Jobs 2 and 14 have icons of their own, and job 1 uses SJob_01 by right. The last case tests
    // two fallbacks at once: job 15 shows SJob_01 and camp 0 shows the icon of camp 1.
    const Case cases[] = {{"2", "SJob_02", "3", "SmallCampIconX"},
                          {"14", "SJob_14", "2", "SmallCampIconS"},
                          {"1", "SJob_01", "1", "SmallCampIconZ"},
                          {"15", "SJob_01", "0", "SmallCampIconZ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        json shown = record;
        shown["f_job"] = c.job;
        shown["f_camp"] = c.camp;
        // The record has to be replaced before the card is pressed, because the panel is filled
        // from it at that moment.
        held->setThisCardDict(shown);
        picker()->miniCardDown(held);
        EXPECT_TRUE(nodeShowing(c.frame, intro));
        EXPECT_TRUE(nodeShowing(c.campFrame, intro));
        // Lifting empties the panel, so an icon found in the next case cannot be a leftover of
        // this one.
        picker()->miniCardUp(held);
    }
}

TEST_P(MiniRoleCardPhone, ATouchOutsideThePanelIsSwallowedAndChangesNothing) {
    Ref<TouchCounter> below = TouchCounter::node();
    // Added to the root before the picker opens, so it lies beneath and counts only the touches
    // that nothing above has claimed.
    root_->addChild(below.get());
    openCamp();
    // One card is marked beforehand, so that a touch outside which wrongly cleared the choice
    // would show in the count.
    picker()->miniCardClick(picker()->itemList()[1].get());
    stepFrames(1);
    tap(CGPointMake(10, 10));
    // Measured from the window's height, which keeps the point just under the top edge of the
    // screen.
    tap(CGPointMake(160, winHeight_ - 10));
    EXPECT_EQ(below->touches, 0);
    EXPECT_TRUE(picker()->running());
    EXPECT_EQ(chosenCount(), "已选择: 1/1");
    EXPECT_TRUE(caller_->closes.empty());
    // A touch on the plate is the grid's and the cards': the panel does not claim it.
    const CGSize plate = picker()->mRCBG()->contentSize();
    // A point four units inside the plate's top left corner, turned into world coordinates for the
    // tap.
    tap(picker()->mRCBG()->convertToWorldSpace(CGPointMake(4, plate.height - 4)));
    EXPECT_EQ(below->touches, 1);

    // Leaving the stage with the caller closes the picker without a word.
    caller_->removeFromParentAndCleanup(true);
    stepFrames(1);
    EXPECT_FALSE(picker()->running());
    EXPECT_TRUE(caller_->closes.empty());
    below->removeFromParentAndCleanup(true);
}

TEST_P(MiniRoleCardTest, ScreenshotsOfBothModes) {
    openCamp();
    picker()->miniCardClick(picker()->itemList()[1].get());
    // One card is marked and another held, so a single picture shows both the mark and the
    // information panel.
    picker()->miniCardDown(picker()->itemList()[2].get());
    stepFrames(1);
    saveShot("MiniRoleCard-camp");
    // The held card is lifted before the mode changes, so that its panel does not stay up into the
    // second picture.
    picker()->miniCardUp(picker()->itemList()[2].get());

    // Opened straight over camp mode without a close between. The count of 2/5 below shows that
    // the card marked in camp mode was not carried over.
    openReborn();
    picker()->miniCardClick(card("10000502"));
    picker()->miniCardClick(card("10000505"));
    stepFrames(1);
    EXPECT_EQ(chosenCount(), "已选择: 2/5");
    EXPECT_TRUE(ScrollMan::sharedScrollMan()->arrowRightMenu()->isVisible()) << "two pages";
    saveShot("MiniRoleCard-reborn");
}

}  // namespace
