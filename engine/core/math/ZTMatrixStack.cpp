/*
 * Keeps three process-wide matrix stacks and applies each push, pop, load and multiply to the one
 * that gStacks.current selects. Except for matrixStackFreeAll, the matrixStack* functions call
 * makeStacksOnce before touching a stack, so callers need no setup step. They work directly on the
 * top matrix and leave storage, growth and the top pointer to the mat4Stack* functions.
 */
#include "engine/core/math/ZTMatrixStack.h"

#include <algorithm>

namespace {

constexpr std::int32_t kInitialCapacity = 30;
constexpr std::int32_t kCapacityIncrement = 50;

struct Stacks {
    ztMat4Stack modelview;
    ztMat4Stack projection;
    ztMat4Stack texture;
    ztMat4Stack* current = nullptr;
    bool initialised = false;
};

Stacks gStacks;

// Creates the three stacks, each with an identity base, on first use.
void makeStacksOnce() {
    if (gStacks.initialised) return;
    ztMat4 identity;
    mat4Identity(identity);
    for (ztMat4Stack* stack : {&gStacks.modelview, &gStacks.projection, &gStacks.texture}) {
        mat4StackInit(*stack);
        // The base matrix makes top non-null; the functions below dereference it without a check.
        mat4StackPush(*stack, identity);
    }
    gStacks.current = &gStacks.modelview;
    gStacks.initialised = true;
}

ztMat4Stack* stackForMode(std::uint32_t mode) {
    switch (mode) {
        case ZT_MATRIX_MODELVIEW: return &gStacks.modelview;
        case ZT_MATRIX_PROJECTION: return &gStacks.projection;
        case ZT_MATRIX_TEXTURE: return &gStacks.texture;
        default: return nullptr;
    }
}

}  // namespace

void matrixStackMode(std::uint32_t mode) {
    makeStacksOnce();
    if (ztMat4Stack* stack = stackForMode(mode)) gStacks.current = stack;
}

void matrixStackPush() {
    makeStacksOnce();
    mat4StackPush(*gStacks.current, *gStacks.current->top);
}

void matrixStackPop() {
    makeStacksOnce();
    // Pushes and pops come in pairs; an unpaired pop must not take the base.
    if (gStacks.current->count <= 1) return;
    mat4StackPop(*gStacks.current);
}

void matrixStackLoadIdentity() {
    makeStacksOnce();
    mat4Identity(*gStacks.current->top);
}

void matrixStackMultiply(const ztMat4& m) {
    makeStacksOnce();
    // The new matrix goes on the right, so a vector meets m first and the older transforms
    // afterwards.
    mat4Multiply(*gStacks.current->top, *gStacks.current->top, m);
}

void matrixStackTranslate(float x, float y, float z) {
    makeStacksOnce();
    ztMat4 translation;
    mat4Translation(translation, x, y, z);
    mat4Multiply(*gStacks.current->top, *gStacks.current->top, translation);
}

void matrixStackGet(std::uint32_t mode, ztMat4& out) {
    makeStacksOnce();
    if (const ztMat4Stack* stack = stackForMode(mode)) mat4Assign(out, *stack->top);
}

void matrixStackFreeAll() {
    mat4StackRelease(gStacks.modelview);
    mat4StackRelease(gStacks.projection);
    mat4StackRelease(gStacks.texture);
    gStacks.current = nullptr;
    // Clearing the flag matters: with it still set, the next operation would use the null current
    // pointer.
    gStacks.initialised = false;
}

void mat4StackInit(ztMat4Stack& stack) {
    stack.storage = new ztMat4[kInitialCapacity];
    stack.capacity = kInitialCapacity;
    stack.count = 0;
    stack.top = nullptr;
}

void mat4StackPush(ztMat4Stack& stack, const ztMat4& m) {
    // m may live in the storage that is about to move: copy it first.
    const ztMat4 copy = m;
    // Relies on count being below capacity on entry, which the growth step at the end of each push
    // restores.
    stack.top = &stack.storage[stack.count];
    *stack.top = copy;
    stack.count++;

    // Growth comes after the write, so a free slot is always left for the next push. The 30th push
    // brings count to 30, equal to the initial capacity, and moves the 30 matrices into an array
    // of 80.
    if (stack.count >= stack.capacity) {
        const std::int32_t capacity = stack.capacity + kCapacityIncrement;
        ztMat4* storage = new ztMat4[capacity];
        std::copy(stack.storage, stack.storage + stack.count, storage);
        delete[] stack.storage;
        stack.storage = storage;
        stack.capacity = capacity;
        // The old array is gone, so top must move to the same index in the new one.
        stack.top = &stack.storage[stack.count - 1];
    }
}

void mat4StackPop(ztMat4Stack& stack) {
    if (stack.count <= 0) return;
    stack.count--;
    stack.top = stack.count > 0 ? &stack.storage[stack.count - 1] : nullptr;
}

void mat4StackRelease(ztMat4Stack& stack) {
    delete[] stack.storage;
    stack.storage = nullptr;
    stack.capacity = 0;
    stack.count = 0;
    stack.top = nullptr;
}
