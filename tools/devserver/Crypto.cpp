/*
 * Turns JSON values into enciphered text and back, and signs replies. Sealing runs one way through
 * the helpers: JSON text, AES, then base64; opening undoes those steps in reverse and stops at the
 * first one that fails. One cipher routine serves both directions, and one digest helper serves
 * both hashes. No state is kept between calls.
 */
#include "tools/devserver/Crypto.h"

#include "tools/devserver/Input.h"

#include <openssl/evp.h>

#include <memory>

namespace devserver {

namespace {

// Returns the raw digest bytes, not hex. They may include zero bytes, so the string is built from
// the length OpenSSL reports.
std::string digest(const EVP_MD* md, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
    return std::string(reinterpret_cast<const char*>(out), length);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::string> crypt(const std::string& input, const std::string& keyString, bool encrypt) {
    // The raw SHA-256 is 32 bytes, just what AES-256 takes, so a key string of any length works.
    const std::string key = sha256(keyString);
    const unsigned char iv[16] = {0};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          iv, encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding adds at most one 16-byte block to the input, so the spare 32 bytes hold whatever the
    // two calls below write.
    std::string out(input.size() + 32, '\0');
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) != 1) {
        return std::nullopt;
    }
    // Writes behind what the update wrote. When enciphering it adds the padding; when deciphering
    // it checks and strips it, which is where a wrong key usually shows.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
        return std::nullopt;
    }
    // Cuts the spare room off: 20 bytes of plain text give 16 from the update and 16 from the
    // final call, so 32 remain.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

std::string md5Hex(const std::string& bytes) {
    static const char* hex = "0123456789abcdef";
    const std::string raw = digest(EVP_md5(), bytes);
    std::string out;
    // The unsigned type keeps the shift within 0 to 15 for bytes of 128 and up.
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string sha256(const std::string& bytes) { return digest(EVP_sha256(), bytes); }

std::string base64Encode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        out.push_back(alphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left over. The single byte "M" (0x4D) gives the values 19 and 16,
        // so "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64Decode(const std::string& text) {
    // An empty text passes and decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // "=" counts as padding only in the last two places of the last group; anywhere else
            // it falls through to value() and is refused.
            if (c == '=' && lastGroup && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return std::nullopt;  // a value after "="
                v[k] = value(c);
                if (v[k] < 0) return std::nullopt;
            }
        }
        const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>((bits >> 16) & 255));
        // Each "=" stands for one byte fewer: "TQ==" has two and yields only the first byte, 0x4D.
        if (pad < 2) out.push_back(static_cast<char>((bits >> 8) & 255));
        if (pad < 1) out.push_back(static_cast<char>(bits & 255));
    }
    return out;
}

std::string aesEncrypt(const std::string& plain, const std::string& keyString) {
    // An empty result means the cipher failed: even an empty plain text enciphers to one full
    // block of padding.
    return crypt(plain, keyString, true).value_or(std::string());
}

std::optional<std::string> aesDecrypt(const std::string& cipher, const std::string& keyString) {
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return crypt(cipher, keyString, false);
}

std::string seal(const nlohmann::json& value, const std::string& keyString) {
    // The replace handler puts a substitute character for invalid UTF-8, where the default would
    // throw.
    return base64Encode(aesEncrypt(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), keyString));
}

std::optional<nlohmann::json> open(const std::string& text, const std::string& keyString) {
    const auto cipher = base64Decode(text);
    if (!cipher) return std::nullopt;
    const auto plain = aesDecrypt(*cipher, keyString);
    if (!plain) return std::nullopt;
    return parseJson(*plain);
}

std::string textOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

std::string signature(const std::string& salt, const nlohmann::json& payload) {
    auto field = [&](const char* key) {
        // The check comes first because reading an absent key from a const object is undefined.
        return payload.is_object() && payload.contains(key) ? textOf(payload[key]) : std::string();
    };
    // The order is part of the signature. With u "7", t 12 and no s, the text hashed is the salt
    // followed by "712".
    return md5Hex(salt + field("u") + field("t") + field("s"));
}

}  // namespace devserver
