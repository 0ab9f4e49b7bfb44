#pragma once
// The GL matrix stacks.
//
// OpenGL ES 2.0 keeps no matrices of its own, so the engine keeps three stacks
// of 4x4 matrices in the manner of the fixed-function GL: model-view,
// projection and texture, one of them current. Nodes push, multiply and pop
// the model-view matrix as they are visited; drawing nodes hand the product of
// the projection and model-view tops to their shaders.
//
// The stacks are process-wide and used on the drawing (main) thread only. They
// are created on first use by any matrixStack* operation, each holding one
// identity matrix, with the model-view stack current; matrixStackFreeAll
// returns to that not-yet-created state. Every stack keeps its base matrix: a
// pop with only the base left does nothing.

#include <cstdint>

#include "engine/core/math/ZTMat4.h"

// The fixed-function GL's matrix mode values.
inline constexpr std::uint32_t ZT_MATRIX_MODELVIEW = 0x1700;
inline constexpr std::uint32_t ZT_MATRIX_PROJECTION = 0x1701;
inline constexpr std::uint32_t ZT_MATRIX_TEXTURE = 0x1702;

// ---- The process-wide stacks --------------------------------------------------

// Makes the stack of mode current; other values leave the current stack as it is.
void matrixStackMode(std::uint32_t mode);
// Pushes a copy of the current top: the new top equals the old one.
void matrixStackPush();
// Removes the current top, unless it is the stack's base matrix.
void matrixStackPop();
void matrixStackLoadIdentity();
// top := top × m.
void matrixStackMultiply(const ztMat4& m);
// top := top × translation(x, y, z).
void matrixStackTranslate(float x, float y, float z);
// Copies the top of mode's stack, current or not, into out; other values leave
// out untouched.
void matrixStackGet(std::uint32_t mode, ztMat4& out);
// Frees the three stacks; the next operation creates them afresh.
void matrixStackFreeAll();

// ---- One stack -------------------------------------------------------------------

// A stack of matrices in one contiguous array, which grows by 50 matrices when
// it fills, so that pushes allocate only then. top points at the last matrix on
// the stack (null when it is empty) and is re-pointed whenever the storage
// moves, so it is valid only until the next push.
struct ztMat4Stack {
    std::int32_t capacity = 0;
    std::int32_t count = 0;
    ztMat4* top = nullptr;
    ztMat4* storage = nullptr;
};

// Storage for 30 matrices, empty. The stack must not hold storage yet.
void mat4StackInit(ztMat4Stack& stack);
// Copies m onto the stack and makes it the top. m may be the current top.
void mat4StackPush(ztMat4Stack& stack, const ztMat4& m);
// Removes the top; an empty stack stays empty.
void mat4StackPop(ztMat4Stack& stack);
// Frees the storage; the stack is left empty with no capacity.
void mat4StackRelease(ztMat4Stack& stack);
