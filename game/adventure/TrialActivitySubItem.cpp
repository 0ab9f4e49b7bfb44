/*
 * Extends the common stage row with a level line and, depending on the record, one more figure.
 * The variant is settled once during init, and the switch then hides, moves or adds labels around
 * those the base row provides.
 */
#include "game/adventure/TrialActivitySubItem.h"

#include <fmt/format.h>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"

// The order of the tests sets the priority: a record with 2 free attempts and a score need of 50
// returns FreeAttempts, and the score is not looked at.
TrialActivitySubItem::Variant TrialActivitySubItem::variantOf(const nlohmann::json& record) {
    if (ztJsonInt(ztJsonMember(record, "f_free_time")) >= 1) return Variant::FreeAttempts;
    if (ztJsonInt(ztJsonMember(record, "f_need_pve_score")) >= 1) return Variant::TrialPoints;
    return Variant::Plain;
}

TrialActivitySubItem* TrialActivitySubItem::itemWithDict(const nlohmann::json& record, ZTObject* commander) {
    return ztCreate<TrialActivitySubItem>(ZT_INIT(initWithActivityStage, record, commander));
}

bool TrialActivitySubItem::initWithActivityStage(const nlohmann::json& record, ZTObject* commander) {
    // The stage row must be set up first, since the switch below uses energyLabel_ and
    // attemptsLabel_ without null checks.
    if (!initStageRow(record, 14)) return false;
    setParentCommander(commander);
    variant_ = variantOf(record);
    levelLabel_ = addFigure(fmt::format("需要等级: {}", ztJsonString(ztJsonMember(record, "f_need_level"))),
                            CGPointMake(48, -0.5f));
    const CGPoint bottom = CGPointMake(48, -24.5f);
    switch (variant_) {
        case Variant::FreeAttempts:
            energyLabel_->setVisible(false);
            attemptsLabel_->setVisible(false);
            // With both lower lines hidden, the level moves down 12 points to sit directly above
            // the new line at -24.5.
            levelLabel_->setPosition(CGPointMake(48, -12.5f));
            variantLabel_ = addFigure(fmt::format("今日免费{}次", ztJsonInt(ztJsonMember(record, "f_free_time"))), bottom);
            break;
        case Variant::TrialPoints:
            attemptsLabel_->setVisible(false);
            pveScoreIcon_ = ui::addSprite(this, "XianYuan", CGPointMake(71, -24.5f));
            pveScoreIcon_->setScale(0.6f);
            variantLabel_ = addFigure(fmt::format(": {}", ztJsonInt(ztJsonMember(record, "f_need_pve_score"))), bottom);
            break;
        case Variant::Plain: break;
    }
    return true;
}
