/*
 * Passes KWUC's calls straight on to the account and game database objects; only the player id is
 * derived here, read from the f_uid of the player row that SqlMan returns.
 */
#include "game/foundation/db/DatabaseStore.h"

#include "game/foundation/json/JsonValue.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"

DatabaseStore* DatabaseStore::shared() {
    // Made at the first call, on the two shared database objects.
    static DatabaseStore store(UserMan::sharedUserMan(), SqlMan::sharedSqlMan());
    return &store;
}

nlohmann::json DatabaseStore::checkUser() {
    user_->checkUser();
    return user_->retDict();
}

std::string DatabaseStore::playerUID() { return ztJsonString(ztJsonMember(game_->getPlayerData(), "f_uid")); }

void DatabaseStore::resetPveTeam(const nlohmann::json& team) { game_->resetPveTeam(team); }

void DatabaseStore::resetPvpTeam(const nlohmann::json& team) { game_->resetPvpTeam(team); }

void DatabaseStore::resetPlayer(const nlohmann::json& player) { game_->resetPlayer(player); }
