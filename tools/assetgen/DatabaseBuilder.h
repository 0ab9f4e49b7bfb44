#pragma once
// Builds one of the game's encrypted database files from a folder of SQL
// files: every "*.sql" of the folder, run in file-name order in one
// transaction, into a new SQLCipher file in the version-2 format (the key
// string as passphrase, then kdf_iter 4000, page size 1024, HMAC on).
//
// The file is written under a temporary name next to the output and renamed
// over it only when everything succeeded, so a failed build leaves no partial
// database behind (an older output stays as it was).
//
// With art checksums (relative image path -> MD5 of the file the content
// server serves, see ArtManifest.h), every pair of columns "<x>_img" and
// "<x>_md5" of every table is filled in after the SQL files ran: each
// non-empty "<x>_img" value must be a path of the manifest, and its row's
// "<x>_md5" becomes that path's MD5. A path that the manifest lacks fails the
// build, so the packaged checksums always match the served files.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

// The "*.sql" files of the folder, sorted by file name (byte order).
std::vector<std::filesystem::path> sqlFilesOf(const std::filesystem::path& folder);

// Reads the key string ("desKey") from a settings file. Answers false and says
// why in *error (never quoting the key) when the file cannot be read, is not a
// JSON object, or holds no non-empty "desKey" text.
bool readKeyFromSettings(const std::filesystem::path& settingsFile, std::string& key, std::string* error);

// Builds `output` from the SQL files of `sqlFolder` with the passphrase `key`.
// Answers false and says why in *error (the file and SQLite's message) on any
// failure: no SQL file, an unreadable file, a statement that fails, an image
// path without a checksum.
bool buildDatabase(const std::filesystem::path& sqlFolder, const std::filesystem::path& output, const std::string& key,
                   std::string* error, const std::map<std::string, std::string>* artChecksums = nullptr);

}  // namespace assetgen
