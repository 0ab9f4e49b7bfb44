/*
 * Builds and runs one list row for an item record: a treasure, formation, skill, skill book or
 * good, full-sized or compact. initWithDict picks the pictures, labels and buttons by showType_,
 * and for the compact list rearranges the parts once they are made. Later the setters switch the
 * check box, the button and the level mark. Taps on the row, and the button of books and goods, go
 * through report to the commander, provided that the scroll view given to setParentLayer is
 * visible. The record is held by shared pointer, but the texts are written once, while the row is
 * built.
 */
#include "game/cards/ItemCardList.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/gl/ZTTouch.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/CardRecord.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"

namespace {

constexpr ztColor3B kItemNameColour{233, 213, 197};
constexpr ztColor3B kShelfLifeColour{232, 216, 189};
constexpr ztColor3B kCountDownColour{239, 180, 74};
constexpr ztColor3B kBlack{0, 0, 0};

// The row's plain text: bold, left-aligned in a box of the width and 30 high, vertically centred.
ui::TextStyle plain(float size, float width, ztColor3B colour = kBlack) {
    return {
        .font = "Helvetica-Bold", .size = size, .colour = colour, .box = {width, 30}, .align = kZTTextAlignmentLeft};
}

// A hidden sprite.
ZTSprite* addHidden(ZTNode* row, const char* frame, CGPoint at) {
    ZTSprite* sprite = ui::addSprite(row, frame, at);
    sprite->setVisible(false);
    return sprite;
}

// Null is accepted, because a row has only the parts of its kind: a skill book, for one, has no
// level, intro or equip label.
void show(ZTNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

void move(ZTNode* node, CGPoint to) {
    if (node) node->setPosition(to);
}

}  // namespace

// ---- Texts -------------------------------------------------------------------------------

std::string ItemCardList::levelTextOf(const nlohmann::json& record, int showType) {
    // Goods show their count in place of a level. For the rest, level 3 reads 3 / 5 when the
    // record's maximum is 0 and 3 / 10 when it is 10.
    if (showType == kGoods) return fmt::format("{}", ztJsonIntOf(record, "f_count"));
    // Treasures and formations have no maximum in their records: they all end at 5.
    return fmt::format("{} / {}", ztJsonStringOf(record, "f_level"), std::max(ztJsonIntOf(record, "f_max_level"), 5));
}

std::string ItemCardList::equipTextOf(const nlohmann::json& record, int showType) {
    const std::string star = ztJsonStringOf(record, "f_card_star");
    const std::string level = ztJsonStringOf(record, "f_player_card_level");
    const std::string name = ztJsonStringOf(record, "f_card_name");
    if (showType == kSkill) return fmt::format("由{}★Lv{}{}领悟", star, level, name);
    return fmt::format("装备于{}★Lv{}{}", star, level, name);
}

std::string ItemCardList::oddsTextOf(const nlohmann::json& record, int showType, const nlohmann::json& strengthened) {
    const float odds = cardrecord::floatOf(record, "f_get_odds");
    // The odds are held in tenths of a percent: 250 becomes 25.00％.
    double percent = odds * 0.1;
    if (showType == kTreasure || showType == kFormation) {
        // A material's share of the item's own upgrade odds; an item without
        // upgrade odds gives nothing rather than an endless figure.
        const float divisor = cardrecord::floatOf(strengthened, "f_upgrade_odds");
        // Odds of 250 against upgrade odds of 1000 give 25.00％. Nothing caps the result, so 1500
        // against 1000 reads 150.00％.
        percent = divisor == 0 ? 0 : odds / divisor * 100;
    }
    return fmt::format("{:.2f}％", percent);
}

// ---- Building ----------------------------------------------------------------------------

ItemCardList* ItemCardList::itemWithDict(CardRecordRef record, int listType, int showType, ZTObject* commander) {
    return ztCreate<ItemCardList>(ZT_INIT(initWithDict, std::move(record), listType, showType, commander));
}

ItemCardList* ItemCardList::itemWithDict(const nlohmann::json& record, int listType, int showType,
                                         ZTObject* commander) {
    // The record is copied here, so later changes to the caller's object do not reach the row; the
    // overload above keeps the caller's pointer and shares its record.
    return itemWithDict(std::make_shared<nlohmann::json>(record), listType, showType, commander);
}

ItemCardList::~ItemCardList() = default;

bool ItemCardList::initWithDict(CardRecordRef record, int listType, int showType, ZTObject* commander) {
    if (!TapCell::init()) return false;
    parentCommander_ = commander;
    // A null record becomes an empty object, so the methods below can read *itemDict_ without a
    // check.
    itemDict_ = record ? std::move(record) : std::make_shared<nlohmann::json>(nlohmann::json::object());
    listType_ = listType;
    showType_ = showType;

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    // The list sheet is known by one of its own frames (the job icons, which
    // would do too, live in the card-frame sheet).
    if (!frames->checkSpriteFrameByName("SelectCardItemCheckBoxEmpty")) {
        frames->addSpriteFramesWithFile("List_Sheet.plist");
    }

    const bool compact = listType_ == kCompact;
    bgNameOff_ = compact ? "miniList" : "ItemListBG";
    // The pressed picture is found by name, so each background frame needs a partner with On at
    // its end, such as miniListOn.
    bgNameOn_ = bgNameOff_ + "On";
    backGround_ = ui::addSprite(this, bgNameOff_, CGPointZero);

    loadCard();

    listInfo_ = ui::addSprite(this, showType_ == kGoods ? "PackageInfo" : "ItemListInfo", CGPointMake(-57, -8));
    listIntro_ = ui::addSprite(this, "ItemListIntro", CGPointMake(76, 25.5f));

    // A skill book gets its name alone. Either branch may hide listIntro_ through its pointer, so
    // that sprite must be made before them.
    if (showType_ == kSkillBook) {
        showListInfo2();
    } else {
        showListInfo();
    }

    // The marks and the button all start hidden and must exist before the switch below, whose
    // methods use them without a null check.
    checkBoxEmpty_ = addHidden(this, "SelectCardItemCheckBoxEmpty", CGPointMake(115, -15));
    checkBoxFull_ = addHidden(this, "SelectCardItemCheckBoxFull", CGPointMake(115, -15));
    levelEnoughTag_ = addHidden(this, "ItemStatusLevelIsEnough", CGPointMake(114, -5));
    levelEnoughTag_->setScale(0.9f);
    useButton_ = ui::menuOf(ui::addButton(this, {"ButtonUseOff", "ButtonUseOn"}, CGPointMake(108, -13), this,
                                          ZT_SELECTOR(ItemCardList, iCLBClick)));
    useButton_->setVisible(false);

    switch (showType_) {
        case kTreasure:
            showListType0();
            break;
        case kFormation:
            showListType1();
            break;
        case kSkill:
            showListType2();
            break;
        case kSkillBook:
            showListType4();
            break;
        case kGoods:
            showListType5();
            break;
        default:
            break;
    }
    // Comes after the parts are made, because it moves and hides those it finds.
    if (compact) showMiniCardInfo();

    maskGround_ = ui::addSprite(this, compact ? "miniListMask" : "ItemListMask", CGPointZero, 10);
    Helper::sharedHelper()->setCS(maskGround_->contentSize(), this);
    return true;
}

void ItemCardList::loadCard() {
    switch (showType_) {
        case kTreasure:
        case kFormation:
        case kSkill:
            thisCard_ = MiniCard::loadCardWithDict(itemDict_);
            break;
        case kSkillBook:
            thisCard_ = MiniCard::loadItemWithDict(*itemDict_);
            break;
        case kGoods:
            thisCard_ = MiniCard::loadItemWithName(ztJsonStringOf(*itemDict_, "f_img"));
            break;
        default:
            return;  // no icon for a kind the lists do not have
    }
    thisCard_->setPosition(CGPointMake(-104.8f, -0.2f));
    // A tap on a treasure, formation or skill opens its detail pop-up (the
    // goods' icon, a bare frame, never takes a touch).
    if (showType_ != kSkillBook) thisCard_->setOtherCardTrigger(KWUC::sharedKWUC()->rootLayer());
    addChild(thisCard_);
}

void ItemCardList::addName() {
    nameLabel_ = ui::makeLabel(
        ztJsonStringOf(*itemDict_, "f_name"),
        {.font = ui::kGameFont, .size = 12, .colour = kItemNameColour, .box = {110, 30}, .align = kZTTextAlignmentLeft});
    nameLabel_->setPosition(CGPointMake(-16, 25.5f));
    // No line here places the outline, so the label gets its position before createStroke is given
    // it. The outline is added first to lie behind the text.
    nameStroke_ = Helper::sharedHelper()->createStroke(nameLabel_, 1, kBlack);
    if (nameStroke_) addChild(nameStroke_);
    addChild(nameLabel_);
}

void ItemCardList::showListInfo() {
    const nlohmann::json& r = *itemDict_;
    addName();
    equipInLabel_ = ui::addLabel(this, equipTextOf(r, showType_), plain(8, 150, kItemNameColour), CGPointMake(94, 25.8f));
    levelLabel_ = ui::addLabel(this, levelTextOf(r, showType_), plain(10, 100), CGPointMake(12, 1));
    introLabel_ = ZTLabelTTF::labelWithString(ztJsonStringOf(r, "f_intro"), "Helvetica-Bold", 10, CGSizeMake(122, 30),
                                              kZTTextAlignmentLeft, kZTVerticalTextAlignmentTop);
    introLabel_->setColor(kBlack);
    introLabel_->setPosition(CGPointMake(23, -27));
    addChild(introLabel_);
    // No card carries it.
    if (ztJsonIntOf(r, "f_system_card_id") < 1) {
        listIntro_->setVisible(false);
        equipInLabel_->setVisible(false);
    }
}

void ItemCardList::showListInfo2() {
    addName();
    listIntro_->setVisible(false);
}

void ItemCardList::showListType0() {
    checkBoxEmpty_->setVisible(false);
    levelEnoughTag_->setVisible(false);
    // The row starts in its browsing state, with the button and no check box; setSelected or
    // setLevelEnough(false) brings the box up.
    useButton_->setVisible(true);
}

void ItemCardList::showListType1() { showListType0(); }

void ItemCardList::showListType2() {
    checkBoxEmpty_->setVisible(false);
    useButton_->setVisible(true);
}

void ItemCardList::showListType4() { showListType2(); }

void ItemCardList::showListType5() {
    const nlohmann::json& r = *itemDict_;
    checkBoxEmpty_->setVisible(false);
    levelEnoughTag_->setVisible(false);
    // Only the text 1 shows the button; goods with another use type can still be tapped as a row.
    useButton_->setVisible(ztJsonStringOf(r, "f_use_type") == "1");
    if (ztJsonIntOf(r, "f_fish_id") <= 0) return;
    // Perishable goods count their shelf life down; the screen hears of the end by the good's id.
    ZTLabelTTF* title = ui::makeLabel("保鲜期:", {.font = ui::kGameFont,
                                                  .size = 9,
                                                  .colour = kShelfLifeColour,
                                                  .box = {150, 30},
                                                  .align = kZTTextAlignmentLeft});
    title->setPosition(CGPointMake(116, 24.5f));
    if (ZTRenderTexture* stroke = Helper::sharedHelper()->createStrokeNoAlpha(title, 1, kBlack)) addChild(stroke);
    addChild(title);
    const int rest = ztJsonIntOf(r, "f_rest_time");
    // A rest time below 1, such as 0, starts the countdown from kDefaultShelfLife instead; a rest
    // of 600 starts from 600.
    shelfLife_ = RollNumber::countDowner(rest < 1 ? kDefaultShelfLife : rest, ztJsonStringOf(r, "f_fish_id"), 100,
                                         ui::kGameFont, 9, kCountDownColour, true);
    shelfLife_->setPosition(CGPointMake(123, 24));
    shelfLife_->setParentCommander(parentCommander_.get());
    addChild(shelfLife_);
}

void ItemCardList::showMiniCardInfo() {
    const nlohmann::json& r = *itemDict_;
    // The row was built at full size; here its spare parts are hidden and the rest moved. The name
    // and its outline are separate children and have to get the same point.
    show(listInfo_, false);
    show(levelLabel_, false);
    show(introLabel_, false);
    move(nameLabel_, CGPointMake(-16, 16));
    move(nameStroke_, CGPointMake(-16, 16));
    move(thisCard_, CGPointMake(-99.4f, 0.4f));
    move(listIntro_, CGPointMake(76, 16));
    move(equipInLabel_, CGPointMake(94, 16));
    move(checkBoxEmpty_, CGPointMake(102, -11));
    move(checkBoxFull_, CGPointMake(102, -11));
    ui::addSprite(this, "miniListPart2", CGPointMake(-20, -14));
    // A book has a fixed 1 here; the others show their level out of 5, so level 3 reads 3/5.
    miniLevelLabel_ =
        ui::addLabel(this, showType_ == kSkillBook ? std::string("1") : fmt::format("{}/5", ztJsonStringOf(r, "f_level")),
                     plain(10, 50), CGPointMake(-12, -14.5f));
    KWUC* kwuc = KWUC::sharedKWUC();
    // The item being strengthened has to be in its KWUC cache before compact rows are built, since
    // the odds are worked out here and the row's setters do not renew them. Formations use a cache
    // of their own.
    const nlohmann::json& strengthened =
        showType_ == kFormation ? kwuc->cacheLearnZhenfaDict() : kwuc->cacheStrengthenDict();
    oddsLabel_ = ui::addLabel(this, oddsTextOf(r, showType_, strengthened), plain(10, 80), CGPointMake(72, -14.5f));
}

// ---- Marks -------------------------------------------------------------------------------

void ItemCardList::setSelected(bool selected) {
    // One of the two boxes is switched on whatever was shown before, so this also brings up a box
    // on a row that had none.
    show(checkBoxFull_, selected);
    show(checkBoxEmpty_, !selected);
    isSelected_ = selected;
}

// Only the button changes: the level mark and isLevelEnough_ stay, so on a row with that mark,
// true would show both.
void ItemCardList::setShowButton(bool shown) { show(useButton_, shown); }

void ItemCardList::setLevelEnough(bool enough) {
    isLevelEnough_ = enough;
    show(levelEnoughTag_, enough);
    if (enough) {
        show(checkBoxEmpty_, false);
        show(useButton_, false);
    } else {
        // Clearing the mark brings back the empty box but not the button, which needs
        // setShowButton(true). The full box is left alone in both cases.
        show(checkBoxEmpty_, true);
    }
}

// ---- Buttons and taps --------------------------------------------------------------------

void ItemCardList::setParentLayer(VKScrollView* layer) { parentLayer_ = layer; }

bool ItemCardList::scrollViewShown() const {
    // A row without a scroll view counts as not shown, so it reports nothing until setParentLayer
    // has been given one.
    VKScrollView* view = parentLayer_.get();
    return view && view->isVisible();
}

void ItemCardList::report(void (ItemCardListCommander::*callBack)(ItemCardList*)) {
    if (!scrollViewShown()) return;
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<ItemCardListCommander*>(commander.get())) {
        Ref<ItemCardList> self(this);  // the commander may take the row off its list
        (receiver->*callBack)(this);
    }
}

void ItemCardList::iCLBClick(ZTObject* /*sender*/) {
    // Using a book or a good is left to the commander, and is reported only if the scroll view is
    // visible; the other kinds open their pop-up from here without that test.
    if (showType_ == kSkillBook || showType_ == kGoods) {
        report(&ItemCardListCommander::iCLBClick);
        return;
    }
    // Treasures, formations and skills: the item's own detail pop-up.
    if (thisCard_) thisCard_->showOtherCard();
    ScreenServices::shared().checkTutorial();  // tutorial: the item's detail is open
}

bool ItemCardList::cellHits(ZTTouch* touch) {
    VKScrollView* view = parentLayer_.get();
    if (!view) return false;
    const CGPoint p = backGround_->convertTouchToNodeSpace(touch);
    const CGSize size = backGround_->contentSize();
    // The strip at the left, up to kIconStripWidth, is left to the icon and its own taps. Points
    // exactly on an edge do not count as hits.
    if (!(p.x > kIconStripWidth && p.x < size.width && p.y > 0 && p.y < size.height)) return false;
    // Only the part of the row the scroll view shows.
    return view->windowHolds(touch);
}

void ItemCardList::cellPressed() {
    backGround_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(bgNameOn_));
}

void ItemCardList::cellTapped() { report(&ItemCardListCommander::iCLClick); }

void ItemCardList::cellReleased() {
    backGround_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(bgNameOff_));
}
