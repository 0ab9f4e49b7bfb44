/*
 * Encrypts and decrypts byte strings with AES-256-CBC and wraps the result in base64. The key is
 * derived once in the constructor and only read afterwards, and each call makes its own cipher
 * context. Sealing encrypts and then encodes; opening decodes and then decrypts.
 */
#include "game/foundation/crypto/EnvelopeCipher.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "game/foundation/crypto/Base64.h"
#include "game/foundation/crypto/Digest.h"

namespace {

// Lets the unique_ptr release the context on every return path, including the early failures.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

constexpr unsigned char kZeroIV[16] = {};

}  // namespace

EnvelopeCipher::EnvelopeCipher(std::string_view keyString) : key_(ztSHA256(keyString)) {}

std::string EnvelopeCipher::encryptBytes(std::string_view plain) const {
    // The cipher library counts in int.
    if (plain.size() > static_cast<std::size_t>(INT_MAX) - 32) return {};
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_.data(), kZeroIV)) return {};
    // Padding adds 1 to 16 bytes, so 16 bytes of plain text become 32. The spare block covers
    // that, and the resize below trims to what was written.
    std::string out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!EVP_EncryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(plain.size())) ||
        !EVP_EncryptFinal_ex(ctx.get(), o + written, &last)) {
        return {};
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::optional<std::string> EnvelopeCipher::decryptBytes(std::string_view cipher) const {
    // Padded output holds at least one block, so empty input is refused along with partial blocks.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    if (cipher.size() > static_cast<std::size_t>(INT_MAX) - 32) return std::nullopt;
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_.data(), kZeroIV)) {
        return std::nullopt;
    }
    std::string out(cipher.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The update holds back the last block; the final call checks and strips its padding, so its
    // failure discards everything already decrypted.
    if (!EVP_DecryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(cipher.data()),
                           static_cast<int>(cipher.size())) ||
        !EVP_DecryptFinal_ex(ctx.get(), o + written, &last)) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::string EnvelopeCipher::seal(std::string_view plain) const {
    return base64StringFromData(encryptBytes(plain));
}

std::optional<std::string> EnvelopeCipher::open(std::string_view base64) const {
    // Must stay a named local: the view passed on points into this buffer.
    const std::vector<std::uint8_t> bytes = base64DataFromString(base64);
    return decryptBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
