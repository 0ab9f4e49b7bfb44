// Server lists joined with the game database: whatever a reply holds (any JSON
// value where a list of entries is expected, entries of any shape, figures of
// any type), the record builders answer records and never crash or throw.
// The database is made once from the game's own SQL files.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonPack.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/support/GameDatabaseFiles.h"

namespace {

constexpr const char* kKey = "fuzzing key";

std::filesystem::path makeDatabase() {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kwomb-fuzz-records-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    const std::string sql = gamedb::folderSql(ZT_SOURCE_DIR "/resources/gamedata/kwomb", false);
    if (!gamedb::writeCipherDb(file, kKey, "BEGIN;" + sql + "COMMIT;").empty()) std::abort();
    return file;
}

SqlMan& gateway() {
    static SqlMan* sql = [] {
        const std::filesystem::path file = makeDatabase();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(
                std::filesystem::temp_directory_path() / ("kwomb-fuzz-records-" + std::to_string(::getpid()) + ".db"),
                ec);
        });
        return SqlMan::createWithFile(file, kKey).detach();  // kept for the whole run
    }();
    return *sql;
}

}  // namespace

// Server lists of the shapes the game receives.
std::vector<FuzzSeed> fuzzSeeds() {
    const std::string cards =
        R"([{"f_system_card_id":1,"f_player_card_id":9,"f_card_level":12,"f_weapon":1,"f_zhenfa":1,)"
        R"("f_pve_type":2,"f_pvp_type":1,"f_cti_level":"3","f_nick":"x","f_lock":1},{"f_system_card_id":"201"}])";
    const char* lists[] = {
        cards.c_str(),
        R"([{"f_id":1,"f_finished":1,"f_need_level":3,"f_drop":[{"f_id":1,"f_type":2},{"f_id":"2","f_type":4}]}])",
        R"([{"f_suit_id":1,"list":[{"f_item_id":1,"f_item_count":2}]},{"f_id":14,"f_price":10,"f_count":1}])",
    };
    std::vector<FuzzSeed> seeds;
    for (const char* list : lists) seeds.emplace_back(list, list + std::char_traits<char>::length(list));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsed as every reply is: nesting past the limit never reaches the builders.
    const nlohmann::json value = ztParseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value.is_null()) return 0;
    SqlMan& sql = gateway();
    const nlohmann::json entry = value.is_array() && !value.empty() ? value[0] : value;

    sql.getRoleCardRow(entry);
    sql.getRoleCardRows(value);
    sql.getWeaponRows(value);
    sql.getZhenfaRows(value);
    sql.getSkillRows(value);
    sql.getItemsListRows(value);
    sql.getItemsRows(value, 1);
    sql.getSuitAndItemsListByData(value);
    sql.getGoodsListRows(value);
    sql.getAllGoodsListRows(value);
    sql.getStageRows(value, 0);
    sql.getStageRows(value, 1);
    sql.getSubStageRows(value, 0);
    sql.getSubStageRows(value, 1);
    sql.getActivityStageRows(value);
    sql.getActivitySubStageRows(value);
    sql.getAdventureRows(value);
    sql.getAdventureRow(entry);
    sql.getTaskRows(value);
    sql.getPvpRewardRows(value);
    sql.countCardsPrice(value, 1);
    sql.countLPValue(1, 1, value);
    sql.getCardUpgradeInfo(entry);
    sql.getFightTeamData(value);
    sql.resetPlayer(entry);
    sql.fightEndSetPlayerData(entry);
    sql.resetPveTeam(value);
    sql.getTeamCount(0);
    sql.setTeamForLevelUp(entry);
    sql.setTeamForEvolve(entry);
    return 0;
}
