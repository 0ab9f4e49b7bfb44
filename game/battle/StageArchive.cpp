/*
 * Turns the bytes of a zip archive into named files in two stages. The reader gives minizip a set
 * of callbacks over a memory buffer, walks the directory, checks an entry's name, kind, method and
 * size before inflating it, and collects the results. The unpacker loads the archive file, runs
 * that reader to its end, and touches the target folder after the whole list was accepted. An
 * error leaves through one optional string, with false or an empty optional as the result.
 */
#include "game/battle/StageArchive.h"

#include <minizip/unzip.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

// minizip reads through these, from a buffer held in memory.
struct MemoryStream {
    // A view, not a copy: the caller's buffer must outlive the unzip handle.
    std::string_view bytes;
    // Stays within 0 to bytes.size(), since reads stop at the end and seeks past it are refused.
    std::uint64_t position = 0;
};

// What this returns is handed to the other callbacks as their stream, so the opaque pointer set in
// readStageArchive is the MemoryStream itself. The file name is ignored, and a mode other than
// plain reading gets null, which makes the open fail.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return opaque;
}

// A short count is the way to report the end: with 10 bytes left and 64 asked for, 10 are copied,
// and the next call returns 0.
uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* memory = static_cast<MemoryStream*>(stream);
    if (memory->position >= memory->bytes.size()) return 0;
    // Cannot wrap, because the line above has returned for a position at or past the end.
    const std::uint64_t left = memory->bytes.size() - memory->position;
    const uLong count = static_cast<uLong>(std::min<std::uint64_t>(left, size));
    std::copy_n(memory->bytes.data() + memory->position, count, static_cast<char*>(buffer));
    memory->position += count;
    return count;
}

// Reports that nothing was written; the buffer is read-only and minizip needs the slot filled.
uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

// Returns 0 on success and -1 on failure, when the position stays as it was. The offset is
// unsigned, so a seek goes forward from its base. Testing offset against size first keeps size -
// offset from wrapping. With size 100 and base 60, an offset of 40 lands on the end and is
// accepted, while 50 is refused because 60 > 50.
long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<MemoryStream*>(stream);
    const std::uint64_t size = memory->bytes.size();
    std::uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = memory->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = size; break;
        default: return -1;
    }
    // Never past the end: a seek there is a bad offset in the archive.
    if (offset > size || base > size - offset) return -1;
    memory->position = base + offset;
    return 0;
}

// Nothing to release: the stream lives on readStageArchive's stack.
int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

struct UnzCloser {
    void operator()(void* file) const { unzClose(file); }
};
using UnzHandle = std::unique_ptr<void, UnzCloser>;

// Returns false so that a bool function can record its reason and leave in one statement;
// functions returning an optional ignore the result. A null error drops the text.
bool setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Unix file type bits of an entry made on a Unix host: a link is refused.
bool isLinkEntry(const unz_file_info64& info) {
    constexpr unsigned long kHostUnix = 3;
    constexpr unsigned long kTypeMask = 0170000;
    constexpr unsigned long kTypeLink = 0120000;
    // The high byte of the version field names the host system, and on Unix the upper half of the
    // external attributes is the file mode. A mode of 0120777 masks to 0120000 and counts as a
    // link; 0100644 masks to 0100000, an ordinary file.
    return ((info.version >> 8) & 0xFF) == kHostUnix && ((info.external_fa >> 16) & kTypeMask) == kTypeLink;
}

// The data of the current entry: exactly `expected` bytes with a good CRC.
bool readEntryData(unzFile file, std::uint64_t expected, std::string& out, std::string* error) {
    if (unzOpenCurrentFile(file) != UNZ_OK) return setError(error, "an entry cannot be opened");
    // Allocates the declared size at once, so the caller must have checked it against its limits
    // first.
    out.assign(static_cast<std::size_t>(expected), '\0');
    std::uint64_t done = 0;
    std::array<char, 1> extra{};
    bool ok = true;
    while (ok && done < expected) {
        // Pieces of at most 65536 bytes: an entry of 150000 bytes is read as 65536, 65536 and
        // 18928.
        const unsigned chunk = static_cast<unsigned>(std::min<std::uint64_t>(expected - done, 1u << 16));
        const int got = unzReadCurrentFile(file, out.data() + done, chunk);
        // Zero means the data ended early and a negative value is a read error. Both must stop the
        // loop, which would otherwise never reach the expected length.
        if (got <= 0) ok = false;
        else done += static_cast<unsigned>(got);
    }
    // Nothing may follow the declared length.
    if (ok && unzReadCurrentFile(file, extra.data(), 1) != 0) ok = false;
    // Closed on failure too. minizip compares the CRC here, and does so once the entry was read to
    // its end, so a mismatch shows up in this result and not in the reads above.
    const int closed = unzCloseCurrentFile(file);
    if (!ok) return setError(error, "an entry's data does not have its declared length");
    if (closed != UNZ_OK) return setError(error, "an entry's data fails its check");
    return true;
}

}  // namespace

bool isSafeArchiveName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '/') return false;
    for (const char c : name) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
        // control bytes.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash produce one last empty part: for "a/" the second round starts
    // at 2, the size, and the name is refused. "a/b" ends with start at 4, past its size of 3.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::vector<StageArchiveEntry>> readStageArchive(std::string_view bytes, std::string* error,
                                                              const StageArchiveLimits& limits) {
    if (bytes.size() > limits.maxArchiveBytes) {
        setError(error, "the archive is larger than allowed");
        return std::nullopt;
    }
    // Declared before the handle so that it is destroyed after it; closing the handle still goes
    // through these callbacks.
    MemoryStream stream{bytes, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = memoryOpen;
    io.zread_file = memoryRead;
    io.zwrite_file = memoryWrite;
    io.ztell64_file = memoryTell;
    io.zseek64_file = memorySeek;
    io.zclose_file = memoryClose;
    io.zerror_file = memoryError;
    io.opaque = &stream;
    UnzHandle file(unzOpen2_64("archive", &io));
    if (!file) {
        setError(error, "not a zip archive");
        return std::nullopt;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(file.get(), &global) != UNZ_OK) {
        setError(error, "not a zip archive");
        return std::nullopt;
    }
    // Refuses early on the count the archive states about itself; the loop below keeps its own
    // count as well.
    if (global.number_entry > limits.maxEntries) {
        setError(error, "the archive has too many entries");
        return std::nullopt;
    }

    std::vector<StageArchiveEntry> entries;
    std::uint64_t total = 0;
    int status = unzGoToFirstFile(file.get());
    for (std::uint64_t index = 0; status == UNZ_OK; ++index, status = unzGoToNextFile(file.get())) {
        if (index >= limits.maxEntries) {
            setError(error, "the archive has too many entries");
            return std::nullopt;
        }
        unz_file_info64 info{};
        std::array<char, kMaxNameLength + 1> nameBuffer{};
        if (unzGetCurrentFileInfo64(file.get(), &info, nameBuffer.data(), nameBuffer.size(), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            setError(error, "an entry cannot be read");
            return std::nullopt;
        }
        if (info.size_filename > kMaxNameLength) {
            setError(error, "an entry's name is too long");
            return std::nullopt;
        }
        // Built from the stated length, not up to the first zero byte, so a zero inside the name
        // is kept and then refused as a control byte. The length check above keeps this within the
        // buffer.
        std::string name(nameBuffer.data(), info.size_filename);
        // The slash is taken off because the name check refuses an empty last part. Folders still
        // go through the name and link checks before being skipped, so a bad folder name refuses
        // the archive; "/" alone becomes empty and is refused.
        const bool folder = !name.empty() && name.back() == '/';
        if (folder) name.pop_back();
        if (!isSafeArchiveName(name)) {
            setError(error, "an entry's name leaves the target folder");
            return std::nullopt;
        }
        if (isLinkEntry(info)) {
            setError(error, "an entry is a link");
            return std::nullopt;
        }
        if (folder) continue;
        if ((info.flag & 1) != 0) {
            setError(error, "an entry is encrypted");
            return std::nullopt;
        }
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
            setError(error, fmt::format("an entry has compression method {}", info.compression_method));
            return std::nullopt;
        }
        // total never exceeds maxTotalBytes, so the subtraction cannot wrap. With the default
        // limits and 20 MiB already taken, an entry of 13 MiB is refused since 12 MiB remain.
        if (info.uncompressed_size > limits.maxEntryBytes || info.uncompressed_size > limits.maxTotalBytes - total) {
            setError(error, "an entry is larger than allowed");
            return std::nullopt;
        }
        total += info.uncompressed_size;
        StageArchiveEntry entry;
        entry.name = std::move(name);
        if (!readEntryData(file.get(), info.uncompressed_size, entry.data, error)) return std::nullopt;
        entries.push_back(std::move(entry));
    }
    // The loop ends on any status other than UNZ_OK, and a read error must not pass for a normal
    // end with a shortened list.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        setError(error, "the archive's directory is damaged");
        return std::nullopt;
    }
    return entries;
}

bool unpackStageArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                        std::string* error, const StageArchiveLimits& limits) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) return setError(error, "no archive");
    // Measured before allocating, so an oversized file is never loaded.
    const std::uintmax_t size = fs::file_size(archive, ec);
    if (ec || size > limits.maxArchiveBytes) return setError(error, "the archive is larger than allowed");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    {
        std::ifstream in(archive, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A file that shrank since it was measured sets the fail bit here instead of leaving zero
        // bytes at the end of the buffer.
        if (!in || static_cast<std::uintmax_t>(in.gcount()) != size) return setError(error, "cannot read the archive");
    }
    const std::optional<std::vector<StageArchiveEntry>> entries = readStageArchive(bytes, error, limits);
    if (!entries) return false;

    fs::create_directories(folder, ec);
    // Links in the folder's own path are resolved, to compare like with like below. If the folder
    // could not be made, this fails and sets ec.
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return setError(error, "cannot make the target folder");
    for (const StageArchiveEntry& entry : *entries) {
        const fs::path target = root / entry.name;
        fs::create_directories(target.parent_path(), ec);
        // A folder on the way that is a link out of the target is not followed.
        const fs::path parent = fs::canonical(target.parent_path(), ec);
        // Compared part by part, not as text: for a root ending in "stage_bg", a parent ending in
        // "stage_bg2" shares the text but not the part. A parent folder that could not be made
        // fails in canonical and ends here too.
        if (ec || std::mismatch(root.begin(), root.end(), parent.begin(), parent.end()).first != root.end()) return setError(error, "an entry's folder leaves the target folder");
        const fs::path temporary = target.string() + ".unzip";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(entry.data.data(), static_cast<std::streamsize>(entry.data.size()));
            // Closed explicitly because buffered data may fail to reach the disk only now; the
            // test after it covers both the write and the flush.
            out.close();
            if (!out) {
                fs::remove(temporary, ec);
                return setError(error, "cannot write " + entry.name);
            }
        }
        // The temporary file lies in the target's own folder, so this stays on one file system and
        // replaces an older file of that name.
        fs::rename(temporary, target, ec);
        if (ec) {
            fs::remove(temporary, ec);
            return setError(error, "cannot write " + entry.name);
        }
    }
    return true;
}
