#pragma once
// ZTSpriteFrameCache: the process-wide store of sprite frames by name.
//
// Frames enter from sprite-sheet property lists (ZTSpriteSheet.h for the
// layouts, formats 0 to 3) or one by one. The game loads sheets lazily: it
// asks checkSpriteFrameByName for one frame of the sheet a screen needs,
// calls addSpriteFramesWithFile only when that frame is missing, and drops
// the sheets of other screens with removeSpriteFramesFromFile. A sheet's
// texture is not loaded with it: its frames know the texture's file name, and
// the texture cache loads it when a frame's texture is first asked for.
//
// loadedFilenames records the sheet names, exactly as given, whose frames
// were added, so that adding a loaded sheet again costs one lookup. A sheet
// that could not be read (missing, not a property list, no dictionary at its
// root, a texture name outside the sheet's folder) is not recorded: asked for
// again, once its file exists, it loads. Removing a frame by name, or unused
// frames, forgets every recorded name.
//
// spriteFrameByName turns an empty name into a fixed fallback frame,
// "XianYuan" of "Common_Sheet.plist" (loading that sheet when its frame
// "MainHorn" is missing), as the game expects.
//
// The shared cache is made on first use; the director's end purges it.
// Main thread only.

#include <map>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class ZTSpriteFrame;
class ZTTexture2D;

class ZTSpriteFrameCache : public ZTObject {
    ZT_CLASS(ZTSpriteFrameCache)

public:
    // The shared cache, made on first use; the first one also hooks the
    // purge into the director's end.
    static ZTSpriteFrameCache* sharedSpriteFrameCache();
    // Lets the shared cache go; the next sharedSpriteFrameCache makes an empty one.
    static void purgeSharedSpriteFrameCache();

    ZTSpriteFrameCache();
    bool init();

    // "<ZTSpriteFrameCache = 0x... | num of sprite frames =  12>"
    std::string description() const override;

    // Reads the sheet (a name resolved by the file utilities) unless its name
    // is recorded as loaded; frames know their texture by the sheet's
    // "textureFileName" beside it, else by the sheet's name with ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given by file name or as an object.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename);
    void addSpriteFramesWithFile(const std::string& plist, ZTTexture2D* texture);
    // Frames of a read sheet; a frame replaces one of the same name, an
    // alias one of the same alias.
    void addSpriteFramesWithDictionary(const nlohmann::json& dict, const std::string& textureFilename);
    void addSpriteFramesWithDictionary(const nlohmann::json& dict, ZTTexture2D* texture);
    // Stores the frame under the name (replacing another); null is ignored.
    void addSpriteFrame(ZTSpriteFrame* frame, const std::string& name);

    // The frame of the name, else of the alias; null when neither. An empty
    // name answers the fallback frame (see the top of this file).
    ZTSpriteFrame* spriteFrameByName(const std::string& name);
    // spriteFrameByName for a frame that is to be drawn (a sprite made from a
    // frame name): a name that answers nothing gives one warning naming it,
    // the first time only, since the sprite it gives draws nothing.
    ZTSpriteFrame* spriteFrameToDraw(const std::string& name);
    // Whether a frame is stored under exactly this name (no alias, no
    // fallback, nothing loaded).
    bool checkSpriteFrameByName(const std::string& name) const;

    // Empties frames, aliases and the loaded names.
    void removeSpriteFrames();
    // Drops the frames nobody else holds; when one went, forgets the loaded names.
    void removeUnusedSpriteFrames();
    // An alias drops its frame and itself; a name its frame. Forgets the loaded names.
    void removeSpriteFrameByName(const std::string& name);
    // Reads the sheet again, drops the frames it names and forgets its name.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops the frames named in the dictionary's "frames".
    void removeSpriteFramesFromDictionary(const nlohmann::json& dict);
    // Drops the frames of the texture (loading the texture of frames that only
    // know a file name, to compare).
    void removeSpriteFramesFromTexture(ZTTexture2D* texture);

    // The sheet names recorded as loaded.
    const std::set<std::string>& loadedFilenames() const { return loadedFilenames_; }
    std::size_t frameCount() const { return spriteFrames_.size(); }
    // The frames by name (no aliases), for inspection.
    const std::map<std::string, Ref<ZTSpriteFrame>>& spriteFrames() const { return spriteFrames_; }

    // ---- Older names (forward to the operations above) ----
    void addSpriteFramesWithFileTextureFile(const std::string& plist, const std::string& textureFile) {
        addSpriteFramesWithFile(plist, textureFile);
    }

protected:
    ~ZTSpriteFrameCache() override;

private:
    // The frames of a read sheet, each with a lazy texture (file name) or the object.
    void addFrames(const nlohmann::json& dict, const std::string& textureFilename, ZTTexture2D* texture);
    // Reads a sheet file; false when it cannot be read or names a texture
    // outside its folder.
    bool addFramesFromFile(const std::string& plist, const std::string* textureFilename, ZTTexture2D* texture);

    std::map<std::string, Ref<ZTSpriteFrame>> spriteFrames_;
    std::map<std::string, std::string> spriteFramesAliases_;
    std::set<std::string> loadedFilenames_;
    // Names spriteFrameToDraw has warned of.
    std::set<std::string> reportedMissing_;
};
