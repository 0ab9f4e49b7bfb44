/*
 * Keeps sprite frames by name, fills itself from sprite sheets and hands the frames out. Loading a
 * sheet ends in addFrames, which turns the parsed entries into frames and records their aliases.
 * Lookups try the frame names first and then the aliases, which lead to a frame name and not to a
 * frame. The names of loaded files stop a second load of the same sheet, and several of the
 * removals forget them so that a sheet can be read again.
 */
#include "engine/render/sprites/ZTSpriteFrameCache.h"

#include <optional>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteSheet.h"
#include "engine/render/support/ZTSharedCache.h"
#include "platform/log/Log.h"

namespace {

Ref<ZTSpriteFrameCache>& sharedFrameCache() {
    // Built at the first call and returned by reference, so that the accessor and the purge work
    // on the same slot.
    static Ref<ZTSpriteFrameCache> cache;
    return cache;
}

// The name without the extension of its last component, then ".png".
std::string pngBeside(const std::string& plist) {
    const std::size_t slash = plist.find_last_of('/');
    const std::size_t dot = plist.find_last_of('.');
    // The dot must lie in the last component and not be its first character. "ui/Sheet.plist"
    // gives "ui/Sheet.png"; in "a.b/sheet" the dot is at 1 and the slash at 3, so the name stays
    // whole and becomes "a.b/sheet.png".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
}

constexpr const char* kFallbackSheet = "Common_Sheet.plist";
constexpr const char* kFallbackSheetProbe = "MainHorn";
constexpr const char* kFallbackFrame = "XianYuan";

}  // namespace

ZTSpriteFrameCache* ZTSpriteFrameCache::sharedSpriteFrameCache() { return ztSharedCache(sharedFrameCache()); }

// Drops the cache's own slot only: an instance retained elsewhere lives on, apart from the shared
// one.
void ZTSpriteFrameCache::purgeSharedSpriteFrameCache() { sharedFrameCache() = nullptr; }

bool ZTSpriteFrameCache::init() { return true; }

ZTSpriteFrameCache::ZTSpriteFrameCache() = default;

ZTSpriteFrameCache::~ZTSpriteFrameCache() = default;

std::string ZTSpriteFrameCache::description() const {
    return fmt::format("<{} = {} | num of sprite frames =  {}>", className(), static_cast<const void*>(this),
                       spriteFrames_.size());
}

// ---- Adding --------------------------------------------------------------------------------

void ZTSpriteFrameCache::addFrames(const nlohmann::json& dict, const std::string& textureFilename,
                                   ZTTexture2D* texture) {
    const ZTSheet sheet = ztReadSpriteSheet(dict);
    for (const ZTSheetFrame& f : sheet.frames) {
        // An alias stores the frame's name, so it follows whichever frame holds that name later.
        // An alias met again, in this sheet or another, points to the latest name.
        for (const std::string& alias : f.aliases) spriteFramesAliases_[alias] = f.name;
        // With a texture object the frames hold it from the start; otherwise they carry the file
        // name, and no image is loaded here.
        Ref<ZTSpriteFrame> frame =
            texture ? ztMake<ZTSpriteFrame>(ZT_INIT(initWithTexture, texture, f.rectInPixels, f.rotated,
                                                    f.offsetInPixels, f.originalSizeInPixels))
                    : ztMake<ZTSpriteFrame>(ZT_INIT(initWithTextureFilename, textureFilename, f.rectInPixels,
                                                    f.rotated, f.offsetInPixels, f.originalSizeInPixels));
        // A frame of the same name is replaced in the table; whoever retained the old one keeps it
        // unchanged.
        spriteFrames_[f.name] = frame;
    }
}

void ZTSpriteFrameCache::addSpriteFramesWithDictionary(const nlohmann::json& dict,
                                                       const std::string& textureFilename) {
    addFrames(dict, textureFilename, nullptr);
}

void ZTSpriteFrameCache::addSpriteFramesWithDictionary(const nlohmann::json& dict, ZTTexture2D* texture) {
    addFrames(dict, std::string(), texture);
}

bool ZTSpriteFrameCache::addFramesFromFile(const std::string& plist, const std::string* textureFilename,
                                           ZTTexture2D* texture) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    const nlohmann::json dict = ztDictionaryWithContentsOfFile(path);
    // Anything but a dictionary adds nothing. The false answer keeps the file out of
    // loadedFilenames_, so a later call tries again.
    if (!dict.is_object()) return false;
    if (texture) {
        addFrames(dict, std::string(), texture);
    } else if (textureFilename) {
        addFrames(dict, *textureFilename, nullptr);
    } else {
        std::string texturePath;
        // Without a texture from the caller, the sheet's own metadata names the image, relative to
        // the plist; failing that, it is the .png of the same name.
        const std::optional<std::string> named =
            ztPlistString(ztPlistEntry(ztPlistEntry(dict, "metadata"), "textureFileName"));
        if (named) {
            const std::optional<std::string> beside = ztPathBesidePlist(plist, *named);
            // A name that yields no path refuses the whole sheet before a single frame is added.
            if (!beside) return false;
            texturePath = *beside;
        } else {
            texturePath = pngBeside(plist);
        }
        addFrames(dict, texturePath, nullptr);
    }
    return true;
}

void ZTSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // The key is the name as given, not the full path, and the three overloads share it. The first
    // successful load therefore decides the texture: a second call with another one does nothing.
    if (loadedFilenames_.count(plist)) return;
    if (addFramesFromFile(plist, nullptr, nullptr)) loadedFilenames_.insert(plist);
}

void ZTSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename) {
    if (loadedFilenames_.count(plist)) return;
    if (addFramesFromFile(plist, &textureFilename, nullptr)) loadedFilenames_.insert(plist);
}

void ZTSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, ZTTexture2D* texture) {
    if (loadedFilenames_.count(plist)) return;
    if (addFramesFromFile(plist, nullptr, texture)) loadedFilenames_.insert(plist);
}

void ZTSpriteFrameCache::addSpriteFrame(ZTSpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    spriteFrames_[name] = frame;
}

// ---- Finding -------------------------------------------------------------------------------

ZTSpriteFrame* ZTSpriteFrameCache::spriteFrameByName(const std::string& name) {
    std::string key = name;
    // An empty name asks for the fallback frame. The probe frame stands for the whole fallback
    // sheet: if the shared cache lacks it, the sheet is loaded there first.
    if (key.empty()) {
        ZTSpriteFrameCache* shared = sharedSpriteFrameCache();
        if (!shared->checkSpriteFrameByName(kFallbackSheetProbe)) shared->addSpriteFramesWithFile(kFallbackSheet);
        key = kFallbackFrame;
    }
    if (auto it = spriteFrames_.find(key); it != spriteFrames_.end()) return it->second.get();
    const auto alias = spriteFramesAliases_.find(key);
    if (alias == spriteFramesAliases_.end()) return nullptr;
    // An alias can outlive its frame, since removals may erase the frame alone; such an alias
    // answers null.
    const auto target = spriteFrames_.find(alias->second);
    return target == spriteFrames_.end() ? nullptr : target->second.get();
}

ZTSpriteFrame* ZTSpriteFrameCache::spriteFrameToDraw(const std::string& name) {
    ZTSpriteFrame* frame = spriteFrameByName(name);
    // insert reports true only for a name not yet in the set, so a sprite asking again and again
    // logs one warning. The removals below leave this set as it is.
    if (!frame && reportedMissing_.insert(name).second) {
        platform::log::engineLog.warn("ZTSpriteFrameCache: no loaded sheet holds the frame \"{}\"; its sprite is empty",
                                      name);
    }
    return frame;
}

bool ZTSpriteFrameCache::checkSpriteFrameByName(const std::string& name) const {
    // Looks at frame names only: an alias answers false here although spriteFrameByName would find
    // its frame.
    return spriteFrames_.count(name) != 0;
}

// ---- Removing ------------------------------------------------------------------------------

void ZTSpriteFrameCache::removeSpriteFrames() {
    spriteFrames_.clear();
    spriteFramesAliases_.clear();
    loadedFilenames_.clear();
}

void ZTSpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = spriteFrames_.begin(); it != spriteFrames_.end();) {
        // A count of 1 means that the table holds the only reference, so nobody else uses the
        // frame.
        if (it->second->retainCount() == 1) {
            it = spriteFrames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The table does not record which sheet a frame came from, so all file names are forgotten
    // once one frame goes. If nothing went, the sheets are still complete and need no second
    // reading.
    if (removed) loadedFilenames_.clear();
}

void ZTSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (auto alias = spriteFramesAliases_.find(name); alias != spriteFramesAliases_.end()) {
        // The frame goes before the alias, because its name is read from the alias entry. Other
        // aliases of that frame stay and find nothing until the name is added again.
        spriteFrames_.erase(alias->second);
        spriteFramesAliases_.erase(alias);
    } else {
        spriteFrames_.erase(name);
    }
    loadedFilenames_.clear();
}

void ZTSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    // The file is read again to learn its frame names. A frame that another sheet added under one
    // of them goes too, as only names are compared.
    removeSpriteFramesFromDictionary(ztDictionaryWithContentsOfFile(path));
    loadedFilenames_.erase(plist);
}

void ZTSpriteFrameCache::removeSpriteFramesFromDictionary(const nlohmann::json& dict) {
    const nlohmann::json& frames = ztPlistEntry(dict, "frames");
    if (!frames.is_object()) return;
    for (const auto& entry : frames.items()) spriteFrames_.erase(entry.key());
}

void ZTSpriteFrameCache::removeSpriteFramesFromTexture(ZTTexture2D* texture) {
    std::vector<std::string> names;
    // Names are collected first, as erasing inside this loop would invalidate its iterator. Frames
    // known by file name are matched too, because texture() asks the texture cache for theirs,
    // which may load the image.
    for (const auto& [name, frame] : spriteFrames_)
        if (frame->texture() == texture) names.push_back(name);
    for (const std::string& name : names) spriteFrames_.erase(name);
}
