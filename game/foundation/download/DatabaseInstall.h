#pragma once
// Replacing a local database with a downloaded one, safely: the new file must
// open with the key, pass SQLCipher's integrity check (every page read and
// its HMAC checked) and hold the version the server reported, and only then
// does it take the old file's place, by one atomic rename in the same folder.
// On any failure the old file stays as it was and the candidate is removed
// (a resumed download must not continue bad bytes).
//
// Main thread only (the game's connections are closed around the rename by the caller).

#include <filesystem>
#include <string>

enum class DatabaseKind {
    User,  // user.db: version in t_sys f_db_ver
    Game,  // kwomb.db: version in t_system f_db_version
};

// "" when the file at `path` opens with `key`, passes the integrity check and
// holds `version`; otherwise why not (no key, secret or value in the text).
std::string checkDatabaseFile(const std::filesystem::path& path, DatabaseKind kind, int version,
                              const std::string& key);

// Checks `candidate` as above and renames it over `target`. Answers "" on
// success, else why it failed; then `target` is untouched and `candidate` gone.
std::string installDatabaseFile(const std::filesystem::path& candidate, const std::filesystem::path& target,
                                DatabaseKind kind, int version, const std::string& key);
