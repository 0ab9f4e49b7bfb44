/*
 * Reads integers leniently and walks UTF-8 bytes. Both number readings share one saturating loop,
 * and the text functions all split their input by characterLength, so they agree on where a
 * character ends.
 */
#include "engine/core/base/ZTText.h"

#include <cctype>
#include <climits>

#include "engine/core/base/ZTFigures.h"

long long ztLongLongValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number so that LLONG_MIN is reachable.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Tests value * 10 - digit against LLONG_MIN without overflowing. At value
        // -922337203685477580, digit 8 passes and gives exactly LLONG_MIN, while digit 9 stops at
        // the limit.
        if (value < (LLONG_MIN + digit) / 10) {
            value = LLONG_MIN;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    // LLONG_MIN has no positive counterpart, so an unsigned 9223372036854775808 reads as
    // LLONG_MAX.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

int ztIntValue(std::string_view text) { return ztSaturatedInt(ztLongLongValue(text)); }

namespace {
// Byte length of the character that starts at text[i].
std::size_t characterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    bool valid = length > 1 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
        valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    // A lead byte whose continuation bytes are wrong or cut off counts as one byte, so the
    // callers' loops advance on any input.
    return valid ? length : 1;
}
}  // namespace

std::size_t ztUTF16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text, i);
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::vector<std::string_view> ztUTF8Characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text, i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

char32_t ztCodePoint(std::string_view c) {
    if (c.empty()) return 0;
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(c[k])); };
    switch (c.size()) {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
        return b(0);
    }
}

std::string ztUTF16Substring(std::string_view text, std::size_t location, std::size_t length) {
    std::string out;
    std::size_t unit = 0;
    for (std::string_view c : ztUTF8Characters(text)) {
        // A four-byte character is taken whole or not at all, by its first unit: with one such
        // character as the text, (0, 1) returns its four bytes and (1, 1) returns nothing.
        if (unit >= location && unit < location + length) out.append(c);
        unit += c.size() == 4 ? 2 : 1;
    }
    return out;
}
