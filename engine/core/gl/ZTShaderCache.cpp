/*
 * Builds a fixed table of GLSL source pairs into linked programs and keeps them in a map by key.
 * Making the shared instance runs init, which fills the map through loadDefaultShaders, so the
 * compile cost falls on the first sharedShaderCache call; programForKey afterwards only looks up.
 * Attribute slots are the same across the table, so one vertex layout can serve several programs.
 */
#include "engine/core/gl/ZTShaderCache.h"

#include <utility>
#include <vector>

#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaders.h"
#include "platform/gl/GLExtensions.h"

namespace {

// Owns one reference, taken over through detach() and given back in purgeSharedShaderCache.
ZTShaderCache* gSharedShaderCache = nullptr;

// Room for the eight built-in programs and two more before the map needs to rehash; a sizing hint,
// not a limit.
constexpr int kDefaultProgramCount = 10;

struct Attribute {
    const char* name;
    GLuint index;
};

// Compiles, binds the attributes, links and finds the uniforms; null when any
// step fails (the failure is already reported on standard error).
Ref<ZTGLProgram> buildProgram(const char* vertexSource, const char* fragmentSource,
                              const std::vector<Attribute>& attributes) {
    Ref<ZTGLProgram> program = ZTGLProgram::programWithVertexShaderByteArray(vertexSource, fragmentSource);
    if (!program) return nullptr;
    // GL applies attribute bindings at link time, so they must all be set before link(). Uniform
    // locations are the reverse: they exist only once linking has succeeded.
    for (const Attribute& attribute : attributes) program->addAttribute(attribute.name, attribute.index);
    if (!program->link()) return nullptr;
    program->updateUniforms();
    return program;
}

}  // namespace

ZTShaderCache* ZTShaderCache::sharedShaderCache() {
    if (!gSharedShaderCache) gSharedShaderCache = ztMake<ZTShaderCache>().detach();
    return gSharedShaderCache;
}

// The pointer is cleared before the release, so it never refers to a cache that is being
// destroyed.
void ZTShaderCache::purgeSharedShaderCache() { ztRelease(std::exchange(gSharedShaderCache, nullptr)); }

bool ZTShaderCache::init() {
    programs_.reserve(kDefaultProgramCount);
    loadDefaultShaders();
    // Succeeds even when some programs failed to build; users of a key have to allow for null.
    return true;
}

ZTGLProgram* ZTShaderCache::programForKey(const std::string& key) const {
    // Uses find because operator[] would insert an empty entry for an unknown key. The returned
    // pointer is borrowed from the map.
    const auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

void ZTShaderCache::addProgram(ZTGLProgram* program, const std::string& key) { programs_[key] = program; }

void ZTShaderCache::loadDefaultShaders() {
    const Attribute position{kZTAttributeNamePosition, kZTVertexAttrib_Position};
    const Attribute color{kZTAttributeNameColor, kZTVertexAttrib_Color};
    const Attribute texCoord{kZTAttributeNameTexCoord, kZTVertexAttrib_TexCoords};

    // The smooth edge of the length-texture-colour program needs fwidth().
    const bool hasDerivatives = platform::gles::hasExtension("GL_OES_standard_derivatives");

    // Each row lists just the attributes its vertex shader declares. The last row spells the
    // texture coordinate a_texcoord but binds it to the same slot as a_texCoord.
    const struct {
        const char* key;
        const char* vertexSource;
        const char* fragmentSource;
        std::vector<Attribute> attributes;
    } programs[] = {
        {kZTShader_PositionTextureColor, ztPositionTextureColor_vert, ztPositionTextureColor_frag,
         {position, color, texCoord}},
        {kZTShader_PositionTextureColorAlphaTest, ztPositionTextureColor_vert, ztPositionTextureColorAlphaTest_frag,
         {position, color, texCoord}},
        {kZTShader_PositionColor, ztPositionColor_vert, ztPositionColor_frag, {position, color}},
        {kZTShader_PositionTexture, ztPositionTexture_vert, ztPositionTexture_frag, {position, texCoord}},
        {kZTShader_PositionTexture_uColor, ztPositionTexture_uColor_vert, ztPositionTexture_uColor_frag,
         {position, texCoord}},
        {kZTShader_PositionTextureA8Color, ztPositionTextureA8Color_vert, ztPositionTextureA8Color_frag,
         {position, color, texCoord}},
        {kZTShader_Position_uColor, ztPosition_uColor_vert, ztPosition_uColor_frag, {position}},
        {kZTShader_PositionLengthTextureColor, ztPositionLengthTextureColor_vert,
         hasDerivatives ? ztPositionLengthTextureColor_frag : ztPositionLengthTextureColorNoDerivatives_frag,
         {position, {"a_texcoord", kZTVertexAttrib_TexCoords}, color}},
    };

    for (const auto& entry : programs) {
        Ref<ZTGLProgram> program = buildProgram(entry.vertexSource, entry.fragmentSource, entry.attributes);
        // If this is run again, a program that now fails to build leaves the earlier entry under
        // its key in place.
        if (program) addProgram(program, entry.key);
    }
}
