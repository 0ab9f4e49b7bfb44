/*
 * Draws points from the caller's memory with one shared shader program. The setters just store a
 * colour or a size; drawPoint and drawPoints both go through drawPointArray, which fetches the
 * program if needed and uploads the stored values with each draw. Colour and size do not depend on
 * the program, so they can be set before the first draw.
 */
#include "engine/core/gl/ZTDrawingPrimitives.h"

#include <GLES2/gl2.h>


#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"

namespace {

struct PrimitivesState {
    // Retained by hand: a static Ref would release it after the GL context is gone.
    ZTGLProgram* program = nullptr;
    // -1 is also what GL answers for a uniform the program does not have.
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    bool initialized = false;
    ztColor4F color{1, 1, 1, 1};
    float pointSize = 1.0f;
};

PrimitivesState& primitivesState() {
    static PrimitivesState s;
    return s;
}

// Fetches the program and its uniform locations on first use; false without one.
bool lazyInit() {
    PrimitivesState& s = primitivesState();
    if (!s.initialized) {
        ZTGLProgram* program = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_Position_uColor);
        // initialized stays false, so the next draw tries again.
        if (!program) return false;
        program->retain();
        s.program = program;
        s.colorLocation = glGetUniformLocation(program->program(), "u_color");
        s.pointSizeLocation = glGetUniformLocation(program->program(), "u_pointSize");
        s.initialized = true;
    }
    return true;
}

// The vertices must be tightly packed x, y float pairs. Without a program nothing is drawn and
// glDrawCount stays as it was.
void drawPointArray(const void* vertices, std::uint32_t count) {
    if (!lazyInit()) return;
    PrimitivesState& s = primitivesState();
    glStateEnableVertexAttribs(kZTVertexAttribFlag_Position);
    s.program->use();
    s.program->setUniformsForBuiltins();
    s.program->setUniformLocationWith4fv(s.colorLocation, &s.color.r, 1);
    s.program->setUniformLocation(s.pointSizeLocation, s.pointSize);
    // This is an address in client memory, so no array buffer may be bound, or GL would take it as
    // an offset. glDrawArrays reads the data during the call, which is why drawPoint can pass a
    // local.
    glVertexAttribPointer(kZTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    ++glDrawCount;
}

}  // namespace

void drawPoint(CGPoint point) {
    const ztVertex2F p{static_cast<float>(point.x), static_cast<float>(point.y)};
    drawPointArray(&p, 1);
}

void drawPoints(const CGPoint* points, std::uint32_t count) {
    static_assert(sizeof(CGPoint) == 2 * sizeof(float), "points are passed to GL as two floats each");
    drawPointArray(points, count);
}

// The scale is applied when the size is set: 4 at a factor of 2 is stored as 8, and a later change
// of the factor does not alter it.
void drawPointSize(float size) { primitivesState().pointSize = size * ztContentScaleFactor(); }

void drawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    constexpr float k = 0.003921569f;  // 1/255
    primitivesState().color = ztColor4F{r * k, g * k, b * k, a * k};
}

void drawPrimitivesFree() {
    PrimitivesState& s = primitivesState();
    // Balances the retain in lazyInit; a second call finds null and releases nothing.
    if (s.program) s.program->release();
    s.program = nullptr;
    s.initialized = false;
}

ztColor4F drawPrimitivesColor() { return primitivesState().color; }

float drawPrimitivesPointSize() { return primitivesState().pointSize; }

bool drawPrimitivesInitialized() { return primitivesState().initialized; }
