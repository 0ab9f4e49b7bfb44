#pragma once
// ZTTextureCache: the process-wide store of textures by name. Every texture
// made from a file goes through it, so one image file becomes one GL texture
// however many sprites, atlases and labels show it. It decides how a file
// becomes a texture (PVR reader or platform image decoder), keeps each texture
// until it is removed, and finds the textures nobody but the cache holds.
//
// Keys: a file's key is its path as given, standardised by ZTFileUtils
// standarizePath ("./bg.png" and, in suffix mode, "bg-hd.png" are "bg.png");
// the key never holds the full path. addCGImage takes the caller's key.
// Which variant of a file is loaded (with or without a device suffix) is the
// file utilities' decision; the cache hands their resolution type to the texture.
//
// Returned textures are held by the cache (and autoreleased when just made); a
// caller that keeps one retains it. A texture is unused when the cache holds
// its only reference (retain count 1); removeUnusedTextures drops those, and
// the director calls it on a memory warning.
//
// Threads: everything here is called on the main thread, with the GL context
// current. Asynchronous loads decode on the cache's one loading thread (files
// in submission order, no GL there) and come back to the main thread's task
// queue (ZTTaskQueue::main()) to be uploaded, stored and delivered; the frame
// loop runs that queue between frames. The loading thread reads only the file
// lookup (which has a lock of its own) and the files; it never touches the
// dictionary, which is therefore main-thread only and unlocked.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"

class ZTTexture2D;

namespace platform {
class Image;
}

class ZTTextureCache : public ZTObject {
    ZT_CLASS(ZTTextureCache)

public:
    // The selector of an asynchronous load's target: a member taking the texture.
    using TextureSelector = ZTSelector<void(ZTTexture2D*)>;
    using TextureBlock = std::function<void(ZTTexture2D*)>;

    // The shared cache, made on first use (main thread). The first one also
    // hooks the cache into the director (installDirectorHooks).
    static ZTTextureCache* sharedTextureCache();
    // Lets the shared cache go; the next sharedTextureCache makes a new one.
    // Asynchronous loads still running keep the old cache alive until they
    // have delivered, into the old cache.
    static void purgeSharedTextureCache();
    // Once per process, whatever the number of calls: the director's memory
    // warning purge removes the unused textures of the shared cache (when it
    // exists and the director has a view; it never makes one), and the
    // director's end purges the shared cache.
    static void installDirectorHooks();

    ZTTextureCache();
    // An empty cache.
    bool init();

    // The texture of an image file, loaded on the first request: files whose
    // full path ends (in lower case) in ".pvr", ".pvr.gz" or ".pvr.ztz" through
    // addPVRImage, others through the platform image decoder. Null, with the
    // cache unchanged, when the file is missing or cannot be decoded or uploaded.
    ZTTexture2D* addImage(const std::string& path);
    // The same for a PVR file, without looking at the name.
    ZTTexture2D* addPVRImage(const std::string& path);

    // Asynchronous addImage. A cached file is delivered at once, before the
    // call returns. Otherwise the file is decoded on the loading thread and the
    // texture (null when loading failed) delivered later on the main thread,
    // loads in submission order. The target is retained until delivery; the
    // block is kept until it has run.
    void addImageAsync(const std::string& path, ZTObject* target, TextureSelector selector);
    void addImageAsync(const std::string& path, TextureBlock block);

    // A texture from an image already in memory (resolution type 0). With a
    // key already present, the cached texture is answered and the image ignored;
    // with no key (nullopt) the texture is made and not cached.
    ZTTexture2D* addCGImage(const platform::Image* image, const std::optional<std::string>& key);

    // The cached texture of the key, or null; never loads.
    ZTTexture2D* textureForKey(const std::string& key) const;

    // Removes every key that holds the texture; null does nothing.
    void removeTexture(ZTTexture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Removes every entry whose texture the cache alone holds. A texture under
    // two keys is held twice by the cache and is not unused.
    void removeUnusedTextures();

    // "<ZTTextureCache = 0x... | num of textures =  2 | keys: (\n    a.png,\n    b.png\n)>"
    std::string description() const override;
    // Logs one line per texture (key, retain count, GL name, size, format,
    // memory) and then the total, at info level of the engine's logger.
    void dumpCachedTextureInfo() const;

protected:
    ~ZTTextureCache() override;

    // Stores the texture under the key (replacing what the key held). The one
    // way textures enter the dictionary.
    void storeTexture(const std::string& key, ZTTexture2D* texture);

private:
    class LoadingQueue;
    struct AsyncLoad;

    void submitAsync(const std::string& path, std::function<void(ZTTexture2D*)> deliver);
    // Main thread: uploads what the loading thread decoded (unless the key
    // was cached meanwhile), stores it and delivers it.
    void finishAsync(AsyncLoad& load);

    std::map<std::string, Ref<ZTTexture2D>> textures_;
    // Started by the first asynchronous load that misses.
    std::unique_ptr<LoadingQueue> loadingQueue_;
};
