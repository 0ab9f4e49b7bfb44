/*
 * Converts between raw bytes and base64 text using one alphabet string, from which the decode
 * table is built at compile time so that the two directions cannot disagree. Encoding packs three
 * bytes into a 24-bit number and cuts it into four 6-bit indexes. Decoding does the reverse,
 * taking whole groups at once where it can and otherwise collecting values one character at a time
 * until four are pending.
 */
#include "game/foundation/crypto/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte: 0-63 for the alphabet, -1 for "=", -2 for anything skipped.
constexpr std::array<signed char, 256> makeDecodeTable() {
    std::array<signed char, 256> table{};
    for (auto& v : table) v = -2;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    table[static_cast<unsigned char>('=')] = -1;
    return table;
}
constexpr std::array<signed char, 256> kDecode = makeDecodeTable();

}  // namespace

std::string base64StringFromData(const void* data, std::size_t length) {
    if (!data || length == 0) return {};
    const auto* in = static_cast<const std::uint8_t*>(data);
    // Rounds up to whole groups of four: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters.
    std::string out((length + 2) / 3 * 4, '\0');
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        // One leftover byte fills two characters, its missing low bits being zero: 0x4D gives the
        // indexes 19 and 16, so "TQ==".
        std::uint32_t v = std::uint32_t(in[i]) << 16;
        if (rest == 2) v |= std::uint32_t(in[i + 1]) << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::vector<std::uint8_t> base64DataFromString(std::string_view text) {
    // At most three bytes for every four characters.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::uint8_t* o = out.data();
    // `group` holds the 6-bit values read so far, newest lowest, and `pending` counts them. Both
    // return to zero after each full group, which lets the fast path resume.
    std::uint32_t group = 0;
    int pending = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Fast path: four alphabet characters at a group boundary.
        if (pending == 0 && i + 4 <= size) {
            const int a = kDecode[p[i]], b = kDecode[p[i + 1]], c = kDecode[p[i + 2]], d = kDecode[p[i + 3]];
            // Any negative table value keeps the sign bit set in the OR, so one test covers all
            // four. On failure nothing has been consumed, and the loop below reads the same
            // characters singly.
            if ((a | b | c | d) >= 0) {
                const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) |
                                        (std::uint32_t(c) << 6) | std::uint32_t(d);
                *o++ = static_cast<std::uint8_t>(v >> 16);
                *o++ = static_cast<std::uint8_t>(v >> 8);
                *o++ = static_cast<std::uint8_t>(v);
                i += 4;
                continue;
            }
        }
        const int v = kDecode[p[i++]];
        if (v == -2) continue;
        // Two pending values hold 12 bits, of which the upper 8 are the byte: "TQ=" gives 19 * 64
        // + 16 = 1232, and 1232 >> 4 = 0x4D.
        if (v == -1) {
            // The first "=" ends the text: what is pending gives one or two bytes.
            // A lone pending value has only six bits: the missing low bits are zero.
            if (pending == 1) {
                *o++ = static_cast<std::uint8_t>(group << 2);
            } else if (pending == 2) {
                *o++ = static_cast<std::uint8_t>(group >> 4);
            } else if (pending == 3) {
                *o++ = static_cast<std::uint8_t>(group >> 10);
                *o++ = static_cast<std::uint8_t>(group >> 2);
            }
            break;
        }
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++pending == 4) {
            *o++ = static_cast<std::uint8_t>(group >> 16);
            *o++ = static_cast<std::uint8_t>(group >> 8);
            *o++ = static_cast<std::uint8_t>(group);
            group = 0;
            pending = 0;
        }
    }
    // A trailing group of fewer than four values without "=" is dropped.
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}
