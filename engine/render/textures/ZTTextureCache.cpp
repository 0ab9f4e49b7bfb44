#include "engine/render/textures/ZTTextureCache.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/textures/ZTPVRReader.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "platform/image/Image.h"
#include "platform/log/Log.h"
#include "platform/text/AsciiText.h"

namespace {

ZTTextureCache* gSharedTextureCache = nullptr;

// PVR files go to the PVR reader by their name, whatever its case.
bool isPVRPath(const std::string& fullPath) {
    const std::string lower = platform::asciiLower(fullPath);
    return lower.ends_with(".pvr") || lower.ends_with(".pvr.gz") || lower.ends_with(".pvr.ztz");
}

// A key as an array description lists it: bare when it is made only of
// letters, digits and "_$+/:.-", else quoted with '"' and '\' escaped.
std::string describeKey(const std::string& key) {
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("_$+/:.-").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (bare) return key;
    std::string quoted = "\"";
    for (char c : key) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// "(\n    a.png,\n    b.png\n)", and "(\n)" for none.
std::string describeKeys(const std::vector<std::string>& keys) {
    std::string text = "(\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += "    " + describeKey(keys[i]);
        text += i + 1 < keys.size() ? ",\n" : "\n";
    }
    return text + ")";
}

}  // namespace

// ---- The loading thread -------------------------------------------------------------

// One thread that runs its tasks one after another, in submission order. It
// stops when its owner goes, after the tasks already queued.
class ZTTextureCache::LoadingQueue {
public:
    LoadingQueue() : thread_([this] { run(); }) {}
    ~LoadingQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    LoadingQueue(const LoadingQueue&) = delete;
    LoadingQueue& operator=(const LoadingQueue&) = delete;

    void submit(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    // Last: it starts running once everything above is made.
    std::thread thread_;
};

// One asynchronous load. The loading thread reads only the key and the
// capabilities and writes the decoded file; the cache and the delivery (which
// may hold objects) are touched on the main thread only, so no reference count
// changes off the main thread. Exactly one task owns the record at any time:
// the loading task, then the main-thread task it posts.
struct ZTTextureCache::AsyncLoad {
    std::string key;
    ZTPVRCapabilities capabilities;
    Ref<ZTTextureCache> cache;
    std::function<void(ZTTexture2D*)> deliver;

    // Written on the loading thread.
    ztResolutionType resolutionType = kZTResolutionUnknown;
    bool decoded = false;
    bool isPVR = false;
    platform::Image image;
    ZTPVRFile pvr;
};

namespace {

// The loading thread's half of addImage: find the file and decode it, no GL.
void decodeFile(const std::string& key, const ZTPVRCapabilities& capabilities, ztResolutionType& resolutionType,
                bool& isPVR, platform::Image& image, ZTPVRFile& pvr, bool& decoded) {
    try {
        const std::string fullPath = ZTFileUtils::sharedFileUtils()->fullPathForFilename(key, &resolutionType);
        if (fullPath.empty()) return;
        isPVR = isPVRPath(fullPath);
        decoded = isPVR ? readPVRFile(fullPath, pvr, capabilities) : platform::readImage(fullPath, image);
    } catch (...) {
        // Out of memory while reading: the load fails like a bad file.
        decoded = false;
    }
}

}  // namespace

// ---- Shared instance --------------------------------------------------------------------

ZTTextureCache* ZTTextureCache::sharedTextureCache() {
    if (!gSharedTextureCache) {
        gSharedTextureCache = ztMake<ZTTextureCache>().detach();
        installDirectorHooks();
    }
    return gSharedTextureCache;
}

void ZTTextureCache::purgeSharedTextureCache() {
    // Forgotten before the release: a cache kept alive by its loads is no
    // longer the shared one.
    ztRelease(std::exchange(gSharedTextureCache, nullptr));
}

void ZTTextureCache::installDirectorHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    ZTDirector::addPurgeCachedDataHook([] {
        if (gSharedTextureCache && ZTDirector::sharedDirector()->view()) gSharedTextureCache->removeUnusedTextures();
    });
    ZTDirector::addEndPurgeHook([] { purgeSharedTextureCache(); });
}

// ---- Creation -----------------------------------------------------------------------------

ZTTextureCache::ZTTextureCache() = default;

bool ZTTextureCache::init() { return true; }

ZTTextureCache::~ZTTextureCache() {
    if (gSharedTextureCache == this) gSharedTextureCache = nullptr;
    // Every load holds the cache until it has delivered, so the loading
    // thread is idle here; joining it is quick.
    loadingQueue_.reset();
    // Released after the map is empty: a texture's destructor never finds it half torn down.
    std::map<std::string, Ref<ZTTexture2D>> textures;
    textures.swap(textures_);
}

// ---- Loading ----------------------------------------------------------------------------------

ZTTexture2D* ZTTextureCache::addImage(const std::string& path) {
    ZTFileUtils* fileUtils = ZTFileUtils::sharedFileUtils();
    const std::string key = fileUtils->standarizePath(path);
    if (ZTTexture2D* cached = textureForKey(key)) return cached;

    // Found and decoded outside the lock: two loads of one new key both
    // decode, and the later store wins.
    ztResolutionType resolutionType = kZTResolutionUnknown;
    const std::string fullPath = fileUtils->fullPathForFilename(key, &resolutionType);
    if (fullPath.empty()) return nullptr;
    if (isPVRPath(fullPath)) return addPVRImage(key);

    platform::Image image;
    if (!platform::readImage(fullPath, image)) return nullptr;
    ZTTexture2D* texture = ztCreate<ZTTexture2D>(ZT_INIT(initWithOwnedImage, std::move(image), resolutionType));
    if (texture) storeTexture(key, texture);
    return texture;
}

ZTTexture2D* ZTTextureCache::addPVRImage(const std::string& path) {
    const std::string key = ZTFileUtils::sharedFileUtils()->standarizePath(path);
    if (ZTTexture2D* cached = textureForKey(key)) return cached;
    ZTTexture2D* texture = ztCreate<ZTTexture2D>(ZT_INIT(initWithPVRFile, key));
    if (texture) storeTexture(key, texture);
    return texture;
}

void ZTTextureCache::addImageAsync(const std::string& path, ZTObject* target, TextureSelector selector) {
    Ref<ZTObject> receiver = target;
    submitAsync(path, [receiver = std::move(receiver), selector](ZTTexture2D* texture) {
        if (receiver && selector) selector(receiver.get(), texture);
    });
}

void ZTTextureCache::addImageAsync(const std::string& path, TextureBlock block) {
    submitAsync(path, [block = std::move(block)](ZTTexture2D* texture) {
        if (block) block(texture);
    });
}

void ZTTextureCache::submitAsync(const std::string& path, std::function<void(ZTTexture2D*)> deliver) {
    const std::string key = ZTFileUtils::sharedFileUtils()->standarizePath(path);
    if (ZTTexture2D* cached = textureForKey(key)) {
        deliver(cached);
        return;
    }

    auto load = std::make_shared<AsyncLoad>();
    load->key = key;
    load->capabilities = ZTPVRCapabilities::fromConfiguration();
    load->cache = this;
    load->deliver = std::move(deliver);

    // The main queue belongs to the thread that first asks for it: this one.
    ZTTaskQueue& mainQueue = ZTTaskQueue::main();
    if (!loadingQueue_) loadingQueue_ = std::make_unique<LoadingQueue>();
    loadingQueue_->submit([load = std::move(load), &mainQueue]() mutable {
        AsyncLoad& l = *load;
        decodeFile(l.key, l.capabilities, l.resolutionType, l.isPVR, l.image, l.pvr, l.decoded);
        // Handed over whole: this thread keeps no share of the record.
        mainQueue.post([load = std::move(load)] { load->cache->finishAsync(*load); });
    });
}

void ZTTextureCache::finishAsync(AsyncLoad& load) {
    // Released after the delivery: a purged cache lives until its last load is done.
    Ref<ZTTextureCache> keepAlive = std::move(load.cache);
    std::function<void(ZTTexture2D*)> deliver = std::move(load.deliver);

    // As addImage does: a PVR file is stored under addPVRImage's key.
    const std::string key = load.isPVR ? ZTFileUtils::sharedFileUtils()->standarizePath(load.key) : load.key;
    ZTTexture2D* texture = textureForKey(key);
    if (!texture && load.decoded) {
        texture = load.isPVR ? ztCreate<ZTTexture2D>(ZT_INIT(initWithPVRData, static_cast<const ZTPVRFile&>(load.pvr), load.resolutionType))
                             : ztCreate<ZTTexture2D>(ZT_INIT(initWithOwnedImage, std::move(load.image), load.resolutionType));
        if (texture) storeTexture(key, texture);
    }
    // The decoded pixels are not needed any more.
    load.image = platform::Image();
    load.pvr = ZTPVRFile();
    deliver(texture);
}

ZTTexture2D* ZTTextureCache::addCGImage(const platform::Image* image, const std::optional<std::string>& key) {
    if (key) {
        if (ZTTexture2D* cached = textureForKey(*key)) return cached;
    }
    ZTTexture2D* texture = ztCreate<ZTTexture2D>(ZT_INIT(initWithCGImage, image, kZTResolutionUnknown));
    if (texture && key) storeTexture(*key, texture);
    return texture;
}

// ---- The dictionary --------------------------------------------------------------------------

void ZTTextureCache::storeTexture(const std::string& key, ZTTexture2D* texture) {
    Ref<ZTTexture2D> replaced;
    Ref<ZTTexture2D>& entry = textures_[key];
    // The entry it replaces is released after the lock (declared before it).
    replaced = std::move(entry);
    entry = texture;
}

ZTTexture2D* ZTTextureCache::textureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    return found == textures_.end() ? nullptr : found->second.get();
}

void ZTTextureCache::removeTexture(ZTTexture2D* texture) {
    if (!texture) return;
    // Textures that go are released after the lock, declared before it.
    std::vector<Ref<ZTTexture2D>> removed;
    for (auto entry = textures_.begin(); entry != textures_.end();) {
        if (entry->second.get() == texture) {
            removed.push_back(std::move(entry->second));
            entry = textures_.erase(entry);
        } else {
            ++entry;
        }
    }
}

void ZTTextureCache::removeTextureForKey(const std::string& key) {
    Ref<ZTTexture2D> removed;
    auto found = textures_.find(key);
    if (found == textures_.end()) return;
    removed = std::move(found->second);
    textures_.erase(found);
}

void ZTTextureCache::removeAllTextures() {
    std::map<std::string, Ref<ZTTexture2D>> removed;
    removed.swap(textures_);
}

void ZTTextureCache::removeUnusedTextures() {
    std::vector<Ref<ZTTexture2D>> removed;
    for (auto entry = textures_.begin(); entry != textures_.end();) {
        if (entry->second->retainCount() == 1) {
            removed.push_back(std::move(entry->second));
            entry = textures_.erase(entry);
        } else {
            ++entry;
        }
    }
}

// ---- Descriptions --------------------------------------------------------------------------------

std::string ZTTextureCache::description() const {
    std::vector<std::string> keys;
    {
        keys.reserve(textures_.size());
        for (const auto& entry : textures_) keys.push_back(entry.first);
    }
    return fmt::format("<{} = {} | num of textures =  {} | keys: {}>", className(), static_cast<const void*>(this),
                       keys.size(), describeKeys(keys));
}

void ZTTextureCache::dumpCachedTextureInfo() const {
    using platform::log::engineLog;
    std::uint64_t totalBytes = 0;
    for (const auto& entry : textures_) {
        const ZTTexture2D* texture = entry.second.get();
        const std::uint64_t bytes =
            std::uint64_t(texture->bitsPerPixelForFormat()) * texture->pixelsWide() * texture->pixelsHigh() / 8;
        totalBytes += bytes;
        const char* format = texture->stringForFormat();
        engineLog.info("ZTTextureCache: \"{}\" retained {} GL name {} {} x {} {} ({} bpp) {} KB", entry.first,
                       texture->retainCount(), texture->name(), texture->pixelsWide(), texture->pixelsHigh(),
                       format ? format : "?", texture->bitsPerPixelForFormat(), bytes / 1024);
    }
    engineLog.info("ZTTextureCache: {} textures, {} KB ({:.2f} MB)", textures_.size(), totalBytes / 1024,
                   static_cast<double>(totalBytes) / (1024.0 * 1024.0));
}
