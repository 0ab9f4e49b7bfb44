#pragma once
// Property lists, XML and binary ("bplist00"), read into the project's one
// record type (nlohmann::json) and written back, through libplist.
//
// How the types map:
//
//   dict    -> object (keys sorted, as every JSON object here; a key named
//              twice keeps its last value)
//   array   -> array
//   string  -> string (UTF-8)
//   integer -> signed number; a value above the signed 64-bit range that the
//              file holds as unsigned stays an unsigned number
//   real    -> float
//   true, false -> bool
//   data    -> binary (nlohmann::json::binary_t, no subtype)
//   date    -> string, ISO 8601 in UTC to the second: "2013-05-06T07:08:09Z"
//   uid     -> unsigned number
//
// Reading never trusts the bytes. Before libplist sees them, the input is
// checked against the limits below and its structure is walked without
// recursion (libplist parses binary lists recursively and frees every list
// recursively, so a list nested a few hundred thousand deep would overflow
// the stack; shared references of a binary list would be expanded
// exponentially). XML is accepted in the plain form that property-list
// writers produce: the elements of the format, comments, a DOCTYPE without an
// internal subset, CDATA inside text elements, attributes on <plist> only.
// Anything else, and every string that is not valid UTF-8 or holds a NUL,
// is refused.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

// Largest input read.
inline constexpr std::size_t kMaxPlistBytes = std::size_t(8) << 20;
// Most dicts and arrays nested in one another (a root dict alone is 1).
inline constexpr int kMaxPlistDepth = 128;
// Most values in one list, counting every use of a shared binary object.
inline constexpr std::uint64_t kMaxPlistNodes = std::uint64_t(1) << 18;

// The value of a property list in XML or binary form, whichever the bytes
// are. A discarded value (is_discarded()) when they are not a property list
// within the limits; never throws.
nlohmann::json readPlist(const std::uint8_t* data, std::size_t size);
nlohmann::json readPlist(const std::vector<std::uint8_t>& bytes);
// The same from a file; discarded also when the file cannot be read.
nlohmann::json readPlistFile(const std::filesystem::path& path);

enum class PlistFormat { XML, Binary };

// The property list of a value. JSON null, an unsigned number above the
// signed 64-bit range, a float that is not finite and nesting deeper than
// kMaxPlistDepth have no form here: the result is then empty. Strings stay
// strings (a date cannot be written).
std::vector<std::uint8_t> writePlist(const nlohmann::json& value, PlistFormat format);
// The XML form as text; empty on the same failures.
std::string writePlistXML(const nlohmann::json& value);

}  // namespace platform
