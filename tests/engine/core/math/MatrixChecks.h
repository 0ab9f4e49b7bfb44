#pragma once
// What the matrix tests share: the identity as a value and an exact comparison.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/math/ZTMat4.h"

namespace matrixchecks {

inline ztMat4 identity() {
    ztMat4 m;
    mat4Identity(m);
    return m;
}

inline void expectMatrixEq(const ztMat4& actual, const ztMat4& expected, const std::string& what = "") {
    for (int i = 0; i < 16; i++) EXPECT_EQ(actual.mat[i], expected.mat[i]) << what << " element " << i;
}

}  // namespace matrixchecks
