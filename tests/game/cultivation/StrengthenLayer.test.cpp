// The strengthening screen in its three kinds against the stand-in server:
// the states from the hand-over, the pickers it opens, an attempt that
// succeeds and one that fails for each kind (what is sent, the result, the
// silver, the record written back, kept also when the player leaves at once),
// full records refused before anything is sent, a failed or refused request
// freeing the screen, and screenshots.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "game/cards/MiniCard.h"
#include "game/cultivation/StrengthenLayer.h"
#include "game/cultivation/UpgradeNavBar.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/RollNumber.h"
#include "tests/game/cultivation/UpgradeScreenTest.h"

namespace {

using Strengthen = StrengthenLayer;

// Holds the helpers with which the tests bring the strengthening screen into a known state: they
// build records as a picker would leave them, store them in the shared KWUC object, open the
// screen for one of three kinds and read the same store back afterwards. The order matters: a test
// fills the store with handOver first and then calls openKind, because what the screen shows is
// checked straight after opening. KWUC is shared by all tests and outlives a screen, so tests that
// need an empty start call removeCache themselves.
class StrengthenLayerTest : public UpgradeScreenTest {
protected:
    // The hand-over records the picker leaves for the fixture player's items.
    static nlohmann::json weapon(const char* id, const char* systemId) {
        // The query takes a list of rows and gives a list back, so one row is wrapped in an array
        // and the first result taken. The level is not passed in: it comes with the row found for
        // the id.
        return SqlMan::sharedSqlMan()->getWeaponRows(nlohmann::json::array({{{"f_player_weapon_id", id},
                                                                             {"f_system_weapon_id", systemId},
                                                                             {"f_player_card_id", "0"},
                                                                             {"f_system_card_id", "0"},
                                                                             {"f_player_card_level", "0"}}}))[0];
    }
    static nlohmann::json zhenfa(const char* id, const char* systemId) {
        return SqlMan::sharedSqlMan()->getZhenfaRows(nlohmann::json::array({{{"f_player_zhenfa_id", id},
                                                                             {"f_system_zhenfa_id", systemId},
                                                                             {"f_player_card_id", "0"},
                                                                             {"f_system_card_id", "0"},
                                                                             {"f_player_card_level", "0"}}}))[0];
    }
    // Card 10000504's skill 乱箭 (top level 5).
    static nlohmann::json skill(int level) {
        // Unlike the other two builders, this one sets the level itself, so skill(3) leaves room
        // to improve and skill(5) is already full.
        return SqlMan::sharedSqlMan()->getSkillRows(nlohmann::json::array({{{"f_cti_id", "15"},
                                                                            {"f_cti_level", std::to_string(level)},
                                                                            {"f_player_card_id", "10000504"},
                                                                            {"f_system_card_id", "201"},
                                                                            {"f_player_card_level", "30"}}}))[0];
    }
    // The item data is looked up by its system id and lacks the f_id the screen sends for a book,
    // so the same number is added as a string: book(15) is sent as "15,".
    static nlohmann::json book(int itemId) {
        nlohmann::json record = SqlMan::sharedSqlMan()->getItemsDataByID(itemId);
        record["f_id"] = std::to_string(itemId);
        return record;
    }
    // The type decides which of three slots receives the record, while the materials, odds and
    // cost share one slot each whatever the kind. A second call therefore replaces the materials,
    // odds and cost of the first, but a record of another kind stays in its own slot until
    // removeCache.
    static void handOver(int type, const nlohmann::json& record, const nlohmann::json& materials, float odds,
                         int gold) {
        KWUC* kwuc = KWUC::sharedKWUC();
        if (type == Strengthen::kWeapon) kwuc->setCacheStrengthenDict(record);
        if (type == Strengthen::kZhenfa) kwuc->setCacheLearnZhenfaDict(record);
        if (type == Strengthen::kSkill) kwuc->setCacheLearnSkillDict(record);
        kwuc->setCacheList(materials);
        kwuc->setCacheGetExp(odds);
        kwuc->setCacheNeedGold(gold);
    }
    // Takes the previous screen off the scene before building the next, so two never answer the
    // same tap. Pointers from an earlier call must not be used afterwards; callers assign the
    // returned one. A type that is neither formation nor skill opens the treasure screen.
    Strengthen* openKind(int type) {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        if (type == Strengthen::kZhenfa) return open(Strengthen::layerWithZhenfa());
        if (type == Strengthen::kSkill) return open(Strengthen::layerWithSkill());
        return open(Strengthen::layerWithWeapon());
    }
    // Aims at the middle of the button's normal sprite and then runs one frame, so callers look at
    // the screen after it has had a step to react.
    void tapButton(AniButton* button) {
        tap(centreOf(button->normalSprite()));
        stepFrames(1);
    }
    // The reading side of handOver: it picks the slot by the same type, so a test can see what the
    // screen wrote back to the record it was given.
    static const nlohmann::json& cacheOf(int type) {
        KWUC* kwuc = KWUC::sharedKWUC();
        if (type == Strengthen::kZhenfa) return kwuc->cacheLearnZhenfaDict();
        if (type == Strengthen::kSkill) return kwuc->cacheLearnSkillDict();
        return kwuc->cacheStrengthenDict();
    }
};

}  // namespace

TEST(StrengthenTexts, EatListsAndOdds) {
    // The third id is a number, not a string, to show that both forms end up as plain digits. A
    // comma follows the last id too.
    const nlohmann::json three = {
        {{"f_player_weapon_id", "7"}}, {{"f_player_weapon_id", "9"}}, {{"f_player_weapon_id", 12}}};
    EXPECT_EQ(Strengthen::eatText(three, Strengthen::kWeapon), "7,9,12,");
    // A single record needs the explicit array call, since a lone braced object could be taken for
    // the object itself instead of a list holding it.
    EXPECT_EQ(Strengthen::eatText(nlohmann::json::array({{{"f_player_zhenfa_id", "7"}}}), Strengthen::kZhenfa), "7,");
    EXPECT_EQ(
        Strengthen::eatText(nlohmann::json::array({{{"f_id", "15"}, {"f_player_card_id", "3"}}}), Strengthen::kSkill),
        "15,")
        << "skill books go by their item id";
    // Two decimals are expected even for whole numbers, followed by the full-width percent sign,
    // which is a different character from the ASCII one.
    EXPECT_EQ(Strengthen::oddsText(37.5f), "37.50％");
    EXPECT_EQ(Strengthen::oddsText(100), "100.00％");
    EXPECT_EQ(Strengthen::oddsText(0), "0.00％");
}

// Walks each kind through three stages: nothing chosen, a record without materials, and a record
// with one material. The stages differ in which button shows and which hints are up: 0 and 1 in
// the first, 2 and 3 in the second, none in the third.
TEST_F(StrengthenLayerTest, EachKindShowsItsStatesAndOpensItsPickers) {
    struct Case {
        int type;
        nlohmann::json record;
        nlohmann::json material;
        int tab;
        const char* prompt;
        // The names expected over the first two stages together, in order: the title button in the
        // empty state, then the card background and the card icon once a record is there.
        std::vector<std::string> posted;
    };
    const std::vector<Case> cases = {
        {Strengthen::kWeapon,
         weapon("20008", "1"),
         weapon("20005", "7"),
         UpgradeNavBar::kStrengthen,
         "选择要强化的法宝",
         {"selectItemWithWeapon", "selectItemWithOtherWeapon", "selectItemWithWeapon"}},
        {Strengthen::kZhenfa,
         zhenfa("30004", "4"),
         zhenfa("30005", "4"),
         UpgradeNavBar::kLearn,
         "选择要研习的阵法",
         {"selectItemWithZhenfa", "selectItemWithOtherZhenfa", "selectItemWithZhenfa"}},
        {Strengthen::kSkill,
         skill(3),
         book(15),
         UpgradeNavBar::kUnderstand,
         "选择要参悟的奥义",
         {"selectItemWithSkill", "selectItemWithOtherSkill", "selectItemWithSkill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        KWUC::sharedKWUC()->removeCache();
        Strengthen* screen = openKind(c.type);
        EXPECT_EQ(screen->navBar()->curTab(), c.tab);
        EXPECT_EQ(screen->hintLabel(0)->string(), c.prompt);
        EXPECT_TRUE(screen->btnSelectMaster()->isVisible());
        EXPECT_FALSE(screen->btnSelectSlave()->isVisible());
        EXPECT_FALSE(screen->btnDo()->isVisible());
        EXPECT_TRUE(screen->hintLabel(0)->isVisible() && screen->hintLabel(1)->isVisible());
        // Cleared once and compared only after the second stage, so a name posted by the
        // background tap below would show up as an extra entry at the front.
        probe_->names.clear();
        tap(centreOf(screen->selectedCardBG()));  // nothing chosen: no materials
        tap(centreOf(screen->selectTitleBtn()));

        // An empty array, not a missing value: the record is chosen, and the screen must now ask
        // for materials in place of the record.
        handOver(c.type, c.record, nlohmann::json::array(), 0, 0);
        screen = openKind(c.type);
        EXPECT_FALSE(screen->btnSelectMaster()->isVisible());
        EXPECT_TRUE(screen->btnSelectSlave()->isVisible());
        EXPECT_FALSE(screen->btnDo()->isVisible());
        EXPECT_TRUE(screen->hintLabel(2)->isVisible() && screen->hintLabel(3)->isVisible());
        EXPECT_FALSE(screen->hintLabel(0)->isVisible());
        ASSERT_NE(screen->cardIcon(), nullptr);
        // The same background that did nothing in the empty state now opens the material picker,
        // while the icon goes back to choosing the record.
        tap(centreOf(screen->selectedCardBG()));
        tap(centreOf(screen->cardIcon()));
        EXPECT_EQ(probe_->names, c.posted);

        handOver(c.type, c.record, nlohmann::json::array({c.material}), 20, 10000);
        screen = openKind(c.type);
        EXPECT_TRUE(screen->btnDo()->isVisible());
        EXPECT_TRUE(screen->strengthenInfo()->isVisible());
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(screen->hintLabel(i)->isVisible()) << i;
        EXPECT_EQ(screen->ourSlaveCard().size(), 1u);
        EXPECT_EQ(screen->upgradeOddsLabel()->string(), "20.00％");
        EXPECT_EQ(screen->needGlodLabel()->getCurNum(), 10000);
        // The bar takes the odds directly as its percentage, so odds of 20 fill a fifth of it.
        EXPECT_FLOAT_EQ(screen->levelUpCardShowExp()->percentage(), 20);
    }
}

TEST_F(StrengthenLayerTest, AnAttemptOfEachKindSucceedsOrFails) {
    struct Case {
        const char* what;
        int type;
        nlohmann::json record;
        nlohmann::json materials;
        float odds;
        int cost;
        const char* eat;
        bool success;
        // Kept as a string because the record stores its level that way; it is turned into a
        // number for the level label.
        std::string levelAfter;
        // A treasure or formation at level 2 carries "+1", one less than its level, and at level 1
        // has no suffix. A skill's name stays the same at any level tested here.
        std::string nameAfter;
    };
    const std::vector<Case> cases = {
        {"treasure, 70 %",
         Strengthen::kWeapon,
         weapon("20008", "1"),
         {weapon("20005", "7"), weapon("20006", "7"), weapon("20007", "8")},
         70,
         30000,
         "20005,20006,20007,",
         true,
         "2",
         "打神鞭+1"},
        {"treasure, 20 %", Strengthen::kWeapon, weapon("20008", "1"), nlohmann::json::array({weapon("20005", "7")}), 20,
         10000, "20005,", false, "1", "打神鞭"},
        {"formation, 90 %",
         Strengthen::kZhenfa,
         zhenfa("30004", "4"),
         {zhenfa("30002", "2"), zhenfa("30003", "3"), zhenfa("30005", "4")},
         90,
         30000,
         "30002,30003,30005,",
         true,
         "2",
         "一字长蛇阵+1"},
        {"formation, 20 %", Strengthen::kZhenfa, zhenfa("30004", "4"), nlohmann::json::array({zhenfa("30005", "4")}),
         20, 10000, "30005,", false, "1", "一字长蛇阵"},
        {"skill, 75 %", Strengthen::kSkill, skill(3), nlohmann::json::array({book(16)}), 75, 30000, "16,", true, "4",
         "乱箭"},
        {"skill, 37.5 %", Strengthen::kSkill, skill(3), nlohmann::json::array({book(15)}), 37.5f, 30000, "15,", false,
         "3", "乱箭"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Items 20005 and 30005 appear in both a success and a failure, and an attempt uses them
        // up, so the server must start afresh for each case. This also restarts the count of
        // requests checked below.
        server().reset();
        useVariants({"rich_player"});
        recorder_.clear();
        KWUC::sharedKWUC()->removeCache();
        KWUC::sharedKWUC()->setUserGold(200000);
        handOver(c.type, c.record, c.materials, c.odds, c.cost);
        Strengthen* screen = openKind(c.type);
        EXPECT_EQ(screen->ourSlaveCard().size(), c.materials.size());
        tapButton(screen->btnDo());
        ASSERT_TRUE(settle());
        // The reply has arrived but its sequence is still running, so this tap and the one on the
        // background must both be ignored. The second settle gives a wrongly sent request time to
        // arrive before the count.
        tapButton(screen->btnDo());
        tap(centreOf(screen->selectedCardBG()));
        ASSERT_TRUE(settle());
        const std::vector<nlohmann::json> sent = requestsOf(Strengthen::kindOf(c.type).path);
        ASSERT_EQ(sent.size(), 1u) << "nothing is sent twice while busy";
        // A treasure or formation is named by its own id, but a skill by the card that owns it:
        // 10000504, not the skill's id 15.
        EXPECT_EQ(sent[0]["params"].value("master", ""), c.type == Strengthen::kWeapon   ? "20008"
                                                         : c.type == Strengthen::kZhenfa ? "30004"
                                                                                         : "10000504");
        EXPECT_EQ(sent[0]["params"].value("eat", ""), c.eat);
        // Busy lasts beyond the reply, until the result sequence has ended.
        EXPECT_TRUE(screen->isDoing());
        EXPECT_TRUE(alerts().empty());

        advance(1.5);
        EXPECT_TRUE(screen->ourSlaveCard().empty()) << "the materials go either way";
        EXPECT_TRUE(KWUC::sharedKWUC()->cacheList().empty());
        EXPECT_FALSE(screen->resWinLabel()->isVisible() || screen->resLoseLabel()->isVisible());
        advance(1.2);  // 2.7 s
        EXPECT_EQ(screen->resWinLabel()->isVisible(), c.success);
        EXPECT_EQ(screen->resLoseLabel()->isVisible(), !c.success);
        // All three kinds share one pair of texts, treasures and formations included.
        EXPECT_EQ((c.success ? screen->resWinLabel() : screen->resLoseLabel())->string(),
                  c.success ? "参悟成功！" : "参悟失败！");
        // The cleared label is a fixed text without decimals, unlike oddsText(0), which gives
        // "0.00％".
        EXPECT_EQ(screen->upgradeOddsLabel()->string(), "0％");
        EXPECT_EQ(screen->needGlodLabel()->getCurNum(), 0);
        EXPECT_EQ(screen->curLevelLabel()->getCurNum(), std::stoi(c.levelAfter));
        EXPECT_FLOAT_EQ(screen->levelUpCardShowExp()->percentage(), c.success ? 100 : 0);
        EXPECT_EQ(screen->cardNameLabel()->string(), c.nameAfter);
        EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 200000 - c.cost) << "charged either way";
        // The record in the store must follow the label, for the next screen is opened from the
        // store. After a failure it keeps its old level.
        EXPECT_EQ(cacheOf(c.type).value("f_level", ""), c.levelAfter);
        advance(0.5);  // past 3.1 s
        EXPECT_FALSE(screen->isDoing());
        EXPECT_TRUE(screen->btnSelectSlave()->isVisible());
        EXPECT_FALSE(screen->btnDo()->isVisible());
        EXPECT_EQ(screen->upgradeID(), std::stoi(sent[0]["params"].value("master", "0"))) << "the same record";
    }
}

// Leaves the screen as soon as the reply is in, before any of the sequence is played. The emptied
// material list, the new level and the silver must therefore be stored when the reply is handled,
// not by a later step of the animation.
TEST_F(StrengthenLayerTest, WhatTheReplyChangesIsKeptWhenThePlayerLeavesAtOnce) {
    // With the server's own figure the player ends at 200000 - 30000 = 170000. A null in its place
    // must not be taken for zero: the 200000 held before stays.
    const SilverCase cases[] = {{"the server's silver", std::nullopt, 170000},
                                {"no silver", nlohmann::json(nullptr), 200000}};
    for (const SilverCase& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        useVariants({"rich_player"});
        KWUC::sharedKWUC()->removeCache();
        setSilver(200000);
        handOver(Strengthen::kWeapon, weapon("20008", "1"),
                 {weapon("20005", "7"), weapon("20006", "7"), weapon("20007", "8")}, 70, 30000);
        Strengthen* screen = openKind(Strengthen::kWeapon);
        answerWithSilver("weapon/upgrade", c);
        tapButton(screen->btnDo());
        ASSERT_TRUE(settle());
        // Guards the test itself: if the sequence were already over, leaving now would prove
        // nothing about leaving early.
        ASSERT_TRUE(screen->isDoing()) << "the reply came and its sequence has begun";
        leave();
        EXPECT_TRUE(KWUC::sharedKWUC()->cacheList().empty()) << "the materials are gone";
        EXPECT_EQ(cacheOf(Strengthen::kWeapon).value("f_level", ""), "2") << "the improved treasure";
        expectSilverKept(200000, c.kept, 2.5, 0);
    }
}

// Uses a record of each kind that can go no higher, with a material already laid in, so that being
// full is the reason for the refusal and not a missing material.
TEST_F(StrengthenLayerTest, ARecordAtItsTopIsRefusedBeforeSending) {
    struct Case {
        int type;
        nlohmann::json record;
        nlohmann::json material;
    };
    const std::vector<Case> cases = {
        {Strengthen::kWeapon, weapon("20003", "3"), weapon("20005", "7")},
        {Strengthen::kZhenfa, zhenfa("30003", "3"), zhenfa("30005", "4")},
        {Strengthen::kSkill, skill(5), book(15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        handOver(c.type, c.record, nlohmann::json::array({c.material}), 20, 10000);
        Strengthen* screen = openKind(c.type);
        // Cleared after opening, so the later check covers just the two taps below.
        probe_->names.clear();
        tapButton(screen->btnDo());
        tap(centreOf(screen->selectedCardBG()));
        EXPECT_EQ(toasts().back(), Strengthen::kindOf(c.type).fullToast);
        EXPECT_TRUE(probe_->names.empty()) << "the material picker is refused too";
        EXPECT_FALSE(screen->isDoing());
        EXPECT_EQ(screen->ourSlaveCard().size(), 1u);
        // Waiting first makes the empty request list meaningful, since a request still on its way
        // would not be counted yet.
        ASSERT_TRUE(settle());
        EXPECT_TRUE(requestsOf(Strengthen::kindOf(c.type).path).empty());
    }
}

// Keeps one screen open through all the failures, so each new attempt also proves that the one
// before it left the button working. The materials stay, in contrast to an attempt that was
// answered and failed, which uses them up.
TEST_F(StrengthenLayerTest, AFailedOrRefusedRequestFreesTheScreen) {
    handOver(Strengthen::kWeapon, weapon("20008", "1"), nlohmann::json::array({weapon("20005", "7")}), 20, 10000);
    Strengthen* screen = openKind(Strengthen::kWeapon);
    // Runs on across the modes: clearing the recorder restarts the alerts but not the server's
    // requests, so the counts expected are 1, 2, 3 and finally 4.
    std::size_t sends = 0;
    for (const char* mode : {"error", "drop", "badsig"}) {
        SCOPED_TRACE(mode);
        recorder_.clear();
        // Must be set before the tap, and again for each mode. It is not set for the last attempt
        // below, which gets the server's ordinary answer.
        ASSERT_TRUE(server().control({{"path", "weapon/upgrade"}, {"mode", mode}, {"m", "强化失败"}}));
        tapButton(screen->btnDo());
        ASSERT_TRUE(settle());
        EXPECT_EQ(requestsOf("weapon/upgrade").size(), ++sends);
        EXPECT_FALSE(screen->isDoing()) << "usable again";
        EXPECT_EQ(alerts().size(), 1u) << "the reason is shown once";
        EXPECT_EQ(screen->ourSlaveCard().size(), 1u) << "nothing changed";
        EXPECT_FALSE(screen->resLoseLabel()->isVisible());
    }
    // The stand-in's own refusal (the material was used on an attempt whose reply was lost).
    recorder_.clear();
    tapButton(screen->btnDo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("weapon/upgrade").size(), sends + 1);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(screen->isDoing());
}

// Repeats the fixture once per screen profile, with the profile's name as the test parameter.
class StrengthenShotTest : public StrengthenLayerTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Hands the parameter to the base fixture, which asks for the profile through this virtual
    // call.
    std::string profileKey() const override { return GetParam(); }
};

// Saves four pictures per kind for someone to look at; nothing is compared, and only a request
// that fails to settle stops the test. No material is used by two kinds, so the server needs no
// reset between them.
TEST_P(StrengthenShotTest, EachKindAsAPlayerSeesIt) {
    useVariants({"rich_player"});
    struct Case {
        int type;
        nlohmann::json record;
        nlohmann::json materials;
        float odds;
        const char* name;
    };
    const std::vector<Case> cases = {
        {Strengthen::kWeapon,
         weapon("20008", "1"),
         {weapon("20005", "7"), weapon("20006", "7"), weapon("20007", "8")},
         70,
         "weapon"},
        {Strengthen::kZhenfa, zhenfa("30004", "4"), nlohmann::json::array({zhenfa("30005", "4")}), 20, "zhenfa"},
        {Strengthen::kSkill, skill(3), nlohmann::json::array({book(15)}), 37.5f, "skill"},
    };
    for (const Case& c : cases) {
        KWUC::sharedKWUC()->removeCache();
        openKind(c.type);
        advance(0.2);
        saveShot(std::string("strengthen_") + c.name + "_empty");
        handOver(c.type, c.record, c.materials, c.odds, 10000);
        Strengthen* screen = openKind(c.type);
        advance(0.2);
        saveShot(std::string("strengthen_") + c.name + "_ready");
        tapButton(screen->btnDo());
        ASSERT_TRUE(settle());
        // One second in falls before the 1.5 second mark at which the other test first checks the
        // materials, so the sequence is caught midway.
        advance(1.0);
        saveShot(std::string("strengthen_") + c.name + "_eating");
        // Brings the total to 2.8 seconds, just past the 2.7 at which the result text is known to
        // show.
        advance(1.8);
        saveShot(std::string("strengthen_") + c.name + "_result");
        // Reaches 3.3 seconds, past the 3.1 at which the screen is free again, so the sequence has
        // ended before the next kind replaces it.
        advance(0.5);
    }
}

// Each name here adds a full run of the screenshot test and is passed unchanged to profileKey, so
// it must be a profile the base fixture knows.
INSTANTIATE_TEST_SUITE_P(Profiles, StrengthenShotTest, ::testing::Values("iphone4", "iphone5"));
