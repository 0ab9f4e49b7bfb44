/*
 * Turns loosely typed property list values into C++ numbers, flags, strings and geometry without
 * reporting errors. One scanner measures the decimal number at the start of a text and one parser
 * converts exactly that stretch; the float reading and the point, size and rectangle readings
 * share both. Entry lookup hands out references into the caller's dictionary, or to one shared
 * null value, and the readers take that null as zero, false or nothing, so lookups and readings
 * can be chained without checks.
 */
#include "engine/core/support/ZTPropertyList.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTText.h"
#include "platform/plist/Plist.h"

namespace {

// A function-local static, so a reference to it stays good after the call; returning a local null
// from the lookup would dangle.
const nlohmann::json& nullValue() {
    static const nlohmann::json value;
    return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the start of `text` ([sign] digits
// [. digits] [e [sign] digits], at least one digit), 0 when there is none.
std::size_t numberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the point count together, so "5." and ".5" are numbers while "-" and
    // "." are not.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with a second index and accepted only if a digit follows: "2em"
        // measures 1, "2e3m" measures 3.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

float parseNumber(std::string_view number) {
    // from_chars takes no leading '+'.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Beyond even a double: too small when the exponent is negative
        // (zero), else too large (an infinity), with the number's sign.
        const bool negative = number.front() == '-';
        // Examples: "1e-400" becomes 0, "-1e400" negative infinity.
        const std::size_t e = number.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-')
            return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // Beyond the float range this is an infinity (IEEE conversion).
    return static_cast<float>(value);
}

// Up to `count` numbers of a text such as "{{1,2},{3,4}}", in order.
template <std::size_t N>
void numbersOf(std::string_view text, float (&out)[N]) {
    std::size_t found = 0;
    std::size_t i = 0;
    while (i < text.size() && found < N) {
        const std::size_t length = numberLength(text.substr(i));
        if (length == 0) {
            // No number starts here, so only one character is skipped. In "{{1,2},{3,4}}" the
            // braces and commas go this way, and the output becomes 1, 2, 3, 4.
            ++i;
            continue;
        }
        out[found++] = parseNumber(text.substr(i, length));
        i += length;
    }
    // Fills every remaining slot, which lets callers pass an uninitialised array.
    for (; found < N; ++found) out[found] = 0;
}

// The view borrows the string stored in the value, so it must not outlive or survive a change to
// that value.
std::string_view textOf(const nlohmann::json& value) {
    return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
}

}  // namespace

nlohmann::json ztDictionaryWithContentsOfFile(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    nlohmann::json value = platform::readPlistFile(fullPath);
    if (value.is_discarded() || !value.is_object()) return nullptr;
    return value;
}

// The result may point into the dictionary: keep the dictionary alive and unchanged while using
// it, and don't pass a temporary.
const nlohmann::json& ztPlistEntry(const nlohmann::json& dict, std::string_view key) {
    if (!dict.is_object()) return nullValue();
    const auto it = dict.find(key);
    return it == dict.end() ? nullValue() : *it;
}

int ztPlistInt(const nlohmann::json& value) {
    // Must come before the signed test, which also accepts unsigned values: one above the int64
    // range would turn negative there. Here 3000000000 gives INT_MAX.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > std::uint64_t(INT_MAX) ? INT_MAX : static_cast<int>(u);
    }
    if (value.is_number_integer()) return ztSaturatedInt(value.get<std::int64_t>());
    if (value.is_number_float()) return ztTruncatedInt(value.get<double>());
    if (value.is_string()) return ztIntValue(textOf(value));
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    return 0;
}

float ztFloatValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // The scanner skips no blanks itself, so they have to go first.
    text.remove_prefix(i);
    const std::size_t length = numberLength(text);
    return length == 0 ? 0.0f : parseNumber(text.substr(0, length));
}

float ztPlistFloat(const nlohmann::json& value) {
    if (value.is_number()) return static_cast<float>(value.get<double>());
    if (value.is_string()) return ztFloatValue(textOf(value));
    if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
    return 0.0f;
}

bool ztPlistBool(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    if (!value.is_string()) return false;
    const std::string_view text = textOf(value);
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i == text.size()) return false;
    const char c = text[i];
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
    // After an optional sign and leading zeros, the next character decides: "-007" stops at 7 and
    // is true, "000" runs out and is false, as is "No".
    if (c == '+' || c == '-') ++i;
    while (i < text.size() && text[i] == '0') ++i;
    return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

std::optional<std::string> ztPlistString(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

CGPoint ztPointFromString(std::string_view text) {
    float n[2];
    numbersOf(text, n);
    return CGPointMake(n[0], n[1]);
}

CGSize ztSizeFromString(std::string_view text) {
    float n[2];
    numbersOf(text, n);
    return CGSizeMake(n[0], n[1]);
}

CGRect ztRectFromString(std::string_view text) {
    float n[4];
    numbersOf(text, n);
    return CGRectMake(n[0], n[1], n[2], n[3]);
}

CGPoint ztPlistPoint(const nlohmann::json& value) { return ztPointFromString(textOf(value)); }
CGSize ztPlistSize(const nlohmann::json& value) { return ztSizeFromString(textOf(value)); }
CGRect ztPlistRect(const nlohmann::json& value) { return ztRectFromString(textOf(value)); }

std::optional<std::string> ztPathBesidePlist(const std::string& plist, const std::string& name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    for (std::size_t start = 0;;) {
        const std::size_t end = name.find('/', start);
        // Compares a whole component, so "a/../b.png" is refused while "a..b.png" passes.
        if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0)
            return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const std::size_t slash = plist.find_last_of('/');
    // With the slash at index 0 the folder part is empty and the added "/" keeps the path
    // absolute: "/Name.plist" gives "/Atlas.png".
    return slash == std::string::npos ? name : plist.substr(0, slash) + "/" + name;
}
