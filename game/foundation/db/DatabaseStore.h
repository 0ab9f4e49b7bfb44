#pragma once
// DatabaseStore: what KWUC asks of the two local databases, answered by
// UserMan (the account row) and SqlMan (the player row and teams). Start-up
// installs the shared one with KWUC::setDefaultStore(DatabaseStore::shared())
// before the first KWUC::sharedKWUC().

#include "game/foundation/state/KWUC.h"

class SqlMan;
class UserMan;

class DatabaseStore : public KWUCStore {
public:
    // On the shared UserMan and SqlMan; lives for the run.
    static DatabaseStore* shared();
    // On the given stores (not retained: they must outlive this object).
    DatabaseStore(UserMan* user, SqlMan* game) : user_(user), game_(game) {}

    nlohmann::json checkUser() override;
    std::string playerUID() override;
    void resetPveTeam(const nlohmann::json& team) override;
    void resetPvpTeam(const nlohmann::json& team) override;
    void resetPlayer(const nlohmann::json& player) override;

private:
    UserMan* user_;
    SqlMan* game_;
};
