/*
 * Lays out a stage row from its record: initStageRow places the badge, name, caption and figures,
 * makes the slot masks hidden, then showDrop fills slots from the left. The name size is a
 * parameter, so a derived row can share the layout with another size. Labels, masks and icons are
 * children of the row, and the pointers kept to them are plain ones.
 */
#include "game/adventure/TrialSubItem.h"

#include <fmt/format.h>

#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kBlack{0, 0, 0};

// The icon of one drop record by its kind: 4 an item, 9 goods by frame name,
// anything else (cards 2, treasures 5, formations 6) from its record's art.
MiniCard* dropIcon(const nlohmann::json& drop) {
    switch (ztJsonInt(ztJsonMember(drop, "f_type"))) {
        case 4: return MiniCard::loadItemWithDict(drop);
        case 9: return MiniCard::loadItemWithName(ztJsonString(ztJsonMember(drop, "f_img")));
        default: return MiniCard::loadCardWithDict(drop);
    }
}

}  // namespace

CGPoint TrialSubItem::dropSlot(std::size_t i) { return CGPointMake(-83 + 32 * static_cast<float>(i), -16); }

TrialSubItem* TrialSubItem::itemWithDict(const nlohmann::json& record) {
    return ztCreate<TrialSubItem>(ZT_INIT(initWithStage, record));
}

bool TrialSubItem::initWithStage(const nlohmann::json& record) { return initStageRow(record, 18); }

ZTLabelTTF* TrialSubItem::addFigure(const std::string& text, CGPoint at) {
    return ui::addLabel(this, text, {.size = 9, .colour = kBlack, .box = {100, 30}, .align = kZTTextAlignmentRight},
                        at);
}

bool TrialSubItem::initStageRow(const nlohmann::json& record, float nameSize) {
    if (!initWithDict(record, "TrialSubItemBackGround", "TrialSubItemBackGroundOn")) return false;
    status_ = ui::addSprite(this, statusFrame(record), CGPointMake(69, 22));
    const ui::TextStyle left{.size = nameSize, .colour = kBlack, .box = {150, 30}, .align = kZTTextAlignmentLeft};
    ui::addLabel(this, ztJsonString(ztJsonMember(record, "f_name")), left, CGPointMake(-22, 22));
    ui::TextStyle caption = left;
    caption.size = 7;
    ui::addLabel(this, kDropCaption, caption, CGPointMake(-22, 4));
    energyLabel_ = addFigure(fmt::format("精力: {}", ztJsonString(ztJsonMember(record, "f_need_energy"))),
                             CGPointMake(48, -12.5f));
    // Read as a number from the same field that TrialSubLayer::trialItemClick compares with 1, so
    // a row showing 0 leads to the reset offer and not to the fight check.
    attemptsLabel_ = addFigure(fmt::format("今日剩余{}次", ztJsonInt(ztJsonMember(record, "f_rest_time"))),
                               CGPointMake(48, -24.5f));
    // The masks must exist before showDrop runs, since it turns them on by slot index.
    for (std::size_t i = 0; i < kDropSlots; ++i) {
        stageDropBg_[i] = ui::addSprite(this, "ICardBGMask", dropSlot(i));
        stageDropBg_[i]->setVisible(false);
    }
    showDrop(ztJsonMember(record, "f_drop"));
    return true;
}

// Expects a fresh row: filling starts at slot 0 and earlier icons are not taken off. Drops that
// are not an array leave the slots empty.
void TrialSubItem::showDrop(const nlohmann::json& drops) {
    if (!drops.is_array()) return;
    std::size_t i = 0;
    for (const nlohmann::json& drop : drops) {
        if (i >= kDropSlots) break;
        // i counts filled slots, not records, so skipped drops leave no gap: ids 0, 12, 7 put 12
        // in slot 0 and 7 in slot 1. A drop without an icon is passed over the same way.
        if (ztJsonInt(ztJsonMember(drop, "f_id")) < 1) continue;
        MiniCard* icon = dropIcon(drop);
        if (!icon) continue;
        icon->setScale(kDropScale);
        icon->setPosition(dropSlot(i));
        stageDropBg_[i]->setVisible(true);
        addChild(icon, 1);
        dropIcons_.push_back(icon);
        ++i;
    }
}
