#pragma once
// The GL entry points that the state cache and the programs' uniform uploads
// go through. The table defaults to the real OpenGL ES functions; a test swaps
// in wrappers (that count or record, then forward to the saved table) and puts
// the saved table back when it is done. Main thread only, like all GL work.

#include <GLES2/gl2.h>

struct ZTGLCalls {
    void (*useProgram)(GLuint program);
    void (*deleteProgram)(GLuint program);
    void (*blendFunc)(GLenum sfactor, GLenum dfactor);
    void (*enable)(GLenum cap);
    void (*disable)(GLenum cap);
    void (*activeTexture)(GLenum texture);
    void (*bindTexture)(GLenum target, GLuint texture);
    void (*deleteTextures)(GLsizei n, const GLuint* textures);
    // GL_OES_vertex_array_object; the default resolves the extension function on
    // first use and does nothing when the driver lacks it.
    void (*bindVertexArrayOES)(GLuint array);
    void (*enableVertexAttribArray)(GLuint index);
    void (*disableVertexAttribArray)(GLuint index);
    void (*uniform1i)(GLint location, GLint v0);
    void (*uniform1f)(GLint location, GLfloat v0);
    void (*uniform2f)(GLint location, GLfloat v0, GLfloat v1);
    void (*uniform3f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    void (*uniform4f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    void (*uniform2fv)(GLint location, GLsizei count, const GLfloat* value);
    void (*uniform3fv)(GLint location, GLsizei count, const GLfloat* value);
    void (*uniform4fv)(GLint location, GLsizei count, const GLfloat* value);
    void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
};

// The table in use (process-wide).
ZTGLCalls& ztgl();
// The real GL functions: `ztgl() = ztglDefaultCalls();` restores the table.
const ZTGLCalls& ztglDefaultCalls();
