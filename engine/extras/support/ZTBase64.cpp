/*
 * Decodes base64 text by collecting six bits per character and writing three bytes for each full
 * group of four. base64DecodeInto works on memory sized by the caller; base64DecodeAlloc gives it
 * a vector of worst-case size and then trims that to the bytes written.
 */
#include "engine/extras/support/ZTBase64.h"

#include <cstdio>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

int base64DecodeInto(const unsigned char* in, std::size_t length, unsigned char* out, std::size_t* outLength) {
    // A separate membership table is needed because 0 is a real value, that of "A".
    bool inAlphabet[256] = {};
    unsigned char value[256] = {};
    for (unsigned i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(kAlphabet[i]);
        inAlphabet[c] = true;
        value[c] = static_cast<unsigned char>(i);
    }

    std::uint32_t bits = 0;
    int pending = 0;
    bool sawPad = false;
    std::size_t written = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            sawPad = true;
            break;
        }
        if (!inAlphabet[c]) continue;
        // "TWFu" gives 19, 22, 5 and 46, whose 24 bits split into the bytes 77, 97 and 110.
        bits = (bits << 6) | value[c];
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }

    int errors = 0;
    if (sawPad) {
        // Three characters carry 18 bits, of which the lowest 2 are dropped; two carry 12, of
        // which 4 are dropped.
        if (pending == 3) {
            out[written++] = static_cast<unsigned char>(bits >> 10);
            out[written++] = static_cast<unsigned char>(bits >> 2);
        } else if (pending == 2) {
            out[written++] = static_cast<unsigned char>(bits >> 4);
        } else if (pending == 1) {
            std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
            errors = 1;
        }
    } else if (pending > 0) {
        std::fprintf(stderr, "base64 encoding incomplete: at least %d bits truncated", (4 - pending) * 6);
        errors = 1;
    }
    *outLength = written;
    return errors;
}

std::size_t base64DecodeAlloc(const unsigned char* in, std::size_t length, std::vector<unsigned char>& out) {
    out.clear();
    // Every four characters give three bytes; a last group of two or three
    // characters gives one or two more.
    out.resize(length / 4 * 3 + 3);
    std::size_t written = 0;
    if (base64DecodeInto(in, length, out.data(), &written) != 0) {
        std::printf("Base64Utils: error decoding");
        std::fflush(stdout);
        out.clear();
        // Text that decodes to nothing answers 0 as well.
        return 0;
    }
    out.resize(written);
    return written;
}
