// The bag pages against the stand-in server: each page's first request, rows
// and tab bar; the paging and the sort; using goods by kind (goods, bonus
// cards, fish, the rename card) with their replies, toasts and reloads; the
// failures (a dropped connection, a refusal) and replies to a page that is
// gone; screenshots of every page on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/Filter.h"
#include "game/cards/ItemCardList.h"
#include "game/cards/OtherCard.h"
#include "game/cultivation/BagItemPage.h"
#include "game/cultivation/BagNavBar.h"
#include "game/cultivation/ItemLayer.h"
#include "game/cultivation/PackageLayer.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TipMaid.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using nlohmann::json;

// The fixture keeps at most one page at a time in page_. showPage swaps pages, and the helpers
// that look at rows work on the page held there, so a test has to show a page before it calls
// them.
class BagTest : public RootScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this test
        // the sheets would be loaded on a screen that was never set up.
        if (HasFatalFailure()) return;
        showSheets({"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist",
                    "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist",
                    "Filter_Sheet.plist"});
        // The starting energy of 20 differs from the 38 that the fish test expects, so that check
        // can pass only if eating the fish really changed the value.
        KWUC::sharedKWUC()->setUserMaxEnergy(50);
        KWUC::sharedKWUC()->setUserEnergy(20);
    }
    void TearDown() override {
        // These pop-ups are shared objects that outlive a test, and some tests end with one still
        // open, such as the treasure's detail. Closing them here keeps them out of the next test's
        // screen.
        Filter::sharedFilter()->close();
        OtherCard::sharedOtherCard()->close();
        TipMaid::sharedTipMaid()->close();
        // page_ is null when a test took its page off itself, as the test of late replies does.
        // The reference is dropped before the base tears the screen down.
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        ScreenTest::TearDown();
    }

    // A new page on the root layer, its first list in and its rows slid into place.
    template <class Page>
    Page* showPage(Page* page) {
        // The old page goes first, so a test can show several pages in a row and searches find
        // only the rows and bar of the new one.
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = page;
        root_->addChild(page);
        // An ASSERT macro needs a function that returns void, so a failure here is recorded and
        // the page is returned all the same.
        EXPECT_TRUE(settle());
        stepSeconds(0.6);
        return page;
    }
    // The cast is not checked at run time: package() is right only while a PackageLayer is shown,
    // and itemPage() only while the page is one of the BagItemPage kind.
    PackageLayer* package() const { return static_cast<PackageLayer*>(page_.get()); }
    BagItemPage* itemPage() const { return static_cast<BagItemPage*>(page_.get()); }

    // Reads the newest request to the path and copies only the keys listed below, so other
    // parameters do not disturb a comparison. A key that was not sent stays absent: the ItemLayer
    // case, which expects just "page" and "pages", therefore also proves that no "rows" or "type"
    // went out. With no request at all the result is a JSON null, which equals no object.
    json lastParams(const std::string& path) const {
        const std::vector<json> sent = requestsOf(path);
        if (sent.empty()) return nullptr;
        json keys = json::object();
        for (const char* key : {"page", "pages", "rows", "type", "goods_id", "fish_id"}) {
            if (sent.back()["params"].contains(key)) keys[key] = sent.back()["params"][key];
        }
        return keys;
    }
    // The values are strings because JSON comparison tells "1" from 1; a number here would not
    // match what was sent.
    static json listKeys(const char* page, const char* pages, const char* rows, const char* type) {
        return {{"page", page}, {"pages", pages}, {"rows", rows}, {"type", type}};
    }
    // The goods row of the id on the page shown.
    ItemCardList* goodsRow(int id) const {
        // The search covers only the rows of the page shown and ends in null when the goods is not
        // among them. The tests use that null to prove that the last piece of a goods was used up.
        for (const Ref<ItemCardList>& row : package()->itemList()) {
            if (ztJsonInt(ztJsonMember(*row->itemDict(), "f_id")) == id) return row.get();
        }
        return nullptr;
    }
    // Taps the use button of the goods row of the id.
    void use(int id) {
        ItemCardList* row = goodsRow(id);
        // A failed ASSERT leaves only this helper, and the calling test runs on. The id is printed
        // to tell which use it was.
        ASSERT_NE(row, nullptr) << id;
        ASSERT_NE(row->useButton(), nullptr);
        // The button is a menu and its first child is the item that takes the tap. The tap goes to
        // a point on the screen, so rows that have just been reloaded need their slide finished
        // first; hence the 0.6 s steps between uses.
        tap(centreOf(static_cast<ZTNode*>(row->useButton()->children()->objectAtIndex(0))));
    }
    // The texts gather from the last recorder_.clear(), so a test clears the recorder before the
    // action whose toasts it compares as a whole.
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Toast)) texts.push_back(record.text);
        return texts;
    }

    // Heights are written as offsets from the window's centre, H() being 284 on a window 568
    // points high.
    float H() const { return winHeight_ / 2; }
    // The list area grows by this much both below and above, which is why its height is checked
    // with twice F() and its lower edge with one.
    float F() const { return winHeight_ == 568 ? 45.0f : 1.0f; }
    // Helper cp's 4-inch move of a point above the centre.
    float up() const { return winHeight_ == 568 ? 45.0f : 0.0f; }

    Ref<ZTLayer> page_;
};

INSTANTIATE_TEST_SUITE_P(Screens, BagTest, testing::Values("iphone4", "iphone5"));

// A class of its own lets these tests have their own list of screens: those written for BagTest
// run on both phones, those for BagPhone once, as what they check is behaviour and not layout.
class BagPhone : public BagTest {};
INSTANTIATE_TEST_SUITE_P(Phone, BagPhone, testing::Values("iphone4"));

}  // namespace

// Every page: its first request, its list area, its rows, its bar; a screenshot.
TEST_P(BagTest, EachPageAsksItsFirstPageAndShowsItsRowsUnderItsBar) {
    // scrollH is the height of the list area before F() is added, top is the offset of its upper
    // edge from the window's centre, and pitch is the distance between the centres of neighbouring
    // rows.
    struct Case {
        const char* name;
        std::function<ZTLayer*()> make;
        const char* path;
        json firstKeys;
        std::size_t rows;
        float pitch;
        float scrollH;
        float top;
        const char* bagText;   // null: no page facts
        const char* pageText;
        bool arrows;
    };
    // The first request carries "0" for "pages" and "rows" since no reply has supplied them yet;
    // later requests repeat the numbers of the last reply. The arrows are expected even on the two
    // pages without page facts, but not where the facts read 1/1.
    const Case cases[] = {
        {"PackageLayer", [] { return PackageLayer::layer(); }, "item/usedList", listKeys("1", "0", "0", "0"), 5, 86,
         324, 123, nullptr, nullptr, true},
        {"WeaponLayer", [] { return WeaponLayer::layer(); }, "weapon/list", listKeys("1", "0", "0", "0"), 5, 86, 296,
         92, "法宝: 8", "页码: 1/2", true},
        {"ZhenfaLayer", [] { return ZhenfaLayer::layer(); }, "zhenfa/list", listKeys("1", "0", "0", "0"), 5, 86, 296,
         92, "阵法: 5", "页码: 1/1", false},
        {"SkillLayer", [] { return SkillLayer::layer(); }, "skill/list", listKeys("1", "0", "0", "0"), 3, 86, 296, 92,
         "奥义: 3", "页码: 1/1", false},
        {"ItemLayer", [] { return ItemLayer::layer(); }, "item/list", json{{"page", "1"}, {"pages", "0"}}, 3, 124,
         324, 123, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZTLayer* page = showPage(c.make());
        EXPECT_EQ(lastParams(c.path), c.firstKeys);

        ScrollMan* scroller = ScrollMan::sharedScrollMan();
        // One scroller serves all the pages in turn, so each new page must have taken it over as
        // its own child.
        EXPECT_EQ(scroller->parent(), page);
        // For PackageLayer on the 568-point window the lower edge is 284 + 123 - 324 - 45 = 38 and
        // the height 324 + 90 = 414, which puts the upper edge at 452.
        EXPECT_EQ(scroller->position(), CGPointMake(0, H() + c.top - c.scrollH - F()));
        EXPECT_FLOAT_EQ(scroller->scrollViewSize().height, c.scrollH + 2 * F());
        EXPECT_EQ(scroller->arrowLeftMenu()->isVisible(), c.arrows);

        // The rows from the top, slid in to 10 points from the left.
        std::vector<ZTNode*> rows;
        // The rows are of two classes, so both are gathered. Their order matters, because the
        // positions below are worked out from the index.
        for (ZTNode* node : findAll<ZTNode>(scroller->scrollView())) {
            if (dynamic_cast<ItemCardList*>(node) || dynamic_cast<SuitList*>(node)) rows.push_back(node);
        }
        ASSERT_EQ(rows.size(), c.rows);
        // The content is never lower than the list area plus one point. Five rows of 86 give 430,
        // while the three rows of SkillLayer give only 258 and so get 297.
        const float height = std::max(c.pitch * float(c.rows), c.scrollH + 1);
        EXPECT_FLOAT_EQ(scroller->scrollView()->contentSize().height, height);
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const float w = rows[n]->contentSize().width;
            // A row's position is its centre. With a content height of 430 and a pitch of 86 the
            // first row stands at 387 and the second at 301.
            EXPECT_EQ(rows[n]->position(), CGPointMake(w / 2 + 10, height - c.pitch / 2 - c.pitch * float(n))) << n;
        }

        BagNavBar* bar = find<BagNavBar>(page);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->parentCommander(), page);
        EXPECT_EQ(bar->navBG()->position(), CGPointMake(160, H() + 142 + up()));
        for (int tab = 0; tab < BagNavBar::kTabCount; ++tab) {
            EXPECT_EQ(bar->tabMenu(tab)->touchPriority(), BagNavBar::kTouchPriority);
            EXPECT_FLOAT_EQ(bar->tabMenu(tab)->scale(), 0.8f);
        }
        // The tab's name is chosen by the first letter of the case's name, and any letter other
        // than P, W, Z or S counts as "Item". A new case needs its own branch here.
        EXPECT_TRUE(nodeShowing(std::string("BagNav") + (c.name[0] == 'P' ? "Package" : c.name[0] == 'W' ? "Weapon"
                                                          : c.name[0] == 'Z' ? "Zhenfa" : c.name[0] == 'S' ? "Skill"
                                                                                                     : "Item") + "On",
                                bar))
            << "the page's own tab is lit";
        if (c.bagText) {
            EXPECT_EQ(bar->bagLabel()->string(), c.bagText);
            EXPECT_EQ(bar->pageLabel()->string(), c.pageText);
            EXPECT_EQ(bar->filterLabel()->string(), " ") << "no order chosen yet";
            EXPECT_EQ(bar->pageLabelStroke()->parent(), bar);
            EXPECT_EQ(bar->toolsBG()->position(), CGPointMake(160, H() + 107 + up()));
            EXPECT_EQ(bar->filterButton()->position(), CGPointMake(160 + 118, H() + 110 + up()));
            EXPECT_EQ(bar->navLine(), nullptr);
        } else {
            EXPECT_EQ(bar->toolsBG(), nullptr);
            EXPECT_EQ(bar->filterButton(), nullptr);
            EXPECT_EQ(bar->bagLabel(), nullptr);
            EXPECT_EQ(bar->navLine()->position(), CGPointMake(160, H() + 126 + up()));
            bar->setNavInfo({{"page", "2"}, {"pages", "5"}, {"total", "9"}});
            EXPECT_EQ(bar->bagLabel(), nullptr) << "no page facts to set";
        }
        stepFrames(1);
        saveShot(std::string("Bag") + c.name);
    }
}

TEST_P(BagPhone, TheTabsAskForTheirPagesAndTheBarSwallowsWhatBeginsOnIt) {
    showPage(WeaponLayer::layer());
    // The pointer belongs to the WeaponLayer page and is used until SkillLayer replaces that page
    // further down.
    BagNavBar* bar = itemPage()->bagNavBar();
    const char* const tabs[] = {"BagNavPackageOff", "BagNavWeaponOn", "BagNavZhenfaOff", "BagNavSkillOff",
                                "BagNavItemOff"};
    // The probe only notes the name of the screen asked for, so the page and its bar stay in place
    // and the next tab can be tapped. Clearing it each time proves one request per tap, the lit
    // tab included.
    for (int tab = 0; tab < BagNavBar::kTabCount; ++tab) {
        probe_->names.clear();
        ASSERT_TRUE(tapOn(tabs[tab]));
        EXPECT_EQ(probe_->names, std::vector<std::string>{BagNavBar::screenOf(tab)}) << tab;
    }

    // Between two tabs on the plate, and on the strip: swallowed; below: the list's.
    Ref<TouchCounter> below = TouchCounter::node();
    // The counter lies beneath the page and sees only the touches that nothing above it swallowed.
    root_->addChild(below.get(), -1);
    probe_->names.clear();
    const CGPoint plate = centreOf(bar->navBG());
    // The tabs, shrunk about the window's centre, stand 63 points apart with 3 points between them.
    tap(CGPointMake(plate.x - 31.5f, plate.y));
    tap(CGPointMake(centreOf(bar->toolsBG()).x - 100, centreOf(bar->toolsBG()).y));
    EXPECT_EQ(below->touches, 0);
    EXPECT_TRUE(probe_->names.empty());
    // This tap lands below the bar and must reach the counter; otherwise the zero above would
    // prove nothing.
    tap(CGPointMake(160, H() - 60));
    EXPECT_EQ(below->touches, 1);
    below->removeFromParentAndCleanup(true);

    // Page 2 of 2, then an order: page 1 with its code, "pages" and "rows" as the last reply had them.
    itemPage()->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("weapon/list"), listKeys("2", "2", "8", "0"));
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 2/2");
    // Of the 8 treasures, 5 are on the first page and 3 are left for the second.
    EXPECT_EQ(itemPage()->itemList().size(), 3u);
    ASSERT_TRUE(tapOn("ButtonOrderOff"));
    Filter* filter = Filter::sharedFilter();
    ASSERT_TRUE(filter->running());
    EXPECT_EQ(filter->parentLayer(), bar);
    EXPECT_EQ(filter->callType(), 1) << "the bag lists' choices";
    ASSERT_TRUE(tapOn("FilterOrangeOff"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("weapon/list"), listKeys("1", "2", "8", "5"));
    EXPECT_EQ(bar->filterLabel()->string(), "排序: 橙色");
    EXPECT_EQ(bar->pageLabel()->string(), "页码: 1/2");

    // Page 1's left arrow wraps to the last page.
    itemPage()->pageUp(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("weapon/list"), listKeys("2", "2", "8", "5"));

    // One page: the arrows do nothing.
    showPage(SkillLayer::layer());
    // The count is taken after the page has made its own first request, so any growth would come
    // from the arrows.
    const std::size_t asked = requestsOf("skill/list").size();
    itemPage()->pageUp(ScrollMan::sharedScrollMan());
    itemPage()->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("skill/list").size(), asked);
}

TEST_P(BagPhone, ATreasureRowOpensItsDetailWhoseStrengthenButtonLeadsToStrengthening) {
    showPage(WeaponLayer::layer());
    // The index and the id checked at the end belong together: the second row is the treasure
    // 20002.
    ItemCardList* row = itemPage()->itemList()[1].get();
    tap(centreOf(static_cast<ZTNode*>(row->useButton()->children()->objectAtIndex(0))));
    OtherCard* detail = OtherCard::sharedOtherCard();
    ASSERT_TRUE(detail->parent() != nullptr) << "the row's button opens the detail pop-up";
    probe_->names.clear();
    ASSERT_TRUE(tapOn("MViewButtonWeaponOff"));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"StrengthenLayer"});
    // The chosen treasure is handed over through this record in KWUC, so the right screen name
    // alone would not be enough.
    EXPECT_EQ(ztJsonString(ztJsonMember(KWUC::sharedKWUC()->cacheStrengthenDict(), "f_player_weapon_id")), "20002");
}

TEST(BagGoodsUse, EachGoodsIsUsedTheWayItsIdSays) {
    using Use = PackageLayer::Use;
    struct Case {
        json record;
        Use use;
    };
    // The cases fix the order of the decisions. Id 27 wins even over a fish id; next a fish id
    // other than 0 wins over the goods id, so 20 with fish 3 is a fish; then 20 and 21, and 23 and
    // 24, are the bonus cards. The rest are plain goods, with 22 and 25 as the neighbours. An id
    // may be a string or a number.
    const Case cases[] = {
        {{{"f_id", "27"}}, Use::Rename},
        {{{"f_id", "27"}, {"f_fish_id", "2"}}, Use::Rename},
        {{{"f_id", "16"}, {"f_fish_id", "1"}}, Use::Fish},
        {{{"f_id", "20"}, {"f_fish_id", "3"}}, Use::Fish},
        {{{"f_id", "16"}, {"f_fish_id", "0"}}, Use::Goods},
        {{{"f_id", "20"}}, Use::ExpBuff},
        {{{"f_id", 21}}, Use::ExpBuff},
        {{{"f_id", "23"}}, Use::GoldBuff},
        {{{"f_id", "24"}}, Use::GoldBuff},
        {{{"f_id", "22"}}, Use::Goods},
        {{{"f_id", "25"}}, Use::Goods},
        {{{"f_id", "1"}}, Use::Goods},
    };
    for (const Case& c : cases) EXPECT_EQ(PackageLayer::useOf(c.record), c.use) << c.record.dump();
}

TEST_P(BagPhone, GoodsAreUsedByIdAndEachUseEndsWithAToastAndAReloadOfTheSamePage) {
    showPage(PackageLayer::layer());
    KWUC* state = KWUC::sharedKWUC();

    // Goods: "item/used" by id, what it gave in the toast, the same page again.
    recorder_.clear();
    use(1);
    ASSERT_TRUE(settle());
    // The extra parentheses are needed because braces do not protect commas from the preprocessor
    // when the macro's arguments are split.
    EXPECT_EQ(lastParams("item/used"), (json{{"goods_id", "1"}}));
    EXPECT_EQ(toasts(), std::vector<std::string>{"恢复了30点体力"});
    // One request from opening the page and one from the reload after the use.
    EXPECT_EQ(requestsOf("item/usedList").size(), 2u);
    EXPECT_EQ(package()->goodID(), 1);
    stepSeconds(0.6);
    EXPECT_EQ(ztJsonString(ztJsonMember(*goodsRow(1)->itemDict(), "f_count")), "2") << "the server's count";

    // The experience bonus card: its end time in KWUC.
    recorder_.clear();
    use(20);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastParams("item/used"), (json{{"goods_id", "20"}}));
    EXPECT_EQ(state->userBuffExpTime(), 3600);
    EXPECT_EQ(toasts(), std::vector<std::string>{PackageLayer::kBuffToast});
    stepSeconds(0.6);
    EXPECT_EQ(goodsRow(20), nullptr) << "the last one used";

    // The fish: "item/eatfish" with its fish id; the energy it gave.
    recorder_.clear();
    use(16);
    ASSERT_TRUE(settle());
    // The row is found by its goods id 16, but the request must name the fish id 3 of its record.
    EXPECT_EQ(lastParams("item/eatfish"), (json{{"fish_id", "3"}}));
    EXPECT_EQ(state->userEnergy(), 38);
    EXPECT_EQ(state->userEnergyDate(), 240);
    EXPECT_EQ(toasts(), std::vector<std::string>{"饱饱一餐，恢复15点精力值！"});
    stepSeconds(0.6);

    // The rename card: the dialog, no request; the new nick reloads the page.
    recorder_.clear();
    // The totals are noted beforehand because recorder_.clear() is for toasts and alerts, while
    // the requests are compared by how much they grow.
    const std::size_t used = requestsOf("item/used").size();
    const std::size_t lists = requestsOf("item/usedList").size();
    use(27);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("item/used").size(), used);
    EXPECT_EQ(requestsOf("item/usedList").size(), lists);
    EXPECT_TRUE(TipMaid::sharedTipMaid()->running()) << "the rename dialog is up";
    // The dialog is closed without a name being entered; the page's answer to a new nick is then
    // tried by calling it directly.
    TipMaid::sharedTipMaid()->close();
    package()->TMReName("新名字");
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("item/usedList").size(), lists + 1);

    // A fish going off reloads the page.
    package()->doTimeUp("3");
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("item/usedList").size(), lists + 2);
}

TEST_P(BagPhone, TheSilverBonusAndAUseOnPageTwoReloadPageTwo) {
    showPage(PackageLayer::layer());
    package()->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    stepSeconds(0.6);
    EXPECT_EQ(lastParams("item/usedList"), listKeys("2", "2", "7", "0"));
    use(23);
    ASSERT_TRUE(settle());
    EXPECT_EQ(KWUC::sharedKWUC()->userBuffGoldTime(), 3600);
    EXPECT_EQ(lastParams("item/usedList"), listKeys("2", "2", "7", "0")) << "the same page";
}

TEST_P(BagPhone, FailuresShowTheirAlertAndLeaveTheListAsItWas) {
    showPage(PackageLayer::layer());
    struct Case {
        json rule;
        const char* alert;
    };
    const Case cases[] = {
        {{{"path", "item/used"}, {"mode", "drop"}}, "网络错误，请稍后重试"},
        {{{"path", "item/used"}, {"mode", "error"}, {"c", "GOODS_NONE"}, {"m", "道具数量不足"}}, "道具数量不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        ASSERT_TRUE(server().control(c.rule));
        recorder_.clear();
        const std::size_t lists = requestsOf("item/usedList").size();
        use(2);
        ASSERT_TRUE(settle());
        const auto alerts = recorder_.recordsOf(Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, c.alert);
        // The alert sits on the root layer and not on the bag page.
        EXPECT_EQ(alerts[0].layer, root_.get());
        EXPECT_TRUE(toasts().empty());
        EXPECT_EQ(requestsOf("item/usedList").size(), lists) << "no reload";
        EXPECT_EQ(package()->itemList().size(), 5u);
    }
    // The server's own refusal: none of the goods left.
    EXPECT_EQ(requestsOf("item/used").size(), 2u);

    // A list that fails keeps the rows.
    ASSERT_TRUE(server().control({{"path", "item/usedList"}, {"mode", "drop"}}));
    recorder_.clear();
    package()->pageNext(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder_.recordsOf(Kind::Alert).size(), 1u);
    EXPECT_EQ(package()->itemList().size(), 5u);
}

TEST_P(BagPhone, RepliesToAPageThatIsGoneAreDropped) {
    // A list that comes after the page went.
    for (const std::function<ZTLayer*()>& make : std::vector<std::function<ZTLayer*()>>{
             [] { return PackageLayer::layer(); }, [] { return ItemLayer::layer(); },
             [] { return WeaponLayer::layer(); }}) {
        // The local reference keeps the page in memory after it is taken off the screen, so the
        // reply meets a page that exists but is no longer shown.
        Ref<ZTLayer> page = make();
        root_->addChild(page.get());
        page->removeFromParentAndCleanup(true);
        recorder_.clear();
        ASSERT_TRUE(settle());
        EXPECT_TRUE(findAll<ItemCardList>().empty());
        EXPECT_TRUE(findAll<SuitList>().empty());
        EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
    }

    // A use whose reply comes after the page went: no toast, no reload.
    showPage(PackageLayer::layer());
    const std::size_t lists = requestsOf("item/usedList").size();
    recorder_.clear();
    // The reply is held back, so that it cannot come while the tap's frames run.
    holdReplies({{"path", "item/used"}, {"count", 1}});
    use(1);
    page_->removeFromParentAndCleanup(true);
    page_ = nullptr;
    ASSERT_TRUE(settle());
    // The request did go out, so the missing toast and reload come from the page being gone and
    // not from a tap that missed.
    EXPECT_EQ(requestsOf("item/used").size(), 1u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(requestsOf("item/usedList").size(), lists);
}
