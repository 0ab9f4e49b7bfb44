#pragma once
// ItemCardList: one row of a list of treasures, formations, skills, skill
// books or goods. The item picker and the bag pages build one row per record
// of a page. The row shows the item's icon (a MiniCard, left), its name,
// level, description and the card that carries it, and can show a check box,
// a level-at-maximum mark and a use button.
//
// Two numbers chosen at construction decide its look: the list type (kFull or
// kCompact) and the show type (what kind of item it is: kTreasure ... kGoods).
// The row never talks to the server: it reports a tap on its body and a press
// of its use button to the screen that built it (its commander, through
// ItemCardListCommander), and the screen sets its marks through the setters.
// The use button of a treasure, formation or skill row opens the item detail
// pop-up itself, through the icon.
//
// Positions are in points from the row's origin, the centre of its plate.
// The row's content size is its mask's size.
//
// Taps: the row is a tappable cell at priority 0 that never swallows, so the
// scroll view under it still drags. A touch presses the row (pressed plate)
// only right of the icon (x > 80 in the plate's own coordinates), inside the
// plate and inside the scroll view's visible rectangle; a press that ends as
// a tap while the scroll view is set and visible reports iCLClick. The use
// button of skill books and goods reports only while the scroll view is set
// and visible. Without setParentLayer the row reports nothing.
//
// The record (itemDict) is shared with the screen and with the icon, not copied.
//
// The scroll view and the commander are held weakly: the screen owns both and
// the rows live inside its scroll view; a commander that is gone, or that does
// not implement ItemCardListCommander, simply gets nothing. The goods'
// shelf-life countdown tells the commander (RollNumberTimeUp::doTimeUp, with
// the record's "f_fish_id") when it runs out.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "game/cards/CardView.h"
#include "game/foundation/ui/TapCell.h"

class ItemCardList;
class MiniCard;
class RollNumber;
class VKScrollView;
class ZTLabelTTF;
class ZTMenu;
class ZTRenderTexture;
class ZTSprite;

// What a screen implements to hear of its rows. Both members are optional.
class ItemCardListCommander {
public:
    virtual void iCLClick(ItemCardList* /*row*/) {}   // a tap on the row's body
    virtual void iCLBClick(ItemCardList* /*row*/) {}  // the use button of a skill-book or goods row

protected:
    ~ItemCardListCommander() = default;
};

class ItemCardList : public TapCell {
    ZT_CLASS(ItemCardList)

public:
    // List types.
    static constexpr int kFull = 0;
    static constexpr int kCompact = 1;
    // Show types (3 is not used).
    static constexpr int kTreasure = 0;
    static constexpr int kFormation = 1;
    static constexpr int kSkill = 2;
    static constexpr int kSkillBook = 4;
    static constexpr int kGoods = 5;

    // Where the row stops counting a touch as its own: the icon's strip.
    static constexpr float kIconStripWidth = 80;
    // The shelf life counted down when a perishable good's record has none left.
    static constexpr int kDefaultShelfLife = 604800;

    // A new row, autoreleased: the record (kept, shared), the list type, the
    // show type and the screen that hears of it (held weakly).
    static ItemCardList* itemWithDict(CardRecordRef record, int listType, int showType, ZTObject* commander);
    static ItemCardList* itemWithDict(const nlohmann::json& record, int listType, int showType, ZTObject* commander);
    virtual bool initWithDict(CardRecordRef record, int listType, int showType, ZTObject* commander);

    // The scroll view the row sits in (held weakly); it gates every report.
    void setParentLayer(VKScrollView* layer);

    // Marks.
    void setSelected(bool selected);
    void setAlertUsed(bool alert) { isAlertUsed_ = alert; }
    void setShowButton(bool shown);
    void setLevelEnough(bool enough);

    bool isSelected() const { return isSelected_; }
    bool isAlertUsed() const { return isAlertUsed_; }
    bool isLevelEnough() const { return isLevelEnough_; }
    const CardRecordRef& itemDict() const { return itemDict_; }

    int listType() const { return listType_; }
    int showType() const { return showType_; }
    // A tap is in progress on the row.
    bool checkBoxOn() const { return isPressed(); }
    const std::string& bgNameOff() const { return bgNameOff_; }
    const std::string& bgNameOn() const { return bgNameOn_; }

    // The texts the row shows for a record.
    // Level: "3 / 5", the maximum at least 5 (goods: the count).
    static std::string levelTextOf(const nlohmann::json& record, int showType);
    // The card that carries the item: "装备于4★Lv12X" (skills: "由4★Lv12X领悟").
    static std::string equipTextOf(const nlohmann::json& record, int showType);
    // A compact row's odds in percent, with two decimals and "％". Treasures
    // and formations divide "f_get_odds" by the "f_upgrade_odds" of the item
    // being strengthened or studied (a divisor of 0 gives 0); others take a tenth.
    static std::string oddsTextOf(const nlohmann::json& record, int showType, const nlohmann::json& strengthened);

    // The parts (null where the row has none); children of the row.
    ZTSprite* backGround() const { return backGround_; }
    ZTSprite* maskGround() const { return maskGround_; }
    ZTSprite* listInfo() const { return listInfo_; }
    ZTSprite* listIntro() const { return listIntro_; }
    MiniCard* thisCard() const { return thisCard_; }
    ZTSprite* checkBoxEmpty() const { return checkBoxEmpty_; }
    ZTSprite* checkBoxFull() const { return checkBoxFull_; }
    ZTSprite* levelEnoughTag() const { return levelEnoughTag_; }
    ZTMenu* useButton() const { return useButton_; }
    ZTLabelTTF* nameLabel() const { return nameLabel_; }
    ZTRenderTexture* nameStroke() const { return nameStroke_; }
    ZTLabelTTF* equipInLabel() const { return equipInLabel_; }
    ZTLabelTTF* levelLabel() const { return levelLabel_; }
    ZTLabelTTF* introLabel() const { return introLabel_; }
    // The compact row's level and odds texts.
    ZTLabelTTF* miniLevelLabel() const { return miniLevelLabel_; }
    ZTLabelTTF* oddsLabel() const { return oddsLabel_; }
    // The goods' shelf-life countdown (perishable goods only).
    RollNumber* shelfLife() const { return shelfLife_; }

    // The use button's action.
    void iCLBClick(ZTObject* sender);

protected:
    ~ItemCardList() override;
    bool cellHits(ZTTouch* touch) override;
    void cellPressed() override;
    void cellTapped() override;
    void cellReleased() override;

private:
    void loadCard();
    void showListInfo();
    void showListInfo2();
    void addName();
    // The show types' own settings.
    void showListType0();
    void showListType1();
    void showListType2();
    void showListType4();
    void showListType5();
    void showMiniCardInfo();
    // The scroll view is set and shown.
    bool scrollViewShown() const;
    // Sends the call-back to a commander that implements ItemCardListCommander,
    // while the scroll view is shown.
    void report(void (ItemCardListCommander::*callBack)(ItemCardList*));

    ZTWeak<VKScrollView> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    // Children of the row: live as long as the row.
    ZTSprite* backGround_ = nullptr;
    ZTSprite* maskGround_ = nullptr;
    ZTSprite* listInfo_ = nullptr;
    ZTSprite* listIntro_ = nullptr;
    MiniCard* thisCard_ = nullptr;
    ZTSprite* checkBoxEmpty_ = nullptr;
    ZTSprite* checkBoxFull_ = nullptr;
    ZTSprite* levelEnoughTag_ = nullptr;
    ZTMenu* useButton_ = nullptr;
    ZTLabelTTF* nameLabel_ = nullptr;
    ZTRenderTexture* nameStroke_ = nullptr;
    ZTLabelTTF* equipInLabel_ = nullptr;
    ZTLabelTTF* levelLabel_ = nullptr;
    ZTLabelTTF* introLabel_ = nullptr;
    ZTLabelTTF* miniLevelLabel_ = nullptr;
    ZTLabelTTF* oddsLabel_ = nullptr;
    RollNumber* shelfLife_ = nullptr;

    int listType_ = kFull;
    int showType_ = kTreasure;
    std::string bgNameOff_;
    std::string bgNameOn_;
    bool isSelected_ = false;
    bool isAlertUsed_ = false;
    bool isLevelEnough_ = false;
    CardRecordRef itemDict_;
};
