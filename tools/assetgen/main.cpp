// kwomb-assetgen: generates what the application package carries besides the
// hand-written resources. One command per kind of output:
//
//   kwomb-assetgen database --settings <settings.json> --sql <folder> --out <file.db> [--art <manifest.json>]
//       builds an encrypted database from the folder's SQL files, with the key
//       string of the settings file as passphrase; with an art manifest, the
//       "<x>_md5" columns get the MD5 of the placeholder of their "<x>_img".
//
//   kwomb-assetgen art --manifest <manifest.json> --out <folder>
//       writes the placeholder image of every manifest entry into the folder,
//       under the name the content server serves ("card/i_1-hd.png").
//
//   kwomb-assetgen sheets --manifest <sheets.json> --out <folder>
//       writes the placeholder sprite sheets (property list and image), animation
//       lists, character maps, bitmap fonts and plain images of a sheet manifest
//       into the folder.
//   kwomb-assetgen extras --out <folder>
//       writes the placeholder particle pictures and file and the demo tile
//       map with its tileset into the folder.
//   kwomb-assetgen stages --scan <folder> --out <folder>
//       writes the archive "stage_bg/<leaf>.zip" of every stage background
//       that the .sql and .json files under the scanned folder name into the
//       output folder (StageGenerator.h).
//   kwomb-assetgen sound --manifest <manifest.json> --out <folder>
//       writes every sound file of the manifest into the folder, as an MP3
//       tone of its own pitch.
//
// Exit status 0 on success; 1 with a message on stderr otherwise; 2 for a
// wrong command line. Nothing it prints holds the key.

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/assetgen/ArtManifest.h"
#include "tools/assetgen/DatabaseBuilder.h"
#include "tools/assetgen/ExtrasGenerator.h"
#include "tools/assetgen/SheetGenerator.h"
#include "tools/assetgen/SheetManifest.h"
#include "tools/assetgen/SoundWriter.h"
#include "tools/assetgen/StageGenerator.h"

namespace {

constexpr const char* kUsage =
    "usage: kwomb-assetgen database --settings <settings.json> --sql <folder> --out <file.db> [--art <manifest.json>]\n"
    "       kwomb-assetgen art --manifest <manifest.json> --out <folder>\n"
    "       kwomb-assetgen sheets --manifest <sheets.json> --out <folder>\n"
    "       kwomb-assetgen stages --scan <folder> --out <folder>\n"
    "       kwomb-assetgen sound --manifest <manifest.json> --out <folder>\n"
    "       kwomb-assetgen extras --out <folder>\n";

// "--name value" pairs after the command; false when one lacks its value or repeats.
bool readOptions(int argc, char** argv, int first, std::map<std::string, std::string>& options) {
    for (int i = first; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name.substr(0, 2) != "--" || i + 1 >= argc) return false;
        if (!options.emplace(std::string(name.substr(2)), argv[i + 1]).second) return false;
    }
    return true;
}

// Exactly "--<input> <value> --out <folder>" after the command.
bool readInputAndOut(int argc, char** argv, const char* input, std::map<std::string, std::string>& options) {
    return readOptions(argc, argv, 2, options) && options.size() == 2 && options.count(input) && options.count("out");
}

int databaseCommand(int argc, char** argv) {
    std::map<std::string, std::string> options;
    if (!readOptions(argc, argv, 2, options) || options.size() != 3 + options.count("art") ||
        !options.count("settings") || !options.count("sql") || !options.count("out")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string key, error;
    std::map<std::string, std::string> checksums;
    if (options.count("art")) {
        const std::optional<assetgen::ArtManifest> manifest = assetgen::ArtManifest::load(options["art"], &error);
        if (!manifest) {
            std::fprintf(stderr, "kwomb-assetgen: %s\n", error.c_str());
            return 1;
        }
        checksums = assetgen::artChecksums(*manifest);
    }
    if (!assetgen::readKeyFromSettings(options["settings"], key, &error) ||
        !assetgen::buildDatabase(options["sql"], options["out"], key, &error,
                                 options.count("art") ? &checksums : nullptr)) {
        std::fprintf(stderr, "kwomb-assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The art, sheets and sound commands: "--manifest <file> --out <folder>"; loads the
// manifest and writes what it lists into the folder.
template <typename Manifest>
int writeCommand(int argc, char** argv,
                 bool (*write)(const Manifest&, const std::filesystem::path&, std::string*)) {
    std::map<std::string, std::string> options;
    if (!readInputAndOut(argc, argv, "manifest", options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    const std::optional<Manifest> manifest = Manifest::load(options["manifest"], &error);
    if (!manifest || !write(*manifest, options["out"], &error)) {
        std::fprintf(stderr, "kwomb-assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "database") return databaseCommand(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "art") {
        return writeCommand<assetgen::ArtManifest>(argc, argv, assetgen::writeArt);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "sheets") {
        return writeCommand<assetgen::SheetManifest>(argc, argv, assetgen::writeSheets);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "sound") {
        return writeCommand<assetgen::SoundManifest>(argc, argv, assetgen::writeSounds);
    }
    if (argc >= 2 && std::string_view(argv[1]) == "stages") {
        std::map<std::string, std::string> options;
        if (!readInputAndOut(argc, argv, "scan", options)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        std::string error;
        if (!assetgen::writeStageArchives(options["scan"], options["out"], &error)) {
            std::fprintf(stderr, "kwomb-assetgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::string_view(argv[1]) == "extras" && std::string_view(argv[2]) == "--out") {
        std::string error;
        if (!assetgen::writeExtras(argv[3], &error)) {
            std::fprintf(stderr, "kwomb-assetgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
