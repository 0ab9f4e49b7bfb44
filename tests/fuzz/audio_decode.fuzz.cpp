// Fuzz target: the sound file readers must refuse any bad file without
// crashing, never give more PCM than the limit, and the music channel's piece
// by piece decoding (with its seeks back to the start) must hold up too.

#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RVAudioFile.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

// A short tone written by libsndfile in the given format, as bytes.
FuzzSeed soundFile(int format, int channels) {
    std::string path = (std::filesystem::temp_directory_path() / "zt-fuzz-seed-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) return {};
    close(fd);
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = format;
    if (SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info)) {
        std::vector<std::int16_t> samples(std::size_t(2000 * channels));
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(8000 * std::sin(0.05 * double(i)));
        sf_writef_short(file, samples.data(), 2000);
        sf_close(file);
    }
    std::ifstream in(path, std::ios::binary);
    FuzzSeed bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace

// WAV files of 8 and 16 bits, a stereo one, and MP3 files.
std::vector<FuzzSeed> fuzzSeeds() {
    return {soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1), soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1),
            soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2), soundFile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1),
            soundFile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static volatile std::uint32_t sink;
    for (const bool wav : {true, false}) {
        std::unique_ptr<RVAudioDecoder> decoder = RVAudioDecoder::openMemory(data, size);
        if (!decoder) return 0;
        const std::optional<RVAudioData> pcm = wav ? rvReadWAV(*decoder) : rvReadConverted(*decoder);
        if (!pcm) continue;
        if (pcm->data.size() > kRVMaxDecodedBytes) __builtin_trap();
        for (const std::uint8_t byte : pcm->data) sink = sink + byte;
    }
    // The music channel's way: pieces of a few frames, then back to the start.
    std::unique_ptr<RVAudioDecoder> decoder = RVAudioDecoder::openMemory(data, size);
    if (!decoder || decoder->channels() > 2) return 0;
    std::vector<std::int16_t> piece(std::size_t(512 * decoder->channels()));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 64 && decoder->readFrames16(piece.data(), 512) > 0; ++i) sink = sink + std::uint16_t(piece[0]);
        decoder->seekToFrame(0);
    }
    return 0;
}
