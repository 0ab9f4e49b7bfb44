// The item list row: what each list and show type builds (plates, icon,
// texts, marks, use button), the level, carried-by and odds texts, the mark
// setters, the use button's two roads, the goods' shelf life, and a tap
// against a scroll: the icon strip, a move, the scroll view's visible
// rectangle, a row without its scroll view, a hidden one, a commander that is
// gone or hears nothing. A screenshot of rows of several kinds.

#include "game/cards/ItemCardList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/VKScrollView.h"
#include "tests/game/cards/RowProbes.h"
#include "tests/support/ScreenFixture.h"

namespace {

using namespace rowprobes;

// A screen that hears every call-back of its rows, and the end of a shelf life, and writes them down.
class Commander : public ZTLayer, public ItemCardListCommander, public RollNumberTimeUp {
    ZT_CLASS(Commander)

public:
    void iCLClick(ItemCardList* row) override { note("iCLClick", row); }
    void iCLBClick(ItemCardList* row) override { note("iCLBClick", row); }
    void doTimeUp(const std::string& tag) override { timeUps.push_back(tag); }

    std::vector<std::string> calls;
    std::vector<ItemCardList*> rows;
    std::vector<std::string> timeUps;

protected:
    ~Commander() override = default;

private:
    void note(const char* call, ItemCardList* row) {
        calls.push_back(call);
        rows.push_back(row);
    }
};

constexpr int kFull = ItemCardList::kFull;
constexpr int kCompact = ItemCardList::kCompact;

class ItemCardListTest : public ScreenTest {
protected:
    ItemCardListTest() {
        options_.server = false;
        options_.rootLayer = true;
    }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        savedOtherCard_ = CardPopUps::otherCard();
        CardPopUps::otherCard() = [this](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
            opened_.push_back({record, layer, commander});
        };
        savedStrengthen_ = KWUC::sharedKWUC()->cacheStrengthenDict();
        savedZhenfa_ = KWUC::sharedKWUC()->cacheLearnZhenfaDict();
        commander_ = Commander::node();
        scene_->addChild(commander_.get());
        list_ = rowprobes::listOn(scene_);
    }
    void TearDown() override {
        CardPopUps::otherCard() = savedOtherCard_;
        KWUC::sharedKWUC()->setCacheStrengthenDict(savedStrengthen_);
        KWUC::sharedKWUC()->setCacheLearnZhenfaDict(savedZhenfa_);
        list_ = nullptr;
        commander_ = nullptr;
        ScreenTest::TearDown();
    }

    // A row in the list at (160, y) of its content, its scroll view set.
    ItemCardList* place(const nlohmann::json& record, int listType, int showType, float y = 150,
                        ZTObject* commander = nullptr) {
        ItemCardList* row =
            ItemCardList::itemWithDict(record, listType, showType, commander ? commander : commander_.get());
        row->setParentLayer(list_.get());
        row->setPosition(CGPointMake(160, y));
        list_->addChild(row);
        stepFrames(1);
        return row;
    }
    // A GL point given in the row's own coordinates (its origin is the plate's centre).
    static CGPoint onRow(ItemCardList* row, float x, float y) { return row->convertToWorldSpace(CGPointMake(x, y)); }

    // The records of each show type, with the row's own keys.
    static nlohmann::json record(int showType, const nlohmann::json& extra = nlohmann::json::object()) {
        nlohmann::json r;
        switch (showType) {
            case ItemCardList::kTreasure:
                r = SqlMan::sharedSqlMan()->getWeaponDataByID(1);
                break;
            case ItemCardList::kFormation:
                r = SqlMan::sharedSqlMan()->getZhenfaDataByID(1);
                break;
            case ItemCardList::kSkill:
                r = SqlMan::sharedSqlMan()->getSkillDataByID(1);
                break;
            case ItemCardList::kSkillBook:
                r = {{"f_img", "Item_001"}, {"f_img_frame", "ItemFrame1"}, {"f_img_bg", "ItemBG1"}};
                break;
            default:
                r = {{"f_img", "Goods_14"}, {"f_count", "7"}, {"f_use_type", "1"}};
                break;
        }
        r.update({{"f_name", "紫电剑"},
                  {"f_level", "3"},
                  {"f_intro", "剑气纵横三万里"},
                  {"f_card_star", "4"},
                  {"f_player_card_level", "12"},
                  {"f_card_name", "青云子"},
                  {"f_system_card_id", "9"},
                  {"f_get_odds", "20"}});
        r.erase("f_max_level");
        r.update(extra);
        return r;
    }

    struct Opened {
        CardRecordRef record;
        ZTLayer* layer;
        ZTObject* commander;
    };
    Ref<Commander> commander_;
    Ref<VKScrollView> list_;
    std::vector<Opened> opened_;
    CardPopUps::Show savedOtherCard_;
    nlohmann::json savedStrengthen_, savedZhenfa_;
};

TEST_F(ItemCardListTest, EachListAndShowTypeBuildsItsPartsInPlace) {
    struct Case {
        int listType, showType;
        nlohmann::json extra;
        const char *bgOff, *bgOn, *mask, *info;
        bool iconKeepsRecord;  // the icon shares the row's record (treasures, formations, skills)
        bool useButton;
        bool carriedBy;  // the carried-by plate and text
        bool texts;      // the level text and the description
    };
    const nlohmann::json none = nlohmann::json::object();
    const Case cases[] = {
        {kFull, 0, none, "ItemListBG", "ItemListBGOn", "ItemListMask", "ItemListInfo", true, true, true, true},
        {kCompact, 0, none, "miniList", "miniListOn", "miniListMask", "ItemListInfo", true, true, true, false},
        {kFull, 1, none, "ItemListBG", "ItemListBGOn", "ItemListMask", "ItemListInfo", true, true, true, true},
        {kCompact, 1, none, "miniList", "miniListOn", "miniListMask", "ItemListInfo", true, true, true, false},
        {kFull, 2, none, "ItemListBG", "ItemListBGOn", "ItemListMask", "ItemListInfo", true, true, true, true},
        {kCompact, 4, none, "miniList", "miniListOn", "miniListMask", "ItemListInfo", false, true, false, false},
        {kFull, 5, none, "ItemListBG", "ItemListBGOn", "ItemListMask", "PackageInfo", false, true, true, true},
        {kFull,
         5,
         {{"f_use_type", "0"}},
         "ItemListBG",
         "ItemListBGOn",
         "ItemListMask",
         "PackageInfo",
         false,
         false,
         true,
         true},
        {kFull,
         0,
         {{"f_system_card_id", "0"}},
         "ItemListBG",
         "ItemListBGOn",
         "ItemListMask",
         "ItemListInfo",
         true,
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        const std::string what =
            "list " + std::to_string(c.listType) + " show " + std::to_string(c.showType) + " " + c.extra.dump();
        const bool compact = c.listType == kCompact;
        ItemCardList* row = place(record(c.showType, c.extra), c.listType, c.showType);
        EXPECT_EQ(row->listType(), c.listType) << what;
        EXPECT_EQ(row->showType(), c.showType) << what;
        EXPECT_TRUE(shows(row->backGround(), c.bgOff)) << what;
        EXPECT_EQ(row->bgNameOn(), c.bgOn) << what;
        EXPECT_TRUE(shows(row->maskGround(), c.mask)) << what;
        EXPECT_EQ(row->maskGround()->zOrder(), 10) << what;
        EXPECT_EQ(row->contentSize(), row->maskGround()->contentSize()) << what;
        EXPECT_TRUE(shows(row->listInfo(), c.info)) << what;

        // The icon: at the left, moved a little in the compact row.
        ASSERT_NE(row->thisCard(), nullptr) << what;
        EXPECT_EQ(row->thisCard()->position(), compact ? CGPointMake(-99.4f, 0.4f) : CGPointMake(-104.8f, -0.2f))
            << what;
        EXPECT_EQ(row->thisCard()->thisCardDict() == row->itemDict(), c.iconKeepsRecord) << what;
        EXPECT_EQ(row->thisCard()->thisCardDict() == nullptr, !c.iconKeepsRecord) << what;

        // The name over its outline, both moved up in the compact row.
        const CGPoint nameAt = compact ? CGPointMake(-16, 16) : CGPointMake(-16, 25.5f);
        ASSERT_NE(row->nameLabel(), nullptr) << what;
        EXPECT_EQ(row->nameLabel()->string(), "紫电剑") << what;
        EXPECT_EQ(row->nameLabel()->position(), nameAt) << what;
        ASSERT_NE(row->nameStroke(), nullptr) << what;
        EXPECT_EQ(row->nameStroke()->position(), nameAt) << what;
        EXPECT_LT(row->children()->indexOfObject(row->nameStroke()), row->children()->indexOfObject(row->nameLabel()))
            << what << ": the outline goes under the name";

        EXPECT_EQ(shown(row->listInfo()), !compact) << what;
        EXPECT_EQ(shown(row->levelLabel()), c.texts) << what;
        EXPECT_EQ(shown(row->introLabel()), c.texts) << what;
        EXPECT_EQ(shown(row->listIntro()), c.carriedBy) << what;
        EXPECT_EQ(shown(row->equipInLabel()), c.carriedBy) << what;
        if (row->equipInLabel()) {
            EXPECT_EQ(row->equipInLabel()->position(), compact ? CGPointMake(94, 16) : CGPointMake(94, 25.8f)) << what;
            EXPECT_EQ(row->listIntro()->position(), compact ? CGPointMake(76, 16) : CGPointMake(76, 25.5f)) << what;
        }
        if (c.texts) {
            EXPECT_EQ(row->levelLabel()->position(), CGPointMake(12, 1)) << what;
            EXPECT_EQ(row->introLabel()->position(), CGPointMake(23, -27)) << what;
            EXPECT_EQ(row->introLabel()->string(), "剑气纵横三万里") << what;
            EXPECT_EQ(row->introLabel()->verticalAlignment(), kZTVerticalTextAlignmentTop) << what;
        }

        // The compact row's own level and odds texts on their plate.
        EXPECT_EQ(row->miniLevelLabel() != nullptr, compact) << what;
        EXPECT_EQ(row->oddsLabel() != nullptr, compact) << what;
        EXPECT_EQ(nodeShowing("miniListPart2", row) != nullptr, compact) << what;
        if (compact) {
            EXPECT_EQ(row->miniLevelLabel()->position(), CGPointMake(-12, -14.5f)) << what;
            EXPECT_EQ(row->oddsLabel()->position(), CGPointMake(72, -14.5f)) << what;
        }

        // Marks hidden as built; both check boxes at their place.
        EXPECT_FALSE(shown(row->checkBoxEmpty())) << what;
        EXPECT_FALSE(shown(row->checkBoxFull())) << what;
        EXPECT_FALSE(shown(row->levelEnoughTag())) << what;
        const CGPoint boxAt = compact ? CGPointMake(102, -11) : CGPointMake(115, -15);
        EXPECT_EQ(row->checkBoxEmpty()->position(), boxAt) << what;
        EXPECT_EQ(row->checkBoxFull()->position(), boxAt) << what;
        EXPECT_EQ(row->levelEnoughTag()->position(), CGPointMake(114, -5)) << what;
        EXPECT_FLOAT_EQ(row->levelEnoughTag()->scale(), 0.9f) << what;

        // One menu, the use button, shown as the kind says.
        EXPECT_EQ(menusOf(row), 1) << what;
        EXPECT_EQ(row->useButton()->position(), CGPointMake(108, -13)) << what;
        EXPECT_EQ(shown(row->useButton()), c.useButton) << what;
        EXPECT_EQ(nodeShowing("ButtonUseOff", row) != nullptr, c.useButton) << what;
        row->removeFromParentAndCleanup(true);
    }
}

TEST_F(ItemCardListTest, LevelCarriedByAndOddsTexts) {
    struct Level {
        int showType;
        nlohmann::json extra;
        const char* text;
    };
    const Level levels[] = {
        {ItemCardList::kTreasure, {{"f_level", "3"}}, "3 / 5"},
        {ItemCardList::kFormation, {{"f_level", "5"}}, "5 / 5"},
        {ItemCardList::kSkill, {{"f_level", "4"}, {"f_max_level", "10"}}, "4 / 10"},
        {ItemCardList::kSkill, {{"f_level", "4"}, {"f_max_level", "3"}}, "4 / 5"},
        {ItemCardList::kSkill, {{"f_level", "4"}, {"f_max_level", 8}}, "4 / 8"},
        {ItemCardList::kGoods, {{"f_count", "7"}}, "7"},
        {ItemCardList::kGoods, {{"f_count", ""}}, "0"},
    };
    for (const Level& l : levels) {
        const nlohmann::json r = record(l.showType, l.extra);
        EXPECT_EQ(ItemCardList::levelTextOf(r, l.showType), l.text) << l.extra;
        ItemCardList* row = place(r, kFull, l.showType);
        EXPECT_EQ(row->levelLabel()->string(), l.text) << l.extra;
        row->removeFromParentAndCleanup(true);
    }

    // The card that carries the item; a skill was comprehended by it.
    EXPECT_EQ(ItemCardList::equipTextOf(record(0), ItemCardList::kTreasure), "装备于4★Lv12青云子");
    EXPECT_EQ(ItemCardList::equipTextOf(record(1), ItemCardList::kFormation), "装备于4★Lv12青云子");
    EXPECT_EQ(ItemCardList::equipTextOf(record(2), ItemCardList::kSkill), "由4★Lv12青云子领悟");
    ItemCardList* skill = place(record(2), kFull, ItemCardList::kSkill);
    EXPECT_EQ(skill->equipInLabel()->string(), "由4★Lv12青云子领悟");
    skill->removeFromParentAndCleanup(true);
    // Carried by nothing: no carried-by text, whatever the record says of a card.
    for (const nlohmann::json& id : {nlohmann::json("0"), nlohmann::json("-1"), nlohmann::json(), nlohmann::json("")}) {
        nlohmann::json r = record(0);
        if (id.is_null()) {
            r.erase("f_system_card_id");
        } else {
            r["f_system_card_id"] = id;
        }
        ItemCardList* row = place(r, kFull, ItemCardList::kTreasure);
        EXPECT_FALSE(shown(row->equipInLabel())) << id;
        EXPECT_FALSE(shown(row->listIntro())) << id;
        row->removeFromParentAndCleanup(true);
    }

    // Odds of a compact row: a share of the strengthened item's odds, or a tenth.
    struct Odds {
        int showType;
        nlohmann::json getOdds, upgradeOdds;  // upgradeOdds: of the item being strengthened or studied
        const char* text;
    };
    const Odds odds[] = {
        {ItemCardList::kTreasure, "20", "80", "25.00％"}, {ItemCardList::kFormation, "20", "80", "25.00％"},
        {ItemCardList::kTreasure, "1", "3", "33.33％"},   {ItemCardList::kTreasure, 2, 3, "66.67％"},
        {ItemCardList::kTreasure, "20", "0", "0.00％"},   {ItemCardList::kTreasure, "20", nullptr, "0.00％"},
        {ItemCardList::kTreasure, "0", "0", "0.00％"},    {ItemCardList::kSkillBook, "150", "80", "15.00％"},
        {ItemCardList::kSkill, "5", "0", "0.50％"},
    };
    for (const Odds& o : odds) {
        const std::string what =
            o.getOdds.dump() + " / " + o.upgradeOdds.dump() + " show " + std::to_string(o.showType);
        nlohmann::json strengthened = nlohmann::json::object();
        if (!o.upgradeOdds.is_null()) strengthened["f_upgrade_odds"] = o.upgradeOdds;
        const nlohmann::json r = record(o.showType, {{"f_get_odds", o.getOdds}});
        EXPECT_EQ(ItemCardList::oddsTextOf(r, o.showType, strengthened), o.text) << what;
        // The row takes the divisor from the cache of its kind: the treasure
        // being strengthened, the formation being studied.
        KWUC* kwuc = KWUC::sharedKWUC();
        const nlohmann::json other = {{"f_upgrade_odds", "1"}};
        kwuc->setCacheStrengthenDict(o.showType == ItemCardList::kFormation ? other : strengthened);
        kwuc->setCacheLearnZhenfaDict(o.showType == ItemCardList::kFormation ? strengthened : other);
        if (o.showType == ItemCardList::kSkill) continue;  // skills have no compact row
        ItemCardList* row = place(r, kCompact, o.showType);
        EXPECT_EQ(row->oddsLabel()->string(), o.text) << what;
        row->removeFromParentAndCleanup(true);
    }

    // The compact level: out of 5; a skill book is always 1.
    ItemCardList* treasure = place(record(0, {{"f_level", "2"}}), kCompact, ItemCardList::kTreasure);
    EXPECT_EQ(treasure->miniLevelLabel()->string(), "2/5");
    ItemCardList* book = place(record(4, {{"f_level", "2"}}), kCompact, ItemCardList::kSkillBook, 60);
    EXPECT_EQ(book->miniLevelLabel()->string(), "1");
    EXPECT_EQ(book->equipInLabel(), nullptr);
    EXPECT_EQ(book->levelLabel(), nullptr);
}

TEST_F(ItemCardListTest, MarkSettersShowWhatTheyName) {
    using Step = std::function<void(ItemCardList*)>;
    struct Case {
        const char* what;
        int showType;
        std::vector<Step> steps;
        std::vector<std::string> visible;  // the marks and the button shown afterwards
        std::string flags;                 // s(elected) a(lert) e(nough)
    };
    const auto selected = [](bool v) { return [v](ItemCardList* r) { r->setSelected(v); }; };
    const auto alert = [](bool v) { return [v](ItemCardList* r) { r->setAlertUsed(v); }; };
    const auto button = [](bool v) { return [v](ItemCardList* r) { r->setShowButton(v); }; };
    const auto enough = [](bool v) { return [v](ItemCardList* r) { r->setLevelEnough(v); }; };
    const Case cases[] = {
        {"as built", 0, {}, {"use"}, ""},
        {"picker hides the button", 0, {button(false)}, {}, ""},
        {"ticked", 0, {button(false), selected(true)}, {"full"}, "s"},
        {"unticked", 0, {button(false), selected(true), selected(false)}, {"empty"}, ""},
        {"at maximum after an untick", 0, {selected(false), enough(true)}, {"enough"}, "e"},
        {"at maximum hides the button", 2, {enough(true)}, {"enough"}, "e"},
        {"at maximum over a tick keeps the tick", 1, {selected(true), enough(true)}, {"full", "enough"}, "se"},
        {"at maximum off", 0, {enough(true), enough(false)}, {"empty"}, ""},
        {"alert draws nothing", 0, {alert(true)}, {"use"}, "a"},
        {"alert off", 0, {alert(true), alert(false)}, {"use"}, ""},
        {"button back", 5, {button(false), button(true)}, {"use"}, ""},
    };
    for (const Case& c : cases) {
        ItemCardList* row = place(record(c.showType), kFull, c.showType);
        for (const Step& step : c.steps) step(row);
        const std::map<std::string, ZTNode*> parts = {
            {"empty", row->checkBoxEmpty()},
            {"full", row->checkBoxFull()},
            {"enough", row->levelEnoughTag()},
            {"use", row->useButton()},
        };
        EXPECT_EQ(shownNames(parts), sorted(c.visible)) << c.what;
        std::string flags;
        if (row->isSelected()) flags += 's';
        if (row->isAlertUsed()) flags += 'a';
        if (row->isLevelEnough()) flags += 'e';
        EXPECT_EQ(flags, c.flags) << c.what;
        row->removeFromParentAndCleanup(true);
    }
}

TEST_F(ItemCardListTest, UseButtonOpensTheDetailOrTellsTheScreen) {
    struct Case {
        int listType, showType;
        bool opensDetail;  // else iCLBClick to the screen
    };
    const Case cases[] = {
        {kFull, 0, true}, {kCompact, 1, true}, {kFull, 2, true}, {kCompact, 4, false}, {kFull, 5, false},
    };
    for (const Case& c : cases) {
        const std::string what = "show " + std::to_string(c.showType);
        opened_.clear();
        commander_->calls.clear();
        ItemCardList* row = place(record(c.showType), c.listType, c.showType);
        ASSERT_TRUE(shown(row->useButton())) << what;
        tap(centreOf(nodeShowing("ButtonUseOff", row)));
        if (c.opensDetail) {
            EXPECT_TRUE(commander_->calls.empty()) << what;
            ASSERT_EQ(opened_.size(), 1u) << what;
            EXPECT_EQ(opened_[0].record, row->itemDict()) << what;
            EXPECT_EQ(opened_[0].layer, root_.get()) << what;
        } else {
            EXPECT_TRUE(opened_.empty()) << what;
            EXPECT_EQ(commander_->calls, std::vector<std::string>{"iCLBClick"}) << what;
            EXPECT_EQ(commander_->rows.back(), row) << what;
        }
        // The screen hears of the button only while the list is shown; the detail opens regardless.
        opened_.clear();
        commander_->calls.clear();
        list_->setVisible(false);
        row->iCLBClick(nullptr);
        list_->setVisible(true);
        EXPECT_TRUE(commander_->calls.empty()) << what;
        EXPECT_EQ(opened_.size(), c.opensDetail ? 1u : 0u) << what;
        row->removeFromParentAndCleanup(true);
    }

    // A row whose screen never gave it its list tells nobody of the button.
    ItemCardList* loose = ItemCardList::itemWithDict(record(5), kFull, ItemCardList::kGoods, commander_.get());
    loose->setPosition(CGPointMake(160, 240));
    scene_->addChild(loose);
    stepFrames(1);
    tap(centreOf(nodeShowing("ButtonUseOff", loose)));
    EXPECT_TRUE(commander_->calls.empty());
}

TEST_F(ItemCardListTest, TapIsGatedByTheIconStripMovesAndTheScrollView) {
    ItemCardList* row = place(record(0), kFull, ItemCardList::kTreasure);
    row->setShowButton(false);

    // Pressed look while the finger rests on the row; back when it lifts.
    began(1, onRow(row, 0, -30));
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "ItemListBGOn"));
    EXPECT_TRUE(row->checkBoxOn());
    ended(1, onRow(row, 0, -30));
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "ItemListBG"));
    EXPECT_FALSE(row->checkBoxOn());
    EXPECT_EQ(commander_->calls, std::vector<std::string>{"iCLClick"});
    EXPECT_EQ(commander_->rows.back(), row);

    // The icon strip (the left 80 points) is the icon's: a treasure's icon
    // opens its detail on the root layer, and the row stays unpressed.
    commander_->calls.clear();
    const float left = -row->backGround()->contentSize().width / 2;
    began(1, onRow(row, left + 45, 0));
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "ItemListBG"));
    ended(1, onRow(row, left + 45, 0));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].record, row->itemDict());
    EXPECT_EQ(opened_[0].layer, root_.get());

    // Just right of the strip counts; a touch that moves is a scroll.
    tap(onRow(row, left + 82, -30));
    EXPECT_EQ(commander_->calls, std::vector<std::string>{"iCLClick"});
    commander_->calls.clear();
    began(1, onRow(row, 0, -30));
    stepFrames(1);
    moved(1, onRow(row, 0, -10));
    stepFrames(1);
    EXPECT_FALSE(row->checkBoxOn());
    ended(1, onRow(row, 0, -10));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    EXPECT_TRUE(shows(row->backGround(), "ItemListBG")) << "the plate is back once the finger lifts";
    stepSeconds(1);  // the list springs back from the drag

    // A row part outside the list's visible rectangle is not pressed: this
    // row stands across the list's bottom edge (world y 90).
    ItemCardList* low = place(record(0), kFull, ItemCardList::kTreasure, -20);
    low->setShowButton(false);
    began(1, onRow(low, 0, 10));
    stepFrames(1);
    EXPECT_FALSE(shows(low->backGround(), "ItemListBGOn"));
    ended(1, onRow(low, 0, 10));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    tap(onRow(low, 0, 35));  // the strip the list shows
    EXPECT_EQ(commander_->calls, std::vector<std::string>{"iCLClick"});
    EXPECT_EQ(commander_->rows.back(), low);
}

TEST_F(ItemCardListTest, NoListHiddenListOrSilentCommanderGetsNothing) {
    // Never given its list: no press, no tap.
    ItemCardList* loose = ItemCardList::itemWithDict(record(5), kFull, ItemCardList::kGoods, commander_.get());
    loose->setPosition(CGPointMake(160, 240));
    scene_->addChild(loose);
    stepFrames(1);
    began(1, onRow(loose, 0, -30));
    stepFrames(1);
    EXPECT_FALSE(loose->checkBoxOn());
    ended(1, onRow(loose, 0, -30));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    // Given its list, but the list is hidden (another panel covers it).
    Ref<VKScrollView> covered = VKScrollView::viewWithViewSize(CGSizeMake(320, 480));
    scene_->addChild(covered.get());
    loose->setParentLayer(covered.get());
    covered->setVisible(false);
    tap(onRow(loose, 0, -30));
    tapOn("ButtonUseOff");
    EXPECT_TRUE(commander_->calls.empty());
    covered->setVisible(true);
    tap(onRow(loose, 0, -30));
    tapOn("ButtonUseOff");
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"iCLClick", "iCLBClick"}));
    loose->removeFromParentAndCleanup(true);

    // A commander that does not hear rows, and one that is gone, get nothing.
    Ref<ZTLayer> deaf = ZTLayer::node();
    ItemCardList* silent = place(record(5), kFull, ItemCardList::kGoods, 150, deaf.get());
    tap(onRow(silent, 0, -30));
    tapOn("ButtonUseOff");
    silent->removeFromParentAndCleanup(true);
    Ref<Commander> gone = Commander::node();
    ItemCardList* orphan = place(record(5), kFull, ItemCardList::kGoods, 150, gone.get());
    gone = nullptr;
    tap(onRow(orphan, 0, -30));
    tapOn("ButtonUseOff");
    EXPECT_EQ(commander_->calls.size(), 2u);
}

TEST_F(ItemCardListTest, PerishableGoodsCountDownAndTellTheScreen) {
    struct Case {
        nlohmann::json fishId, restTime;
        bool countsDown;
        const char* shows;
    };
    const Case cases[] = {
        {"3", "0", true, "168:00:00"},  // no time left on record: seven days
        {"3", "-5", true, "168:00:00"}, {"4", "3725", true, "01:02:05"},
        {"0", "3725", false, ""},       {nullptr, "3725", false, ""},
    };
    for (const Case& c : cases) {
        nlohmann::json r = record(5, {{"f_rest_time", c.restTime}});
        if (!c.fishId.is_null()) r["f_fish_id"] = c.fishId;
        ItemCardList* row = place(r, kFull, ItemCardList::kGoods);
        EXPECT_EQ(row->shelfLife() != nullptr, c.countsDown) << c.fishId;
        EXPECT_EQ(nodeWithText("保鲜期:", row) != nullptr, c.countsDown) << c.fishId;
        if (c.countsDown) {
            EXPECT_EQ(row->shelfLife()->text(), c.shows) << c.fishId;
            EXPECT_EQ(row->shelfLife()->position(), CGPointMake(123, 24));
            EXPECT_EQ(nodeWithText("保鲜期:", row)->position(), CGPointMake(116, 24.5f));
        }
        row->removeFromParentAndCleanup(true);
    }

    // At zero the screen hears the good's id.
    ItemCardList* row = place(record(5, {{"f_fish_id", "3"}, {"f_rest_time", "2"}}), kFull, ItemCardList::kGoods);
    stepSeconds(1.5);
    EXPECT_EQ(row->shelfLife()->text(), "00:00:01");
    EXPECT_TRUE(commander_->timeUps.empty());
    stepSeconds(1.5);
    EXPECT_EQ(commander_->timeUps, std::vector<std::string>{"3"});
}

TEST_F(ItemCardListTest, RowsOfSeveralKindsDrawn) {
    KWUC::sharedKWUC()->setCacheStrengthenDict({{"f_upgrade_odds", "80"}});
    ItemCardList* treasure = place(record(0), kFull, ItemCardList::kTreasure, 250);
    ItemCardList* compact = place(record(0), kCompact, ItemCardList::kTreasure, 170);
    compact->setShowButton(false);
    compact->setSelected(true);
    ItemCardList* goods =
        place(record(5, {{"f_fish_id", "3"}, {"f_rest_time", "0"}, {"f_name", "灵芝"}, {"f_system_card_id", "0"}}),
              kFull, ItemCardList::kGoods, 80);
    stepFrames(1);
    saveShot("ItemCardList");
    // The plates are drawn where the rows stand (clear of labels and plates over them).
    expectColourAt(onRow(treasure, -60, -40), {92, 60, 36}, 10);
    expectColourAt(onRow(compact, 40, 0), {92, 60, 36}, 10);
    expectColourAt(onRow(goods, -60, -40), {92, 60, 36}, 10);
    expectFrameDrawn(treasure->listInfo(), {150, 120, 84});
    expectFrameDrawn(goods->listInfo(), {120, 130, 84});
    expectFrameDrawn(nodeShowing("miniListPart2", compact), {65, 43, 26});
}

}  // namespace
