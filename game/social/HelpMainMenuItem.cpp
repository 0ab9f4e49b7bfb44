/*
 * Builds a menu row: the base init takes the entry and the two background frames, and once that
 * succeeds the title image, named by the entry, is added.
 */
#include "game/social/HelpMainMenuItem.h"

#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"

HelpMainMenuItem* HelpMainMenuItem::itemWithDict(const nlohmann::json& entry) {
    return ztCreate<HelpMainMenuItem>(ZT_INIT(initWithEntry, entry));
}

bool HelpMainMenuItem::initWithEntry(const nlohmann::json& entry) {
    ui::loadSheet("HelpMainTitle", "Help_Sheet.plist");
    if (!initWithDict(entry, "HelpMainListBg", "HelpMainListBgOn")) return false;
    title_ = ui::addSprite(this, ztJsonString(ztJsonMember(itemDict(), "name")), CGPointMake(5, 0));
    return true;
}
