#pragma once
// The digests the game uses, on OpenSSL: MD5 as 32 lowercase hex digits (reply
// signatures, card-art checks) and the raw SHA-256 that turns the key string
// into the request cipher key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 32 lowercase hex digits of the MD5 of the bytes.
std::string ztMD5Hex(const void* data, std::size_t length);
// 32 lowercase hex digits of the MD5 of the text's UTF-8 bytes.
std::string stringWithMD5(std::string_view text);
// The 32-byte SHA-256 digest of the bytes.
std::array<std::uint8_t, 32> ztSHA256(std::string_view bytes);
