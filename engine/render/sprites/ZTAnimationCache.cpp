/*
 * Keeps frame animations under names and fills that store from property lists. A list file is
 * resolved to a path and parsed, its dictionary loads the sheets it lists, and the format number
 * then picks one of two readers. Each reader turns frame names into sprite frames through the
 * shared sprite-frame cache, wraps them in an animation and hands it to addAnimation on the shared
 * instance. The sheets have to come first, because names are resolved while the list is read and
 * not when an animation plays.
 */
#include "engine/render/sprites/ZTAnimationCache.h"

#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTSpriteFrame.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/support/ZTSharedCache.h"

namespace {

// The one slot for the shared instance, returned by reference so that the accessor can fill it and
// the purge can empty it.
Ref<ZTAnimationCache>& sharedCache() {
    static Ref<ZTAnimationCache> cache;
    return cache;
}

// A frame name of a list; anything but a text names nothing.
ZTSpriteFrame* frameNamed(const nlohmann::json& name) {
    const std::optional<std::string> text = ztPlistString(name);
    if (!text) return nullptr;
    return ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(*text);
}

}  // namespace

ZTAnimationCache* ZTAnimationCache::sharedAnimationCache() {
    return ztSharedCache(sharedCache());
}

// Drops the slot's reference. A raw pointer obtained earlier from sharedAnimationCache() is not
// kept alive by this slot afterwards, so fetch it anew instead of storing it.
void ZTAnimationCache::purgeSharedAnimationCache() { sharedCache() = nullptr; }

bool ZTAnimationCache::init() { return true; }

ZTAnimationCache::ZTAnimationCache() = default;

ZTAnimationCache::~ZTAnimationCache() = default;

std::string ZTAnimationCache::description() const {
    return fmt::format("<{} = {} | num of animations =  {}>", className(), static_cast<const void*>(this),
                       animations_.size());
}

void ZTAnimationCache::addAnimation(ZTAnimation* animation, const std::string& name) {
    if (!animation) return;
    // The map's Ref keeps the animation alive; assigning over an existing name releases the
    // reference to the former one.
    animations_[name] = animation;
}

void ZTAnimationCache::removeAnimationByName(const std::string& name) { animations_.erase(name); }

ZTAnimation* ZTAnimationCache::animationByName(const std::string& name) const {
    const auto it = animations_.find(name);
    // The pointer is borrowed: a caller that needs it after the entry is removed or replaced must
    // hold its own Ref.
    return it == animations_.end() ? nullptr : it->second.get();
}

void ZTAnimationCache::addAnimationsWithFile(const std::string& plist) {
    const std::string path = ZTFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    const nlohmann::json dict = ztDictionaryWithContentsOfFile(path);
    // A file that yields no dictionary leaves the cache as it was, without an error.
    if (dict.is_object()) addAnimationsWithDictionary(dict);
}

void ZTAnimationCache::addAnimationsWithDictionary(const nlohmann::json& dict) {
    const nlohmann::json& animations = ztPlistEntry(dict, "animations");
    if (animations.is_null()) return;
    const nlohmann::json& properties = ztPlistEntry(dict, "properties");
    // A list without a "properties" dictionary is read as format 1.
    const int version = properties.is_object() ? ztPlistInt(ztPlistEntry(properties, "format")) : 1;

    const nlohmann::json& sheets = ztPlistEntry(properties, "spritesheets");
    if (sheets.is_array()) {
        for (const nlohmann::json& sheet : sheets)
            if (sheet.is_string())
                ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet.get<std::string>());
    }

    if (version == 1) {
        parseVersion1(animations);
    } else if (version == 2) {
        parseVersion2(animations);
    }
}

void ZTAnimationCache::parseVersion1(const nlohmann::json& animations) {
    if (!animations.is_object()) return;
    // Results go to the shared cache even when the reader is called on another instance.
    ZTAnimationCache* shared = sharedAnimationCache();
    for (const auto& [name, entry] : animations.items()) {
        const nlohmann::json& frameNames = ztPlistEntry(entry, "frames");
        if (!frameNames.is_array()) continue;
        ZTAnimation::Frames frames;
        for (const nlohmann::json& frameName : frameNames) {
            // Every frame lasts one unit, so "delay" serves as the time per unit: four frames with
            // a delay of 0.1 run for 0.4 seconds.
            if (ZTSpriteFrame* spriteFrame = frameNamed(frameName))
                frames.emplace_back(ZTAnimationFrame::frameWithSpriteFrame(spriteFrame, 1.0f, nullptr));
        }
        if (frames.empty()) continue;
        const float delay = ztPlistFloat(ztPlistEntry(entry, "delay"));
        shared->addAnimation(ZTAnimation::animationWithAnimationFrames(frames, delay, 1), name);
    }
}

void ZTAnimationCache::parseVersion2(const nlohmann::json& animations) {
    if (!animations.is_object()) return;
    ZTAnimationCache* shared = sharedAnimationCache();
    for (const auto& [name, entry] : animations.items()) {
        const nlohmann::json& loopsValue = ztPlistEntry(entry, "loops");
        const std::uint32_t loops = loopsValue.is_null() ? 1u : static_cast<std::uint32_t>(ztPlistInt(loopsValue));
        const bool restore = ztPlistBool(ztPlistEntry(entry, "restoreOriginalFrame"));
        const nlohmann::json& frameEntries = ztPlistEntry(entry, "frames");
        if (!frameEntries.is_array()) continue;

        ZTAnimation::Frames frames;
        for (const nlohmann::json& frameEntry : frameEntries) {
            ZTSpriteFrame* spriteFrame = frameNamed(ztPlistEntry(frameEntry, "spriteframe"));
            if (!spriteFrame) continue;
            // Frames may last different times here: with a "delayPerUnit" of 0.05, frames of 1 and
            // 3 units last 0.05 and 0.15 seconds.
            const float units = ztPlistFloat(ztPlistEntry(frameEntry, "delayUnits"));
            const nlohmann::json& notification = ztPlistEntry(frameEntry, "notification");
            // A notification of the wrong type is passed as null, and the frame itself is kept.
            frames.emplace_back(ZTAnimationFrame::frameWithSpriteFrame(
                spriteFrame, units, notification.is_object() ? &notification : nullptr));
        }
        const float delayPerUnit = ztPlistFloat(ztPlistEntry(entry, "delayPerUnit"));
        ZTAnimation* animation = ZTAnimation::animationWithAnimationFrames(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restore);
        shared->addAnimation(animation, name);
    }
}
