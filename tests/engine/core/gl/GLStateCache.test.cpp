/*
 * Checks which calls the GL state cache passes on to GL and which it skips, by comparing the lines
 * a GLCallLog records with the exact list expected after each step. Setting the same state again
 * must cost nothing, while deleting a bound object or invalidating the cache must let the next set
 * through. Object names are chosen by GL at run time, so the expected lines are built from them
 * and not written out.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>
#include <vector>

#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "platform/gl/GLExtensions.h"
#include "tests/engine/core/gl/GLCallLog.h"
#include "tests/support/HeadlessGL.h"

namespace {

using Calls = std::vector<std::string>;

const std::string kBlend = GLCallLog::hex(GL_BLEND);
const std::string kTexture0 = GLCallLog::hex(GL_TEXTURE0);
const std::string kTexture2D = GLCallLog::hex(GL_TEXTURE_2D);

std::string blendFunc(GLenum s, GLenum d) { return "blendFunc(" + GLCallLog::hex(s) + ", " + GLCallLog::hex(d) + ")"; }
std::string bindTexture(GLuint name) { return "bindTexture(" + kTexture2D + ", " + std::to_string(name) + ")"; }

// Every case starts from a forgotten cache, GL's attribute arrays off and no
// vertex array object bound, and records the GL calls that get through.
class GLStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testGLSurface().isCurrent());
        glStateInvalidate();
        // Invalidating does not forget the vertex array object, so it is unbound explicitly. This
        // comes before the loop because the array switches belong to whichever object is bound.
        glStateBindVAO(0);
        for (GLuint i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
        // The log is a member and already recording here, so the calls made by the setup are
        // thrown away.
        log_.take();
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    GLCallLog log_;
};

// The steps build on each other, so their order matters. One and zero would only copy the source,
// so blending is switched off and no function is set. A change from one blending pair to another
// sends the enable again together with the new function.
TEST_F(GLStateCacheTest, BlendFuncCallsGLOnlyOnAChangeAndTurnsBlendingOffForOneZero) {
    struct Step {
        GLenum src, dst;
        Calls expected;
    };
    const Step steps[] = {
        {GL_ONE, GL_ZERO, {"disable(" + kBlend + ")"}},
        {GL_ONE, GL_ZERO, {}},
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
         {"enable(" + kBlend + ")", blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA)}},
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, {}},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
         {"enable(" + kBlend + ")", blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {GL_ONE, GL_ZERO, {"disable(" + kBlend + ")"}},
    };
    for (const Step& step : steps) {
        glStateBlendFunc(step.src, step.dst);
        EXPECT_EQ(log_.take(), step.expected) << GLCallLog::hex(step.src) << ", " << GLCallLog::hex(step.dst);
    }
    // The log shows only what was asked for; this asks GL itself whether blending is on.
    glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// Each flag bit stands for one array. Going from position to texture coordinates turns array 0 off
// and array 2 on, and array 1, already off, gets no call.
TEST_F(GLStateCacheTest, VertexAttribsChangeOnlyTheArraysThatDiffer) {
    struct Step {
        unsigned flags;
        Calls expected;
    };
    const Step steps[] = {
        {kZTVertexAttribFlag_PosColorTex,
         {"enableVertexAttribArray(0)", "enableVertexAttribArray(1)", "enableVertexAttribArray(2)"}},
        {kZTVertexAttribFlag_PosColorTex, {}},
        {kZTVertexAttribFlag_Position, {"disableVertexAttribArray(1)", "disableVertexAttribArray(2)"}},
        {kZTVertexAttribFlag_TexCoords, {"disableVertexAttribArray(0)", "enableVertexAttribArray(2)"}},
        {kZTVertexAttribFlag_None, {"disableVertexAttribArray(2)"}},
        {kZTVertexAttribFlag_None, {}},
    };
    for (const Step& step : steps) {
        glStateEnableVertexAttribs(step.flags);
        EXPECT_EQ(log_.take(), step.expected) << "flags " << step.flags;
    }
}

TEST_F(GLStateCacheTest, EnablingAttribsUnbindsABoundVertexArrayObject) {
    // The extension's functions are pointers that have to be loaded before the first one is
    // called.
    ASSERT_TRUE(platform::gles::loadExtensions());
    ASSERT_NE(platform::gles::genVertexArraysOES, nullptr);
    GLuint vao = 0;
    platform::gles::genVertexArraysOES(1, &vao);

    glStateBindVAO(vao);
    glStateBindVAO(vao);
    EXPECT_EQ(log_.take(), (Calls{"bindVertexArrayOES(" + std::to_string(vao) + ")"}));

    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position);
    // The unbinding must come first: enabling an array while the object is bound would change the
    // object's own state instead of the default one.
    EXPECT_EQ(log_.take(), (Calls{"bindVertexArrayOES(0)", "enableVertexAttribArray(0)"}));
    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position);
    EXPECT_EQ(log_.take(), Calls{});

    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);
    platform::gles::deleteVertexArraysOES(1, &vao);
}

TEST_F(GLStateCacheTest, DeletingTheBoundTextureMakesTheNextBindReachGL) {
    GLuint names[2] = {};
    glGenTextures(2, names);
    const GLuint a = names[0], b = names[1];
    // A bind that gets through is two calls, because the texture unit is selected before the
    // texture.
    const Calls bindA = {"activeTexture(" + kTexture0 + ")", bindTexture(a)};

    glStateBindTexture(a);
    glStateBindTexture(a);
    EXPECT_EQ(log_.take(), bindA);

    // Deleting a texture that is not bound keeps the cached binding.
    glStateDeleteTexture(b);
    glStateBindTexture(a);
    EXPECT_EQ(log_.take(), (Calls{"deleteTextures(" + std::to_string(b) + ")"}));

    glStateDeleteTexture(a);
    EXPECT_EQ(log_.take(), (Calls{"deleteTextures(" + std::to_string(a) + ")"}));
    // GL may hand out the same number again: the cache must not skip it.
    GLuint reused = 0;
    glGenTextures(1, &reused);
    glStateBindTexture(reused);
    EXPECT_EQ(log_.take(), (Calls{"activeTexture(" + kTexture0 + ")", bindTexture(reused)}));
    glStateDeleteTexture(reused);
}

// Nothing is drawn, so an empty program object is enough to supply a name that can be deleted.
TEST_F(GLStateCacheTest, UseProgramSkipsTheCurrentOneAndForgetsADeletedOne) {
    const GLuint p = glCreateProgram();
    const std::string use = "useProgram(" + std::to_string(p) + ")";

    glStateUseProgram(0);
    glStateUseProgram(0);
    EXPECT_EQ(log_.take(), (Calls{"useProgram(0)"}));

    glStateDeleteProgram(p);  // not current: the cache keeps program 0
    glStateUseProgram(0);
    EXPECT_EQ(log_.take(), (Calls{"deleteProgram(" + std::to_string(p) + ")"}));

    // GL ignores deleting program 0, but the cache sees its current program go and forgets it, so
    // the next use of 0 is sent again.
    glStateDeleteProgram(0);
    glStateUseProgram(0);
    EXPECT_EQ(log_.take(), (Calls{"deleteProgram(0)", "useProgram(0)"}));
}

TEST_F(GLStateCacheTest, InvalidateForgetsEverythingButTheVertexArrayObject) {
    ASSERT_TRUE(platform::gles::loadExtensions());
    ASSERT_NE(platform::gles::genVertexArraysOES, nullptr);
    GLuint vao = 0;
    platform::gles::genVertexArraysOES(1, &vao);
    GLuint texture = 0;
    glGenTextures(1, &texture);

    auto setAll = [&] {
        glStateUseProgram(0);
        glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glStateBindTexture(texture);
        glStateBindVAO(vao);
    };
    // The first round fills the cache and its calls are dropped; the second round must then be
    // silent, which shows that all four states are cached.
    setAll();
    log_.take();
    setAll();
    EXPECT_EQ(log_.take(), Calls{});

    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackTranslate(5, 6, 7);

    glStateInvalidate();
    setAll();
    // All but one of the four states are sent again. No bindVertexArrayOES appears, because that
    // binding outlives the invalidation.
    EXPECT_EQ(log_.take(), (Calls{"useProgram(0)", "enable(" + kBlend + ")",
                                  blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA), "activeTexture(" + kTexture0 + ")",
                                  bindTexture(texture)}));

    // The matrix stacks start again from identity.
    ztMat4 top;
    matrixStackGet(ZT_MATRIX_MODELVIEW, top);
    // Slot 12 holds the x translation, which was 5 before the invalidation.
    EXPECT_EQ(top.mat[12], 0.0f);
    EXPECT_EQ(top.mat[15], 1.0f);

    // Unbinding through the cache before the delete keeps it from remembering a name that GL may
    // hand out again.
    glStateBindVAO(0);
    glStateDeleteTexture(texture);
    platform::gles::deleteVertexArraysOES(1, &vao);
}

}  // namespace
