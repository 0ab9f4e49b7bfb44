/*
 * Builds the whole row in one pass from a copy of the set's record: the plate, the name, the items
 * under "list", the lines of text for the row's kind, and the frame over them. Each item goes
 * through addItem, which places its icon, name and count badge around one slot position. Later
 * calls only store the page and scroll view.
 */
#include "game/cards/SuitList.h"

#include <fmt/format.h>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kSuitNameColour{233, 213, 197};
constexpr ztColor3B kCountColour{179, 38, 16};
constexpr ztColor3B kSuitTextColour{225, 205, 143};

// The set's lines: bold, right-aligned in a box 150 x 30.
ui::TextStyle lineStyle() {
    return {.font = "Helvetica-Bold",
            .size = 8,
            .colour = kSuitTextColour,
            .box = {150, 30},
            .align = kZTTextAlignmentRight};
}

}  // namespace

// An index outside 0 to 4 gets the first slot's x: slotX(4) is 109, while slotX(5) and slotX(-1)
// are both -109.
float SuitList::slotX(int k) {
    constexpr float slots[] = {-109, -54, 0.5f, 54, 109};
    return k >= 0 && k < 5 ? slots[k] : slots[0];
}

// The number is read only to test the limit; the text itself comes straight from the record. A
// count of 9 shows "9", a count of 10 shows "N".
std::string SuitList::badgeTextOf(const nlohmann::json& item) {
    const nlohmann::json& count = ztJsonMember(item, "f_item_count");
    return ztJsonInt(count) > 9 ? "N" : ztJsonString(count);
}

SuitList* SuitList::itemWithDict(const nlohmann::json& record, int type) {
    return ztCreate<SuitList>(ZT_INIT(initWithDict, record, type));
}

void SuitList::setParentCommander(ZTLayer* commander) { parentCommander_ = commander; }

bool SuitList::initWithDict(const nlohmann::json& record, int type) {
    if (!ZTNode::init()) return false;
    // Stored first because the labels and items below read from this copy, not from the caller's
    // record.
    itemDict_ = record;
    funType_ = type;

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // Each sheet is loaded only when one frame that stands for it is not in the cache, so a list
    // of many rows does not read the same file again for each row.
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    if (!frames->checkSpriteFrameByName("IEquipment1")) frames->addSpriteFramesWithFile("ItemsSprite_Sheet.plist");
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) {
        frames->addSpriteFramesWithFile("List_Sheet.plist");
    }

    backGround_ = ui::addSprite(this, "CommonItemListBG", CGPointZero);
    ui::addOutlinedLabel(this, ztJsonStringOf(itemDict_, "f_name"),
                         {.size = 14, .colour = kSuitNameColour, .box = {100, 30}, .align = kZTTextAlignmentLeft},
                         CGPointMake(-62, 38));

    const nlohmann::json& items = ztJsonMember(itemDict_, "list");
    // Without an array under "list" the row gets no items, but its name, lines and frame are still
    // built.
    if (items.is_array()) {
        int k = 0;
        for (const nlohmann::json& item : items) addItem(item, k++);
    }

    // A kind other than these two is accepted and simply gets no lines.
    if (funType_ == kHelp) {
        ui::addSprite(this, "SuitItemsTip", CGPointMake(68, 38));
        // The use and the source share one label, joined by a comma; the bag row below uses
        // "f_use" alone as its second line.
        ui::addLabel(this, fmt::format("{},{}", ztJsonStringOf(itemDict_, "f_use"), ztJsonStringOf(itemDict_, "f_source")), lineStyle(),
                     CGPointMake(56, 38.5f));
    } else if (funType_ == kBag) {
        ui::addSprite(this, "SuitItemsCount", CGPointMake(94, 44));
        ui::addLabel(this, fmt::format("已收集{}套", ztJsonStringOf(itemDict_, "f_suit_count")), lineStyle(),
                     CGPointMake(42, 44.5f));
        ui::addSprite(this, "SuitItemsCount", CGPointMake(88, 30));
        ui::addLabel(this, ztJsonStringOf(itemDict_, "f_use"), lineStyle(), CGPointMake(42, 30.5f));
    }

    // Order 10 keeps the frame above the children added at the default order, whatever the number
    // of items.
    maskGround_ = ui::addSprite(this, "CommonItemListFrame", CGPointZero, 10);
    // The row takes its size from the frame, so this has to wait until the frame exists.
    Helper::sharedHelper()->setCS(maskGround_->contentSize(), this);
    return true;
}

// The icon, name and badge hang on the same x, so moving a slot moves all three. For k = 1, x is
// -54 and the badge sits at -34.
void SuitList::addItem(const nlohmann::json& item, int k) {
    const float x = slotX(k);
    MiniCard* icon = MiniCard::loadItemWithDict(item);
    icon->setPosition(CGPointMake(x, -10));
    icon->setDisableDispatcher();
    addChild(icon);
    ui::addLabel(this, ztJsonStringOf(item, "f_name"),
                 {.font = "Helvetica-Bold", .size = 10, .box = {46, 30}, .align = kZTTextAlignmentCenter},
                 CGPointMake(x, -40));
    // Counts of zero or less get no badge. The badge must stay the last step, since this return
    // skips whatever follows.
    if (ztJsonInt(ztJsonMember(item, "f_item_count")) <= 0) return;
    ui::addSprite(this, "SuitItemsCountNum", CGPointMake(x + 20, 10));
    ui::addLabel(this, badgeTextOf(item),
                 {.size = 10, .colour = kCountColour, .box = {30, 30}, .align = kZTTextAlignmentCenter},
                 CGPointMake(x + 20, 10));
}
