#pragma once
// Case folding of byte strings that are compared without regard to case:
// file extensions, HTTP header names, host names and charset names. Any thread.

#include <cctype>
#include <string>

namespace platform {

// ASCII letters in lower case; other bytes as they are (std::tolower byte by
// byte, in the "C" locale the process keeps).
inline std::string asciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace platform
