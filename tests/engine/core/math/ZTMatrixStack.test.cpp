/*
 * Exercises the process-wide model-view, projection and texture stacks through the matrixStack
 * functions, then the growable ztMat4Stack on its own. The matrixStack calls act on the top of
 * whichever stack was selected last, while matrixStackGet names its stack and leaves the selection
 * alone. The fixture frees the shared stacks around each of its tests, so no mode or matrix
 * carries over; the ztMat4Stack test owns its storage and releases it itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/math/ZTMatrixStack.h"
#include "tests/engine/core/math/MatrixChecks.h"

namespace {

using matrixchecks::expectMatrixEq;
using matrixchecks::identity;

ztMat4 translation(float x, float y, float z) {
    ztMat4 m;
    mat4Translation(m, x, y, z);
    return m;
}

// Pass only one of the three real modes: for other values matrixStackGet writes nothing and the
// returned matrix would be uninitialised.
ztMat4 top(std::uint32_t mode) {
    ztMat4 m;
    matrixStackGet(mode, m);
    return m;
}

// The order matters to the mode test, which loops over this list and relies on the texture stack
// being the one left current.
constexpr std::uint32_t kModes[] = {ZT_MATRIX_MODELVIEW, ZT_MATRIX_PROJECTION, ZT_MATRIX_TEXTURE};

// The stacks are process-wide: every test starts from the not-yet-created state.
class MatrixStack : public ::testing::Test {
protected:
    void SetUp() override { matrixStackFreeAll(); }
    void TearDown() override { matrixStackFreeAll(); }
};

TEST_F(MatrixStack, FirstUseCreatesIdentityStacksWithModelViewCurrent) {
    matrixStackTranslate(1, 2, 3);
    expectMatrixEq(top(ZT_MATRIX_MODELVIEW), translation(1, 2, 3), "model-view");
    expectMatrixEq(top(ZT_MATRIX_PROJECTION), identity(), "projection");
    expectMatrixEq(top(ZT_MATRIX_TEXTURE), identity(), "texture");

    // Freeing all returns to that state.
    matrixStackMode(ZT_MATRIX_PROJECTION);
    // Leaves a non-default stack current and one level deep, so that freeing has both the
    // selection and the depth to reset.
    matrixStackPush();
    matrixStackFreeAll();
    for (std::uint32_t mode : kModes) expectMatrixEq(top(mode), identity(), "after free");
    // No mode is set here on purpose: the translation reaching model-view proves that the
    // selection was reset as well.
    matrixStackTranslate(4, 5, 6);
    expectMatrixEq(top(ZT_MATRIX_MODELVIEW), translation(4, 5, 6), "current after free");
}

TEST_F(MatrixStack, ModeSelectsTheStackAndIgnoresOtherValues) {
    for (std::uint32_t mode : kModes) {
        matrixStackMode(mode);
        // Gives each stack its own x offset, 1, 2 and 3 in list order, so a mix-up between stacks
        // would show.
        matrixStackTranslate(static_cast<float>(mode - 0x16ff), 0, 0);
    }
    for (std::uint32_t mode : kModes) {
        expectMatrixEq(top(mode), translation(static_cast<float>(mode - 0x16ff), 0, 0), "mode " + std::to_string(mode));
    }

    // 0x1703 is not a matrix mode: the texture stack stays current.
    matrixStackMode(0x1703);
    // Clearing the texture stack shows that it is still selected; had the bad mode changed the
    // selection, its offset of 3 would remain.
    matrixStackLoadIdentity();
    expectMatrixEq(top(ZT_MATRIX_TEXTURE), identity(), "texture");
    expectMatrixEq(top(ZT_MATRIX_PROJECTION), translation(2, 0, 0), "projection");

    // The preset shows that a get with an unknown mode leaves its output alone.
    ztMat4 out = translation(9, 9, 9);
    matrixStackGet(0x1703, out);
    expectMatrixEq(out, translation(9, 9, 9), "get with 0x1703");
}

TEST_F(MatrixStack, OperationsPostMultiplyTheTop) {
    ztMat4 scale = identity();
    scale.mat[0] = 2;
    scale.mat[5] = 3;

    matrixStackTranslate(10, 20, 0);
    matrixStackMultiply(scale);
    matrixStackTranslate(1, 1, 0);

    // The last step acts on vertices first: the origin goes to (1, 1), then
    // (2, 3), then (12, 23).
    const ztMat4 m = top(ZT_MATRIX_MODELVIEW);
    EXPECT_EQ(m.mat[12], 12.0f);
    EXPECT_EQ(m.mat[13], 23.0f);
    EXPECT_EQ(m.mat[0], 2.0f);
    EXPECT_EQ(m.mat[5], 3.0f);
}

TEST_F(MatrixStack, PushTranslatePopRestoresTheTopExactly) {
    // These fractions have no exact float form, so adding 5 and subtracting it again would not
    // give 0.1 back. Only a saved copy passes the exact comparison.
    matrixStackTranslate(0.1f, 0.2f, 0.3f);
    const ztMat4 before = top(ZT_MATRIX_MODELVIEW);

    matrixStackPush();
    expectMatrixEq(top(ZT_MATRIX_MODELVIEW), before, "pushed copy");
    matrixStackTranslate(5, 6, 0);
    matrixStackPop();
    expectMatrixEq(top(ZT_MATRIX_MODELVIEW), before, "after pop");
}

TEST_F(MatrixStack, HundredNestedPushesKeepEveryLevel) {
    // Level i adds (1, i) to the level below, so x holds the depth and y the sum 1 + ... + i = i *
    // (i + 1) / 2, which is 5050 at level 100. These whole numbers are exact in float.
    for (int i = 1; i <= 100; i++) {
        matrixStackPush();
        matrixStackTranslate(1, static_cast<float>(i), 0);
    }
    for (int i = 100; i >= 1; i--) {
        const ztMat4 m = top(ZT_MATRIX_MODELVIEW);
        ASSERT_EQ(m.mat[12], static_cast<float>(i)) << "level " << i;
        ASSERT_EQ(m.mat[13], static_cast<float>(i * (i + 1) / 2)) << "level " << i;
        matrixStackPop();
    }
    expectMatrixEq(top(ZT_MATRIX_MODELVIEW), identity(), "base");
}

TEST_F(MatrixStack, UnpairedPopKeepsTheBaseMatrix) {
    matrixStackMode(ZT_MATRIX_PROJECTION);
    matrixStackTranslate(7, 8, 9);
    // Only the base level exists, so both pops must be ignored; removing it would leave the stack
    // without a top.
    matrixStackPop();
    matrixStackPop();
    expectMatrixEq(top(ZT_MATRIX_PROJECTION), translation(7, 8, 9), "base after extra pops");

    // The stack still works normally afterwards.
    matrixStackPush();
    matrixStackLoadIdentity();
    expectMatrixEq(top(ZT_MATRIX_PROJECTION), identity(), "pushed");
    matrixStackPop();
    expectMatrixEq(top(ZT_MATRIX_PROJECTION), translation(7, 8, 9), "popped");
}

TEST(Mat4Stack, GrowsByFiftyAndKeepsItsContents) {
    ztMat4Stack stack;
    mat4StackInit(stack);
    EXPECT_EQ(stack.capacity, 30);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.top, nullptr);

    struct Step {
        int pushes;
        int capacity;
    };
    // The storage grows when a push fills it.
    const Step steps[] = {{29, 30}, {30, 80}, {79, 80}, {80, 130}, {101, 130}, {130, 180}};
    // Runs on across the steps, so each step's push count is a total. The 30th push fills the 30
    // slots and raises the capacity to 80 at once, hence count stays below capacity after every
    // push.
    int pushed = 0;
    for (const Step& step : steps) {
        for (; pushed < step.pushes; pushed++) mat4StackPush(stack, translation(static_cast<float>(pushed), 0, 0));
        EXPECT_EQ(stack.count, step.pushes);
        EXPECT_EQ(stack.capacity, step.capacity) << "after " << step.pushes << " pushes";
        // Growth can move the storage, so top has to be set again from the new address.
        EXPECT_EQ(stack.top, &stack.storage[stack.count - 1]);
    }
    for (int i = 0; i < pushed; i++) ASSERT_EQ(stack.storage[i].mat[12], static_cast<float>(i)) << "matrix " << i;

    // Pushing the top itself copies it before the storage moves.
    while (stack.count + 1 < stack.capacity) mat4StackPush(stack, *stack.top);
    // The loop stopped at 179 of 180, so this push is the one that grows the storage, while its
    // argument still refers into the old block.
    mat4StackPush(stack, *stack.top);
    EXPECT_EQ(stack.capacity, 230);
    EXPECT_EQ(stack.top->mat[12], static_cast<float>(pushed - 1));

    while (stack.count > 0) mat4StackPop(stack);
    // An empty stack has no top to read, so callers must check count or top before dereferencing
    // it.
    EXPECT_EQ(stack.top, nullptr);
    mat4StackPop(stack);  // empty stays empty
    EXPECT_EQ(stack.count, 0);

    mat4StackRelease(stack);
    EXPECT_EQ(stack.storage, nullptr);
    EXPECT_EQ(stack.capacity, 0);
}

}  // namespace
