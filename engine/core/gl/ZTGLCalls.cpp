#include "engine/core/gl/ZTGLCalls.h"

#include "platform/gl/GLExtensions.h"

namespace {

// The OES entry point is not part of core ES 2.0: it is loaded by address with
// the other extension functions, here at the latest.
void bindVertexArrayFromExtension(GLuint array) {
    if (!platform::gles::bindVertexArrayOES) platform::gles::loadExtensions();
    if (platform::gles::bindVertexArrayOES) platform::gles::bindVertexArrayOES(array);
}

const ZTGLCalls kDefaultCalls = {
    &glUseProgram,
    &glDeleteProgram,
    &glBlendFunc,
    &glEnable,
    &glDisable,
    &glActiveTexture,
    &glBindTexture,
    &glDeleteTextures,
    &bindVertexArrayFromExtension,
    &glEnableVertexAttribArray,
    &glDisableVertexAttribArray,
    &glUniform1i,
    &glUniform1f,
    &glUniform2f,
    &glUniform3f,
    &glUniform4f,
    &glUniform2fv,
    &glUniform3fv,
    &glUniform4fv,
    &glUniformMatrix4fv,
};

}  // namespace

ZTGLCalls& ztgl() {
    static ZTGLCalls calls = kDefaultCalls;
    return calls;
}

const ZTGLCalls& ztglDefaultCalls() { return kDefaultCalls; }
