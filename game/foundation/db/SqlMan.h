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

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/ZTObject.h"
#include "game/foundation/db/CipherDatabase.h"

class SqlMan : public ZTObject {
    ZT_CLASS(SqlMan)

public:
    // The shared instance, made on first use and never destroyed. It opens
    // <caches folder>/<Settings dbName> with the Settings key string.
    static SqlMan* sharedSqlMan();

    // A new gateway, held by the answered Ref, on the given file and
    // passphrase: for tests and tools that work on a file of their own.
    static Ref<SqlMan> createWithFile(std::filesystem::path file, std::string key);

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

    // --- Damage ---
    // A query that fails as the file's damage (a page that fails the cipher's
    // HMAC check, a cut-off file, a file that is no database under the key:
    // see CipherDatabase) marks the file damaged, so that the next start
    // fetches it again: a mark file beside it (damageMarkPath) holding
    // SQLCipher's words. Then the damage listener, when one is set, is called,
    // at each such failure; the query answers its empty result as before.
    using DamageListener = std::function<void()>;
    void setDamageListener(DamageListener listener) { damageListener_ = std::move(listener); }
    // Why the file cannot be trusted, or "" when it can: it is there and
    // either carries the damage mark or fails the quick page check (every page
    // read under the cipher's HMAC check and every tree walked, on a
    // connection of its own: the listener is not called). A missing file is
    // not damaged: it reads as version 0.
    std::string checkForDamage();
    // "<file>.damaged" beside the file.
    std::filesystem::path damageMarkPath() const;
    // Takes the mark away, once a sound file has taken the damaged one's place.
    void clearDamageMark();

    // --- The player row (t_player) ---

    // Replaces the row with the "player" object of a login or creation reply,
    // in one transaction: a failed insert leaves the old row.
    void resetPlayer(const nlohmann::json& player);
    // Whether a reply's "player" object can be stored as the player: "" when
    // it can, else what is wrong. It needs an object with the player's id,
    // f_uid, a whole number from 1 to the int's limit (a number, or its decimal
    // text). Every other figure is stored as its lenient reading gives it (a
    // text by its leading number; beyond the int range at the nearest limit),
    // 0 where it is no number at all; a team list that is none stores no team.
    static std::string playerRecordFault(const nlohmann::json& player);
    // The values of a storable "player" object that are no number where a
    // number is stored (absent, null, a list, an object, or a text with no
    // number in front: stored as 0), a text column that is no text (stored as
    // "", or a number's decimal text), a team list that is no list, and the
    // team entries' values alike ("f_team[2].f_level"), by column name.
    static std::vector<std::string> unreadablePlayerFigures(const nlohmann::json& player);
    // playerRecordFault and unreadablePlayerFigures for the reply of `call`,
    // with one warning in the log that names the call and what is wrong or
    // what is stored as 0 (never a value). Answers whether it can be stored.
    static bool acceptPlayerRecord(const nlohmann::json& player, std::string_view call);
    // The row as 33 strings; every column "" when there is no row.
    nlohmann::json getPlayerData();
    // Whether a reply's figures of a finished fight can be stored: an object
    // with f_level, f_exp, f_money, f_gold, f_energy, f_energy_date,
    // f_max_energy, f_power, f_power_date, f_max_power, f_maxcard,
    // f_maxfriend and f_max_lp, each a whole number (a number, or its decimal
    // text), f_level at least 1.
    static bool isFightEndRecord(const nlohmann::json& figures);
    // Stores the figures of a finished fight (level, experience, the next
    // level's experience, money, gold, energy, power and caps). Figures that
    // isFightEndRecord refuses store nothing: the row stays as it was. False
    // when nothing was stored.
    bool fightEndSetPlayerData(const nlohmann::json& figures);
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

    // Replace a team with the entries of a server list, in list order, in one
    // transaction: a row that fails to insert leaves the old team whole.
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
    // Write a changed card's new level / new static id into both teams, in one
    // transaction: both or neither.
    void setTeamForLevelUp(const nlohmann::json& card);
    void setTeamForEvolve(const nlohmann::json& card);
    // The t_card row of each entry's f_system_card_id, in list order.
    nlohmann::json getFightTeamData(const nlohmann::json& list);

    // --- Card records ---

    // The card record of one server card entry: the entry's figures joined
    // with the card's t_card row, the names and icons of its treasure,
    // formation, skill, second skill and talent, hit points, attack and
    // strength at the card's level, owner figures with their defaults and the
    // team flags (92 keys; f_lock only when the entry has one). An entry whose
    // f_system_card_id is 0 or less, or a closed database, answers the entry
    // itself.
    nlohmann::json getRoleCardRow(const nlohmann::json& entry);
    // The record of every entry in order on one connection; entries without a
    // card stay as they are. Empty when the database is closed.
    nlohmann::json getRoleCardRows(const nlohmann::json& list);
    // A card shown by id: its whole t_card row (generic conversion) at level 1
    // with f_card_level, f_hp, f_ap, card_strength and the skill, second skill
    // and talent names and icons.
    nlohmann::json getRoleCardDataByID(int cardId);
    // The five-star album cards of a camp (t_hero_album joined with t_card) in
    // album order, at level 1, with f_system_card_id set to the album's card.
    nlohmann::json getCampAllPurpleMiniCardRows(int camp);


    // --- Item, treasure, formation, skill and goods records ---

    // Whole rows by static id (every column by name; every column "" when the
    // id has no row; empty when the database is closed).
    nlohmann::json getWeaponDataByID(int weaponId);
    nlohmann::json getZhenfaDataByID(int zhenfaId);
    nlohmann::json getSkillDataByID(int skillId);
    nlohmann::json getItemsDataByID(int itemId);
    nlohmann::json getGoodByID(int goodsId);

    // One record per entry of a server treasure / formation / skill list: the
    // entry's ids, the static row's names, figures and art, and the name and
    // star of the card that wears it (" " each when none).
    nlohmann::json getWeaponRows(const nlohmann::json& list);
    nlohmann::json getZhenfaRows(const nlohmann::json& list);
    nlohmann::json getSkillRows(const nlohmann::json& list);
    // One item record per entry {f_item_id, f_count, f_order}, with its count
    // and order.
    nlohmann::json getItemsListRows(const nlohmann::json& list);
    // The whole t_items row of each entry's f_item_id within the suit, plus the
    // entry's f_count; with a closed database only the entry's f_count.
    nlohmann::json getItemsRows(const nlohmann::json& list, int suitID);
    // Every suit by f_order with its items (suits and items of id 0 left out).
    nlohmann::json getSuitAndItemsList();
    // The player's suits from server entries {f_suit_id, list of {f_item_id,
    // f_item_count}}, each with f_suit_count: how many whole suits the player
    // holds (the smallest item count; "0" for an empty list).
    nlohmann::json getSuitAndItemsListByData(const nlohmann::json& list);
    // The goods row of each entry with the entry's figures laid over (a figure
    // that the entry lacks is removed); with a closed database only the figures.
    nlohmann::json getGoodsListRows(const nlohmann::json& list);
    // Every goods row in table order; a row named by an entry's f_id takes that
    // entry's f_price and f_count.
    nlohmann::json getAllGoodsListRows(const nlohmann::json& list);
    // The goods rows of a type, by f_pay_order.
    nlohmann::json getGoods(int type);


    // --- Stages, adventure, tasks, rewards and albums ---
    // Each server list entry is joined with its static row, one record per entry
    // in list order (an id without a row reads 0 and ""). Game mode 1 reads the
    // hard-stage tables, any other mode the normal ones. Sub-stage records carry
    // f_drop: the art of each drop of type 2 (card), 4 (item), 5 (treasure),
    // 6 (formation) or 9 (goods) whose id is 1 or more, in list order.
    nlohmann::json getStageRows(const nlohmann::json& list, int gameMode);
    nlohmann::json getSubStageRows(const nlohmann::json& list, int gameMode);
    nlohmann::json getActivityStageRows(const nlohmann::json& list);
    nlohmann::json getActivitySubStageRows(const nlohmann::json& list);
    // {f_id, f_menu_off, f_menu_on} of each entry's adventure row (an empty
    // dictionary per entry when the database cannot be opened).
    nlohmann::json getAdventureRows(const nlohmann::json& list);
    // One adventure entry with its row; empty when the database cannot be opened.
    nlohmann::json getAdventureRow(const nlohmann::json& entry);
    nlohmann::json getTaskRows(const nlohmann::json& list);
    nlohmann::json getPvpRewardRows(const nlohmann::json& list);
    // The albums, paged by f_id: page 1 (or less) starts at the first row, page n
    // at row (n - 1) x pageSize + 1. Rows without a card are left out of a page.
    int countHeroAlbumByJob(int job);
    // Static card records (getRoleCardDataByID) of one page of the hero album.
    nlohmann::json getHeroAlbumLimitRowsByJob(int job, int page, int pageSize);
    int countWeaponAlbum();
    // {f_card_id, f_scard_img, f_scard_md5, f_scard_frame, f_scard_bg} per row.
    nlohmann::json getWeaponAlbumLimitRows(int page, int pageSize);
    int countZhenfaAlbum();
    nlohmann::json getZhenfaAlbumLimitRows(int page, int pageSize);

    // --- Level, price and nick tables ---
    // Experience types 2, 3 and 4 read f_exp_2..f_exp_4 of t_card_levelup, any
    // other type f_exp_1.
    // The highest card level whose experience is below `exp`; 0 when none is.
    int countLevelByExp(int exp, int expType);
    // The experience of a card level; 0 for a level without a row.
    int getExpByLevel(int level, int expType);
    // The silver that selling the cards brings to a player of `camp`.
    int countCardsPrice(const nlohmann::json& cards, int camp);
    // The leadership a team needs: the leader's card plus every member's card,
    // a member that is the leader's own card counted once.
    int countLPValue(int masterPlayerCardId, int masterSystemCardId, const nlohmann::json& slaveCardList);
    // The t_card_upgrade row of a static card id (a number or its text).
    nlohmann::json getCardUpgradeInfo(const nlohmann::json& systemCardId);
    int getBookExp(int bookId);
    // {f_first_nick, f_middle_nick, f_last_nick}, one random row of each nick
    // table ("" for a table without rows); closes the connection afterwards.
    // `draw` answers uniformly random 32-bit numbers; the plain form uses the
    // system's random source.
    nlohmann::json getRandNickname();
    nlohmann::json getRandNickname(const std::function<std::uint32_t()>& draw);
    nlohmann::json getFAQData(int faqId);
    // The t_vip rows of a VIP level by f_order.
    nlohmann::json getVipIntroByVip(int vip);
    // The t_card_intro row of that card name with the highest f_id.
    nlohmann::json getCardIntro(std::string_view cardName);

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
    void damaged(const std::string& reason);

    CipherDatabase database_;
    DamageListener damageListener_;
    std::filesystem::path damageMarkTried_;  // the mark last written (or tried)
};
