/*
 * Builds GL programs from shader text and uploads their uniforms with as few GL calls as possible.
 * Source goes from a file or a caller's string through compileShader, which puts the precision
 * line and built-in header in front of it, and the attached shaders then wait for link. After
 * linking, updateUniforms records the built-in locations and derives the flags that decide what
 * setUniformsForBuiltins uploads per draw. Each setter first asks updateUniformLocation whether
 * the bytes changed, and only then goes to the ztgl() table. GL sends uniform values to the
 * current program, so use() has to come before any setter.
 */
#include "engine/core/gl/ZTGLProgram.h"

#include <uthash.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/gl/ZTGLCalls.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/support/ZTFileUtils.h"
#include "platform/log/Log.h"

// Last value uploaded to one uniform location of a program.
struct ZTUniformEntry {
    void* value;          // owned copy (malloc)
    std::size_t size;     // bytes in value
    GLint location;
    // Links the entry into uthash's table, which stores the entry itself and not a copy, so an
    // entry must leave the table before it is deleted.
    UT_hash_handle hh;
};

namespace {

// Shared by all programs and called during uniform upload, so a change of source shows at the next
// draw that uses time.
double (*gShaderTimeSource)() = nullptr;

constexpr const char* kVertexPrecision = "precision highp float;\n";
// GLSL ES gives fragment shaders no default float precision, so a source that declares none would
// not compile without this line.
constexpr const char* kFragmentPrecision = "precision mediump float;\n";
// The names must match the kZTUniform..._s constants that updateUniforms looks up. ZT_Texture0 is
// not declared here, so a shader that samples it declares it itself.
constexpr const char* kBuiltinHeader =
    "uniform mat4 ZT_PMatrix;\n"
    "uniform mat4 ZT_MVMatrix;\n"
    "uniform mat4 ZT_MVPMatrix;\n"
    "uniform vec4 ZT_Time;\n"
    "uniform vec4 ZT_SinTime;\n"
    "uniform vec4 ZT_CosTime;\n"
    "uniform vec4 ZT_Random01;\n"
    "//ZT INCLUDES END\n\n";

// True for a line holding only a preprocessor #extension directive.
bool isExtensionDirective(std::string_view line) {
    // Blanks are allowed before and after the '#', so "  #  extension GL_X : enable" counts as a
    // directive too.
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    return i != std::string_view::npos && line.substr(i).starts_with("extension");
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Length of the source's leading run of #extension lines (blank lines among
// them included). GLSL ES allows no statement before an #extension directive,
// so these lines go in front of the precision line and the header.
std::size_t leadingDirectivesLength(std::string_view source) {
    // pos walks line by line while end moves only past a directive, so blank lines after the last
    // directive stay with the body. For "\n#extension X : enable\nvoid main" the blank line moves
    // pos to 1, the directive sets end to 23, and the "void main" line stops the loop with 23 as
    // the result.
    std::size_t pos = 0;
    std::size_t end = 0;
    while (pos < source.size()) {
        const std::size_t eol = source.find('\n', pos);
        // A last line without a newline ends at the end of the source, which also ends the loop.
        const std::size_t next = eol == std::string_view::npos ? source.size() : eol + 1;
        const std::string_view line = source.substr(pos, next - pos);
        if (isExtensionDirective(line)) {
            end = next;
        } else if (!isBlank(line)) {
            // Anything else, a comment or a #define included, ends the run; an #extension further
            // down stays in the body.
            break;
        }
        pos = next;
    }
    return end;
}

// GL's logs run over several lines; the failure report is one.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Carriage returns are dropped and inner newlines become separators: "a\r\nb\n" comes out
        // as "a | b".
        if (c == '\n') {
            out += " | ";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Serves shaders and programs alike: the caller passes the matching pair of GL functions, since
// both pairs have the same signatures.
std::string logForOpenGLObject(GLuint object, void (*infoFunc)(GLuint, GLenum, GLint*),
                               void (*logFunc)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    // Zero means no object was created or it is already deleted; asking GL about it would raise an
    // error.
    if (object == 0) return {};
    GLint length = 0;
    infoFunc(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    // GL's length counts the terminating NUL while written does not, so the resize below cuts the
    // terminator off the string.
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    logFunc(object, length, &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    return log;
}

// The whole file as text, or nothing when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is not a failure: inserting no characters marks only the output stream, so the
    // result is an empty string and not nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace

void ztSetShaderTimeSource(double (*source)()) { gShaderTimeSource = source; }

ZTGLProgram* ZTGLProgram::programWithVertexShaderByteArray(const char* vShaderByteArray,
                                                           const char* fShaderByteArray) {
    return ztCreate<ZTGLProgram>(ZT_INIT(initWithVertexShaderByteArray, vShaderByteArray, fShaderByteArray));
}

ZTGLProgram* ZTGLProgram::programWithVertexShaderFilename(const std::string& vShaderFilename,
                                                          const std::string& fShaderFilename) {
    return ztCreate<ZTGLProgram>(ZT_INIT(initWithVertexShaderFilename, vShaderFilename, fShaderFilename));
}

bool ZTGLProgram::initWithVertexShaderFilename(const std::string& vShaderFilename,
                                               const std::string& fShaderFilename) {
    ZTFileUtils* fileUtils = ZTFileUtils::sharedFileUtils();
    const std::string vPath = fileUtils->fullPathForFilenameIgnoringResolutions(vShaderFilename);
    const std::string fPath = fileUtils->fullPathForFilenameIgnoringResolutions(fShaderFilename);
    // One missing file is accepted here and becomes a null source below, which leaves that stage
    // without a shader.
    if (vPath.empty() && fPath.empty()) return false;

    const std::optional<std::string> vSource = readTextFile(vPath);
    const std::optional<std::string> fSource = readTextFile(fPath);
    // The c_str() pointers stay valid for the whole call because both optionals live until this
    // function returns.
    return initWithVertexShaderByteArray(vSource ? vSource->c_str() : nullptr, fSource ? fSource->c_str() : nullptr);
}

bool ZTGLProgram::initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray) {
    // Whatever is created from here on is held in the fields, so an early return leaves its
    // cleanup to the destructor.
    program_ = glCreateProgram();
    if (program_ == 0) return false;  // no current context

    if (vShaderByteArray) {
        if (!compileShader(&vertShader_, GL_VERTEX_SHADER, vShaderByteArray)) return false;
    }
    if (fShaderByteArray) {
        if (!compileShader(&fragShader_, GL_FRAGMENT_SHADER, fShaderByteArray)) return false;
    }
    if (vertShader_) glAttachShader(program_, vertShader_);
    if (fragShader_) glAttachShader(program_, fragShader_);
    return true;
}

ZTGLProgram::~ZTGLProgram() {
    ZTUniformEntry* entry = nullptr;
    ZTUniformEntry* tmp = nullptr;
    // HASH_ITER keeps the next entry in tmp, which is what makes it possible to delete the current
    // one inside the loop.
    HASH_ITER(hh, hashForUniforms_, entry, tmp) {
        HASH_DEL(hashForUniforms_, entry);
        std::free(entry->value);
        delete entry;
    }
    // Shaders are left only when linking never happened.
    if (vertShader_) glDeleteShader(vertShader_);
    if (fragShader_) glDeleteShader(fragShader_);
    // Goes through the state cache so that the cache forgets this name; GL may give the same
    // number to a later program.
    if (program_) glStateDeleteProgram(program_);
}

bool ZTGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (!source) return false;

    const std::string_view text(source);
    // Splits the source so that the final order is directives, precision line, built-in header,
    // body.
    const std::size_t directivesLength = leadingDirectivesLength(text);
    // A copy is needed because GL reads each piece up to its NUL, and the view into the caller's
    // text has none at the split.
    std::string directives(text.substr(0, directivesLength));
    // A source that ends in a directive without a newline would otherwise run together with the
    // precision line.
    if (!directives.empty() && directives.back() != '\n') directives += '\n';
    const std::string_view body = text.substr(directivesLength);

    const GLchar* sources[] = {
        directives.c_str(),
        type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
        kBuiltinHeader,
        body.data(),  // the tail of the caller's NUL-terminated source
    };

    *shader = glCreateShader(type);
    if (*shader == 0) return false;
    // The null length array tells GL that all four strings are NUL-terminated.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        const std::string log = logForOpenGLObject(*shader, glGetShaderiv, glGetShaderInfoLog);
        platform::log::engineLog.error("ZTGLProgram: the {} shader does not compile: {}",
                                       type == GL_VERTEX_SHADER ? "vertex" : "fragment", oneLine(log));
        // Clearing the field along with the shader keeps the destructor from deleting the same
        // name again.
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

// GL reads these bindings only while linking, so a call after link() has no effect until another
// link.
void ZTGLProgram::addAttribute(const char* attributeName, GLuint index) {
    glBindAttribLocation(program_, index, attributeName);
}

bool ZTGLProgram::link() {
    glLinkProgram(program_);

    // Attached shaders live on with the program; ours are no longer needed.
    if (vertShader_) glDeleteShader(vertShader_);
    if (fragShader_) glDeleteShader(fragShader_);
    // With the fields at zero the destructor skips both shaders. This happens before the status
    // check, so a failed link also leaves no shaders behind.
    vertShader_ = fragShader_ = 0;

    GLint status = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        platform::log::engineLog.error("ZTGLProgram: program {} does not link: {}", program_, oneLine(programLog()));
        return false;
    }
    return true;
}

void ZTGLProgram::updateUniforms() {
    // GL answers -1 for a name that the linked program does not actively use, even though the
    // header declares it in each shader. The flags below rest on that, so this runs after link().
    uniforms_[kZTUniformPMatrix] = glGetUniformLocation(program_, kZTUniformPMatrix_s);
    uniforms_[kZTUniformMVMatrix] = glGetUniformLocation(program_, kZTUniformMVMatrix_s);
    uniforms_[kZTUniformMVPMatrix] = glGetUniformLocation(program_, kZTUniformMVPMatrix_s);
    uniforms_[kZTUniformTime] = glGetUniformLocation(program_, kZTUniformTime_s);
    uniforms_[kZTUniformSinTime] = glGetUniformLocation(program_, kZTUniformSinTime_s);
    uniforms_[kZTUniformCosTime] = glGetUniformLocation(program_, kZTUniformCosTime_s);
    uniforms_[kZTUniformRandom01] = glGetUniformLocation(program_, kZTUniformRandom01_s);
    uniforms_[kZTUniformSampler] = glGetUniformLocation(program_, kZTUniformSampler_s);

    flags_.usesMVP = uniforms_[kZTUniformMVPMatrix] != -1;
    // Both matrices must be active: a shader that uses only ZT_MVMatrix leaves this false, and
    // setUniformsForBuiltins then uploads neither of the two.
    flags_.usesMV = uniforms_[kZTUniformPMatrix] != -1 && uniforms_[kZTUniformMVMatrix] != -1;
    flags_.usesTime = uniforms_[kZTUniformTime] != -1 || uniforms_[kZTUniformSinTime] != -1 ||
                      uniforms_[kZTUniformCosTime] != -1;
    flags_.usesRandom = uniforms_[kZTUniformRandom01] != -1;

    // The sampler upload below reaches whichever program is current, so this one has to be made
    // current first.
    use();
    // The sampler reads texture unit 0.
    setUniformLocationWithI1(uniforms_[kZTUniformSampler], 0);
}

void ZTGLProgram::use() { glStateUseProgram(program_); }

GLint ZTGLProgram::uniformLocationForName(const char* name) const { return glGetUniformLocation(program_, name); }

// uthash's hash function falls through its switch on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
bool ZTGLProgram::updateUniformLocation(GLint location, const void* data, std::size_t bytes) {
    // Location -1 stops here, which lets the setters be called for uniforms the program lacks
    // without a lookup or a GL call.
    if (location < 0) return false;

    ZTUniformEntry* entry = nullptr;
    HASH_FIND_INT(hashForUniforms_, &location, entry);
    if (entry) {
        // The comparison is by bytes, not by number: 0.0f and -0.0f count as different and are
        // uploaded again, while a NaN with the same bits counts as equal.
        if (entry->size == bytes && std::memcmp(entry->value, data, bytes) == 0) return false;
        if (entry->size != bytes) {
            // A location set with a different amount of data than before (a
            // caller's slip): keep the new size instead of comparing or copying
            // past either buffer.
            void* resized = std::realloc(entry->value, bytes ? bytes : 1);
            // When realloc fails the old block remains valid and the entry still describes it, so
            // the table stays consistent as the exception leaves.
            if (!resized) throw std::bad_alloc();
            entry->value = resized;
            entry->size = bytes;
        }
        // The new value is remembered before the caller uploads it. A caller that gets true must
        // therefore do the upload, or the next equal value is skipped although GL never received
        // it.
        std::memcpy(entry->value, data, bytes);
        return true;
    }

    // The first value at a location is always reported as changed, even zero, so it reaches GL
    // once.
    entry = new ZTUniformEntry{};
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    entry->value = std::malloc(bytes ? bytes : 1);
    if (!entry->value) {
        delete entry;
        throw std::bad_alloc();
    }
    std::memcpy(entry->value, data, bytes);
    entry->size = bytes;
    entry->location = location;
    // uthash hashes the location field as the key while adding, so the field must be set before
    // this and must not change while the entry is in the table.
    HASH_ADD_INT(hashForUniforms_, location, entry);
    return true;
}
#pragma GCC diagnostic pop

void ZTGLProgram::setUniformLocationWithI1(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) ztgl().uniform1i(location, i1);
}

void ZTGLProgram::setUniformLocation(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) ztgl().uniform1f(location, f1);
}

void ZTGLProgram::setUniformLocation(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) ztgl().uniform2f(location, f1, f2);
}

void ZTGLProgram::setUniformLocation(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) ztgl().uniform3f(location, f1, f2, f3);
}

void ZTGLProgram::setUniformLocation(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) ztgl().uniform4f(location, f1, f2, f3, f4);
}

void ZTGLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, GLuint numberOfArrays) {
    // The size covers all vectors in the array: three vec2 values make 4 * 2 * 3 = 24 bytes. The
    // cache knows only the starting location, so setting a later element by its own location does
    // not update this entry.
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * numberOfArrays)) {
        ztgl().uniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void ZTGLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, GLuint numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * numberOfArrays)) {
        ztgl().uniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void ZTGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, GLuint numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays)) {
        ztgl().uniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void ZTGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                  GLuint numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 16 * numberOfMatrices)) {
        // ES 2.0 accepts only GL_FALSE for transpose, so the matrices must already be in
        // column-major order.
        ztgl().uniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void ZTGLProgram::setUniformsForBuiltins() {
    // Takes the current tops of both stacks, so the node's transform must be on the stack before
    // this call.
    ztMat4 matrixP;
    ztMat4 matrixMV;
    matrixStackGet(ZT_MATRIX_PROJECTION, matrixP);
    matrixStackGet(ZT_MATRIX_MODELVIEW, matrixMV);

    if (flags_.usesMVP) {
        ztMat4 matrixMVP;
        mat4Multiply(matrixMVP, matrixP, matrixMV);
        setUniformLocationWithMatrix4fv(uniforms_[kZTUniformMVPMatrix], matrixMVP.mat, 1);
    }
    if (flags_.usesMV) {
        setUniformLocationWithMatrix4fv(uniforms_[kZTUniformPMatrix], matrixP.mat, 1);
        setUniformLocationWithMatrix4fv(uniforms_[kZTUniformMVMatrix], matrixMV.mat, 1);
    }
    if (flags_.usesTime) {
        // Read once so that all three vectors agree on the time. At 8 seconds ZT_Time is (0.8, 8,
        // 16, 32) and ZT_SinTime holds the sines of 1, 2, 4 and 8. While the clock stands still,
        // the uniform cache skips the repeated uploads.
        const float time = static_cast<float>(gShaderTimeSource ? gShaderTimeSource() : 0.0);
        setUniformLocation(uniforms_[kZTUniformTime], time / 10.0f, time, time * 2.0f, time * 4.0f);
        setUniformLocation(uniforms_[kZTUniformSinTime], std::sin(time / 8.0f), std::sin(time / 4.0f),
                           std::sin(time / 2.0f), std::sin(time));
        setUniformLocation(uniforms_[kZTUniformCosTime], std::cos(time / 8.0f), std::cos(time / 4.0f),
                           std::cos(time / 2.0f), std::cos(time));
    }
    if (flags_.usesRandom) {
        // random() yields 0 to 2^31 - 1, so multiplying by 2^-31 maps it to the range 0 to 1: 2^30
        // becomes 0.5. The float conversion rounds the largest values up, so exactly 1.0 can
        // occur.
        constexpr float kScale = 0x1p-31f;
        setUniformLocation(uniforms_[kZTUniformRandom01], static_cast<float>(random()) * kScale,
                           static_cast<float>(random()) * kScale, static_cast<float>(random()) * kScale,
                           static_cast<float>(random()) * kScale);
    }
}

// Does the full built-in upload, so time and random values are sent as well when the program uses
// them.
void ZTGLProgram::setUniformForModelViewProjectionMatrix() { setUniformsForBuiltins(); }

std::string ZTGLProgram::vertexShaderLog() const {
    return logForOpenGLObject(vertShader_, glGetShaderiv, glGetShaderInfoLog);
}

std::string ZTGLProgram::fragmentShaderLog() const {
    return logForOpenGLObject(fragShader_, glGetShaderiv, glGetShaderInfoLog);
}

std::string ZTGLProgram::programLog() const {
    return logForOpenGLObject(program_, glGetProgramiv, glGetProgramInfoLog);
}

std::string ZTGLProgram::description() const {
    return fmt::format("<{} = {} | Program = {}, VertexShader = {}, FragmentShader = {}>", className(),
                       static_cast<const void*>(this), program_, vertShader_, fragShader_);
}
