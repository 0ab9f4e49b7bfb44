#pragma once
// The engine's small readers of files and compressed data: a whole file into
// memory, a whole gzip file, a ZTZ container, and a zlib or gzip stream held in
// memory. Texture loading reads PVR files through them; readers of compressed
// data embedded in other files inflate through zipInflateBuffer.
//
// These bytes come from the network (stage backgrounds are PVR files inside ZTZ
// containers), so every length is checked against the real data before it is
// used and no reader grows its output past kZTZipMaxOutputLength. A bad or
// truncated input answers the failure value with an empty buffer; nothing is
// printed. The readers keep no state and may run on any thread.
//
// ZTZ container: a 16-byte header of big-endian fields, then one zlib stream.
//   offset 0  4 bytes  magic "ZTZ!"
//   offset 4  2 bytes  compression type, 0 (zlib)
//   offset 6  2 bytes  version, at most 2
//   offset 8  4 bytes  reserved
//   offset 12 4 bytes  length of the body once uncompressed
//   offset 16          the body (with its zlib header)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// No inflated result may be longer than this: a texture of 4096 x 4096 RGBA8888
// pixels with all its mipmap levels is about 85 MiB.
inline constexpr std::size_t kZTZipMaxOutputLength = std::size_t{128} << 20;

// First output size of zipInflateBufferDefault.
inline constexpr std::size_t kZTZipDefaultInflateHint = 256 * 1024;

// Length of the ZTZ header.
inline constexpr std::size_t kZTZHeaderLength = 16;

// The whole file at `path` into `out`. Answers its length, or -1 when the file
// cannot be opened, is not a regular file or cannot be read whole.
long readWholeFile(const std::string& path, std::vector<unsigned char>& out);

// The whole gzip file at `path`, inflated, into `out`. Answers the inflated
// length, or -1 when the file cannot be opened, is corrupt or truncated, or
// inflates to more than kZTZipMaxOutputLength. A file that is not gzip at all
// is read as it stands, as zlib's gzip reader does.
long zipReadGzipFile(const std::string& path, std::vector<unsigned char>& out);

// The ZTZ container at `path`, uncompressed, into `out`. Answers the length the
// header declares, or -1 (see zipReadZtzBuffer).
long zipReadZtzFile(const std::string& path, std::vector<unsigned char>& out);

// A ZTZ container held in memory. Answers the uncompressed length, or -1 when
// the header is short or wrong (magic, compression type, version), when the
// declared length is above kZTZipMaxOutputLength or more than the body could
// ever inflate to, or when the body does not inflate to exactly that length.
long zipReadZtzBuffer(const unsigned char* data, std::size_t length, std::vector<unsigned char>& out);

// Inflates one zlib or gzip stream (the header tells which) into `out`, starting
// with `sizeHint` bytes of output and doubling as needed. Answers the inflated
// length, or 0 on any failure: corrupt data, input that ends before its stream
// does, or output beyond `maxLength` (never more than kZTZipMaxOutputLength).
// Bytes after the end of the stream are ignored.
std::size_t zipInflateBuffer(const unsigned char* in, std::size_t inLength, std::vector<unsigned char>& out,
                             std::size_t sizeHint, std::size_t maxLength = kZTZipMaxOutputLength);
// zipInflateBuffer with a first output of kZTZipDefaultInflateHint bytes.
std::size_t zipInflateBufferDefault(const unsigned char* in, std::size_t inLength, std::vector<unsigned char>& out);
