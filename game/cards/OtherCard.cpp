/*
 * Shows one item record as a pop-up and routes its buttons by the kind read from that record. A
 * showing starts in show, which reads the ids, loads the art, builds every child and only then
 * joins the layer. The buttons that hand over store the record in a KWUC cache, post the next
 * screen's name and close. A sale stays here: an optional question, the request, the result alert,
 * and at last zTAClose, which closes and loads the list screen. The showings_ count moves on at
 * each show and close, which is how a late sale reply is recognised.
 */
#include "game/cards/OtherCard.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiddleCard.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/TopBar.h"

namespace {

constexpr ztColor3B kOtherNameColour{172, 37, 1};
constexpr ztColor3B kTextColour{91, 39, 0};
constexpr ztColor3B kOtherCardBlack{0, 0, 0};
constexpr ui::Outline kWhiteOutline{1, {255, 255, 255}};


// The layer of the wait overlay, the alerts and the toasts: the root screen, else the pop-up's own layer.
ZTNode* overlayLayer(ZTNode* fallback) {
    ZTNode* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : fallback;
}

// The screen name travels as the notification's object, wrapped in a string object.
void postLoadLayer(const char* screen) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
}

}  // namespace

OtherCard* OtherCard::sharedOtherCard() { return sharedPopUp<OtherCard>(); }

bool OtherCard::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the pop-up enters, before its buttons' menus.
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

// Each sheet is loaded only when one frame picked from it is missing from the cache. That frame
// stands for its whole sheet, so one that moves to another sheet must be replaced here too. This
// runs at every show, so a sheet dropped from the cache between two showings comes back.
void OtherCard::loadArt() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) {
        frames->addSpriteFramesWithFile("List_Sheet.plist");
    }
    if (!frames->checkSpriteFrameByName("MCardFrame1")) frames->addSpriteFramesWithFile("MCardFrameSprite_Sheet.plist");
    if (!frames->checkSpriteFrameByName("CloseButtonOff")) frames->addSpriteFramesWithFile("CommonBar_Sheet.plist");
    if (!frames->checkSpriteFrameByName("CommonItemIntroBG")) frames->addSpriteFramesWithFile("ItemIntro_Sheet.plist");
    if (!frames->checkSpriteFrameByName("BCardStar1")) frames->addSpriteFramesWithFile("BigCard_Sheet.plist");
}

// The positive system id decides the kind, while the player's own id is what a sale sends. The
// tests are not exclusive and a later match wins: a record with both a weapon id and f_cti_id
// above 0 becomes a Skill.
void OtherCard::readKind() {
    if (ztJsonIntOf(record_, "f_system_weapon_id") > 0) {
        kind_ = Kind::Treasure;
        itemId_ = ztJsonIntOf(record_, "f_player_weapon_id");
    }
    if (ztJsonIntOf(record_, "f_system_zhenfa_id") > 0) {
        kind_ = Kind::Formation;
        itemId_ = ztJsonIntOf(record_, "f_player_zhenfa_id");
    }
    // A skill sets no itemId_; the sale is what uses that id here, and skills are turned away from
    // it.
    if (ztJsonIntOf(record_, "f_cti_id") > 0) kind_ = Kind::Skill;
    playerCardId_ = ztJsonIntOf(record_, "f_player_card_id");
}

// The frame name is a stem: "CloseButton" gives "CloseButtonOff" at rest and "CloseButtonOn" when
// pressed.
ZTMenuItemImage* OtherCard::addButton(const char* frame, void (OtherCard::*handler)(ZTObject*), CGPoint position) {
    const std::string name(frame);
    ui::Button button{.normal = name + "Off", .pressed = name + "On", .priority = kTouchPriority};
    return ui::addButton(this, button, position, this, ztSelector(handler, frame));
}

void OtherCard::show(const nlohmann::json& record, ZTNode* layer) {
    // A pop-up still on a layer is taken down first, so it has no parent when it is added again
    // below. With a null layer the call therefore only closes it.
    if (parent()) close();
    if (!layer) return;
    // Makes the tickets of earlier showings stale before record_ changes, so the reply to an old
    // sale cannot report on the new item.
    showings_.next();
    clickConfirm_ = false;
    // Anything but an object becomes an empty one, so the contains checks and key lookups below
    // work on an object.
    record_ = record.is_object() ? record : nlohmann::json::object();
    parentLayer_ = layer;
    readKind();
    loadArt();
    removeAllChildrenWithCleanup(true);

    const bool skill = kind_ == Kind::Skill;
    const bool onCard = playerCardId_ > 0;
    ui::addSprite(this, "AlertBBG", CGPointMake(0, 0));
    ui::addSprite(this, "CommonItemIntroBG", CGPointMake(0, 36));
    ZTSprite* title = ui::addSprite(this, "WeaponIntroTitle", CGPointMake(0, 108));

    // The buttons (a skill's learn and close move up a row; it has no sale).
    if (!skill) {
        addButton(onCard ? "MViewButtonChange" : "MViewButtonEquip", &OtherCard::equipClick, CGPointMake(-40, -80));
        addButton("MViewButtonSale", &OtherCard::checkSaleClick, CGPointMake(-40, -116));
    }
    if (kind_ == Kind::Treasure) addButton("MViewButtonWeapon", &OtherCard::strengthenClick, CGPointMake(40, -80));
    // The title was made with the treasure's frame; the other two kinds swap it here. The study
    // button takes the strengthen button's place for a formation, and the left of the raised row
    // for a skill.
    if (kind_ != Kind::Treasure) {
        addButton("MViewButtonLearn", &OtherCard::learnClick, skill ? CGPointMake(-40, -94) : CGPointMake(40, -80));
        title->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(
            skill ? "SkillIntroTitle" : "ZhenfaIntroTitle"));
    }
    addButton("CloseButton", &OtherCard::closeClick, skill ? CGPointMake(40, -94) : CGPointMake(40, -116));

    // The item's middle art; it reports to no one and opens nothing.
    MiddleCard* view = MiddleCard::loadCardWithDict(record_);
    view->setPosition(CGPointMake(-66, 22));
    addChild(view);

    if (record_.contains("f_star")) {
        // Only 1 to 6 name a star frame; 0 or 7, for example, shows BCardStar1 instead of asking
        // for a frame outside that range.
        const int star = ztJsonIntOf(record_, "f_star");
        ZTSprite* stars = ui::addSprite(this, fmt::format("BCardStar{}", star >= 1 && star <= 6 ? star : 1),
                                        CGPointMake(49, 73));
        stars->setScale(0.76f);
    }

    // Needs both the card's id and its name; with the id alone the button still says change, but
    // no line is drawn.
    const bool cardLine = onCard && record_.contains("f_card_name");
    CGPoint namePosition = CGPointMake(49, 50);
    CGPoint introPosition = CGPointMake(53, 8);
    // Spreads the name and the introduction by 4 each (50 to 54, 8 to 4) to make room for the card
    // line between them.
    if (cardLine) {
        namePosition = CGPointMake(49, 54);
        introPosition = CGPointMake(53, 4);
    }
    // Comes after the card line's choice so that it wins: a skill's name stands at 73 and leaves
    // 54 to its level line.
    if (skill) namePosition = CGPointMake(49, 73);
    const ui::TextStyle nameStyle{.size = 16, .colour = kOtherNameColour, .box = {110, 30}, .align = kZTTextAlignmentLeft};
    ui::addOutlinedLabel(this, ztJsonStringOf(record_, "f_name"), nameStyle, namePosition, kWhiteOutline);
    // The introduction and the card line start at the top of their boxes: the
    // card line's box ends where the introduction's text begins.
    ui::addLabel(this, ztJsonStringOf(record_, "f_intro"),
                 {.size = 12, .colour = kTextColour, .box = {120, 50}, .align = kZTTextAlignmentLeft}, introPosition)
        ->setVerticalAlignment(kZTVerticalTextAlignmentTop);
    if (cardLine) {
        const std::string name = ztJsonStringOf(record_, "f_card_name");
        ui::addLabel(this, skill ? fmt::format("(由 {} 领悟)", name) : fmt::format("(装备于 {})", name),
                     {.size = 9, .colour = kOtherCardBlack, .box = {120, 50}, .align = kZTTextAlignmentLeft},
                     CGPointMake(54.5f, 18))
            ->setVerticalAlignment(kZTVerticalTextAlignmentTop);
    }
    if (skill) {
        const ui::TextStyle levelStyle{.size = 12, .colour = kOtherNameColour, .box = {110, 30},
                                       .align = kZTTextAlignmentLeft};
        ui::addOutlinedLabel(this, fmt::format("Lv {}/{}", ztJsonStringOf(record_, "f_level"), ztJsonStringOf(record_, "f_max_level")),
                             levelStyle, CGPointMake(49, 54), kWhiteOutline);
    } else {
        ui::addSprite(this, "ItemIconGold", CGPointMake(60, -28))->setScale(0.8f);
        // The price is the base times level plus one, so a base of 500 at level 3 shows 2000. The
        // product is taken in 64 bits because a large base would overflow int before it is
        // narrowed.
        const int price = ztSaturatedInt(std::int64_t{ztJsonIntOf(record_, "f_price_base")} *
                                         (ztJsonIntOf(record_, "f_level") + std::int64_t{1}));
        ui::addLabel(this, fmt::format("{}", price),
                     {.size = 12, .colour = kTextColour, .box = {120, 50}, .align = kZTTextAlignmentLeft},
                     CGPointMake(130, -28));
    }
    ui::logPageView(this, "OtherCard");

    // Joins the layer last, when the children are complete, so the pop-up and its buttons enter
    // the stage together.
    setPosition(Helper::sharedHelper()->cp(0, 0));
    layer->addChild(this, kZOrder);
}

// The local reference keeps the object alive to the end of the method, since leaving the parent
// gives up the parent's hold on it. Moving showings_ on makes the ticket of a sale still in flight
// stale.
void OtherCard::close() {
    Ref<OtherCard> keep(this);
    showings_.next();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

void OtherCard::closeClick(ZTObject*) { close(); }

// The caller must have filled the matching KWUC cache before this, because the post can build the
// next screen at once.
void OtherCard::handOver(const char* screen) {
    postLoadLayer(screen);
    close();
}

void OtherCard::toast(const char* text) { FoundationUI::shared().showToast(text, overlayLayer(parent())); }

// A skill matches neither branch and does nothing; show gives it no such button.
void OtherCard::equipClick(ZTObject*) {
    KWUC* state = KWUC::sharedKWUC();
    if (kind_ == Kind::Treasure) {
        state->setCacheWeaponDict(record_);
        handOver("selectWithEquipWeapon");
    } else if (kind_ == Kind::Formation) {
        state->setCacheZhenfaDict(record_);
        handOver("selectWithEquipZhenfa");
    }
}

void OtherCard::strengthenClick(ZTObject*) {
    // An f_get_id of 0 counts as fully levelled: the toast appears and the pop-up stays open.
    // Formations follow the same rule in learnClick.
    if (ztJsonIntOf(record_, "f_get_id") == 0) {
        toast(kTreasureFullToast);
        return;
    }
    KWUC::sharedKWUC()->setCacheStrengthenDict(record_);
    handOver("StrengthenLayer");
}

void OtherCard::learnClick(ZTObject*) {
    KWUC* state = KWUC::sharedKWUC();
    if (kind_ == Kind::Formation) {
        if (ztJsonIntOf(record_, "f_get_id") == 0) {
            toast(kFormationFullToast);
            return;
        }
        state->setCacheLearnZhenfaDict(record_);
        handOver("StrengthenLayerWithZhenfa");
    } else if (kind_ == Kind::Skill) {
        // Skills compare levels instead of reading f_get_id: 5 of 5 is refused, 4 of 5 goes on.
        if (ztJsonIntOf(record_, "f_level") >= ztJsonIntOf(record_, "f_max_level")) {
            toast(kSkillFullToast);
            return;
        }
        state->setCacheLearnSkillDict(record_);
        handOver("StrengthenLayerWithSkill");
    }
}

void OtherCard::checkSaleClick(ZTObject*) {
    if (kind_ == Kind::Skill) return;
    if (playerCardId_ <= 0) {
        saleClick(nullptr);
        return;
    }
    // Arms the sale before the question is shown; zTAClose sends only while this is set.
    clickConfirm_ = true;
    FoundationUI::shared().showAlert(fmt::format("已装备于 {} 是否真的要出售？", ztJsonStringOf(record_, "f_card_name")),
                                     overlayLayer(parent()), this,
                                     {.twoButtons = true, .callTag = kSaleTag});
}

void OtherCard::saleClick(ZTObject*) {
    // Without a parent the pop-up is already closed, so nothing is sent.
    if (kind_ == Kind::Skill || !parent()) return;
    // The reply is for this showing only: one that comes after the pop-up was
    // closed (or closed and shown again) is dropped.
    const PopUpOpenings::Ticket showing = showings_.ticket();
    ZTWeak<OtherCard> self(this);
    GameCall::send(
        overlayLayer(parent()), kind_ == Kind::Treasure ? "weapon/sale" : "zhenfa/sale",
        {{"sale", fmt::format("{}", itemId_)}},
        [self, showing](const nlohmann::json& payload) {
            OtherCard* popup = self.get();
            if (popup && popup->showings_.current(showing) && popup->parent()) popup->saleFinished(payload);
        },
        {.action = "sale"});
}

// The two figures differ: f_get_gold is what the sale brought and goes into the text, f_gold is
// the new total for the top bar. With 300 and 12300 the alert says 300 and the counter goes to
// 12300. The pop-up stays until this alert closes.
void OtherCard::saleFinished(const nlohmann::json& payload) {
    FoundationUI::shared().showAlert(fmt::format("出售成功!获得{}银两!", ztJsonIntOf(payload, "f_get_gold")),
                                     overlayLayer(parent()), this, {.callTag = kSaleDoneTag});
    SoundController::sharedSoundController()->goldDrop();
    // A reply without the silver leaves it as it is.
    if (const std::optional<int> gold = ztJsonFigureOf(payload, "f_gold")) TopBar::sharedTopBar()->addGoldTo(*gold, 2.5f);
}

// Both sale alerts report here and are told apart by their call tag.
void OtherCard::zTAClose(ZTAlert*) {
    if (FoundationUI::shared().alertCallTag() == kSaleTag) {
        if (kind_ != Kind::Skill && clickConfirm_) {
            // Cleared before sending, so one confirmation leads to one sale.
            clickConfirm_ = false;
            saleClick(nullptr);
        }
        return;
    }
    // After the result alert the pop-up goes first, then the list screen of the item's kind is
    // loaded.
    const bool treasure = kind_ == Kind::Treasure;
    close();
    postLoadLayer(treasure ? "WeaponLayer" : "ZhenfaLayer");
}

// Claiming the touch, with swallowing on, is what keeps it from the screen below.
bool OtherCard::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
