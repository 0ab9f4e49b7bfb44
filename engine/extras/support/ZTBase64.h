#pragma once
// The engine's base64 decoder, for text carried inside resource files: the
// inline images of particle files and the tile data of tile maps. The
// standard alphabet; characters outside it (line breaks, blanks) are skipped
// and the first "=" ends the text.

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes `length` bytes of text into `out` (room for length × 3 / 4 + 3
// bytes), setting *outLength to the bytes written. Answers 0, or 1 when the
// last group is incomplete (a lone character before "=", or 1 to 3
// characters left at the end without "="), after a message on the error
// stream.
int base64DecodeInto(const unsigned char* in, std::size_t length, unsigned char* out, std::size_t* outLength);

// The decoded bytes of the text in `out`; answers their number. On an error
// prints "Base64Utils: error decoding" on the standard output, leaves `out`
// empty and answers 0.
std::size_t base64DecodeAlloc(const unsigned char* in, std::size_t length, std::vector<unsigned char>& out);
