#pragma once
// The text side of HTTP, apart from the transport: form bodies (percent
// encoding) and reply bodies decoded from their charset into UTF-8. Pure
// functions, any thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace http {
// Without the spaces, tabs and line breaks at either end.
std::string trimmed(const std::string& text);
// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~.
std::string percentEncode(const std::string& text);
// "key=value&key=value" of the fields, each side percent-encoded.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);
// The charset parameter of a Content-Type value, lower case ("" when none).
std::string charsetOf(const std::string& contentType);
// The bytes decoded from the charset into UTF-8 (Latin-1 when the charset is
// empty) into out. Invalid when the charset is unknown or the bytes are not
// valid in it; TooLarge, as soon as it shows, when the text would be longer
// than maxSize bytes (memory stays within a small multiple of maxSize).
// out is only written on Ok.
enum class Decoded { Ok, Invalid, TooLarge };
Decoded decodeToUtf8(const std::string& bytes, const std::string& charset, std::string& out,
                     std::uint64_t maxSize = UINT64_MAX);
}  // namespace http

}  // namespace platform
