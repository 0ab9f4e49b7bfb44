// Card records joined from a game database of 1,000 cards, each with a
// treasure, a formation, a skill, a second skill and a talent (six reads per
// record): one record per call, and a list of 1,000 entries per call (read
// its time per record from items_per_second).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "game/foundation/db/SqlMan.h"
#include "tests/support/GameDatabaseFiles.h"

using nlohmann::json;

namespace {

constexpr int kCards = 1000;
constexpr const char* kKey = "BENCHKEY";

// All rows go out as one script inside a single transaction, so SQLite commits once instead of
// once per row. The weapon, zhenfa, skill and talent tables each get ids 1 to 100, which the cards
// below point into.
std::string fixtureRows() {
    std::string sql = "BEGIN;";
    char line[1024];
    for (int id = 1; id <= 100; ++id) {
        for (const char* table : {"t_weapon", "t_zhenfa", "t_skill"}) {
            std::snprintf(line, sizeof line,
                          "INSERT INTO %s (f_id, f_name, f_intro, f_c_img, f_c_md5) VALUES "
                          "(%d, '名称%d', '说明', 'icon/%d.png', '0123456789abcdef0123456789abcdef');",
                          table, id, id, id);
            sql += line;
        }
        std::snprintf(line, sizeof line,
                      "INSERT INTO t_talent (f_id, f_name, f_add_hp, f_add_ap, f_add_crit, f_c_img, f_c_md5) VALUES "
                      "(%d, '天赋%d', %d, -%d, 5, 'talent/%d.png', 'fedcba9876543210fedcba9876543210');",
                      id, id, id * 3, id, id);
        sql += line;
    }
    for (int id = 1; id <= kCards; ++id) {
        std::string texts;
        // position is the zero-based column of t_card: the format string below fills columns 0 to
        // 22, this loop fills 23 to 44, and the closing 7 is column 45.
        for (int position = 23; position <= 44; ++position) {
            texts += ",'card/" + std::to_string(id) + "/" + std::to_string(position) + "'";
        }
        // The INSERT names no columns, so its 46 values must match the order and number of columns
        // in the schema's t_card. The last three arguments wrap within 1 to 100, the ids made
        // above: card 99 gets 100, 1 and 2.
        std::snprintf(line, sizeof line,
                      "INSERT INTO t_card VALUES (%d, '卡牌%d', 1, %d, %d, %d, %d, 1, 60, %d, 12, 3, %d, 5, 6, %d, %d, %d, "
                      "100, 200, 0, 10, 20",
                      id, id, 1 + id % 2, 1 + id % 5, id % 4, 5 + id % 10, 800 + id, 300 + id, 1 + id % 100,
                      1 + (id + 1) % 100, 1 + (id + 2) % 100);
        sql += line + texts + ", 7);";
    }
    return sql + "COMMIT;";
}

// A temporary game database of 1,000 cards, removed at exit.
struct Fixture {
    Fixture() {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("zt-bench-cards-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const auto file = folder / "kwomb.db";
        // The empty tables of the game database, from the schema files of the source tree.
        const auto schema = std::filesystem::path(__FILE__).parent_path() / "../../../resources/gamedata/kwomb";
        // The schema's SQL comes before the rows because the inserts need its tables. The key used
        // here must be the one createWithFile gets below.
        const std::string problem = gamedb::writeCipherDb(file, kKey, gamedb::folderSql(schema, true) + fixtureRows());
        if (!problem.empty()) std::fprintf(stderr, "fixture database: %s\n", problem.c_str());
        sql_ = SqlMan::createWithFile(file, kKey);
        for (int id = 1; id <= kCards; ++id) {
            // The remainders vary the entries while keeping them in range: card 95 gets level 36,
            // weapon 96, zhenfa 3 and pve type 2.
            entries.push_back({{"f_system_card_id", id},
                               {"f_player_card_id", 100000 + id},
                               {"f_card_level", 1 + id % 60},
                               {"f_weapon", 1 + id % 100},
                               {"f_zhenfa", 1 + (id + 7) % 100},
                               {"f_player_level", 30},
                               {"f_count", 3},
                               {"f_pve_type", id % 3},
                               {"f_lock", 0}});
        }
    }
    // The fixture lets go of its database before deleting the folder that holds the file. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~Fixture() {
        sql_ = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    Ref<SqlMan> sql_;
    std::vector<json> entries;
};

// Built on the first call and shared by both benchmarks, so the cost of making the database falls
// outside their timed loops.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_CardRecord(benchmark::State& state) {
    Fixture& f = fixture();
    size_t next = 0;
    for (auto _ : state) {
        json record = f.sql_->getRoleCardRow(f.entries[next]);
        benchmark::DoNotOptimize(record);
        // Steps through the cards in order and wraps from the last entry to the first, so
        // successive calls ask for different cards.
        next = (next + 1) % f.entries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardRecord);

void BM_CardRecordList(benchmark::State& state) {
    Fixture& f = fixture();
    // The conversion to a JSON array is done once, outside the timed loop.
    const json list = f.entries;
    for (auto _ : state) {
        json records = f.sql_->getRoleCardRows(list);
        benchmark::DoNotOptimize(records);
    }
    // Counts records, not calls: 5 iterations over 1,000 entries make 5,000 items, which keeps the
    // rate comparable with BM_CardRecord.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_CardRecordList)->Unit(benchmark::kMillisecond);

}  // namespace
