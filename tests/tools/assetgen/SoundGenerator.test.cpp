// The game's sound files: the generator writes each manifest entry as a real
// MP3 file holding a tone of the entry's pitch and length, the same bytes every
// time, refuses bad manifests before writing anything, and the package carries
// every file of the repository's manifest.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/RVAudioFile.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/assetgen/AssetgenTools.h"

using namespace assetgentest;

namespace {

// Runs the generator's sound command through the shell, so both paths are quoted. The Outcome
// carries the exit status and the printed text, which the tests below compare.
Outcome generateSounds(const std::string& manifest, const std::string& out) {
    return runCommand(shellQuoted(ZT_ASSETGEN_PATH) + " sound --manifest " + shellQuoted(manifest) + " --out " +
                      shellQuoted(out));
}

// The zero defaults double as the failure result: a file that does not open or decode reports 0
// frames and 0 Hz, which no test here expects.
struct Heard {
    std::int64_t frames = 0;
    int rate = 0;
    double hz = 0.0;  // from the zero crossings
    bool mpeg = false;
};

// Decodes a sound file as the client does and measures its pitch.
Heard listen(const std::string& path) {
    Heard heard;
    const std::unique_ptr<RVAudioDecoder> decoder = RVAudioDecoder::openFile(path);
    if (!decoder) return heard;
    heard.mpeg = decoder->container() == SF_FORMAT_MPEG;
    const std::optional<RVAudioData> pcm = rvReadConverted(*decoder);
    // The container is already noted by now, so mpeg can be true while the measurements stay 0.
    if (!pcm) return heard;
    // Two bytes per 16-bit sample, counted as one channel: 132300 bytes give 66150 frames.
    heard.frames = std::int64_t(pcm->data.size() / 2);
    heard.rate = pcm->frequency;
    heard.hz = audiotest::pitchOf(reinterpret_cast<const std::int16_t*>(pcm->data.data()), pcm->data.size() / 2);
    return heard;
}

TEST(SoundGenerator, WritesEachEntryAsAnMP3ToneOfItsPitchAndLengthTheSameEveryTime) {
    TempFolder tmp;
    writeText(tmp.at("manifest.json"), R"({"sounds": [
        {"file": "01.BGM.mp3", "hz": 300, "seconds": 1.5},
        {"file": "04.ButtonClick.mp3", "hz": 1200, "seconds": 0.25}]})");
    const Outcome first = generateSounds(tmp.at("manifest.json"), tmp.at("a"));
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "");
    // Same manifest, second folder: b exists only to be compared byte for byte with a.
    ASSERT_EQ(generateSounds(tmp.at("manifest.json"), tmp.at("b")).status, 0);

    struct Case {
        const char* file;
        double hz;
        std::int64_t frames;
    };
    // Frames are seconds times 44100: 1.5 s gives 66150 and 0.25 s gives 11025. Neither is a
    // multiple of the 1152 samples in an MP3 frame, so the exact match below also requires that
    // encoder padding does not show in the decoded length.
    for (const Case c : {Case{"01.BGM.mp3", 300.0, 66150}, Case{"04.ButtonClick.mp3", 1200.0, 11025}}) {
        const std::string bytes = readBytes(tmp.at(std::string("a/") + c.file));
        EXPECT_EQ(bytes, readBytes(tmp.at(std::string("b/") + c.file))) << "the same manifest gives the same bytes";
        const Heard heard = listen(tmp.at(std::string("a/") + c.file));
        EXPECT_TRUE(heard.mpeg) << c.file << " is an MPEG audio stream";
        EXPECT_EQ(heard.rate, 44100);
        EXPECT_EQ(heard.frames, c.frames) << c.file;
        // Two percent either way: 294 to 306 Hz for the 300 Hz tone.
        EXPECT_NEAR(heard.hz, c.hz, c.hz * 0.02) << c.file;
    }
    // Taken before the third run, which writes to folder a again; a rewrite with equal bytes would
    // still change the time.
    const auto before = std::filesystem::last_write_time(tmp.at("a/01.BGM.mp3"));
    ASSERT_EQ(generateSounds(tmp.at("manifest.json"), tmp.at("a")).status, 0);
    EXPECT_EQ(std::filesystem::last_write_time(tmp.at("a/01.BGM.mp3")), before) << "unchanged files are left alone";
}

TEST(SoundGenerator, RefusesBadManifestsBeforeWritingAnything) {
    // Each text is wrong in one way. "01.../x.mp3" has the number and the extension, so only its
    // slash sets it apart, and the last one names the same file twice with different pitches.
    const char* const manifests[] = {
        "not json",
        R"({"sounds": []})",
        R"({"sounds": [{"file": "01.BGM.mp3", "hz": 300}]})",
        R"({"sounds": [{"file": "BGM.mp3", "hz": 300, "seconds": 1}]})",
        R"({"sounds": [{"file": "01.BGM.wav", "hz": 300, "seconds": 1}]})",
        R"({"sounds": [{"file": "01.../x.mp3", "hz": 300, "seconds": 1}]})",
        R"({"sounds": [{"file": "01.BGM.mp3", "hz": 5, "seconds": 1}]})",
        R"({"sounds": [{"file": "01.BGM.mp3", "hz": 300, "seconds": 600}]})",
        R"({"sounds": [{"file": "01.BGM.mp3", "hz": 300, "seconds": 1}, {"file": "01.BGM.mp3", "hz": 400, "seconds": 1}]})",
    };
    for (const char* text : manifests) {
        // A new folder for each manifest, so output left by one case cannot affect the next.
        TempFolder tmp;
        writeText(tmp.at("manifest.json"), text);
        const Outcome refused = generateSounds(tmp.at("manifest.json"), tmp.at("out"));
        EXPECT_EQ(refused.status, 1) << text;
        EXPECT_NE(refused.output.find("kwomb-assetgen: "), std::string::npos) << refused.output;
        // Even an empty output folder fails this. In the duplicate case the first entry is valid
        // by itself, so the whole list has to be checked before anything is created.
        EXPECT_FALSE(std::filesystem::exists(tmp.at("out"))) << text;
    }
    // An option without its value is a usage error, status 2, as opposed to 1 for a manifest that
    // is refused.
    EXPECT_EQ(runCommand(shellQuoted(ZT_ASSETGEN_PATH) + " sound --manifest").status, 2);
}

TEST(SoundGenerator, ThePackageCarriesEverySoundOfTheManifestEachOfItsOwnPitch) {
    std::ifstream in(ZT_SOUND_MANIFEST);
    const nlohmann::json manifest = nlohmann::json::parse(in);
    // Adding or removing a sound means changing this count and the one at the end of the test.
    ASSERT_EQ(manifest["sounds"].size(), 55u);
    std::set<double> pitches;
    for (const nlohmann::json& sound : manifest["sounds"]) {
        const std::string file = std::string(ZT_RESOURCES_DIR) + "/" + sound["file"].get<std::string>();
        const Heard heard = listen(file);
        // Rounded, because the product of a decimal length can land just below a whole number. A
        // file absent from the package fails here with 0 frames.
        EXPECT_EQ(heard.frames, std::lround(sound["seconds"].get<double>() * 44100)) << file;
        EXPECT_NEAR(heard.hz, sound["hz"].get<double>(), sound["hz"].get<double>() * 0.02) << file;
        pitches.insert(sound["hz"].get<double>());
    }
    // The set drops repeats, so two entries sharing a pitch would leave 54.
    EXPECT_EQ(pitches.size(), 55u) << "every sound can be told apart by its pitch";
}

}  // namespace
