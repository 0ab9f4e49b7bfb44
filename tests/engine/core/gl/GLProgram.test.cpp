/*
 * Builds small shader programs on a headless GL surface and checks how ZTGLProgram compiles,
 * links, finds its built-in uniforms, skips uploads of unchanged values, reports failures and
 * deletes its GL program. A program is created from source, has its attributes bound, is linked,
 * looks up its uniforms, is used and then takes values, in that order. Tests that count uploads
 * start a GLCallLog after the build, so building leaves no entries, and read values back from GL
 * to prove that the right ones arrived.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "platform/log/Log.h"
#include "tests/engine/core/gl/GLCallLog.h"
#include "tests/support/HeadlessGL.h"

namespace {

using Calls = std::vector<std::string>;

// ZT_MVPMatrix is not declared here; it comes from the header that the program class puts in front
// of the source.
const char* const kPlainVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = ZT_MVPMatrix * a_position; }
)";

const char* const kPlainFragment = R"(
void main() { gl_FragColor = vec4(1.0); }
)";

class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testGLSurface().isCurrent());
        // Programs of earlier tests may have left their state in the cache; forgetting it makes
        // the first use() of a test reach GL.
        glStateInvalidate();
    }
    // GL keeps an error until it is asked for, so this catches one raised anywhere in the test
    // body. A test that provokes an error has to drain it itself.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // Compiles, binds a_position to 0, links and finds the built-ins; null on any failure.
    static Ref<ZTGLProgram> build(const char* vertex, const char* fragment) {
        Ref<ZTGLProgram> program = ZTGLProgram::programWithVertexShaderByteArray(vertex, fragment);
        if (!program) return nullptr;
        // Attribute locations take effect only at a link, so they are bound before it. Uniform
        // locations exist only after a link, so updateUniforms() comes last.
        program->addAttribute(kZTAttributeNamePosition, kZTVertexAttrib_Position);
        if (!program->link()) return nullptr;
        program->updateUniforms();
        return program;
    }

    static std::vector<float> uniformValue(const ZTGLProgram& program, GLint location, std::size_t count) {
        // GL writes as many floats as the uniform has, up to 16 for a mat4, so the buffer has that
        // size before it is trimmed. A slot GL did not write stays NAN, which equals nothing and
        // fails the comparison.
        std::vector<float> value(16, NAN);
        glGetUniformfv(program.program(), location, value.data());
        value.resize(count);
        return value;
    }

    ZTAutoreleaseScope pool_;
};

// Puts one expression at a time into the same vertex shader. A uniform the shader does not use is
// not active after the link, so only the built-ins named in the expression can raise a flag. The
// projection matrix alone raises none; together with the model-view matrix it raises usesMV but
// not usesMVP.
TEST_F(GLProgramTest, FlagsFollowTheBuiltinUniformsTheShaderUses) {
    struct Case {
        const char* name;
        const char* position;  // the vertex shader's position expression
        // The braces below fill this in the order time, MVP, MV, random.
        ZTGLProgram::Flags expected;
    };
    const Case cases[] = {
        {"MVP only", "ZT_MVPMatrix * a_position", {false, true, false, false}},
        {"P without MV", "ZT_PMatrix * a_position", {false, false, false, false}},
        {"P and MV", "ZT_PMatrix * ZT_MVMatrix * a_position", {false, false, true, false}},
        {"Time", "a_position + ZT_Time", {true, false, false, false}},
        {"SinTime", "a_position + ZT_SinTime", {true, false, false, false}},
        {"CosTime", "a_position + ZT_CosTime", {true, false, false, false}},
        {"Random01", "a_position * ZT_Random01", {false, false, false, true}},
        {"none", "a_position", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const std::string vertex =
            std::string("attribute vec4 a_position;\nvoid main() { gl_Position = ") + c.position + "; }\n";
        Ref<ZTGLProgram> program = build(vertex.c_str(), kPlainFragment);
        ASSERT_TRUE(program) << c.name;
        const ZTGLProgram::Flags& f = program->flags();
        EXPECT_EQ(f.usesTime, c.expected.usesTime) << c.name;
        EXPECT_EQ(f.usesMVP, c.expected.usesMVP) << c.name;
        EXPECT_EQ(f.usesMV, c.expected.usesMV) << c.name;
        EXPECT_EQ(f.usesRandom, c.expected.usesRandom) << c.name;
        // A program without a sampler has -1 in that slot.
        EXPECT_EQ(program->uniform(kZTUniformSampler), -1) << c.name;
    }
}

// Uses all three matrices in one shader and checks which of them are sent again after a change to
// one matrix stack.
TEST_F(GLProgramTest, BuiltinsUploadOnlyWhatChanged) {
    Ref<ZTGLProgram> program = build(R"(
attribute vec4 a_position;
void main() { gl_Position = ZT_PMatrix * ZT_MVMatrix * a_position + ZT_MVPMatrix * a_position; }
)",
                                     kPlainFragment);
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->flags().usesMV && program->flags().usesMVP);
    const GLint p = program->uniform(kZTUniformPMatrix);
    const GLint mv = program->uniform(kZTUniformMVMatrix);
    const GLint mvp = program->uniform(kZTUniformMVPMatrix);

    ztMat4 ortho;
    mat4Orthographic(ortho, 0, 480, 0, 320, -1024, 1024);
    // The projection stack holds just the orthographic matrix and the model-view stack just the
    // move by (10, 20, 0), so the combined matrix can be worked out separately below.
    matrixStackMode(ZT_MATRIX_PROJECTION);
    matrixStackLoadIdentity();
    matrixStackMultiply(ortho);
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackLoadIdentity();
    matrixStackTranslate(10, 20, 0);

    GLCallLog log;
    program->use();
    program->setUniformsForBuiltins();
    auto matrix = [](GLint location) { return "uniformMatrix4fv(" + std::to_string(location) + ", 1)"; };
    // The comparison also fixes the order of the uploads: combined matrix, projection, model-view.
    EXPECT_EQ(log.take(), (Calls{matrix(mvp), matrix(p), matrix(mv)}));

    ztMat4 expected;
    ztMat4 translation;
    mat4Translation(translation, 10, 20, 0);
    // Projection times model-view, in that order. The floats are compared exactly, without a
    // tolerance.
    mat4Multiply(expected, ortho, translation);
    EXPECT_EQ(uniformValue(*program, mvp, 16), std::vector<float>(expected.mat, expected.mat + 16));
    EXPECT_EQ(uniformValue(*program, p, 16), std::vector<float>(ortho.mat, ortho.mat + 16));

    // Same stacks: no uniform call at all.
    program->setUniformsForBuiltins();
    EXPECT_EQ(log.take(), Calls{});

    // A moved node: the model-view matrices change, the projection does not.
    matrixStackPush();
    matrixStackTranslate(1, 0, 0);
    program->setUniformsForBuiltins();
    EXPECT_EQ(log.take(), (Calls{matrix(mvp), matrix(mv)}));
    // Takes back only the extra move by 1. The other two matrices stay on the global stacks until
    // the next glStateInvalidate() resets them.
    matrixStackPop();
}

// With t seconds from the source, ZT_Time holds t/10, t, 2t and 4t, and ZT_SinTime holds the sines
// of t/8, t/4, t/2 and t. For t = 2 that is 0.2, 2, 4, 8 and the sines of 0.25, 0.5, 1 and 2.
TEST_F(GLProgramTest, TimeComesFromTheTimeSource) {
    Ref<ZTGLProgram> program = build(R"(
attribute vec4 a_position;
void main() { gl_Position = a_position + ZT_Time + ZT_SinTime + ZT_CosTime; }
)",
                                     kPlainFragment);
    ASSERT_TRUE(program);
    program->use();

    ztSetShaderTimeSource(nullptr);
    program->setUniformsForBuiltins();  // no source: t = 0
    EXPECT_EQ(uniformValue(*program, program->uniform(kZTUniformTime), 4), (std::vector<float>{0, 0, 0, 0}));
    // The cosine of 0 is 1, so these four show that the uniform was really uploaded; a uniform
    // never set reads as 0.
    EXPECT_EQ(uniformValue(*program, program->uniform(kZTUniformCosTime), 4), (std::vector<float>{1, 1, 1, 1}));

    ztSetShaderTimeSource([] { return 2.0; });
    program->setUniformsForBuiltins();
    // The time source is global and must not reach later tests. The uploaded values stay in the
    // program, so the checks below still work.
    ztSetShaderTimeSource(nullptr);
    EXPECT_EQ(uniformValue(*program, program->uniform(kZTUniformTime), 4),
              (std::vector<float>{0.2f, 2.0f, 4.0f, 8.0f}));
    const std::vector<float> sinTime = uniformValue(*program, program->uniform(kZTUniformSinTime), 4);
    const float expected[] = {std::sin(0.25f), std::sin(0.5f), std::sin(1.0f), std::sin(2.0f)};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sinTime[i], expected[i]) << i;
}

// Sets each value twice and expects one GL call, then sets it at location -1 and expects none.
TEST_F(GLProgramTest, EachSetterUploadsOnceForARepeatedValueAndNeverForMinusOne) {
    // The sum reads every uniform, and the arrays at index 1, because the linker may drop an
    // unused uniform or shorten an array to the highest index in use.
    Ref<ZTGLProgram> program = build(R"(
attribute vec4 a_position;
uniform int u_i;
uniform float u_f1;
uniform vec2 u_f2;
uniform vec3 u_f3;
uniform vec4 u_f4;
uniform vec2 u_v2[2];
uniform vec3 u_v3[2];
uniform vec4 u_v4[2];
uniform mat4 u_m[2];
void main() {
    float s = float(u_i) + u_f1 + u_f2.x + u_f3.x + u_f4.x + u_v2[1].y + u_v3[1].z + u_v4[1].w;
    gl_Position = u_m[1] * a_position + vec4(s);
}
)",
                                     kPlainFragment);
    ASSERT_TRUE(program);
    program->use();
    ZTGLProgram& prog = *program;
    // 32 floats are two mat4, the largest upload here; the smaller setters use the first few
    // values.
    const float v[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

    struct Case {
        const char* uniform;  // queried as name, or name[0] for arrays
        std::string call;
        // GL returns one array element per query, so u_v2[0] reads back 2 floats although 4 were
        // uploaded.
        std::size_t floats;  // values read back from GL
        std::function<void(GLint)> set;
    };
    const Case cases[] = {
        {"u_f1", "uniform1f", 1, [&](GLint l) { prog.setUniformLocation(l, v[0]); }},
        {"u_f2", "uniform2f", 2, [&](GLint l) { prog.setUniformLocation(l, v[0], v[1]); }},
        {"u_f3", "uniform3f", 3, [&](GLint l) { prog.setUniformLocation(l, v[0], v[1], v[2]); }},
        {"u_f4", "uniform4f", 4, [&](GLint l) { prog.setUniformLocation(l, v[0], v[1], v[2], v[3]); }},
        {"u_v2[0]", "uniform2fv", 2, [&](GLint l) { prog.setUniformLocationWith2fv(l, v, 2); }},
        {"u_v3[0]", "uniform3fv", 3, [&](GLint l) { prog.setUniformLocationWith3fv(l, v, 2); }},
        {"u_v4[0]", "uniform4fv", 4, [&](GLint l) { prog.setUniformLocationWith4fv(l, v, 2); }},
        {"u_m[0]", "uniformMatrix4fv", 16, [&](GLint l) { prog.setUniformLocationWithMatrix4fv(l, v, 2); }},
    };

    GLCallLog log;
    for (const Case& c : cases) {
        const GLint location = prog.uniformLocationForName(c.uniform);
        ASSERT_NE(location, -1) << c.uniform;
        // The log shows a count only for array calls, whose names end in "v": at location 5, u_f2
        // expects "uniform2f(5)" and u_v2 expects "uniform2fv(5, 2)".
        const std::string count = c.call.ends_with("v") ? ", 2" : "";
        c.set(location);
        c.set(location);
        EXPECT_EQ(log.take(), (Calls{c.call + "(" + std::to_string(location) + count + ")"})) << c.uniform;
        EXPECT_EQ(uniformValue(prog, location, c.floats), std::vector<float>(v, v + c.floats)) << c.uniform;
        c.set(-1);
        EXPECT_EQ(log.take(), Calls{}) << c.uniform << " at -1";
    }

    // Arrays compare every element, not just the first.
    const GLint v4 = prog.uniformLocationForName("u_v4[0]");
    // Only the last number differs from what was uploaded, 9 instead of 8. A comparison of the
    // first vec4 alone would find 1, 2, 3, 4 in both and skip the upload.
    float changed[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    prog.setUniformLocationWith4fv(v4, changed, 2);
    EXPECT_EQ(log.take(), (Calls{"uniform4fv(" + std::to_string(v4) + ", 2)"}));

    const GLint i = prog.uniformLocationForName("u_i");
    // The first 7 goes up, the second is skipped and the 8 goes up, which makes two calls and
    // leaves 8 in GL.
    prog.setUniformLocationWithI1(i, 7);
    prog.setUniformLocationWithI1(i, 7);
    prog.setUniformLocationWithI1(i, 8);
    EXPECT_EQ(log.take(), (Calls{"uniform1i(" + std::to_string(i) + ")", "uniform1i(" + std::to_string(i) + ")"}));
    GLint readBack = 0;
    glGetUniformiv(prog.program(), i, &readBack);
    EXPECT_EQ(readBack, 8);
}

// Calls the cache directly, without uploading. The result is true when the bytes are new for the
// location, and false when they match the stored ones or the location is negative.
TEST_F(GLProgramTest, UniformCacheComparesBytesAndToleratesAChangedSize) {
    Ref<ZTGLProgram> program = build(kPlainVertex, kPlainFragment);
    ASSERT_TRUE(program);
    const float four[4] = {1, 2, 3, 4};
    // This value and the big array begin with the same bytes as the four floats, so a comparison
    // over the shorter length alone would wrongly see no change.
    const float one = 1;
    const float big[64] = {1, 2, 3, 4};

    EXPECT_FALSE(program->updateUniformLocation(-1, four, sizeof four));
    EXPECT_FALSE(program->updateUniformLocation(-5, four, sizeof four));

    EXPECT_TRUE(program->updateUniformLocation(3, four, sizeof four));
    EXPECT_FALSE(program->updateUniformLocation(3, four, sizeof four));
    // Another size at the same location is a change, never a read past either buffer.
    EXPECT_TRUE(program->updateUniformLocation(3, &one, sizeof one));
    EXPECT_FALSE(program->updateUniformLocation(3, &one, sizeof one));
    EXPECT_TRUE(program->updateUniformLocation(3, big, sizeof big));
    EXPECT_FALSE(program->updateUniformLocation(3, big, sizeof big));
    // These four floats were stored here before, but a location remembers only its latest value,
    // so going back counts as a change.
    EXPECT_TRUE(program->updateUniformLocation(3, four, sizeof four));
    // Locations are independent.
    EXPECT_TRUE(program->updateUniformLocation(4, four, sizeof four));
    EXPECT_FALSE(program->updateUniformLocation(3, four, sizeof four));
}

TEST_F(GLProgramTest, LeadingExtensionDirectivesGoAboveThePrependedLines) {
    // GLSL ES allows no statement before #extension; the precision line and the
    // header are prepended, so the directive must be moved above them.
    const char* fragment = "\n#extension GL_OES_standard_derivatives : enable\n"
                           "  #  extension GL_EXT_shader_texture_lod : enable\n\n"
                           "precision lowp float;\n"
                           "void main() { gl_FragColor = vec4(1.0); }\n";
    // The leading blank line and the spaces around the second # mean that directives must be found
    // by skipping white space, not by looking at the first character.
    Ref<ZTGLProgram> program = build(kPlainVertex, fragment);
    EXPECT_TRUE(program);
}

// The vertex case uses an undeclared name and the fragment case lacks a semicolon; the other stage
// is valid each time, so the message must name the stage that failed.
TEST_F(GLProgramTest, ACompileFailureIsReportedNotFatal) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* reported;
    };
    const Case cases[] = {
        {"vertex", "void main() { gl_Position = undefined_thing; }", kPlainFragment,
         "ZTGLProgram: the vertex shader does not compile: "},
        {"fragment", kPlainVertex, "void main() { gl_FragColor = vec4(1.0) }",
         "ZTGLProgram: the fragment shader does not compile: "},
    };
    for (const Case& c : cases) {
        // Has to exist before the compile, since it collects the lines logged while it is in
        // scope.
        platform::log::Capture capture;
        ZTGLProgram* program = ZTGLProgram::programWithVertexShaderByteArray(c.vertex, c.fragment);
        const auto lines = capture.lines();
        EXPECT_EQ(program, nullptr) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        const std::string& err = lines[0].text;
        EXPECT_EQ(lines[0].logger, "engine");
        EXPECT_EQ(lines[0].level, platform::log::Level::Error);
        EXPECT_TRUE(err.starts_with(c.reported)) << err;
        // Asks for at least two characters after the prefix, so a message that ends where the
        // shader log should begin does not pass.
        EXPECT_GT(err.size(), std::string(c.reported).size() + 1) << "the shader log is missing: " << err;
        // Shader logs from GL often contain line breaks; the message has to arrive as a single
        // line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 0) << err;
    }
}

TEST_F(GLProgramTest, ALinkFailureIsDetected) {
    // Both stages compile, but the varying's type differs between them.
    Ref<ZTGLProgram> program = ZTGLProgram::programWithVertexShaderByteArray(R"(
attribute vec4 a_position;
varying vec2 v_value;
void main() { v_value = a_position.xy; gl_Position = a_position; }
)",
                                                                            R"(
varying vec4 v_value;
void main() { gl_FragColor = v_value; }
)");
    // Creation succeeds because each stage is valid by itself; GL compares the varyings of the two
    // stages only when linking.
    ASSERT_TRUE(program);
    platform::log::Capture capture;
    EXPECT_FALSE(program->link());
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string err = capture.lines()[0].text;
    EXPECT_TRUE(err.starts_with("ZTGLProgram: program " + std::to_string(program->program()) + " does not link: "))
        << err;
    EXPECT_FALSE(program->programLog().empty());
    // The shaders are gone either way.
    EXPECT_TRUE(program->vertexShaderLog().empty());
    EXPECT_TRUE(program->fragmentShaderLog().empty());
}

TEST_F(GLProgramTest, FilesAreFoundThroughTheFileUtilities) {
    // The process id keeps test runs that happen at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ztglprogram-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string vertex = (dir / "plain.vsh").string();
    const std::string fragment = (dir / "plain.fsh").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(vertex) << kPlainVertex;
    std::ofstream(fragment) << kPlainFragment;

    Ref<ZTGLProgram> both = ZTGLProgram::programWithVertexShaderFilename(vertex, fragment);
    ASSERT_TRUE(both);
    both->addAttribute(kZTAttributeNamePosition, kZTVertexAttrib_Position);
    EXPECT_TRUE(both->link()) << both->programLog();

    // One name found is enough to make a program; none found makes none.
    EXPECT_TRUE(ZTGLProgram::programWithVertexShaderFilename("no-such-shader.vsh", fragment));
    EXPECT_FALSE(ZTGLProgram::programWithVertexShaderFilename("no-such-shader.vsh", "no-such-shader.fsh"));
    std::filesystem::remove_all(dir);
}

// Before the link the text shows the names of both shaders, which are not 0. Linking lets the
// shaders go, so the same text then ends with two zeros.
TEST_F(GLProgramTest, DescriptionNamesTheGLObjects) {
    Ref<ZTGLProgram> program = ZTGLProgram::programWithVertexShaderByteArray(kPlainVertex, kPlainFragment);
    ASSERT_TRUE(program);
    const std::string before = program->description();
    EXPECT_TRUE(before.starts_with("<ZTGLProgram = 0x")) << before;
    EXPECT_NE(before.find(" | Program = " + std::to_string(program->program()) + ", VertexShader = "),
              std::string::npos)
        << before;
    EXPECT_EQ(before.find("VertexShader = 0,"), std::string::npos) << before;
    ASSERT_TRUE(program->link());
    EXPECT_TRUE(program->description().ends_with(", VertexShader = 0, FragmentShader = 0>"))
        << program->description();
}

TEST_F(GLProgramTest, ReleasingTheCurrentProgramMakesTheNextUseReachGL) {
    // Held by this one reference, so that setting the pointer to null below deletes the program at
    // once instead of at some later release.
    auto program = ztMake<ZTGLProgram>(ZT_INIT(initWithVertexShaderByteArray, kPlainVertex, kPlainFragment));
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->link());
    // The name is needed after the program object is gone, so it is copied first.
    const GLuint name = program->program();
    program->use();

    GLCallLog log;
    program = nullptr;
    EXPECT_EQ(log.take(), (Calls{"deleteProgram(" + std::to_string(name) + ")"}));
    // A later program may get the same name: the cache must not skip it.
    glStateUseProgram(name);
    EXPECT_EQ(log.take(), (Calls{"useProgram(" + std::to_string(name) + ")"}));
    // Leaves no program current, so that neither the cache nor GL carries the stale name into the
    // next test.
    glStateUseProgram(0);
    glGetError();  // GL may refuse the stale name; only the call mattered
}

}  // namespace
