/*
 * Loads the sprite sheets that the camp and role screens draw from, skipping each group when a
 * frame that serves as its marker is already in the shared cache.
 */
#include "game/entry/RegSelArt.h"

#include "engine/render/sprites/ZTSpriteFrameCache.h"

namespace regsel {

void loadSheets() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    if (!frames->checkSpriteFrameByName("RegSelCampIconGold")) {
        frames->addSpriteFramesWithFile("RegSel_Sheet.plist");
        frames->addSpriteFramesWithFile("RegSelRoleS_Sheet.plist");
        frames->addSpriteFramesWithFile("RegSelRoleZ_Sheet.plist");
    }
}

}  // namespace regsel
