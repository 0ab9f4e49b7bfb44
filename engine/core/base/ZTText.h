#pragma once
// The lenient number readings of texts that records from the server, the
// databases and property lists go through: leading blanks, an optional sign
// and the digits that follow count; anything else (or nothing) reads as 0.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The integer reading; values beyond the int range stop at its limits.
int ztIntValue(std::string_view text);
// The 64-bit integer reading; values beyond the range stop at its limits.
long long ztLongLongValue(std::string_view text);

// The length of a UTF-8 text in UTF-16 units, as the platform counts text
// lengths: characters beyond U+FFFF count two, a byte that starts no valid
// sequence counts one. Never more than the text's byte count.
std::size_t ztUTF16Length(std::string_view text);

// The characters of a UTF-8 text, in the same reading: each valid sequence
// is one character, each other byte one of its own.
std::vector<std::string_view> ztUTF8Characters(std::string_view text);
// The code point of one character of ztUTF8Characters (a stray byte answers itself).
char32_t ztCodePoint(std::string_view character);
// The characters of `text` that start within the UTF-16 units
// [location, location + length).
std::string ztUTF16Substring(std::string_view text, std::size_t location, std::size_t length);
