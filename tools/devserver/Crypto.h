#pragma once
// The stand-in server's half of the request envelope: JSON enciphered with
// AES-256-CBC (all-zero IV, PKCS#7 padding) under the SHA-256 of the key
// string, written as standard base64; and the reply signature, the lowercase
// hex MD5 of salt + u + t + s. Written on OpenSSL, apart from the client's
// code on purpose, so that each side checks the other.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace devserver {

std::string md5Hex(const std::string& bytes);
std::string sha256(const std::string& bytes);

// Standard base64, "=" padding, no line breaks.
std::string base64Encode(const std::string& bytes);
// Strict: only the 64 characters and a correct padding; nothing otherwise.
std::optional<std::string> base64Decode(const std::string& text);

std::string aesEncrypt(const std::string& plain, const std::string& keyString);
// Nothing when the bytes are not a whole number of blocks or the padding is wrong.
std::optional<std::string> aesDecrypt(const std::string& cipher, const std::string& keyString);

// base64(AES(json text)) and back (nothing when any step fails or the text is
// not JSON, or nests too deeply: see parseJson).
std::string seal(const nlohmann::json& value, const std::string& keyString);
std::optional<nlohmann::json> open(const std::string& text, const std::string& keyString);

// md5Hex(salt + u + t + s), each value in its text form (a string as it is,
// a number in decimal, absent as nothing).
std::string signature(const std::string& salt, const nlohmann::json& payload);
// The text form of a value as the signature reads it.
std::string textOf(const nlohmann::json& value);

}  // namespace devserver
