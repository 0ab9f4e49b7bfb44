// The barracks against the stand-in server (twelve cards, five a page): the
// first request and what the tab bar shows after it, the rows' places and
// slide-in, the level and lock marks, the lock from the card pop-up marking
// the row without a reload (and kept by the server), the level-up hand-over,
// the tabs and the sort; the tab bar of each page with its own content and
// touches; a screenshot on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/BigCard.h"
#include "game/cards/Filter.h"
#include "game/cards/HeroLayer.h"
#include "game/cards/HeroNavBar.h"
#include "game/cards/RoleCardList.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

// The list under a bar: counts the touches that reach it.
class ListTouchCounter : public ZTLayer {
    ZT_CLASS(ListTouchCounter)

public:
    bool init() override {
        if (!ZTLayer::init()) return false;
        enableOneByOneTouches(0, false);
        return true;
    }
    // Counts the touch without claiming it, so the counter itself never holds a touch back from
    // others.
    bool ztTouchBegan(ZTTouch*, ZTEvent*) override {
        ++began;
        return false;
    }
    int began = 0;

protected:
    ~ListTouchCounter() override = default;
};

// Reads the id from the row's own record, which must be set because it is dereferenced here.
std::string idOf(const RoleCardList* row) { return ztJsonString(ztJsonMember(*row->itemDict(), "f_player_card_id")); }

class HeroLayerTest : public RootScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // What the root scene loads for the barracks.
        showSheets({"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist", "HeroList_Sheet.plist",
                    "BSICardFrameSprite_Sheet.plist", "Filter_Sheet.plist"});
        // This capacity is the second number of the barracks count, as in 12/40 for the server's
        // twelve cards.
        KWUC::sharedKWUC()->setUserMaxCard(40);
        // The essence total the tabs show as 120, and the value from which the rolling number
        // starts.
        KWUC::sharedKWUC()->setUserUBlocks(120);
    }
    void TearDown() override {
        // Both pop-ups are shared instances that live longer than the screen, so they are closed
        // before it goes.
        BigCard::sharedBigCard()->close();
        Filter::sharedFilter()->close();
        // Some cases build only a tab bar and never a screen, so the pointer may be null.
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        ScreenTest::TearDown();
    }

    // A new barracks on the root layer, its first page in and its first rows slid into place.
    HeroLayer* showBarracks() {
        // Taking the old screen out first lets a test call this twice to play a second visit.
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = HeroLayer::layer();
        root_->addChild(screen_.get());
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // function returns a pointer.
        EXPECT_TRUE(settle());
        // Row i starts after 0.07 * i seconds and slides for 0.1 s, so after 0.2 s rows 0 and 1
        // are in place (0.1 s and 0.17 s) while row 2 needs 0.24 s. Tests that tap rows after this
        // call use the first two; wait longer before tapping a lower one.
        stepSeconds(0.2);
        return screen_.get();
    }
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const Ref<RoleCardList>& row : screen_->itemList()) ids.push_back(idOf(row.get()));
        return ids;
    }
    json lastKeys() const {
        const std::vector<json> sent = requestsOf("list/list");
        // With nothing sent this gives a JSON null, which equals no expected object, so the
        // comparison fails instead of reading an empty vector.
        if (sent.empty()) return nullptr;
        json keys = json::object();
        // Keeps just the four paging keys, so other parameters do not matter to the comparison. A
        // key that was not sent reads as an empty string, and a number in place of a string makes
        // value() throw.
        for (const char* key : {"page", "pages", "rows", "type"}) keys[key] = sent.back()["params"].value(key, "");
        return keys;
    }
    static json keys(const char* page, const char* pages, const char* rows, const char* type) {
        return {{"page", page}, {"pages", pages}, {"rows", rows}, {"type", type}};
    }

    // Half the window height, the base of the vertical places: 240 on a 480-point window, 284 on a
    // 568-point one.
    float H() const { return winHeight_ / 2; }
    // The extra height given to the list at each end: 45 points on the tall screen, 1 on the
    // other. The bar's strips move up by the same amount.
    float F() const { return winHeight_ == 568 ? 45.0f : 1.0f; }

    Ref<HeroLayer> screen_;
};

INSTANTIATE_TEST_SUITE_P(Screens, HeroLayerTest, testing::Values("iphone4", "iphone5"));

// The cases whose layout does not depend on the screen: on the 3.5-inch one.
class HeroLayerPhone : public HeroLayerTest {};
INSTANTIATE_TEST_SUITE_P(Phone, HeroLayerPhone, testing::Values("iphone4"));

TEST_P(HeroLayerTest, TheFirstVisitAsksPageOneAndShowsTheBarTheRowsAndTheirMarks) {
    // Built by hand and not through showBarracks(), which would let time pass and lose the rows'
    // starting places checked below.
    screen_ = HeroLayer::layer();
    root_->addChild(screen_.get());
    ASSERT_TRUE(settle());
    // The first request knows no totals and sends zeros for pages and rows; later ones send back
    // what the server answered.
    EXPECT_EQ(lastKeys(), keys("1", "0", "0", "0"));
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"10000501", "10000502", "10000503", "10000504", "10000505"}));

    // The list area and the page arrows (three pages).
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_EQ(scroller->parent(), screen_.get());
    // The list's bottom edge comes out at 35 on both screens: 240 + 92 - 296 - 1 and 284 + 92 -
    // 296 - 45. The taller screen gives its room to the height instead, 386 points against 298.
    EXPECT_EQ(scroller->position(), CGPointMake(0, H() + 92 - 296 - F()));
    EXPECT_FLOAT_EQ(scroller->scrollViewSize().height, 296 + 2 * F());
    EXPECT_TRUE(scroller->arrowLeftMenu()->isVisible());
    EXPECT_TRUE(scroller->arrowRightMenu()->isVisible());

    // Five rows of 110 points from the top of 550; each starts 300 points to
    // the right and slides in after its predecessor's 0.07 s.
    EXPECT_FLOAT_EQ(scroller->scrollView()->contentSize().height, 550);
    const auto& rows = screen_->itemList();
    const float w = rows[0]->contentSize().width;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The slide ends at w / 2 + 10, so the start is 300 points further right. The height is
        // the row's centre: row 0 at 550 - 55 = 495, row 4 at 495 - 440 = 55.
        EXPECT_EQ(rows[i]->position(), CGPointMake(w / 2 + 310, 495 - 110 * float(i))) << i;
        EXPECT_EQ(rows[i]->parent(), scroller->scrollView()->container());
    }
    // At 0.15 s row 0 has ended its 0.1 s slide and row 2 is 0.01 s into its own, so one check
    // finds a finished row and the other a row still on its way.
    stepSeconds(0.15);
    EXPECT_EQ(rows[0]->position(), CGPointMake(w / 2 + 10, 495)) << "slid in after 0.1 s";
    EXPECT_GT(rows[2]->position().x, w / 2 + 10) << "starts only after 0.14 s";
    // Makes 0.4 s in all; the last row starts at 0.28 s and ends at 0.38 s.
    stepSeconds(0.25);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->position(), CGPointMake(w / 2 + 10, 495 - 110 * float(i))) << i;
    }

    // The marks: card 505 is at 60 of 60, card 503 is locked.
    for (const Ref<RoleCardList>& row : rows) {
        SCOPED_TRACE(idOf(row.get()));
        EXPECT_EQ(row->funType(), 2);
        EXPECT_EQ(row->isLevelEnough(), idOf(row.get()) == "10000505");
        // The button and the maximum level exclude each other: a row that can rise no further
        // hides it.
        EXPECT_EQ(row->levelUpButton()->isVisible(), idOf(row.get()) != "10000505");
        EXPECT_EQ(row->isLocked(), idOf(row.get()) == "10000503");
        EXPECT_EQ(row->lockTag()->isVisible(), idOf(row.get()) == "10000503");
    }

    // The bar: the cards tab shown, the count against the capacity, the page of the pages.
    HeroNavBar* bar = screen_->heroNavBar();
    // Fatal, because the lines below dereference the bar.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->bagLabel()->string(), "军营: 12/40");
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 1/3");
    EXPECT_EQ(bar->filterLabel()->string(), "排序: 默认");
    EXPECT_EQ(bar->pageLabelStroke()->parent(), bar) << "a new outline with the new text";
    EXPECT_EQ(bar->pageLabelStroke()->position(), bar->pageLabel()->position());
    EXPECT_EQ(bar->navBG()->position(), CGPointMake(160, H() + F() + 138));
    EXPECT_EQ(bar->toolsBG()->position(), CGPointMake(160, H() + F() + 107));
    EXPECT_EQ(bar->bagLabel()->position(), CGPointMake(160 - 66, H() + F() + 111));
    EXPECT_EQ(bar->pageLabel()->position(), CGPointMake(160 + 36, H() + F() + 111));
    EXPECT_EQ(bar->filterLabel()->position(), CGPointMake(160 + 118, H() + F() + 111));
    EXPECT_EQ(bar->filterButton()->position(), CGPointMake(160 + 118, H() + F() + 110));
    // Half the width of the first tab's button. With it the tabs' left edges stand 6 points into
    // four columns of 80, which fill the 320 points of width.
    const float b = static_cast<ZTNode*>(bar->tabMenu(0)->children()->objectAtIndex(0))->contentSize().width / 2;
    for (int tab = 0; tab < 4; ++tab) {
        EXPECT_EQ(bar->tabMenu(tab)->position(), CGPointMake(float(tab) * 80 + b + 6, H() + F() + 138)) << tab;
    }
    EXPECT_EQ(bar->tabMenu(0)->touchPriority(), HeroNavBar::kTouchPriority);
    EXPECT_TRUE(nodeShowing("HeroNavButtonHeroOn", bar)) << "the tab shown is lit";
    EXPECT_TRUE(nodeShowing("HeroNavButtonSaleOff", bar));
    saveShot("HeroLayer");
}

// layoutRows is static and works from the widths alone, so the arithmetic is tested without a
// screen, a server or any row objects.
TEST(HeroLayerRows, APageLaysOutItsRowsFromTheTopOfAtLeastTheListHeight) {
    struct Case {
        int rows;
        float height;
        std::vector<float> ys;
    };
    // The content is 110 points a row but at least 297. Two rows need only 220, so the height
    // stays 297 and they hang from the top: 297 - 55 = 242, then 132. Three rows need 330 and set
    // the height themselves. No rows still give 297.
    const Case cases[] = {
        {0, 297, {}},
        {2, 297, {242, 132}},
        {3, 330, {275, 165, 55}},
        {5, 550, {495, 385, 275, 165, 55}},
    };
    for (const Case& c : cases) {
        // A width of 300 puts the end at 300 / 2 + 10 = 160 and the start 300 points to the right,
        // at 460.
        const std::vector<float> widths(std::size_t(c.rows), 300.0f);
        const HeroLayer::PageLayout layout = HeroLayer::layoutRows(widths);
        EXPECT_FLOAT_EQ(layout.contentHeight, c.height) << c.rows;
        // Fatal, since the loop below indexes the rows by the expected count.
        ASSERT_EQ(layout.rows.size(), c.ys.size());
        for (std::size_t i = 0; i < c.ys.size(); ++i) {
            EXPECT_EQ(layout.rows[i].start, CGPointMake(460, c.ys[i])) << c.rows << " " << i;
            EXPECT_EQ(layout.rows[i].end, CGPointMake(160, c.ys[i]));
            EXPECT_FLOAT_EQ(layout.rows[i].delay, 0.07f * float(i));
        }
    }
}

TEST_P(HeroLayerPhone, ALockInThePopUpMarksItsRowAtOnceAndTheServerKeepsIt) {
    showBarracks();
    RoleCardList* row = screen_->itemList()[0].get();
    ASSERT_FALSE(row->isLocked());
    // The icon's own origin turned into world coordinates, so the tap follows the row wherever the
    // list has put it.
    tap(row->cardIcon()->convertToWorldSpace(CGPointZero));
    BigCard* pop = BigCard::sharedBigCard();
    ASSERT_TRUE(pop->shown()) << "the card picture opens the pop-up";
    EXPECT_EQ(pop->parent(), root_.get());
    // Compares the pointers, not the contents: pop-up and row share one record, so a change made
    // through either is seen by both.
    EXPECT_EQ(pop->record(), row->itemDict()) << "the row's own record";

    ASSERT_TRUE(tapOn("锁定"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(row->isLocked());
    EXPECT_TRUE(row->lockTag()->isVisible());
    // The one request is the visit's own, so the mark on the row did not come from a fresh page.
    EXPECT_EQ(requestsOf("list/list").size(), 1u) << "no reload";
    ASSERT_TRUE(tapOn("解锁"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(row->isLocked());
    EXPECT_FALSE(row->lockTag()->isVisible());
    // Locked once more, so that the server's last word is a lock when the next visit asks.
    ASSERT_TRUE(tapOn("锁定"));
    ASSERT_TRUE(settle());
    pop->close();

    // The next visit shows the lock the server kept.
    showBarracks();
    // Looked up again through the new screen; the row pointer above belonged to the screen that
    // showBarracks() took out.
    EXPECT_TRUE(screen_->itemList()[0]->isLocked());
    EXPECT_EQ(requestsOf("list/list").size(), 2u);
}

TEST_P(HeroLayerPhone, LockCardMarksOnlyTheFirstRowOfTheSameCard) {
    showBarracks();
    struct Case {
        json id;
        const char* lock;
        std::vector<bool> locked;  // rows 0 to 4 afterwards
    };
    // The cases run on one page and build on each other. Row 2 is locked from the start, so the
    // first case gives rows 1 and 2, the second adds row 0, the third frees row 2, and the last
    // changes nothing.
    const Case cases[] = {
        {"10000502", "1", {false, true, true, false, false}},
        {10000501, "1", {true, true, true, false, false}},  // the id's value counts
        {"10000503", "0", {true, true, false, false, false}},
        {"10000599", "1", {true, true, false, false, false}},  // not on the page: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.dump());
        for (const Ref<RoleCardList>& row : screen_->itemList()) {
            // The record gets the new value before lockCard is called, so the row's record and the
            // argument agree. Comparing as integers lets a numeric id match one stored as text.
            if (ztJsonInt((*row->itemDict())["f_player_card_id"]) == ztJsonInt(c.id)) (*row->itemDict())["f_lock"] = c.lock;
        }
        screen_->lockCard({{"f_player_card_id", c.id}, {"f_lock", c.lock}});
        std::vector<bool> locked;
        for (const Ref<RoleCardList>& row : screen_->itemList()) locked.push_back(row->isLocked());
        // All five rows are compared, so a mark set on a wrong row fails as well as one not set.
        EXPECT_EQ(locked, c.locked);
    }
}

TEST_P(HeroLayerPhone, TheLevelUpButtonHandsTheCardOverAndTheRowItselfDoesNothing) {
    showBarracks();
    const auto& rows = screen_->itemList();
    probe_->names.clear();
    tap(centreOf(static_cast<ZTNode*>(rows[0]->levelUpButton()->children()->objectAtIndex(0))));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"UpgradeLayer"});
    // Compares by value: the whole record is handed over, not just the card's id.
    EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict(), *rows[0]->itemDict());

    // The card at its maximum level: no button, and the call-back is ignored.
    probe_->names.clear();
    // Emptied first, as the cache still holds row 0's card and a wrong hand-over could otherwise
    // not be told from the old content.
    KWUC::sharedKWUC()->setCacheUpgradeDict(json::object());
    // Row 4 shows no button to tap, so the call-back is called directly to check its own guard on
    // the level.
    screen_->rCLLevelUpClick(rows[4].get());
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict(), json::object());

    // A tap on the row right of its picture.
    tap(rows[1]->convertToWorldSpace(CGPointMake(40, 0)));
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_FALSE(BigCard::sharedBigCard()->shown());
}

TEST_P(HeroLayerPhone, TabsAskForTheirPagesAndASortReloadsPageOne) {
    showBarracks();
    HeroNavBar* bar = screen_->heroNavBar();
    // Only the first tab has its lit frame, because the cards page is the one shown; the others
    // are found by their unlit frames.
    const char* const tabs[] = {"HeroNavButtonHeroOn", "HeroNavButtonSaleOff", "HeroNavButtonZeroOff",
                                "HeroNavButtonSoulOff"};
    const char* const screens[] = {"HeroLayer", "SaleLayer", "ZeroLayer", "SoulLayer"};
    for (int tab = 0; tab < 4; ++tab) {
        probe_->names.clear();
        ASSERT_TRUE(tapOn(tabs[tab]));
        // The probe records the name that was asked for, and the barracks stays in place, so all
        // four tabs can be tapped on one bar.
        EXPECT_EQ(probe_->names, std::vector<std::string>{screens[tab]});
    }

    // From page 2, the time sort: page 1, type 5.
    screen_->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    // Now the totals of the first answer go along: twelve cards at five a page make three pages
    // (5, 5 and 2).
    EXPECT_EQ(lastKeys(), keys("2", "3", "12", "0"));
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 2/3");
    ASSERT_TRUE(tapOn("ButtonOrderOff"));
    Filter* filter = Filter::sharedFilter();
    ASSERT_TRUE(filter->running());
    // The pop-up hangs on the bar, which takes the label, while the code leads to the new request
    // checked below.
    EXPECT_EQ(filter->parentLayer(), bar);
    EXPECT_EQ(filter->callType(), 0);
    ASSERT_TRUE(tapOn("FilterTimeOff"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(filter->running());
    EXPECT_EQ(bar->filterLabel()->string(), "排序: 时间");
    // A sort goes back to page 1 but keeps the totals, since it changes the order and not the
    // number of cards.
    EXPECT_EQ(lastKeys(), keys("1", "3", "12", "5"));
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 1/3");
    EXPECT_EQ(screen_->itemList()[0]->itemDict()->value("f_player_card_id", ""), "10000502") << "the newest first";

    // A failed page leaves the rows.
    ASSERT_TRUE(server().control({{"path", "list/list"}, {"mode", "drop"}}));
    // Emptied just before the failing request, so the single alert counted below is the one it
    // raised.
    recorder_.clear();
    screen_->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder_.recordsOf(Kind::Alert).size(), 1u);
    EXPECT_EQ(recorder_.recordsOf(Kind::Alert)[0].text, "网络错误，请稍后重试");
    EXPECT_EQ(screen_->itemList().size(), 5u);
    // Page 2 was asked for but never came, so the label must still name the page whose rows are
    // shown.
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 1/3");
}

// The bar on each page: what the tab shows, where, and what it claims.
TEST_P(HeroLayerTest, EachTabOfTheBarShowsItsOwnContent) {
    struct Case {
        int tab;
        std::vector<std::string> texts;  // visible labels of the bar, in order
        float pageX;                     // from the centre
        bool sort, autoSelect, essence, checkBox;
    };
    // The page label stands without numbers until setNavInfo is called, and 120 is the essence set
    // in SetUp.
    const Case cases[] = {
        {0, {"页码: ", "背包: ", "排序: 默认"}, 36, true, false, false, false},
        {1, {"页码: ", "排序: 默认"}, -66, true, true, false, false},
        {2, {"页码: ", "精元:", "120", "提示: 归元后的卡牌将会消失"}, 12, false, false, true, false},
        {3, {"页码: ", "精元:", "120", "召唤优先使用精元"}, 12, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Ref<HeroNavBar> bar = HeroNavBar::loadWithType(c.tab, root_.get());
        root_->addChild(bar.get());
        std::vector<std::string> texts;
        for (ZTLabelTTF* label : findAll<ZTLabelTTF>(bar.get())) {
            // A label counts as shown when both it and its direct parent are visible; a hidden
            // node higher up is not looked at.
            if (label->isVisible() && label->parent()->isVisible()) texts.push_back(label->string());
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(bar->pageLabel()->position(), CGPointMake(160 + c.pageX, H() + F() + 111));
        EXPECT_EQ(bar->pageLabelStroke()->position(), bar->pageLabel()->position());
        // A control that a tab does not use is null and not merely hidden, so code working on any
        // tab must test these pointers first.
        EXPECT_EQ(bar->filterButton() != nullptr, c.sort);
        EXPECT_EQ(bar->autoSelectButton() != nullptr, c.autoSelect);
        EXPECT_EQ(bar->blockLabel() != nullptr, c.essence);
        EXPECT_EQ(bar->checkBoxEmpty() != nullptr, c.checkBox);
        if (c.sort) {
            // On the cards tab the sort button stands at 160 + 118 = 278. The sale tab needs that
            // place for its auto-select button at 276, so the sort button moves 50 points left.
            EXPECT_EQ(bar->filterButton()->position().x, c.tab == 0 ? 278 : 228);
            EXPECT_FLOAT_EQ(static_cast<ZTNode*>(bar->filterButton()->children()->objectAtIndex(0))->scale(), 0.7f);
        }
        if (c.autoSelect) {
            EXPECT_EQ(bar->autoSelectButton()->position(), CGPointMake(276, H() + F() + 110));
        }
        bar->setNavInfo({{"page", "2"}, {"pages", "4"}, {"total", "17"}});
        EXPECT_EQ(bar->pageLabel()->string(), "页码: 2/4");
        // Only the cards tab shows the count.
        const std::string count = bar->bagLabel() ? bar->bagLabel()->string() : std::string();
        EXPECT_EQ(count == "军营: 17/40", c.tab == 0) << count;

        // A touch on the strips is the bar's; one below them goes on to the list.
        Ref<ListTouchCounter> list = ListTouchCounter::layer();
        root_->addChild(list.get());
        stepFrames(1);
        tap(centreOf(bar->toolsBG()));
        tap(CGPointMake(20, H() + F() + 138));
        EXPECT_EQ(list->began, 0);
        tap(centre());
        // The one touch counted shows that the counter was listening, so the zero above means that
        // the bar took both taps.
        EXPECT_EQ(list->began, 1);
        list->removeFromParentAndCleanup(true);
        bar->removeFromParentAndCleanup(true);
    }
}

TEST_P(HeroLayerPhone, TheSoulsCheckBoxTogglesAndTheEssenceRolls) {
    Ref<HeroNavBar> bar = HeroNavBar::loadWithType(HeroNavBar::kSoul, root_.get());
    root_->addChild(bar.get());
    stepFrames(1);
    EXPECT_FALSE(bar->isSelected());
    // Ticks, unticks and ticks again, each time tapping the box now visible, since the two boxes
    // take turns.
    for (const bool ticked : {true, false, true}) {
        tap(centreOf(bar->isSelected() ? bar->checkBoxFull() : bar->checkBoxEmpty()));
        EXPECT_EQ(bar->isSelected(), ticked);
        EXPECT_EQ(bar->checkBoxFull()->isVisible(), ticked);
        EXPECT_EQ(bar->checkBoxEmpty()->isVisible(), !ticked);
    }
    // Up, then down from where it got to (the new roll takes the place of the running one).
    bar->setAddNum(220);
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 220) << "stored at once";
    stepSeconds(0.5);
    // A fifth of the 2.5 s has passed. An even roll from 120 would stand at about 140, and the
    // loose bounds leave room for frame steps.
    const int up = bar->blockLabel()->getCurNum();
    EXPECT_GT(up, 130);
    EXPECT_LT(up, 220) << "over 2.5 s";
    bar->setSubNum(20);
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 20);
    stepSeconds(0.5);
    // Less than the value reached so far: had the second roll begun at the stored 220, an even one
    // would still be near 180 here.
    EXPECT_LT(bar->blockLabel()->getCurNum(), up);
    EXPECT_GT(bar->blockLabel()->getCurNum(), 20);
    bar->removeFromParentAndCleanup(true);
}

}  // namespace
