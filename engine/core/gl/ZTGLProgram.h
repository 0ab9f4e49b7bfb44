#pragma once
// ZTGLProgram: one OpenGL ES 2.0 program of the engine. Each shader source is
// compiled behind a precision line and a header that declares the built-in
// uniforms (ZT_PMatrix, ZT_MVMatrix, ZT_MVPMatrix, ZT_Time, ZT_SinTime,
// ZT_CosTime, ZT_Random01); the caller then binds attribute names
// (addAttribute), links and looks up the built-in uniforms (updateUniforms),
// in that order. Before each draw a node calls use() and
// setUniformsForBuiltins(). Every uniform upload passes through a per-program
// cache keyed by location that skips a value equal to the last one uploaded.
//
// Compile and link failures print one line with GL's log to standard error and
// answer false; they never stop the process.
//
// Main thread only, with the GL context current; the program must be released
// while a context is current (its destructor deletes the GL program).

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>

#include "engine/core/base/ZTObject.h"

struct ZTUniformEntry;

// Slots of ZTGLProgram::uniforms().
enum ztUniform : int {
    kZTUniformPMatrix = 0,
    kZTUniformMVMatrix,
    kZTUniformMVPMatrix,
    kZTUniformTime,
    kZTUniformSinTime,
    kZTUniformCosTime,
    kZTUniformRandom01,
    kZTUniformSampler,
    kZTUniform_MAX,
};

// Keys of the built-in programs in ZTShaderCache.
inline constexpr const char* kZTShader_PositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kZTShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
inline constexpr const char* kZTShader_PositionColor = "ShaderPositionColor";
inline constexpr const char* kZTShader_PositionTexture = "ShaderPositionTexture";
inline constexpr const char* kZTShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
inline constexpr const char* kZTShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
inline constexpr const char* kZTShader_Position_uColor = "ShaderPosition_uColor";
inline constexpr const char* kZTShader_PositionLengthTextureColor = "ShaderPositionLengthTextureColor";

// Uniform names.
inline constexpr const char* kZTUniformPMatrix_s = "ZT_PMatrix";
inline constexpr const char* kZTUniformMVMatrix_s = "ZT_MVMatrix";
inline constexpr const char* kZTUniformMVPMatrix_s = "ZT_MVPMatrix";
inline constexpr const char* kZTUniformTime_s = "ZT_Time";
inline constexpr const char* kZTUniformSinTime_s = "ZT_SinTime";
inline constexpr const char* kZTUniformCosTime_s = "ZT_CosTime";
inline constexpr const char* kZTUniformRandom01_s = "ZT_Random01";
inline constexpr const char* kZTUniformSampler_s = "ZT_Texture0";
inline constexpr const char* kZTUniformAlphaTestValue = "ZT_AlphaValue";

// Attribute names.
inline constexpr const char* kZTAttributeNameColor = "a_color";
inline constexpr const char* kZTAttributeNamePosition = "a_position";
inline constexpr const char* kZTAttributeNameTexCoord = "a_texCoord";

// The clock behind ZT_Time, ZT_SinTime and ZT_CosTime: seconds of animation
// (the director's total frames × animation interval). Null, the default,
// answers 0.
void ztSetShaderTimeSource(double (*source)());

class ZTGLProgram : public ZTObject {
    ZT_CLASS(ZTGLProgram)

public:
    struct Flags {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesRandom = false;
    };

    // Autoreleased; null when a given source does not compile.
    static ZTGLProgram* programWithVertexShaderByteArray(const char* vShaderByteArray,
                                                         const char* fShaderByteArray);

    // Autoreleased; null when neither file is found or a found one does not compile.
    static ZTGLProgram* programWithVertexShaderFilename(const std::string& vShaderFilename,
                                                        const std::string& fShaderFilename);

    // Creates the GL program, compiles each given source (either may be null)
    // and attaches the shaders. Answers false when a given source does not compile.
    virtual bool initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray);
    // Looks both names up with the file utilities (without device variants) and
    // goes on with their text; a file that is not found or not read gives no
    // source. Answers false when neither name is found.
    virtual bool initWithVertexShaderFilename(const std::string& vShaderFilename,
                                              const std::string& fShaderFilename);

    // Binds an attribute name to an index; takes effect at link().
    void addAttribute(const char* attributeName, GLuint index);
    // Links and deletes the shaders. Answers whether GL_LINK_STATUS is true.
    bool link();
    // Finds the built-in uniforms, sets the flags, uses the program and points
    // the sampler at texture unit 0.
    void updateUniforms();
    // Makes the program current through the GL state cache.
    void use();

    GLint uniformLocationForName(const char* name) const;

    // Answers whether the value differs from the last one set at the location
    // (and remembers it). A negative location answers false.
    bool updateUniformLocation(GLint location, const void* data, std::size_t bytes);

    // Uploads only when the value differs from the last one at the location;
    // location -1 (a uniform the program does not use) does nothing.
    void setUniformLocationWithI1(GLint location, GLint i1);
    void setUniformLocation(GLint location, GLfloat f1);
    void setUniformLocation(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocation(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocation(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, GLuint numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, GLuint numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, GLuint numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, GLuint numberOfMatrices);

    // Uploads the projection × model-view product (and the projection and
    // model-view tops, the time and random values) as the flags ask.
    void setUniformsForBuiltins();
    void setUniformForModelViewProjectionMatrix();

    // GL's info logs; empty when GL has none (the shader logs are empty after link()).
    std::string vertexShaderLog() const;
    std::string fragmentShaderLog() const;
    std::string programLog() const;

    GLuint program() const { return program_; }
    GLint uniform(ztUniform slot) const { return uniforms_[slot]; }
    const GLint* uniforms() const { return uniforms_; }
    const Flags& flags() const { return flags_; }

    std::string description() const override;

protected:
    ~ZTGLProgram() override;

    bool compileShader(GLuint* shader, GLenum type, const char* source);

private:
    ZTUniformEntry* hashForUniforms_ = nullptr;
    GLuint program_ = 0;
    GLuint vertShader_ = 0;
    GLuint fragShader_ = 0;
    GLint uniforms_[kZTUniform_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1};
    Flags flags_;
};
