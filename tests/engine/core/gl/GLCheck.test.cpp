/*
 * Checks that ztCheckGLError returns the pending GL error, prints one line with the place and
 * number it was given, and prints nothing when no error is pending.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "engine/core/gl/ZTGLCheck.h"
#include "tests/support/HeadlessGL.h"

namespace {

TEST(GLCheck, PrintsAPendingErrorWithItsPlaceAndClearsIt) {
    ASSERT_TRUE(testGLSurface().isCurrent());
    // Errors left by earlier tests would spoil the first check.
    while (glGetError() != GL_NO_ERROR) {
    }

    testing::internal::CaptureStdout();
    EXPECT_EQ(ztCheckGLError("-[ZTDirector end]", 522), static_cast<GLenum>(GL_NO_ERROR));
    glEnable(0xFFFF);  // not a capability: GL_INVALID_ENUM
    EXPECT_EQ(ztCheckGLError("-[ZTDirector end]", 522), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(ztCheckGLError("-[ZTDirector end]", 522), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenGL error 0x0500 in -[ZTDirector end] 522\n");
}

}  // namespace
