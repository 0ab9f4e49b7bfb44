/*
 * Builds icon views along two paths that share initView. Records go through initLoadOneWithDict,
 * which keeps the record and picks the art by its keys; items and single frames are made straight
 * from sprite frame names and keep no record. Touches arrive as cell callbacks and are passed to
 * the parent layer when it implements the receiver. A tap then goes on to the pop-ups, and
 * showOtherCard needs the kept record, so an icon made from frame names stops there.
 */
#include "game/cards/MiniCard.h"

#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

MiniCard* MiniCard::loadCardWithDict(CardRecordRef record) {
    return ztCreate<MiniCard>(ZT_INIT(initLoadOneWithDict, std::move(record)));
}

MiniCard* MiniCard::loadCardWithDict(const nlohmann::json& record) {
    return loadCardWithDict(std::make_shared<nlohmann::json>(record));
}

MiniCard* MiniCard::loadCardWithID(int systemCardId) {
    return loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(systemCardId));
}
MiniCard* MiniCard::loadWeaponWithID(int id) { return loadCardWithDict(SqlMan::sharedSqlMan()->getWeaponDataByID(id)); }
MiniCard* MiniCard::loadZhenfaWithID(int id) { return loadCardWithDict(SqlMan::sharedSqlMan()->getZhenfaDataByID(id)); }
MiniCard* MiniCard::loadSkillWithID(int id) { return loadCardWithDict(SqlMan::sharedSqlMan()->getSkillDataByID(id)); }

MiniCard* MiniCard::loadItemWithID(int id) { return loadItemWithDict(SqlMan::sharedSqlMan()->getItemsDataByID(id)); }

MiniCard* MiniCard::loadItemWithDict(const nlohmann::json& record) {
    return localWithImagePath(text(record, "f_img"), text(record, "f_img_frame"), text(record, "f_img_bg"));
}

MiniCard* MiniCard::localWithImagePath(const std::string& image, const std::string& frame, const std::string& bg) {
    return ztCreate<MiniCard>(ZT_INIT(initLocalWithImagePath, image, frame, bg));
}

MiniCard* MiniCard::loadItemWithName(const std::string& frame) {
    return ztCreate<MiniCard>(ZT_INIT(initLocalWithImageName, frame));
}

// Each init calls this before adding sprites, since it sets up the touch cell and loads the sheet
// that holds the default frame and background.
bool MiniCard::initView() {
    if (!TapCell::init()) return false;
    setTouchPriority(kPriority);
    edgesIncluded_ = false;
    brokenFrame_ = "ICardMask";
    ui::loadSheet("ICardBG0", "BSICardFrameSprite_Sheet.plist");
    return true;
}

bool MiniCard::initLoadOneWithDict(CardRecordRef record) {
    if (!initView()) return false;
    record_ = record ? std::move(record) : std::make_shared<nlohmann::json>(nlohmann::json::object());
    const nlohmann::json& r = *record_;
    // A record with neither kind of art keeps this default frame and background.
    Art art{"", "", "ICardFrame1", "ICardBG0"};
    if (has(r, "f_icard_img")) art = artOf(r, "f_icard");
    // Treasures, formations and skills: their own icon art wins.
    if (has(r, "f_small_img")) art = artOf(r, "f_small");
    build(art.bg, art.img, art.md5, art.frame, 1);
    // The badge needs both keys; one alone leaves it off.
    if (has(r, "f_talent") && has(r, "f_upgrade")) showUpgradeBadge(CGPointMake(-14, -11), CGPointMake(-16, -16.3f));
    return true;
}

bool MiniCard::initLocalWithImagePath(const std::string& image, const std::string& frame, const std::string& bg) {
    if (!initView()) return false;
    ui::loadSheet("IEquipment1", "ItemsSprite_Sheet.plist");
    cardBg_ = ui::addSprite(this, bg, CGPointZero, 1);
    // The view's size comes from the background alone, not from the art and frame stacked over it.
    Helper::sharedHelper()->setCS(cardBg_->contentSize(), this);
    cardSprite_ = ui::addSprite(this, image, CGPointZero, 2);
    cardFrame_ = ui::addSprite(this, frame, CGPointZero, 3);
    return true;
}

bool MiniCard::initLocalWithImageName(const std::string& frame) {
    if (!initView()) return false;
    ui::loadSheet("IEquipment1", "ItemsSprite_Sheet.plist");
    ZTSprite* sprite = ui::addSprite(this, frame, CGPointZero, 1);
    // Kept as the art, with cardBg_ left unset; the view takes the size of this one frame.
    cardSprite_ = sprite;
    Helper::sharedHelper()->setCS(sprite->contentSize(), this);
    return true;
}

// ---- Masks -------------------------------------------------------------------------------

void MiniCard::showBGMask(bool shown) {
    // The old plate goes first, so repeated calls with true leave one plate and not a stack.
    if (bgMaskSprite_) bgMaskSprite_->removeFromParentAndCleanup(true);
    bgMaskSprite_ = nullptr;
    if (!shown) return;
    bgMaskSprite_ = ui::addSprite(this, "ICardBGMask", CGPointZero, 0);
    bgMaskSprite_->setScale(1.8f);
}

void MiniCard::showUDBG(bool shown, float scale) {
    // Removed and made again on each call, so a changed scale lands on a fresh sprite.
    if (uDBGSprite_) uDBGSprite_->removeFromParentAndCleanup(true);
    uDBGSprite_ = nullptr;
    if (!shown) return;
    uDBGSprite_ = ui::addSprite(this, "PveEndCardBar", CGPointZero, 0);
    uDBGSprite_->setScale(scale);
}

void MiniCard::setSelectedMask(bool selected) {
    // Made hidden and then set below, so even a first call with false creates the sprite.
    if (!selMaskSprite_) {
        selMaskSprite_ = ui::addSprite(this, "ICardSelectedMask", CGPointZero, 10);
        selMaskSprite_->setVisible(false);
    }
    selMaskSprite_->setVisible(selected);
    selected_ = selected;
}

// ---- Touches -----------------------------------------------------------------------------

void MiniCard::cellPressed() {
    // The lock holds the weakly kept layer for the length of the callback. If the layer is gone or
    // is no receiver, the cast gives null and nothing is sent.
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* host = dynamic_cast<MiniCardReceiver*>(layer.get())) host->miniCardDown(this);
}

void MiniCard::cellTapped() {
    // Keeps the icon for the whole tap: the host's callback may drop it, and both pop-up calls
    // still use it afterwards.
    Ref<MiniCard> self(this);
    {
        Ref<ZTLayer> layer = parentLayer_.lock();
        if (auto* host = dynamic_cast<MiniCardReceiver*>(layer.get())) host->miniCardClick(this);
    }
    // Locked after the host's callback, so a commander set during that callback is the one the
    // pop-up gets.
    Ref<ZTObject> commander = parentCommander_.lock();
    openBigCard(commander.get());
    showOtherCard();
}

void MiniCard::showOtherCard() {
    Ref<ZTLayer> other = otherCardTrigger_.lock();
    if (!other || !record_ || !CardPopUps::otherCard()) return;
    const nlohmann::json& r = *record_;
    // All three middle keys are required: a record with the image but no frame or background opens
    // nothing.
    if (has(r, "f_middle_img") && has(r, "f_middle_frame") && has(r, "f_middle_bg")) {
        Ref<ZTObject> commander = parentCommander_.lock();
        CardPopUps::otherCard()(record_, other.get(), commander.get());
    }
}

void MiniCard::cellReleased() {
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* host = dynamic_cast<MiniCardReceiver*>(layer.get())) host->miniCardUp(this);
}
