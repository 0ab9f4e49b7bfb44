// The level tables, sale prices, leadership totals, book experience, random
// nicks and text tables, on a small game database made for the test.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/game/foundation/GameDbFixture.h"

using nlohmann::json;

namespace {

// The script creates only t_player_levelup, so the other tables must already exist when makeGameDb
// runs it. Several rows are placed to catch a wrong query: the t_vip rows stand out of f_order,
// and of the three O'Neil rows the one with the highest id is neither inserted first nor last.
constexpr const char* kTableRows = R"SQL(
CREATE TABLE IF NOT EXISTS t_player_levelup (f_level INTEGER PRIMARY KEY, f_exp INTEGER NOT NULL DEFAULT 0);
INSERT INTO t_player_levelup VALUES (1, 0), (2, 110), (3, 350);
INSERT INTO t_card_levelup VALUES (1, 0, 0, 0, 0), (2, 100, 200, 300, 400), (3, 250, 500, 750, 1000);
INSERT INTO t_card (f_id, f_camp, f_need_lp, f_price_base) VALUES
    (1, 1, 10, 255), (2, 2, 12, 255), (3, 3, 15, 255), (4, 1, 0, 7), (995, 1, 20, 255), (1000, 0, 0, 2147483647),
    (991, 1, 0, 255), (992, 1, 0, 255), (997, 1, 0, 255), (998, 1, 0, 255);
INSERT INTO t_card_upgrade VALUES (1, 11, 5000);
INSERT INTO t_book_exp VALUES (3, 600);
INSERT INTO t_faq VALUES (2, '先升级主将');
INSERT INTO t_vip VALUES (1, 2, 'v1 second'), (2, 1, 'v2 only'), (1, 1, 'v1 first');
INSERT INTO t_card_intro VALUES (1, 'O''Neil', 'old'), (5, 'O''Neil', 'new'), (3, 'O''Neil', 'middle'),
    (4, 'other', 'x');
)SQL";

// The database is built anew before each test, so a test may add rows, delete the file or replace
// sql_ without disturbing the next one.
class SqlManTables : public dbtest::GameDbFixture {
protected:
    void SetUp() override { makeGameDb(kTableRows); }
};

// The id and level are json rather than int because the cases pass them both as numbers and as
// text, such as card("995", "60").
json card(const json& systemCardId, const json& level, int playerCardId = 0) {
    return {{"f_system_card_id", systemCardId}, {"f_card_level", level}, {"f_player_card_id", playerCardId}};
}

}  // namespace

// The level is the highest one whose threshold lies strictly below the experience. With type 1
// thresholds 0, 100 and 250, an experience of 100 is still level 1 and 101 is level 2; 0 lies
// above no threshold, so it gives level 0.
TEST_F(SqlManTables, CardLevelOfAnExperience) {
    const struct {
        int exp, type, level;
    } cases[] = {
        {100, 1, 1}, {101, 1, 2}, {250, 1, 2},         {251, 1, 3}, {0, 1, 0}, {-5, 1, 0},
        {INT_MAX, 1, 3},  // beyond the table: its last level
        {101, 7, 2},      // unknown types read f_exp_1
        {101, 0, 2}, {201, 2, 2},  {200, 2, 1}, {751, 3, 3}, {750, 3, 2}, {1001, 4, 3}, {401, 4, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sql_->countLevelByExp(c.exp, c.type), c.level) << c.exp << " type " << c.type;
    }
}

// This is the lookup in the other direction, from a level to its threshold. Types 7 and -1 read
// the first experience column, so level 3 gives 250, and a level without a row gives 0, the same
// number that level 1 stores.
TEST_F(SqlManTables, ExperienceOfALevel) {
    const struct {
        int level, type, exp;
    } cases[] = {
        {2, 1, 100}, {2, 2, 200}, {2, 3, 300}, {2, 4, 400}, {3, 7, 250}, {3, -1, 250}, {4, 1, 0}, {0, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sql_->getExpByLevel(c.level, c.type), c.exp) << c.level << " type " << c.type;
    }
    // The player table: a level beyond it gives its columns empty.
    EXPECT_EQ(sql_->getPlayerMaxExpValue(3), (json{{"f_level", "3"}, {"f_exp", "350"}}));
    // A readable table without the row still names its columns. That differs from an unreadable
    // database, where the same call gives an object with no columns at all.
    EXPECT_EQ(sql_->getPlayerMaxExpValue(61), (json{{"f_level", ""}, {"f_exp", ""}}));
}

// Each level adds a tenth of the base price, cut to a whole number: 255 gives steps of 25, while 7
// gives steps of 0. The camp factor comes after that and its result is cut as well. Ids 992, 995
// and 997 keep the plain base price even for the player's own camp, while 991 and 998 just outside
// them are priced like ordinary cards.
TEST_F(SqlManTables, SalePrices) {
    const struct {
        json card;
        int camp, price;
    } cases[] = {
        {card(1, 10), 2, 505},  // 255 + 25 x 10
        {card(1, 10), 1, 429},  // of the player's camp: 505 x 0.85 = 429.25
        {card(2, 10), 1, 505},
        {card(2, 10), 2, 429},
        {card(3, 10), 1, 444},  // camp 3: 505 x 0.88 = 444.4
        {card(3, 10), 2, 444},
        {card(1, 10), 0, 505},  // any camp but 1 counts as camp 2
        {card(2, 10), 7, 429},
        {card(995, 10), 1, 255},  // the special cards: base price only
        {card("995", "60"), 2, 255},
        {card(991, 10), 1, 429},
        {card(992, 10), 1, 255},
        {card(997, 10), 1, 255},
        {card(998, 10), 1, 429},
        {card(4, 50), 1, 5},  // 7 + 0 x 50 = 7, x 0.85 = 5.95
        {card("1", "0"), 2, 255},
        {card(404, 10), 1, 0},  // no such card
        {card(0, 10), 1, 0},
        {json::object(), 1, 0},
        {card(1000, 100), 2, INT_MAX},  // beyond 32 bits: stops at the limit instead of wrapping round
    };
    json all = json::array();
    std::int64_t sum = 0;
    // Each card is first priced alone in a list of one. The camp 1 cards are also collected,
    // because one call takes a single camp for its whole list.
    for (const auto& c : cases) {
        EXPECT_EQ(sql_->countCardsPrice(json::array({c.card}), c.camp), c.price) << c.card << " camp " << c.camp;
        if (c.camp == 1) {
            all.push_back(c.card);
            sum += c.price;
        }
    }
    // The fractions must be dropped card by card. The collected prices add up to 3006 that way,
    // whereas adding 429.25, 444.4, 5.95 and the others first and cutting once at the end would
    // give 3008.
    EXPECT_EQ(sql_->countCardsPrice(all, 1), sum);
    EXPECT_EQ(sql_->countCardsPrice(json::array(), 1), 0);
    EXPECT_EQ(sql_->countCardsPrice(json::object(), 1), 0);
    // Two of the widest cards: summed past 32 bits, held the same way.
    EXPECT_EQ(sql_->countCardsPrice(json::array({card(1000, 100), card(1000, 100)}), 2), INT_MAX);
}

// The total is the f_need_lp of the leader's system card plus that of every member whose player
// card differs from the leader's. Unusable members, such as a plain string or a card without a
// row, add nothing and do not stop the count.
TEST_F(SqlManTables, LeadershipOfATeam) {
    const json members = json::array({
        card(2, 1, 1002),
        card(1, 1, 1001),    // the leader's own card
        card(0, 1, 1003),    // no card
        card(404, 1, 1004),  // no row
        card("3", 1, 1005),
        json{{"f_system_card_id", 3}},  // no player card id: counts unless the leader has none either
        "junk",
    });
    // The needs are 10, 12 and 15 for cards 1, 2 and 3. With leader 1001 the member 1001 is
    // skipped, giving 52. With leader player card 0 that member counts, but the entry without a
    // player card id is now taken for the leader and skipped, giving 47. A leader card without a
    // row adds 0 and leaves the members' sum standing.
    const struct {
        int leaderPlayerCard, leaderSystemCard;
        json members;
        int lp;
    } cases[] = {
        {1001, 1, members, 10 + 12 + 15 + 15},
        {1001, 0, members, 12 + 15 + 15},
        {0, 1, members, 10 + 12 + 10 + 15},
        {1001, 1, json::array(), 10},
        {1001, 1, nullptr, 10},
        {1001, 404, json::array({card(2, 1, 1002)}), 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sql_->countLPValue(c.leaderPlayerCard, c.leaderSystemCard, c.members), c.lp)
            << c.leaderPlayerCard << "/" << c.leaderSystemCard << " " << c.members;
    }
}

// Rows come back with every column as text, numbers included, while getBookExp turns its one
// column into an int and gives 0 when there is no row.
TEST_F(SqlManTables, RowsById) {
    const json upgrade = {{"f_card_id", "1"}, {"f_get_cardid", "11"}, {"f_need_gold", "5000"}};
    EXPECT_EQ(sql_->getCardUpgradeInfo(1), upgrade);
    EXPECT_EQ(sql_->getCardUpgradeInfo("1"), upgrade);
    EXPECT_EQ(sql_->getCardUpgradeInfo("2"), (json{{"f_card_id", ""}, {"f_get_cardid", ""}, {"f_need_gold", ""}}));

    EXPECT_EQ(sql_->getBookExp(3), 600);
    EXPECT_EQ(sql_->getBookExp(4), 0);

    EXPECT_EQ(sql_->getFAQData(2), (json{{"f_id", "2"}, {"f_intro", "先升级主将"}}));
    EXPECT_EQ(sql_->getFAQData(9), (json{{"f_id", ""}, {"f_intro", ""}}));

    // Both rows of level 1 must come back sorted by f_order, although the second was inserted
    // first.
    EXPECT_EQ(sql_->getVipIntroByVip(1), json::parse(R"([{"f_vip": "1", "f_order": "1", "f_intro": "v1 first"},
                                                          {"f_vip": "1", "f_order": "2", "f_intro": "v1 second"}])"));
    // A list query without matches gives an empty list, not a row of empty columns as the
    // single-row queries do.
    EXPECT_EQ(sql_->getVipIntroByVip(5), json::array());

    // Three rows carry this name and the one with the highest id wins. The quote in the name must
    // reach the comparison unchanged.
    EXPECT_EQ(sql_->getCardIntro("O'Neil"), (json{{"f_id", "5"}, {"f_name", "O'Neil"}, {"f_intro", "new"}}));
    // If this text became part of the statement, its condition would match every row and some id
    // would come back. The empty id shows that it was compared as an ordinary name.
    EXPECT_EQ(sql_->getCardIntro("' OR 1=1 --")["f_id"], "");
}

TEST_F(SqlManTables, RandomNickDrawsOneRowOfEachTableAndClosesTheConnection) {
    exec("INSERT INTO t_first_nick VALUES ('赵'), ('钱'), ('孙')");
    exec("INSERT INTO t_middle_nick VALUES ('小'), ('大')");
    exec("INSERT INTO t_last_nick VALUES ('明')");
    // Read after the inserts, so that the count at the end covers only what the draws and the
    // later query open.
    const int opens = sql_->database().openCount();

    // Each draw picks a row by its remainder after division by the table's row count. In the
    // second case 7 over 3 rows gives index 1, 4294967295 over 2 rows gives index 1, and 12345
    // over 1 row gives index 0. The values near the 32-bit limit would pick other rows, or none,
    // if they were taken as signed.
    const struct {
        std::vector<std::uint32_t> draws;
        json nick;
    } cases[] = {
        {{0, 0, 0}, {{"f_first_nick", "赵"}, {"f_middle_nick", "小"}, {"f_last_nick", "明"}}},
        {{7, 4294967295u, 12345}, {{"f_first_nick", "钱"}, {"f_middle_nick", "大"}, {"f_last_nick", "明"}}},
        {{4294967294u, 2, 1}, {{"f_first_nick", "孙"}, {"f_middle_nick", "小"}, {"f_last_nick", "明"}}},
    };
    for (const auto& c : cases) {
        std::size_t next = 0;
        // The generator hands out one number per table in the order first, middle, last; at()
        // throws if a fourth is asked for.
        const json nick = sql_->getRandNickname([&] { return c.draws.at(next++); });
        EXPECT_EQ(nick, c.nick);
        EXPECT_EQ(next, 3u);
        EXPECT_EQ(sql_->database().handle(), nullptr) << "closed after the draw";
    }
    EXPECT_EQ(sql_->getBookExp(3), 600) << "the next query opens the file again";
    // The first draw found the connection open; every later query opened it anew.
    EXPECT_EQ(sql_->database().openCount(), opens + 2 + 1);

    // The system's own draw gives parts of the tables.
    const json drawn = sql_->getRandNickname();
    // This draw can't be foretold, so only membership is checked. The last part is certain because
    // its table holds one row.
    EXPECT_TRUE(drawn["f_first_nick"] == "赵" || drawn["f_first_nick"] == "钱" || drawn["f_first_nick"] == "孙");
    EXPECT_EQ(drawn["f_last_nick"], "明");
}

// Only the middle table has a row, so only it asks for a number: 5 over 1 row gives index 0. The
// empty tables must be passed over before the remainder is taken, since dividing by a row count of
// 0 is undefined.
TEST_F(SqlManTables, RandomNickFromEmptyTablesHasEmptyParts) {
    exec("INSERT INTO t_middle_nick VALUES ('小')");
    int draws = 0;
    const json nick = sql_->getRandNickname([&] {
        ++draws;
        return 5u;
    });
    EXPECT_EQ(nick, (json{{"f_first_nick", ""}, {"f_middle_nick", "小"}, {"f_last_nick", ""}}));
    EXPECT_EQ(draws, 1) << "an empty table draws nothing";
}

// The empty result follows the kind of answer: 0 for numbers, an object without columns for one
// row, an empty list for several rows. Even the leader's own share is 0 here, as the card table
// can't be read.
TEST_F(SqlManTables, WithoutTheFileEveryQueryAnswersItsEmptyResult) {
    std::filesystem::remove(file_);
    EXPECT_EQ(sql_->countLevelByExp(500, 1), 0);
    EXPECT_EQ(sql_->getExpByLevel(2, 1), 0);
    EXPECT_EQ(sql_->countCardsPrice(json::array({card(1, 10)}), 1), 0);
    EXPECT_EQ(sql_->countLPValue(1001, 1, json::array({card(2, 1, 1002)})), 0);
    EXPECT_EQ(sql_->getCardUpgradeInfo(1), json::object());
    EXPECT_EQ(sql_->getBookExp(3), 0);
    EXPECT_EQ(sql_->getRandNickname([] { return 0u; }), json::object());
    EXPECT_EQ(sql_->getFAQData(2), json::object());
    EXPECT_EQ(sql_->getVipIntroByVip(1), json::array());
    EXPECT_EQ(sql_->getCardIntro("O'Neil"), json::object());
    EXPECT_EQ(sql_->getPlayerMaxExpValue(2), json::object());
}

TEST_F(SqlManTables, AWrongKeyFailsCleanlyAndTheNextQueryTriesAgain) {
    // The new object replaces the fixture's one and starts its own open count, which the last
    // check relies on.
    sql_ = SqlMan::createWithFile(file_, "wrong key");
    EXPECT_EQ(sql_->countLevelByExp(101, 1), 0);
    EXPECT_EQ(sql_->database().handle(), nullptr) << "the failed query closed the connection";
    EXPECT_EQ(sql_->getRandNickname([] { return 0u; }), json::object());
    EXPECT_EQ(sql_->getVipIntroByVip(1), json::array());
    // Three queries made three attempts to open the file, so a failed open counts as one and is
    // not remembered as final.
    EXPECT_EQ(sql_->database().openCount(), 3);
}
