/*
 * Draws one row of a reward list, either a task with its progress or an exchange offer, and passes
 * taps on to the page. A page calls layOutRows, which builds a row per record, gives it its
 * commander and list view, and slides it in; removeRows takes the rows down again. Touches are
 * filtered by cellHits, shown by cellPressed and cellReleased, and end in cellTapped, while the
 * exchange button goes its own way through exchange. The commander is held weakly and asked for
 * the matching interface at each tap. rollAward stands apart: it passes a granted award to the top
 * bar's counters.
 */
#include "game/adventure/RewardItem.h"

#include <fmt/format.h>

#include <optional>

#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiniCard.h"
#include "game/cards/RowSlide.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"

namespace {

constexpr ztColor3B kRewardTitleColour{232, 216, 189};
constexpr ztColor3B kRewardBlack{0, 0, 0};
constexpr ztColor3B kRewardCountColour{18, 220, 0};
constexpr ztColor3B kRewardTimeColour{222, 172, 113};
constexpr const char* kRewardNormalFrame = "ItemListBG";
constexpr const char* kRewardPressedFrame = "ItemListBGOn";

// All the row's texts are left-aligned in a box 30 high; only font, size, colour and width differ.
ui::TextStyle rewardText(const char* font, float size, ztColor3B colour, float width) {
    return {.font = font, .size = size, .colour = colour, .box = {width, 30}, .align = kZTTextAlignmentLeft};
}

std::string rewardField(const nlohmann::json& record, const char* key) { return ztJsonString(ztJsonMember(record, key)); }

// A card icon when the flag says so, else the item frame of the same name.
MiniCard* rewardIcon(const nlohmann::json& record, bool card) {
    const std::string img = rewardField(record, "f_img");
    // The same "f_img" is read in two ways: as a number it is a card's ID, as a string an item's
    // frame name.
    return card ? MiniCard::loadCardWithID(ztJsonInt(ztJsonMember(record, "f_img"))) : MiniCard::loadItemWithName(img);
}

}  // namespace

RewardItem* RewardItem::itemWithDict(const nlohmann::json& record, int kind) {
    return ztCreate<RewardItem>(ZT_INIT(initWithDict, record, kind));
}

// Appends to rows without clearing it, so a list that is drawn anew has to go through removeRows
// first.
void RewardItem::layOutRows(const nlohmann::json& records, int kind, float height, VKScrollView* view,
                            ZTObject* commander, std::vector<Ref<RewardItem>>& rows) {
    int i = 0;
    for (const nlohmann::json& record : records) {
        RewardItem* row = itemWithDict(record, kind);
        if (!row) continue;
        // The first row sits 43 below the top of the content, each further one a pitch lower: with
        // a height of 300 the first is at 257.
        const float y = height - 43 - kRowPitch * static_cast<float>(i);
        row->setParentCommander(commander);
        row->setParentLayer(view);
        view->addChild(row);
        // The row's width is already known here, because initWithDict sets the content size from
        // the mask. The index i is passed along with the target position.
        rowslide::slideIn(row, CGPointMake(row->contentSize().width / 2 + 14, y), i);
        rows.emplace_back(row);
        // Counts only rows that were made, so a record that gives no row leaves no gap in the
        // list.
        ++i;
    }
}

void RewardItem::removeRows(std::vector<Ref<RewardItem>>& rows) {
    for (const Ref<RewardItem>& row : rows) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    // Cleared last: the references keep each row alive while it is being taken out of its parent.
    rows.clear();
}

// Handles award types 8 and 7 only; other types leave the top bar alone, and so does a payload
// whose figure cannot be read.
void RewardItem::rollAward(const nlohmann::json& payload) {
    switch (ztJsonInt(ztJsonMember(payload, "f_type"))) {
        case 8:
            if (const std::optional<int> silver = ztJsonFigureOf(payload, "f_gold")) {
                TopBar::sharedTopBar()->addGoldTo(*silver, 2.0f);
            }
            break;
        case 7:
            if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) {
                TopBar::sharedTopBar()->addMoneyTo(*money, 2.0f);
            }
            break;
        default:
            break;
    }
}

bool RewardItem::initWithDict(const nlohmann::json& record, int kind) {
    if (!TapCell::init()) return false;
    // The row keeps its own copy, since exchangeClick and prizeClick hand the row over long after
    // the reply is gone. A record that is not an object becomes an empty one, so the drawing code
    // can always look up members.
    itemDict_ = record.is_object() ? record : nlohmann::json::object();
    showType_ = kind;
    // Probe each sheet by a frame the row itself draws from it.
    ui::loadSheet("ItemListBG", "List_Sheet.plist");
    ui::loadSheet("TaskListDoing", "TaskSprite_Sheet.plist");
    ui::loadSheet("IEquipment1", "ItemsSprite_Sheet.plist");
    backGround_ = ui::addSprite(this, kRewardNormalFrame, CGPointZero);
    // Every kind other than kTask is drawn as an exchange offer.
    if (showType_ == kTask) {
        drawTask();
    } else {
        drawExchange();
    }
    // The mask lies above the rest at z 10, and its size becomes the row's content size, which
    // layOutRows needs for placing it.
    maskGround_ = ui::addSprite(this, "ItemListMask", CGPointZero, 10);
    Helper::sharedHelper()->setCS(maskGround_->contentSize(), this);
    return true;
}

void RewardItem::drawExchange() {
    const nlohmann::json& r = itemDict_;
    ui::addOutlinedLabel(this, rewardField(r, "f_name"), rewardText(ui::kGameFont, 13, kRewardTitleColour, 110),
                         CGPointMake(-16, 25.5f));
    // An exchange record marks a card by "f_img_type" 1, a task record by "f_award_type" 2.
    icon_ = rewardIcon(r, ztJsonInt(ztJsonMember(r, "f_img_type")) == 1);
    if (icon_) {
        icon_->setPosition(CGPointMake(-105, -0.3f));
        addChild(icon_, 1);
    }
    ui::addSprite(this, "TaskPvpListInfo", CGPointMake(-48, -8));
    ui::addLabel(this, rewardField(r, "f_price"), rewardText("Helvetica-Bold", 10, kRewardBlack, 150), CGPointMake(56, 1));
    ui::addOutlinedLabel(this, fmt::format("{} / {}", rewardField(r, "f_count"), rewardField(r, "f_limit")),
                         rewardText("Helvetica-Bold", 10, kRewardCountColour, 150), CGPointMake(56, -17.8f));
    // Below the limit the row offers the button, otherwise at most a countdown. A count of 2 with
    // limit 5 shows the button; 5 of 5 with "f_time" 3600 shows the countdown, and with "f_time" 0
    // neither.
    if (ztJsonInt(ztJsonMember(r, "f_count")) < ztJsonInt(ztJsonMember(r, "f_limit"))) {
        exchangeButton_ = ui::addButton(this, {"PvpExchangeBtnOff", "PvpExchangeBtnOn"}, CGPointMake(98, -13), this,
                                        ZT_SELECTOR(RewardItem, exchange));
        return;
    }
    const int seconds = ztJsonInt(ztJsonMember(r, "f_time"));
    if (seconds <= 0) return;
    countdown_ = RollNumber::countDowner(seconds, rewardField(r, "f_id"), 100, ui::kGameFont, 10, kRewardTimeColour, true);
    if (!countdown_) return;
    countdown_->setPosition(CGPointMake(118, -17.8f));
    addChild(countdown_);
}

// Has neither button nor countdown: a task row shows its state as a picture, complete when "f_ret"
// is 1 and in progress for every other value.
void RewardItem::drawTask() {
    const nlohmann::json& r = itemDict_;
    ui::addOutlinedLabel(this, rewardField(r, "f_condition_intro"), rewardText(ui::kGameFont, 13, kRewardTitleColour, 200),
                         CGPointMake(30, 25.5f));
    icon_ = rewardIcon(r, ztJsonInt(ztJsonMember(r, "f_award_type")) == 2);
    if (icon_) {
        icon_->setPosition(CGPointMake(-105, -0.3f));
        addChild(icon_, 1);
    }
    ui::addSprite(this, "TaskListInfo", CGPointMake(-57, -8));
    ui::addLabel(this, rewardField(r, "f_name"), rewardText("Helvetica-Bold", 10, kRewardBlack, 150), CGPointMake(36, 1));
    ui::addOutlinedLabel(this, fmt::format("{} / {}", rewardField(r, "f_cur"), rewardField(r, "f_need")),
                         rewardText("Helvetica-Bold", 10, kRewardCountColour, 150), CGPointMake(38, -17.5f));
    state_ = ui::addSprite(this, ztJsonInt(ztJsonMember(r, "f_ret")) == 1 ? "TaskListComplete" : "TaskListDoing",
                           CGPointMake(108, -11));
}

void RewardItem::exchange(ZTObject*) {
    // The locked reference keeps the commander alive during the call. If it is gone, or does not
    // implement RewardExchangeCommander, the tap has no effect.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<RewardExchangeCommander*>(commander.get())) receiver->exchangeClick(this);
}

// The point is measured in the background's own space. Touches up to kIconEdge do not count, which
// keeps the icon's side out of the row's tap area. The list window must hold the touch too, so a
// part of the row scrolled out of view does not react.
bool RewardItem::cellHits(ZTTouch* touch) {
    if (!parentLayer_ || !parentLayer_->parent()) return false;
    const CGPoint local = backGround_->convertTouchToNodeSpace(touch);
    const CGSize size = backGround_->contentSize();
    const bool onBody = local.x > kIconEdge && local.x < size.width && local.y > 0 && local.y < size.height;
    return onBody && parentLayer_->windowHolds(touch);
}

// Only the frame is swapped; the background sprite stays the same, so cellHits keeps measuring
// against it.
void RewardItem::cellPressed() {
    backGround_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kRewardPressedFrame));
}

void RewardItem::cellReleased() {
    backGround_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kRewardNormalFrame));
}

void RewardItem::cellTapped() {
    // Visibility is checked again at the tap, because cellHits looks only at the parent and the
    // window, and a hidden list must not open a prize.
    if (!parentLayer_ || !parentLayer_->isVisible()) return;
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<RewardPrizeCommander*>(commander.get())) receiver->prizeClick(this);
}
