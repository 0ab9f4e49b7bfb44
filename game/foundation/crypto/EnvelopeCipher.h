#pragma once
// The cipher of the request envelope and of reply payloads: AES-256 in CBC
// mode with PKCS#7 padding and an initialisation vector of 16 zero bytes,
// under the 32-byte SHA-256 digest of the key string's UTF-8 bytes, carried as
// standard base64 without line breaks.
//
// The zero vector is what the game server speaks; it is kept for that
// compatibility only (equal plain texts give equal cipher texts).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class EnvelopeCipher {
public:
    explicit EnvelopeCipher(std::string_view keyString);

    // base64(AES-256-CBC(plain)). Answers "" only when the cipher library fails.
    std::string seal(std::string_view plain) const;
    // The plain bytes of base64 text (decoded leniently, Base64.h), or nothing
    // when the bytes are no whole number of blocks or the padding is wrong.
    std::optional<std::string> open(std::string_view base64) const;

    // The raw forms, without base64.
    std::string encryptBytes(std::string_view plain) const;
    std::optional<std::string> decryptBytes(std::string_view cipher) const;

private:
    std::array<std::uint8_t, 32> key_;
};
