/*
 * Shows one card in large as a pop-up and lets the player act on it. show takes the record and
 * build draws everything from it: art, figures, two panels in the same place of which one is
 * visible at a time, and either two buttons or the full tool bar. The buttons swap the panels,
 * hand the record to another screen through KWUC and a notification, or send a lock request whose
 * answer counts only while the same opening is up. The panel and button members point at children
 * and are valid from build until clearOpening.
 */
#include "game/cards/BigCard.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kButtonText{15, 15, 15};
constexpr ztColor3B kMaxColour{199, 40, 4};
constexpr ztColor3B kSourceColour{255, 247, 227};
constexpr ztColor3B kIntroColour{59, 33, 22};
constexpr float kButtonY = -238;
// Draw order on the pop-up: the card picture lies at 2, the frame at 5, marks and panels at 6,
// buttons at 7 and the figures at 8, so the frame covers the picture and the marks lie on the
// frame.
constexpr int kFigureZ = 8;
constexpr int kPartZ = 6;
constexpr int kButtonZ = 7;

// The record's text of a key ("" when absent).
std::string text(const nlohmann::json& record, const char* key) { return ztJsonString(ztJsonMember(record, key)); }
int number(const nlohmann::json& record, const char* key) { return ztJsonInt(ztJsonMember(record, key)); }

// An image of the art cache (a placeholder until it is downloaded) at the position.
void addArt(ZTNode* parent, const std::string& path, const std::string& md5, int type, CGPoint position, int z) {
    FileMan* art = FileMan::loadWithPath(path, md5, type);
    art->setPosition(position);
    parent->addChild(art, z);
}

// A panel groups nodes so that one setVisible shows or hides them together. It belongs to its
// parent; the pointer returned is only borrowed.
ZTNode* addPanel(ZTNode* parent, int z) {
    ZTNode* panel = ZTLayer::node();
    panel->setAnchorPoint(CGPointZero);
    parent->addChild(panel, z);
    return panel;
}

const char* campFrame(const std::string& camp) {
    // The camp is compared as text, and anything but "1" or "2", an empty text included, gets the
    // third frame, so a frame name always comes back.
    if (camp == "1") return "BCardCampZ";
    if (camp == "2") return "BCardCampS";
    return "BCardCampX";
}

// Stars 2 to 6 have a frame of their own; a figure outside that range, such as 0 or 7, falls back
// to the first.
std::string starFrame(int star) { return star >= 2 && star <= 6 ? "BCardStar" + std::to_string(star) : "BCardStar1"; }

// The badge text of an upgrade step; blank for none.
const char* upgradeText(int upgrade) {
    // Steps 1 to 4 read "+", "1", "2" and "3", one behind the step's number. For no step the
    // result is a single space and not an empty text; build looks at that first character to hide
    // the badge.
    static constexpr std::array<const char*, 4> kTexts = {"+", "1", "2", "3"};
    return upgrade >= 1 && upgrade <= 4 ? kTexts[static_cast<std::size_t>(upgrade - 1)] : " ";
}

}  // namespace

BigCard* BigCard::sharedBigCard() { return sharedPopUp<BigCard>(); }

bool BigCard::hasFullToolBar(const nlohmann::json& record) {
    // Read wide: ids past the int range are still a player's cards.
    const std::string id = text(record, "f_player_card_id");
    // strtoll gives 0 for a text that does not start with a number, so a record without the id is
    // judged as id 0.
    return std::strtoll(id.c_str(), nullptr, 10) >= kPlayerCardIdFloor;
}

std::string BigCard::introName(const std::string& cardName) {
    static const std::string kFullWidthPlus = "＋";
    std::string name;
    for (std::size_t i = 0; i < cardName.size();) {
        // The full-width plus takes three bytes in UTF-8, so it is matched and skipped as a whole.
        // The rest is copied byte by byte, which cannot mistake part of a longer character for a
        // digit, as those bytes are all above 0x7F. "X＋2" gives "X", so the steps of a card lead
        // to the same intro.
        if (cardName.compare(i, kFullWidthPlus.size(), kFullWidthPlus) == 0) {
            i += kFullWidthPlus.size();
            continue;
        }
        const char c = cardName[i++];
        if (c != '1' && c != '2' && c != '3') name += c;
    }
    return name;
}

bool BigCard::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the pop-up enters, before its buttons: they are asked first.
    enableOneByOneTouches(kTouchPriority, true);
    setAnchorPoint(CGPointZero);
    setVisible(false);
    return true;
}

void BigCard::show(SharedCardRecord record, ZTNode* layer) {
    // An opening that is up is not replaced: the call is ignored until the card on view has been
    // closed.
    if (running() || !record || !layer) return;
    // Holds the pop-up while leaveLastLayer runs, as that may take it off a former parent and drop
    // the parent's reference.
    Ref<BigCard> keep(this);
    leaveLastLayer();
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for its whole sheet, so the file is loaded only when that frame is not in
    // the cache. Both sheets are needed before build, which makes its sprites by frame name.
    if (!frames->checkSpriteFrameByName("SCardBG0")) frames->addSpriteFramesWithFile("BSICardFrameSprite_Sheet.plist");
    if (!frames->checkSpriteFrameByName("BCardBG0")) frames->addSpriteFramesWithFile("BigCard_Sheet.plist");
    parentLayer_ = layer;
    // Cleared at each opening, so that lockFinished does not report to the receiver of an earlier
    // card. A receiver therefore has to be set after show, not before.
    parentCommander_ = nullptr;
    // Has to be set before build, which reads it unchecked. The pointer is taken over and the
    // record is not copied, so the lock state written by lockFinished lands in the caller's
    // record.
    record_ = std::move(record);
    build();
    opened();
    setZOrder(kZOrder);
    setVisible(true);
    const Helper* helper = Helper::sharedHelper();
    // Positions in build are offsets from this point, so a change here moves the whole card.
    setPosition(CGPointMake(helper->winSizeW(), helper->winSizeH() + 18));
    layer->addChild(this, kZOrder);
}

void BigCard::build() {
    const nlohmann::json& card = *record_;
    // Added first and scaled up, so it lies beneath the card; at opacity 180 of 255 the screen
    // below stays visible but darkened.
    ZTSprite* dim = ZTSprite::spriteWithFile("BlackBG.png");
    dim->setScale(5.0f);
    dim->setOpacity(180);
    addChild(dim);
    ui::addSprite(this, "BCardBG0", CGPointMake(0, 80));
    ui::addSprite(this, text(card, "f_bcard_frame"), CGPointZero, 5);
    ui::addSprite(this, campFrame(text(card, "f_camp")), CGPointMake(-122, 180), kPartZ);
    ui::addSprite(this, starFrame(number(card, "f_star")), CGPointMake(-18, 190), kPartZ);

    ZTSprite* badge = ui::addSprite(this, "BCardLevel", CGPointMake(108, 168), kPartZ);
    const char* upgrade = upgradeText(number(card, "f_upgrade"));
    // The label beside the badge is made in either case; for no step it holds just a space, so
    // only the badge needs hiding.
    badge->setVisible(upgrade[0] != ' ');
    ui::addLabel(this, upgrade, {.size = 16, .box = {30, 30}}, CGPointMake(133, 185), kPartZ);
    ui::addLabel(this, "Lv" + std::to_string(number(card, "f_card_level")), {.size = 12, .box = {80, 30}},
                 CGPointMake(-115, -166.5f), kPartZ);
    // Without the key the whole line is left out, as the sentence around the source would have
    // nothing in its middle.
    if (card.is_object() && card.contains("f_source")) {
        ui::addLabel(this, "可通过" + text(card, "f_source") + "获得",
                     {.font = "Helvetica-Bold",
                      .size = 9,
                      .colour = kSourceColour,
                      .box = {200, 30},
                      .align = kZTTextAlignmentLeft},
                     CGPointMake(36, -182), kPartZ);
    }
    buildEquipment();
    buildIntro();
    // The equipment panel is the one on view at first; introClick and equipClick swap the two from
    // this state.
    introLayer_->setVisible(false);

    addArt(this, text(card, "f_name_img"), text(card, "f_name_md5"), 0, CGPointMake(-116, -88), kPartZ);
    addArt(this, text(card, "f_bcard_img"), text(card, "f_bcard_md5"), 5, CGPointMake(0, 74), 2);
    const ui::TextStyle figure{.size = 10, .box = {80, 30}};
    ui::addLabel(this, text(card, "f_hp"), figure, CGPointMake(-30, -26), kFigureZ);
    ui::addLabel(this, text(card, "f_ap"), figure, CGPointMake(43, -26), kFigureZ);
    ui::addLabel(this, text(card, "f_need_lp"), figure, CGPointMake(106, -26), kFigureZ);
    ui::addSprite(this, "BCardBarNone", CGPointMake(0, -235), kPartZ);
    // With the basic buttons toolsLayer_, lockBtn_ and unlockBtn_ stay null; requestLock tests
    // toolsLayer_ for this reason.
    if (hasFullToolBar(card)) {
        buildToolBar();
    } else {
        buildBasicButtons();
    }
    ui::logPageView(this, "BigCard");
}

void BigCard::buildEquipment() {
    struct Icon {
        const char* path;
        const char* md5;
        CGPoint position;
    };
    static constexpr std::array<Icon, 5> kIcons = {{
        {"f_zhenfa_c_img", "f_zhenfa_c_md5", {-58, -112}},
        {"f_weapon_c_img", "f_weapon_c_md5", {-17, -112}},
        {"f_cti_c_img", "f_cti_c_md5", {24.5f, -112}},
        {"f_skill_c_img", "f_skill_c_md5", {66, -112}},
        {"f_talent_c_img", "f_talent_c_md5", {107, -112}},
    }};
    weaponLayer_ = addPanel(this, kPartZ);
    ui::addSprite(weaponLayer_, "BCardWeaponLine", CGPointMake(24, -105.3f));
    for (const Icon& icon : kIcons) {
        const std::string path = text(*record_, icon.path);
        // An icon without a path is left out but its place stays free, since the positions come
        // from the table and are not counted up.
        if (!path.empty()) addArt(weaponLayer_, path, text(*record_, icon.md5), 0, icon.position, 0);
    }
}

void BigCard::buildIntro() {
    introLayer_ = addPanel(this, kPartZ);
    // The intro is looked up by name and not by card id, with the step marks taken off by
    // introName.
    const nlohmann::json intro = SqlMan::sharedSqlMan()->getCardIntro(introName(text(*record_, "f_name")));
    ZTLabelTTF* label =
        ui::addLabel(introLayer_, text(intro, "f_intro"),
                     {.size = 14, .colour = kIntroColour, .box = {190, 120}, .align = kZTTextAlignmentLeft},
                     CGPointMake(26, -108), 50);
    // Keeps a short text at the upper edge of its box, which is 120 high.
    label->setVerticalAlignment(kZTVerticalTextAlignmentTop);
}

AniButton* BigCard::addButton(ZTNode* parent, const char* label, void (BigCard::*handler)(ZTObject*), const char* tag,
                              float x) {
    AniButton* button = AniButton::loadButtonWithLabelNoDer(this, label, kButtonText, "BCardBtnOff", "BCardBtnOff",
                                                            "BCardBtnOn", AniButton::Selector(handler, tag), tag);
    button->setPosition(CGPointMake(x, kButtonY));
    // The pop-up swallows every touch it is asked about. The buttons share its priority and
    // register after it, so they are asked first; placed behind it they would get no taps.
    button->setTouchPriority(kTouchPriority);
    button->setIsEnabled(true);
    parent->addChild(button, kButtonZ);
    return button;
}

void BigCard::buildBasicButtons() {
    introBtn_ = addButton(this, "简介", &BigCard::introClick, "introClick", -42);
    equipBtn_ = addButton(this, "装备", &BigCard::equipClick, "equipClick", -42);
    // Both buttons stand at x -42 and only one is visible: the one naming the panel a tap would
    // bring up. The equipment is on view at first, so its button starts hidden.
    equipBtn_->setVisible(false);
    addButton(this, "关闭", &BigCard::closeClick, "closeClick", 42);
}

// Needs toolsLayer_, so it may be called only once buildToolBar has made that panel. x is that of
// the button the label stands in for.
void BigCard::addMaxLabel(float x) {
    ui::addOutlinedLabel(toolsLayer_, "Max", {.size = 16, .colour = kMaxColour, .box = {80, 30}},
                         CGPointMake(x, kButtonY));
}

void BigCard::buildToolBar() {
    const nlohmann::json& card = *record_;
    toolsLayer_ = addPanel(this, kButtonZ);
    introBtn_ = addButton(toolsLayer_, "简介", &BigCard::introClick, "introClick", -129);
    equipBtn_ = addButton(toolsLayer_, "装备", &BigCard::equipClick, "equipClick", -129);
    equipBtn_->setVisible(false);
    AniButton* levelUp = addButton(toolsLayer_, "修真", &BigCard::levelUpClick, "levelUpClick", -64);
    AniButton* change = addButton(toolsLayer_, "转生", &BigCard::changeClick, "changeClick", 0);
    lockBtn_ = addButton(toolsLayer_, "锁定", &BigCard::lockClick, "lockClick", 64);
    unlockBtn_ = addButton(toolsLayer_, "解锁", &BigCard::unlockClick, "unlockClick", 64);
    addButton(toolsLayer_, "关闭", &BigCard::closeClick, "closeClick", 129);

    // Both lock buttons are built at the same x of 64 and differ only in visibility, so
    // lockFinished can swap them without building anything.
    const bool locked = number(card, "f_lock") == 1;
    lockBtn_->setVisible(!locked);
    unlockBtn_->setVisible(locked);
    // A level at the maximum, such as 40 of 40, and one past it both trade the button for the
    // label in its place.
    if (number(card, "f_card_level") >= number(card, "f_max_level")) {
        levelUp->setVisible(false);
        addMaxLabel(-64);
    }
    const nlohmann::json upgrade = SqlMan::sharedSqlMan()->getCardUpgradeInfo(ztJsonMember(card, "f_system_card_id"));
    // An f_get_cardid below 1 is taken as no further step, so the button at 0 gives way to the
    // label.
    if (number(upgrade, "f_get_cardid") < 1) {
        change->setVisible(false);
        addMaxLabel(0);
    }
}

void BigCard::close() {
    // A second close, as from a quick double tap, ends here without another click sound.
    if (!running()) return;
    // Keeps the pop-up alive until the base class has finished closing, as leaveLayer takes it off
    // the parent on the way.
    Ref<BigCard> keep(this);
    SoundController::sharedSoundController()->buttonClickSound();
    SharedPopUp::close();
}

// Forgets the pointers to the children but leaves the children themselves to leaveLayer; a pointer
// kept past that would dangle.
void BigCard::clearOpening() {
    setVisible(false);
    weaponLayer_ = introLayer_ = toolsLayer_ = nullptr;
    introBtn_ = equipBtn_ = lockBtn_ = unlockBtn_ = nullptr;
}

void BigCard::leaveLayer() {
    // build only adds, so the children have to go here, or the next card would be drawn among the
    // nodes of this one.
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

void BigCard::closeClick(ZTObject*) { close(); }

void BigCard::introClick(ZTObject*) {
    // Outside an opening the panel and button members are null, so this test has to come before
    // their use. The four changes belong together: one panel is visible, and the button for the
    // other.
    if (!running()) return;
    weaponLayer_->setVisible(false);
    introBtn_->setVisible(false);
    introLayer_->setVisible(true);
    equipBtn_->setVisible(true);
}

void BigCard::equipClick(ZTObject*) {
    if (!running()) return;
    weaponLayer_->setVisible(true);
    introBtn_->setVisible(true);
    introLayer_->setVisible(false);
    equipBtn_->setVisible(false);
}

// Both screens are reached through handOver; the flag picks the KWUC slot that the record goes
// into.
void BigCard::levelUpClick(ZTObject*) { handOver("UpgradeLayer", false); }
void BigCard::changeClick(ZTObject*) { handOver("EvolveLayer", true); }

void BigCard::handOver(const char* screen, bool evolve) {
    if (!running()) return;
    KWUC* state = KWUC::sharedKWUC();
    // The record is stored before the notification goes out, so a receiver that builds the screen
    // at once already finds it.
    if (evolve) {
        state->setCacheEvolveDict(*record_);
    } else {
        state->setCacheUpgradeDict(*record_);
    }
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(screen));
    close();
}

void BigCard::lockClick(ZTObject*) { requestLock(true); }
void BigCard::unlockClick(ZTObject*) { requestLock(false); }

void BigCard::requestLock(bool lock) {
    // Without the tool bar there are no lock buttons for lockFinished to switch, so no request is
    // sent.
    if (!running() || !toolsLayer_) return;
    SoundController::sharedSoundController()->buttonClickSound();
    const char* action = lock ? "lock" : "unlock";
    // The action names the key as well: locking card 123 sends "lock" with 123. The id goes out
    // with the JSON type it has in the record.
    const nlohmann::json params = {{action, ztJsonMember(*record_, "f_player_card_id")}};
    // The pop-up lives for the run; the opening it was sent from may not.
    const PopUpOpenings::Ticket opening = this->opening();
    // Nothing changes on screen until the answer is in. If the card was closed meanwhile, or
    // another one opened, the ticket no longer fits and the answer is dropped before lockFinished
    // can touch buttons that are gone or belong to another card.
    GameCall::send(parentLayer_.get(), lock ? "card/lock" : "card/unlock", params,
                   [this, lock, opening](const nlohmann::json&) {
                       if (stillOpen(opening)) lockFinished(lock);
                   },
                   {.loading = GameCallOptions::Loading::Still, .action = action, .failureAlert = std::nullopt});
}

void BigCard::lockFinished(bool lock) {
    // Runs only for the opening that sent the request, which is what makes the two pointers valid
    // here.
    lockBtn_->setVisible(!lock);
    unlockBtn_->setVisible(lock);
    (*record_)["f_lock"] = lock ? "1" : "0";
    // The cast gives null both when the commander is gone and when it does not take lock changes;
    // then nobody is told. Coming after the write to f_lock, the call hands over the new state.
    if (auto* receiver = dynamic_cast<CardLockReceiver*>(parentCommander_.get())) receiver->lockCard(*record_);
}

bool BigCard::ztTouchBegan(ZTTouch*, ZTEvent*) {
    // Every touch its buttons do not take ends here.
    return running();
}
