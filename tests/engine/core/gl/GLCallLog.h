/*
 * Swaps logging lambdas into the ztgl() table; each notes its call and then runs the saved entry,
 * so GL still does the work while a test reads the text with take(). The lambdas capture nothing
 * and reach the log and the saved table through two function-local statics. Entries the
 * constructor does not replace, and gl functions called directly, leave no text.
 */
#pragma once
// Records every GL call made through the ztgl() table as text ("enable(0x0BE2)")
// and forwards it to the table that was in place, so a test can prove which
// calls the state cache and the uniform cache let through. One log at a time;
// the table is put back when the log goes.

#include <GLES2/gl2.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/gl/ZTGLCalls.h"

// Logs must not be nested. A second one would save the first one's lambdas as the original table,
// and a lambda that forwards to itself never returns.
class GLCallLog {
public:
    GLCallLog() {
        // The copy has to come before the first replacement, because both the forwarding and the
        // destructor rely on the untouched entries.
        saved() = ztgl();
        active() = this;
        ZTGLCalls& t = ztgl();
        t.useProgram = [](GLuint p) { note("useProgram", {p}); saved().useProgram(p); };
        t.deleteProgram = [](GLuint p) { note("deleteProgram", {p}); saved().deleteProgram(p); };
        t.blendFunc = [](GLenum s, GLenum d) { note("blendFunc", {hex(s), hex(d)}); saved().blendFunc(s, d); };
        t.enable = [](GLenum c) { note("enable", {hex(c)}); saved().enable(c); };
        t.disable = [](GLenum c) { note("disable", {hex(c)}); saved().disable(c); };
        t.activeTexture = [](GLenum u) { note("activeTexture", {hex(u)}); saved().activeTexture(u); };
        t.bindTexture = [](GLenum target, GLuint tex) {
            note("bindTexture", {hex(target), std::to_string(tex)});
            saved().bindTexture(target, tex);
        };
        t.deleteTextures = [](GLsizei n, const GLuint* tex) {
            // Deleting texture 7 alone gives "deleteTextures(7)" and deleting two gives
            // "deleteTextures(n=2)"; tex[0] is read only when there is exactly one.
            note("deleteTextures", {n == 1 ? std::to_string(tex[0]) : "n=" + std::to_string(n)});
            saved().deleteTextures(n, tex);
        };
        t.bindVertexArrayOES = [](GLuint vao) { note("bindVertexArrayOES", {vao}); saved().bindVertexArrayOES(vao); };
        t.enableVertexAttribArray = [](GLuint i) { note("enableVertexAttribArray", {i}); saved().enableVertexAttribArray(i); };
        t.disableVertexAttribArray = [](GLuint i) {
            note("disableVertexAttribArray", {i});
            saved().disableVertexAttribArray(i);
        };
        // The uniform entries note the location but not the value, so a test that cares about the
        // value has to read it back from GL.
        t.uniform1i = [](GLint l, GLint v) { note("uniform1i", {l}); saved().uniform1i(l, v); };
        t.uniform1f = [](GLint l, GLfloat a) { note("uniform1f", {l}); saved().uniform1f(l, a); };
        t.uniform2f = [](GLint l, GLfloat a, GLfloat b) { note("uniform2f", {l}); saved().uniform2f(l, a, b); };
        t.uniform3f = [](GLint l, GLfloat a, GLfloat b, GLfloat c) {
            note("uniform3f", {l});
            saved().uniform3f(l, a, b, c);
        };
        t.uniform4f = [](GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
            note("uniform4f", {l});
            saved().uniform4f(l, a, b, c, d);
        };
        // The array forms add the element count: two vec2 at location 5 read "uniform2fv(5, 2)".
        t.uniform2fv = [](GLint l, GLsizei n, const GLfloat* v) { note("uniform2fv", {l, n}); saved().uniform2fv(l, n, v); };
        t.uniform3fv = [](GLint l, GLsizei n, const GLfloat* v) { note("uniform3fv", {l, n}); saved().uniform3fv(l, n, v); };
        t.uniform4fv = [](GLint l, GLsizei n, const GLfloat* v) { note("uniform4fv", {l, n}); saved().uniform4fv(l, n, v); };
        t.uniformMatrix4fv = [](GLint l, GLsizei n, GLboolean tr, const GLfloat* v) {
            note("uniformMatrix4fv", {l, n});
            saved().uniformMatrix4fv(l, n, tr, v);
        };
    }
    ~GLCallLog() {
        ztgl() = saved();
        active() = nullptr;
    }
    GLCallLog(const GLCallLog&) = delete;
    GLCallLog& operator=(const GLCallLog&) = delete;

    // The calls since the last take(), oldest first.
    std::vector<std::string> take() { return std::exchange(calls_, {}); }

    // Pads to four digits, so GL_ONE becomes "0x0001"; a 32-bit value needs at most ten characters
    // and the terminator.
    static std::string hex(GLenum value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
        return text;
    }

private:
    struct Arg {
        Arg(std::string s) : text(std::move(s)) {}  // NOLINT: implicit for brace lists
        Arg(long long n) : text(std::to_string(n)) {}  // NOLINT
        Arg(GLuint n) : text(std::to_string(n)) {}  // NOLINT
        Arg(GLint n) : text(std::to_string(n)) {}  // NOLINT
        std::string text;
    };

    // Joins the arguments with commas, so note("uniform2fv", {3, 2}) stores "uniform2fv(3, 2)".
    // With no log active the line is dropped.
    static void note(const char* name, std::initializer_list<Arg> args) {
        std::string line = std::string(name) + "(";
        bool first = true;
        for (const Arg& a : args) {
            if (!first) line += ", ";
            line += a.text;
            first = false;
        }
        line += ")";
        if (active()) active()->calls_.push_back(std::move(line));
    }
    // A static inside an inline member function is one object for the whole program, so this
    // header needs no source file to define it.
    static ZTGLCalls& saved() {
        static ZTGLCalls table{};
        return table;
    }
    static GLCallLog*& active() {
        static GLCallLog* log = nullptr;
        return log;
    }

    std::vector<std::string> calls_;
};
