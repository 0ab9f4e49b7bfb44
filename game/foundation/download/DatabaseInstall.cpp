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
    CipherDatabase database([path] { return path; }, [key] { return key; });
    // A wrong key or a file that is no database fails here; so does a damaged
    // page, whose HMAC fails while the check reads it.
    std::string problem = database.checkPages(PageCheck::Full);
    if (!problem.empty()) return problem;
    if (!database.open()) return "the file does not open";
    {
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
