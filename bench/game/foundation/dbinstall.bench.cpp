// Installing a downloaded 10 MB database: the key, SQLCipher's integrity check
// and the version read, then the rename; against a bare copy of the same file
// (the ratio of the two is the price of checking before replacing).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/foundation/download/DatabaseInstall.h"
#include "tests/support/GameDatabaseFiles.h"

namespace {

constexpr const char* kInstallKey = "BENCHKEY";

// A folder with a 10 MB user database of version 3, made once.
struct InstallFixture {
    // The recursive query counts from 1 to 640 and stores a 16,000-byte blob for each number,
    // 10,240,000 bytes in all. The version 3 written to t_sys is the one BM_InstallDatabase passes
    // to the install.
    InstallFixture() {
        folder = std::filesystem::temp_directory_path() / ("zt-bench-dbinstall-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        source = folder / "source.db";
        const std::string problem =
            gamedb::writeCipherDb(source, kInstallKey,
                                  "BEGIN; CREATE TABLE t_sys (f_db_ver INTEGER); INSERT INTO t_sys VALUES (3);"
                                  "CREATE TABLE pad (x BLOB);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 640)"
                                  " INSERT INTO pad SELECT randomblob(16000) FROM n; COMMIT;");
        // A failure is kept here rather than thrown, so that the install benchmark can report it
        // as skipped.
        ok = problem.empty();
    }
    // The folder goes with everything the benchmarks put in it; the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    ~InstallFixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    std::filesystem::path source;
    bool ok = false;
};

InstallFixture& installFixture() {
    // Made on first use and shared by both benchmarks, so they work on the same source file and
    // its creation is not timed.
    static InstallFixture f;
    return f;
}

void BM_InstallDatabase(benchmark::State& state) {
    InstallFixture& f = installFixture();
    if (!f.ok) {
        state.SkipWithError("the fixture database could not be made");
        return;
    }
    const std::filesystem::path candidate = f.folder / "candidate.db";
    const std::filesystem::path target = f.folder / "user.db";
    for (auto _ : state) {
        state.PauseTiming();
        // The install renames the candidate away, so each round needs a fresh one. This copy is
        // made with the timer paused, since it would otherwise add the very cost that
        // BM_CopyDatabase measures.
        std::filesystem::copy_file(f.source, candidate, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        // The target stays from the round before, so after the first round a successful install
        // replaces an existing user.db.
        const std::string problem = installDatabaseFile(candidate, target, DatabaseKind::User, 3, kInstallKey);
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
    // Both benchmarks count the source file's size once per iteration, so their bytes per second
    // can be divided directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(f.source)));
}
BENCHMARK(BM_InstallDatabase)->Unit(benchmark::kMillisecond);

void BM_CopyDatabase(benchmark::State& state) {
    InstallFixture& f = installFixture();
    const std::filesystem::path copy = f.folder / "copy.db";
    for (auto _ : state) {
        // From the second iteration on, copy.db already exists, and without the overwrite option
        // copy_file would throw.
        std::filesystem::copy_file(f.source, copy, std::filesystem::copy_options::overwrite_existing);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(f.source)));
}
BENCHMARK(BM_CopyDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
