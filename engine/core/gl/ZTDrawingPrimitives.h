#pragma once
// Drawing primitives: single points or point lists drawn straight with the GL
// in a current colour and point size, outside any node; a debugging aid. The
// shader ("ShaderPosition_uColor") is fetched on first use and let go by
// drawPrimitivesFree (the director's end). Positions are points in the
// current model-view. Main thread only: the state is process-wide.

#include <cstdint>

#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

// One point; one draw call.
void drawPoint(CGPoint point);
// count points from the array; one draw call (even for 0 points).
void drawPoints(const CGPoint* points, std::uint32_t count);
// The size of the next points: size × the content scale factor, in pixels.
void drawPointSize(float size);
// The colour of the next points: each byte / 255.
void drawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// Lets the shader go; the next point fetches it and its uniform locations again.
// The colour and size stay.
void drawPrimitivesFree();

// The primitives' current state, for inspection.
ztColor4F drawPrimitivesColor();
float drawPrimitivesPointSize();
bool drawPrimitivesInitialized();
