/*
 * Forwards account and player requests to the two database singletons, holding no data of its own
 * beyond the pointers to them.
 */
#include "game/foundation/DatabaseStore.h"

#include "game/foundation/JsonValue.h"
#include "game/foundation/SqlMan.h"
#include "game/foundation/UserMan.h"

DatabaseStore* DatabaseStore::shared() {
    static DatabaseStore store(UserMan::sharedUserMan(), SqlMan::sharedSqlMan());
    return &store;
}

nlohmann::json DatabaseStore::checkUser() {
    // Runs before retDict(), so the record returned is read after the check.
    user_->checkUser();
    return user_->retDict();
}

// Read from the game database's player row, not from UserMan.
std::string DatabaseStore::playerUID() { return ztJsonString(ztJsonMember(game_->getPlayerData(), "f_uid")); }

void DatabaseStore::resetPveTeam(const nlohmann::json& team) { game_->resetPveTeam(team); }

void DatabaseStore::resetPvpTeam(const nlohmann::json& team) { game_->resetPvpTeam(team); }

void DatabaseStore::resetPlayer(const nlohmann::json& player) { game_->resetPlayer(player); }
