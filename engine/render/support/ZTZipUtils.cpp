#include "engine/render/support/ZTZipUtils.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Empties `out` and gives its memory back, so that a failed read leaves nothing behind.
void discard(std::vector<unsigned char>& out) { std::vector<unsigned char>().swap(out); }

// Resizes `out`, answering false instead of throwing when memory runs out.
bool resizeBuffer(std::vector<unsigned char>& out, std::size_t size) {
    try {
        out.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// Appends, answering false instead of throwing when memory runs out.
bool appendBytes(std::vector<unsigned char>& out, const unsigned char* bytes, std::size_t count) {
    try {
        out.insert(out.end(), bytes, bytes + count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

std::uint32_t readBigEndian16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

std::uint32_t readBigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Deflate never does better than 1032 to 1, so a body can never inflate to more
// than this many times its own length: a header that says more is false, and is
// refused before its length is allocated.
constexpr std::size_t kDeflateMaxRatio = 1032;

// Bytes the gzip reader asks for at a time.
constexpr std::size_t kGzipChunk = 64 * 1024;

}  // namespace

long readWholeFile(const std::string& path, std::vector<unsigned char>& out) {
    discard(out);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    // A folder opens too, and reports a size that is no size at all.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) > LONG_MAX) {
        std::fclose(file);
        return -1;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    bool ok = resizeBuffer(out, size);
    if (ok && size > 0) ok = std::fread(out.data(), 1, size, file) == size;
    std::fclose(file);
    if (!ok) {
        discard(out);
        return -1;
    }
    return static_cast<long>(size);
}

long zipReadGzipFile(const std::string& path, std::vector<unsigned char>& out) {
    discard(out);
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return -1;

    // Reads go through a scratch chunk and are appended, so the buffer grows
    // only with what the file holds. No read asks for more than one byte past
    // the limit: that byte, when it comes, shows the file is too long.
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[kGzipChunk]);
    std::size_t total = 0;
    bool ok = chunk != nullptr;
    while (ok) {
        const std::size_t ask = std::min(kGzipChunk, kZTZipMaxOutputLength + 1 - total);
        const int got = gzread(file, chunk.get(), static_cast<unsigned>(ask));
        if (got < 0 || total + static_cast<std::size_t>(got) > kZTZipMaxOutputLength) {
            ok = false;
            break;
        }
        ok = appendBytes(out, chunk.get(), static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < ask) break;  // the end of the file
    }
    // A stream cut short reads as a short read: the reader's error state tells it
    // from the real end, and so does closing.
    int error = Z_OK;
    if (ok) {
        gzerror(file, &error);
        ok = error == Z_OK;
    }
    if (gzclose(file) != Z_OK) ok = false;
    if (!ok) {
        discard(out);
        return -1;
    }
    return static_cast<long>(total);
}

long zipReadZtzBuffer(const unsigned char* data, std::size_t length, std::vector<unsigned char>& out) {
    discard(out);
    if (!data || length < kZTZHeaderLength || std::memcmp(data, "ZTZ!", 4) != 0) return -1;
    const std::uint32_t compressionType = readBigEndian16(data + 4);
    const std::uint32_t version = readBigEndian16(data + 6);
    const std::size_t expected = readBigEndian32(data + 12);
    if (compressionType != 0 || version > 2) return -1;

    const std::size_t bodyLength = length - kZTZHeaderLength;
    if (expected > kZTZipMaxOutputLength) return -1;
    if ((expected + kDeflateMaxRatio - 1) / kDeflateMaxRatio > bodyLength) return -1;
    // One byte of room past the declared length: a body that holds more than
    // the header says shows itself by filling it (zlib's uncompress cannot tell
    // with no room at all).
    if (!resizeBuffer(out, expected + 1)) return -1;
    uLongf produced = expected + 1;
    const int status = uncompress(out.data(), &produced, data + kZTZHeaderLength, bodyLength);
    if (status != Z_OK || produced != expected) {
        discard(out);
        return -1;
    }
    out.resize(expected);
    return static_cast<long>(expected);
}

long zipReadZtzFile(const std::string& path, std::vector<unsigned char>& out) {
    std::vector<unsigned char> file;
    if (readWholeFile(path, file) < 0) {
        discard(out);
        return -1;
    }
    return zipReadZtzBuffer(file.data(), file.size(), out);
}

std::size_t zipInflateBuffer(const unsigned char* in, std::size_t inLength, std::vector<unsigned char>& out,
                             std::size_t sizeHint, std::size_t maxLength) {
    discard(out);
    if (!in && inLength > 0) return 0;

    // The buffer may reach one byte past the limit, so that a stream of exactly
    // the limit still finds room to report its end.
    maxLength = std::min(maxLength, kZTZipMaxOutputLength);
    const std::size_t bufferLimit = maxLength + 1;
    std::size_t size = std::clamp<std::size_t>(sizeHint, 1, bufferLimit);
    if (!resizeBuffer(out, size)) return 0;

    z_stream stream{};
    // 15 + 32: a zlib or a gzip header, whichever the data carries.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        discard(out);
        return 0;
    }
    std::size_t inputLeft = inLength;
    stream.next_in = const_cast<Bytef*>(in);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(size);

    bool ok = false;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            const std::size_t piece = std::min<std::size_t>(inputLeft, UINT_MAX);
            stream.avail_in = static_cast<uInt>(piece);
            inputLeft -= piece;
        }
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_OK made progress; Z_BUF_ERROR made none, which is only fine when the
        // output is what is missing. With output room left, the input ended
        // before the stream did: a truncated stream, not a reason to grow.
        const bool progressed = status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0);
        if (!progressed) break;
        if (stream.avail_out > 0) continue;

        if (size >= bufferLimit) break;
        const std::size_t written = size - stream.avail_out;
        size = std::min(size * 2, bufferLimit);
        if (!resizeBuffer(out, size)) break;
        stream.next_out = out.data() + written;
        stream.avail_out = static_cast<uInt>(size - written);
    }
    const std::size_t written = size - stream.avail_out;
    if (inflateEnd(&stream) != Z_OK) ok = false;
    if (!ok || written > maxLength) {
        discard(out);
        return 0;
    }
    out.resize(written);
    return written;
}

std::size_t zipInflateBufferDefault(const unsigned char* in, std::size_t inLength, std::vector<unsigned char>& out) {
    return zipInflateBuffer(in, inLength, out, kZTZipDefaultInflateHint);
}
