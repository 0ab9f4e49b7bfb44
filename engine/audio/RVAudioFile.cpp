/*
 * Decodes audio through libsndfile, from a path or from bytes in memory, into PCM for OpenAL
 * buffers. Both ways of opening end in readInfo, which caches the stream's properties and decides
 * whether the decoder is handed out at all. The two readers check those cached values before they
 * allocate, then pull the samples from the decoder's current position, so they expect one that has
 * not been read from yet. rvReadAudioFile joins the steps: open, choose a reader by the path,
 * read, and close as the decoder goes out of scope.
 */
#include "engine/audio/RVAudioFile.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/text/AsciiText.h"

namespace {

// The header holds the handle as void*, which spares its users the libsndfile include; the cast
// back is made here.
SNDFILE* asFile(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

// Bytes in memory as a seekable file for libsndfile.
struct RVAudioDecoder::Memory {
    // The bytes are borrowed, not copied. The functions below keep position between 0 and size.
    const std::uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;

    static sf_count_t length(void* self) { return static_cast<Memory*>(self)->size; }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        auto* m = static_cast<Memory*>(self);
        sf_count_t base = 0;
        if (whence == SEEK_CUR) base = m->position;
        // SEEK_SET leaves base at 0. With 100 bytes, SEEK_END and -10 lands on 90, while +1 is
        // refused; the end itself is a valid position.
        if (whence == SEEK_END) base = m->size;
        // Offsets that would leave the bytes are refused, never followed.
        if (offset < -base || offset > m->size - base) return -1;
        m->position = base + offset;
        return m->position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* self) {
        auto* m = static_cast<Memory*>(self);
        // Near the end the read is cut short: at position 90 of 100, a request for 20 gives 10. A
        // negative count gives 0.
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, m->size - m->position);
        if (n > 0) std::memcpy(out, m->data + m->position, std::size_t(n));
        m->position += n;
        return n;
    }
    // The callback table has a slot for writing, but the stream is only opened for reading.
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return static_cast<Memory*>(self)->position; }
};

std::unique_ptr<RVAudioDecoder> RVAudioDecoder::openFile(const std::string& path) {
    // The constructor is private, so std::make_unique cannot be used here. On a failed return the
    // destructor closes whatever was opened.
    std::unique_ptr<RVAudioDecoder> decoder(new RVAudioDecoder());
    SF_INFO info{};
    decoder->file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (!decoder->file_ || !decoder->readInfo()) return nullptr;
    return decoder;
}

std::unique_ptr<RVAudioDecoder> RVAudioDecoder::openMemory(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<RVAudioDecoder> decoder(new RVAudioDecoder());
    // Memory must be filled in before the open, since libsndfile calls back into it while parsing
    // the header. It lives on the heap, so the address handed over stays valid for the decoder's
    // life.
    decoder->memory_ = std::make_unique<Memory>();
    decoder->memory_->data = data;
    decoder->memory_->size = sf_count_t(size);
    // One table serves every decoder, because the state of each travels through the user-data
    // pointer.
    static SF_VIRTUAL_IO io = {&Memory::length, &Memory::seek, &Memory::read, &Memory::write, &Memory::tell};
    SF_INFO info{};
    decoder->file_ = sf_open_virtual(&io, SFM_READ, &info, decoder->memory_.get());
    if (!decoder->file_ || !decoder->readInfo()) return nullptr;
    return decoder;
}

RVAudioDecoder::~RVAudioDecoder() {
    // Closing happens in the destructor's body, before memory_ is destroyed, so the callbacks
    // still have their data if closing uses them.
    if (file_) sf_close(asFile(file_));
}

// Needs an open handle and asks it for the properties, so both openers share one path. Zero frames
// are accepted as an empty sound; zero channels or a zero rate are not.
bool RVAudioDecoder::readInfo() {
    SF_INFO info{};
    sf_command(asFile(file_), SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    format_ = info.format;
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
    return channels_ > 0 && sampleRate_ > 0 && frames_ >= 0;
}

// format_ packs three values into one integer, and these masks separate them.
int RVAudioDecoder::container() const { return format_ & SF_FORMAT_TYPEMASK; }
int RVAudioDecoder::encoding() const { return format_ & SF_FORMAT_SUBMASK; }
int RVAudioDecoder::byteOrder() const { return format_ & SF_FORMAT_ENDMASK; }

// count is in frames, so out must hold count * channels() samples. The error state is checked as
// well because a short count alone could also mean the end of the file.
std::int64_t RVAudioDecoder::readFrames16(std::int16_t* out, std::int64_t count) {
    const sf_count_t n = sf_readf_short(asFile(file_), out, count);
    if (sf_error(asFile(file_)) != SF_ERR_NO_ERROR) return -1;
    return n;
}

std::int64_t RVAudioDecoder::readRaw(void* out, std::int64_t bytes) {
    const sf_count_t n = sf_read_raw(asFile(file_), out, bytes);
    if (sf_error(asFile(file_)) != SF_ERR_NO_ERROR) return -1;
    return n;
}

// sf_seek answers the new position or -1, so the comparison covers failure too.
bool RVAudioDecoder::seekToFrame(std::int64_t frame) { return sf_seek(asFile(file_), frame, SEEK_SET) == frame; }

std::optional<RVAudioData> rvReadWAV(RVAudioDecoder& decoder) {
    const int container = decoder.container();
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) return std::nullopt;
    // Only an explicit big-endian mark is refused; a file that reports its container's default
    // order passes.
    if (decoder.byteOrder() == SF_ENDIAN_BIG) return std::nullopt;
    // Stays 0 for every other encoding, such as 24-bit or float, which is refused below.
    int bytesPerSample = 0;
    if (decoder.encoding() == SF_FORMAT_PCM_U8) bytesPerSample = 1;
    if (decoder.encoding() == SF_FORMAT_PCM_16) bytesPerSample = 2;
    const int channels = decoder.channels();
    if (bytesPerSample == 0 || channels < 1 || channels > 2) return std::nullopt;

    const std::int64_t frameBytes = std::int64_t(bytesPerSample) * channels;
    // Dividing the limit avoids overflow from multiplying a huge frame count taken from a header.
    // For 16-bit stereo the limit is 115,200,000 / 4 = 28,800,000 frames.
    if (decoder.frames() > std::int64_t(kRVMaxDecodedBytes) / frameBytes) return std::nullopt;
    const std::int64_t size = decoder.frames() * frameBytes;
    RVAudioData result;
    result.data.resize(std::size_t(size));
    // A short read refuses the whole file here, whereas rvReadConverted keeps what it got. An
    // empty file skips the read and gives empty data with a valid format.
    if (size > 0 && decoder.readRaw(result.data.data(), size) != size) return std::nullopt;
    if (channels == 1) {
        result.format = bytesPerSample == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    } else {
        result.format = bytesPerSample == 1 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }
    result.frequency = decoder.sampleRate();
    return result;
}

std::optional<RVAudioData> rvReadConverted(RVAudioDecoder& decoder) {
    const int channels = decoder.channels();
    if (channels < 1 || channels > 2) return std::nullopt;
    // The output has two bytes per sample whatever the source's width, so 8-bit input doubles in
    // size.
    const std::int64_t frameBytes = 2 * channels;
    if (decoder.frames() > std::int64_t(kRVMaxDecodedBytes) / frameBytes) return std::nullopt;
    RVAudioData result;
    result.data.assign(std::size_t(decoder.frames() * frameBytes), 0);
    const std::int64_t read =
        decoder.readFrames16(reinterpret_cast<std::int16_t*>(result.data.data()), decoder.frames());
    if (read < 0) return std::nullopt;
    // A header that promised more frames than the file holds: keep what is there.
    result.data.resize(std::size_t(read * frameBytes));
    result.format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    result.frequency = decoder.sampleRate();
    return result;
}

// Only the last extension counts: "a.WAV" gives true, "a.wav.mp3" false.
bool rvIsWAVPath(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.empty()) return true;
    return platform::asciiLower(extension) == ".wav";
}

std::optional<RVAudioData> rvReadAudioFile(const std::string& path) {
    const std::unique_ptr<RVAudioDecoder> decoder = RVAudioDecoder::openFile(path);
    if (!decoder) return std::nullopt;
    // The name decides, not the content: an MP3 file named ".wav" goes to rvReadWAV, which refuses
    // its container.
    return rvIsWAVPath(path) ? rvReadWAV(*decoder) : rvReadConverted(*decoder);
}
