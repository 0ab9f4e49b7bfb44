#pragma once
// SpriteManager: the one place that takes art out of the engine's caches
// again. The root scene loads what a screen's row of the screen table names
// (RootLayer); each operation here drops, from the sprite-frame cache and the
// animation cache, every sheet and animation of the game except those that
// the screen about to be shown still needs. A bottom-bar tab keeps the
// in-game core and what its own row names, so a tab's art is named once.
//
// It knows two fixed sets of names: the screen set (56 animation lists and 66
// sheets, the art of every screen outside battles) and the battle set (65
// animation lists and 33 sheets). The two do not overlap; together they are
// everything an operation can drop.
//
// Dropping a sheet reads its plist again to learn its frame names, removes
// those frames and forgets that the sheet was loaded, so the next screen that
// checks for one of its frames loads it again. Dropping an animation list
// removes the animation stored under the list's file name and the one stored
// under its stem ("FAQ.plist" defines "FAQ"): the game fetches its animations
// by stem, so dropping only the file name would leave every animation in
// memory. Textures are not touched: sprites already built keep their texture
// and rectangle, running animations keep their animation, and a screen that
// comes back rebuilds cheaply from textures still in the texture cache.
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/base/ZTObject.h"
#include "game/entry/RootLayer.h"

class SpriteManager : public ZTObject {
    ZT_CLASS(SpriteManager)

public:
    // The one instance, made on first use and never destroyed.
    static SpriteManager* sharedSpriteManager();
    bool init() { return true; }

    // A bottom-bar tab: keeps the in-game core plus the art of its row and
    // ends by dropping the whole battle set.
    void releaseSpriteExcludeScreen(const RootLayer::ScreenRow& row);
    // The same by the tab's screen name (nothing for a name the table does not know).
    void releaseSpriteExcludeMainLayer();
    void releaseSpriteExcludeTrialLayer();
    void releaseSpriteExcludePvpLayer();
    void releaseSpriteExcludeFriendLayer();
    void releaseSpriteExcludeAdventureLayer();
    void releaseSpriteExcludeShopLayer();
    // Before a battle: keeps a small core of the screen set and the whole battle set.
    void releaseSpriteExcludeFightLayer();
    // The result screens: keeps the screen set and three sheets of the battle set.
    void releaseSpriteExcludeFightEndLayer();
    // The whole battle set.
    void releaseFightAllSprite();
    // Keeps what the login scene draws with; ends with the battle set.
    void releaseSpriteExcludeLoginLayer();
    // Everything.
    void releaseAllSprite();

    // The fixed sets, in the order they are dropped.
    static const std::vector<std::string>& screenAnimations();
    static const std::vector<std::string>& screenSheets();
    static const std::vector<std::string>& battleAnimations();
    static const std::vector<std::string>& battleSheets();
    // The part of the screen set that every bottom-bar tab keeps.
    static const std::vector<std::string>& coreAnimations();
    static const std::vector<std::string>& coreSheets();

protected:
    ~SpriteManager() override = default;

private:
    // Drops the animations, then the sheets, of the two lists that are not
    // kept; with thenBattle, the battle set after them.
    void drop(const std::vector<std::string>& animations, const std::vector<std::string>& sheets,
              const std::vector<std::string>& keep, bool thenBattle);
};
