// The card list row: what each kind builds (frames, card view, buttons and
// the call-back each reaches), the worth arithmetic, the player rows' details,
// the mark setters, the team marks, and a tap against a scroll: the card
// strip, a move, the scroll view's visible rectangle and its visibility, a
// commander that is gone or hears nothing. A screenshot of rows of several kinds.

#include "game/cards/RoleCardList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "tests/game/cards/RowProbes.h"
#include "tests/support/ScreenFixture.h"

namespace {

using namespace rowprobes;

// A screen that hears every call-back of its rows and writes it down.
class RoleCommander : public ZTLayer, public RoleCardListCommander {
    // Registers itself with the row twice over: as a ZTLayer it can stand in the scene, and as a
    // RoleCardListCommander it can be called. A row takes its commander as a plain ZTObject, so a
    // layer without the second base is a valid argument too; the test of the silent commander uses
    // one.
    ZT_CLASS(RoleCommander)

public:
    // Each override passes its own name as text, and the tests compare that text. A call-back
    // renamed here needs the same change in the expected strings of the tables below.
    void rCLClick(RoleCardList* row) override { note("rCLClick", row); }
    void rCLLevelUpClick(RoleCardList* row) override { note("rCLLevelUpClick", row); }
    void rCLZeroClick(RoleCardList* row) override { note("rCLZeroClick", row); }
    void rCLCallingClick(RoleCardList* row) override { note("rCLCallingClick", row); }
    void rCLSnsClick(RoleCardList* row) override { note("rCLSnsClick", row); }
    void rCLNoFriendClick(RoleCardList* row) override { note("rCLNoFriendClick", row); }
    void rCLYesFriendClickClick(RoleCardList* row) override { note("rCLYesFriendClickClick", row); }
    void rCLAddFriendClick(RoleCardList* row) override { note("rCLAddFriendClick", row); }
    void rCLAvengeClick(RoleCardList* row) override { note("rCLAvengeClick", row); }

    // Grows in step with rows: entry i of both belongs to the same call-back. Several tests clear
    // only this list, after which the indices no longer match, so they read the row of the latest
    // call with rows.back().
    std::vector<std::string> calls;
    // Plain pointers that keep no row alive. Rows are removed from the list during a test, so
    // compare an old entry as an address at most and never follow it.
    std::vector<RoleCardList*> rows;

protected:
    // Protected, so a commander can neither stand on the stack nor be deleted by hand. The tests
    // make it with node() and hold it in a Ref.
    ~RoleCommander() override = default;

private:
    // The name is copied into a std::string, so the expected values can be plain string vectors
    // and a mismatch prints readably.
    void note(const char* call, RoleCardList* row) {
        calls.push_back(call);
        rows.push_back(row);
    }
};

// Puts one commander and one scroll view on the screen, and replaces two things that outlive a
// test: the hook that opens the big card and the current user's id. Both are saved in SetUp and
// put back in TearDown. A test places rows, touches them, and then reads commander_->calls or
// opened_.
class RoleCardListTest : public ScreenTest {
protected:
    // Set in the constructor so that it is in place before ScreenTest::SetUp runs. The tap test
    // needs the root layer, as it expects the card detail to be opened on root_.
    RoleCardListTest() { options_.rootLayer = true; }

    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure inside the base SetUp leaves only that function, not this one. Without
        // this check the lines below would go on to use a scene_ that may not have been set up.
        if (HasFatalFailure()) return;
        savedBigCard_ = CardPopUps::bigCard();
        // Stands in for the real pop-up: it writes down the arguments and opens nothing, so no
        // detail view covers the rows. The lambda holds this fixture's address, so the hook must
        // be put back before the fixture dies.
        CardPopUps::bigCard() = [this](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
            opened_.push_back({record, layer, commander});
        };
        savedUserID_ = KWUC::sharedKWUC()->userID();
        // A known id that differs from the "77" of player(), so a player entry counts as somebody
        // else unless a test gives it "5000", as the search list's check of the player's own entry
        // does.
        KWUC::sharedKWUC()->setUserID("5000");
        commander_ = RoleCommander::node();
        scene_->addChild(commander_.get());
        list_ = rowprobes::listOn(scene_);
    }
    void TearDown() override {
        // The shared state goes back first, then the references to the list and the commander are
        // given up, and only then does the base take the screen down.
        CardPopUps::bigCard() = savedBigCard_;
        KWUC::sharedKWUC()->setUserID(savedUserID_);
        list_ = nullptr;
        commander_ = nullptr;
        ScreenTest::TearDown();
    }

    // A row of the kind in the list at (160, y) of its content.
    RoleCardList* place(const nlohmann::json& record, int kind, float y = 150, ZTObject* commander = nullptr) {
        // A null commander means the fixture's own, so a test that wants a deaf or vanished one
        // has to pass a real object. The pointer returned owns nothing; it is good only while the
        // row stays in the list.
        RoleCardList* row =
            RoleCardList::itemWithDict(record, kind, list_.get(), commander ? commander : commander_.get());
        row->setPosition(CGPointMake(160, y));
        list_->addChild(row);
        // Runs one frame with the row already in the tree, so a caller can check or touch the row
        // at once.
        stepFrames(1);
        return row;
    }
    // A GL point given in the row's own coordinates (its origin is the background's centre).
    static CGPoint onRow(RoleCardList* row, float x, float y) { return row->convertToWorldSpace(CGPointMake(x, y)); }
    // The card record of the fixture database with the row's own keys.
    static nlohmann::json card(const nlohmann::json& extra = nlohmann::json::object()) {
        // The database record supplies the keys a row needs that are not named here. The figures
        // set on top are the ones the tests read back, so a change in the database does not move
        // them. They are strings, numbers included.
        nlohmann::json record = SqlMan::sharedSqlMan()->getRoleCardDataByID(1);
        record.update({{"f_card_level", "3"},
                       {"f_max_level", "40"},
                       {"f_name", "青云子"},
                       {"f_zhenfa_name", "八卦阵"},
                       {"f_cti_name", "青锋斩"},
                       {"f_weapon_name", "紫电剑"},
                       {"f_need_lp", "12"},
                       {"f_get_blocks", "30"},
                       {"f_blocks", "4"},
                       {"f_need_blocks", "10"},
                       {"f_use_jingyuan", "6"},
                       {"card_strength", "1880"}});
        // Applied last so that a test's own keys win over the defaults, and keys not yet there are
        // added. For example card({{"f_lock", "1"}}) is the default card, but locked.
        record.update(extra);
        return record;
    }
    // A player entry: the lent card and its owner.
    static nlohmann::json player(const nlohmann::json& extra = nlohmann::json::object()) {
        // The owner's nick differs from the card's "青云子", so a row that shows the wrong name is
        // caught. The PvE and PvP strengths differ for the same reason: 900 against 1500.
        nlohmann::json record = card({{"f_nick", "路人甲"},
                                      {"f_player_level", "21"},
                                      {"f_ranking", "108"},
                                      {"f_pve_strength", "900"},
                                      {"f_pvp_strength", "1500"},
                                      {"f_login_date", "2天前"},
                                      {"get_pve_score", "10"},
                                      {"f_uid", "77"},
                                      {"f_date", "昨天"}});
        // As in card(), the caller's keys go in last. They can therefore replace both the owner's
        // details and the card's.
        record.update(extra);
        return record;
    }
    // The row's label placed at (x, y), or null.
    static ZTLabelTTF* labelAt(RoleCardList* row, float x, float y) {
        // Looks at the row's direct children only, not inside its card view or buttons, and
        // returns the first match. Positions are floats, some with halves such as 25.5, hence the
        // small tolerance. The result is null when no label stands there, so assert on it before
        // reading its text.
        for (ZTObject* child : *row->children()) {
            auto* label = dynamic_cast<ZTLabelTTF*>(child);
            if (label && std::fabs(label->position().x - x) < 0.01f && std::fabs(label->position().y - y) < 0.01f) {
                return label;
            }
        }
        return nullptr;
    }

    // One opening of the card detail as the hook received it. The record is kept in its reference
    // type so that it can be compared with the row's itemDict().
    struct Opened {
        CardRecordRef record;
        ZTLayer* layer;
        ZTObject* commander;
    };
    Ref<RoleCommander> commander_;
    Ref<VKScrollView> list_;
    // One entry for each call of the hook, in order. It starts empty, as gtest builds a new
    // fixture for each test.
    std::vector<Opened> opened_;
    CardPopUps::Show savedBigCard_;
    std::string savedUserID_;
};

// Walks a table with one entry per kind. Each kind gets a fresh row at the same place, which is
// checked, touched and removed again before the next one, so a tap cannot land on the row of an
// earlier kind.
TEST_F(RoleCardListTest, EachKindBuildsItsFramesCardViewAndButtons) {
    struct Button {
        const char* off;
        const char* on;
        const char* callBack;
    };
    struct Case {
        int kind;
        // The frame at rest, the name of the frame for the pressed look, and the mask. The pressed
        // frame is checked here only as the name from bgNameOn(); the tap test below sees it
        // drawn.
        const char *bgOff, *bgOn, *mask;
        bool small;  // SmallCard, else MiniCard
        CGPoint cardAt;
        // Empty for a kind without buttons, in which case the row must hold no menu at all.
        std::vector<Button> buttons;
        // False for the kinds with the friend background: there nameLabel() must be null, not
        // merely hidden.
        bool nameShown;
    };
    // The card view's place goes with the background: one for the card rows, one for the mini
    // rows, and one for the player rows, where the same SmallCard stands 18 points higher (y 5
    // against -13).
    const CGPoint smallAt = CGPointMake(-105.5f, -13), miniAt = CGPointMake(-99.4f, 0.4f),
                  playerAt = CGPointMake(-105.5f, 5);
    const char *card = "SelectCardItemBG2", *mini = "miniList", *friendBg = "AssistingFriendBackGround";
    const Case cases[] = {
        {1, card, "SelectCardItemBG2On", "SelectCardItemMask", true, smallAt, {}, true},
        {2,
         card,
         "SelectCardItemBG2On",
         "SelectCardItemMask",
         true,
         smallAt,
         {{"ButtonLevelUpOff", "ButtonLevelUpOn", "rCLLevelUpClick"}},
         true},
        {3,
         mini,
         "miniListOn",
         "miniListMask",
         false,
         miniAt,
         {{"ButtonZeroOff", "ButtonZeroOn", "rCLZeroClick"}},
         true},
        {4,
         mini,
         "miniListOn",
         "miniListMask",
         false,
         miniAt,
         {{"SoulButtonOff", "SoulButtonOn", "rCLCallingClick"}},
         true},
        {5, friendBg, "AssistingFriendBackGroundOn", "AssistingFriendMask", true, playerAt, {}, false},
        {7, mini, "miniListOn", "miniListMask", false, miniAt, {}, true},
        {8,
         friendBg,
         "AssistingFriendBackGroundOn",
         "AssistingFriendMask",
         true,
         playerAt,
         {{"ButtonSnsOff", "ButtonSnsOn", "rCLSnsClick"}},
         false},
        {9,
         friendBg,
         "AssistingFriendBackGroundOn",
         "AssistingFriendMask",
         true,
         playerAt,
         {{"ButtonFriendNoOff", "ButtonFriendNoOn", "rCLNoFriendClick"},
          {"ButtonFriendYesOff", "ButtonFriendYesOn", "rCLYesFriendClickClick"}},
         false},
        {10,
         friendBg,
         "AssistingFriendBackGroundOn",
         "AssistingFriendMask",
         true,
         playerAt,
         {{"ButtonAddFriendOff", "ButtonAddFriendOn", "rCLAddFriendClick"}},
         false},
        {11,
         friendBg,
         "AssistingFriendBackGroundOn",
         "AssistingFriendMask",
         true,
         playerAt,
         {{"ButtonAvengeOff", "ButtonAvengeOn", "rCLAvengeClick"}},
         false},
        {12, mini, "miniListOn", "miniListMask", false, miniAt, {}, true},
    };
    for (const Case& c : cases) {
        const std::string what = "kind " + std::to_string(c.kind);
        // Both lists are emptied here, so nothing heard from the previous kind can satisfy a check
        // of this one.
        commander_->calls.clear();
        commander_->rows.clear();
        // The player record holds the card's keys as well as the owner's, so one record serves the
        // card kinds and the player kinds alike.
        RoleCardList* row = place(player(), c.kind);
        EXPECT_EQ(row->funType(), c.kind) << what;
        EXPECT_TRUE(shows(row->backGround(), c.bgOff)) << what;
        EXPECT_EQ(row->bgNameOn(), c.bgOn) << what;
        EXPECT_TRUE(shows(row->maskGround(), c.mask)) << what;
        EXPECT_EQ(row->maskGround()->zOrder(), 10) << what;
        EXPECT_EQ(row->contentSize(), row->maskGround()->contentSize()) << what;
        // The cast gives both arms of the conditional one pointer type; SmallCard and MiniCard
        // pointers do not convert into each other. The checks that follow need only what the two
        // views have in common.
        CardView* view = c.small ? static_cast<CardView*>(row->cardIcon()) : row->miniCardIcon();
        ASSERT_NE(view, nullptr) << what;
        // A mini row must not build a SmallCard beside its MiniCard. The opposite case, a card row
        // with a spare MiniCard, is not checked.
        EXPECT_EQ(row->cardIcon() == nullptr, !c.small) << what;
        EXPECT_EQ(view->position(), c.cardAt) << what;
        EXPECT_EQ(view->thisCardDict(), row->itemDict()) << what << ": the card view shares the row's record";
        EXPECT_EQ(row->nameLabel() != nullptr, c.nameShown) << what;
        if (c.nameShown) {
            EXPECT_EQ(row->nameLabel()->string(), "青云子") << what;
        }

        // Each button reaches its own call-back with the row, and nothing else hears of it.
        EXPECT_EQ(menusOf(row), static_cast<int>(c.buttons.size())) << what;
        for (const Button& b : c.buttons) {
            // Emptied before each tap, so the comparison below also counts: a second call, or an
            // rCLClick from the row under the button, would make the list longer than one entry
            // and fail.
            commander_->calls.clear();
            // The button is found by its resting frame, searched for inside this row only. That
            // sprite is the menu item's normal image, so its parent is the item, from which the
            // pressed image is reached.
            ZTSprite* normal = nodeShowing(b.off, row);
            ASSERT_NE(normal, nullptr) << what << " " << b.off;
            auto* item = dynamic_cast<ZTMenuItemImage*>(normal->parent());
            ASSERT_NE(item, nullptr) << what;
            EXPECT_TRUE(shows(dynamic_cast<ZTSprite*>(item->selectedImage()), b.on)) << what;
            tap(centreOf(normal));
            // Kind 9 needs the exact name most: its two buttons stand on the same row, and a swap
            // of the yes and no call-backs would show here.
            EXPECT_EQ(commander_->calls, std::vector<std::string>{b.callBack}) << what;
            EXPECT_EQ(commander_->rows.back(), row) << what;
        }

        // A tap on the row itself, right of the card strip, is the row's tap.
        commander_->calls.clear();
        tap(onRow(row, -40, -25));
        EXPECT_EQ(commander_->calls, std::vector<std::string>{"rCLClick"}) << what;
        // Needed before the next kind is placed: the next row goes to the same point and would
        // otherwise share its taps with this one.
        row->removeFromParentAndCleanup(true);
    }
}

// A row needs frames from two sheets. The first half loads the one without the other and the
// second half the reverse, so a row that relied on some earlier screen having loaded a sheet would
// fail here.
TEST_F(RoleCardListTest, JobAndCampIconsWhicheverSheetCameFirst) {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // The card-frame sheet (with the job icons) loaded without the list sheet:
    // the row still finds its own frames.
    frames->removeSpriteFramesFromFile("List_Sheet.plist");
    frames->addSpriteFramesWithFile("MCardFrameSprite_Sheet.plist");
    RoleCardList* first = place(card({{"f_job", "1"}}), RoleCardList::kPicker);
    EXPECT_TRUE(shows(first->backGround(), "SelectCardItemBG2"));
    EXPECT_TRUE(shows(first->maskGround(), "SelectCardItemMask"));
    first->removeFromParentAndCleanup(true);
    // And the list sheet without the card-frame sheet: the job icons are found.
    frames->removeSpriteFramesFromFile("MCardFrameSprite_Sheet.plist");
    // A null job or camp means that the key is left out of the record. In the table, jobs 1 to 14
    // give the frame with that number in two digits, while 15, an empty text and a missing key
    // fall back to SJob_01. Camp 2 gives S, camp 3 gives X, and 0, 1, 4, empty and missing give Z.
    // The entry {7, 3} shows that JSON numbers work as well as strings.
    struct Case {
        nlohmann::json job, camp;
        const char *jobFrame, *campFrame;
    };
    const Case cases[] = {
        {"2", "3", "SJob_02", "SmallCampIconX"},         {"14", "2", "SJob_14", "SmallCampIconS"},
        {"9", "1", "SJob_09", "SmallCampIconZ"},         {"1", "4", "SJob_01", "SmallCampIconZ"},
        {"15", "0", "SJob_01", "SmallCampIconZ"},        {"", "", "SJob_01", "SmallCampIconZ"},
        {nullptr, nullptr, "SJob_01", "SmallCampIconZ"}, {7, 3, "SJob_07", "SmallCampIconX"},
    };
    for (const Case& c : cases) {
        nlohmann::json record = card();
        // The database card may bring these keys along, so they are erased first. Otherwise the
        // null entry would test the database's values and not a missing key.
        record.erase("f_job");
        record.erase("f_camp");
        if (!c.job.is_null()) record["f_job"] = c.job;
        if (!c.camp.is_null()) record["f_camp"] = c.camp;
        RoleCardList* row = place(record, RoleCardList::kBarracks);
        EXPECT_TRUE(shows(row->jobTag(), c.jobFrame)) << c.job << " " << c.camp;
        EXPECT_TRUE(shows(row->campTag(), c.campFrame)) << c.job << " " << c.camp;
        EXPECT_EQ(row->jobTag()->position(), CGPointMake(-67, 34));
        EXPECT_EQ(row->campTag()->position(), CGPointMake(-48, 34));
        EXPECT_FLOAT_EQ(row->jobTag()->scale(), 0.5f);
        row->removeFromParentAndCleanup(true);
    }
    // The icon rows move them up beside the name.
    RoleCardList* icon = place(card(), RoleCardList::kDissolve);
    EXPECT_EQ(icon->jobTag()->position(), CGPointMake(-63, 16));
    EXPECT_EQ(icon->campTag()->position(), CGPointMake(-44, 16));
    EXPECT_EQ(icon->nameLabel()->position(), CGPointMake(24, 16));
}

TEST_F(RoleCardListTest, HitPointsAndAttackInSinglePrecision) {
    struct Case {
        const char *base, *level, *a, *b;
        int expected;
    };
    const Case cases[] = {
        {"1000", "10", "1.5", "2.0", 1030},
        {"500", "0", "3.000000", "4.000000", 500},
        // Single precision, the level times ratio a first: 3 x 2.3 x 100 comes
        // out just under 690 and is cut (in double precision, or with the
        // ratios multiplied first, it is 690); 1 x 2.3 x 100 is 230 (229 in
        // double precision).
        {"0", "3", "2.300000", "100.000000", 689},
        {"0", "1", "2.300000", "100.000000", 230},
        {"120", "7", "2.250000", "1.100000", 137},
        {"", "", "", "", 0},
    };
    for (const Case& c : cases) {
        // The same figures go under the hit point keys and the attack keys, so one expected value
        // serves both functions. This loop would not notice the two sets of keys being mixed up;
        // the row below, with different figures for each, does.
        const nlohmann::json record = {{"f_hp_base", c.base}, {"f_card_level", c.level}, {"f_hp_ratio_a", c.a},
                                       {"f_hp_ratio_b", c.b}, {"f_ap_base", c.base},     {"f_ap_ratio_a", c.a},
                                       {"f_ap_ratio_b", c.b}};
        const std::string what = std::string(c.base) + " + " + c.level + " x " + c.a + " x " + c.b;
        EXPECT_EQ(RoleCardList::hitPointsOf(record), c.expected) << what;
        EXPECT_EQ(RoleCardList::attackOf(record), c.expected) << what;
    }
    // The card rows show them.
    RoleCardList* row = place(card({{"f_hp_base", "1000"},
                                    {"f_hp_ratio_a", "1.5"},
                                    {"f_hp_ratio_b", "2.0"},
                                    {"f_ap_base", "120"},
                                    {"f_ap_ratio_a", "2.250000"},
                                    {"f_ap_ratio_b", "1.100000"},
                                    {"f_card_level", "10"}}),
                              RoleCardList::kBarracks);
    EXPECT_EQ(row->hpLabel()->string(), "1030");
    // 120 + 10 x 2.25 x 1.1 = 144.75, cut to 144. It differs from the 1030 of the hit points, so
    // swapped labels or keys show up.
    EXPECT_EQ(row->apLabel()->string(), "144");
    EXPECT_EQ(row->hpLabel()->position(), CGPointMake(93, 6));
    EXPECT_EQ(row->apLabel()->position(), CGPointMake(93, -14));
    EXPECT_EQ(row->levelLabel()->string(), "Lv 10/40");
    EXPECT_EQ(row->lpLabel()->string(), "12");
    EXPECT_EQ(row->skillLabel()->position(), CGPointMake(3, 6));
    EXPECT_EQ(row->weaponLabel()->position(), CGPointMake(3, -14));
    EXPECT_EQ(row->zhenfaLabel()->position(), CGPointMake(3, -34));
}

// A card at the largest level a server may send: the barracks row shows hit
// points and attack at the int's limit (not "-2147483648"), the sale and
// experience figures stop there too, and the level shows as the record has it.
TEST_F(RoleCardListTest, FiguresOfTheLargestLevelsStopAtTheLimit) {
    // The largest int, and 2 to the power 63, which is one more than a signed 64-bit integer
    // holds. The second makes sure that reading the level does not wrap round before the
    // arithmetic starts.
    for (const char* level : {"2147483647", "9223372036854775808"}) {
        // Adds the level to each failure message in this pass, as most of the checks below do not
        // print it themselves.
        SCOPED_TRACE(level);
        // With these ratios the level is multiplied by 36 for hit points and by 30 for attack, far
        // beyond an int for both levels.
        const nlohmann::json record = card({{"f_card_level", level},
                                            {"f_hp_base", "1000"},
                                            {"f_hp_ratio_a", "12.000000"},
                                            {"f_hp_ratio_b", "3.000000"},
                                            {"f_ap_base", "200"},
                                            {"f_ap_ratio_a", "5.000000"},
                                            {"f_ap_ratio_b", "6.000000"},
                                            {"f_id", "12"},
                                            {"f_camp", "1"},
                                            {"f_price_base", "105"},
                                            {"f_exp_base", "7"}});
        // Converting a floating-point value that does not fit to int is undefined in C++, so the
        // limit has to be applied before the conversion, not after it.
        EXPECT_EQ(RoleCardList::hitPointsOf(record), INT_MAX);
        EXPECT_EQ(RoleCardList::attackOf(record), INT_MAX);
        // The barracks and the evolution picker's rows; the level-up picker's and the sale page's.
        for (const int kind : {RoleCardList::kBarracks, RoleCardList::kPicker}) {
            RoleCardList* row = place(record, kind);
            EXPECT_EQ(row->hpLabel()->string(), "2147483647") << "kind " << kind;
            EXPECT_EQ(row->apLabel()->string(), "2147483647") << "kind " << kind;
            // The level label must be built from the record's text. Passing it through a number
            // first would change the second level, which fits no signed integer of 64 bits.
            EXPECT_EQ(row->levelLabel()->string(), std::string("Lv ") + level + "/40") << "kind " << kind;
            row->removeFromParentAndCleanup(true);
        }
        // The sale and experience rows compare the card's camp with the shared user's camp. With
        // "f_camp" also 1 this is the player's own camp, so the expected values below include its
        // factors.
        KWUC::sharedKWUC()->setUserCamp(1);
        RoleCardList* experienceRow = place(record, RoleCardList::kExperience);
        // The figure is found by its place in the row. The assert comes first because labelAt
        // returns null when the label has moved, and the next line reads through the pointer.
        ASSERT_NE(labelAt(experienceRow, 66, -8.5f), nullptr);
        EXPECT_EQ(labelAt(experienceRow, 66, -8.5f)->string(), "2147483647");
        experienceRow->removeFromParentAndCleanup(true);
        RoleCardList* saleRow = place(record, RoleCardList::kSale);
        ASSERT_NE(labelAt(saleRow, 117, 16), nullptr);
        // 2147483647 x 0.85 = 1825361099.95, cut to a whole number. A price cut by the camp first
        // and limited afterwards would read 2147483647 here.
        EXPECT_EQ(labelAt(saleRow, 117, 16)->string(), "1825361099");
        // The sale row writes the level without the "Lv " that the barracks and picker rows put in
        // front.
        EXPECT_EQ(saleRow->levelLabel()->string(), std::string(level) + "/40");
        saleRow->removeFromParentAndCleanup(true);

        // Sale price and experience: the price stops at the limit before its camp's cut.
        struct Case {
            const char *id, *camp;
            int userCamp, price, experience;
        };
        // Experience ends at the limit in all four cases. The price does so only for the enemy
        // camp, which takes nothing off. The special card's price leaves the level out, so even
        // these levels keep it at its base of 105.
        const Case cases[] = {
            {"12", "1", 1, 1825361099, INT_MAX},  // own camp: INT_MAX x 0.85, experience x 1.5
            {"12", "2", 1, INT_MAX, INT_MAX},     // enemy camp
            {"12", "3", 1, 1889785609, INT_MAX},  // camp 3: INT_MAX x 0.88
            {"995", "1", 1, 105, INT_MAX},        // a special card: its base price, experience doubled
        };
        for (const Case& c : cases) {
            // A copy for each case, so the id and camp of one do not carry over into the next or
            // into the record of the rows.
            nlohmann::json worthRecord = record;
            worthRecord.update({{"f_id", c.id}, {"f_camp", c.camp}});
            EXPECT_EQ(RoleCardList::salePriceOf(worthRecord, c.userCamp).value, c.price) << c.id << " camp " << c.camp;
            EXPECT_EQ(RoleCardList::experienceOf(worthRecord, c.userCamp).value, c.experience)
                << c.id << " camp " << c.camp;
        }
    }
}

// The expected prices fit base x (1 + level / 10), cut to a whole number before the camp's factor:
// 105 x 1.3 = 136.5 gives 136, then 136 x 0.85 = 115.6 gives 115. Cutting once at the end would
// give 116. Experience is base x level, then the factor: 7 x 3 = 21, and 21 x 1.5 = 31.5 gives 31.
TEST_F(RoleCardListTest, SalePriceAndExperienceByCamp) {
    struct Case {
        const char* what;
        int userCamp;
        const char *camp, *id, *base, *level;
        int price;
        const char* priceNote;
        const char* exp;  // "f_exp_base"
        int experience;
        const char* expNote;
    };
    // Ids 995 and 992 are special whatever their camp: the price is the bare base, the experience
    // is doubled (7 x 3 x 2 = 42) and no note appears. For other cards camp 3 has factors of its
    // own (136 x 0.88 gives 119, 21 x 1.2 gives 25). Otherwise it matters whether the card's camp
    // equals the user's, so camp 1 is the enemy for a player of camp 2.
    const Case cases[] = {
        {"special card", 1, "2", "995", "300", "3", 300, "", "7", 42, ""},
        {"enemy camp", 1, "2", "12", "105", "3", 136, "敌军x1.5％", "7", 21, ""},
        {"own camp 1", 1, "1", "12", "105", "3", 115, "", "7", 31, "我军x1.5％"},
        {"own camp 2", 2, "2", "12", "105", "3", 115, "", "7", 31, "我军x1.5％"},
        {"camp 1 for a player of camp 2", 2, "1", "12", "105", "3", 136, "敌军x1.5％", "7", 21, ""},
        {"immortals", 1, "3", "12", "105", "3", 119, "仙道x1.2％", "7", 25, "仙道x1.2％"},
        {"level 0", 1, "2", "12", "105", "0", 105, "敌军x1.5％", "7", 0, ""},
        {"experience of the example", 1, "1", "12", "100", "5", 127, "", "7", 52, "我军x1.5％"},
        {"special card, experience doubled", 1, "1", "992", "100", "5", 100, "", "7", 70, ""},
    };
    for (const Case& c : cases) {
        // Five keys are all the two functions need; no database card or row is involved.
        const nlohmann::json record = {{"f_camp", c.camp},
                                       {"f_id", c.id},
                                       {"f_price_base", c.base},
                                       {"f_card_level", c.level},
                                       {"f_exp_base", c.exp}};
        // The user's camp is an argument here, so the table can change it from case to case. The
        // rows further down take it from KWUC.
        const RoleCardList::Worth price = RoleCardList::salePriceOf(record, c.userCamp);
        EXPECT_EQ(price.value, c.price) << c.what;
        EXPECT_EQ(price.note, c.priceNote) << c.what;
        const RoleCardList::Worth experience = RoleCardList::experienceOf(record, c.userCamp);
        EXPECT_EQ(experience.value, c.experience) << c.what;
        EXPECT_EQ(experience.note, c.expNote) << c.what;
    }

    // On the sale row the price stands higher when a note goes under it.
    KWUC::sharedKWUC()->setUserCamp(1);
    RoleCardList* plainRow = place(card({{"f_id", "995"}, {"f_price_base", "300"}}), RoleCardList::kSale, 200);
    ASSERT_NE(labelAt(plainRow, 117, 16), nullptr);
    EXPECT_EQ(labelAt(plainRow, 117, 16)->string(), "300");
    // No note for a special card, so nothing may stand at the note's place. With a note the price
    // moves up from y 16 to y 20 to make room, as the next row shows.
    EXPECT_EQ(labelAt(plainRow, 132, 10), nullptr);
    EXPECT_NE(nodeShowing("ItemIconGold", plainRow), nullptr);
    EXPECT_EQ(labelAt(plainRow, 72, -14.5f)->string(), "1880");
    EXPECT_EQ(plainRow->levelLabel()->string(), "3/40");
    RoleCardList* noted =
        place(card({{"f_id", "12"}, {"f_camp", "2"}, {"f_price_base", "105"}}), RoleCardList::kSale, 100);
    ASSERT_NE(labelAt(noted, 117, 20), nullptr);
    // The level is the 3 that card() sets, so this is the table's enemy camp case seen on a row:
    // 105 x 1.3, cut to 136.
    EXPECT_EQ(labelAt(noted, 117, 20)->string(), "136");
    EXPECT_EQ(labelAt(noted, 132, 10)->string(), "敌军x1.5％");
    // The experience row: value and note, no strength.
    RoleCardList* experience =
        place(card({{"f_id", "12"}, {"f_camp", "1"}, {"f_card_level", "5"}, {"f_exp_base", "7"}}),
              RoleCardList::kExperience, 30);
    // 7 x 5 x 1.5 = 52.5, cut to 52. The user's camp is still the 1 set above, so the card belongs
    // to the player's own camp.
    EXPECT_EQ(labelAt(experience, 66, -8.5f)->string(), "52");
    EXPECT_EQ(labelAt(experience, 65, -19)->string(), "我军x1.5％");
    // The place where the sale row writes the strength. The experience row has neither that figure
    // nor the gold icon.
    EXPECT_EQ(labelAt(experience, 72, -14.5f), nullptr);
    EXPECT_NE(nodeShowing("miniListPart3", experience), nullptr);
    EXPECT_EQ(nodeShowing("ItemIconGold", experience), nullptr);
}

TEST_F(RoleCardListTest, PlayerRowsShowTheOwnerAndTheirStatus) {
    // Strength: the PvE figure, or the PvP one while there is no PvE figure yet.
    struct Strength {
        nlohmann::json pve, pvp;
        const char* shown;
    };
    // Only a PvE figure above 0 counts as one: "-1" falls back to the PvP figure just as "0" does.
    // With both at 0 the row shows "0" and not an empty label.
    const Strength strengths[] = {
        {"900", "1500", "900"}, {"0", "1500", "1500"}, {"0", "0", "0"}, {"-1", "3", "3"}, {"1", "0", "1"},
    };
    for (const Strength& s : strengths) {
        RoleCardList* row = place(player({{"f_pve_strength", s.pve}, {"f_pvp_strength", s.pvp}}), 5);
        ASSERT_NE(labelAt(row, 33, -23), nullptr);
        EXPECT_EQ(labelAt(row, 33, -23)->string(), s.shown) << s.pve << " " << s.pvp;
        row->removeFromParentAndCleanup(true);
    }

    // The owner's details in place of the card's name.
    RoleCardList* lent = place(player(), RoleCardList::kAssisting);
    EXPECT_EQ(labelAt(lent, 48.5f, 25.5f)->string(), "路人甲");
    EXPECT_EQ(labelAt(lent, 33, 0)->string(), "21");
    EXPECT_EQ(labelAt(lent, 106, 0)->string(), "108");
    EXPECT_EQ(labelAt(lent, 106, -23)->string(), "2天前");
    EXPECT_EQ(lent->levelLabel()->string(), "Lv 3");
    EXPECT_EQ(lent->levelLabel()->position(), CGPointMake(-105, -32));
    // Searches the whole row for the card's name, so a name drawn at some unexpected place would
    // be found too.
    EXPECT_EQ(nodeWithText("青云子", lent), nullptr);
    EXPECT_EQ(lent->jobTag()->position(), CGPointMake(-66, 25));
    EXPECT_EQ(lent->campTag()->position(), CGPointMake(-45.5f, 25));
    EXPECT_TRUE(shown(lent->xianYuanSprite()));
    EXPECT_EQ(lent->xianYuanLabel()->string(), "可获仙缘 10");
    // The friend marks have three states. Until setIsFriend is called neither is shown, as the row
    // does not yet know; after that exactly one is, and a second call with the other value swaps
    // them.
    EXPECT_FALSE(shown(lent->isFriendTag()));
    EXPECT_FALSE(shown(lent->notIsFriendTag()));
    lent->setIsFriend(true);
    EXPECT_TRUE(shown(lent->isFriendTag()));
    EXPECT_FALSE(shown(lent->notIsFriendTag()));
    lent->setIsFriend(false);
    EXPECT_FALSE(shown(lent->isFriendTag()));
    EXPECT_TRUE(shown(lent->notIsFriendTag()));
    lent->removeFromParentAndCleanup(true);

    // The friend list's energy status by "f_rec_energy".
    struct Energy {
        nlohmann::json value;  // null: no key (counts as 0)
        const char* text;      // null: nothing shown
    };
    // A missing key reads as "0", the state that offers the exchange. For "2" the sprite and label
    // exist but are hidden, which is why the later checks can read them and bring them back.
    const Energy energies[] = {{"0", "接受论道"}, {"1", "今日已论道"}, {"2", nullptr}, {nullptr, "接受论道"}};
    for (const Energy& e : energies) {
        nlohmann::json record = player();
        // The key is added only for a real value, so the null entry leaves the record as player()
        // builds it.
        if (!e.value.is_null()) record["f_rec_energy"] = e.value;
        RoleCardList* row = place(record, RoleCardList::kFriend);
        EXPECT_EQ(shown(row->xianYuanSprite()), e.text != nullptr) << e.value;
        EXPECT_EQ(shown(row->xianYuanLabel()), e.text != nullptr) << e.value;
        if (e.text) {
            EXPECT_EQ(row->xianYuanLabel()->string(), e.text) << e.value;
        }
        EXPECT_EQ(row->xianYuanSprite()->position(), CGPointMake(100, 26));
        // Asked for advice: the status shows "已请教"; hidden again on request.
        row->setSendEnergy();
        // Must hold for "2" as well, where the status was hidden until now: setSendEnergy has to
        // show the sprite and label again, not just change the text.
        EXPECT_TRUE(shown(row->xianYuanSprite()));
        EXPECT_EQ(row->xianYuanLabel()->string(), "已请教");
        // Hides the sprite and its text together; hiding one alone would leave a bare plate or
        // floating text.
        row->setShowXianYuan(false);
        EXPECT_FALSE(shown(row->xianYuanSprite()));
        EXPECT_FALSE(shown(row->xianYuanLabel()));
        row->removeFromParentAndCleanup(true);
    }

    // Search results: no add button on the player's own entry.
    RoleCardList* own = place(player({{"f_uid", "5000"}}), RoleCardList::kSearch);
    // "5000" is the user id set in SetUp, so this entry is the player. The button is not built at
    // all, which is more than hiding it: no menu is found and the look-up by call-back name gives
    // null.
    EXPECT_EQ(menusOf(own), 0);
    EXPECT_EQ(own->buttonMenu("rCLAddFriendClick"), nullptr);
    // Placed lower so that both entries stand in the list at once. Only the uid differs between
    // the two records.
    RoleCardList* other = place(player({{"f_uid", "5001"}}), RoleCardList::kSearch, 60);
    EXPECT_NE(other->buttonMenu("rCLAddFriendClick"), nullptr);

    // The enemy list says when the enemy won.
    RoleCardList* enemy = place(player(), RoleCardList::kEnemy, 250);
    EXPECT_TRUE(shown(enemy->xianYuanSprite()));
    // The text is the record's "f_date" followed by fixed words, here "昨天" + "击败你".
    EXPECT_EQ(enemy->xianYuanLabel()->string(), "昨天击败你");
}

TEST_F(RoleCardListTest, MarkSettersShowWhatTheyName) {
    using Step = std::function<void(RoleCardList*)>;
    struct Case {
        const char* what;
        int kind;
        // Run in order on a fresh row, so each case shows how a later setter treats the marks an
        // earlier one left.
        std::vector<Step> steps;
        std::vector<std::string> visible;  // the marks and buttons shown afterwards
        std::string flags;  // the set flags: s(elected) l(p) u(sed) a(lert) k (locked) e(nough) n(ot enough) t(ogether)
    };
    // Each of these makes a step from a value. The value is captured by copy, as the step runs
    // long after the maker has returned.
    const auto selected = [](bool v) { return [v](RoleCardList* r) { r->setSelected(v); }; };
    const auto lp = [](bool v) { return [v](RoleCardList* r) { r->setShowLP(v); }; };
    const auto used = [](bool v) { return [v](RoleCardList* r) { r->setShowUsed(v); }; };
    const auto locked = [](bool v) { return [v](RoleCardList* r) { r->setLocked(v); }; };
    const auto alert = [](bool v) { return [v](RoleCardList* r) { r->setAlertUsed(v); }; };
    const auto enough = [](bool v) { return [v](RoleCardList* r) { r->setLevelEnough(v); }; };
    const auto notEnough = [](bool v) { return [v](RoleCardList* r) { r->setLevelNotEnoughTag(v); }; };
    const auto together = [](bool v) { return [v](RoleCardList* r) { r->setNotTogether(v); }; };
    // Tick, leadership and used push each other out: the latest one set to true clears the flags
    // of the others. Setting leadership to false on a ticked row keeps the tick. A lock also
    // clears the tick, and taking it off brings no box back. On the dissolve row the used mark
    // takes the place of the button. The friend row draws none of these marks, yet remembers that
    // it is locked.
    const Case cases[] = {
        {"picker as built", 1, {}, {"empty"}, ""},
        {"barracks as built", 2, {}, {"levelUp"}, ""},
        {"ticked", 1, {selected(true)}, {"full"}, "s"},
        {"unticked", 1, {selected(true), selected(false)}, {"empty"}, ""},
        {"leadership over a tick", 1, {selected(true), lp(true)}, {"lp"}, "l"},
        {"leadership off keeps the tick", 1, {selected(true), lp(false)}, {"full"}, "s"},
        {"used over leadership", 1, {lp(true), used(true)}, {"used"}, "u"},
        {"used off", 1, {used(true), used(false)}, {"empty"}, ""},
        {"tick over used", 1, {used(true), selected(true)}, {"full"}, "s"},
        {"alert draws nothing", 1, {alert(true)}, {"empty"}, "a"},
        {"alert off", 1, {alert(true), alert(false)}, {"empty"}, ""},
        {"locked", 1, {selected(true), locked(true)}, {"lock"}, "k"},
        {"unlocked", 1, {locked(true), locked(false)}, {}, ""},
        {"level at maximum", 2, {enough(true)}, {"enough"}, "e"},
        {"level at maximum off", 2, {enough(true), enough(false)}, {"empty", "levelUp"}, ""},
        {"level too low", 1, {notEnough(true)}, {"notEnough"}, "n"},
        {"level too low off", 1, {notEnough(true), notEnough(false)}, {"empty"}, ""},
        {"dissolve row in use", 3, {used(true)}, {"used"}, "u"},
        {"dissolve row free again", 3, {used(true), used(false)}, {"zero"}, ""},
        {"soul row as built", 4, {}, {"soul"}, ""},
        {"souls not complete", 4, {together(true)}, {"notTogether"}, "t"},
        {"sale row ticked", 7, {selected(true)}, {"full"}, "s"},
        {"sale row locked", 7, {locked(true)}, {"lock"}, "k"},
        {"friend row ignores card marks", 8, {selected(true), lp(true), locked(true)}, {}, "k"},
    };
    for (const Case& c : cases) {
        RoleCardList* row = place(card(), c.kind);
        for (const Step& step : c.steps) step(row);
        // Names for the row's parts, so a failure lists the marks that are visible and not a row
        // of addresses.
        const std::map<std::string, ZTNode*> parts = {
            {"empty", row->checkBoxEmpty()},
            {"full", row->checkBoxFull()},
            {"lp", row->lpTag()},
            {"used", row->usedTag()},
            {"lock", row->lockTag()},
            {"enough", row->levelEnoughTag()},
            {"notEnough", row->levelNotEnoughTag()},
            {"notTogether", row->notTogetherTag()},
            {"levelUp", row->levelUpButton()},
            {"zero", row->zeroButton()},
            {"soul", row->soulButton()},
        };
        // Both sides are in order of name, so a case may list its marks in whatever order reads
        // best.
        EXPECT_EQ(shownNames(parts), sorted(c.visible)) << c.what;
        // Built in a fixed order, the one in which the letters are explained at the flags field.
        // An expected text with several letters has to follow it.
        std::string flags;
        if (row->isSelected()) flags += 's';
        if (row->isShowLp()) flags += 'l';
        if (row->isShowUsed()) flags += 'u';
        if (row->isAlertUsed()) flags += 'a';
        if (row->isLocked()) flags += 'k';
        if (row->isLevelEnough()) flags += 'e';
        if (row->isLevelNotEnough()) flags += 'n';
        if (row->isNotTogether()) flags += 't';
        EXPECT_EQ(flags, c.flags) << c.what;
        row->removeFromParentAndCleanup(true);
    }
}

TEST_F(RoleCardListTest, LockAndTeamMarksFromTheRecord) {
    // The lock state of the card rows and of the dissolve row, which refuses a locked card by it.
    for (int kind : {RoleCardList::kPicker, RoleCardList::kBarracks, RoleCardList::kDissolve}) {
        // Only "1" locks. An empty value is treated like "0".
        for (const char* lock : {"1", "0", ""}) {
            RoleCardList* row = place(card({{"f_lock", lock}}), kind);
            const bool isLocked = std::string(lock) == "1";
            EXPECT_EQ(row->isLocked(), isLocked) << kind << " " << lock;
            EXPECT_EQ(shown(row->lockTag()), isLocked) << kind << " " << lock;
            row->removeFromParentAndCleanup(true);
        }
    }
    // The sale row does not take the lock from the record. It can still show one when setLocked is
    // called, as the sale case in the test above does.
    EXPECT_FALSE(place(card({{"f_lock", "1"}}), RoleCardList::kSale)->isLocked());

    // The four flags as the server names them, then the frames expected to be visible, and then
    // the place and size of each pair of marks.
    struct Case {
        const char *pveMaster, *pveSlave, *pvpMaster, *pvpSlave;
        std::vector<std::string> shown;
        CGPoint pveAt, pvpAt;
        float scale;
    };
    // A lone mark stands at y 34 at half size. When both a PvE and a PvP mark are shown, they move
    // apart, to 41 and 28, and shrink to 0.4.
    const CGPoint pveOne = CGPointMake(99, 34), pvpOne = CGPointMake(90, 34);
    const CGPoint pveTwo = CGPointMake(99, 41), pvpTwo = CGPointMake(90, 28);
    // What counts is one mark from each side, not two marks: with both PvE flags set and no PvP
    // flag, the single layout stays. Note the frame names: "f_pve_slave" shows SlaveCardTag, and
    // "f_pvp_slave" shows PveSlaveCardTag.
    const Case cases[] = {
        {"0", "0", "0", "0", {}, pveOne, pvpOne, 0.5f},
        {"1", "0", "0", "0", {"MasterCardTag"}, pveOne, pvpOne, 0.5f},
        {"0", "0", "0", "1", {"PveSlaveCardTag"}, pveOne, pvpOne, 0.5f},
        {"1", "0", "0", "1", {"MasterCardTag", "PveSlaveCardTag"}, pveTwo, pvpTwo, 0.4f},
        {"0", "1", "1", "0", {"PvpMasterCardTag", "SlaveCardTag"}, pveTwo, pvpTwo, 0.4f},
        {"1", "1", "0", "0", {"MasterCardTag", "SlaveCardTag"}, pveOne, pvpOne, 0.5f},
    };
    for (const Case& c : cases) {
        RoleCardList* row = place(card({{"f_pve_master", c.pveMaster},
                                        {"f_pve_slave", c.pveSlave},
                                        {"f_pvp_master", c.pvpMaster},
                                        {"f_pvp_slave", c.pvpSlave}}),
                                  RoleCardList::kBarracks);
        const std::string what = std::string(c.pveMaster) + c.pveSlave + c.pvpMaster + c.pvpSlave;
        std::vector<std::string> shownTags;
        for (ZTSprite* tag : {row->pveMasterTag(), row->pveSlaveTag(), row->pvpMasterTag(), row->pvpSlaveTag()}) {
            // A mark is known by the frame it shows, not by its accessor, so a mark that is
            // visible with the wrong picture is caught.
            for (const char* frame : {"MasterCardTag", "SlaveCardTag", "PvpMasterCardTag", "PveSlaveCardTag"}) {
                if (shown(tag) && shows(tag, frame)) shownTags.push_back(frame);
            }
        }
        // The expected lists above are written in alphabetical order to match this sort. Keep to
        // that order when adding a case.
        std::sort(shownTags.begin(), shownTags.end());
        EXPECT_EQ(shownTags, c.shown) << what;
        // Hidden marks are checked too: both marks of a side take the same place and scale,
        // whichever of them is visible.
        for (ZTSprite* tag : {row->pveMasterTag(), row->pveSlaveTag()}) {
            EXPECT_EQ(tag->position(), c.pveAt) << what;
            EXPECT_FLOAT_EQ(tag->scale(), c.scale) << what;
        }
        for (ZTSprite* tag : {row->pvpMasterTag(), row->pvpSlaveTag()}) {
            EXPECT_EQ(tag->position(), c.pvpAt) << what;
            EXPECT_FLOAT_EQ(tag->scale(), c.scale) << what;
        }
        row->removeFromParentAndCleanup(true);
    }
}

TEST_F(RoleCardListTest, TapIsGatedByTheCardStripMovesAndTheScrollView) {
    RoleCardList* row = place(card(), RoleCardList::kPicker);

    // Pressed look while the finger rests on the row; back when it lifts.
    began(1, onRow(row, 0, -30));
    // The look is read only after a frame has run, here and after the other touches of this test.
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "SelectCardItemBG2On"));
    // True only while the finger is down. It belongs to the pressed look and is not the tick that
    // setSelected puts in the box.
    EXPECT_TRUE(row->checkBoxOn());
    ended(1, onRow(row, 0, -30));
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "SelectCardItemBG2"));
    EXPECT_FALSE(row->checkBoxOn());
    EXPECT_EQ(commander_->calls, std::vector<std::string>{"rCLClick"});

    // The card strip (the left 80 points) is the card view's: it opens the card
    // detail on the root layer with the row's commander, and the row stays unpressed.
    commander_->calls.clear();
    // The row's origin is the centre of its background, so the left edge is at minus half the
    // width. The touch goes 60 points in from there, well inside the strip of 80.
    const float left = -row->backGround()->contentSize().width / 2;
    began(1, onRow(row, left + 60, -13));
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "SelectCardItemBG2"));
    ended(1, onRow(row, left + 60, -13));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    // An assert, because the lines below read the first entry. One entry also means that the
    // detail was opened once, not on both the press and the release.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].record, row->itemDict());
    EXPECT_EQ(opened_[0].layer, root_.get());
    EXPECT_EQ(opened_[0].commander, commander_.get());

    // Just right of the strip counts; a touch that moves is a scroll.
    tap(onRow(row, left + 82, -13));
    // 82 points from the left edge is 2 past the strip, so this tap belongs to the row again.
    EXPECT_EQ(commander_->calls, std::vector<std::string>{"rCLClick"});
    commander_->calls.clear();
    began(1, onRow(row, 0, -30));
    stepFrames(1);
    // The finger goes up by 20 points and stays on the row, so it is the movement that cancels the
    // tap and not the finger leaving the row.
    moved(1, onRow(row, 0, -10));
    stepFrames(1);
    EXPECT_TRUE(shows(row->backGround(), "SelectCardItemBG2On")) << "pressed until the finger lifts";
    ended(1, onRow(row, 0, -10));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    EXPECT_TRUE(shows(row->backGround(), "SelectCardItemBG2"));
    stepSeconds(1);  // the list springs back from the drag

    // A row part outside the list's visible rectangle is not pressed: this
    // row stands across the list's bottom edge (world y 90).
    RoleCardList* low = place(card(), RoleCardList::kPicker, -40);
    // The row stands at -40, so this touch is at -40 + 20 = -20 of the content, below the list's
    // edge although inside the row itself. The tap at 45 further down comes to -40 + 45 = 5, which
    // is above the edge.
    began(1, onRow(low, 0, 20));
    stepFrames(1);
    EXPECT_FALSE(shows(low->backGround(), "SelectCardItemBG2On"));
    ended(1, onRow(low, 0, 20));
    stepFrames(1);
    EXPECT_TRUE(commander_->calls.empty());
    tap(onRow(low, 0, 45));  // the strip the list shows
    EXPECT_EQ(commander_->calls, std::vector<std::string>{"rCLClick"});
    // The first row is still in the list, so the name of the call alone would not prove which of
    // the two answered.
    EXPECT_EQ(commander_->rows.back(), low);
}

TEST_F(RoleCardListTest, HiddenListOrSilentCommanderGetsNothing) {
    // A row whose list is hidden (another panel covers it) answers neither taps nor buttons.
    Ref<VKScrollView> covered = VKScrollView::viewWithViewSize(CGSizeMake(320, 480));
    scene_->addChild(covered.get());
    covered->setVisible(false);
    // The row is told that covered is its list but is added to the scene. It therefore stays
    // visible itself, and the only way it can learn that its list is hidden is by asking the list
    // it was given.
    RoleCardList* row = RoleCardList::itemWithDict(card(), RoleCardList::kBarracks, covered.get(), commander_.get());
    row->setPosition(CGPointMake(160, 240));
    scene_->addChild(row);
    stepFrames(1);
    tap(onRow(row, 0, -30));
    tapOn("ButtonLevelUpOff");
    EXPECT_TRUE(commander_->calls.empty());
    // The same two touches now get through. This shows that they were well aimed before and that
    // only the hidden list held them back.
    covered->setVisible(true);
    tap(onRow(row, 0, -30));
    tapOn("ButtonLevelUpOff");
    EXPECT_EQ(commander_->calls, (std::vector<std::string>{"rCLClick", "rCLLevelUpClick"}));
    // The button is looked for by its frame name alone, so a row with the same button has to go
    // before the next one is placed.
    row->removeFromParentAndCleanup(true);

    // A commander that does not hear rows, and one that is gone, get nothing.
    Ref<ZTLayer> deaf = ZTLayer::node();
    // A plain layer is a valid commander object but has none of the row's call-backs. The row has
    // to find that out before it calls.
    RoleCardList* silent = place(card(), RoleCardList::kBarracks, 150, deaf.get());
    tap(onRow(silent, 0, -30));
    tapOn("ButtonLevelUpOff");
    silent->removeFromParentAndCleanup(true);
    Ref<RoleCommander> gone = RoleCommander::node();
    RoleCardList* orphan = place(card(), RoleCardList::kBarracks, 150, gone.get());
    // Drops this test's reference while the row is still up. A row that called its commander
    // without first checking that it still exists would reach a destroyed object here.
    gone = nullptr;
    tap(onRow(orphan, 0, -30));
    tapOn("ButtonLevelUpOff");
    EXPECT_EQ(commander_->calls.size(), 2u);
}

TEST_F(RoleCardListTest, RowsOfSeveralKindsDrawn) {
    // The user's camp is shared between tests, so it is set here; otherwise the sale row's price
    // and note could depend on which test ran before.
    KWUC::sharedKWUC()->setUserCamp(1);
    // One PvE and one PvP mark plus the lock, so the picture shows the smaller marks set apart.
    RoleCardList* barracks =
        place(card({{"f_pve_master", "1"}, {"f_pvp_slave", "1"}, {"f_lock", "1"}}), RoleCardList::kBarracks, 250);
    RoleCardList* sale = place(card({{"f_camp", "2"}, {"f_price_base", "105"}}), RoleCardList::kSale, 160);
    sale->setSelected(true);
    // Energy "0" gives the friend row a visible status, so the picture includes it.
    RoleCardList* friendRow = place(player({{"f_rec_energy", "0"}}), RoleCardList::kFriend, 60);
    stepFrames(1);
    // Taken after the frame above, so the tick set on the sale row is drawn in it.
    saveShot("RoleCardList");
    // The backgrounds are drawn where the rows stand (right of the card views, clear of labels).
    expectColourAt(onRow(barracks, -60, -44), {92, 60, 36}, 10);
    // The sale row is sampled at -28 and the other two at -44, as it has a different background
    // from theirs.
    expectColourAt(onRow(sale, -60, -28), {92, 60, 36}, 10);
    expectColourAt(onRow(friendRow, -60, -44), {206, 178, 130}, 10);
}

}  // namespace
