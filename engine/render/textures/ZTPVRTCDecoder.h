#pragma once
// Software decoding of PVRTC (version 1) compressed levels into RGBA8888, for
// GL drivers that cannot sample PVRTC themselves (Mesa has no such format).
//
// A level is a grid of 64-bit blocks (4 x 4 pixels at 4 bits per pixel, 8 x 4
// pixels at 2 bits), at least 2 x 2 blocks, stored in Morton order. The grid
// covers the level rounded up to whole blocks; each side of the grid must be a
// power of two (the only layout the Morton order allows), else the level is
// refused. A level smaller than the grid is cut from its top-left corner.

#include <cstddef>
#include <vector>

// Decodes one PVRTC (version 1) level of width x height pixels into RGBA8888 rows, top row first.
// Answers false (output untouched) when `length` is shorter than the level needs.
// Also answers false for a zero width or height and for a block grid whose
// sides are not powers of two. Never reads past data + length.
bool ztDecodePVRTC(const unsigned char* data, std::size_t length, unsigned width, unsigned height,
                   bool twoBitsPerPixel, std::vector<unsigned char>& rgbaOut);
