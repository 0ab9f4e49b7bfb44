#pragma once
// The game's sound files: every file the sound control names, as a short tone
// of its own pitch, encoded as a real MP3 file (LAME through libsndfile), so
// the client loads and plays exactly the files the game expects. One JSON
// file lists them:
//
//   {"sounds": [{"file": "01.BGM.mp3", "hz": 233.08, "seconds": 2.0}, ...]}
//
// Files are named by a two-digit number, a point, a name and ".mp3". The same
// manifest gives the same bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct SoundEntry {
    std::string file;
    double hz = 0.0;
    double seconds = 0.0;
};

struct SoundManifest {
    std::vector<SoundEntry> sounds;  // in file order, names unique

    // Nothing (and *error says why) when the text is not a manifest: not JSON,
    // no sounds, a name that is not "NN.Name.mp3", a pitch outside 20 Hz to
    // 16 kHz, a length outside 0 to 30 s, or a name given twice.
    static std::optional<SoundManifest> parse(const std::string& text, std::string* error);
    static std::optional<SoundManifest> load(const std::filesystem::path& file, std::string* error);
};

inline constexpr int kSoundRate = 44100;

// Whether `name` is a sound file name of the game: "01.BGM.mp3".
bool isSoundFileName(const std::string& name);

// The tone of an entry: 16-bit mono samples at kSoundRate, at half of full
// scale, eased in and out over 5 ms so that it starts and ends without a click.
std::vector<std::int16_t> toneSamples(const SoundEntry& entry);

// The MP3 bytes of an entry; empty when encoding fails.
std::vector<std::uint8_t> encodeMP3(const std::vector<std::int16_t>& samples, int rate);

// Writes every entry's file into `folder`; files that already hold the same
// bytes are left alone. False (and *error) on the first failure.
bool writeSounds(const SoundManifest& manifest, const std::filesystem::path& folder, std::string* error);

}  // namespace assetgen
