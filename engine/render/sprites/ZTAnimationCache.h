#pragma once
// ZTAnimationCache: the process-wide store of frame animations by name.
//
// The game loads an animation list ("FAQ.plist") with addAnimationsWithFile
// and fetches the animation it defines by name ("FAQ"). A list is a property
// list with "animations" (animation name -> animation dictionary) and an
// optional "properties" dictionary: "format" 1 (the default) or 2, and
// "spritesheets", sheets loaded into the sprite-frame cache before any frame
// is looked up.
//   format 1: "frames" (frame names), "delay" (seconds per frame);
//   format 2: "frames" (dictionaries of "spriteframe", "delayUnits" and an
//             optional "notification" dictionary), "delayPerUnit", "loops"
//             (default 1), "restoreOriginalFrame".
// Frames are looked up by name in the shared sprite-frame cache (an empty
// name gives its fallback frame); missing ones are left out. A format-1
// animation with no frame found is not added; a format-2 one is added empty.
// Any other format adds nothing (its sheets are loaded all the same). Entries
// of the wrong type are skipped like missing ones.
//
// The shared cache is made on first use; the director's end purges it.
// Main thread only.

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class ZTAnimation;

class ZTAnimationCache : public ZTObject {
    ZT_CLASS(ZTAnimationCache)

public:
    static ZTAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    ZTAnimationCache();
    bool init();

    // "<ZTAnimationCache = 0x... | num of animations =  3>"
    std::string description() const override;

    // Stores the animation under the name, replacing another; null is ignored.
    void addAnimation(ZTAnimation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    ZTAnimation* animationByName(const std::string& name) const;

    // Reads the list (a name resolved by the file utilities) every time it is called.
    void addAnimationsWithFile(const std::string& plist);
    void addAnimationsWithDictionary(const nlohmann::json& dict);
    // The readers of the "animations" dictionary; they add to the shared cache.
    void parseVersion1(const nlohmann::json& animations);
    void parseVersion2(const nlohmann::json& animations);

    std::size_t animationCount() const { return animations_.size(); }

protected:
    ~ZTAnimationCache() override;

private:
    std::map<std::string, Ref<ZTAnimation>> animations_;
};
