// Fuzz target: the gzip file reader must refuse any corrupt or truncated file
// without crashing. The input is handed over as a file in memory.
//
// The first byte chooses the input: raw bytes, or a real gzip stream of the
// remaining bytes, cut or damaged where the next bytes say.

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/textures/ZTPVRReader.h"
#include "engine/render/support/ZTZipUtils.h"

namespace {

std::vector<unsigned char> gzipStream(const std::uint8_t* data, std::size_t size) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<unsigned char> out(deflateBound(&stream, size) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::vector<unsigned char> file;
    bool intact = false;
    bool cut = false;
    if (data[0] % 2 == 0 || size < 3) {
        file.assign(data + 1, data + size);
    } else {
        const std::uint16_t where = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
        file = gzipStream(data + 3, size - 3);
        if (file.empty()) return 0;
        if (where & 0x8000) {
            file[where % file.size()] ^= static_cast<unsigned char>(1u << ((where >> 12) & 7));
        } else if (where & 0x4000) {
            file.resize(2 + (where & 0x3FFF) % (file.size() - 2));
            cut = true;
        } else {
            intact = true;
        }
    }

    const int fd = memfd_create("gzip-fuzz", 0);
    if (fd < 0) return 0;
    if (!file.empty() && write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::vector<unsigned char> out;
    const long length = zipReadGzipFile(path, out);
    // An intact file comes back whole; a cut one not at all.
    if (intact && length != static_cast<long>(size - 3)) __builtin_trap();
    if (cut && (length != -1 || !out.empty())) __builtin_trap();
    if (length >= 0) {
        ZTPVRInfo info;
        (void)unpackPVRData(out.data(), out.size(), info);
    }
    close(fd);
    return 0;
}
