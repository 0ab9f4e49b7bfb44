#pragma once
// The one narrowing of a figure into the int the game keeps it in, for every
// number that comes from outside (server replies, database rows, property
// lists) or is worked out from one (a card's attack at its level, a sale
// price, a total). A value beyond the int range stops at the nearest limit
// instead of wrapping round: converting a real out of that range to int is
// undefined, and a wide sum cut to its low 32 bits turns a large figure into a
// negative one. Within the range both are the plain conversion, so every
// figure that fits reads exactly as before.

#include <climits>
#include <cstdint>

// A real cut toward zero; beyond the int range, its limit; NaN reads 0.
// (A float converts to double exactly, so this serves single precision too.)
constexpr int ztTruncatedInt(double value) {
    if (value != value) return 0;
    // Every real above -2^31 - 1 and below 2^31 cuts to a value in range.
    if (value >= 2147483648.0) return INT_MAX;
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int>(value);
}

// A wide integer held within the int range.
constexpr int ztSaturatedInt(std::int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}
