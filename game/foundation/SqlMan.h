#pragma once
// SqlMan: the one gateway to the game database "kwomb.db" in the caches folder:
// the static game tables and the three player tables that the game rewrites
// from server replies (t_player, t_player_pve_team, t_player_pvp_team).
//
// Every query follows one pattern (see Query below): open the database if
// needed; when it cannot be opened, answer the empty result of its kind at once
// (empty dictionary, empty array, 0, nothing written); else prepare from fixed
// text, bind the values, step, read, finalise; then close only if the query left
// an error on the connection. A table or column name that varies is picked from
// a fixed set in the code, never taken from data.
//
// Results are records of string values (nlohmann::json objects whose values are
// strings), arrays of them, or plain integers. Main thread only.

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/base/ZTObject.h"
#include "game/foundation/CipherDatabase.h"

class SqlMan : public ZTObject {
public:
    // The shared instance, made on first use and never destroyed. It opens
    // <caches folder>/<Settings dbName> with the Settings key string.
    static SqlMan* sharedSqlMan();

    // A new gateway (one reference, owned by the caller) on the given file and
    // passphrase: for tests and tools that work on a file of their own.
    static SqlMan* createWithFile(std::filesystem::path file, std::string key);

    bool init();
    // The same on a fixed file and passphrase.
    bool initWithFile(std::filesystem::path file, std::string key);

    // --- Connection ---

    void openMyDB();
    void closeMyDB(bool force);
    // Set when the last open attempt opened the file and applied the passphrase.
    bool dbOpen() const { return database_.isOpen(); }
    CipherDatabase& database() { return database_; }

    // One query: opens the database when constructed, and when it goes closes
    // the connection if the query left an error on it. Statements made through
    // it must be declared after it, so that they are finalised first.
    //
    //   SqlMan::Query query(*this);
    //   if (!query) return nlohmann::json::object();
    //   CipherStatement st = query.prepare("SELECT f_exp FROM t_book_exp WHERE f_id=?");
    //   st.bind(1, bookId);
    //   return st.step() ? st.intAt(0) : 0;
    class Query : public CipherQuery {
    public:
        explicit Query(SqlMan& sql) : CipherQuery(sql.database_) {}
    };

    // --- Row readers ---

    // The first row of the result as column name -> string; with no row, every
    // result column maps to "". Empty when the database cannot be opened.
    nlohmann::json myDBGetRowBySQL(std::string_view sql);
    // Every row of the result, in result order; empty when none or closed.
    nlohmann::json myDBGetMoreRowsBySQL(std::string_view sql);
    // The same two with values bound to the statement's parameters, in order.
    nlohmann::json rowBySQL(std::string_view sql, std::initializer_list<SqlValue> values);
    nlohmann::json rowsBySQL(std::string_view sql, std::initializer_list<SqlValue> values);
    // Runs one statement with bound values; true when it ran to completion.
    bool executeSQL(std::string_view sql, std::initializer_list<SqlValue> values);

    // f_db_version of t_system (the last row's); 0 without a row or database.
    int getDBVersion();

    // --- The player row (t_player) ---

    // Replaces the row with the "player" object of a login or creation reply.
    void resetPlayer(const nlohmann::json& player);
    // The row as 33 strings; every column "" when there is no row.
    nlohmann::json getPlayerData();
    // Stores the figures of a finished fight (level, experience, the next
    // level's experience, money, gold, energy, power and caps).
    void fightEndSetPlayerData(const nlohmann::json& figures);
    void setPlayerGold(int value);
    void setPlayerMoney(int value);
    void setPlayerPveScore(int value);
    void setPlayerEnergy(int value);
    void setPlayerPower(int value);
    void setPlayerExp(int value);
    void setPlayerLevel(int value);
    void setPlayerMaxCard(int value);
    void setPlayerMaxFriend(int value);
    void setPlayerNick(std::string_view nick);
    void setUCardCount(int value);
    int getPlayerMaxLP();
    int getUCardCount();
    // The t_player_levelup row of that player level (one-row reader).
    nlohmann::json getPlayerMaxExpValue(int level);

    // --- The teams (t_player_pve_team, t_player_pvp_team) ---

    // Replace a team with the entries of a server list, in list order.
    void resetPveTeam(const nlohmann::json& list);
    void resetPvpTeam(const nlohmann::json& list);
    // The leader: {f_player_card_id, f_system_card_id}, both "0" for an empty team.
    nlohmann::json getMasterCard();
    nlohmann::json getPvpMasterCard();
    // The members (up to four after the leader), empty places left out.
    nlohmann::json getSlaveCard();
    nlohmann::json getPvpSlaveCard();
    // The team rows joined with their t_card rows, by line-up order, at most five.
    nlohmann::json getPveTeam();
    nlohmann::json getPvpTeam();
    // {f_totalLP, f_totalAP} of the PvP team (type 1) or the PvE team (else).
    nlohmann::json getTeamCount(int teamType);
    // Write a changed card's new level / new static id into both teams.
    void setTeamForLevelUp(const nlohmann::json& card);
    void setTeamForEvolve(const nlohmann::json& card);
    // The t_card row of each entry's f_system_card_id, in list order.
    nlohmann::json getFightTeamData(const nlohmann::json& list);

    // A card figure at a level: base + level x ratioA x ratioB in single
    // precision, truncated toward zero to 32 bits (held at the int range).
    static int figureAtLevel(int base, int ratioA, int ratioB, int level);

protected:
    ~SqlMan() override = default;

private:
    enum class Team { Pve, Pvp };
    void setPlayerInt(const char* column, int value);
    void resetTeam(Team team, const nlohmann::json& list);
    nlohmann::json masterCard(Team team);
    nlohmann::json slaveCards(Team team);
    nlohmann::json teamWithCards(Team team);
    void setTeamColumnForCard(const char* column, int playerCardId, int value);

    CipherDatabase database_;
};
