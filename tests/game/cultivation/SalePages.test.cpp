// The sale, dissolve and soul pages against the stand-in server (the fixture
// player's twelve cards, three of them in the teams; six soul entries): the
// ticks across pages, the row prices against the tool bar's total, the sale
// text and what selling does; the automatic selection; dissolving and its
// essence; the completeness of the soul rows and the summon with and without
// essence first; the failures of each action, after which the page is usable
// again, and nothing sent twice while an action runs. Screenshots of each
// page and of the rolls mid-way, on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/BigCard.h"
#include "game/cards/Filter.h"
#include "game/cards/HeroLayer.h"
#include "game/cards/HeroNavBar.h"
#include "game/cards/RoleCardList.h"
#include "game/cultivation/SaleLayer.h"
#include "game/cultivation/SoulLayer.h"
#include "game/cultivation/ZeroLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/BottomToolsBar.h"
#include "game/shell/TopBar.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

// Card 303 (南宫适, the fixture player's card 10000508 at level 3) sells for a
// base of 15 in camp 2, neither the player's camp nor camp 3; card 304 for 15
// in camp 3.
constexpr const char* kSalePagesSql =
    "UPDATE t_card SET f_price_base = 15, f_camp = 2 WHERE f_id = 303;"
    "UPDATE t_card SET f_price_base = 15, f_camp = 3 WHERE f_id = 304;";

// Rows are told apart by the player's card id, read as text. The row must already hold its record,
// since the pointer to it is followed unchecked.
std::string salePagesIdOf(const RoleCardList* row) {
    return ztJsonString(ztJsonMember(*row->itemDict(), "f_player_card_id"));
}

class SalePagesTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    // Set in the constructor, which gtest runs before SetUp.
    SalePagesTest() {
        options_.recordOverlays = true;
        options_.rootLayer = true;
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        // Stops here when the base SetUp failed fatally, as that failure returns only from the
        // base function.
        if (HasFatalFailure()) return;
        // The price changes come after the player's data in one script, so they are the values
        // that hold.
        writeGameDatabase(std::string(kFixturePlayerSql) + kSalePagesSql);
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet :
             {"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist", "HeroList_Sheet.plist",
              "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist", "Filter_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
        KWUC* state = KWUC::sharedKWUC();
        // Prices depend on whether a card shares the player's camp, so the camp is fixed at 1,
        // away from camps 2 and 3 of the two changed cards. Essence starts at 0 so that a later
        // amount comes from the case itself.
        state->setUserCamp(1);
        state->setUserUBlocks(0);
        // The sale cases read the rolling gold from the top bar, so it has to be loaded before a
        // page opens.
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
    }
    // The tool bar can be a child of the open page, so it is closed before the page is removed.
    // The top bar, loaded first, goes last.
    void TearDown() override {
        BigCard::sharedBigCard()->close();
        Filter::sharedFilter()->close();
        BottomToolsBar::sharedBottomToolsBar()->close();
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }

    // A new page on the root layer, its first list in and its rows slid into place.
    template <class Page>
    Page* open() {
        // One page stands at a time: opening a second removes the first, and a pointer to the
        // earlier page should not be used after that. The 0.5 s wait covers the slide, whose fifth
        // row starts 4 x 0.07 = 0.28 s after the first.
        if (screen_) screen_->removeFromParentAndCleanup(true);
        Page* page = Page::layer();
        screen_ = page;
        root_->addChild(page);
        EXPECT_TRUE(settle());
        stepSeconds(0.5);
        return page;
    }
    // The ids in list order, so a comparison checks the order of the rows as well as which cards
    // are there.
    Texts rowIds() const {
        Texts ids;
        for (const Ref<RoleCardList>& row : screen_->itemList()) ids.push_back(salePagesIdOf(row.get()));
        return ids;
    }
    // Looks through the page now shown. A reload replaces the rows, so the cases fetch a row again
    // after paging instead of keeping the pointer. An unknown id records a failure and gives null.
    RoleCardList* row(const std::string& id) const {
        for (const Ref<RoleCardList>& row : screen_->itemList()) {
            if (salePagesIdOf(row.get()) == id) return row.get();
        }
        ADD_FAILURE() << "no row of card " << id;
        return nullptr;
    }
    // Sees the ticks of the rows on screen and no others. Ticks made on another page live in the
    // page's selectedCardList and show in the tool bar's count.
    Texts tickedIds() const {
        Texts ids;
        for (const Ref<RoleCardList>& row : screen_->itemList()) {
            if (row->isSelected()) ids.push_back(salePagesIdOf(row.get()));
        }
        return ids;
    }
    // The alert texts since the recorder was last cleared, oldest first. Cases clear it before an
    // action in order to compare the whole list.
    Texts alerts() const {
        Texts out;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) out.push_back(record.text);
        return out;
    }
    // The number of ticked cards, then their total price. A label that does not exist reads as
    // empty text.
    Texts toolTexts() const {
        BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
        return {bar->label(0) ? bar->label(0)->string() : "", bar->label(1) ? bar->label(1)->string() : ""};
    }
    // The tool bar is shared by several pages, so being visible is not enough: it must also hang
    // on the page under test.
    bool toolBarShown() const {
        BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
        return bar->isVisible() && bar->parent() == screen_.get();
    }
    // The parameters of the latest request on this path, or a null value when none was sent.
    // Reading a key from null throws in nlohmann's library, so a request that never left still
    // fails the case.
    json lastParams(const std::string& path) const {
        const std::vector<json> sent = requestsOf(path);
        return sent.empty() ? json() : sent.back()["params"];
    }
    // The four paging values in a fixed order. They are expected as text: an absent key becomes
    // "?", and a number would throw.
    static Texts pageKeys(const json& params) {
        Texts keys;
        for (const char* key : {"page", "pages", "rows", "type"}) keys.push_back(params.value(key, "?"));
        return keys;
    }

    // Held by the base type so that the helpers above serve all three pages. It also keeps the
    // page alive while the case uses the plain pointer from open().
    Ref<SalePageBase> screen_;
};

INSTANTIATE_TEST_SUITE_P(Screens, SalePagesTest, testing::Values("iphone4", "iphone5"));

// The cases whose course does not depend on the screen: on the 3.5-inch one.
class SalePagesPhone : public SalePagesTest {};
INSTANTIATE_TEST_SUITE_P(Phone, SalePagesPhone, testing::Values("iphone4"));

// ---- Sale ------------------------------------------------------------------------------

TEST_P(SalePagesTest, TicksSurvivePagingTheBarCountsThemAndTheSaleSellsThemAtOnce) {
    SaleLayer* sale = open<SaleLayer>();
    // The first request knows neither the number of pages nor of rows and sends 0 for both; once a
    // list has arrived, its figures are sent along, as the wrapped request further down shows.
    EXPECT_EQ(pageKeys(lastParams("list/salelist")), (Texts{"1", "0", "0", "0"}));
    ASSERT_EQ(rowIds(), (Texts{"10000504", "10000505", "10000506", "10000507", "10000508"})) << "no team card";
    EXPECT_EQ(sale->heroNavBar()->pageLabel()->string(), "页码: 1/2");
    EXPECT_TRUE(ScrollMan::sharedScrollMan()->arrowRightMenu()->isVisible());
    EXPECT_EQ(row("10000508")->funType(), RoleCardList::kSale);
    EXPECT_FALSE(toolBarShown());

    // Base 15 at level 3 in camp 2: the row shows 19 and the enemy note, the bar counts 18.
    RoleCardList* nangong = row("10000508");
    // The two prices differ on purpose: the row and the bar round the level growth differently, so
    // one must not be used to check the other.
    EXPECT_NE(nodeWithText("19", nangong), nullptr);
    EXPECT_NE(nodeWithText("敌军x1.5％", nangong), nullptr);
    sale->rCLClick(nangong);
    EXPECT_TRUE(toolBarShown());
    EXPECT_EQ(toolTexts(), (Texts{"1", "18"}));
    // Card 301 at level 1, the player's camp: 110 x 0.85 both ways.
    sale->rCLClick(row("10000506"));
    // 110 x 0.85 is 93.5, cut to 93; with the 18 already counted the bar shows 111.
    EXPECT_EQ(toolTexts(), (Texts{"2", "111"}));
    EXPECT_EQ(tickedIds(), (Texts{"10000506", "10000508"}));
    stepFrames(1);
    saveShot("SaleLayer");

    // Page 2 and back (wrapping both ways): the ticks come back with their rows.
    sale->pageNext(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(rowIds(), (Texts{"10000509", "10000510", "10000511", "10000512"}));
    EXPECT_TRUE(tickedIds().empty());
    // The total comes from the list of selected cards, not from the rows on screen, so turning the
    // page does not change it.
    EXPECT_EQ(toolTexts(), (Texts{"2", "111"})) << "still counted";
    sale->pageNext(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("list/salelist").value("page", ""), "1") << "the last page wraps to the first";
    EXPECT_EQ(tickedIds(), (Texts{"10000506", "10000508"}));
    sale->pageUp(nullptr);
    ASSERT_TRUE(settle());
    // Twelve cards less the three in the teams leave 9 rows on 2 pages, five on the first and four
    // on the second.
    EXPECT_EQ(pageKeys(lastParams("list/salelist")), (Texts{"2", "2", "9", "0"})) << "page 1 wraps to the last";
    // Goes back to page 1, where card 10000506 can be ticked again.
    sale->pageUp(nullptr);
    ASSERT_TRUE(settle());

    // Unticking one and ticking it again keeps one entry per card.
    sale->rCLClick(row("10000506"));
    EXPECT_EQ(toolTexts(), (Texts{"1", "18"}));
    // A new tick goes to the end of the list. Card 10000508 stayed in it, so it remains first, and
    // the sale below sends it first.
    sale->rCLClick(row("10000506"));
    ASSERT_EQ(sale->selectedCardList().size(), 2u);

    // The sale: the ids in the order ticked, each with its comma; the server pays its own prices.
    recorder_.clear();
    // Kept so that the check on the stored gold cannot pass just because it already had the final
    // value.
    const int goldBefore = KWUC::sharedKWUC()->userGold();
    sale->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf("card/sale").size(), 1u);
    EXPECT_EQ(lastParams("card/sale").value("sale", ""), "10000508,10000506,");
    // The bar promised 111, but the server pays 373, and its figure is the one that counts: 12000
    // + 373 = 12373.
    EXPECT_EQ(alerts(), (Texts{"出售成功!获得373银两!"}));
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 12373) << "stored at once";
    EXPECT_NE(goldBefore, 12373);
    // Half of the 2.5 s roll, so the label must lie strictly between the old and the new amount
    // while the stored gold is already final.
    stepSeconds(1.25);
    const int rolling = TopBar::sharedTopBar()->goldLabel()->getCurNum();
    EXPECT_GT(rolling, 12000);
    EXPECT_LT(rolling, 12373) << "half-way through its 2.5 s";
    saveShot("SaleLayer-sold");
    // The selection empties with the reply, so the same cards cannot be sold again while the alert
    // is still open.
    EXPECT_TRUE(sale->selectedCardList().empty());
    EXPECT_EQ(tickedIds(), (Texts{"10000506", "10000508"})) << "the rows keep their ticks until the reload";
    EXPECT_TRUE(toolBarShown()) << "nothing closes before the alert is confirmed";

    // Confirming the alert is what closes the bar and reloads the list. Seven cards are left, and
    // the first five of them fill page 1.
    ASSERT_TRUE(recorder_.confirmLastAlert());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(toolBarShown());
    EXPECT_EQ(rowIds(), (Texts{"10000504", "10000505", "10000507", "10000509", "10000510"})) << "the sold cards left";
    EXPECT_TRUE(tickedIds().empty());
    // Together with the 1.25 s above this makes 2.75 s, past the end of the roll.
    stepSeconds(1.5);
    EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), 12373);
}

TEST(SalePagesRows, RowsAre65PointsApartFromTheTopOfAtLeastTheListHeight) {
    // The number of rows, the height of the scrolled content and each row's height above the
    // bottom, from the top row down.
    struct Case {
        int rows;
        float height;
        std::vector<float> ys;
    };
    // The content is 65 a row but at least the list's 297: three rows need 195 and get 297, five
    // need 325. The first row sits 32 below the top, at 297 - 32 = 265 or 325 - 32 = 293, and each
    // following one 65 lower.
    const Case cases[] = {
        {0, 297, {}},
        {3, 297, {265, 200, 135}},
        {5, 325, {293, 228, 163, 98, 33}},
    };
    for (const Case& c : cases) {
        const std::vector<float> widths(std::size_t(c.rows), 260.0f);
        const HeroLayer::PageLayout layout =
            HeroLayer::layoutRows(widths, SalePageBase::kScrollH, SalePageBase::kRowPitch, SalePageBase::kRowTop);
        EXPECT_FLOAT_EQ(layout.contentHeight, c.height) << c.rows;
        ASSERT_EQ(layout.rows.size(), c.ys.size());
        for (std::size_t i = 0; i < c.ys.size(); ++i) {
            // Rows come in from the right, 300 points from their place, and each starts 0.07 s
            // after the one above it.
            EXPECT_EQ(layout.rows[i].start, CGPointMake(440, c.ys[i]));
            EXPECT_EQ(layout.rows[i].end, CGPointMake(140, c.ys[i]));
            EXPECT_FLOAT_EQ(layout.rows[i].delay, 0.07f * float(i));
        }
    }
}

TEST(SalePagesText, TheSaleTextIsEachIdAboveZeroFollowedByAComma) {
    struct Case {
        json selected;
        std::string text;
    };
    // An id may be text or a number. Zero, negative and absent ids are left out together with
    // their comma, so a list with nothing valid gives the same empty text as an empty list.
    const Case cases[] = {
        {json::array({{{"f_player_card_id", "5"}}, {{"f_player_card_id", "9"}}}), "5,9,"},
        {json::array({{{"f_player_card_id", "5"}},
                      {{"f_player_card_id", "0"}},
                      {{"f_player_card_id", "-3"}},
                      {{"f_player_card_id", 9}}}),
         "5,9,"},
        {json::array(), ""},
        {json::array({json::object()}), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SaleLayer::saleText(c.selected), c.text) << c.selected.dump();
}

TEST_P(SalePagesPhone, RowPricesAndTheBarsTotalRoundTheLevelGrowthEachTheirWay) {
    // The expected price and note of the row beside the expected total of the tool bar, for one
    // card at one level.
    struct Case {
        const char* card;  // static id
        int level;
        int row;
        std::string note;
        int total;
    };
    // For card 304 the growth is rounded first and the camp's factor applied after: 19 x 0.88 =
    // 16.72 gives 16 in the row, and 18 x 0.88 = 15.84 gives 15 in the bar.
    const Case cases[] = {
        {"303", 3, 19, "敌军x1.5％", 18},  // base 15, camp 2
        {"304", 3, 16, "仙道x1.2％", 15},  // base 15, camp 3: 19 and 18 x 0.88
        {"301", 1, 93, "", 93},            // base 100, the player's camp
        {"994", 7, 1500, "", 1500},        // an experience card: its base at any level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        const json entry = {
            {"f_player_card_id", "1"}, {"f_system_card_id", c.card}, {"f_card_level", std::to_string(c.level)}};
        const json record = SqlMan::sharedSqlMan()->getRoleCardRows(json::array({entry}))[0];
        // The row's price needs the full record joined from the database, while the bar's total
        // starts from the short entry and finds the rest itself. Both are given the player's camp,
        // 1.
        const RoleCardList::Worth worth = RoleCardList::salePriceOf(record, 1);
        EXPECT_EQ(worth.value, c.row);
        EXPECT_EQ(worth.note, c.note);
        EXPECT_EQ(SqlMan::sharedSqlMan()->countCardsPrice(json::array({entry}), 1), c.total);
    }
}

TEST_P(SalePagesPhone, TheAutomaticSelectionReplacesTheTicksWithTheServers) {
    SaleLayer* sale = open<SaleLayer>();
    // A tick made by hand first, on a card the server will not pick, shows that the answer
    // replaces the selection and is not added to it.
    sale->rCLClick(row("10000504"));
    sale->autoSelected(sale->heroNavBar());
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf("card/selectsale").size(), 1u);
    EXPECT_EQ(tickedIds(), (Texts{"10000506", "10000507"})) << "the white and green cards, 504 no more";
    // Two of the four chosen cards are on this page. The others are counted as well although their
    // rows are not loaded.
    ASSERT_EQ(sale->selectedCardList().size(), 4u);
    // An entry keeps three fields as text: the two ids and the level. They are enough for the
    // price total and the sale text.
    EXPECT_EQ(sale->selectedCardList()[0],
              (json{{"f_player_card_id", "10000506"}, {"f_system_card_id", "301"}, {"f_card_level", "1"}}));
    EXPECT_EQ(toolTexts()[0], "4");
}

TEST_P(SalePagesPhone, AFailedOrRefusedSaleLeavesThePageUsableAndNothingGoesTwiceMeanwhile) {
    // A name for the trace, the server's rule for the next sale, and the alerts that must follow.
    struct Case {
        const char* what;
        json rule;
        Texts alerts;
    };
    // A refusal shows the server's own message; a dropped connection has none, so the client's
    // fixed network text appears.
    const Case cases[] = {
        {"refused", {{"mode", "error"}, {"m", "卡牌不可出售"}, {"c", "SALE_INVALID"}}, {"卡牌不可出售"}},
        {"dropped", {{"mode", "drop"}}, {GameCallOptions::kNetworkErrorText}},
    };
    SaleLayer* sale = open<SaleLayer>();
    sale->rCLClick(row("10000506"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        // The table is constant, so the path is added to a copy.
        json rule = c.rule;
        rule["path"] = SaleLayer::kSalePath;
        ASSERT_TRUE(server().control(rule));
        // The list of requests grows through the whole case, so each round compares with the count
        // taken just before it.
        const std::size_t sent = requestsOf(SaleLayer::kSalePath).size();
        sale->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
        // The busy flag is up as soon as the click returns, before the reply arrives; that is what
        // holds back a second press.
        EXPECT_TRUE(sale->isDoing());
        ASSERT_TRUE(settle());
        EXPECT_EQ(requestsOf(SaleLayer::kSalePath).size(), sent + 1);
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_FALSE(sale->isDoing()) << "cleared with the failure";
        // The selection is kept on failure, so the player can press again without ticking the
        // cards anew.
        EXPECT_EQ(sale->selectedCardList().size(), 1u) << "the ticks stay";
        EXPECT_TRUE(toolBarShown());
    }

    // While a sale runs, a second press and the row taps do nothing.
    holdReplies({{"path", SaleLayer::kSalePath}});
    // Four actions follow while the first sale waits for its reply: a second sale, a row tap and
    // an automatic selection must all be dropped. The sent text holds card 10000506 alone, which
    // shows that the tap on 10000507 was not stored either.
    const std::size_t sent = requestsOf(SaleLayer::kSalePath).size();
    sale->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    sale->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    sale->rCLClick(row("10000507"));
    sale->autoSelected(sale->heroNavBar());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(SaleLayer::kSalePath).size(), sent + 1);
    EXPECT_TRUE(requestsOf(SaleLayer::kAutoSelectPath).empty());
    EXPECT_EQ(lastParams(SaleLayer::kSalePath).value("sale", ""), "10000506,");
    EXPECT_FALSE(sale->isDoing());

    // The server refuses a text without its last comma, and a card it does not offer.
    for (const char* text : {"10000507", "10000501,", "10000507,10000507,"}) {
        SCOPED_TRACE(text);
        // Sent past the page, which would add the comma itself, so that the server's own checks
        // are reached. The third text names one card twice.
        GameCall::send(root_.get(), SaleLayer::kSalePath, {{"sale", text}}, [](const json&) {});
        ASSERT_TRUE(settle());
        EXPECT_EQ(alerts().back(), "卡牌不可出售");
    }
}

TEST_P(SalePagesPhone, WithoutATickTheToolBarClosesAndAFailedListKeepsThePage) {
    SaleLayer* sale = open<SaleLayer>();
    sale->rCLClick(row("10000505"));
    EXPECT_TRUE(toolBarShown());
    sale->rCLClick(row("10000505"));
    EXPECT_FALSE(toolBarShown());
    EXPECT_TRUE(sale->selectedCardList().empty());
    // Called directly, as a tap could not reach a closed bar: the page itself must refuse an empty
    // selection.
    sale->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(SaleLayer::kSalePath).empty()) << "no sale from a closed bar";

    recorder_.clear();
    ASSERT_TRUE(server().control({{"path", SaleLayer::kEndpoint}, {"mode", "drop"}}));
    sale->pageNext(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts(), (Texts{GameCallOptions::kNetworkErrorText}));
    // Five rows are those of page 1; page 2 would have four.
    EXPECT_EQ(rowIds().size(), 5u) << "the rows stay";
}

// ---- Dissolve --------------------------------------------------------------------------

TEST_P(SalePagesTest, DissolvingACardAddsItsEssenceAndTheCardLeavesTheList) {
    // The rows slide in one after another: a picture half-way.
    screen_ = ZeroLayer::layer();
    // Added by hand and not through open(), whose 0.5 s wait would let the slide finish before the
    // picture.
    root_->addChild(screen_.get());
    ASSERT_TRUE(settle());
    stepSeconds(0.15);
    saveShot("ZeroLayer-sliding");
    // Replaces the page put up by hand, so the checks below run on a fresh one.
    ZeroLayer* zero = open<ZeroLayer>();
    EXPECT_EQ(pageKeys(lastParams("blocks/SplitList")), (Texts{"1", "0", "0", "0"}));
    ASSERT_EQ(rowIds(), (Texts{"10000504", "10000505", "10000506", "10000507", "10000508"}))
        << "the cards outside the teams that give essence";
    EXPECT_EQ(zero->heroNavBar()->pageLabel()->string(), "页码: 1/2") << "the experience cards give none";
    EXPECT_EQ(row("10000507")->funType(), RoleCardList::kDissolve);
    EXPECT_NE(nodeWithText("可获得精元：2", row("10000507")), nullptr);
    EXPECT_EQ(zero->heroNavBar()->blockLabel()->getCurNum(), 0);
    saveShot("ZeroLayer");

    // A locked card's button does nothing.
    row("10000507")->setLocked(true);
    // Only the lock stops this click, since the same card gives essence; it is unlocked again
    // afterwards so that the rest of the case has a normal row.
    zero->rCLZeroClick(row("10000507"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(ZeroLayer::kSplitPath).empty());
    row("10000507")->setLocked(false);

    recorder_.clear();
    zero->rCLZeroClick(row("10000504"));
    ASSERT_TRUE(settle());
    // One card is dissolved at a time, so the id goes without the comma that the sale text needs.
    EXPECT_EQ(lastParams(ZeroLayer::kSplitPath).value("split", ""), "10000504");
    EXPECT_EQ(alerts(), (Texts{"归元成功!获得30魂魄!"}));
    // The new amount is stored in the shared state and in the player's database record at once,
    // while the label on the page rolls up to it.
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 30);
    EXPECT_EQ(ztJsonInt(ztJsonMember(SqlMan::sharedSqlMan()->getPlayerData(), "f_ucard_blocks")), 30);
    stepSeconds(1.25);
    const int rolling = zero->heroNavBar()->blockLabel()->getCurNum();
    EXPECT_GT(rolling, 0);
    EXPECT_LT(rolling, 30) << "half-way through its 2.5 s";
    saveShot("ZeroLayer-dissolved");
    EXPECT_EQ(rowIds().size(), 5u) << "nothing reloads before the alert is confirmed";

    ASSERT_TRUE(recorder_.confirmLastAlert());
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("blocks/SplitList").value("page", ""), "1");
    // Card 10000504 has gone and 10000509 has moved up from the second page to fill the fifth
    // place.
    EXPECT_EQ(rowIds(), (Texts{"10000505", "10000506", "10000507", "10000508", "10000509"}));
    stepSeconds(1.5);
    EXPECT_EQ(zero->heroNavBar()->blockLabel()->getCurNum(), 30);
}

TEST_P(SalePagesPhone, AFailedDissolveLeavesThePageUsable) {
    ZeroLayer* zero = open<ZeroLayer>();
    recorder_.clear();
    const json rules[] = {{{"mode", "error"}, {"m", "卡牌不可归元"}, {"c", "SPLIT_INVALID"}}, {{"mode", "drop"}}};
    for (json rule : rules) {
        rule["path"] = ZeroLayer::kSplitPath;
        ASSERT_TRUE(server().control(rule));
        // Two buttons in a row, with the first request still open: the second must be ignored,
        // which gives one request for each rule.
        zero->rCLZeroClick(row("10000506"));
        zero->rCLZeroClick(row("10000507"));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(zero->isDoing());
    }
    EXPECT_EQ(alerts(), (Texts{"卡牌不可归元", GameCallOptions::kNetworkErrorText}));
    EXPECT_EQ(requestsOf(ZeroLayer::kSplitPath).size(), 2u) << "one each time: the second button waited";
    // Neither failure may change the essence the client knows, even though the server carried out
    // the dropped request.
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 0);
    zero->rCLZeroClick(row("10000508"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts().back(), "归元成功!获得5魂魄!") << "and works again";
    // The dropped dissolve went through on the server: its essence comes with this reply.
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 6);
}

// ---- Souls -----------------------------------------------------------------------------

TEST(SalePagesSouls, ARowIsCompleteWhenItsSoulsAndTheUsableEssenceReachTheNeed) {
    // The souls owned, the souls needed, the most essence this card accepts, and the essence the
    // player has.
    struct Case {
        int souls, need, usable, essence;
        bool together;
    };
    // Essence counts up to the smaller of the card's limit and the player's stock. With 8 of 10
    // souls, a limit of 5 and a stock of 2 the sum is 10 and the row is complete; a limit of 1
    // gives 9 however large the stock is.
    const Case cases[] = {
        {8, 10, 5, 2, true},  {8, 10, 5, 1, false},   {8, 10, 1, 100, false},
        {10, 10, 0, 0, true}, {0, 60, 20, 60, false}, {45, 60, 20, 15, true},
        {INT_MAX, INT_MAX, 5, 5, true},  // the sum goes past the int range without wrapping round
    };
    for (const Case& c : cases) {
        const json record = {{"f_blocks", std::to_string(c.souls)},
                             {"f_need_blocks", std::to_string(c.need)},
                             {"f_use_jingyuan", std::to_string(c.usable)}};
        EXPECT_EQ(SoulLayer::isTogether(record, c.essence), c.together) << record.dump() << " essence " << c.essence;
    }
}

TEST_P(SalePagesTest, ACompleteCardIsSummonedWithEssenceFirstOrSoulsFirst) {
    // Essence first: 30 from dissolving card 504.
    ZeroLayer* zero = open<ZeroLayer>();
    // Gives the player real essence on the server as well as in the client, so that the summon
    // further down is accepted by both.
    zero->rCLZeroClick(row("10000504"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(KWUC::sharedKWUC()->userUBlocks(), 30);

    SoulLayer* soul = open<SoulLayer>();
    EXPECT_EQ(pageKeys(lastParams("blocks/list")), (Texts{"1", "0", "0", "0"}));
    ASSERT_EQ(soul->itemList().size(), 5u);
    EXPECT_EQ(soul->heroNavBar()->pageLabel()->string(), "页码: 1/2");
    // Reads the page's current rows at each call, so it can be used again after the list reloads.
    auto together = [&] {
        Texts ids;
        for (const Ref<RoleCardList>& row : soul->itemList()) {
            if (!row->isNotTogether()) ids.push_back(ztJsonString(ztJsonMember(*row->itemDict(), "f_system_card_id")));
        }
        return ids;
    };
    // Each row is judged by itself against the full 30, as if no other row would use any: 45 + 20
    // reaches 60, and 60 of 60 needs none.
    EXPECT_EQ(together(), (Texts{"201", "209", "203"})) << "45 + 20 and 8 + 5 with 30 essence; 60 of 60";
    // A copy, which keeps these rows alive when the page swaps its list after the summon.
    const std::vector<Ref<RoleCardList>> rows = soul->itemList();
    EXPECT_NE(nodeWithText("魂魄：45/60", rows[0].get()), nullptr);
    EXPECT_NE(nodeWithText("可使用精元：20", rows[0].get()), nullptr);
    EXPECT_FALSE(soul->heroNavBar()->isSelected()) << "unticked on each visit";
    saveShot("SoulLayer");

    recorder_.clear();
    // With the box ticked the request carries type "1" and essence is spent before souls: 20
    // essence, the card's limit, and 40 souls make the 60.
    soul->heroNavBar()->setIsSelected(true);
    soul->rCLCallingClick(rows[0].get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams(SoulLayer::kUnitePath).value("unite", ""), "201");
    EXPECT_EQ(lastParams(SoulLayer::kUnitePath).value("type", "?"), "1");
    EXPECT_EQ(alerts(), (Texts{"召唤成功!"}));
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 10) << "20 of the 30 stood in for souls";
    EXPECT_EQ(ztJsonInt(ztJsonMember(SqlMan::sharedSqlMan()->getPlayerData(), "f_ucard_blocks")), 10);
    stepSeconds(1.25);
    const int rolling = soul->heroNavBar()->blockLabel()->getCurNum();
    // The amount falls this time, from 30 to 10, so half-way the label must be between the two.
    EXPECT_GT(rolling, 10);
    EXPECT_LT(rolling, 30) << "rolling down, half-way";
    saveShot("SoulLayer-summoned");
    ASSERT_TRUE(recorder_.confirmLastAlert());
    ASSERT_TRUE(settle());
    stepSeconds(0.5);
    EXPECT_NE(nodeWithText("魂魄：5/60", soul->itemList()[0].get()), nullptr) << "40 souls spent";
    // Card 201 is now far short with 5 souls and 10 essence. Card 209 still has enough, as it
    // takes no more than 5 of the 10 left.
    EXPECT_EQ(together(), (Texts{"209", "203"}));

    // Souls first, the box unticked: "type" is the empty string and no essence goes.
    soul->heroNavBar()->setIsSelected(false);
    // Fetched again from the page, since the reload after the alert replaced the rows; the third
    // one is card 203, complete by its souls alone.
    soul->rCLCallingClick(soul->itemList()[2].get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams(SoulLayer::kUnitePath).value("unite", ""), "203");
    EXPECT_EQ(lastParams(SoulLayer::kUnitePath).value("type", "?"), "");
    EXPECT_EQ(KWUC::sharedKWUC()->userUBlocks(), 10);

    // The summoned cards joined the player's cards, the dissolved one left.
    json cards;
    GameCall::send(root_.get(), "list/list", {{"page", "3"}, {"type", "0"}},
                   [&cards](const json& reply) { cards = reply; });
    // The reply is written into a local variable, so it has to arrive before the checks below read
    // it.
    ASSERT_TRUE(settle());
    // Twelve cards, one dissolved and two summoned: 12 - 1 + 2 = 13. With five to a page, three
    // are left for page 3.
    EXPECT_EQ(ztJsonInt(ztJsonMember(cards, "total")), 13);
    ASSERT_EQ(ztJsonMember(cards, "list").size(), 3u);
    EXPECT_EQ(cards["list"][1].value("f_system_card_id", ""), "201");
    EXPECT_EQ(cards["list"][2].value("f_system_card_id", ""), "203");
    // New ids continue after the fixture's last one, 10000512, so the second summon gets 10000514.
    EXPECT_EQ(cards["list"][2].value("f_player_card_id", ""), "10000514");
}

TEST_P(SalePagesPhone, AnIncompleteRowRefusesWithAToastAndAShortOrFailedSummonLeavesThePageUsable) {
    SoulLayer* soul = open<SoulLayer>();
    const std::vector<Ref<RoleCardList>> rows = soul->itemList();
    ASSERT_TRUE(rows[0]->isNotTogether()) << "45 souls and no essence";
    // The row's own state stops the click: a short message appears and no request goes out.
    soul->rCLCallingClick(rows[0].get());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(SoulLayer::kUnitePath).empty());
    EXPECT_EQ(recorder_.recordsOf(Kind::Toast).size(), 1u);
    EXPECT_EQ(recorder_.recordsOf(Kind::Toast)[0].text, "魂魄未集齐");

    // The client thinks it has the essence; the server knows better.
    KWUC::sharedKWUC()->setUserUBlocks(30);
    // A row's completeness is worked out when the list loads, so changing the stored essence has
    // no effect on the rows until this reload.
    soul->loadPage();
    ASSERT_TRUE(settle());
    ASSERT_FALSE(soul->itemList()[0]->isNotTogether());
    recorder_.clear();
    soul->rCLCallingClick(soul->itemList()[0].get());
    soul->rCLCallingClick(soul->itemList()[2].get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(SoulLayer::kUnitePath).size(), 1u) << "the second waited for the first";
    // The client's 30 was set by hand and the server has none, so the refusal comes back as an
    // alert, unlike the toast of an incomplete row.
    EXPECT_EQ(alerts(), (Texts{"魂魄未集齐"})) << "the server's refusal";
    EXPECT_FALSE(soul->isDoing());

    recorder_.clear();
    ASSERT_TRUE(server().control({{"path", SoulLayer::kUnitePath}, {"mode", "drop"}}));
    soul->rCLCallingClick(soul->itemList()[2].get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts(), (Texts{GameCallOptions::kNetworkErrorText}));
    EXPECT_FALSE(soul->isDoing());
    // The row still looks complete here, because the dropped request brought no reload, so the
    // click does go out. Refused, dropped and this one make three requests.
    soul->rCLCallingClick(soul->itemList()[2].get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(SoulLayer::kUnitePath).size(), 3u) << "usable again";
    // The dropped summon went through on the server: the souls of 203 are spent.
    EXPECT_EQ(alerts().back(), "魂魄未集齐");

    // The page arrows wrap over the two pages.
    soul->pageUp(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("blocks/list").value("page", ""), "2");
    // Six soul entries at five to a page leave one for the second.
    EXPECT_EQ(soul->itemList().size(), 1u);
    soul->pageNext(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("blocks/list").value("page", ""), "1");
}

}  // namespace
