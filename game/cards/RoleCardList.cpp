/*
 * Builds one row of a card or player list from a shared JSON record and keeps its marks in step
 * with a set of state flags. initWithDict stores the record and kind, loads the sprite sheets,
 * adds the parts common to several kinds, then switches to the showListType method that fills in
 * the rest; those methods rely on parts made earlier in that order. A part the kind lacks stays
 * null, and the setters show or hide parts through showNode, which skips nulls. Button presses and
 * row taps all end in report, which forwards them to the commander. The worth calculations are
 * static and need no row.
 */
#include "game/cards/RoleCardList.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/core/base/ZTFigures.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/CardRecord.h"
#include "game/cards/MiniCard.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

// What the string table says for the reward a lent card brings.
constexpr const char* kCanGetXianyuan = "可获仙缘";

constexpr ztColor3B kNameColour{232, 216, 189};
constexpr ztColor3B kLevelColour{206, 181, 149};
constexpr ztColor3B kPageTextColour{49, 34, 16};
constexpr ztColor3B kNickColour{44, 31, 20};
constexpr ztColor3B kStatusColour{222, 172, 0};
constexpr ztColor3B kPriceColour{233, 213, 197};
constexpr ztColor3B kNoteColour{75, 43, 2};

// The row's plain text: bold, left-aligned in a box of the width and 30 high, black.
ui::TextStyle rowText(float size, float width, ztColor3B colour = {0, 0, 0},
                      ztHAlignment align = kZTTextAlignmentLeft) {
    return {.font = "Helvetica-Bold", .size = size, .colour = colour, .box = {width, 30}, .align = align};
}

// The game's font, in a box of the width and 30 high.
ui::TextStyle gameFont(float size, float width, ztColor3B colour, ztHAlignment align) {
    return {.font = ui::kGameFont, .size = size, .colour = colour, .box = {width, 30}, .align = align};
}

// A hidden mark sprite.
ZTSprite* addMark(ZTNode* row, const char* frame, CGPoint at, float scale) {
    // The sprite becomes a child of the row, which keeps it alive; the caller gets a plain pointer
    // to store in a member. It stays hidden until a setter or the kind's own method shows it.
    ZTSprite* sprite = ui::addSprite(row, frame, at);
    sprite->setScale(scale);
    sprite->setVisible(false);
    return sprite;
}

// The null check lets a setter name every mark it affects without asking which kind the row is. A
// setter that called setVisible directly would crash on rows that never built that mark.
void showNode(ZTNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

// Kind 5 and kinds 8 to 11 describe a player rather than a card: they get no card name label, and
// their showListType methods start with createFriendInfo. A new player kind numbered outside that
// range has to be added here.
bool isPlayerKind(int type) { return type == RoleCardList::kAssisting || (type >= 8 && type <= 11); }
// These kinds get a MiniCard; the others get a SmallCard. No kind may be in both this group and
// isPlayerKind, because createFriendInfo moves cardIcon_ without a null check and an icon row
// leaves it null.
bool isIconKind(int type) {
    return type == RoleCardList::kDissolve || type == RoleCardList::kSoul || type == RoleCardList::kSale ||
           type == RoleCardList::kExperience;
}

// The special cards whose worth is fixed by their base.
bool isSpecialCard(const nlohmann::json& record) {
    // Both ends count, so 992 and 997 are special while 991 and 998 are not. The worth functions
    // test this before the camp, so no camp factor applies to these cards.
    const int id = ztJsonIntOf(record, "f_id");
    return id >= 992 && id <= 997;
}

// The player's camp 1 goes with the cards of camp 1; any other camp with those of camp 2.
bool isSameCamp(const nlohmann::json& record, int userCamp) {
    // A card of camp 3 matches no player, whatever userCamp is. That is why the callers can test
    // for camp 3 after this check and still reach it.
    const int camp = ztJsonIntOf(record, "f_camp");
    return userCamp == 1 ? camp == 1 : camp == 2;
}

// base + level x ratio a x ratio b, in single precision, the level multiplied by ratio a first.
int scaled(const nlohmann::json& record, const char* base, const char* ratioA, const char* ratioB) {
    // With base 100, level 10 and ratios 1.5 and 2 the result is 100 + 10 x 1.5 x 2 = 130.
    // Regrouping the product or switching to double can change the rounding, and since the
    // fraction is then cut off, the number shown could differ by one.
    const float level = static_cast<float>(ztJsonIntOf(record, "f_card_level"));
    const float value = static_cast<float>(ztJsonIntOf(record, base)) +
                        level * cardrecord::floatOf(record, ratioA) * cardrecord::floatOf(record, ratioB);
    return ztTruncatedInt(value);
}

}  // namespace

// ---- Worth -------------------------------------------------------------------------------

int RoleCardList::hitPointsOf(const nlohmann::json& record) {
    return scaled(record, "f_hp_base", "f_hp_ratio_a", "f_hp_ratio_b");
}

int RoleCardList::attackOf(const nlohmann::json& record) {
    return scaled(record, "f_ap_base", "f_ap_ratio_a", "f_ap_ratio_b");
}

RoleCardList::Worth RoleCardList::salePriceOf(const nlohmann::json& record, int userCamp) {
    const int base = ztJsonIntOf(record, "f_price_base");
    // The level plays no part here: a special card sells for its base price at level 1 and at the
    // highest level alike.
    if (isSpecialCard(record)) return {base, ""};
    // Worked out in 64 bits: a level as large as the server may send never wraps the price round.
    const int price = ztSaturatedInt(base + std::int64_t{ztJsonIntOf(record, "f_card_level")} * base / 10);
    // For base 100 at level 10 the price so far is 200. A card of the player's own camp then
    // brings 170, one of camp 3 brings 176, and one of the opposing camp the full 200.
    if (isSameCamp(record, userCamp)) return {ztTruncatedInt(price * 0.85), ""};
    // The notes are what the sale page has always shown; the factors are what the server pays.
    if (ztJsonIntOf(record, "f_camp") == 3) return {ztTruncatedInt(price * 0.88), "仙道x1.2％"};
    return {price, "敌军x1.5％"};
}

RoleCardList::Worth RoleCardList::experienceOf(const nlohmann::json& record, int userCamp) {
    // Both factors are int, so widening one before the multiplication keeps the product from
    // overflowing; the result is narrowed to int only on return. With level 10 and base 30 the
    // value is 300.
    const std::int64_t value = std::int64_t{ztJsonIntOf(record, "f_card_level")} * ztJsonIntOf(record, "f_exp_base");
    // Unlike the sale price, the special cards' experience does grow with level: it is twice the
    // plain product, so 300 becomes 600, and no note is shown.
    if (isSpecialCard(record)) return {ztSaturatedInt(value * 2), ""};
    // From a product of 300, the player's own camp gives 450, camp 3 gives 360 and the opposing
    // camp 300 with no note. The sale price runs the other way, with the opposing camp worth the
    // most.
    if (isSameCamp(record, userCamp)) return {ztTruncatedInt(static_cast<double>(value) * 1.5), "我军x1.5％"};
    if (ztJsonIntOf(record, "f_camp") == 3) return {ztTruncatedInt(static_cast<double>(value) * 1.2), "仙道x1.2％"};
    return {ztSaturatedInt(value), ""};
}

// ---- Building ----------------------------------------------------------------------------

RoleCardList* RoleCardList::itemWithDict(CardRecordRef record, int type, VKScrollView* layer, ZTObject* commander) {
    return ztCreate<RoleCardList>(ZT_INIT(initWithDict, std::move(record), type, layer, commander));
}

RoleCardList* RoleCardList::itemWithDict(const nlohmann::json& record, int type, VKScrollView* layer,
                                         ZTObject* commander) {
    // Copies the record into a new shared object. The row and its card view then share that copy,
    // so a lock change made through the card detail is seen through itemDict() and not in the
    // caller's own JSON.
    return itemWithDict(std::make_shared<nlohmann::json>(record), type, layer, commander);
}

RoleCardList::~RoleCardList() = default;

bool RoleCardList::initWithDict(CardRecordRef record, int type, VKScrollView* layer, ZTObject* commander) {
    if (!TapCell::init()) return false;
    parentLayer_ = layer;
    parentCommander_ = commander;
    // A null record becomes an empty object, so the reference taken below and the later uses of
    // *itemDict_ have something to point at. That reference must be taken from itemDict_, because
    // record has been moved from by then.
    itemDict_ = record ? std::move(record) : std::make_shared<nlohmann::json>(nlohmann::json::object());
    funType_ = type;
    const nlohmann::json& r = *itemDict_;

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // Each sheet is loaded only when a frame known to belong to it is missing from the shared
    // cache, so building a long list does not reload it for every row. All three checks come
    // before the first sprite, since sprites are made by frame name.
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    // The list sheet is known by one of its own frames; the job icons all
    // live in the card-frame sheet (the middle cards show them too), so a
    // loaded card-frame sheet never stands for a loaded list sheet.
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) {
        frames->addSpriteFramesWithFile("List_Sheet.plist");
    }
    if (!frames->checkSpriteFrameByName("SJob_01")) frames->addSpriteFramesWithFile("MCardFrameSprite_Sheet.plist");

    // Chooses the two frame names by kind. The three tests do not overlap, so their order does not
    // matter, but a new kind has to fall into one of them to get a background and a mask.
    const char* mask = "";
    if (type == kPicker || type == kBarracks) {
        bgNameOff_ = "SelectCardItemBG2";
        mask = "SelectCardItemMask";
    } else if (isIconKind(type)) {
        bgNameOff_ = "miniList";
        mask = "miniListMask";
    } else if (isPlayerKind(type)) {
        bgNameOff_ = "AssistingFriendBackGround";
        mask = "AssistingFriendMask";
    }
    // The pressed frame's name is the normal one with "On" added, for example "miniListOn".
    // cellPressed and cellReleased switch between the two, so new background art needs both frames
    // under this naming.
    bgNameOn_ = bgNameOff_.empty() ? "" : bgNameOff_ + "On";
    backGround_ = ui::addSprite(this, bgNameOff_, CGPointZero);

    const int job = ztJsonIntOf(r, "f_job");
    // Jobs 2 to 14 select their own icon, padded to two digits, so job 7 gives "SJob_07". Anything
    // outside that range, such as 0 or 15, falls back to "SJob_01" instead of naming a frame that
    // may not exist.
    jobTag_ = ui::addSprite(this, fmt::format("SJob_{:02d}", job >= 2 && job <= 14 ? job : 1), CGPointMake(-67, 34));
    jobTag_->setScale(0.5f);
    const int camp = ztJsonIntOf(r, "f_camp");
    // Camps 3 and 2 have their own icons; any other value, including one the game does not know,
    // gets the icon ending in Z.
    campTag_ = ui::addSprite(this,
                             camp == 3   ? "SmallCampIconX"
                             : camp == 2 ? "SmallCampIconS"
                                         : "SmallCampIconZ",
                             CGPointMake(-48, 34));
    campTag_->setScale(0.5f);
    // Placed now (the kind may move it), added over its outline once the kind's content stands.
    Ref<ZTLabelTTF> name;
    if (!isPlayerKind(type)) {
        name = ui::makeLabel(ztJsonStringOf(r, "f_name"), gameFont(13, 110, kNameColour, kZTTextAlignmentLeft));
        name->setPosition(CGPointMake(20, 34));
        // nameLabel_ is a plain pointer and the label has no parent yet, so until addChild near
        // the end of this method the local Ref is what keeps it alive. It is stored this early
        // because the icon kinds' showListType methods move the label.
        nameLabel_ = name.get();
    }

    // The card picture: a tap on it opens the card detail pop-up on the root layer.
    ZTLayer* rootLayer = KWUC::sharedKWUC()->rootLayer();
    // Exactly one of cardIcon_ and miniCardIcon_ is set, and the other stays null. Both views are
    // given itemDict_ itself and not a copy, which is what lets a change made in the card detail
    // reach this row.
    if (isIconKind(type)) {
        miniCardIcon_ = MiniCard::loadCardWithDict(itemDict_);
        miniCardIcon_->setPosition(CGPointMake(-99.4f, 0.4f));
        miniCardIcon_->setBigCardTrigger(rootLayer);
        miniCardIcon_->setParentCommander(commander);
        addChild(miniCardIcon_);
    } else {
        cardIcon_ = SmallCard::loadCardWithDict(itemDict_);
        cardIcon_->setPosition(CGPointMake(-105.5f, -13));
        cardIcon_->setBigCardTrigger(rootLayer);
        cardIcon_->setParentCommander(commander);
        addChild(cardIcon_);
    }

    // This has to run before the switch: showListType1, which both kinds use, positions the labels
    // and shows marks created here without checking them for null.
    if (type == kPicker || type == kBarracks) createMoreInfo();
    switch (type) {
        case kPicker:
            showListType1();
            break;
        case kBarracks:
            showListType2();
            break;
        case kDissolve:
            showListType3();
            break;
        case kSoul:
            showListType4();
            break;
        case kAssisting:
            showListType5();
            break;
        case kSale:
            showListType6();
            break;
        case kFriend:
            showListType8();
            break;
        case kFriendRequest:
            showListType9();
            break;
        case kSearch:
            showListType10();
            break;
        case kEnemy:
            showListType11();
            break;
        case kExperience:
            showListType12();
            break;
        default:
            break;
    }

    // The player rows show the nick in place of the card's name.
    if (name) {
        // The outline is built from the label as it stands, so this waits until the kind's method
        // has put the name in its final place. Adding the outline first keeps it behind the text.
        // If no outline comes back, the name is still added alone.
        if (ZTRenderTexture* stroke = Helper::sharedHelper()->createStroke(name.get(), 1, {0, 0, 0})) addChild(stroke);
        addChild(name.get());
    }

    maskGround_ = ui::addSprite(this, mask, CGPointZero, 10);
    // The row's own size comes from the mask, while cellHits measures touches against the
    // background. If the two pictures differ in size, the list spacing and the touch area differ
    // as well.
    Helper::sharedHelper()->setCS(maskGround_->contentSize(), this);
    return true;
}

void RoleCardList::createMoreInfo() {
    const nlohmann::json& r = *itemDict_;
    levelLabel_ = ui::addLabel(this, fmt::format("Lv {}/{}", ztJsonStringOf(r, "f_card_level"), ztJsonStringOf(r, "f_max_level")),
                               gameFont(9, 50, kLevelColour, kZTTextAlignmentCenter), CGPointMake(-105, 34));
    // These three labels are left at the origin on purpose; showListType1 gives them their places.
    // A new kind that calls createMoreInfo must do the same, or the three texts are drawn on top
    // of each other.
    zhenfaLabel_ = ui::addLabel(this, ztJsonStringOf(r, "f_zhenfa_name"), rowText(10, 100), CGPointZero);
    skillLabel_ = ui::addLabel(this, ztJsonStringOf(r, "f_cti_name"), rowText(10, 100), CGPointZero);
    weaponLabel_ = ui::addLabel(this, ztJsonStringOf(r, "f_weapon_name"), rowText(10, 100), CGPointZero);
    hpLabel_ = ui::addLabel(this, fmt::format("{}", hitPointsOf(r)), rowText(10, 100), CGPointMake(93, 6));
    apLabel_ = ui::addLabel(this, fmt::format("{}", attackOf(r)), rowText(10, 100), CGPointMake(93, -14));
    lpLabel_ = ui::addLabel(this, ztJsonStringOf(r, "f_need_lp"), rowText(10, 100), CGPointMake(93, -34));
    checkBoxEmpty_ = addMark(this, "SelectCardItemCheckBoxEmpty", CGPointMake(115, -15), 1);
    checkBoxFull_ = addMark(this, "SelectCardItemCheckBoxFull", CGPointMake(115, -15), 1);
    // The four status marks share one spot, so only one of them should be visible at a time. The
    // setters for the LP and used marks each hide the other for that reason.
    lpTag_ = addMark(this, "ItemStatusLPNotEnough", CGPointMake(110, -5), 0.9f);
    usedTag_ = addMark(this, "ItemStatusUsed", CGPointMake(110, -5), 0.9f);
    levelEnoughTag_ = addMark(this, "ItemStatusLevelIsEnough", CGPointMake(110, -5), 0.9f);
    levelNotEnoughTag_ = addMark(this, "ItemStatusLevelNotEnough", CGPointMake(110, -5), 0.9f);
    // The place and size given to the four team marks here are provisional: showMasterAndSlave
    // sets both again each time it runs.
    pveMasterTag_ = addMark(this, "MasterCardTag", CGPointMake(112, 34), 0.4f);
    pveSlaveTag_ = addMark(this, "SlaveCardTag", CGPointMake(112, 34), 0.4f);
    pvpMasterTag_ = addMark(this, "PvpMasterCardTag", CGPointMake(112, 34), 0.4f);
    pvpSlaveTag_ = addMark(this, "PveSlaveCardTag", CGPointMake(112, 34), 0.4f);
    lockTag_ = addMark(this, "LockTag", CGPointMake(120, 34), 0.5f);
}

void RoleCardList::showListType1() {
    skillLabel_->setPosition(CGPointMake(3, 6));
    weaponLabel_->setPosition(CGPointMake(3, -14));
    zhenfaLabel_->setPosition(CGPointMake(3, -34));
    // A barracks row also comes through here, but its level-up button takes up the area of the
    // check boxes, so only the picker starts with the empty box visible.
    if (funType_ == kPicker) checkBoxEmpty_->setVisible(true);
    showMasterAndSlave();
    isLocked_ = ztJsonStringOf(*itemDict_, "f_lock") == "1";
    lockTag_->setVisible(isLocked_);
}

void RoleCardList::showListType2() {
    showListType1();
    levelUpButton_ = ui::menuOf(ui::addButton(this, {"ButtonLevelUpOff", "ButtonLevelUpOn"}, CGPointMake(105, -13),
                                              this, ZT_SELECTOR(RoleCardList, levelUpButtonClick)));
}

void RoleCardList::showListType3() {
    const nlohmann::json& r = *itemDict_;
    nameLabel_->setPosition(CGPointMake(24, 16));
    jobTag_->setPosition(CGPointMake(-63, 16));
    campTag_->setPosition(CGPointMake(-44, 16));
    // The icon and player kinds skip createMoreInfo and build just the marks they need. Check
    // boxes do not exist on this row, so setSelected and setShowUsed can change its flags but show
    // no box.
    usedTag_ = addMark(this, "ItemStatusUsed", CGPointMake(110, -8), 0.9f);
    lockTag_ = addMark(this, "LockTag", CGPointMake(110, -8), 0.5f);
    // The dissolve page refuses a locked card by this flag, so the row reads it as the card rows do.
    isLocked_ = ztJsonStringOf(r, "f_lock") == "1";
    lockTag_->setVisible(isLocked_);
    ui::addLabel(this, fmt::format("可获得精元：{}", ztJsonIntOf(r, "f_get_blocks")), rowText(12, 150, kPageTextColour),
                 CGPointMake(6, -10));
    // The button lies under the used mark, so setShowUsed hides it while that mark is shown and
    // brings it back afterwards.
    zeroButton_ = ui::menuOf(ui::addButton(this, {"ButtonZeroOff", "ButtonZeroOn"}, CGPointMake(98, -11), this,
                                           ZT_SELECTOR(RoleCardList, zeroButtonClick)));
}

void RoleCardList::showListType4() {
    const nlohmann::json& r = *itemDict_;
    nameLabel_->setPosition(CGPointMake(24, 16));
    jobTag_->setPosition(CGPointMake(-63, 16));
    campTag_->setPosition(CGPointMake(-44, 16));
    notTogetherTag_ = addMark(this, "ItemStatusNotTogether", CGPointMake(110, -4), 0.9f);
    ui::addLabel(this, fmt::format("魂魄：{}/{}", ztJsonIntOf(r, "f_blocks"), ztJsonIntOf(r, "f_need_blocks")),
                 rowText(12, 150, kPageTextColour), CGPointMake(6, -3));
    ui::addLabel(this, fmt::format("可使用精元：{}", ztJsonIntOf(r, "f_use_jingyuan")),
                 rowText(12, 150, kPageTextColour), CGPointMake(6, -16));
    soulButton_ = ui::menuOf(ui::addButton(this, {"SoulButtonOff", "SoulButtonOn"}, CGPointMake(98, -11), this,
                                           ZT_SELECTOR(RoleCardList, callingButtonClick)));
}

void RoleCardList::createFriendInfo() {
    const nlohmann::json& r = *itemDict_;
    // Moves the parts that initWithDict has already placed. The card picture goes up from y -13 to
    // 5, which makes room for the level label under it at y -32.
    jobTag_->setPosition(CGPointMake(-66, 25));
    campTag_->setPosition(CGPointMake(-45.5f, 25));
    cardIcon_->setPosition(CGPointMake(-105.5f, 5));
    ui::addLabel(this, ztJsonStringOf(r, "f_nick"), gameFont(11, 150, kNickColour, kZTTextAlignmentLeft),
                 CGPointMake(48.5f, 25.5f));
    ui::addLabel(this, ztJsonStringOf(r, "f_player_level"), rowText(10, 150), CGPointMake(33, 0));
    ui::addLabel(this, ztJsonStringOf(r, "f_ranking"), rowText(10, 150), CGPointMake(106, 0));
    // A player without a PvE strength yet shows the PvP one.
    const bool pvp = ztJsonIntOf(r, "f_pve_strength") < 1 && ztJsonIntOf(r, "f_pvp_strength") > 0;
    ui::addLabel(this, ztJsonStringOf(r, pvp ? "f_pvp_strength" : "f_pve_strength"), rowText(10, 150),
                 CGPointMake(33, -23));
    ui::addLabel(this, ztJsonStringOf(r, "f_login_date"), rowText(10, 150), CGPointMake(106, -23));
    levelLabel_ = ui::addLabel(this, fmt::format("Lv {}", ztJsonStringOf(r, "f_card_level")),
                               gameFont(10, 90, kLevelColour, kZTTextAlignmentCenter), CGPointMake(-105, -32));
}

void RoleCardList::showListType5() {
    createFriendInfo();
    // Both friend marks start hidden, so the row says nothing about friendship until the screen
    // calls setIsFriend.
    isFriendTag_ = addMark(this, "ItemStatusIsFriend", CGPointMake(110, -8), 0.9f);
    notIsFriendTag_ = addMark(this, "ItemStatusNotFriend", CGPointMake(110, -8), 0.9f);
    xianYuanSprite_ = ui::addSprite(this, "AssistingFriendGetYuanBG", CGPointMake(90, 26));
    xianYuanLabel_ =
        ui::addLabel(this, fmt::format("{} {}", kCanGetXianyuan, ztJsonStringOf(*itemDict_, "get_pve_score")),
                     rowText(9, 90, kStatusColour), CGPointMake(105, 26));
}

// The sale page's row: level, strength and the sale price.
void RoleCardList::showListType6() {
    const nlohmann::json& r = *itemDict_;
    nameLabel_->setPosition(CGPointMake(24, 16));
    jobTag_->setPosition(CGPointMake(-63, 16));
    campTag_->setPosition(CGPointMake(-44, 16));
    // Kind 12 runs this method too, through showListType12, so funType_ decides which of the two
    // layouts is drawn. A change above the early return further down affects both pages.
    const bool sale = funType_ == kSale;
    const float line = sale ? -14 : -8.5f;
    checkBoxEmpty_ = addMark(this, "SelectCardItemCheckBoxEmpty", CGPointMake(102, -11), 1);
    checkBoxFull_ = addMark(this, "SelectCardItemCheckBoxFull", CGPointMake(102, -11), 1);
    lpTag_ = addMark(this, "ItemStatusLPNotEnough", CGPointMake(110, -4), 0.9f);
    usedTag_ = addMark(this, "ItemStatusUsed", CGPointMake(110, -4), 0.9f);
    lockTag_ = addMark(this, "LockTag", CGPointMake(110, -4), 0.5f);
    levelEnoughTag_ = addMark(this, "ItemStatusLevelIsEnough", CGPointMake(110, -4), 0.9f);
    ui::addSprite(this, sale ? "miniListPart1" : "miniListPart3", CGPointMake(-20, line));
    levelLabel_ =
        ui::addLabel(this, fmt::format("{}/{}", ztJsonStringOf(r, "f_card_level"), ztJsonStringOf(r, "f_max_level")),
                     rowText(10, 50), CGPointMake(-12, sale ? -14.5f : -8.5f));
    // The camp is read once, while the row is being built. The worth shown does not follow a later
    // change of camp; the row would have to be built again.
    const int userCamp = KWUC::sharedKWUC()->userCamp();
    if (!sale) {
        const Worth exp = experienceOf(r, userCamp);
        ui::addLabel(this, fmt::format("{}", exp.value), rowText(10, 80), CGPointMake(66, -8.5f));
        ui::addLabel(this, exp.note, rowText(9, 80, kNoteColour), CGPointMake(65, -19));
        return;
    }
    ui::addLabel(this, ztJsonStringOf(r, "card_strength"), rowText(10, 80), CGPointMake(72, -14.5f));
    const Worth price = salePriceOf(r, userCamp);
    ZTSprite* gold = ui::addSprite(this, "ItemIconGold", CGPointMake(83.5f, 16));
    gold->setScale(0.6f);
    // A price without a note is centred on the coin at y 16. With a note it moves up to 20,
    // leaving room for the smaller note text at y 10.
    ui::addOutlinedLabel(this, fmt::format("{}", price.value), rowText(11, 50, kPriceColour),
                         CGPointMake(117, price.note.empty() ? 16 : 20));
    if (!price.note.empty()) ui::addOutlinedLabel(this, price.note, rowText(8, 80, kPriceColour), CGPointMake(132, 10));
}

void RoleCardList::showListType8() {
    createFriendInfo();
    xianYuanSprite_ = addMark(this, "AssistingFriendGetYuanBG", CGPointMake(100, 26), 1);
    xianYuanLabel_ =
        ui::addLabel(this, fmt::format("{} {}", kCanGetXianyuan, ztJsonStringOf(*itemDict_, "get_pve_score")),
                     rowText(9, 90, kStatusColour, kZTTextAlignmentCenter), CGPointMake(102, 26.5f));
    xianYuanLabel_->setVisible(false);
    // Energy from this friend: 0 waiting to be taken, 1 taken today.
    const int energy = ztJsonIntOf(*itemDict_, "f_rec_energy");
    // For any other value the sprite and label stay hidden, and the label keeps the reward text it
    // was created with. A later setShowXianYuan(true) would then reveal that text.
    if (energy == 0 || energy == 1) {
        xianYuanLabel_->setString(energy == 0 ? "接受论道" : "今日已论道");
        setShowXianYuan(true);
    }
    // The name given to keepButton is the key the screen later passes to buttonMenu. The compiler
    // does not compare the two strings, so a change to one has to be made in the other as well.
    keepButton("rCLSnsClick", ui::menuOf(ui::addButton(this, {"ButtonSnsOff", "ButtonSnsOn"}, CGPointMake(105, -13),
                                                       this, ZT_SELECTOR(RoleCardList, snsButtonClick))));
}

void RoleCardList::showListType9() {
    createFriendInfo();
    keepButton("rCLNoFriendClick",
               ui::menuOf(ui::addButton(this, {"ButtonFriendNoOff", "ButtonFriendNoOn"}, CGPointMake(105, 16), this,
                                        ZT_SELECTOR(RoleCardList, noFriendClick))));
    keepButton("rCLYesFriendClickClick",
               ui::menuOf(ui::addButton(this, {"ButtonFriendYesOff", "ButtonFriendYesOn"}, CGPointMake(105, -18), this,
                                        ZT_SELECTOR(RoleCardList, yesFriendClick))));
}

void RoleCardList::showListType10() {
    createFriendInfo();
    // No adding oneself as a friend.
    if (ztJsonIntOf(*itemDict_, "f_uid") == ztIntValue(KWUC::sharedKWUC()->userID())) return;
    keepButton("rCLAddFriendClick",
               ui::menuOf(ui::addButton(this, {"ButtonAddFriendOff", "ButtonAddFriendOn"}, CGPointMake(105, -13), this,
                                        ZT_SELECTOR(RoleCardList, addFriendClick))));
}

void RoleCardList::showListType11() {
    createFriendInfo();
    xianYuanSprite_ = ui::addSprite(this, "AssistingFriendGetYuanBG", CGPointMake(100, 26));
    xianYuanLabel_ = ui::addLabel(this, fmt::format("{}击败你", ztJsonStringOf(*itemDict_, "f_date")),
                                  rowText(9, 90, kStatusColour, kZTTextAlignmentCenter), CGPointMake(99, 26.5f));
    keepButton("rCLAvengeClick",
               ui::menuOf(ui::addButton(this, {"ButtonAvengeOff", "ButtonAvengeOn"}, CGPointMake(105, -13), this,
                                        ZT_SELECTOR(RoleCardList, avengeClick))));
}

// The card picker's experience row: level and the experience the card gives.
void RoleCardList::showListType12() { showListType6(); }

// ---- Marks -------------------------------------------------------------------------------

void RoleCardList::showMasterAndSlave() {
    // Can be called again after the record changes, since it sets visibility, place and size
    // afresh. A master and a slave mark of the same team share a spot. A PvE master alone stands
    // at (99, 34) at scale 0.5; if the card is also a PvP slave, the PvE mark moves to (99, 41)
    // and the PvP one to (90, 28), both at 0.4.
    const nlohmann::json& r = *itemDict_;
    const bool pveMaster = ztJsonStringOf(r, "f_pve_master") == "1";
    const bool pveSlave = ztJsonStringOf(r, "f_pve_slave") == "1";
    const bool pvpMaster = ztJsonStringOf(r, "f_pvp_master") == "1";
    const bool pvpSlave = ztJsonStringOf(r, "f_pvp_slave") == "1";
    showNode(pveMasterTag_, pveMaster);
    showNode(pveSlaveTag_, pveSlave);
    showNode(pvpMasterTag_, pvpMaster);
    showNode(pvpSlaveTag_, pvpSlave);
    // In both teams the two marks stand one above the other, smaller.
    const bool both = (pveMaster || pveSlave) && (pvpMaster || pvpSlave);
    const CGPoint pveAt = both ? CGPointMake(99, 41) : CGPointMake(99, 34);
    const CGPoint pvpAt = both ? CGPointMake(90, 28) : CGPointMake(90, 34);
    const float scale = both ? 0.4f : 0.5f;
    for (ZTSprite* tag : {pveMasterTag_, pveSlaveTag_}) {
        if (!tag) continue;
        tag->setPosition(pveAt);
        tag->setScale(scale);
    }
    for (ZTSprite* tag : {pvpMasterTag_, pvpSlaveTag_}) {
        if (!tag) continue;
        tag->setPosition(pvpAt);
        tag->setScale(scale);
    }
}

// At most one of isSelected_, isShowLp_ and isShowUsed_ is true at any time, because turning one
// on here or in the next two setters clears the other two. The lock mark is hidden too, but
// isLocked_ is left alone, so ask the flag and not the mark whether the card is locked.
void RoleCardList::setSelected(bool selected) {
    showNode(checkBoxFull_, selected);
    showNode(checkBoxEmpty_, !selected);
    showNode(lpTag_, false);
    showNode(usedTag_, false);
    showNode(lockTag_, false);
    isSelected_ = selected;
    if (selected) isShowLp_ = isShowUsed_ = false;
}

void RoleCardList::setShowLP(bool shown) {
    isShowLp_ = shown;
    showNode(lpTag_, shown);
    showNode(usedTag_, false);
    showNode(lockTag_, false);
    if (shown) {
        showNode(checkBoxEmpty_, false);
        showNode(checkBoxFull_, false);
        isSelected_ = isShowUsed_ = false;
    } else {
        // Turning the mark off brings back the check box that fits isSelected_. Since turning it
        // on cleared that flag, a row that was selected beforehand comes back with the empty box;
        // the earlier choice is not remembered.
        showNode(checkBoxFull_, isSelected_);
        showNode(checkBoxEmpty_, !isSelected_);
    }
}

void RoleCardList::setShowUsed(bool shown) {
    isShowUsed_ = shown;
    showNode(usedTag_, shown);
    showNode(lockTag_, false);
    showNode(lpTag_, false);
    // Only the dissolve row has this button. A used card cannot be dissolved from its row while
    // the button is hidden.
    showNode(zeroButton_, !shown);
    if (shown) {
        showNode(checkBoxEmpty_, false);
        showNode(checkBoxFull_, false);
        isSelected_ = isShowLp_ = false;
    } else {
        showNode(checkBoxFull_, isSelected_);
        showNode(checkBoxEmpty_, !isSelected_);
    }
}

void RoleCardList::setLocked(bool locked) {
    // Clears the whole mark area whichever way the lock goes. After unlocking no check box comes
    // back by itself; a call such as setSelected(false) shows the empty one again.
    showNode(checkBoxEmpty_, false);
    showNode(checkBoxFull_, false);
    showNode(lpTag_, false);
    showNode(usedTag_, false);
    showNode(lockTag_, locked);
    // The flag follows the mark, so a screen never reads a shown lock as unlocked.
    isLocked_ = locked;
    isSelected_ = false;
    if (locked) isShowLp_ = isShowUsed_ = false;
}

void RoleCardList::setLevelEnough(bool enough) {
    // This setter and setLevelNotEnoughTag both drive the level-up button and the empty box, and
    // neither looks at the other's flag. When a screen calls both, the last call decides whether
    // the button is visible.
    isLevelEnough_ = enough;
    showNode(levelEnoughTag_, enough);
    showNode(levelUpButton_, !enough);
    showNode(checkBoxEmpty_, !enough);
}

void RoleCardList::setLevelNotEnoughTag(bool notEnough) {
    isLevelNotEnough_ = notEnough;
    showNode(levelNotEnoughTag_, notEnough);
    showNode(levelUpButton_, !notEnough);
    showNode(checkBoxEmpty_, !notEnough);
}

void RoleCardList::setNotTogether(bool notTogether) {
    showNode(notTogetherTag_, notTogether);
    isNotTogether_ = notTogether;
    showNode(soulButton_, false);
}

void RoleCardList::setIsFriend(bool isFriend) {
    // After the first call exactly one of the two marks is visible on an assisting-friend row;
    // other kinds have neither.
    showNode(isFriendTag_, isFriend);
    showNode(notIsFriendTag_, !isFriend);
}

void RoleCardList::setShowXianYuan(bool shown) {
    showNode(xianYuanSprite_, shown);
    showNode(xianYuanLabel_, shown);
}

void RoleCardList::setSendEnergy() {
    setShowXianYuan(true);
    if (xianYuanLabel_) xianYuanLabel_->setString("已请教");
}

// ---- Buttons and taps --------------------------------------------------------------------

void RoleCardList::keepButton(const char* callBack, ZTMenu* menu) {
    // Takes the first free slot. There are two, enough for the refuse and accept buttons of a
    // friend request; a third button would still appear on the row, but buttonMenu could not find
    // it.
    for (int i = 0; i < 2; ++i) {
        if (otherButtons_[i]) continue;
        otherButtons_[i] = menu;
        otherButtonNames_[i] = callBack;
        return;
    }
}

ZTMenu* RoleCardList::buttonMenu(const std::string& callBack) const {
    for (int i = 0; i < 2; ++i) {
        if (otherButtons_[i] && otherButtonNames_[i] == callBack) return otherButtons_[i];
    }
    return nullptr;
}

bool RoleCardList::scrollViewShown() const {
    VKScrollView* view = parentLayer_.get();
    return view && view->isVisible();
}

void RoleCardList::report(void (RoleCardListCommander::*callBack)(RoleCardList*)) {
    // A press that arrives after the list was hidden or destroyed is dropped here, so the button
    // methods need no check of their own.
    if (!scrollViewShown()) return;
    // Locking the weak reference keeps the commander alive for the whole call, even if handling it
    // makes its owner let go of it. If the commander is already gone, the cast below yields null
    // and nothing is sent.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<RoleCardListCommander*>(commander.get())) {
        Ref<RoleCardList> self(this);  // the commander may take the row off its list
        (receiver->*callBack)(this);
    }
}

void RoleCardList::zeroButtonClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLZeroClick); }
void RoleCardList::callingButtonClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLCallingClick); }
void RoleCardList::levelUpButtonClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLLevelUpClick); }
void RoleCardList::snsButtonClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLSnsClick); }
void RoleCardList::noFriendClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLNoFriendClick); }
void RoleCardList::yesFriendClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLYesFriendClickClick); }
void RoleCardList::addFriendClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLAddFriendClick); }
void RoleCardList::avengeClick(ZTObject* /*sender*/) { report(&RoleCardListCommander::rCLAvengeClick); }

bool RoleCardList::cellHits(ZTTouch* touch) {
    VKScrollView* view = parentLayer_.get();
    if (!view || !backGround_) return false;
    const CGPoint p = backGround_->convertTouchToNodeSpace(touch);
    const CGSize size = backGround_->contentSize();
    // The bounds are strict: x = 80 still belongs to the card strip and x = 81 to the row. Without
    // the strip, a tap on the card picture would open the card detail and also count as a tap on
    // the row, because the cell does not swallow touches.
    if (!(p.x > kCardStripWidth && p.x < size.width && p.y > 0 && p.y < size.height)) return false;
    // Only the part of the row the scroll view shows.
    return view->windowHolds(touch);
}

void RoleCardList::cellPressed() {
    // The frame is looked up in the shared cache at each press and release, so the list sheet has
    // to stay loaded for as long as rows can be touched, not just while they are built.
    backGround_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(bgNameOn_));
}

void RoleCardList::cellTapped() { report(&RoleCardListCommander::rCLClick); }

void RoleCardList::cellReleased() {
    backGround_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(bgNameOff_));
}
