#pragma once
// How the rows of the card and item lists come in: each row starts 300 points
// right of its place and slides there in 0.1 s, 0.07 s after the row above.

#include "engine/core/math/ZTGeometry.h"

class ZTNode;

namespace rowslide {

constexpr float kSlideIn = 300;   // the start, right of the row's place
constexpr float kRowInset = 10;   // the row's left edge in the list
constexpr float kStagger = 0.07f; // between the rows' slides
constexpr float kSlideSeconds = 0.1f;

// The place of a row of this width whose centre is at height y.
inline CGPoint placeOf(float rowWidth, float y) { return CGPointMake(rowWidth / 2 + kRowInset, y); }

// Puts the row at its start and slides it to its place, after the delay of the
// index-th row.
void slideIn(ZTNode* row, CGPoint place, int index);

}  // namespace rowslide
