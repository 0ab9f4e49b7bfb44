#pragma once
// Process-wide values of the engine that many parts read.

#include <cstdint>

// Pixels per point: 1.0 until the director enables the retina scale on a
// screen of scale 2, then 2.0.
float ztContentScaleFactor();
void ztSetContentScaleFactor(float scale);

// GL draw calls since the statistics display last showed them; every drawing
// node adds its draw calls.
extern std::uint32_t glDrawCount;
