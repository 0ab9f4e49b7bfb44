// Property lists through libplist. Reading: the structural checks of
// PlistCheck first, then libplist, then the conversion of its tree into a JSON
// value. Writing: the JSON value as a libplist tree, printed by libplist.

#include <glib.h>
#include <plist/plist.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/fs/FileBytes.h"
#include "platform/plist/Plist.h"
#include "platform/plist/PlistCheck.h"

namespace platform {

namespace {

using nlohmann::json;

// plist_t is a void pointer, hence a unique_ptr to void. plist_free releases a node with
// everything below it, so a handle may hold only a node that has no parent.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr std::time_t kPlistEpoch = 978307200;

// Discarded is a state of its own, distinct from a JSON null.
json refused() { return json(json::value_t::discarded); }

// UTF-8 without NUL bytes, as every property-list string is (libplist also
// takes and gives terminated strings, which a NUL would cut short).
bool validText(const char* text, std::size_t length) {
    // Empty text passes even with a null pointer. With an explicit length, g_utf8_validate also
    // fails on a NUL byte, so no separate search for one is needed.
    return length == 0 || (text && g_utf8_validate(text, gssize(length), nullptr));
}

// libplist keeps one unsigned 64-bit value per integer and remembers only
// for itself whether a value above the signed range was read as a negative
// number or as a large unsigned one; its printed form tells.
bool isNegativeInteger(plist_t node) {
    // The copy stands alone without a parent, so the printed text holds this one integer and
    // nothing else.
    PlistHandle copy(plist_copy(node));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(copy.get()), &xml, &length);
    // With all 64 bits set, the text is either "<integer>-1" or "<integer>18446744073709551615".
    // If nothing was printed, the value counts as unsigned.
    const bool negative = xml && std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    if (xml) plist_to_xml_free(xml);
    return negative;
}

// Fractions of a second are dropped. A stored 0 gives "2001-01-01T00:00:00Z" and 86400 gives
// "2001-01-02T00:00:00Z".
std::string dateText(plist_t node) {
    std::int32_t seconds = 0, microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // The sum is made in time_t, since 978307200 plus a large 32-bit count passes the 32-bit
    // range. A signed 32-bit count reaches about 68 years either way, so the year has four digits.
    const std::time_t time = kPlistEpoch + seconds;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// The node as JSON. The checks before parsing bound the depth; it is
// checked again here so that this recursion stays shallow whatever happens.
bool convert(plist_t node, json& out, int depth) {
    // On false, the output may be half filled and the caller has to drop it, as readPlist() does.
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            // Only dicts and arrays are held to the limit. The root is depth 1, so 128 nested
            // containers pass and the 129th fails, while a plain value inside the 128th is still
            // accepted.
            if (depth > kMaxPlistDepth) return false;
            out = json::object();
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            if (!iterator) return false;
            bool ok = true;
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iterator, &key, &value);
                // A null value marks the end of the dict. The key is a copy that belongs to this
                // loop and is freed on both paths, whereas the value still belongs to the tree.
                if (!value) {
                    std::free(key);
                    break;
                }
                const std::string name = key ? key : "";
                std::free(key);
                // The name is checked before out[name] creates the member. The child is converted
                // in place, and a repeated name overwrites the earlier value.
                if (!validText(name.data(), name.size()) || !convert(value, out[name], depth + 1)) {
                    ok = false;
                    break;
                }
            }
            // Failures inside the loop break instead of returning, so that the iterator is freed
            // here in either case.
            std::free(iterator);
            return ok;
        }
        case PLIST_ARRAY: {
            if (depth > kMaxPlistDepth) return false;
            out = json::array();
            plist_array_iter iterator = nullptr;
            plist_array_new_iter(node, &iterator);
            if (!iterator) return false;
            bool ok = true;
            for (;;) {
                plist_t item = nullptr;
                plist_array_next_item(node, iterator, &item);
                if (!item) break;
                // A null placeholder is added first and then filled in place, which saves moving a
                // finished subtree. The reference stays valid because the nested call never
                // appends to this array.
                out.push_back(nullptr);
                if (!convert(item, out.back(), depth + 1)) {
                    ok = false;
                    break;
                }
            }
            std::free(iterator);
            return ok;
        }
        case PLIST_KEY:
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (!text && length != 0) return false;
            if (!validText(text, length)) return false;
            // The text can be null only with length 0 at this point, so the fallback yields an
            // empty string.
            out = std::string(text ? text : "", length);
            return true;
        }
        case PLIST_UINT: {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Values up to 9223372036854775807 are settled by the first comparison; only larger
            // ones pay for the copy and print in isNegativeInteger().
            if (value <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) || isNegativeInteger(node)) {
                // The cast restores the sign: 18446744073709551615 read as negative becomes -1.
                out = static_cast<std::int64_t>(value);
            } else {
                out = value;
            }
            return true;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            out = value;
            return true;
        }
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            out = value != 0;
            return true;
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (!bytes && length != 0) return false;
            const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
            // The bytes are copied, so the result does not depend on the tree, which is freed when
            // readPlist() returns.
            out = json::binary(json::binary_t::container_type(begin, begin + length));
            return true;
        }
        case PLIST_DATE: out = dateText(node); return true;
        // Only the number survives. build() has no uid case, so writing the value again produces
        // an integer.
        case PLIST_UID: {
            std::uint64_t value = 0;
            plist_get_uid_val(node, &value);
            out = value;
            return true;
        }
        default: return false;
    }
}

// The libplist node of a value, or null when the value has no form.
PlistHandle build(const json& value, int depth) {
    // Mirrors convert(), with the same depth count. A null from any child fails the whole tree,
    // and the handles free whatever was built up to then.
    switch (value.type()) {
        case json::value_t::object: {
            if (depth > kMaxPlistDepth) return nullptr;
            PlistHandle dict(plist_new_dict());
            for (const auto& [key, item] : value.items()) {
                if (!validText(key.data(), key.size())) return nullptr;
                PlistHandle child = build(item, depth + 1);
                if (!child) return nullptr;
                // The dict takes over the child and frees it with itself, so the handle must
                // release it; otherwise it would be freed twice.
                plist_dict_set_item(static_cast<plist_t>(dict.get()), key.c_str(),
                                    static_cast<plist_t>(child.release()));
            }
            return dict;
        }
        case json::value_t::array: {
            if (depth > kMaxPlistDepth) return nullptr;
            PlistHandle array(plist_new_array());
            for (const json& item : value) {
                PlistHandle child = build(item, depth + 1);
                if (!child) return nullptr;
                // Ownership passes to the array in the same way.
                plist_array_append_item(static_cast<plist_t>(array.get()), static_cast<plist_t>(child.release()));
            }
            return array;
        }
        case json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            if (!validText(text.data(), text.size())) return nullptr;
            return PlistHandle(plist_new_string(text.c_str()));
        }
        case json::value_t::boolean: return PlistHandle(plist_new_bool(value.get<bool>() ? 1 : 0));
        case json::value_t::number_integer:
            // Stored as the two's complement; libplist prints it signed.
            return PlistHandle(plist_new_uint(static_cast<std::uint64_t>(value.get<std::int64_t>())));
        case json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // libplist would print a value above the signed range as a negative number.
            if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return nullptr;
            return PlistHandle(plist_new_uint(number));
        }
        case json::value_t::number_float: {
            const double number = value.get<double>();
            // Infinity and NaN make the whole write fail.
            if (!std::isfinite(number)) return nullptr;
            return PlistHandle(plist_new_real(number));
        }
        case json::value_t::binary: {
            const auto& bytes = value.get_binary();
            // Only the bytes go into the node; a subtype on the JSON value is not carried over.
            return PlistHandle(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        // JSON null and discarded values end up here.
        default: return nullptr;
    }
}

}  // namespace

// The order matters: the size limit comes first, then the structural check for the detected form,
// and only then libplist. The limit of 8388608 bytes also keeps the casts to 32 bits exact.
json readPlist(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > kMaxPlistBytes) return refused();
    plist_t root = nullptr;
    // The length test keeps memcmp inside the input. Anything without this header is treated as
    // XML.
    if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0) {
        if (!plistcheck::binaryPlistIsSafe(data, size)) return refused();
        plist_from_bin(reinterpret_cast<const char*>(data), std::uint32_t(size), &root);
    } else {
        if (!plistcheck::xmlPlistIsSafe(data, size)) return refused();
        // libplist is given a terminated copy, whatever it reads past the length.
        const std::string text(reinterpret_cast<const char*>(data), size);
        plist_from_xml(text.c_str(), std::uint32_t(size), &root);
    }
    if (!root) return refused();
    // The handle takes the tree before the conversion, so a failed convert() frees it too.
    const PlistHandle owner(root);
    json value;
    if (!convert(root, value, 1)) return refused();
    return value;
}

// An empty vector is refused by the size test, whatever its data pointer is.
json readPlist(const std::vector<std::uint8_t>& bytes) { return readPlist(bytes.data(), bytes.size()); }

json readPlistFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, kMaxPlistBytes, bytes)) return refused();
    return readPlist(bytes);
}

std::vector<std::uint8_t> writePlist(const json& value, PlistFormat format) {
    const PlistHandle root = build(value, 1);
    // An empty result is the only sign of failure, both here and when libplist returns no bytes.
    if (!root) return {};
    char* bytes = nullptr;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> out;
    if (format == PlistFormat::XML) {
        plist_to_xml(static_cast<plist_t>(root.get()), &bytes, &length);
        // The output is copied first because the buffer belongs to libplist and goes back through
        // the free function that matches its format.
        if (bytes) out.assign(bytes, bytes + length);
        if (bytes) plist_to_xml_free(bytes);
    } else {
        plist_to_bin(static_cast<plist_t>(root.get()), &bytes, &length);
        if (bytes) out.assign(bytes, bytes + length);
        if (bytes) plist_to_bin_free(bytes);
    }
    return out;
}

// A failed write gives no bytes and so an empty string.
std::string writePlistXML(const json& value) {
    const std::vector<std::uint8_t> bytes = writePlist(value, PlistFormat::XML);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace platform
