/*
 * Turns a letter entry into a row sized by its background and passes button taps on to the screen.
 * letterText decides what is written, initWithDict lays the parts out and makes only the buttons
 * the entry calls for, leaving the other button pointers null. The three click handlers go through
 * commander() and do nothing when it returns null.
 */
#include "game/social/MessageItem.h"

#include <fmt/format.h>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

const ztColor3B kMessageItemTextColour{44, 31, 20};
const ztColor3B kMessageItemDateColour{22, 99, 0};
const ztColor3B kMessageItemSenderColour{123, 36, 6};

}  // namespace

MessageItem* MessageItem::itemWithDict(const nlohmann::json& entry) {
    return ztCreate<MessageItem>(ZT_INIT(initWithDict, entry));
}

bool MessageItem::isAttackReport(const nlohmann::json& entry) {
    const nlohmann::json& content = ztJsonMember(entry, "f_content");
    // f_ret counts by being there, not by its value: a record with f_ret 0 is a report too, only
    // without the loss of rank in its text.
    return ztJsonIntOf(entry, "f_type") == 1 && ztJsonIntOf(entry, "f_sub_type") == 0 && content.is_object() &&
           content.contains("f_ret");
}

std::string MessageItem::letterText(const nlohmann::json& entry) {
    const nlohmann::json& content = ztJsonMember(entry, "f_content");
    // Text wins over the type: a battle letter whose content is already a string is shown as it
    // stands.
    if (content.is_string()) return content.get<std::string>();
    if (!isAttackReport(entry)) return {};
    std::string text = ztJsonIntOf(content, "f_camp") == 1 ? "【西周】" : "【殷商】";
    // For camp 1, a sender 甲 and level 30 the line reads "【西周】甲 Lv30 主动找你斗法并击败了你"; any camp other
    // than 1 gives the second name.
    text += fmt::format("{} Lv{} 主动找你斗法并击败了你", ztJsonStringOf(entry, "f_from_name"),
                        ztJsonStringOf(content, "f_level"));
    if (ztJsonIntOf(content, "f_ret") == 1) {
        text += fmt::format("，仙阶跌落至 {} 【{}】", ztJsonStringOf(content, "f_ranking"),
                            ztJsonStringOf(content, "f_title"));
    }
    return text;
}

bool MessageItem::initWithDict(const nlohmann::json& entry) {
    if (!ZTNode::init()) return false;
    ui::loadSheet(kSheetProbe, kSheet);
    // A copy, so the row can outlive the reply it was made from.
    itemDict_ = entry;

    background_ = ui::addSprite(this, kBackground, CGPointZero);
    const CGSize size = background_->contentSize();
    setContentSize(size);
    setAnchorPoint(CGPointMake(0.5f, 0.5f));
    // Offsets below are from the row's centre, while children are placed from its lower left
    // corner. On a background of 300 by 100, at(-80, -34) is (70, 16).
    const auto at = [size](float x, float y) { return CGPointMake(size.width / 2 + x, size.height / 2 + y); };
    background_->setPosition(at(0, 0));

    contentLabel_ = ui::addLabel(
        this, letterText(entry),
        {.size = 12, .colour = kMessageItemTextColour, .box = {266, 60}, .align = kZTTextAlignmentLeft}, at(0, 12));
    contentLabel_->setVerticalAlignment(kZTVerticalTextAlignmentTop);
    ui::addLabel(this, ztJsonStringOf(entry, "f_date"),
                 {.size = 10, .colour = kMessageItemDateColour, .box = {100, 20}, .align = kZTTextAlignmentLeft},
                 at(-80, -34));
    ui::addLabel(this, fmt::format("来自:{}", ztJsonStringOf(entry, "f_from_name")),
                 {.size = 10, .colour = kMessageItemSenderColour, .box = {100, 20}, .align = kZTTextAlignmentLeft},
                 at(-30, -34));

    delButton_ = ui::addButton(this, {.normal = "MessageButtonDelOff", .pressed = "MessageButtonDelOn"}, at(108, -26),
                               this, ZT_SELECTOR(MessageItem, delClick));
    // f_count above 0 means something is attached, f_used other than 0 that it was taken: 3 and 0
    // give the button, 3 and 1 do not.
    if (ztJsonIntOf(entry, "f_count") > 0 && ztJsonIntOf(entry, "f_used") == 0) {
        getButton_ = ui::addButton(this, {.normal = "MessageButtonGetOff", .pressed = "MessageButtonGetOn"},
                                   at(50, -26), this, ZT_SELECTOR(MessageItem, getClick));
    }
    if (ztJsonIntOf(entry, "f_type") == 2) {
        retButton_ = ui::addButton(this, {.normal = "MessageButtonRetOff", .pressed = "MessageButtonRetOn"},
                                   at(50, -26), this, ZT_SELECTOR(MessageItem, retClick));
    }
    return true;
}

// The commander is kept as a plain node, so the cast looks for the interface at run time: a node
// without it gives null, and so does a commander that is gone.
MessageItemCommander* MessageItem::commander() const {
    if (!parentLayer_) return nullptr;
    return dynamic_cast<MessageItemCommander*>(parentCommander_.get());
}

void MessageItem::delClick(ZTObject*) {
    // The screen may drop the row while it handles the tap; this hold keeps the row alive until
    // the handler returns, here and in the two handlers below.
    Ref<MessageItem> keep(this);
    if (MessageItemCommander* screen = commander()) screen->mIdelClick(this);
}

void MessageItem::getClick(ZTObject*) {
    Ref<MessageItem> keep(this);
    if (MessageItemCommander* screen = commander()) screen->mIgetClick(this);
}

void MessageItem::retClick(ZTObject*) {
    Ref<MessageItem> keep(this);
    if (MessageItemCommander* screen = commander()) screen->mIretClick(this);
}
