// The process state on the two databases: the account row fills KWUC at
// creation, and a login reply's player object reaches the player row and both
// teams, to be read back.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/DatabaseStore.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;

TEST(DbStore, AccountRowAndLoginReplyGoThroughKWUC) {
    TempFolder tmp;
    const std::string key = dbtest::packageKey();
    const UserManFiles files = {tmp.at("caches/user.db"), tmp.at("caches/kwomb.db"), dbtest::packaged("user.db"),
                                dbtest::packaged("kwomb.db")};
    // No state is attached here; the account row goes in first, and KWUC reads it through the
    // store further down.
    Ref<UserMan> user = UserMan::createWithFiles(files, key, nullptr);
    user->checkUser();  // first start: both seeds copied
    {
        // The inner block ends the query, and with it its statement, before the stores and the
        // state go on to use the same database.
        CipherQuery query(user->database());
        ASSERT_TRUE(query
                        .prepare("INSERT INTO t_user (f_email, f_password, f_music, f_sound, f_u, f_t, f_s) "
                                 "VALUES ('player@kwomb.test', 'local', 1, 0, 'session', '1700000000', 's1')")
                        .execute());
    }
    // Comes after checkUser, which puts the copy of the game database at this path on a first
    // start.
    Ref<SqlMan> game = SqlMan::createWithFile(files.gameDb, key);
    DatabaseStore store(user.get(), game.get());

    // Creation alone must load the account row: nothing else is called before the getters. Music
    // is stored as 1 and sound as 0, so two swapped columns would show.
    Ref<KWUC> state = ztMake<KWUC>(ZT_INIT(initWithStore, static_cast<KWUCStore*>(&store)));
    EXPECT_EQ(state->userEmail(), "player@kwomb.test");
    EXPECT_EQ(state->userSessionID(), "session");
    EXPECT_EQ(state->userServerID(), "s1");
    EXPECT_EQ(state->closeMusic(), 1);
    EXPECT_EQ(state->closeSound(), 0);

    // The reply mixes text and numbers on purpose: f_level goes in as the number 8 and is read
    // back as the text "8", since the row readers answer text.
    const json player = {
        {"f_uid", "1001"},
        {"f_nick", "小明"},
        {"f_level", 8},
        {"f_team",
         json::array({json{{"f_order", 1}, {"f_player_card_id", 501}, {"f_system_card_id", 11}, {"f_is_master", 1}},
                      json{{"f_order", 2}, {"f_player_card_id", 502}, {"f_system_card_id", 12}}})},
        {"f_pvp", json::array({json{{"f_order", 1}, {"f_player_card_id", 601}, {"f_system_card_id", 21}}})},
    };
    state->updateBase(player);
    EXPECT_EQ(game->getPlayerData()["f_nick"], "小明");
    EXPECT_EQ(game->getPlayerData()["f_level"], "8");
    EXPECT_EQ(store.playerUID(), "1001");
    // The master is the place flagged f_is_master. Place 2 lacks the flag and so must come back
    // among the slaves.
    EXPECT_EQ(game->getMasterCard(), (json{{"f_player_card_id", "501"}, {"f_system_card_id", "11"}}));
    EXPECT_EQ(game->getSlaveCard(), json::array({json{{"f_player_card_id", "502"}, {"f_system_card_id", "12"}}}));
    // The ladder place carries no f_is_master at all, yet the card at order 1 is expected as the
    // master of that team.
    EXPECT_EQ(game->getPvpMasterCard(), (json{{"f_player_card_id", "601"}, {"f_system_card_id", "21"}}));
}
