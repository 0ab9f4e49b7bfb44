/*
 * Stacks a card's background, art and frame from given frame names, and hands the shared record to
 * the detail pop-up on a tap. build has to run before touches count, since the hit test uses the
 * background sprite it stores. The badge and the pop-up read the record the view holds at that
 * moment, so it must be set before either is asked for.
 */
#include "game/cards/CardView.h"

#include "game/cards/BigCard.h"
#include "game/cards/OtherCard.h"

#include <fmt/format.h>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

// The default is stored on the first call only. Callers get a reference to that one function, so
// assigning through it changes what every later tap opens.
CardPopUps::Show& CardPopUps::bigCard() {
    static Show show = [](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
        BigCard* bigCard = BigCard::sharedBigCard();
        bigCard->show(record, layer);
        bigCard->setParentCommander(commander);
    };
    return show;
}

CardPopUps::Show& CardPopUps::otherCard() {
    static Show show = [](const CardRecordRef& record, ZTLayer* layer, ZTObject* commander) {
        // A null record stops here because the call below dereferences it; the card pop-up takes
        // the pointer itself.
        if (!record) return;
        OtherCard* otherCard = OtherCard::sharedOtherCard();
        otherCard->show(*record, layer);
        otherCard->setParentCommander(commander);
    };
    return show;
}

// Filled in the order img, md5, frame, bg, while build takes the background first, so pass the
// fields by name.
CardView::Art CardView::artOf(const nlohmann::json& record, const std::string& prefix) {
    return {text(record, (prefix + "_img").c_str()), text(record, (prefix + "_md5").c_str()),
            text(record, (prefix + "_frame").c_str()), text(record, (prefix + "_bg").c_str())};
}

std::string CardView::text(const nlohmann::json& record, const char* key) {
    return ztJsonString(ztJsonMember(record, key));
}

bool CardView::has(const nlohmann::json& record, const char* key) { return record.is_object() && record.contains(key); }

void CardView::build(const std::string& bg, const std::string& img, const std::string& md5, const std::string& frame,
                     int artType) {
    cardBg_ = ui::addSprite(this, bg, CGPointZero, 1);
    Helper::sharedHelper()->setCS(cardBg_->contentSize(), this);
    cardSprite_ = FileMan::loadWithPath(img, md5, artType);
    addChild(cardSprite_, 2);
    cardFrame_ = ui::addSprite(this, frame, CGPointZero, 3);
}

void CardView::showUpgradeBadge(CGPoint at, CGPoint labelAt) {
    ZTSprite* badge = ui::addSprite(this, "SICardLevel", at, 4);
    const char* marks[] = {"+", "1", "2", "3"};
    // Without a record the level counts as 0. Levels 1 to 4 pick a mark by level minus one, so 3
    // shows "2"; any other level hides the badge and leaves a blank label.
    const int upgrade = record_ ? ztJsonInt(ztJsonMember(*record_, "f_upgrade")) : 0;
    const bool shown = upgrade >= 1 && upgrade <= 4;
    badge->setVisible(shown);
    ui::addLabel(this, shown ? marks[upgrade - 1] : " ", {.size = 8, .box = {30, 30}}, labelAt, 5);
}

void CardView::setBroken(bool broken) {
    broken_ = broken;
    // The old mask goes first, so repeated calls never pile up masks.
    if (brokenSprite_) {
        brokenSprite_->removeFromParentAndCleanup(true);
        brokenSprite_ = nullptr;
    }
    if (broken) brokenSprite_ = ui::addSprite(this, brokenFrame_, CGPointZero, 3);
}

void CardView::setOpacity(std::uint8_t opacity) {
    if (!children()) return;
    const ztObjectArray* arr = children()->data();
    for (std::uint32_t i = 0; i < arr->count; ++i) {
        auto* child = static_cast<ZTNode*>(arr->items[i]);
        // Only direct children are reached; one that is neither a colour node nor a layer keeps
        // its opacity.
        if (auto* rgba = dynamic_cast<ZTRGBAProtocol*>(child)) {
            rgba->setOpacity(opacity);
        } else if (auto* layer = dynamic_cast<ZTLayer*>(child)) {
            layer->setOpacity(opacity);
        }
    }
}

// The background's own box; a view without one (a frame-name icon) is never touched.
bool CardView::cellHits(ZTTouch* touch) { return cardBg_ && ui::touchInBox(cardBg_, touch, edgesIncluded_); }

void CardView::openBigCard(ZTObject* commander) {
    // The strong reference keeps the layer alive until the pop-up call returns.
    Ref<ZTLayer> layer = bigCardTrigger_.lock();
    if (!layer || !record_ || !CardPopUps::bigCard()) return;
    // Only the presence of the keys is tested, so an empty string still passes.
    if (!has(*record_, "f_bcard_bg") || !has(*record_, "f_bcard_frame") || !has(*record_, "f_bcard_img")) return;
    CardPopUps::bigCard()(record_, layer.get(), commander);
}
