/*
 * Reads a JSON list of sounds and writes one MP3 file for each, holding a plain sine tone of the
 * given pitch and length. The manifest is checked as a whole before it is returned, so writeSounds
 * works on valid entries. For each entry it makes the samples, has libsndfile encode them into
 * memory and hands the bytes to writeFileIfChanged. An empty byte vector is the sign of a failed
 * encoding on that path.
 */
#include "tools/assetgen/SoundWriter.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "tools/assetgen/ArtManifest.h"
#include "tools/assetgen/GeneratorFiles.h"

namespace assetgen {

namespace {


// A growing file in memory for libsndfile's writer (which seeks back to
// finish its header).
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // May lie beyond the end after a seek; read and write both have to allow for that.
    sf_count_t position = 0;

    static sf_count_t length(void* self) { return sf_count_t(static_cast<MemoryFile*>(self)->bytes.size()); }
    // SEEK_SET keeps the base at 0. A target before the start is refused with -1 and leaves the
    // position as it was; one past the end is accepted, and the next write fills the gap with
    // zeros through resize.
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        auto* f = static_cast<MemoryFile*>(self);
        sf_count_t base = 0;
        if (whence == SEEK_CUR) base = f->position;
        if (whence == SEEK_END) base = sf_count_t(f->bytes.size());
        if (base + offset < 0) return -1;
        f->position = base + offset;
        return f->position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* self) {
        auto* f = static_cast<MemoryFile*>(self);
        // The clamp gives a short count near the end and 0 past it: of 10 bytes, a request for 4
        // at position 8 gets 2, and at position 12 none.
        const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(f->bytes.size()) - f->position, 0, count);
        if (n > 0) std::memcpy(out, f->bytes.data() + f->position, std::size_t(n));
        f->position += n;
        return n;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* self) {
        auto* f = static_cast<MemoryFile*>(self);
        const std::size_t end = std::size_t(f->position + count);
        // Grows only when the write passes the end. A rewritten header therefore replaces bytes in
        // place and the audio behind it stays.
        if (end > f->bytes.size()) f->bytes.resize(end);
        std::memcpy(f->bytes.data() + f->position, in, std::size_t(count));
        f->position += count;
        return count;
    }
    static sf_count_t tell(void* self) { return static_cast<MemoryFile*>(self)->position; }
};

}  // namespace

bool isSoundFileName(const std::string& name) {
    constexpr std::string_view kExtension = ".mp3";
    // The shortest name has 8 characters, such as "01.A.mp3". This check must come first, as the
    // lines below index and subtract without further tests.
    if (name.size() < 3 + 1 + kExtension.size()) return false;
    // The casts are needed because isdigit and isalnum are undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(name[0])) || !std::isdigit(static_cast<unsigned char>(name[1])) ||
        name[2] != '.' || name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return false;
    }
    const std::string middle = name.substr(3, name.size() - 3 - kExtension.size());
    return !middle.empty() && std::all_of(middle.begin(), middle.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Stops at the first bad entry and returns nothing of those before it. An empty list counts as an
// error as well.
std::optional<SoundManifest> SoundManifest::parse(const std::string& text, std::string* error) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        say(error, "the sound manifest is not a JSON object");
        return std::nullopt;
    }
    const auto sounds = json.find("sounds");
    if (sounds == json.end() || !sounds->is_array() || sounds->empty()) {
        say(error, "the sound manifest has no \"sounds\" list");
        return std::nullopt;
    }
    SoundManifest manifest;
    std::set<std::string> names;
    for (const nlohmann::json& item : *sounds) {
        if (!item.is_object() || !item.contains("file") || !item["file"].is_string() || !item.contains("hz") ||
            !item["hz"].is_number() || !item.contains("seconds") || !item["seconds"].is_number()) {
            say(error, "a sound needs \"file\", \"hz\" and \"seconds\": " + item.dump());
            return std::nullopt;
        }
        SoundEntry entry{item["file"].get<std::string>(), item["hz"].get<double>(), item["seconds"].get<double>()};
        if (!isSoundFileName(entry.file)) {
            say(error, "not a sound file name (NN.Name.mp3): " + entry.file);
            return std::nullopt;
        }
        // The pitch limits are inclusive, while a length of 0 is refused and 30 is accepted.
        if (!(entry.hz >= 20.0 && entry.hz <= 16000.0) || !(entry.seconds > 0.0 && entry.seconds <= 30.0)) {
            say(error, entry.file + ": the pitch must lie in 20 Hz to 16 kHz and the length in 0 to 30 s");
            return std::nullopt;
        }
        if (!names.insert(entry.file).second) {
            say(error, entry.file + " is named twice");
            return std::nullopt;
        }
        manifest.sounds.push_back(std::move(entry));
    }
    return manifest;
}

std::optional<SoundManifest> SoundManifest::load(const std::filesystem::path& file, std::string* error) {
    // Binary mode passes the bytes on unchanged, without line end conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        say(error, file.string() + ": cannot read");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

std::vector<std::int16_t> toneSamples(const SoundEntry& entry) {
    const int frames = int(std::lround(entry.seconds * kSoundRate));
    // The fade lasts 5 milliseconds (a 200th of a second), or half the sound if that is shorter,
    // so fade-in and fade-out do not overlap. It avoids a click at the ends. With fewer than 2
    // frames it is 0, and neither division below is reached.
    const int ease = std::min(frames / 2, kSoundRate / 200);
    std::vector<std::int16_t> samples(std::size_t(frames), 0);
    for (int i = 0; i < frames; ++i) {
        // Peaks at half of full scale, which leaves room in 16 bits. With an ease of 4 the first
        // levels are 0, 0.125, 0.25 and 0.375, then 0.5; the end mirrors this down to 0.
        double level = 0.5;
        if (i < ease) level *= double(i) / ease;
        if (frames - 1 - i < ease) level *= double(frames - 1 - i) / ease;
        samples[std::size_t(i)] =
            std::int16_t(std::lround(level * 32767.0 * std::sin(2.0 * M_PI * entry.hz * i / kSoundRate)));
    }
    return samples;
}

std::vector<std::uint8_t> encodeMP3(const std::vector<std::int16_t>& samples, int rate) {
    MemoryFile memory;
    SF_VIRTUAL_IO io = {&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write,
                        &MemoryFile::tell};
    SF_INFO info{};
    info.samplerate = rate;
    // One channel makes a frame equal to a sample, so the frame count written can be compared with
    // samples.size().
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file) return {};
    const sf_count_t written = sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    // Closing writes out what the encoder still holds, through the callbacks, so memory must still
    // exist and its bytes are complete only afterwards. It comes before the check so that the
    // handle is released after a short write too.
    const bool closed = sf_close(file) == 0;
    if (written != sf_count_t(samples.size()) || !closed) return {};
    // The explicit move is needed: a member of a local is not moved on return by itself.
    return std::move(memory.bytes);
}

// Files written before a failure stay in the folder.
bool writeSounds(const SoundManifest& manifest, const std::filesystem::path& folder, std::string* error) {
    for (const SoundEntry& entry : manifest.sounds) {
        const std::vector<std::uint8_t> mp3 = encodeMP3(toneSamples(entry), kSoundRate);
        if (mp3.empty()) {
            say(error, entry.file + ": cannot encode the MP3 file");
            return false;
        }
        if (!writeFileIfChanged(folder / entry.file, mp3, error)) return false;
    }
    return true;
}

}  // namespace assetgen
