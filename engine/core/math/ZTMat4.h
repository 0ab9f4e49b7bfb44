#pragma once
// 4x4 matrices and 3- and 4-component vectors for the projections, the camera,
// the conversions between view and GL coordinates and the shader uniforms.
//
// A ztMat4 is 16 floats in column-major order, as the GL takes them: the
// element of row r and column c is mat[c*4 + r], so a translation sits in
// elements 12, 13 and 14. Matrices and vectors are plain values. Every
// operation writes its result into its first argument, which may be the same
// record as one of the inputs.

struct ztMat4 {
    float mat[16];
};

struct ztVec3 {
    float x, y, z;
};

struct ztVec4 {
    float x, y, z, w;
};

// ---- Matrices ---------------------------------------------------------------

void mat4Identity(ztMat4& out);
void mat4Assign(ztMat4& out, const ztMat4& in);

// out = a × b: applying out to a vector applies b first, then a.
void mat4Multiply(ztMat4& out, const ztMat4& a, const ztMat4& b);

// The identity with elements 12, 13 and 14 set to x, y and z.
void mat4Translation(ztMat4& out, float x, float y, float z);

// Writes the inverse of in and answers true; answers false and leaves out
// untouched when in is singular. Gauss-Jordan elimination with full pivoting.
bool mat4Inverse(ztMat4& out, const ztMat4& in);

// A perspective projection with the vertical field of view fovY in degrees.
// Answers false and leaves out untouched when zNear equals zFar, or when the
// field of view or the aspect ratio is 0.
bool mat4Perspective(ztMat4& out, float fovY, float aspect, float zNear, float zFar);

// An orthographic projection of the box [left, right] × [bottom, top] ×
// [-nearVal, -farVal] onto the unit cube. Callers pass left != right,
// bottom != top and nearVal != farVal.
void mat4Orthographic(ztMat4& out, float left, float right, float bottom, float top, float nearVal, float farVal);

// A viewing matrix looking from eye towards center, with up pointing upwards.
void mat4LookAt(ztMat4& out, const ztVec3& eye, const ztVec3& center, const ztVec3& up);

// ---- Vectors ----------------------------------------------------------------

void vec3Fill(ztVec3& out, float x, float y, float z);
void vec3Assign(ztVec3& out, const ztVec3& in);
// out = a − b.
void vec3Subtract(ztVec3& out, const ztVec3& a, const ztVec3& b);
// out = a × b.
void vec3Cross(ztVec3& out, const ztVec3& a, const ztVec3& b);
// in scaled to unit length; the zero vector gives non-numbers.
void vec3Normalize(ztVec3& out, const ztVec3& in);
// The point (v, 1) mapped by m, then divided by the resulting w.
void vec3TransformCoord(ztVec3& out, const ztVec3& v, const ztMat4& m);

void vec4Fill(ztVec4& out, float x, float y, float z, float w);
// out = m × v.
void vec4Transform(ztVec4& out, const ztVec4& v, const ztMat4& m);
