/*
 * Fills a set of global function pointers according to what the current context's extension string
 * lists. loadExtensions checks for a context, tests each extension once and loads its functions as
 * a group, so the functions of one extension are never looked up when it is unlisted. The
 * addresses come from EGL through glProcAddress.
 */
#include "platform/gl/GLExtensions.h"

#include <EGL/egl.h>

#include <cstring>

#include "platform/gl/GLSurface.h"

namespace platform::gles {

PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT = nullptr;

namespace {

// The GL loader answers a dispatch stub even for functions no driver has, so a
// pointer is taken only when its extension is listed.
template <class F>
void load(F& pointer, bool present, const char* name) {
    // Assigning null as well clears a pointer left from an earlier context that had the extension.
    pointer = present ? reinterpret_cast<F>(glProcAddress(name)) : nullptr;
}

}  // namespace

bool extensionListHas(const char* list, const char* name) {
    if (!list || !name || !*name) return false;
    const std::size_t n = std::strlen(name);
    // strstr also finds the name inside longer words, so the search goes on past a partial match.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        bool startsWord = p == list || p[-1] == ' ';
        // Searching "GL_OES_map" in "GL_OES_mapbuffer" stops at 'b', neither a space nor the end,
        // so it is no match.
        bool endsWord = p[n] == '\0' || p[n] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool hasExtension(const char* name) {
    // glGetString needs a current context, so this is tested before any GL call.
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    return extensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool loadExtensions() {
    const bool current = eglGetCurrentContext() != EGL_NO_CONTEXT;
    const bool vao = current && hasExtension("GL_OES_vertex_array_object");
    const bool map = current && hasExtension("GL_OES_mapbuffer");
    const bool discard = current && hasExtension("GL_EXT_discard_framebuffer");
    // Runs without a context too: all three flags are then false and every pointer becomes null.
    load(genVertexArraysOES, vao, "glGenVertexArraysOES");
    load(bindVertexArrayOES, vao, "glBindVertexArrayOES");
    load(deleteVertexArraysOES, vao, "glDeleteVertexArraysOES");
    load(mapBufferOES, map, "glMapBufferOES");
    load(unmapBufferOES, map, "glUnmapBufferOES");
    load(discardFramebufferEXT, discard, "glDiscardFramebufferEXT");
    return current;
}

}  // namespace platform::gles

namespace platform {

// Both back-ends run on EGL, so one loader serves them.
void* glProcAddress(const char* name) {
    if (!name) return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace platform
