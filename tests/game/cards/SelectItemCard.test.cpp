// The item picker against the stand-in server (the fixture player's eight
// treasures, five formations, three skills and four skill books, five a
// page): each scene's call, rows and marks as a table; the odds and cost of
// ticked materials as a table (the divisor 0 gives 0, the sum held to 100);
// the cap of five materials; the alert on a carried item before a tick and
// an untick; the hand-overs of a pick, the confirm and the return; the title
// bar; screenshots of a pick and of ticked materials on both phone screens.

#include "game/cards/SelectItemCard.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/SelectItemCardNavBar.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/BottomToolsBar.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

// The id key of a scene's rows.
const char* idKeyOf(int scene) {
    // The picking and material scenes of treasures share one key, and so do those of formations.
    // Skills differ: scene 4 lists skills by f_cti_id, while scene 5 lists skill books by f_order,
    // which is also the answer for any other number.
    switch (scene) {
        case 0:
        case 1: return "f_player_weapon_id";
        case 2:
        case 3: return "f_player_zhenfa_id";
        case 4: return "f_cti_id";
        default: return "f_order";
    }
}

// Fixture that opens one picker at a time on the root layer and reads its state back as plain ids
// and texts. The selection lives in the KWUC caches and the odds on the shared tool bar, so the
// helpers look there as well as at the rows.
class SelectItemCardTest : public RootScreenTest {
protected:
    // A fatal assertion in the base SetUp only leaves that function, so the failure is checked
    // before anything uses the screen.
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // What the root scene loads for the picker.
        showSheets({"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist", "TitleSprite_Sheet.plist",
                    "BSICardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist"});
        resetCaches();
    }
    // The tool bar is a shared object that may hang under the picker, so it is closed while the
    // picker still exists. The caches are emptied last of the test's own state, before the base
    // takes the screen down.
    void TearDown() override {
        BottomToolsBar::sharedBottomToolsBar()->close();
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        resetCaches();
        ScreenTest::TearDown();
    }
    // KWUC is one object for the whole process, so an item or selection left here would be seen by
    // the next test. The reset runs before and after a test, and between the cases of some tables.
    static void resetCaches() {
        KWUC* state = KWUC::sharedKWUC();
        state->setCacheStrengthenDict(json::object());
        state->setCacheLearnZhenfaDict(json::object());
        state->setCacheLearnSkillDict(json::object());
        state->setCacheList(json::array());
        state->setCacheGetExp(0);
        state->setCacheNeedGold(0);
    }

    // A new picker of the scene on the root layer with its first page in;
    // `slide` seconds on, for the cases that look at the rows' places (the
    // last row of a page is in place after 0.38 s).
    SelectItemCard* open(int scene, double slide = 0) {
        // The former picker leaves the tree before its reference is replaced, so two pickers do
        // not stand on the root at once. The pointer returned is borrowed from screen_ and is good
        // until the next open.
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = SelectItemCard::layerWithScene(scene);
        root_->addChild(screen_.get());
        // The first page arrives with a server reply, so the rows exist only after this has run.
        // Caches that a scene reads must be filled before open is called.
        EXPECT_TRUE(settle());
        stepSeconds(slide);
        return screen_.get();
    }
    // The row of the page shown whose id is `id`.
    ItemCardList* row(const std::string& id) const {
        // Searches just the page on show, so an item of another page counts as missing. A miss is
        // recorded as a failure and gives nullptr. Rows should be looked up again after a page
        // change, since the list is filled anew.
        for (const Ref<ItemCardList>& r : screen_->itemList()) {
            if (ztJsonString(ztJsonMember(*r->itemDict(), idKeyOf(screen_->sceneType()))) == id) return r.get();
        }
        ADD_FAILURE() << "no row " << id;
        return nullptr;
    }
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const Ref<ItemCardList>& r : screen_->itemList()) {
            ids.push_back(ztJsonString(ztJsonMember(*r->itemDict(), idKeyOf(screen_->sceneType()))));
        }
        return ids;
    }
    std::vector<std::string> chosenIds() const {
        // Ids of the selection in the order of the ticks, read from the cache and not from the
        // rows, so items on other pages are included. The key is that of the open scene, so the
        // cached records must belong to it.
        std::vector<std::string> ids;
        for (const json& record : KWUC::sharedKWUC()->cacheList()) {
            ids.push_back(ztJsonString(ztJsonMember(record, idKeyOf(screen_->sceneType()))));
        }
        return ids;
    }
    // The assertion inside leaves this helper and not the calling test, so a caller goes on after
    // a failure here.
    void pageNext() {
        screen_->pageNext(ScrollMan::sharedScrollMan());
        ASSERT_TRUE(settle());
    }
    std::string oddsText() const { return BottomToolsBar::sharedBottomToolsBar()->label(0)->string(); }
    std::string silverText() const { return BottomToolsBar::sharedBottomToolsBar()->label(1)->string(); }
    // The bar is shared between screens, so being visible is not enough: it must also hang under
    // this picker.
    bool toolBarShown() const {
        BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
        return bar->isVisible() && bar->parent() == screen_.get();
    }

    // The reference keeps the picker alive after it has left the tree, which lets a test look at
    // its rows once it has been removed.
    Ref<SelectItemCard> screen_;
};

INSTANTIATE_TEST_SUITE_P(Screens, SelectItemCardTest, testing::Values("iphone4", "iphone5"));

// Behaviour that does not depend on the screen's height runs on one phone through this subclass; a
// test on the base fixture runs once for either phone.
class SelectItemCardPhone : public SelectItemCardTest {};
INSTANTIATE_TEST_SUITE_P(Phone, SelectItemCardPhone, testing::Values("iphone4"));

// The treasure being strengthened in the material scenes: 20002 (level 2, odds 150).
const json kTreasure = {{"f_player_weapon_id", "20002"}, {"f_level", "2"}, {"f_upgrade_odds", "150"}};
// The odds of a tick are its value over f_upgrade_odds, here 150: formation 30003 is worth 40, so
// alone it gives 26.67.
const json kFormation = {{"f_player_zhenfa_id", "30002"}, {"f_level", "2"}, {"f_upgrade_odds", "150"}};
// A skill carries no f_upgrade_odds; its divisor is the experience of its level, 500 at level 2.
const json kSkill = {{"f_cti_id", "1"}, {"f_level", "2"}};

// Opens the six scenes in turn and compares request, title, row places and marks with the table.
// Even scenes pick the item to strengthen, odd ones its materials, and the item being strengthened
// is missing from its own material list: 20002 in scene 1, 30002 in scene 3.
TEST_P(SelectItemCardPhone, EachSceneAsksItsListAndMarksItsRows) {
    struct Mark {
        std::string id;
        bool levelEnough;
        bool alertUsed;
    };
    struct Case {
        int scene;
        std::string endpoint;
        // Two strings in braces become a JSON array of two, not an object, so key and value are
        // read as extra[0] and extra[1].
        json extra;  // the scene's own request key, or null
        std::string title;
        int listType;
        int showType;
        float pitch;
        std::vector<Mark> rows;
    };
    const Case cases[] = {
        {0, "weapon/list", nullptr, "SelectStrengthenTitle", 0, 0, 86,
         {{"20001", false, false}, {"20002", false, false}, {"20003", true, false}, {"20004", false, false},
          {"20005", false, false}}},
        {1, "list/eatweaponlist", {"weapon_id", "20002"}, "SelectWeaponTitle", 1, 0, 65,
         {{"20001", false, true}, {"20003", false, false}, {"20004", false, true}, {"20005", false, false},
          {"20006", false, false}}},
        {2, "zhenfa/list", nullptr, "SelectZhenfaTitle", 0, 1, 86,
         {{"30001", false, false}, {"30002", false, false}, {"30003", true, false}, {"30004", false, false},
          {"30005", false, false}}},
        {3, "list/eatzhenfalist", {"zhenfa_id", "30002"}, "SelectUsedZhenfaTitle", 1, 1, 65,
         {{"30001", false, true}, {"30003", false, false}, {"30004", false, false}, {"30005", false, false}}},
        {4, "skill/list", nullptr, "SelectSkillTitle", 0, 2, 86,
         {{"1", false, false}, {"2", true, false}, {"15", false, false}}},
        {5, "list/itemList", nullptr, "SelectUsedSkillTitle", 1, 4, 65,
         {{"1", false, false}, {"2", false, false}, {"3", false, false}, {"4", false, false}}},
    };
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene));
        state->setCacheStrengthenDict(kTreasure);
        state->setCacheLearnZhenfaDict(kFormation);
        state->setCacheLearnSkillDict(kSkill);
        // A selection left from an earlier visit is dropped by every opening.
        state->setCacheList(json::array({json{{"f_player_weapon_id", "20003"}}}));
        // Values other than zero, so that the zeros checked after the opening prove a reset.
        state->setCacheGetExp(40);
        state->setCacheNeedGold(30000);
        // 0.4 s is just past the 0.38 s the last row needs, so the positions below are the final
        // ones.
        open(c.scene, 0.4);
        EXPECT_TRUE(state->cacheList().empty());
        EXPECT_EQ(state->cacheGetExp(), 0);
        EXPECT_EQ(state->cacheNeedGold(), 0);
        EXPECT_FALSE(toolBarShown()) << "hidden until the first tick";

        // The scenes use six different paths, so exactly one request per path shows that an
        // opening asks once.
        const std::vector<json> sent = requestsOf(c.endpoint);
        ASSERT_EQ(sent.size(), 1u);
        // The recorder is not cleared between the cases, so the last record is the one of this
        // opening.
        const auto loading = recorder_.recordsOf(Kind::ShowLoading);
        ASSERT_FALSE(loading.empty());
        EXPECT_EQ(loading.back().layer, root_.get()) << "the wait overlay stands on the root layer";
        EXPECT_TRUE(loading.back().animated);
        json expected = {{"page", "1"}, {"pages", "0"}, {"rows", "0"}, {"type", "0"}};
        if (!c.extra.is_null()) expected[c.extra[0].get<std::string>()] = c.extra[1];
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // A missing parameter reads as an empty string and fails the comparison instead of
            // throwing.
            EXPECT_EQ(sent[0]["params"].value(it.key(), ""), it.value().get<std::string>()) << it.key();
        }
        EXPECT_EQ(screen_->selectItemCardNavBar()->title()->isFrameDisplayed(
                      ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(c.title)),
                  true);

        std::vector<std::string> ids;
        for (const Mark& m : c.rows) ids.push_back(m.id);
        ASSERT_EQ(rowIds(), ids);
        // The content is as high as its rows but at least 321. Five rows of 86 give 430 and five
        // of 65 give 325, while four of 65 make 260 and are raised to 321.
        const float height = std::max(float(c.rows.size()) * c.pitch, 321.0f);
        EXPECT_FLOAT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, height);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(c.rows[i].id);
            ItemCardList* r = screen_->itemList()[i].get();
            EXPECT_EQ(r->listType(), c.listType);
            EXPECT_EQ(r->showType(), c.showType);
            const float w = r->contentSize().width;
            // Rows hang from the top of the content, half a pitch down, with the half cut to a
            // whole number. At pitch 65 and height 325 the first stands at 325 - 32 = 293 and the
            // second at 228.
            EXPECT_EQ(r->position(), CGPointMake(w / 2 + 10, height - float(int(c.pitch) / 2) - c.pitch * float(i)));
            EXPECT_EQ(r->isLevelEnough(), c.rows[i].levelEnough);
            EXPECT_EQ(r->isAlertUsed(), c.rows[i].alertUsed);
            EXPECT_FALSE(r->isSelected());
        }

        // In a material scene a tick marks the row and no other; the marks follow the list.
        if (c.scene % 2 == 1) {
            // The second row is used because it is not carried in any of the material scenes; a
            // carried one would ask first and stay unticked.
            ItemCardList* plain = row(c.rows[1].id);
            screen_->iCLClick(plain);
            for (const Ref<ItemCardList>& r : screen_->itemList()) EXPECT_EQ(r->isSelected(), r.get() == plain);
            EXPECT_EQ(chosenIds(), std::vector<std::string>{c.rows[1].id});
            EXPECT_TRUE(toolBarShown());
        }
    }
}

// Works on the static function alone, so no screen is needed. 60 over 150 gives 40, and 80 over 50
// would be 160 and is held to 100. A zero or negative divisor gives 0, and an infinite or
// overflowing quotient gives 100.
TEST(SelectItemCardOdds, TheOddsAreTheSumOverTheDivisorHeldToZeroToHundred) {
    struct Case {
        float sum;
        float divisor;
        float odds;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {50, 100, 50},   {60, 150, 40},  {80, 50, 100},  {0, 100, 0},
        {40, 0, 0},      {0, 0, 0},      {-20, 100, 0},  {20, -100, 0},
        {inf, 100, 100}, {3e38f, 1e-30f, 100},
    };
    for (const Case& c : cases) {
        const float odds = SelectItemCard::oddsOf(c.sum, c.divisor);
        EXPECT_TRUE(std::isfinite(odds)) << c.sum << " / " << c.divisor;
        EXPECT_FLOAT_EQ(odds, c.odds) << c.sum << " / " << c.divisor;
    }
}

// Ticks the materials of each case and compares bar, caches and selection. The cost is level x
// 10000 x number of materials: level 3 with two gives 60000, level 11 with one gives 110000.
TEST_P(SelectItemCardPhone, TickedMaterialsShowTheirOddsAndCostOnTheToolBarAndInTheCaches) {
    struct Case {
        std::string name;
        int scene;
        json item;
        std::vector<std::string> ticks;
        // Compared as text with two decimals and the full-width percent sign, as the bar shows it.
        std::string odds;
        int silver;
    };
    const Case cases[] = {
        // Treasures 20003 (40) and 20005 (20) for a level-3 treasure of odds 100.
        {"two treasures", 1, {{"f_player_weapon_id", "20002"}, {"f_level", "3"}, {"f_upgrade_odds", "100"}},
         {"20003", "20005"}, "60.00％", 60000},
        {"held to 100", 1, {{"f_player_weapon_id", "20002"}, {"f_level", "1"}, {"f_upgrade_odds", "50"}},
         {"20003", "20005", "20006"}, "100.00％", 30000},
        {"no upgrade odds", 1, {{"f_player_weapon_id", "20002"}, {"f_level", "3"}, {"f_upgrade_odds", "0"}},
         {"20003"}, "0.00％", 30000},
        {"no upgrade odds at all", 3, {{"f_player_zhenfa_id", "30002"}, {"f_level", "2"}}, {"30003", "30004"},
         "0.00％", 40000},
        {"formations", 3, {{"f_player_zhenfa_id", "30002"}, {"f_level", "2"}, {"f_upgrade_odds", "150"}},
         {"30003", "30004"}, "40.00％", 40000},
        // Skill books 150 and 300 against the 500 of level 2.
        {"skill books", 5, {{"f_cti_id", "1"}, {"f_level", "2"}}, {"1", "3"}, "90.00％", 40000},
        // Level 11 has no experience value.
        {"a level without experience", 5, {{"f_cti_id", "1"}, {"f_level", "11"}}, {"1"}, "0.00％", 110000},
    };
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the item of the case before, so that only the cache filled for this scene can
        // supply the level and the divisor.
        resetCaches();
        if (c.scene == 1) state->setCacheStrengthenDict(c.item);
        if (c.scene == 3) state->setCacheLearnZhenfaDict(c.item);
        if (c.scene == 5) state->setCacheLearnSkillDict(c.item);
        open(c.scene);
        for (const std::string& id : c.ticks) screen_->iCLClick(row(id));
        ASSERT_TRUE(toolBarShown());
        EXPECT_EQ(oddsText(), c.odds);
        EXPECT_EQ(silverText(), std::to_string(c.silver));
        // The cache named for experience holds the odds in percent here, so it formats to the very
        // text of the bar.
        EXPECT_EQ(fmt::format("{:.2f}％", state->cacheGetExp()), c.odds);
        EXPECT_EQ(state->cacheNeedGold(), c.silver);
        EXPECT_EQ(chosenIds(), c.ticks);
        EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());

        // Unticking every material closes the tool bar.
        for (const std::string& id : c.ticks) screen_->iCLClick(row(id));
        EXPECT_TRUE(state->cacheList().empty());
        EXPECT_FALSE(toolBarShown());
    }
}

// The server leaves 20002 out, so seven treasures remain: five on the first page and two on the
// second. Five ticks come to 120 over 150, which is 80 percent, at 20000 apiece.
TEST_P(SelectItemCardPhone, AtMostFiveMaterialsAndTheTicksFollowTheSelectionAcrossPages) {
    KWUC::sharedKWUC()->setCacheStrengthenDict(kTreasure);
    open(1);
    EXPECT_TRUE(ScrollMan::sharedScrollMan()->arrowRightMenu()->isVisible()) << "two pages";
    for (const char* id : {"20001", "20003", "20004", "20005", "20006"}) {
        screen_->iCLClick(row(id));
        // A carried treasure joins the selection only once its alert is confirmed, so the answer
        // must come before the next tap.
        if (row(id)->isAlertUsed()) {
            ASSERT_TRUE(recorder_.confirmLastAlert());
        }
    }
    ASSERT_EQ(chosenIds(), (std::vector<std::string>{"20001", "20003", "20004", "20005", "20006"}));
    EXPECT_EQ(oddsText(), "80.00％");
    EXPECT_EQ(silverText(), "100000");

    pageNext();
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"20007", "20008"}));
    EXPECT_EQ(requestsOf("list/eatweaponlist").back()["params"].value("weapon_id", ""), "20002");
    // Emptied after the page change, so that a record found below could come only from the refused
    // tap.
    recorder_.clear();
    screen_->iCLClick(row("20007"));
    EXPECT_FALSE(row("20007")->isSelected()) << "a sixth is refused";
    EXPECT_EQ(chosenIds().size(), 5u);
    EXPECT_TRUE(recorder_.records().empty()) << "without a word";

    // With two pages, going on from the second leads round to the first. Its rows take their marks
    // from the cached selection.
    pageNext();
    EXPECT_TRUE(row("20005")->isSelected()) << "the ticks come back with the page";
    screen_->iCLClick(row("20005"));
    EXPECT_FALSE(row("20005")->isSelected());
    // Taking one out of the middle leaves the others in the order they were ticked; the cost falls
    // to 4 x 20000.
    EXPECT_EQ(chosenIds(), (std::vector<std::string>{"20001", "20003", "20004", "20006"}));
    EXPECT_EQ(silverText(), "80000");
}

// The same question stands before a tick and before an untick. The second round of the inner loop
// starts from the tick the first one left, so the two cannot be swapped.
TEST_P(SelectItemCardPhone, ACarriedItemAsksWithItsCardsNameBeforeATickAndAnUntick) {
    struct Case {
        int scene;
        std::string id;
        std::string text;
    };
    const Case cases[] = {
        {1, "20001", "此法宝已装备到[青锋剑客]，真的要使用吗？"},
        {3, "30001", "此阵法已装备到[昆仑力士]，真的要使用吗？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        resetCaches();
        KWUC::sharedKWUC()->setCacheStrengthenDict(kTreasure);
        KWUC::sharedKWUC()->setCacheLearnZhenfaDict(kFormation);
        open(c.scene);
        recorder_.clear();
        ItemCardList* carried = row(c.id);
        for (const bool ticking : {true, false}) {
            SCOPED_TRACE(ticking ? "tick" : "untick");
            // A round raises two alerts, one cancelled and one confirmed, so the count is taken
            // anew before its first tap.
            const std::size_t before = recorder_.recordsOf(Kind::Alert).size();
            screen_->iCLClick(carried);
            const auto alerts = recorder_.recordsOf(Kind::Alert);
            ASSERT_EQ(alerts.size(), before + 1);
            EXPECT_EQ(alerts.back().text, c.text);
            EXPECT_TRUE(alerts.back().options.twoButtons);
            EXPECT_EQ(alerts.back().layer, root_.get());
            EXPECT_EQ(carried->isSelected(), !ticking) << "nothing changes before the answer";
            // Left unanswered (cancelled), the next tap asks again; confirmed, the tick turns.
            screen_->zTACancel(nullptr);
            EXPECT_EQ(carried->isSelected(), !ticking);
            screen_->iCLClick(carried);
            ASSERT_TRUE(recorder_.confirmLastAlert());
            EXPECT_EQ(carried->isSelected(), ticking);
            EXPECT_EQ(KWUC::sharedKWUC()->cacheList().size(), ticking ? 1u : 0u);
        }
    }
}

// Covers the ways out of the picker. The probe notes the name of the screen asked for while the
// picker stays on the root, so its rows and caches can still be checked afterwards.
TEST_P(SelectItemCardPhone, APickHandsTheItemOverAndTheReturnDropsTheTicksTheConfirmKeepsThem) {
    KWUC* state = KWUC::sharedKWUC();
    // Scenes 0, 2, 4: the row's record goes to its cache, then back to the strengthen screen.
    struct Pick {
        int scene;
        std::string id;
        std::string screen;
    };
    const Pick picks[] = {{0, "20002", "StrengthenLayer"},
                          {2, "30004", "StrengthenLayerWithZhenfa"},
                          {4, "15", "StrengthenLayerWithSkill"}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.scene);
        open(p.scene);
        probe_->names.clear();
        screen_->iCLClick(row(p.id));
        EXPECT_EQ(probe_->names, std::vector<std::string>{p.screen});
        const json& kept = p.scene == 0   ? state->cacheStrengthenDict()
                           : p.scene == 2 ? state->cacheLearnZhenfaDict()
                                          : state->cacheLearnSkillDict();
        // The whole record is compared and not just its id, since the strengthen screen takes its
        // level and odds from this cache.
        EXPECT_EQ(kept, *row(p.id)->itemDict());
    }
    // A reply that comes once the picker has left is dropped.
    screen_->removeFromParentAndCleanup(true);
    screen_ = SelectItemCard::layerWithScene(4);
    // Added and removed before the reply is let in, so settle delivers it to a picker outside the
    // tree.
    root_->addChild(screen_.get());
    screen_->removeFromParentAndCleanup(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(screen_->itemList().empty());

    // At its highest level a row does nothing.
    open(0);
    probe_->names.clear();
    // Taken after the opening, so that only the tap on the row could make a difference.
    const json before = state->cacheStrengthenDict();
    screen_->iCLClick(row("20003"));
    EXPECT_TRUE(probe_->names.empty());
    EXPECT_EQ(state->cacheStrengthenDict(), before);

    // Scene 3: the confirm keeps the ticks, the return drops them.
    state->setCacheLearnZhenfaDict(kFormation);
    open(3);
    screen_->iCLClick(row("30003"));
    probe_->names.clear();
    screen_->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    EXPECT_EQ(probe_->names, std::vector<std::string>{"StrengthenLayerWithZhenfa"});
    EXPECT_EQ(chosenIds(), std::vector<std::string>{"30003"});
    // One formation worth 40 over 150 is 26.666..., hence the tolerance. The cost is 2 x 10000.
    EXPECT_NEAR(state->cacheGetExp(), 26.67, 0.01);
    EXPECT_EQ(state->cacheNeedGold(), 20000);

    probe_->names.clear();
    // The confirm only had its screen name noted, so the same picker with the same tick serves for
    // the return.
    ASSERT_TRUE(tapOn("CommonReturnButtonOff"));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"StrengthenLayerWithZhenfa"});
    EXPECT_TRUE(state->cacheList().empty());

    // The title bar takes the touches on it; the return of scene 0 keeps the list as it is.
    SelectItemCardNavBar* bar = screen_->selectItemCardNavBar();
    // 240 is half the height of this phone's screen, and the 1 is the margin that becomes 45 on
    // the taller phone.
    EXPECT_EQ(bar->navBG()->position(), CGPointMake(160, 240 + 133 + 1));
    EXPECT_EQ(ui::menuOf(bar->returnButton())->position(), CGPointMake(160 - 105, 240 + 140 + 1));
    EXPECT_EQ(ui::menuOf(bar->returnButton())->touchPriority(), -130);
}

// Checks the layout on both heights. The scroller's bottom comes to 38 on either: 240 + 119 - 320
// - 1 and 284 + 119 - 320 - 45. The taller phone gains its room in the view's height, 410 against
// 322.
TEST_P(SelectItemCardTest, ScreenshotsOfAPickAndOfTickedMaterials) {
    open(0, 0.4);
    stepFrames(1);
    saveShot("SelectItemCard-weapon");
    const float f = winHeight_ == 568 ? 45.0f : 1.0f;
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_EQ(scroller->position(), CGPointMake(0, winHeight_ / 2 + 119 - 320 - f));
    EXPECT_FLOAT_EQ(scroller->scrollViewSize().height, 320 + 2 * f);
    EXPECT_TRUE(nodeShowing("ItemStatusLevelIsEnough")) << "20003 is at its highest level";

    KWUC::sharedKWUC()->setCacheStrengthenDict(kTreasure);
    open(1, 0.4);
    // Neither treasure is carried, so both taps tick at once. 40 + 20 over 150 gives the 40.00
    // shown, and two at level 2 cost 40000.
    screen_->iCLClick(row("20003"));
    screen_->iCLClick(row("20005"));
    stepFrames(2);
    EXPECT_TRUE(nodeShowing("LearnToolbar"));
    EXPECT_TRUE(nodeWithText("40.00％"));
    EXPECT_TRUE(nodeWithText("40000"));
    saveShot("SelectItemCard-materials");
}

}  // namespace
