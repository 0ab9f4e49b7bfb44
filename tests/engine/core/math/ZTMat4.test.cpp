/*
 * Checks the matrix product, inverse, projections, look-at and vector helpers against independent
 * references or known points. Matrices are column-major, so element (row, col) is mat[col * 4 +
 * row] and a translation sits in elements 12 to 14. Transforms are mostly judged by where they
 * send points, which ties the matrix builders to vec3TransformCoord. Several tests pass an output
 * that is also an input, and the failure tests fill the output beforehand to show that it is not
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTPointMath.h"
#include "tests/engine/core/math/MatrixChecks.h"

namespace {

using matrixchecks::expectMatrixEq;
using matrixchecks::identity;

// Takes at most 16 values, since nothing stops a longer list from running past the array. Elements
// not listed stay 0, so an empty list gives the zero matrix.
ztMat4 matrix(std::initializer_list<float> columnMajor) {
    ztMat4 m{};
    int i = 0;
    for (float e : columnMajor) m.mat[i++] = e;
    return m;
}

// The textbook product, row by column.
ztMat4 referenceProduct(const ztMat4& a, const ztMat4& b) {
    // Must start at zero because the loops accumulate into it.
    ztMat4 r{};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++)
            for (int k = 0; k < 4; k++) r.mat[col * 4 + row] += a.mat[k * 4 + row] * b.mat[col * 4 + k];
    return r;
}

void expectMatrixNear(const ztMat4& actual, const ztMat4& expected, float tolerance, const std::string& what = "") {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(actual.mat[i], expected.mat[i], tolerance) << what << " element " << i;
}

// No element of kA is zero and no two are equal, so it also serves as a marker for outputs that
// must stay untouched. It is singular itself; kB is the invertible one.
const ztMat4 kA = matrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
const ztMat4 kB = matrix({-2, 0.5f, 3, 1, 4, -1, 0, 2, 0.25f, 7, -3, 5, 1, 1, 2, -6});

TEST(Mat4, MultiplyMatchesTheTextbookProductWhateverTheAliasing) {
    // All entries are small multiples of 0.25, so every product and sum is exact in float. That is
    // why an exact comparison holds whatever order the terms are added in.
    const ztMat4 expected = referenceProduct(kA, kB);

    ztMat4 out;
    mat4Multiply(out, kA, kB);
    expectMatrixEq(out, expected, "separate out");

    // An implementation that stored elements into out while still reading its factors would spoil
    // the later elements here.
    ztMat4 a = kA;
    mat4Multiply(a, a, kB);
    expectMatrixEq(a, expected, "out is a");

    ztMat4 b = kB;
    mat4Multiply(b, kA, b);
    expectMatrixEq(b, expected, "out is b");

    ztMat4 square = kB;
    mat4Multiply(square, square, square);
    expectMatrixEq(square, referenceProduct(kB, kB), "out is a and b");
}

TEST(Mat4, ProductAppliesTheRightFactorFirst) {
    ztMat4 translate, scale, m;
    mat4Translation(translate, 10, 20, 30);
    scale = matrix({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    mat4Multiply(m, translate, scale);

    // (1, 1, 1) is scaled to (2, 3, 4) and then moved to (12, 23, 34).
    ztVec3 p;
    vec3TransformCoord(p, {1, 1, 1}, m);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, 23.0f);
    EXPECT_EQ(p.z, 34.0f);
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    ztMat4 ortho;
    mat4Orthographic(ortho, 0, 480, 0, 320, -1024, 1024);
    ztMat4 perspective;
    ASSERT_TRUE(mat4Perspective(perspective, 60, 480.0f / 320.0f, 0.5f, 1500));
    ztMat4 lookAt;
    mat4LookAt(lookAt, {240, 160, 277}, {240, 160, 0}, {0, 1, 0});

    struct Case {
        const char* name;
        ztMat4 m;
        float tolerance;
    };
    const Case cases[] = {
        {"orthographic", ortho, 1e-6f},
        {"perspective", perspective, 1e-5f},
        {"look-at", lookAt, 1e-5f},
        {"general", kB, 1e-5f},
        // Zero diagonal: every pivot needs a row exchange.
        {"permutation", matrix({0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 5, 0, 0, -4, 0, 0}), 1e-7f},
        // Only magnitudes below 1, and the last element scanned is 0.
        {"small permutation", matrix({0, 0, 0, 0.5f, 0.25f, 0, 0, 0, 0, 0, 0.75f, 0, 0, -0.5f, 0, 0}), 1e-7f},
        {"shear and translate", matrix({1, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1, 0, 7, -3, 2, 1}), 1e-6f},
    };
    for (const Case& c : cases) {
        ztMat4 inverse;
        // A failed inversion would leave inverse uninitialised, so the test stops here instead of
        // multiplying garbage.
        ASSERT_TRUE(mat4Inverse(inverse, c.m)) << c.name;
        ztMat4 product;
        // Both orders are checked, so neither a left-only nor a right-only error slips through the
        // tolerance.
        mat4Multiply(product, inverse, c.m);
        expectMatrixNear(product, identity(), c.tolerance, std::string(c.name) + " inverse × m");
        mat4Multiply(product, c.m, inverse);
        expectMatrixNear(product, identity(), c.tolerance, std::string(c.name) + " m × inverse");
    }

    // In place.
    ztMat4 m = kB, inverse;
    // Inverting into a separate matrix gives the reference. The in-place call must match it
    // exactly, not just closely.
    mat4Inverse(inverse, kB);
    ASSERT_TRUE(mat4Inverse(m, m));
    expectMatrixEq(m, inverse, "in place");
}

TEST(Mat4, SingularInverseFailsAndLeavesOutUntouched) {
    const ztMat4 cases[] = {
        matrix({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),     // zero column
        matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),     // zero row
        matrix({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 1, 0}),     // two proportional columns
        matrix({}),                                                 // all zero
    };
    for (const ztMat4& m : cases) {
        // Preset to a known value, so that even a partly written result would show.
        ztMat4 out = kA;
        EXPECT_FALSE(mat4Inverse(out, m));
        expectMatrixEq(out, kA, "singular");
    }
}

TEST(Mat4, Perspective) {
    ztMat4 m;
    ASSERT_TRUE(mat4Perspective(m, 60, 1.5f, 1, 101));
    // Half of the 60 degree field of view, converted with the engine's rounded constant 0.017453.
    // Using the exact π/180 here would break the exact comparison below.
    const float r = 30 * 0.017453f;
    // The mix of widths matters for the last bit: the cosine stays double, the sine is narrowed to
    // float, and the quotient is formed in double before the final narrowing.
    const float cot = static_cast<float>(std::cos(static_cast<double>(r)) / static_cast<float>(std::sin(static_cast<double>(r))));
    // With planes at 1 and 101 the depth terms are -(101 + 1) / 100 and -2 * 101 * 1 / 100. The -1
    // in element 11 puts -z into w.
    const ztMat4 expected = matrix({cot / 1.5f, 0, 0, 0, 0, cot, 0, 0, 0, 0, -102.0f / 100, -1, 0, 0, -202.0f / 100, 0});
    expectMatrixEq(m, expected);

    struct Case {
        const char* name;
        float fovY, aspect, zNear, zFar;
    };
    // Each case would make a divisor zero: the depth range, the aspect ratio, or the sine of the
    // half angle.
    const Case failures[] = {
        {"zNear equals zFar", 60, 1.5f, 10, 10},
        {"aspect 0", 60, 0, 1, 100},
        {"fovY 0", 0, 1.5f, 1, 100},
    };
    for (const Case& c : failures) {
        ztMat4 out = kA;
        EXPECT_FALSE(mat4Perspective(out, c.fovY, c.aspect, c.zNear, c.zFar)) << c.name;
        expectMatrixEq(out, kA, c.name);
    }
}

TEST(Mat4, OrthographicMapsTheBoxOntoTheUnitCube) {
    ztMat4 m;
    mat4Orthographic(m, 0, 480, 0, 320, -1024, 1024);
    struct Case {
        ztVec3 in, out;
    };
    // For example, x = 120 gives 120 / 240 - 1 = -0.5 and y = 240 gives 240 / 160 - 1 = 0.5. Depth
    // is flipped: z = 1024 maps to -1 and z = -1024 to 1.
    const Case cases[] = {
        {{0, 0, 0}, {-1, -1, 0}},
        {{480, 320, 0}, {1, 1, 0}},
        {{240, 160, 1024}, {0, 0, -1}},
        {{120, 240, -1024}, {-0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        ztVec3 p;
        vec3TransformCoord(p, c.in, m);
        EXPECT_NEAR(p.x, c.out.x, 1e-6f);
        EXPECT_NEAR(p.y, c.out.y, 1e-6f);
        EXPECT_NEAR(p.z, c.out.z, 1e-6f);
    }
    // Together with element 3 this belongs to the row that produces w, which an orthographic
    // projection must leave at 1.
    EXPECT_EQ(m.mat[15], 1.0f);
    EXPECT_EQ(m.mat[3], 0.0f);
}

TEST(Mat4, LookAtMovesTheEyeToTheOriginLookingDownNegativeZ) {
    struct Case {
        ztVec3 eye, center, up;
    };
    // In the last case up is not perpendicular to the view direction (-4, 6, -6.5), so it cannot
    // be used directly as an axis of the view.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
        {{240, 160, 277.1281f}, {240, 160, 0}, {0, 1, 0}},
        {{3, -2, 7}, {-1, 4, 0.5f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ztMat4 m;
        mat4LookAt(m, c.eye, c.center, c.up);

        ztVec3 p;
        vec3TransformCoord(p, c.eye, m);
        EXPECT_NEAR(p.x, 0, 1e-4f);
        EXPECT_NEAR(p.y, 0, 1e-4f);
        EXPECT_NEAR(p.z, 0, 1e-4f);

        ztVec3 d;
        vec3Subtract(d, c.center, c.eye);
        // The view keeps lengths, so the center must land on the negative z axis at its original
        // distance from the eye.
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        vec3TransformCoord(p, c.center, m);
        EXPECT_NEAR(p.x, 0, 1e-4f);
        EXPECT_NEAR(p.y, 0, 1e-4f);
        EXPECT_NEAR(p.z, -distance, 1e-3f);
    }

    // Looking straight down the z axis from the front changes nothing but depth.
    ztMat4 m, expected;
    mat4LookAt(m, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    mat4Translation(expected, 0, 0, -5);
    expectMatrixEq(m, expected);
}

TEST(Mat4, VectorOperations) {
    ztVec3 v;
    vec3TransformCoord(v, {1, 2, 3}, identity());
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);

    // The result is divided by w.
    ztMat4 halfW = identity();
    // w becomes 0.5, so dividing by it doubles each coordinate.
    halfW.mat[15] = 0.5f;
    vec3TransformCoord(v, {1, 2, 3}, halfW);
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.y, 4.0f);
    EXPECT_EQ(v.z, 6.0f);

    // Cross product with the output aliasing an input.
    ztVec3 a = {1, 2, 3};
    // y is 3 * 4 - 1 * 6 = 6. Had the new x of -3 been stored before y was computed, y would come
    // out as 30.
    vec3Cross(a, a, {4, 5, 6});
    EXPECT_EQ(a.x, -3.0f);
    EXPECT_EQ(a.y, 6.0f);
    EXPECT_EQ(a.z, -3.0f);

    // Transform with the output aliasing the input.
    ztVec4 w = {1, 1, 1, 1};
    vec4Transform(w, w, kA);
    // With all components 1, each result is the sum of one row of kA.
    EXPECT_EQ(w.x, 1.0f + 5 + 9 + 13);
    EXPECT_EQ(w.y, 2.0f + 6 + 10 + 14);
    EXPECT_EQ(w.z, 3.0f + 7 + 11 + 15);
    EXPECT_EQ(w.w, 4.0f + 8 + 12 + 16);

    vec3Normalize(v, {0, 3, 4});
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    // The zero length is not caught: 0 / 0 makes every component a non-number, not zero.
    vec3Normalize(v, {0, 0, 0});
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

}  // namespace
