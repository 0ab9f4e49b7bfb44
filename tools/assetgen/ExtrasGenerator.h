#pragma once
// The placeholder files of the engine's particles and tile maps, written
// into the package root: the particle pictures "fire.png" and "petal.png"
// that the ready-made effects look up, a particle file "Sparkle.plist" that
// carries its picture inline (base64 of a gzip stream of a PNG), and a small
// orthogonal tile map "DemoMap.tmx" with its tileset in a file of its own
// ("DemoTiles.tsx", image "DemoTiles.png" with a margin and spacing), one
// layer gzip- and one zlib-compressed.

#include <filesystem>
#include <string>

namespace assetgen {

bool writeExtras(const std::filesystem::path& folder, std::string* error);

}  // namespace assetgen
