/*
 * Adds the group's badge and name to the background that TrialRow sets up.
 */
#include "game/adventure/TrialMenuItem.h"

#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"

TrialMenuItem* TrialMenuItem::itemWithDict(const nlohmann::json& record) {
    return ztCreate<TrialMenuItem>(ZT_INIT(initWithGroup, record));
}

bool TrialMenuItem::initWithGroup(const nlohmann::json& record) {
    // The base goes first: it resets the row through TapCell and stores the record that a later
    // tap reads back through itemDict.
    if (!initWithDict(record, "TrialItemBackGround", "TrialItemBackGroundOn")) return false;
    status_ = ui::addSprite(this, statusFrame(record), CGPointMake(-73, 0));
    ui::addLabel(this, ztJsonString(ztJsonMember(record, "f_name")),
                 {.size = 26, .colour = {0, 0, 0}, .box = {150, 30}, .align = kZTTextAlignmentCenter},
                 CGPointMake(20, 0));
    return true;
}
