#pragma once
// Standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks) over
// byte buffers, as every reply reader, the fight log and the card-art checks
// use it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Base64 of `length` bytes at `data`; an empty buffer (or null data) gives "".
// The output never contains a line break.
std::string base64StringFromData(const void* data, std::size_t length);
inline std::string base64StringFromData(std::string_view bytes) {
    return base64StringFromData(bytes.data(), bytes.size());
}

// Bytes from base64 text, leniently:
// - the 64 alphabet characters are the values 0 to 63; every other character
//   except "=" (blanks, line breaks, anything) is skipped;
// - every four values append three bytes;
// - the first "=" ends the decoding: with one or two values pending it appends
//   one byte, with three pending two bytes, with none nothing;
// - at the end of the text a group of fewer than four values without "=" is
//   dropped.
// An empty text gives an empty buffer.
std::vector<std::uint8_t> base64DataFromString(std::string_view text);
