#pragma once
// Generates the stage background archives that the content server serves:
// "stage_bg/<leaf>.zip" for every background that the fixtures name, holding
// at its top level the sheet "<leaf>_SceneSheet.plist" and the texture it
// names, "<leaf>_SceneSheet-hd.pvr.ztz" (an RGBA8888 PVR file, version 2, in
// a ZTZ container).
//
// A background is 640 pixels wide, 960 high in all: a leaf ending in an even
// digit (or in no digit) has an upper part "<leaf>_01" of 512 rows and a lower
// part "<leaf>_02" of 448; one ending in an odd digit has the upper part alone,
// 960 rows high. Each part is a placeholder picture (SheetGenerator) of a
// colour from its name, labelled with it.
//
// Output is deterministic: the same names give the same bytes.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// Every "stage_bg/<leaf>" (leaf: letters, digits, "_", "-") in the .sql and
// .json files under `folder`, and the game's default "stage_bg/n000"; sorted,
// each once.
std::vector<std::string> stageBackgroundNames(const std::filesystem::path& folder);

// The archive of one background name, made in the file `scratch` (removed
// again); nothing (and *error) when it cannot be made.
std::optional<std::string> stageArchive(const std::string& name, const std::filesystem::path& scratch,
                                        std::string* error);

// Writes the archive of every name of stageBackgroundNames(scan) under `out`
// ("<out>/stage_bg/<leaf>.zip"). False (and *error) on the first failure.
bool writeStageArchives(const std::filesystem::path& scan, const std::filesystem::path& out, std::string* error);

}  // namespace assetgen
