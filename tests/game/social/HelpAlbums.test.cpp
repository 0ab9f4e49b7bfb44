// The help albums on both phone screens, over the packaged game database with
// classes made for the paging: class 7 holds 45 cards, class 8 exactly 20,
// class 9 a card whose row is missing before a real one, class 10 none; the
// treasure album 25 treasures. Covered: the page sizes and page counts, swipes
// (drags) on and back, at both ends, of 20 and 21 points, the arrow and the
// scroll view's touches, the grid's places, an empty class, a missing card
// row, which cards open the card detail pop-up, the class page's buttons and
// titles, the return buttons, the item sets' order and places, and
// screenshots of every album.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/SmallCard.h"
#include "game/cards/SuitList.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/social/HelpCardsLayer.h"
#include "game/social/HelpCardsSubLayer.h"
#include "game/social/HelpItemsLayer.h"
#include "game/social/HelpWeaponsLayer.h"
#include "game/social/HelpZhenFasLayer.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"

namespace {

// Album rows made from the packaged cards (the ids in turn) and treasures.
const char* const kHelpAlbumsSql = R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 44)
INSERT INTO t_hero_album (f_id, f_card_id, f_job)
SELECT 1000 + n.i, c.f_id, 7 FROM n JOIN
    (SELECT f_id, (SELECT COUNT(*) FROM t_card b WHERE b.f_id < a.f_id) AS k FROM t_card a) c ON c.k = n.i % 30;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19)
INSERT INTO t_hero_album (f_id, f_card_id, f_job)
SELECT 2000 + n.i, c.f_id, 8 FROM n JOIN
    (SELECT f_id, (SELECT COUNT(*) FROM t_card b WHERE b.f_id < a.f_id) AS k FROM t_card a) c ON c.k = n.i;
INSERT INTO t_hero_album (f_id, f_card_id, f_job) VALUES (3000, 9999, 9), (3001, 1, 9);
WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 25)
INSERT INTO t_weapon_album (f_id, f_card_id, f_scard_img, f_scard_frame, f_scard_bg)
SELECT i, 1 + i % 9, 'weapon/a_1.png', 'SCardFrame4', 'SCardBGWeapon' FROM n;
)";

// Runs each case on the phone named by the test parameter. One album is open at a time, held in
// screen_, and the card detail pop-up is swapped for a recorder, so a tap on a card leaves an
// entry in bigCards_ instead of opening anything.
class HelpAlbumsTest : public RootScreenTest {
protected:
    HelpAlbumsTest() { options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"}; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // Written before any album is opened, so each page finds the made rows. The counters
        // include both ends: 0 to 44 gives class 7 its 45 rows, 0 to 19 gives class 8 its 20, and
        // 10 to 25 adds 16 treasures.
        writeGameDatabase(kHelpAlbumsSql);
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", "Help_Sheet.plist",
                                  "BSICardFrameSprite_Sheet.plist", "List_Sheet.plist", "ItemsSprite_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
        // bigCard() hands out a reference to a hook that outlives the test, so the old value is
        // kept for TearDown.
        savedBigCard_ = CardPopUps::bigCard();
        // The recorder captures this fixture and must not stay installed after it. A null record
        // is noted with an empty id.
        CardPopUps::bigCard() = [this](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
            bigCards_.push_back({record ? record->value("f_id", "") : "", layer, commander});
        };
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        // Without this the hook would go on pointing into a destroyed fixture when the next test
        // runs.
        CardPopUps::bigCard() = savedBigCard_;
        ScreenTest::TearDown();
    }

    // Replaces the open album with a new one of the given type and runs a frame so that it is laid
    // out. The returned pointer is good until the next open or openClass, which drops the album.
    template <class Screen>
    Screen* open() {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        Screen* screen = Screen::layer();
        // Until this assignment screen_ still holds the former album, so that one lives on while
        // the new one is being made.
        screen_ = screen;
        EXPECT_TRUE(screen);
        root_->addChild(screen);
        stepFrames(1);
        return screen;
    }
    HelpCardsSubLayer* openClass(int job) {
        // The page takes its class from this shared state, not from an argument, so it has to be
        // set before the page is made.
        KWUC::sharedKWUC()->setHelpViewJob(std::to_string(job));
        return open<HelpCardsSubLayer>();
    }
    bool tall() const { return std::string(GetParam()) == "iphone5"; }

    // A sideways drag across the middle of the grid, `distance` points counted
    // from the first place the scroll view reports (its second movement):
    // positive leftwards (the next page), negative rightwards (back).
    void swipe(HelpAlbumGrid* grid, float distance) {
        VKScrollView* view = grid->myScrollView();
        // Starts 40 points right of the centre, well inside the view, so the touch begins on the
        // grid for either direction.
        const CGPoint start =
            view->convertToWorldSpace(CGPointMake(view->viewSize().width / 2 + 40, view->viewSize().height / 2));
        // The two small lead-in moves go the same way as the drag itself: a positive distance
        // moves the finger left, so the step is -1.
        const float step = distance < 0 ? 1.f : -1.f;
        began(1, start);
        stepFrames(1);
        moved(1, CGPointMake(start.x + step, start.y));  // the direction only
        stepFrames(1);
        moved(1, CGPointMake(start.x + 2 * step, start.y));  // the first offset the page hears
        stepFrames(1);
        // Measured from the second move, not from the start. With distance 21 and a start at x =
        // 200 the moves go to 199, 198 and then 177, and 198 - 177 is exactly 21. This is what
        // lets the tests tell 20 from 21.
        const CGPoint last = CGPointMake(start.x + 2 * step - distance, start.y);
        moved(1, last);
        stepFrames(1);
        ended(1, last);
        stepFrames(1);
        // Half a second of running time, so that the next swipe or tap starts from content at
        // rest.
        advance(0.5);  // the content springs back
    }

    // The ids in the order of the item list, so comparing two results compares both the cards and
    // their sequence.
    static std::vector<int> cardIds(const HelpAlbumGrid* grid) {
        std::vector<int> ids;
        for (const Ref<SmallCard>& card : grid->itemList())
            ids.push_back(std::stoi(card->thisCardDict()->value("f_id", "0")));
        return ids;
    }

    // One call to the pop-up hook. The pointers are only compared with the expected objects, never
    // followed.
    struct BigCardShown {
        std::string id;
        ZTLayer* layer;
        ZTObject* commander;
    };
    // GoogleTest builds a new fixture for each test, so this starts empty and its size counts the
    // calls of one test.
    std::vector<BigCardShown> bigCards_;
    CardPopUps::Show savedBigCard_;
    Ref<ZTLayer> screen_;
};

INSTANTIATE_TEST_SUITE_P(Screens, HelpAlbumsTest, ::testing::Values("iphone4", "iphone5"));

// Cases that do not depend on the screen's size.
class HelpAlbumsPhone : public HelpAlbumsTest {};
// A derived fixture is a suite of its own to GoogleTest: it needs its own parameters and does not
// run the cases of HelpAlbumsTest again.
INSTANTIATE_TEST_SUITE_P(Phone, HelpAlbumsPhone, ::testing::Values("iphone4"));

TEST_P(HelpAlbumsTest, AClassIsPagedByTheScreensPageSizeAndSwipesTurnItsPages) {
    struct Case {
        int job;
        std::vector<std::size_t> small;  // cards per page on the 3.5-inch screen
        std::vector<std::size_t> large;  // on the 4-inch screen
    };
    // The page count is rounded up: 45 cards make 20 + 20 + 5 or 30 + 15. Exactly 20 cards at a
    // limit of 20 make one full page with no empty page after it, and a class without cards has no
    // pages.
    const Case cases[] = {
        {7, {20, 20, 5}, {30, 15}},
        {8, {20}, {20}},
        {10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        const std::vector<std::size_t>& sizes = tall() ? c.large : c.small;
        HelpCardsSubLayer* page = openClass(c.job);
        EXPECT_EQ(page->scrollLimit(), tall() ? 30 : 20);
        // An empty class counts 0 pages, yet its current page still reads 1, as checked after the
        // first swipe.
        EXPECT_EQ(page->totalPage(), int(sizes.size()));
        const bool paged = sizes.size() > 1;
        // The arrow and the scroll view's touches go together: both are on only when there is a
        // second page to turn to.
        EXPECT_EQ(page->arrowSprite()->isVisible(), paged);
        EXPECT_EQ(page->myScrollView()->isTouchEnabled(), paged);
        EXPECT_EQ(page->itemList().size(), sizes.empty() ? 0u : sizes[0]);

        // Back from page 1 stays there; on through every page and round to page 1.
        swipe(page, -30);
        EXPECT_EQ(page->page(), 1);
        std::vector<std::size_t> seen = {page->itemList().size()};
        // One swipe per page, so the last one leaves the last page and comes round. Class 7 gives
        // 20, 20, 5, 20 on the small screen and 30, 15, 30 on the large one.
        for (std::size_t n = 1; n <= sizes.size(); ++n) {
            swipe(page, 30);
            seen.push_back(page->itemList().size());
        }
        if (paged) {
            std::vector<std::size_t> expected = sizes;
            expected.push_back(sizes[0]);
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(page->page(), 1) << "on from the last page";
        } else {
            EXPECT_EQ(page->page(), 1) << "a single page or none never turns";
            for (std::size_t shown : seen) EXPECT_EQ(shown, sizes.empty() ? 0u : sizes[0]);
        }
    }
}

TEST_P(HelpAlbumsPhone, OnlyADragOfMoreThanTwentyPointsTurnsThePage) {
    HelpCardsSubLayer* page = openClass(7);
    const std::vector<int> first = cardIds(page);
    swipe(page, 20);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(cardIds(page), first);
    // A flag left set by this refused drag could turn the page at some later touch.
    EXPECT_FALSE(page->pageNext()) << "the flags are cleared when the touch ends";
    swipe(page, 21);
    EXPECT_EQ(page->page(), 2);
    // The made rows repeat their card ids every 30 rows, so rows 20 apart hold different cards and
    // the two pages cannot look alike.
    EXPECT_NE(cardIds(page), first);
    swipe(page, -20);
    EXPECT_EQ(page->page(), 2);
    swipe(page, -21);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(cardIds(page), first);

    // A tap after a swipe turns nothing: the spring back is no swipe.
    tap(centreOf(page->itemList()[7].get()));
    EXPECT_EQ(page->page(), 1);
}

TEST_P(HelpAlbumsTest, CardsStandFiveToALineFromTheGridsTopAndACardWithoutItsRowLeavesItsPlaceEmpty) {
    HelpCardsSubLayer* cards = openClass(7);
    const float cardsTop = tall() ? 380 : 320;
    // 50 on the small screen (240 - 190) and 74 on the large one (284 - 190 - 20).
    EXPECT_EQ(cards->myScrollView()->position().y, 240 + (tall() ? 44 : 0) - 190 - (tall() ? 20 : 0));
    EXPECT_EQ(cards->myScrollView()->viewSize().height, cardsTop + (tall() ? 90 : 2));
    // The first corner, a card in the second column of the second line, and the last place of the
    // fourth line. Index 19 exists on both screens, as the first page holds 20 or 30 cards.
    for (std::size_t k : {std::size_t(0), std::size_t(6), std::size_t(19)}) {
        SCOPED_TRACE(k);
        const SmallCard* card = cards->itemList()[k].get();
        const CGSize size = card->contentSize();
        EXPECT_EQ(card->position().x, size.width / 2 + float(k % 5) * (size.width + 12) + 20);
        EXPECT_EQ(card->position().y, cardsTop - float(k / 5) * (size.height + 12) - size.height / 2 - 30);
    }

    HelpWeaponsLayer* weapons = open<HelpWeaponsLayer>();
    // The treasures follow the same limits as the cards: 25 fit on one page of 30 but need two
    // pages of 20.
    EXPECT_EQ(weapons->totalPage(), tall() ? 1 : 2) << "25 treasures";
    // 50 on the small screen, 144 on the large one (284 - 190 + 50); here the large screen's shift
    // goes up, while the card album's goes down.
    EXPECT_EQ(weapons->myScrollView()->position().y, 240 + (tall() ? 44 : 0) - 190 + (tall() ? 50 : 0));
    const SmallCard* first = weapons->itemList()[0].get();
    EXPECT_EQ(first->position().y, 320 - first->contentSize().height / 2 - 30) << "320 on every screen";

    HelpCardsSubLayer* missing = openClass(9);
    EXPECT_EQ(missing->totalPage(), 1);
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(missing->itemList().size(), 1u) << "the card whose row is missing is left out";
    const SmallCard* real = missing->itemList()[0].get();
    // The place formula for index 1: half a width, plus one width and 12, plus the margin of 20.
    // The missing card keeps index 0, so the real one does not move up.
    EXPECT_EQ(real->position().x, real->contentSize().width * 1.5f + 12 + 20) << "in the second place";
}

TEST_P(HelpAlbumsPhone, CardAlbumCardsOpenTheirDetailOnTheRootLayerAndTreasuresAndFormationsDoNot) {
    HelpCardsSubLayer* cards = openClass(8);
    SmallCard* card = cards->itemList()[2].get();
    tap(centreOf(card));
    // Fatal, because the entry is read right after. The size also shows that one tap calls the
    // hook once.
    ASSERT_EQ(bigCards_.size(), 1u);
    EXPECT_EQ(bigCards_[0].id, card->thisCardDict()->value("f_id", ""));
    EXPECT_EQ(bigCards_[0].layer, root_.get());
    // The commander handed to the pop-up is the album page itself, while the layer it opens on is
    // the root.
    EXPECT_EQ(bigCards_[0].commander, cards);

    for (int album = 0; album < 2; ++album) {
        // The casts give both branches one type, which the conditional operator needs for two
        // unrelated page classes.
        HelpAlbumGrid* grid = album == 0 ? static_cast<HelpAlbumGrid*>(open<HelpWeaponsLayer>())
                                         : static_cast<HelpAlbumGrid*>(open<HelpZhenFasLayer>());
        ASSERT_FALSE(grid->itemList().empty());
        tap(centreOf(grid->itemList()[0].get()));
    }
    // Still the single entry from the card album, so neither of the two taps in the loop added
    // one.
    EXPECT_EQ(bigCards_.size(), 1u);
}

TEST_P(HelpAlbumsTest, TheClassPageOpensEachClassUnderItsOwnTitleAndTheReturnsLeadBackOneLevel) {
    HelpCardsLayer* classes = open<HelpCardsLayer>();
    // Half of a screen 320 wide and 480 or 568 high.
    const CGPoint middle = CGPointMake(160, tall() ? 284 : 240);
    const float up = tall() ? 20 : 0;
    struct Case {
        int job;
        CGPoint at;  // from the middle
    };
    // Only the first three rows move up by 20 on the large screen; class 13 keeps its distance
    // from the middle. Class 3 stands at (40, 310) or (40, 374), class 13 at (160, 135) or (160,
    // 179).
    const Case cases[] = {{3, {-120, 70 + up}}, {1, {-77, 18 + up}}, {4, {-120, -30 + up}}, {13, {0, -105}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        ZTMenuItemImage* button = classes->jobBtn(c.job);
        ASSERT_NE(button, nullptr);
        // The place is read from the button's parent, since that node is the one set out from the
        // middle.
        EXPECT_EQ(button->parent()->position().x, middle.x + c.at.x);
        EXPECT_EQ(button->parent()->position().y, middle.y + c.at.y);
    }
    for (int job : {2, 13}) {
        probe_->names.clear();
        open<HelpCardsLayer>();
        ASSERT_TRUE(tapOn("HelpCardsJob" + std::to_string(job) + "off"));
        // The tap only leaves the screen's name with the probe, so the test opens the next page by
        // hand. The class chosen by the tap reaches it through helpViewJob, which is why that is
        // checked first.
        EXPECT_EQ(probe_->names, std::vector<std::string>{"HelpCardsSubLayer"});
        EXPECT_EQ(KWUC::sharedKWUC()->helpViewJob(), std::to_string(job));
        open<HelpCardsSubLayer>();
        EXPECT_NE(nodeShowing("HelpCardsJobTitle" + std::to_string(job)), nullptr);
        ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
        EXPECT_EQ(probe_->names.back(), "HelpCardsLayer");
        // Taken down here, not by the next open, because the check that follows needs the page to
        // be gone already.
        screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        EXPECT_EQ(KWUC::sharedKWUC()->helpViewJob(), "1") << "put back as the card page goes";
    }
    // Cleared once for the three returns that follow, so the final list must hold exactly one
    // entry from each.
    probe_->names.clear();
    open<HelpCardsLayer>();
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    open<HelpWeaponsLayer>();
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    open<HelpItemsLayer>();
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    EXPECT_EQ(probe_->names, std::vector<std::string>(3, "HelpMainLayer"));
}

TEST_P(HelpAlbumsPhone, ItemSetsAreListedInTheirOrder124PointsApart) {
    // The same query result serves as the expected list, so the test follows whatever sets the
    // packaged database holds.
    const nlohmann::json sets = SqlMan::sharedSqlMan()->getSuitAndItemsList();
    ASSERT_GE(sets.size(), 2u);
    HelpItemsLayer* page = open<HelpItemsLayer>();
    // The rows slide in from the side; their x is right only after the slide has ended.
    advance(1.0);
    // The content never gets lower than 321: two sets need 248 and get 321, three get their own
    // 372.
    const float height = std::max(124.f * float(sets.size()), 321.f);
    EXPECT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, height);
    // Fatal, as the loop indexes the page's rows by the number of sets.
    ASSERT_EQ(page->itemList().size(), sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        const SuitList* row = page->itemList()[i].get();
        EXPECT_EQ(row->funType(), SuitList::kHelp);
        EXPECT_EQ(row->itemDict().value("f_id", ""), sets[i].value("f_id", ""));
        EXPECT_EQ(row->position().x, row->contentSize().width / 2 + 10) << "slid into place";
        // The centre of a row 124 high, counted down from the top of the content. With three sets
        // and a height of 372 the rows stand at 310, 186 and 62.
        EXPECT_EQ(row->position().y, height - 62 - 124 * float(i));
    }
}

// Saves a picture of each album for each phone. The albums behind the class page run for a second
// first, so that no moving row or card is caught halfway.
TEST_P(HelpAlbumsTest, Screenshots) {
    open<HelpCardsLayer>();
    stepFrames(1);
    // Checks that the button's frame really was drawn before the first picture is saved.
    expectFrameDrawn(nodeShowing("HelpCardsJob13off"), {70, 110, 160});
    saveShot("help-cards");
    openClass(7);
    advance(1.0);
    EXPECT_TRUE(settle());
    stepFrames(2);
    stepFrames(1);
    saveShot("help-cards-class7");
    open<HelpWeaponsLayer>();
    advance(1.0);
    stepFrames(2);
    stepFrames(1);
    saveShot("help-weapons");
    open<HelpZhenFasLayer>();
    advance(1.0);
    stepFrames(2);
    stepFrames(1);
    saveShot("help-zhenfas");
    open<HelpItemsLayer>();
    advance(1.0);
    stepFrames(1);
    saveShot("help-items");
}

}  // namespace
