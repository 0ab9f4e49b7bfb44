#pragma once
// The OpenGL ES extension functions the engine uses, loaded once a context is
// current. Each pointer is null when its extension is missing, so callers test
// the pointer (or hasExtension) before calling it.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace platform::gles {

// GL_OES_vertex_array_object
extern PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES;
extern PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES;
extern PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES;
// GL_OES_mapbuffer
extern PFNGLMAPBUFFEROESPROC mapBufferOES;
extern PFNGLUNMAPBUFFEROESPROC unmapBufferOES;
// GL_EXT_discard_framebuffer
extern PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT;

// Loads the pointers above for the current context; answers false (all null)
// when no context is current. Safe to call again, e.g. after a new context.
bool loadExtensions();

// Whether the current context lists the extension `name` (a whole word of
// GL_EXTENSIONS; a longer name that begins with it does not count).
bool hasExtension(const char* name);

// The same test on any space-separated list (GL or EGL extension strings);
// null or empty inputs answer false.
bool extensionListHas(const char* list, const char* name);

}  // namespace platform::gles
