/*
 * Computes MD5 and SHA-256 through OpenSSL's one-shot digest call. MD5 results pass through a hex
 * formatter, while SHA-256 stays as raw bytes.
 */
#include "game/foundation/crypto/Digest.h"

#include <openssl/evp.h>

namespace {

std::string toLowerHex(const unsigned char* bytes, unsigned int length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, so 0x4D becomes "4d".
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::string ztMD5Hex(const void* data, std::size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    static const unsigned char kEmpty = 0;
    // Null data is hashed as empty input, whatever length was passed; a digest call that fails
    // gives an empty string.
    if (!EVP_Digest(data ? data : &kEmpty, data ? length : 0, digest, &size, EVP_md5(), nullptr)) return {};
    return toLowerHex(digest, size);
}

std::string stringWithMD5(std::string_view text) { return ztMD5Hex(text.data(), text.size()); }

std::array<std::uint8_t, 32> ztSHA256(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int size = 0;
    static const char kEmpty = 0;
    EVP_Digest(bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}
