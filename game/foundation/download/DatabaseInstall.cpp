#include "game/foundation/download/DatabaseInstall.h"

#include <system_error>

#include "game/foundation/db/CipherDatabase.h"

namespace {

const char* versionQuery(DatabaseKind kind) {
    return kind == DatabaseKind::User ? "SELECT f_db_ver FROM t_sys" : "SELECT f_db_version FROM t_system";
}

}  // namespace

std::string checkDatabaseFile(const std::filesystem::path& path, DatabaseKind kind, int version,
                              const std::string& key) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "the file is missing";
    CipherDatabase database([path] { return path; }, [key] { return key; });
    if (!database.open()) return "the file does not open";

    std::string problem;
    {
        // A wrong key or a file that is no database fails here; a damaged page
        // fails its HMAC while the check reads it.
        CipherStatement check(database, "PRAGMA integrity_check");
        if (!check.isReady()) {
            problem = "the file does not open with the key";
        } else if (!check.step()) {
            problem = "the integrity check did not run";
        } else if (check.textAt(0) != "ok") {
            problem = "the integrity check failed";
        }
    }
    if (problem.empty()) {
        CipherStatement query(database, versionQuery(kind));
        int found = 0;
        bool any = false;
        while (query.step()) {
            found = query.intAt(0);
            any = true;
        }
        if (!any) {
            problem = "the file holds no version";
        } else if (found != version) {
            problem = "the file holds version " + std::to_string(found) + ", not " + std::to_string(version);
        }
    }
    database.close(true);
    return problem;
}

std::string installDatabaseFile(const std::filesystem::path& candidate, const std::filesystem::path& target,
                                DatabaseKind kind, int version, const std::string& key) {
    std::error_code ec;
    std::string problem = checkDatabaseFile(candidate, kind, version, key);
    if (problem.empty()) {
        // One rename in one folder tree of the caches: the old file or the new one, never half of either.
        std::filesystem::rename(candidate, target, ec);
        if (!ec) return {};
        problem = "cannot replace the database: " + ec.message();
    }
    std::filesystem::remove(candidate, ec);
    return problem;
}
