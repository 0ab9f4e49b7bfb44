#pragma once
// The lenient number readings of texts that records from the server, the
// databases and property lists go through: leading blanks, an optional sign
// and the digits that follow count; anything else (or nothing) reads as 0.

#include <string_view>

// The integer reading; values beyond the int range stop at its limits.
int ztIntValue(std::string_view text);
// The 64-bit integer reading; values beyond the range stop at its limits.
long long ztLongLongValue(std::string_view text);
