/*
 * Builds a group row on top of TrialRow, choosing its whole look once from the record. The open
 * flag picks the backgrounds, the badge and the countdown's colour together, so a later change of
 * state needs a new row. The base row is initialised first, then the badge, countdown and name are
 * added as its children.
 */
#include "game/adventure/TrialActivityItem.h"

#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kOpenTimeColour{222, 3, 0};
constexpr ztColor3B kClosedTimeColour{239, 180, 74};

}  // namespace

TrialActivityItem* TrialActivityItem::itemWithDict(const nlohmann::json& record) {
    return ztCreate<TrialActivityItem>(ZT_INIT(initWithGroup, record));
}

bool TrialActivityItem::looksOpen(const nlohmann::json& record) {
    return ztJsonInt(ztJsonMember(record, "f_open")) == 1;
}

// A time of 0 gives 604800 seconds, while 30 stays 30.
int TrialActivityItem::openTime(const nlohmann::json& record) {
    const int seconds = ztJsonInt(ztJsonMember(record, "f_open_time"));
    return seconds < 1 ? kDefaultOpenTime : seconds;
}

bool TrialActivityItem::initWithGroup(const nlohmann::json& record) {
    const bool open = looksOpen(record);
    // The second image is the pressed one; a closed row passes the same image twice, so pressing
    // it changes nothing visible.
    if (!initWithDict(record, open ? "TrialItemBackGround" : "TrialItemBackGroundOff",
                      open ? "TrialItemBackGroundOn" : "TrialItemBackGroundOff")) {
        return false;
    }
    status_ = ui::addSprite(this, open ? "TrialItemOpen" : "TrialItemClose", CGPointMake(69, 6));
    // The record's id serves as the countdown's tag.
    timerLabel_ = RollNumber::countDowner(openTime(record), ztJsonString(ztJsonMember(record, "f_id")), 100,
                                          ui::kGameFont, 9, open ? kOpenTimeColour : kClosedTimeColour, true);
    if (!timerLabel_) return false;
    timerLabel_->setPosition(CGPointMake(92, -11));
    addChild(timerLabel_);
    ui::addLabel(this, ztJsonString(ztJsonMember(record, "f_name")),
                 {.size = 24, .colour = {0, 0, 0}, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                 CGPointMake(-12, 0));
    return true;
}
