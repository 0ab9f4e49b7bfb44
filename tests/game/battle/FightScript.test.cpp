// The fight script as the replay gets it: the lenient reading of the reply's
// values, the keys of a battle reply, the script fitted to the teams it is
// played on, and replies that are broken, cut short or far too large.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/battle/FightScript.h"
#include "game/foundation/json/JsonPack.h"
#include "tests/support/GameDatabaseFiles.h"

namespace {

using nlohmann::json;

std::string testData() {
    const char* data = std::getenv("ZT_TEST_DATA");
    return data && *data ? data : "tests/data";
}

// The text of a fixture of tests/data/fights.
std::string fixtureText(const std::string& name) {
    std::ifstream in(testData() + "/fights/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixture as a reply: parsed the way replies are, then read.
std::optional<FightScript> readFixture(const std::string& name) {
    const std::string text = fixtureText(name);
    EXPECT_FALSE(text.empty()) << "no fixture " << name;
    return FightScript::read(ztParseJSON(text));
}

// Everything the replay would touch, walked once (for the sanitizers and to
// count what was read).
std::size_t walk(const FightScript& script) {
    std::size_t seen = script.our.size() + script.monster.size();
    for (const FightRound& round : script.fight)
        for (const FightAct& act : round) {
            seen += 1 + act.act.size() + act.effect.size() + act.m_effect.size();
            for (const FightTarget& target : act.act) seen += target.effect.size();
        }
    return seen;
}

TEST(FightScript, ReadsValuesLeniently) {
    struct Case {
        const char* name;
        json value;
        std::optional<std::string> text;
        int number;
    };
    const Case cases[] = {
        {"decimal text", "12", "12", 12},
        {"negative text", "-250", "-250", -250},
        {"plus sign", "+8", "+8", 8},
        {"leading blanks, trailing rubbish", "  -7x9", "  -7x9", -7},
        {"no digits", "abc", "abc", 0},
        {"empty text", "", "", 0},
        {"digits past the int range", "99999999999999999999999", "99999999999999999999999", INT_MAX},
        {"negative digits past the int range", "-99999999999999999999999", "-99999999999999999999999", INT_MIN},
        {"integer", 5, "5", 5},
        {"negative integer", -3, "-3", -3},
        {"integer past the int range", 4294967296LL, "4294967296", INT_MAX},
        {"largest unsigned", 18446744073709551615ULL, "18446744073709551615", INT_MAX},
        {"whole real", 2.0, "2", 2},
        {"negative zero", -0.0, "0", 0},
        {"whole real past the int range", 1e20, "100000000000000000000", INT_MAX},
        {"negative whole real", -4e9, "-4000000000", INT_MIN},
        {"real with a fraction", 2.5, std::nullopt, 0},
        {"true", true, std::nullopt, 0},
        {"false", false, std::nullopt, 0},
        {"null", nullptr, std::nullopt, 0},
        {"list", json::array({1}), std::nullopt, 0},
        {"dictionary", json::object({{"v", "1"}}), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json dict = {{"v", c.value}};
        EXPECT_EQ(fightText(dict, "v"), c.text);
        EXPECT_EQ(fightInt(dict, "v"), c.number);
    }
    // A missing key, and keys of something that is no dictionary, are absent.
    for (const json& dict : {json::object(), json::array({"v"}), json("v"), json()}) {
        EXPECT_EQ(fightText(dict, "v"), std::nullopt) << dict.dump();
        EXPECT_EQ(fightInt(dict, "v"), 0) << dict.dump();
        EXPECT_FALSE(fightIs(dict, "v", "")) << dict.dump();
    }
}

TEST(FightScript, ComparesFlagsByText) {
    struct Case {
        json value;
        bool isZero;
    };
    const Case cases[] = {{"0", true}, {0, true}, {0.0, true}, {"00", false}, {" 0", false},
                          {"", false}, {false, false}, {nullptr, false}, {json::array({"0"}), false}};
    for (const Case& c : cases) EXPECT_EQ(fightIs(json{{"f", c.value}}, "f", "0"), c.isZero) << c.value.dump();
}

TEST(FightScript, ReadsTheKeysOfABattleReply) {
    const std::optional<FightScript> script = readFixture("close.json");
    ASSERT_TRUE(script);
    ASSERT_EQ(script->our.size(), 5u);
    EXPECT_EQ(script->our[2].hp, 1500);
    ASSERT_EQ(script->monster.size(), 5u);
    EXPECT_EQ(script->monster[0].id, 201);
    EXPECT_EQ(script->monster[0].hp, 1800);
    EXPECT_EQ(script->monster[0].type, "1");
    EXPECT_EQ(script->monster[3].id, 305);
    EXPECT_EQ(script->monsterMaster(), 0u);
    EXPECT_FALSE(script->win);
    EXPECT_EQ(script->general_pk, 2);
    EXPECT_EQ(script->our_z, 0);
    EXPECT_EQ(script->monster_z, 4);
    EXPECT_EQ(script->monster_z_effect, "全体友军速度提升10%");
    EXPECT_EQ(script->stage, "");
    // The result screens read their own keys from the whole reply.
    EXPECT_EQ(script->dict["stage_info"]["s_name"], "岭下伏兵");

    ASSERT_EQ(script->fight.size(), 2u);
    ASSERT_EQ(script->fight[0].size(), 4u);
    const FightAct& crit = script->fight[0][2];
    EXPECT_EQ(crit.who, 1);
    EXPECT_TRUE(crit.whereOurs);
    EXPECT_FALSE(crit.zoneOurs);
    EXPECT_EQ(crit.show, FightActKind::Close);
    EXPECT_EQ(crit.effect, "0");
    EXPECT_FALSE(crit.skipped);
    ASSERT_EQ(crit.act.size(), 1u);
    const FightTarget& dying = crit.act[0];
    EXPECT_EQ(dying.obj, 1);
    EXPECT_EQ(dying.hp, -300);
    EXPECT_TRUE(dying.show);
    EXPECT_EQ(dying.effect, "2");
    EXPECT_EQ(dying.is_cri, 1);
    EXPECT_EQ(dying.is_sk, 0);
    EXPECT_TRUE(dying.die);
    EXPECT_EQ(dying.set_buff, std::nullopt);
    EXPECT_TRUE(dying.drop);
    EXPECT_EQ(dying.drop_type, 1);
    EXPECT_EQ(dying.drop_id, 150);

    // The opponent's master heals itself, clears its buff and clears the target's.
    const FightAct& master = script->fight[0][3];
    EXPECT_FALSE(master.whereOurs);
    EXPECT_TRUE(master.zoneOurs);
    EXPECT_EQ(master.hp, 120);
    EXPECT_TRUE(master.clearsBuff);
    ASSERT_EQ(master.act.size(), 1u);
    EXPECT_EQ(master.act[0].set_buff, 0);
    EXPECT_EQ(master.act[0].is_sk, 1);
    // A box drop.
    EXPECT_EQ(script->fight[1][0].act[0].drop_type, 3);
}

TEST(FightScript, ReadsEveryKindOfAct) {
    struct Case {
        const char* file;
        FightActKind kind;
    };
    const Case cases[] = {{"close.json", FightActKind::Close},     {"ranged.json", FightActKind::Ranged},
                          {"skill.json", FightActKind::Skill},     {"heavy.json", FightActKind::HeavySkill},
                          {"treasure.json", FightActKind::Treasure}, {"pvp.json", FightActKind::Treasure}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<FightScript> script = readFixture(c.file);
        ASSERT_TRUE(script);
        script->fitTeams(5);
        bool shown = false;
        for (const FightRound& round : script->fight)
            for (const FightAct& act : round) {
                shown = shown || act.show == c.kind;
                EXPECT_NE(act.show, FightActKind::Unknown);
                EXPECT_FALSE(act.skipped);
                if (act.show == FightActKind::Treasure) {
                    EXPECT_GT(act.weapon, 0);
                }
            }
        EXPECT_TRUE(shown);
        EXPECT_EQ(script->monsterMaster(), 0u);
    }
}

TEST(FightScript, ReadsTheThirtyRoundFight) {
    std::optional<FightScript> script = readFixture("thirty_rounds.json");
    ASSERT_TRUE(script);
    script->fitTeams(5);
    EXPECT_GE(script->fight.size(), 30u);
    EXPECT_TRUE(script->win);
    bool kinds[5] = {};
    std::size_t silver = 0, boxes = 0;
    for (const FightRound& round : script->fight)
        for (const FightAct& act : round) {
            ASSERT_NE(act.show, FightActKind::Unknown);
            EXPECT_FALSE(act.skipped);
            kinds[static_cast<int>(act.show)] = true;
            for (const FightTarget& target : act.act) {
                if (target.drop && target.drop_type == 1) ++silver;
                if (target.drop && target.drop_type >= 2) ++boxes;
            }
        }
    for (bool kind : kinds) EXPECT_TRUE(kind);
    EXPECT_GT(silver + boxes, 0u);
}

TEST(FightScript, ReadsThePvpReply) {
    const std::optional<FightScript> script = readFixture("pvp.json");
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->win);
    EXPECT_EQ(script->general_pk, 2);
    EXPECT_EQ(script->our_z, 4);
    EXPECT_EQ(script->monster_z, 2);
    EXPECT_EQ(script->our_z_effect, "全体友军速度提升10%");
    EXPECT_EQ(script->monster_z_effect, "全体友军防御提升12%");
    // An empty slot of the opponent's team keeps its place as an invisible card.
    ASSERT_EQ(script->monster.size(), 5u);
    EXPECT_EQ(script->monster[2].id, 0);
    EXPECT_EQ(script->monster[3].id, 308);
    // The result screen's keys, numbers or texts, stay in the reply.
    EXPECT_EQ(fightInt(script->dict, "f_pvp_gold"), 1260);
    EXPECT_EQ(fightText(script->dict, "f_pvp_ranking"), "128");
    EXPECT_EQ(fightText(script->dict["pk_data"], "f_nick"), "截教门徒");
}

// The fixtures' opponent cards, treasures and formations are rows of the
// fixture game database, so that a replay shows them.
TEST(FightScript, FixturesNameRowsOfTheGameDatabase) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const std::string sql = gamedb::folderSql(testData() + "/../../resources/gamedata/kwomb", false);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const auto has = [&](const char* table, int id) {
        sqlite3_stmt* statement = nullptr;
        const std::string query = std::string("SELECT 1 FROM ") + table + " WHERE f_id = ?";
        sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, id);
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
        return found;
    };
    for (const char* file : {"close.json", "ranged.json", "skill.json", "heavy.json", "treasure.json",
                             "thirty_rounds.json", "pvp.json"}) {
        SCOPED_TRACE(file);
        const std::optional<FightScript> script = readFixture(file);
        ASSERT_TRUE(script);
        for (const FightSideCard& card : script->monster) {
            if (card.id > 0) {
                EXPECT_TRUE(has("t_card", card.id)) << "card " << card.id;
            }
        }
        for (const FightRound& round : script->fight) {
            for (const FightAct& act : round) {
                if (act.show == FightActKind::Treasure) {
                    EXPECT_TRUE(has("t_weapon", act.weapon)) << "treasure " << act.weapon;
                }
            }
        }
        for (const int formation : {script->our_z, script->monster_z}) {
            if (formation > 0) {
                EXPECT_TRUE(has("t_zhenfa", formation)) << "formation " << formation;
            }
        }
    }
    sqlite3_close(db);
}

// The readings of the script's edge cases that the replay relies on.
TEST(FightScript, ReadsTheEdgeCases) {
    const json reply = {
        {"our", {{{"hp", "100"}}, {{"hp", "200"}}}},
        {"monster", {{{"id", "0"}, {"hp", "0"}, {"type", "0"}}, {{"id", "301"}, {"hp", "400"}, {"type", "1"}}}},
        {"fight",
         {json::array(),
          {{{"who", "0"}, {"where", "0"}, {"zone", "0"}, {"show", "2"}, {"buff", "1"},
            {"act", {{{"obj", "0"}, {"hp", "50"}, {"set_buff", "0"}}}}},
           {{"who", "1"}, {"zone", "0"}, {"show", "0"}, {"act", json::array()}},
           {{"who", "0"}, {"where", "0"}, {"zone", "1"}, {"show", "4"}, {"weapon", "4"},
            {"act", {{{"obj", "1"}, {"effect", "6"}, {"set_buff", "15"}}}}}}}},
        {"result", {{"win", "2"}}},
        {"stage", "2"},
    };
    std::optional<FightScript> script = FightScript::read(reply);
    ASSERT_TRUE(script);
    script->fitTeams(2);
    ASSERT_EQ(script->fight.size(), 2u);
    EXPECT_TRUE(script->fight[0].empty());  // an empty round stays, to be skipped
    const FightRound& round = script->fight[1];
    ASSERT_EQ(round.size(), 3u);
    // Our card targets our first card, itself: kept.
    EXPECT_TRUE(round[0].zoneOurs);
    ASSERT_EQ(round[0].act.size(), 1u);
    EXPECT_EQ(round[0].act[0].set_buff, 0);
    EXPECT_FALSE(round[0].clearsBuff);  // only "0" clears
    // No "where": the actor is the opponent's. An empty target list still plays.
    EXPECT_FALSE(round[1].whereOurs);
    EXPECT_TRUE(round[1].act.empty());
    EXPECT_FALSE(round[1].skipped);
    // A positive buff id of a treasure act.
    EXPECT_EQ(round[2].act[0].set_buff, 15);
    EXPECT_EQ(round[2].weapon, 4);
    // An invisible slot is still a card of the team; the master is found by type.
    EXPECT_EQ(script->monster[0].id, 0);
    EXPECT_EQ(script->monsterMaster(), 1u);
    EXPECT_FALSE(script->win);  // only "1" wins
    EXPECT_EQ(script->stage, "2");

    // No fight at all reads as a script without rounds, and no master as none.
    const std::optional<FightScript> bare = FightScript::read(json::object());
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->fight.empty());
    EXPECT_EQ(bare->monsterMaster(), std::nullopt);
}

// ---- faults of the script ----------------------------------------------------------

TEST(FightScriptFaults, AnActOfUnknownKindReadsUnknown) {
    std::optional<FightScript> script = readFixture("hostile/show_unknown.json");
    ASSERT_TRUE(script);
    script->fitTeams(5);
    ASSERT_EQ(script->fight.size(), 1u);
    const FightRound& round = script->fight[0];
    ASSERT_EQ(round.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(round[i].show, FightActKind::Unknown) << "act " << i;
    EXPECT_EQ(round[6].show, FightActKind::Close);
    // Every show value that is not one digit from 0 to 4.
    for (const json& show : {json("5"), json("-1"), json("04"), json("4 "), json(""), json(9), json(2.5), json(true)}) {
        const std::optional<FightScript> one =
            FightScript::read({{"fight", {{{{"who", "0"}, {"where", "0"}, {"show", show}}}}}});
        ASSERT_TRUE(one);
        EXPECT_EQ(one->fight[0][0].show, FightActKind::Unknown) << show.dump();
    }
    const std::optional<FightScript> number = FightScript::read({{"fight", {{{{"show", 3}}}}}});
    ASSERT_TRUE(number);
    EXPECT_EQ(number->fight[0][0].show, FightActKind::HeavySkill);
}

TEST(FightScriptFaults, AnActorOffItsTeamIsSkipped) {
    std::optional<FightScript> script = readFixture("hostile/who_out_of_range.json");
    ASSERT_TRUE(script);
    script->fitTeams(5);
    const FightRound& round = script->fight[0];
    ASSERT_EQ(round.size(), 5u);
    const bool skipped[] = {true, true, true, false, false};
    for (std::size_t i = 0; i < round.size(); ++i) EXPECT_EQ(round[i].skipped, skipped[i]) << "act " << i;

    // The opponent's list is the script's, ours the line-up's.
    std::optional<FightScript> small = readFixture("hostile/who_out_of_range.json");
    ASSERT_TRUE(small);
    small->fitTeams(3);
    EXPECT_FALSE(small->fight[0][3].skipped);  // the opponent's 4th of 5
    EXPECT_TRUE(small->fight[0][4].skipped);   // our 4th of 3
}

TEST(FightScriptFaults, ATargetOffItsTeamIsDropped) {
    std::optional<FightScript> script = readFixture("hostile/obj_out_of_range.json");
    ASSERT_TRUE(script);
    script->fitTeams(5);
    const FightRound& round = script->fight[0];
    ASSERT_EQ(round.size(), 2u);
    ASSERT_EQ(round[0].act.size(), 2u);
    EXPECT_EQ(round[0].act[0].obj, 0);
    EXPECT_EQ(round[0].act[1].obj, 4);
    EXPECT_FALSE(round[0].skipped);
    // An act left with no target still plays its movement.
    EXPECT_TRUE(round[1].act.empty());
    EXPECT_FALSE(round[1].skipped);
}

TEST(FightScriptFaults, AnUnknownDuelOutcomeReadsAsNone) {
    const std::optional<FightScript> script = readFixture("hostile/general_pk_out_of_range.json");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->general_pk, 0);
    EXPECT_EQ(script->our_z, 1);
    struct Case {
        json value;
        int outcome;
    };
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {1, 1}, {2.0, 2}, {"3", 0}, {"-1", 0},
                          {"01", 0}, {"2 ", 0}, {9, 0}, {nullptr, 0}, {json::array({1}), 0}};
    for (const Case& c : cases) {
        const std::optional<FightScript> one = FightScript::read({{"general_pk", c.value}});
        ASSERT_TRUE(one);
        EXPECT_EQ(one->general_pk, c.outcome) << c.value.dump();
    }
}

TEST(FightScriptFaults, OurEntriesPastTheTeamAreIgnored) {
    std::optional<FightScript> script = readFixture("hostile/our_longer.json");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->our.size(), 8u);
    script->fitTeams(5);
    ASSERT_EQ(script->our.size(), 5u);
    EXPECT_EQ(script->our[4].hp, 1100);
    // Acts and targets count against the line-up, not the longer list.
    EXPECT_TRUE(script->fight[0][0].skipped);
    ASSERT_EQ(script->fight[0][1].act.size(), 1u);
    EXPECT_EQ(script->fight[0][1].act[0].obj, 4);
    // A shorter list stays as it is.
    script->fitTeams(6);
    EXPECT_EQ(script->our.size(), 5u);
}

TEST(FightScriptFaults, ATreasureActChangesNoHP) {
    std::optional<FightScript> script = readFixture("hostile/treasure_hp.json");
    ASSERT_TRUE(script);
    const auto check = [](const FightScript& s) {
        for (const FightAct& act : s.fight[0]) {
            EXPECT_EQ(act.show, FightActKind::Treasure);
            EXPECT_EQ(act.hp, 0);
            for (const FightTarget& target : act.act) {
                EXPECT_FALSE(target.die);
                EXPECT_FALSE(target.drop);
            }
        }
    };
    check(*script);
    // The targets' hp stays: it only picks the form of their hurt reaction.
    EXPECT_EQ(script->fight[0][0].act[0].hp, -999);
    EXPECT_EQ(script->fight[0][0].act[0].set_buff, 8);
    EXPECT_EQ(script->fight[0][1].act[0].set_buff, 0);

    // A script built by hand gets the same treatment when fitted.
    FightScript made;
    made.monster.resize(2);
    FightAct act;
    act.show = FightActKind::Treasure;
    act.hp = -40;
    FightTarget hit;
    hit.obj = 1;
    hit.hp = -70;
    hit.die = true;
    hit.drop = true;
    hit.drop_type = 1;
    hit.drop_id = 9;
    act.act.push_back(hit);
    made.fight.push_back({act});
    made.fitTeams(5);
    check(made);
}

TEST(FightScriptFaults, WrongTypesReadAsEmptyOrAbsent) {
    std::optional<FightScript> script = readFixture("hostile/wrong_types.json");
    ASSERT_TRUE(script);
    script->fitTeams(5);
    EXPECT_TRUE(script->our.empty());
    EXPECT_TRUE(script->monster.empty());
    ASSERT_EQ(script->fight.size(), 5u);
    EXPECT_TRUE(script->fight[0].empty());
    EXPECT_TRUE(script->fight[1].empty());
    EXPECT_TRUE(script->fight[2].empty());
    ASSERT_EQ(script->fight[3].size(), 1u);  // only the dictionary among the entries
    EXPECT_TRUE(script->fight[3][0].act.empty());  // its targets are a dictionary
    EXPECT_EQ(script->fight[3][0].show, FightActKind::Close);
    ASSERT_EQ(script->fight[4].size(), 1u);
    const FightAct& act = script->fight[4][0];
    EXPECT_EQ(act.who, 0);
    EXPECT_FALSE(act.whereOurs);
    EXPECT_FALSE(act.zoneOurs);
    EXPECT_EQ(act.show, FightActKind::Unknown);
    EXPECT_EQ(act.effect, "");
    EXPECT_EQ(act.hp, 0);
    EXPECT_FALSE(act.clearsBuff);
    EXPECT_EQ(act.weapon, 0);
    EXPECT_TRUE(act.act.empty());  // its one dictionary target is off the (empty) team
    EXPECT_FALSE(script->win);
    EXPECT_EQ(script->stage, "");
    EXPECT_EQ(script->general_pk, 0);
    EXPECT_EQ(script->our_z, 0);
    EXPECT_EQ(script->our_z_effect, "");
    EXPECT_EQ(script->monster_z, 0);
    EXPECT_EQ(script->monster_z_effect, "7");

    // The same target read before fitting: every wrong value absent.
    const std::optional<FightScript> unfitted = readFixture("hostile/wrong_types.json");
    ASSERT_TRUE(unfitted);
    ASSERT_EQ(unfitted->fight[4][0].act.size(), 1u);
    const FightTarget& target = unfitted->fight[4][0].act[0];
    EXPECT_EQ(target.obj, 1);
    EXPECT_EQ(target.hp, -10);
    EXPECT_FALSE(target.show);
    EXPECT_EQ(target.effect, "");
    EXPECT_EQ(target.is_cri, 0);
    EXPECT_EQ(target.is_sk, 0);
    EXPECT_FALSE(target.die);
    EXPECT_EQ(target.set_buff, std::nullopt);
    EXPECT_FALSE(target.drop);
    EXPECT_EQ(target.drop_type, 0);
    EXPECT_EQ(target.drop_id, 0);
}

TEST(FightScriptFaults, TeamEntriesOfTheWrongTypeKeepTheirPlaces) {
    const std::optional<FightScript> script = readFixture("hostile/wrong_entries.json");
    ASSERT_TRUE(script);
    ASSERT_EQ(script->our.size(), 5u);
    const int ourHp[] = {1200, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(script->our[i].hp, ourHp[i]) << i;
    ASSERT_EQ(script->monster.size(), 5u);
    const int ids[] = {201, 0, 0, 302, -5};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(script->monster[i].id, ids[i]) << i;
    EXPECT_EQ(script->monster[3].hp, 0);
    EXPECT_EQ(script->monster[3].type, "");
    // Numbers where texts are expected read as their texts.
    EXPECT_TRUE(script->win);
    EXPECT_EQ(script->general_pk, 1);
    EXPECT_EQ(script->our_z, 2);
    EXPECT_EQ(script->monster_z, 0);
}

TEST(FightScriptFaults, AReplyThatIsNoDictionaryIsNoScript) {
    EXPECT_FALSE(readFixture("hostile/not_a_dict.json"));
    for (const json& reply : {json(), json::array(), json("fight"), json(3)})
        EXPECT_FALSE(FightScript::read(reply)) << reply.dump();
}

// A reply cut short ends as no script (the parser refuses it) or, where the
// cut leaves valid JSON, as a script that reads and fits without a fault.
TEST(FightScriptFaults, ATruncatedReplyEndsCleanly) {
    EXPECT_TRUE(ztParseJSON(fixtureText("hostile/truncated.json")).is_null());
    EXPECT_FALSE(FightScript::read(ztParseJSON(fixtureText("hostile/truncated.json"))));
    // Cuts some bytes apart through two replies: inside keys, texts, numbers,
    // between entries and lists.
    for (const char* file : {"close.json", "pvp.json"}) {
        const std::string text = fixtureText(file);
        ASSERT_FALSE(text.empty());
        std::size_t scripts = 0;
        for (std::size_t cut = 0; cut < text.size(); cut += cut + 15 < text.size() ? 13 : 1) {
            std::optional<FightScript> script = FightScript::read(ztParseJSON(std::string_view(text).substr(0, cut)));
            if (!script) continue;
            ++scripts;
            script->fitTeams(5);
            walk(*script);
        }
        // Only the whole text minus its last line break still parses.
        EXPECT_LE(scripts, 1u) << file;
    }
}

// The text of a reply (a replay's file) goes through the bounded reader:
// nesting past its depth is no script, and never reaches the copy of the
// reply that would recurse once per level.
TEST(FightScriptFaults, TextNestedPastTheBoundIsNoScript) {
    const auto nested = [](std::size_t levels) {
        return "{\"our\": [{\"hp\": \"10\"}], \"fight\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        bool read;
        const char* why;
    };
    const Case cases[] = {
        // The reply is the outermost level: 63 more reach the bound.
        {"at the bound", nested(kZtJsonMaxDepth - 1), true, ""},
        {"one level past it", nested(kZtJsonMaxDepth), false, "nested more than 64 levels deep"},
        {"100,000 levels", nested(100000), false, "nested more than 64 levels deep"},
        {"100,000 levels, unclosed", "{\"fight\": " + std::string(100000, '['), false, "not JSON"},
        {"the fixture", fixtureText("hostile/nested_deep.json"), false, "nested more than 64 levels deep"},
        {"not JSON", "{\"fight\": [", false, "not JSON"},
        {"null", "null", false, "not JSON"},
        {"no dictionary", "[1, 2, 3]", false, "not a fight script"},
        {"a reply", fixtureText("close.json"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const std::optional<FightScript> script = FightScript::readText(c.text, &why);
        ASSERT_EQ(script.has_value(), c.read) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (script) {
            EXPECT_EQ(script->dict, ztParseJSON(c.text));
            EXPECT_EQ(script->our.size(), FightScript::read(ztParseJSON(c.text))->our.size());
        }
    }
}

TEST(FightScriptFaults, ListsPastTheBoundsAreNoScript) {
    const json act = {{"show", "0"}};
    const json target = {{"obj", "0"}, {"hp", "-1"}};
    const auto many = [](const json& entry, std::size_t count) {
        json list = json::array();
        list.get_ref<json::array_t&>().assign(count, entry);
        return list;
    };
    const auto roundsOf = [&](std::size_t rounds, std::size_t actsEach) {
        return many(many(act, actsEach), rounds);
    };
    const json card = {{"id", "301"}, {"hp", "10"}};
    struct Case {
        const char* name;
        json reply;
        bool read;
    };
    const Case cases[] = {
        {"our at the bound", {{"our", many(card, FightScript::kMaxCards)}}, true},
        {"our past the bound", {{"our", many(card, FightScript::kMaxCards + 1)}}, false},
        {"monster past the bound", {{"monster", many(card, FightScript::kMaxCards + 1)}}, false},
        {"rounds at the bound", {{"fight", roundsOf(FightScript::kMaxRounds, 1)}}, true},
        {"rounds past the bound", {{"fight", roundsOf(FightScript::kMaxRounds + 1, 0)}}, false},
        {"acts at the bound", {{"fight", roundsOf(FightScript::kMaxActs / 40, 40)}}, true},
        {"acts past the bound", {{"fight", roundsOf(FightScript::kMaxActs / 40 + 1, 40)}}, false},
        {"targets at the bound",
         {{"fight", {{{{"show", "0"}, {"act", many(target, FightScript::kMaxTargets)}}}}}}, true},
        {"targets past the bound",
         {{"fight", {{{{"show", "0"}, {"act", many(target, FightScript::kMaxTargets + 1)}}}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FightScript> script = FightScript::read(c.reply);
        ASSERT_EQ(script.has_value(), c.read);
        if (script) {
            script->fitTeams(5);
            walk(*script);
        }
    }
}

}  // namespace
