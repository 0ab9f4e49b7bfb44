#pragma once
// What the first scene prepares on the device before anything else runs: the
// two databases copied from the application package into the caches folder
// on the very first start (only when the user database is missing there), and
// the sub-folders that downloads write into, each made when missing. Failures
// are not reported: a database that is still missing reads as version 0 and
// is fetched by the start-up version check, and a missing folder is made
// again by the next start.

#include <array>
#include <filesystem>

struct UserManFiles;

// The sub-folders of the caches folder: downloaded art, stage backgrounds and
// partial downloads.
inline constexpr std::array<const char*, 12> kCacheFolders = {
    "card", "card_name", "equipment", "icon", "skill", "stage", "stage_bg", "talent", "items", "weapon", "zhenfa",
    "temp"};

// On the given files and caches folder (tests).
void prepareFirstStart(const UserManFiles& files, const std::filesystem::path& caches);
// On the shared UserMan's files and the caches folder of the data root.
void prepareFirstStart();
