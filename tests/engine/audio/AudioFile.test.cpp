// Reading sound files for buffers: which reader a file goes to, what each
// accepts, and that broken files give nothing rather than a crash.

#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/RVAudioFile.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace audiotest;

namespace {

// Reads the whole file in binary mode into memory. A path that cannot be opened gives an empty
// vector rather than an error, so a failed write would show up later as a decode failure.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioFile, TheExtensionChoosesTheReader) {
    TempFolder folder;
    // An 8-bit file: the WAV reader hands it over as 8 bits, the converting reader as 16.
    const std::string wav = writeSound(folder.at("tone.wav"), tone(441, 440.0), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    struct Case {
        const char* name;
        ALenum format;
    };
    // Each case is a copy of the same 8-bit WAV, so only the name can make the results differ. The
    // WAV reader takes .wav in upper or lower case and a name without an extension; the other
    // extensions here go to the converting reader, although the bytes inside are still WAV.
    for (const Case c : {Case{"a.wav", AL_FORMAT_MONO8}, Case{"b.WaV", AL_FORMAT_MONO8}, Case{"c.WAV", AL_FORMAT_MONO8},
                         Case{"noextension", AL_FORMAT_MONO8}, Case{"d.mp3", AL_FORMAT_MONO16},
                         Case{"e.caf", AL_FORMAT_MONO16}, Case{"f.MP3", AL_FORMAT_MONO16}}) {
        std::filesystem::copy_file(wav, folder.at(c.name));
        const std::optional<RVAudioData> pcm = rvReadAudioFile(folder.at(c.name));
        ASSERT_TRUE(pcm) << c.name;
        EXPECT_EQ(pcm->format, c.format) << c.name;
        EXPECT_EQ(pcm->frequency, kRate);
        // One second channel would double these figures: 441 mono samples are 441 bytes at 8 bits
        // and 882 at 16.
        EXPECT_EQ(pcm->data.size(), c.format == AL_FORMAT_MONO8 ? 441u : 882u) << c.name;
    }
    EXPECT_FALSE(rvReadAudioFile(folder.at("missing.wav")));
}

TEST(AudioFile, TheWAVReaderHandsOverLittleEndianPCMOfOneOrTwoChannelsAsItStands) {
    TempFolder folder;
    const std::vector<std::int16_t> mono = tone(1000, 440.0);
    std::vector<std::int16_t> stereo;
    // Interleaves the tone with its negative, so 1000 mono samples become 2000. Because left and
    // right differ, swapped or merged channels would fail the byte comparison below.
    for (const std::int16_t s : mono) stereo.insert(stereo.end(), {s, std::int16_t(-s)});

    struct Case {
        const char* name;
        int channels;
        int format;
        // An empty value means that the reader must refuse the file.
        std::optional<ALenum> expected;
    };
    const Case cases[] = {
        {"u8.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, AL_FORMAT_MONO8},
        {"s16.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, AL_FORMAT_MONO16},
        {"u8stereo.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, AL_FORMAT_STEREO8},
        {"s16stereo.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, AL_FORMAT_STEREO16},
        {"extensible.wav", 2, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, AL_FORMAT_STEREO16},
        {"s24.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24, std::nullopt},
        {"float.wav", 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::nullopt},
        {"bigendian.wav", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, std::nullopt},
        {"aiff.wav", 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, std::nullopt},
        {"threechannels.wav", 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> samples;
        // Repeats each sample once per channel, so the three-channel file gets 3000 samples in
        // 1000 frames. The two-channel cases then take the opposed pair built above instead.
        for (const std::int16_t s : mono) samples.insert(samples.end(), std::size_t(c.channels), s);
        if (c.channels == 2) samples = stereo;
        writeSound(folder.at(c.name), samples, c.channels, c.format);
        const std::optional<RVAudioData> pcm = rvReadAudioFile(folder.at(c.name));
        ASSERT_EQ(pcm.has_value(), c.expected.has_value()) << c.name;
        // The assertion above has already matched result and expectation, so an empty result here
        // is an expected refusal, and going on would dereference an empty expectation.
        if (!pcm) continue;
        EXPECT_EQ(pcm->format, *c.expected) << c.name;
        if (*c.expected == AL_FORMAT_MONO16 || *c.expected == AL_FORMAT_STEREO16) {
            ASSERT_EQ(pcm->data.size(), samples.size() * 2) << c.name;
            // Sixteen-bit PCM must come through unchanged, byte for byte. Comparing memory
            // directly relies on the host being little-endian, like the file.
            EXPECT_EQ(std::memcmp(pcm->data.data(), samples.data(), pcm->data.size()), 0) << c.name;
        } else {
            ASSERT_EQ(pcm->data.size(), samples.size()) << c.name;
            // This relies on the tone starting at a zero sample, which is the midpoint of the
            // unsigned range.
            EXPECT_EQ(pcm->data[0], 0x80) << "8-bit samples are unsigned, silence is 128";
        }
    }
}

TEST(AudioFile, TheConvertingReaderDecodesMP3ToSixteenBitsFrameForFrame) {
    TempFolder folder;
    const std::vector<std::int16_t> samples = tone(22050, 440.0);
    writeSound(folder.at("tone.mp3"), samples, 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    const std::optional<RVAudioData> pcm = rvReadAudioFile(folder.at("tone.mp3"));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->format, AL_FORMAT_MONO16);
    EXPECT_EQ(pcm->frequency, kRate);
    // 22050 samples at two bytes each make 44100 bytes; padding left in by the codec would make
    // the data longer and shift the comparison below.
    ASSERT_EQ(pcm->data.size(), samples.size() * 2) << "no encoder padding is left in";
    // Lossy, but the same tone: within a few percent of full scale, sample by sample.
    const auto* decoded = reinterpret_cast<const std::int16_t*>(pcm->data.data());
    // Leaves out 2000 samples at either end, and the step of 97 visits different phases of the
    // wave. The tolerance of 1200 is about 3.7 percent of 32767.
    for (std::size_t i = 2000; i < samples.size() - 2000; i += 97) {
        EXPECT_NEAR(decoded[i], samples[i], 1200) << i;
    }

    // 300 zero samples over three channels are 100 frames. The copy named .caf sends the same
    // bytes to the converting reader, whose channel limit is the one under test.
    writeSound(folder.at("three.wav"), std::vector<std::int16_t>(300, 0), 3);
    std::filesystem::copy_file(folder.at("three.wav"), folder.at("three.caf"));
    EXPECT_FALSE(rvReadAudioFile(folder.at("three.caf"))) << "more than two channels";
}

TEST(AudioFile, BrokenFilesGiveNothing) {
    TempFolder folder;
    const std::vector<std::uint8_t> wav =
        bytesOf(writeSound(folder.at("good.wav"), tone(4410, 440.0), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::vector<std::uint8_t> mp3 =
        bytesOf(writeSound(folder.at("good.mp3"), tone(4410, 440.0), 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    // Calls a reader directly on bytes in memory, with no file name to choose it. The bytes are a
    // by-value parameter and so outlive the decoder that reads them. A refusal on opening and one
    // on reading both come back as an empty optional.
    const auto read = [](std::vector<std::uint8_t> bytes, bool wavReader) {
        const std::unique_ptr<RVAudioDecoder> decoder = RVAudioDecoder::openMemory(bytes.data(), bytes.size());
        if (!decoder) return std::optional<RVAudioData>();
        return wavReader ? rvReadWAV(*decoder) : rvReadConverted(*decoder);
    };
    // The intact files must read first, so that the refusals below can be put down to the damage.
    EXPECT_TRUE(read(wav, true));
    EXPECT_TRUE(read(mp3, false));
    EXPECT_FALSE(read({}, true));
    EXPECT_FALSE(read(std::vector<std::uint8_t>(wav.begin(), wav.begin() + 30), true)) << "cut inside the header";
    EXPECT_FALSE(read(std::vector<std::uint8_t>(100, 0xFF), false));
    // Cut inside the samples: what is there, or nothing; never more than the file holds.
    const std::optional<RVAudioData> cut = read(std::vector<std::uint8_t>(wav.begin(), wav.begin() + 1000), true);
    // Both outcomes pass. The header still declares 4410 samples, or 8820 bytes, so a size taken
    // from it without regard to the 1000 bytes present would break the bound.
    if (cut) {
        EXPECT_LE(cut->data.size(), 1000u);
    }
}

}  // namespace
