/*
 * Filters GL state changes by comparing each request with a remembered value and calling the
 * ztgl() table only on a difference. All functions share one StateCache object, created on first
 * use. The delete functions also clear a matching entry, because GL may hand a freed name out
 * again. Attribute arrays are handled with vertex array object 0 bound, so their cached flags
 * describe that object alone.
 */
#include "engine/core/gl/ZTGLStateCache.h"

#include <cstdint>

#include "engine/core/gl/ZTGLCalls.h"
#include "engine/core/math/ZTMatrixStack.h"

namespace {

// Only unit 0 is used; the slots mirror GL's texture units.
constexpr int kMaxActiveTextures = 16;
// "Unknown": matches no GL name, so the next call always reaches GL.
constexpr std::int64_t kUnknown = -1;

// The names are held in signed 64 bits so that -1 stays distinct from all 32-bit GL values,
// 0xFFFFFFFF included.
struct StateCache {
    std::int64_t currentProgram = kUnknown;
    std::int64_t blendSource = kUnknown;
    std::int64_t blendDest = kUnknown;
    std::int64_t boundTextures[kMaxActiveTextures] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                                      kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                                      kUnknown, kUnknown, kUnknown, kUnknown};
    bool positionEnabled = false;
    bool colorEnabled = false;
    bool texCoordsEnabled = false;
    GLuint vao = 0;
};

StateCache& state() {
    static StateCache cache;
    return cache;
}

// Brings one attribute array to the wanted state, calling GL only on a change.
void setAttribArray(bool& cached, bool wanted, GLuint index) {
    if (cached == wanted) return;
    if (wanted) {
        ztgl().enableVertexAttribArray(index);
    } else {
        ztgl().disableVertexAttribArray(index);
    }
    cached = wanted;
}

}  // namespace

void glStateInvalidate() {
    matrixStackFreeAll();
    StateCache& s = state();
    // The object stays bound in GL, so its name must survive the reset. If 5 were replaced by 0,
    // glStateBindVAO(0) would return early and leave 5 bound.
    const GLuint vao = s.vao;
    s = StateCache{};
    s.vao = vao;
}

void glStateUseProgram(GLuint program) {
    StateCache& s = state();
    if (s.currentProgram == program) return;
    s.currentProgram = program;
    ztgl().useProgram(program);
}

void glStateDeleteProgram(GLuint program) {
    StateCache& s = state();
    // Without this, a new program given the same number would be taken for the current one and
    // never be made current.
    if (s.currentProgram == program) s.currentProgram = kUnknown;
    ztgl().deleteProgram(program);
}

void glStateBlendFunc(GLenum sfactor, GLenum dfactor) {
    StateCache& s = state();
    if (s.blendSource == sfactor && s.blendDest == dfactor) return;
    s.blendSource = sfactor;
    s.blendDest = dfactor;
    // Source times one plus destination times zero is just the source, so blending can be off with
    // the same result.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        ztgl().disable(GL_BLEND);
    } else {
        ztgl().enable(GL_BLEND);
        ztgl().blendFunc(sfactor, dfactor);
    }
}

void glStateBindTexture(GLuint texture) {
    StateCache& s = state();
    if (s.boundTextures[0] == texture) return;
    s.boundTextures[0] = texture;
    // glBindTexture acts on the active unit, so unit 0 is selected first in case other code left
    // another one active.
    ztgl().activeTexture(GL_TEXTURE0);
    ztgl().bindTexture(GL_TEXTURE_2D, texture);
}

void glStateDeleteTexture(GLuint texture) {
    StateCache& s = state();
    if (s.boundTextures[0] == texture) s.boundTextures[0] = kUnknown;
    ztgl().deleteTextures(1, &texture);
}

void glStateBindVAO(GLuint vao) {
    StateCache& s = state();
    if (s.vao == vao) return;
    s.vao = vao;
    ztgl().bindVertexArrayOES(vao);
}

void glStateEnableVertexAttribs(unsigned flags) {
    // Has to come before the array changes. With flags 5 (position and texture coordinates),
    // arrays 0 and 2 end up enabled and 1 disabled.
    glStateBindVAO(0);
    StateCache& s = state();
    setAttribArray(s.positionEnabled, (flags & kZTVertexAttribFlag_Position) != 0, kZTVertexAttrib_Position);
    setAttribArray(s.colorEnabled, (flags & kZTVertexAttribFlag_Color) != 0, kZTVertexAttrib_Color);
    setAttribArray(s.texCoordsEnabled, (flags & kZTVertexAttribFlag_TexCoords) != 0, kZTVertexAttrib_TexCoords);
}

void glStateEnableServerState(unsigned flags) { (void)flags; }
