/*
 * Checks the whole-word search in an extension list, and that the GL entry points loaded at run
 * time agree with the list of the current context. The first test needs no context. The other two
 * call testGLSurface() before loadExtensions(), because loading depends on a current context. The
 * loaded function pointers live in the namespace and are shared between tests, so the test that
 * takes the context away loads them again at its end.
 */
#include "platform/gl/GLExtensions.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include "tests/support/HeadlessGL.h"

namespace gles = platform::gles;

TEST(GLExtensions, ListMatchIsWholeWord) {
    // The second entry goes on with "_extra", so a plain substring search would report
    // GL_EXT_discard_framebuffer as present when it is not.
    const char* list = "GL_OES_mapbuffer GL_EXT_discard_framebuffer_extra GL_OES_vertex_array_object";
    struct Case {
        const char* list;
        const char* name;
        bool expected;
    } cases[] = {
        {list, "GL_OES_mapbuffer", true},             // first
        {list, "GL_OES_vertex_array_object", true},   // last
        {list, "GL_EXT_discard_framebuffer", false},  // only a prefix of a longer name
        {list, "OES_mapbuffer", false},               // only a suffix
        {list, "GL_OES_map", false},
        {"GL_A GL_EXT_discard_framebuffer_extra GL_EXT_discard_framebuffer", "GL_EXT_discard_framebuffer", true},
        {list, "", false},
        {"", "GL_OES_mapbuffer", false},
        {nullptr, "GL_OES_mapbuffer", false},
        {list, nullptr, false},
    };
    // The sixth case puts the longer name before the exact one: a search that gives up after the
    // first partial hit fails there.
    for (const Case& c : cases)
        EXPECT_EQ(gles::extensionListHas(c.list, c.name), c.expected)
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(GLExtensions, LoadsFunctionsOfListedExtensionsOnly) {
    testGLSurface();
    ASSERT_TRUE(gles::loadExtensions());
    // Comparing pointer and list, rather than expecting support, lets this pass on drivers with
    // and without the extension.
    EXPECT_EQ(gles::genVertexArraysOES != nullptr, gles::hasExtension("GL_OES_vertex_array_object"));
    EXPECT_EQ(gles::bindVertexArrayOES != nullptr, gles::hasExtension("GL_OES_vertex_array_object"));
    EXPECT_EQ(gles::deleteVertexArraysOES != nullptr, gles::hasExtension("GL_OES_vertex_array_object"));
    EXPECT_EQ(gles::mapBufferOES != nullptr, gles::hasExtension("GL_OES_mapbuffer"));
    EXPECT_EQ(gles::unmapBufferOES != nullptr, gles::hasExtension("GL_OES_mapbuffer"));
    EXPECT_EQ(gles::discardFramebufferEXT != nullptr, gles::hasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_FALSE(gles::hasExtension("GL_NO_such_extension"));

    // Without a context nothing is loaded.
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    EXPECT_FALSE(gles::loadExtensions());
    EXPECT_EQ(gles::genVertexArraysOES, nullptr);
    EXPECT_EQ(gles::discardFramebufferEXT, nullptr);
    EXPECT_FALSE(gles::hasExtension("GL_OES_mapbuffer"));
    testGLSurface();
    // Fills the shared pointers again, which the failed load above left null.
    EXPECT_TRUE(gles::loadExtensions());
}

TEST(GLExtensions, LoadedFunctionsWork) {
    testGLSurface();
    ASSERT_TRUE(gles::loadExtensions());
    if (!gles::genVertexArraysOES) GTEST_SKIP() << "no GL_OES_vertex_array_object";

    GLuint array = 0;
    gles::genVertexArraysOES(1, &array);
    ASSERT_NE(array, 0u);
    gles::bindVertexArrayOES(array);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(GLuint(bound), array);
    gles::bindVertexArrayOES(0);
    gles::deleteVertexArraysOES(1, &array);

    if (gles::mapBufferOES) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Null data allocates the 16 bytes without filling them; mapping needs a buffer that has
        // storage.
        glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
        void* p = gles::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(gles::unmapBufferOES(GL_ARRAY_BUFFER));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
