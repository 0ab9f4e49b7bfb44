#pragma once
// The checks that run before libplist is handed a property list: they walk
// the structure without recursion and refuse anything deeper or larger than
// the limits of Plist.h, so that libplist's own recursion (parsing binary
// lists, freeing any list) stays shallow. Used by the reader only.

#include <cstddef>
#include <cstdint>

namespace platform::plistcheck {

// A binary list ("bplist00"): trailer, offset table and every object reached
// from the top object lie inside the input; containers refer to existing
// objects; dict keys are strings; strings hold no NUL; no object contains
// itself; the nesting of
// dicts and arrays and the number of values (each use of a shared object
// counted again, as the parser expands them) stay within the limits.
bool binaryPlistIsSafe(const std::uint8_t* data, std::size_t size);

// An XML list in the plain form (see Plist.h): no NUL byte; every markup
// construct ends at the first ">" after its "<", so any parser splits the
// text the same way; elements are the format's own, properly nested, and
// within the limits.
bool xmlPlistIsSafe(const std::uint8_t* data, std::size_t size);

}  // namespace platform::plistcheck
