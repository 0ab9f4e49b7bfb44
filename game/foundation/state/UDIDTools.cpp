/*
 * Gives the device a random identifier that stays the same between starts by keeping it in a file
 * under the data root. UDID() is the main path: it reads the file, checks the form, and makes and
 * stores a new identifier when either step fails. Writes go through a temporary file and a rename,
 * so the stored one is replaced whole or not at all.
 */
#include "game/foundation/state/UDIDTools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/fs/FileBytes.h"
#include "platform/fs/Folders.h"
#include "platform/log/Log.h"

namespace {

// Writes the bytes to a new owner-only file beside the target, then renames it
// over the target, so that a reader never sees half an identifier. On failure
// *why (when given) says what the system refused.
bool writeOwnerOnly(const std::string& path, const std::string& bytes, std::string* why = nullptr) {
    // Reads errno when called, so it has to run before any clean-up call that could change it.
    auto refused = [why](const char* step) {
        if (why) *why = std::string(step) + ": " + std::generic_category().message(errno);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A leftover from an interrupted run would make the O_EXCL open below fail, so it is removed
    // first.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return refused("cannot make the file");
    std::size_t done = 0;
    // write() may take only part: of 36 bytes it may accept 20, and the next round sends the other
    // 16. An interrupted call is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The bytes are flushed to disk before the rename, so the final name does not come to stand
    // for data that was still unwritten.
    bool written = done == bytes.size() && ::fsync(fd) == 0;
    // Saved because close() may overwrite errno; the first failure is the one reported.
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        errno = error;
        refused("cannot write the file");
        ::unlink(temporary.c_str());
        return false;
    }
    // Both names are in one folder, so the rename replaces the target in a single step; if it
    // fails, the old file is untouched.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        refused("cannot put the file in its place");
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Whether this run said already that the identifier cannot be stored.
bool storeRefusalSaid = false;

}  // namespace

void UDIDTools::forgetStoreRefusalSaid() { storeRefusalSaid = false; }

std::string UDIDTools::storePath() { return (platform::dataRoot() / "device-id").string(); }

std::string UDIDTools::_UDID_iOS7() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        // The system's generator failed: fall back to the kernel's directly.
        std::ifstream urandom("/dev/urandom", std::ios::binary);
        urandom.read(reinterpret_cast<char*>(b), sizeof b);
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool UDIDTools::isWellFormed(const std::string& udid) {
    if (udid.size() != 36) return false;
    for (std::size_t i = 0; i < udid.size(); ++i) {
        const char c = udid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    // Positions 14 and 19 are the first digits of bytes 6 and 8. The variant's top bits are 10,
    // which leaves 8, 9, A or B.
    const char variant = udid[19];
    return udid[14] == '4' && (variant == '8' || variant == '9' || variant == 'A' || variant == 'B');
}

std::optional<std::string> UDIDTools::getUDIDFromKeyChain() {
    std::vector<std::uint8_t> bytes;
    // Asks for one byte over the limit, so that an oversized file is noticed and refused instead
    // of being cut to fit.
    if (!platform::readFileHead(storePath(), kMaxStoredBytes + 1, bytes)) return std::nullopt;
    if (bytes.empty() || bytes.size() > kMaxStoredBytes) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

bool UDIDTools::settUDIDToKeyChain(const std::string& udid, std::string* why) {
    return writeOwnerOnly(storePath(), udid, why);
}

bool UDIDTools::updateUDIDInKeyChain(const std::string& udid) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(storePath(), ec)) return false;
    return writeOwnerOnly(storePath(), udid);
}

bool UDIDTools::removeUDIDFromKeyChain() {
    std::error_code ec;
    // Removing a file that is not there sets no error, so that counts as success too.
    std::filesystem::remove(storePath(), ec);
    return !ec;
}

std::string UDIDTools::UDID() {
    // A damaged stored value is treated like a missing one and gets overwritten below.
    if (std::optional<std::string> stored = getUDIDFromKeyChain(); stored && isWellFormed(*stored)) return *stored;
    std::string udid = _UDID_iOS7();
    std::string why;
    if (!settUDIDToKeyChain(udid, &why) && !storeRefusalSaid) {
        // Once a run: the login still sends this one, and the next start another.
        storeRefusalSaid = true;
        platform::log::gameLog.warn("{}: the device identifier cannot be stored ({}); each start sends a new one",
                                    storePath(), why);
    }
    return udid;
}
