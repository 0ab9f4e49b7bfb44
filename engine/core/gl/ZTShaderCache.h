#pragma once
// ZTShaderCache: the engine's built-in programs, built once and handed out by
// key (kZTShader_PositionTextureColor, ...). Nodes keep their own reference to
// the program they draw with, so purging the cache never pulls a program from
// under a live node.
//
// Main thread only, with the GL context current when the shared cache is first
// made and when it is purged.

#include <string>
#include <unordered_map>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class ZTGLProgram;

class ZTShaderCache : public ZTObject {
    ZT_CLASS(ZTShaderCache)

public:
    // Made (with the built-in programs) on first use.
    static ZTShaderCache* sharedShaderCache();
    // Releases the shared cache and forgets it; the next sharedShaderCache()
    // builds every program again.
    static void purgeSharedShaderCache();
    // The older name of purgeSharedShaderCache.
    static void purgeSharedTextureCache() { purgeSharedShaderCache(); }

    bool init();

    // The program stored under the key, or null.
    ZTGLProgram* programForKey(const std::string& key) const;
    // Stores the program under the key, replacing any other.
    void addProgram(ZTGLProgram* program, const std::string& key);
    // Builds the eight built-in programs. A program that does not compile or
    // link is left out (its key answers null); the others are still built.
    void loadDefaultShaders();

protected:
    ~ZTShaderCache() override = default;

private:
    std::unordered_map<std::string, Ref<ZTGLProgram>> programs_;
};
