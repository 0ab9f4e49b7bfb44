#pragma once
// The GL state cache: process-wide copies of the current program, blend
// function, texture bound on unit 0, vertex array object and enabled vertex
// attribute arrays, so that a node drawing with the same state as the one
// before it issues no state calls. GL is called only when the wanted state
// differs from the cached one, through the ztgl() table.
//
// The cache trusts that nobody changes this state behind its back; code that
// does (a foreign library, a test) calls glStateInvalidate afterwards.
// Main thread only, with the GL context current; no locking.

#include <GLES2/gl2.h>

// Attribute indices bound in every built-in program.
enum ztVertexAttrib : GLuint {
    kZTVertexAttrib_Position = 0,
    kZTVertexAttrib_Color = 1,
    kZTVertexAttrib_TexCoords = 2,
    kZTVertexAttrib_MAX = 3,
};

// Bits for glStateEnableVertexAttribs.
enum ztVertexAttribFlag : unsigned {
    kZTVertexAttribFlag_None = 0,
    kZTVertexAttribFlag_Position = 1 << 0,
    kZTVertexAttribFlag_Color = 1 << 1,
    kZTVertexAttribFlag_TexCoords = 1 << 2,
    kZTVertexAttribFlag_PosColorTex =
        kZTVertexAttribFlag_Position | kZTVertexAttribFlag_Color | kZTVertexAttribFlag_TexCoords,
};

// Frees the matrix stacks and forgets the cached program, blend function,
// textures and attribute arrays (no GL call), so that the next call of each
// reaches GL. The cached vertex array object is kept.
void glStateInvalidate();

// glUseProgram when the program differs from the current one.
void glStateUseProgram(GLuint program);
// Forgets the program when it is the current one, then deletes it.
void glStateDeleteProgram(GLuint program);
// Nothing when the pair is the cached one. (GL_ONE, GL_ZERO) turns blending
// off; any other pair turns it on and sets the function.
void glStateBlendFunc(GLenum sfactor, GLenum dfactor);
// Binds the texture on unit 0 (GL_TEXTURE_2D) when it differs from the cached one.
void glStateBindTexture(GLuint texture);
// Forgets the texture when unit 0 holds it, then deletes it.
void glStateDeleteTexture(GLuint texture);
// glBindVertexArrayOES when the name differs from the cached one.
void glStateBindVAO(GLuint vao);
// Unbinds a bound vertex array object first (its own attribute state would
// otherwise be edited), then enables or disables the position, colour and
// texture-coordinate arrays whose wanted state differs from the cached one.
void glStateEnableVertexAttribs(unsigned flags);
// Kept for the nodes' server-state flags; ES 2.0 has no such state.
void glStateEnableServerState(unsigned flags);
