#pragma once
// Reading audio files into PCM for OpenAL buffers, and decoding them piece by
// piece for the music channel. Every container and codec libsndfile knows is
// read (WAV, CAF, AIFF and the game's MP3 files among them).
//
// Two readers fill buffers, and a chooser picks one by the file's extension:
// - the WAV reader hands over the file's samples as they stand: linear PCM,
//   little-endian, 8 bits (unsigned) or 16 bits, one or two channels; any
//   other WAV file gives nothing;
// - the converting reader decodes any file of one or two channels to 16-bit
//   signed native-endian samples.
// A file whose extension is "wav" in any mix of cases, or that has no
// extension, goes to the WAV reader; every other file to the converting reader.
//
// Lengths are checked before anything is allocated: a file that claims more
// than kRVMaxDecodedBytes of PCM is refused, whatever its header says.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// PCM for one OpenAL buffer.
struct RVAudioData {
    std::vector<std::uint8_t> data;
    int format = 0;     // AL_FORMAT_MONO8, MONO16, STEREO8 or STEREO16
    int frequency = 0;  // Hz
};

// The most PCM one file may give: ten minutes of 16-bit stereo at 48 kHz.
inline constexpr std::size_t kRVMaxDecodedBytes = std::size_t(10) * 60 * 48000 * 4;

// An open audio file (or file held in memory) being decoded. Not thread-safe:
// one user at a time.
class RVAudioDecoder {
public:
    // Null when the file cannot be opened or is not audio.
    static std::unique_ptr<RVAudioDecoder> openFile(const std::string& path);
    // The bytes are read in place and must outlive the decoder.
    static std::unique_ptr<RVAudioDecoder> openMemory(const std::uint8_t* data, std::size_t size);
    ~RVAudioDecoder();
    RVAudioDecoder(const RVAudioDecoder&) = delete;
    RVAudioDecoder& operator=(const RVAudioDecoder&) = delete;

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Frames in the file as its header tells (an estimate for some MP3 files).
    std::int64_t frames() const { return frames_; }
    // libsndfile's container, encoding and byte order of the file.
    int container() const;
    int encoding() const;
    int byteOrder() const;

    // Reads up to `count` frames as 16-bit samples (channels interleaved).
    // Answers the frames read: fewer at the end of the file, 0 after it, -1 on
    // a decoding error.
    std::int64_t readFrames16(std::int16_t* out, std::int64_t count);
    // Reads `bytes` bytes of the file's samples as they stand; -1 on error.
    std::int64_t readRaw(void* out, std::int64_t bytes);
    // Back to the first frame; false when the file cannot seek.
    bool seekToFrame(std::int64_t frame);

private:
    struct Memory;
    RVAudioDecoder() = default;
    bool readInfo();

    void* file_ = nullptr;  // SNDFILE
    std::unique_ptr<Memory> memory_;
    int format_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::int64_t frames_ = 0;
};

// The two readers, on an open decoder at its first frame.
std::optional<RVAudioData> rvReadWAV(RVAudioDecoder& decoder);
std::optional<RVAudioData> rvReadConverted(RVAudioDecoder& decoder);

// Whether the chooser sends the path to the WAV reader.
bool rvIsWAVPath(const std::string& path);
// The chooser: the file read by the reader its extension names; nothing when
// it cannot be opened or that reader refuses it.
std::optional<RVAudioData> rvReadAudioFile(const std::string& path);
