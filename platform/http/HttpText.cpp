/*
 * Builds form bodies out of text and turns reply bytes into UTF-8. formBody passes both halves of
 * a field through percentEncode; in the other direction charsetOf takes a lower-case charset name
 * from a header value, and decodeToUtf8 picks a route by such a name: widening for Latin-1, check
 * and copy for UTF-8 and ASCII, iconv for other names. The three routes write the caller's string
 * as their last step, so a refusal leaves it as it was. No call leaves state behind for the next.
 */
#include "platform/http/HttpText.h"
#include "platform/text/AsciiText.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace platform {

namespace http {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Empty or blank text must leave here, since substr throws when its start is npos.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: " ab " has first 1 and last 2, which gives
    // length 2.
    return text.substr(first, last - first + 1);
}

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // A byte becomes at most three characters, so the appends below never reallocate.
    out.reserve(text.size() * 3);
    // Taken as unsigned because isalnum is undefined for negative values and the shift below must
    // give 0 to 15. Byte 0xE9 gives hex[14] and hex[9], so "%E9"; a space gives "%20", not "+".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [key, value] : fields) {
        // The body is non-empty after the first field even if its key and value are both empty,
        // because "=" has been added by then.
        if (!body.empty()) body.push_back('&');
        body += percentEncode(key);
        body.push_back('=');
        body += percentEncode(value);
    }
    return body;
}

std::string charsetOf(const std::string& contentType) {
    const std::string lower = asciiLower(contentType);
    std::size_t at = 0;
    // Starting at the first semicolon skips the media type. Stepping past each semicolon lets the
    // next find reach the following one, so 'text/html; Charset="UTF-8"' yields the parameter
    // 'charset="utf-8"' and then utf-8. The first charset parameter wins, even with an empty
    // value.
    while ((at = lower.find(';', at)) != std::string::npos) {
        ++at;
        const std::size_t end = lower.find(';', at);
        const std::string param = trimmed(lower.substr(at, end == std::string::npos ? std::string::npos : end - at));
        const std::size_t eq = param.find('=');
        if (eq != std::string::npos && trimmed(param.substr(0, eq)) == "charset") {
            std::string value = trimmed(param.substr(eq + 1));
            // The length check keeps a lone quote, which is both front and back, from counting as
            // a pair.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

namespace {

bool validUtf8(const std::string& bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte. With E2 82 at the end of the text,
        // extra is 2 but only one more byte is there, so the text is refused before the loop reads
        // past it.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            // C0 AF, for example, spells 0x2F in two bytes where one would do.
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Latin-1 takes one byte per character below 0x80 and two above.
bool latin1ToUtf8(const std::string& bytes, std::string& out, std::uint64_t maxSize) {
    const std::size_t high = static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    // The count makes the output size exact, so an oversized text is refused before anything is
    // allocated.
    if (bytes.size() + high > maxSize) return false;
    std::string result;
    result.reserve(bytes.size() + high);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else {
            // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes
            // C3 A9.
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    out = std::move(result);
    return true;
}

// Through iconv, a block at a time, so that a text that outgrows maxSize is
// refused once it gets there instead of after a guess of its whole size.
Decoded iconvToUtf8(const std::string& bytes, const std::string& charset, std::string& out,
                    std::uint64_t maxSize) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return Decoded::Invalid;
    std::string result;
    result.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() + bytes.size() / 2, maxSize)));
    char block[16384];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    Decoded outcome = Decoded::Ok;
    bool flushing = false;  // all input taken: the converter's final state is written
    for (;;) {
        char* outPtr = block;
        std::size_t outLeft = sizeof block;
        // iconv moves in and inLeft forward itself, so the next round resumes where this one
        // stopped. The call with null input makes it write whatever its shift state still owes.
        const std::size_t done = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                          : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // A full block is no failure: the output so far is good and the loop goes round again.
        // Other errors, such as an illegal sequence or a character cut off at the end of the
        // input, make the text Invalid.
        const bool blockFull = done == static_cast<std::size_t>(-1) && errno == E2BIG;
        if (done == static_cast<std::size_t>(-1) && !blockFull) {
            outcome = Decoded::Invalid;
            break;
        }
        const std::size_t produced = static_cast<std::size_t>(outPtr - block);
        // Checked before the append, so result never grows beyond maxSize.
        if (result.size() + produced > maxSize) {
            outcome = Decoded::TooLarge;
            break;
        }
        result.append(block, produced);
        // This holds for the flush as well: if it fills the block, it is called again before the
        // loop may end.
        if (blockFull) continue;
        if (flushing) break;
        flushing = true;
    }
    iconv_close(cd);
    if (outcome == Decoded::Ok) out = std::move(result);
    return outcome;
}

}  // namespace

Decoded decodeToUtf8(const std::string& bytes, const std::string& charset, std::string& out, std::uint64_t maxSize) {
    const std::string name = asciiLower(charset);
    if (name.empty() || name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso8859-1") {
        // Every byte is a character in Latin-1, so size is the only reason to refuse.
        return latin1ToUtf8(bytes, out, maxSize) ? Decoded::Ok : Decoded::TooLarge;
    }
    if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") {
        if (!validUtf8(bytes)) return Decoded::Invalid;
        // Valid UTF-8 may still hold multi-byte characters, which ASCII does not have.
        if ((name == "us-ascii" || name == "ascii") &&
            std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            return Decoded::Invalid;
        }
        // The output is the input byte for byte, so its length is known. Bad bytes are reported
        // first, even in a text that is also too long.
        if (bytes.size() > maxSize) return Decoded::TooLarge;
        out = bytes;
        return Decoded::Ok;
    }
    return iconvToUtf8(bytes, name, out, maxSize);
}

}  // namespace http

}  // namespace platform
