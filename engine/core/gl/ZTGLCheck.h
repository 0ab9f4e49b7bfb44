#pragma once
// The engine's one log line: a pending GL error, printed with the place that
// found it ("-[ZTDirector end]", 522).

#include <GLES2/gl2.h>

#include <cstdio>

// Reads one pending GL error; when there is one, prints
// "OpenGL error 0x%04X in %s %d\n" to standard output. Answers the error, or
// GL_NO_ERROR.
inline GLenum ztCheckGLError(const char* function, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGL error 0x%04X in %s %d\n", static_cast<unsigned>(error), function, line);
        std::fflush(stdout);
    }
    return error;
}

// The same check in debug builds only; release builds skip the glGetError round trip.
#ifndef NDEBUG
#define ZT_CHECK_GL_ERROR_DEBUG(function, line) ztCheckGLError((function), (line))
#else
#define ZT_CHECK_GL_ERROR_DEBUG(function, line) ((void)0)
#endif
