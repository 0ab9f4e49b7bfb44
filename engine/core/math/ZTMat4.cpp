/*
 * Builds, multiplies and inverts 4x4 float matrices and applies them to vectors. Elements are
 * stored column by column, so row r of column c is mat[4 * c + r], and a vector is a column to the
 * right of the matrix; a translation therefore sits in elements 12 to 14. The view matrix is
 * composed from the vector helpers, mat4Translation and mat4Multiply. The two functions that can
 * fail return false before writing out.
 */
#include "engine/core/math/ZTMat4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/math/ZTPointMath.h"

void mat4Identity(ztMat4& out) {
    std::memset(out.mat, 0, sizeof(out.mat));
    out.mat[0] = out.mat[5] = out.mat[10] = out.mat[15] = 1.0f;
}

void mat4Assign(ztMat4& out, const ztMat4& in) {
    if (&out == &in) return;
    std::memcpy(out.mat, in.mat, sizeof(out.mat));
}

// Runs once per visited and per drawn node. Each column of the product is a
// sum of a's four columns weighted by the four elements of one column of b,
// which maps onto 4-wide vector registers. All four result columns are formed
// before anything is stored, so out may be a or b.
#if defined(__GNUC__)

namespace {
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    // Copying makes no demand on the alignment of p, which reading through a cast to Float4*
    // would.
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline Float4 splat(float s) { return Float4{s, s, s, s}; }
}  // namespace

void mat4Multiply(ztMat4& out, const ztMat4& a, const ztMat4& b) {
    const Float4 a0 = load4(&a.mat[0]);
    const Float4 a1 = load4(&a.mat[4]);
    const Float4 a2 = load4(&a.mat[8]);
    const Float4 a3 = load4(&a.mat[12]);
    const float* e = b.mat;
    // With b a translation by (5, 0, 0), column(3) is a0 * 5 + a3. The product thus applies b to a
    // vector first, then a.
    auto column = [&](int c) {
        return a0 * splat(e[4 * c]) + a1 * splat(e[4 * c + 1]) + a2 * splat(e[4 * c + 2]) + a3 * splat(e[4 * c + 3]);
    };
    const Float4 r0 = column(0);
    const Float4 r1 = column(1);
    const Float4 r2 = column(2);
    const Float4 r3 = column(3);
    std::memcpy(&out.mat[0], &r0, sizeof(r0));
    std::memcpy(&out.mat[4], &r1, sizeof(r1));
    std::memcpy(&out.mat[8], &r2, sizeof(r2));
    std::memcpy(&out.mat[12], &r3, sizeof(r3));
}

#else

void mat4Multiply(ztMat4& out, const ztMat4& a, const ztMat4& b) {
    float r[16];
    for (int c = 0; c < 4; c++) {
        for (int row = 0; row < 4; row++) {
            r[4 * c + row] = a.mat[row] * b.mat[4 * c] + a.mat[4 + row] * b.mat[4 * c + 1] +
                             a.mat[8 + row] * b.mat[4 * c + 2] + a.mat[12 + row] * b.mat[4 * c + 3];
        }
    }
    std::memcpy(out.mat, r, sizeof(out.mat));
}

#endif

void mat4Translation(ztMat4& out, float x, float y, float z) {
    mat4Identity(out);
    out.mat[12] = x;
    out.mat[13] = y;
    out.mat[14] = z;
}

bool mat4Inverse(ztMat4& out, const ztMat4& in) {
    // Gauss-Jordan elimination in place on a copy, with full pivoting. The
    // element of row r and column c is m[c*4 + r].
    float m[16];
    std::memcpy(m, in.mat, sizeof(m));
    auto at = [&m](int row, int col) -> float& { return m[col * 4 + row]; };

    bool used[4] = {false, false, false, false};
    int pivotRow[4];
    int pivotCol[4];
    int irow = 0;
    int icol = 0;

    for (int step = 0; step < 4; step++) {
        // The largest remaining element; on a tie the last one found.
        float big = 0.0f;
        for (int row = 0; row < 4; row++) {
            if (used[row]) continue;
            for (int col = 0; col < 4; col++) {
                if (used[col]) continue;
                // The >= lets a zero match the initial big, so even an all-zero remainder selects
                // an unused row and column, and the zero pivot is caught below.
                if (std::fabs(at(row, col)) >= big) {
                    big = std::fabs(at(row, col));
                    irow = row;
                    icol = col;
                }
            }
        }
        // One flag serves both row and column, because the exchange below puts the pivot row at
        // index icol.
        used[icol] = true;

        // Bring the pivot onto the diagonal.
        if (irow != icol) {
            for (int col = 0; col < 4; col++) std::swap(at(irow, col), at(icol, col));
        }
        pivotRow[step] = irow;
        pivotCol[step] = icol;
        if (at(icol, icol) == 0.0f) return false;

        const float pivinv = 1.0f / at(icol, icol);
        // The inverse grows in the same storage: a pivot of 4 is replaced by 1 and then scaled,
        // leaving 0.25 in its place.
        at(icol, icol) = 1.0f;
        for (int col = 0; col < 4; col++) at(icol, col) *= pivinv;

        for (int row = 0; row < 4; row++) {
            if (row == icol) continue;
            const float d = at(row, icol);
            // Cleared after d is saved, so the subtraction leaves -d * pivinv here: with pivot 4
            // and d = 2 that is -0.5.
            at(row, icol) = 0.0f;
            for (int col = 0; col < 4; col++) at(row, col) -= at(icol, col) * d;
        }
    }

    // Undo the row exchanges as column exchanges, last first.
    for (int step = 3; step >= 0; step--) {
        // Exchanging two rows of a matrix exchanges the same two columns of its inverse.
        if (pivotRow[step] != pivotCol[step]) {
            for (int row = 0; row < 4; row++) std::swap(at(row, pivotRow[step]), at(row, pivotCol[step]));
        }
    }

    std::memcpy(out.mat, m, sizeof(m));
    return true;
}

bool mat4Perspective(ztMat4& out, float fovY, float aspect, float zNear, float zFar) {
    // fovY is the full vertical angle in degrees; 90 with aspect 2 gives cot 1, so x is scaled by
    // 0.5 and y by 1.
    const float r = degreesToRadians(fovY / 2);
    const float deltaZ = zFar - zNear;
    const float s = static_cast<float>(std::sin(static_cast<double>(r)));
    if (deltaZ == 0 || s == 0 || aspect == 0) return false;

    const float cot = static_cast<float>(std::cos(static_cast<double>(r)) / s);
    std::memset(out.mat, 0, sizeof(out.mat));
    out.mat[0] = cot / aspect;
    out.mat[5] = cot;
    // Maps z = -zNear to -1 and z = -zFar to 1 after the division by w = -z. For 1 and 3, elements
    // 10 and 14 are -2 and -3, so z = -3 gives (6 - 3) / 3 = 1.
    out.mat[10] = -(zFar + zNear) / deltaZ;
    out.mat[11] = -1.0f;
    out.mat[14] = -2 * zNear * zFar / deltaZ;
    return true;
}

void mat4Orthographic(ztMat4& out, float left, float right, float bottom, float top, float nearVal, float farVal) {
    // Opposite bounds must differ, since their differences are divisors. With left 0 and right
    // 480, x is scaled by 1/240 and shifted by -1, so 0 maps to -1 and 480 to 1.
    const float tx = -((right + left) / (right - left));
    const float ty = -((top + bottom) / (top - bottom));
    const float tz = -((farVal + nearVal) / (farVal - nearVal));
    std::memset(out.mat, 0, sizeof(out.mat));
    out.mat[0] = 2 / (right - left);
    out.mat[5] = 2 / (top - bottom);
    out.mat[10] = -2 / (farVal - nearVal);
    out.mat[12] = tx;
    out.mat[13] = ty;
    out.mat[14] = tz;
    out.mat[15] = 1.0f;
}

void mat4LookAt(ztMat4& out, const ztVec3& eye, const ztVec3& center, const ztVec3& up) {
    ztVec3 f, u0, s, u;
    vec3Subtract(f, center, eye);
    vec3Normalize(f, f);
    vec3Normalize(u0, up);
    // eye must differ from center and up must not be parallel to f, or a zero vector reaches
    // vec3Normalize.
    vec3Cross(s, f, u0);
    vec3Normalize(s, s);
    vec3Cross(u, s, f);

    ztMat4 rotation;
    std::memset(rotation.mat, 0, sizeof(rotation.mat));
    rotation.mat[0] = s.x;
    rotation.mat[4] = s.y;
    rotation.mat[8] = s.z;
    rotation.mat[1] = u.x;
    rotation.mat[5] = u.y;
    rotation.mat[9] = u.z;
    // Negated so that the viewing direction ends up along negative z, as mat4Perspective expects.
    rotation.mat[2] = -f.x;
    rotation.mat[6] = -f.y;
    rotation.mat[10] = -f.z;
    rotation.mat[15] = 1.0f;

    ztMat4 translation;
    mat4Translation(translation, -eye.x, -eye.y, -eye.z);
    // The translation acts first, bringing eye to the origin that the rotation turns about.
    mat4Multiply(out, rotation, translation);
}

void vec3Fill(ztVec3& out, float x, float y, float z) { out = {x, y, z}; }

void vec3Assign(ztVec3& out, const ztVec3& in) {
    if (&out == &in) return;
    out = in;
}

void vec3Subtract(ztVec3& out, const ztVec3& a, const ztVec3& b) { out = {a.x - b.x, a.y - b.y, a.z - b.z}; }

void vec3Cross(ztVec3& out, const ztVec3& a, const ztVec3& b) {
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void vec3Normalize(ztVec3& out, const ztVec3& in) {
    // The vector must not be zero: l would be infinite and the components NaN. (3, 0, 4) gives l =
    // 0.2 and (0.6, 0, 0.8).
    const float l = 1.0f / std::sqrt(floatSquare(in.x) + floatSquare(in.y) + floatSquare(in.z));
    out = {in.x * l, in.y * l, in.z * l};
}

void vec3TransformCoord(ztVec3& out, const ztVec3& v, const ztMat4& m) {
    ztVec4 in, r;
    vec4Fill(in, v.x, v.y, v.z, 1.0f);
    vec4Transform(r, in, m);
    // The w of 1 above lets the translation apply; dividing by r.w completes a perspective
    // projection, so r.w must not be 0.
    out = {r.x / r.w, r.y / r.w, r.z / r.w};
}

void vec4Fill(ztVec4& out, float x, float y, float z, float w) { out = {x, y, z, w}; }

void vec4Transform(ztVec4& out, const ztVec4& v, const ztMat4& m) {
    const float* e = m.mat;
    out = {v.x * e[0] + v.y * e[4] + v.z * e[8] + v.w * e[12],
           v.x * e[1] + v.y * e[5] + v.z * e[9] + v.w * e[13],
           v.x * e[2] + v.y * e[6] + v.z * e[10] + v.w * e[14],
           v.x * e[3] + v.y * e[7] + v.z * e[11] + v.w * e[15]};
}
