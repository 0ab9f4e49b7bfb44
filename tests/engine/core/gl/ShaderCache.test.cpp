/*
 * Checks the built-in shader programs from linking to pixels on the headless context that these
 * tests share. The cache tests look up programs by key and follow their ownership through
 * replacement and purge; the drawing tests set up a small framebuffer and a one-unit-per-pixel
 * projection, draw one quad with client-side arrays and compare exact colours. GL state, the state
 * cache, the matrix stacks and the shader cache all outlive a test, so the fixture resets the
 * vertex state before each one and switches the arrays off after it.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/gl/ZTShaders.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "tests/support/HeadlessGL.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel pixelAt(int x, int y) {
    Pixel p{};
    // A failed read leaves zeros, which would pass for a cleared pixel, so the read's own result
    // is checked too.
    EXPECT_TRUE(readPixelRGBA(x, y, p.data()));
    return p;
}

// A small framebuffer object with one RGBA8 colour renderbuffer, bound while it lives.
class TestFramebuffer {
public:
    TestFramebuffer(int width, int height) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        // The viewport matches the storage, which setPixelProjection relies on for its one unit
        // per pixel. The clear to transparent black gives the untouched pixels a known value.
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~TestFramebuffer() {
        // Goes back to framebuffer 0, not to whatever was bound before the constructor.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteFramebuffers(1, &fbo_);
    }
    // A copy would delete the same GL names a second time.
    TestFramebuffer(const TestFramebuffer&) = delete;
    TestFramebuffer& operator=(const TestFramebuffer&) = delete;

    // Asks about the bound framebuffer, so the answer holds only while this object's own is bound.
    bool isComplete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

private:
    GLuint fbo_ = 0;
    GLuint colour_ = 0;
};

class ShaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testGLSurface().isCurrent());
        // Earlier tests may have left GL and the state cache in disagreement. The cache is told to
        // forget what it knows, and the arrays are then switched off in GL directly.
        glStateInvalidate();
        for (GLuint i = 0; i < kZTVertexAttrib_MAX; ++i) glDisableVertexAttribArray(i);
        // With a buffer bound, glVertexAttribPointer would take the tests' array addresses as
        // offsets into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    void TearDown() override {
        // The arrays still point at locals of the finished test, so they must not stay enabled for
        // a later draw.
        glStateEnableVertexAttribs(kZTVertexAttribFlag_None);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Projection: one unit per pixel of a width × height framebuffer; model-view: identity.
    static void setPixelProjection(int width, int height) {
        ztMat4 ortho;
        // For a width of 16, x = 4 maps to -0.5 in clip space, which a viewport 16 wide turns back
        // into pixel position 4.
        mat4Orthographic(ortho, 0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1);
        matrixStackMode(ZT_MATRIX_PROJECTION);
        matrixStackLoadIdentity();
        matrixStackMultiply(ortho);
        // Leaves the model-view stack selected, so a translate that follows moves the model and
        // not the projection.
        matrixStackMode(ZT_MATRIX_MODELVIEW);
        matrixStackLoadIdentity();
    }

    ZTAutoreleaseScope pool_;
};

TEST_F(ShaderCacheTest, AllEightBuiltinProgramsLinkWithTheirAttributesAndUniforms) {
    struct Attribute {
        const char* name;
        GLint index;
    };
    struct Case {
        const char* key;
        std::vector<Attribute> attributes;
        bool samples;
        std::vector<const char*> ownUniforms;
    };
    // The indices are the slots that the drawing code feeds. The last program spells its
    // coordinate a_texcoord, in lower case, but has it in the same slot 2.
    const Attribute position{"a_position", 0}, color{"a_color", 1}, texCoord{"a_texCoord", 2};
    const Case cases[] = {
        {"ShaderPositionTextureColor", {position, color, texCoord}, true, {}},
        {"ShaderPositionTextureColorAlphaTest", {position, color, texCoord}, true, {"ZT_AlphaValue"}},
        {"ShaderPositionColor", {position, color}, false, {}},
        {"ShaderPositionTexture", {position, texCoord}, true, {}},
        {"ShaderPositionTexture_uColor", {position, texCoord}, true, {"u_color"}},
        {"ShaderPositionTextureA8Color", {position, color, texCoord}, true, {}},
        {"ShaderPosition_uColor", {position}, false, {"u_color", "u_pointSize"}},
        {"ShaderPositionLengthTextureColor", {position, {"a_texcoord", 2}, color}, false, {}},
    };
    ZTShaderCache* cache = ZTShaderCache::sharedShaderCache();
    ASSERT_NE(cache, nullptr);
    for (const Case& c : cases) {
        ZTGLProgram* program = cache->programForKey(c.key);
        ASSERT_NE(program, nullptr) << c.key;
        GLint linked = GL_FALSE;
        glGetProgramiv(program->program(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << c.key;

        const ZTGLProgram::Flags& f = program->flags();
        EXPECT_TRUE(f.usesMVP) << c.key;
        EXPECT_FALSE(f.usesMV || f.usesTime || f.usesRandom) << c.key;

        for (const Attribute& a : c.attributes) {
            EXPECT_EQ(glGetAttribLocation(program->program(), a.name), a.index) << c.key << " " << a.name;
        }
        // GL answers -1 for a uniform that the linked program does not use, so this tells the
        // texturing programs from the others.
        EXPECT_EQ(program->uniform(kZTUniformSampler) != -1, c.samples) << c.key;
        if (c.samples) {
            // Starts at -1 so that a query that writes nothing cannot pass for texture unit 0.
            GLint unit = -1;
            glGetUniformiv(program->program(), program->uniform(kZTUniformSampler), &unit);
            EXPECT_EQ(unit, 0) << c.key;
        }
        for (const char* name : c.ownUniforms) {
            EXPECT_NE(program->uniformLocationForName(name), -1) << c.key << " " << name;
        }
    }
}

TEST_F(ShaderCacheTest, BothEdgesOfTheDrawNodeProgramBuild) {
    // The smooth edge is used where the driver has standard derivatives, the
    // step edge elsewhere; both must build wherever they may be chosen.
    for (const char* fragment :
         {ztPositionLengthTextureColor_frag, ztPositionLengthTextureColorNoDerivatives_frag}) {
        Ref<ZTGLProgram> program =
            ZTGLProgram::programWithVertexShaderByteArray(ztPositionLengthTextureColor_vert, fragment);
        ASSERT_TRUE(program);
        // Attribute slots take effect only when the program is linked, so they are bound before
        // link().
        program->addAttribute("a_position", 0);
        program->addAttribute("a_color", 1);
        program->addAttribute("a_texcoord", 2);
        EXPECT_TRUE(program->link()) << program->programLog();
    }
}

TEST_F(ShaderCacheTest, KeysAnswerTheirProgramOrNull) {
    ZTShaderCache* cache = ZTShaderCache::sharedShaderCache();
    EXPECT_EQ(cache->programForKey("NoSuchShader"), nullptr);
    EXPECT_EQ(cache->programForKey(""), nullptr);

    Ref<ZTGLProgram> mine = cache->programForKey(kZTShader_PositionColor);
    ZTGLProgram* other = cache->programForKey(kZTShader_PositionTexture);
    // Files a second key for a program that is already cached. Adding another program under that
    // key then replaces this entry only, and the program is still found under its first key.
    cache->addProgram(other, "Mine");
    EXPECT_EQ(cache->programForKey("Mine"), other);
    cache->addProgram(mine, "Mine");
    EXPECT_EQ(cache->programForKey("Mine"), mine.get());
    EXPECT_EQ(cache->programForKey(kZTShader_PositionTexture), other);
}

TEST_F(ShaderCacheTest, PurgeLeavesProgramsThatSomeoneHolds) {
    {
        // If the cache is first built here, its programs' factory references end with this scope.
        // In pool_ they would last to the end of the test, and the retain count of 1 expected
        // below would be higher.
        ZTAutoreleaseScope building;  // the programs' factory references go here
        ZTShaderCache::sharedShaderCache();
    }
    Ref<ZTGLProgram> held = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionColor);
    ASSERT_TRUE(held);
    const GLuint name = held->program();
    ZTShaderCache::purgeSharedShaderCache();
    EXPECT_EQ(held->retainCount(), 1u);
    EXPECT_EQ(glIsProgram(name), GL_TRUE);

    ZTGLProgram* rebuilt = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionColor);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, held.get());
    // The held program still occupies its GL name, so the rebuilt one must have a different name.
    EXPECT_NE(rebuilt->program(), name);

    held = nullptr;
    // The last reference deletes the program. GL gives up the name at once only because the
    // program is not in use; otherwise it would merely be marked for deletion.
    EXPECT_EQ(glIsProgram(name), GL_FALSE);
}

TEST_F(ShaderCacheTest, PositionColorDrawsAQuadWithExactPixels) {
    constexpr int kSize = 16;
    TestFramebuffer fb(kSize, kSize);
    ASSERT_TRUE(fb.isComplete());
    setPixelProjection(kSize, kSize);
    // The 8x8 quad then spans 4 to 12, and GL fills the pixels whose centres lie inside, from 4.5
    // to 11.5.
    matrixStackTranslate(4, 4, 0);  // the quad covers pixels 4..11 in both directions

    ZTGLProgram* program = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionColor);
    ASSERT_NE(program, nullptr);
    const GLfloat positions[] = {0, 0, 8, 0, 0, 8, 8, 8};
    const GLubyte colours[] = {51, 102, 255, 255, 51, 102, 255, 255, 51, 102, 255, 255, 51, 102, 255, 255};
    // Uniform values go to the program in use, so use() comes first. The matrices must be final by
    // then too, as the next call uploads them.
    program->use();
    program->setUniformsForBuiltins();
    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position | kZTVertexAttribFlag_Color);
    // Writes the shader's output unchanged, so the colours can be compared exactly. 51 is 0.2 of
    // 255 and comes back as 51.
    glStateBlendFunc(GL_ONE, GL_ZERO);
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    const Pixel quad{51, 102, 255, 255};
    const Pixel clear{0, 0, 0, 0};
    // The points sit on both sides of the edges: 4 and 11 are the first and last pixels inside, 3
    // and 12 the nearest outside.
    const struct {
        int x, y;
        Pixel expected;
    } probes[] = {
        {4, 4, quad}, {11, 11, quad}, {8, 5, quad}, {4, 11, quad},
        {3, 4, clear}, {4, 3, clear}, {12, 11, clear}, {11, 12, clear}, {0, 0, clear}, {15, 15, clear},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(pixelAt(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
    }
}

TEST_F(ShaderCacheTest, DrawNodeProgramDrawsAPremultipliedDisc) {
    constexpr int kSize = 32;
    TestFramebuffer fb(kSize, kSize);
    ASSERT_TRUE(fb.isComplete());
    setPixelProjection(kSize, kSize);

    ZTGLProgram* program = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionLengthTextureColor);
    ASSERT_NE(program, nullptr);
    // One quad over the whole target; texture coordinates run -1..1 from the centre.
    const GLfloat positions[] = {0, 0, kSize, 0, 0, kSize, kSize, kSize};
    // The distance from the centre decides the shape. Pixel (8, 16) has its centre at about
    // (-0.47, 0.03), inside the disc of radius 1; the corner pixel (0, 0) is at about (-0.97,
    // -0.97), a distance of 1.37, and stays outside.
    const GLfloat texcoords[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Full red with alpha 51 is not premultiplied here; the shader does that, 255 * 51 / 255 = 51,
    // so red comes back equal to alpha.
    const GLubyte colours[] = {255, 0, 0, 51, 255, 0, 0, 51, 255, 0, 0, 51, 255, 0, 0, 51};
    program->use();
    program->setUniformsForBuiltins();
    glStateEnableVertexAttribs(kZTVertexAttribFlag_PosColorTex);
    glStateBlendFunc(GL_ONE, GL_ZERO);
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
    glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // Inside: the colour premultiplied by its alpha; outside the disc: nothing.
    EXPECT_EQ(pixelAt(16, 16), (Pixel{51, 0, 0, 51}));
    EXPECT_EQ(pixelAt(8, 16), (Pixel{51, 0, 0, 51}));
    // Only points well away from the rim are probed, because the smooth and the step edge differ
    // there and the driver decides which one is used.
    EXPECT_EQ(pixelAt(0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(31, 31), (Pixel{0, 0, 0, 0}));
}

}  // namespace
