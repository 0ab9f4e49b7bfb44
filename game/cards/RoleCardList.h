#pragma once
// RoleCardList: one row of a scrolling card or player list. The barracks, the
// card picker, the sale, dissolve and soul pages, the assisting-friend picker,
// the friend, request, search and enemy lists all build their rows with it.
// The row kind the screen passes chooses the background and mask frames, the
// card view (a SmallCard or an icon-size MiniCard, left of the row), what the
// row shows, the marks it can carry and its button. The row never talks to
// the server: it reports taps and button presses to the screen that built it
// (its commander, through RoleCardListCommander), and the screen sets its
// marks through the setters below.
//
// Positions are in points from the row's origin, the centre of its
// background. The row's content size is its mask's size.
//
// Taps: the row is a tappable cell at priority 0 that never swallows, so the
// scroll view under it still drags. A touch presses the row (pressed
// background) only right of the card view (x > 80 in the background's own
// coordinates), inside the background and inside the scroll view's visible
// rectangle; a press that ends as a tap while the scroll view is visible
// reports rCLClick. The buttons report only while the scroll view is visible.
//
// The record (itemDict) is shared with the card view: the card detail pop-up
// writes "f_lock" into the same object, so a commander told of a lock change
// reads the new value through the row.
//
// The scroll view and the commander are held weakly: the screen owns both and
// the rows live inside its scroll view; a commander that is gone, or that does
// not implement RoleCardListCommander, simply gets nothing.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "game/cards/CardView.h"
#include "game/foundation/ui/TapCell.h"

class MiniCard;
class RoleCardList;
class SmallCard;
class VKScrollView;
class ZTLabelTTF;
class ZTMenu;
class ZTSprite;

// What a screen implements to hear of its rows. Every member is optional: a
// screen overrides the ones its rows' kind sends.
class RoleCardListCommander {
public:
    virtual void rCLClick(RoleCardList* /*row*/) {}                // a tap on the row itself
    virtual void rCLLevelUpClick(RoleCardList* /*row*/) {}         // kind 2
    virtual void rCLZeroClick(RoleCardList* /*row*/) {}            // kind 3
    virtual void rCLCallingClick(RoleCardList* /*row*/) {}         // kind 4
    virtual void rCLSnsClick(RoleCardList* /*row*/) {}             // kind 8
    virtual void rCLNoFriendClick(RoleCardList* /*row*/) {}        // kind 9, refuse
    virtual void rCLYesFriendClickClick(RoleCardList* /*row*/) {}  // kind 9, accept
    virtual void rCLAddFriendClick(RoleCardList* /*row*/) {}       // kind 10
    virtual void rCLAvengeClick(RoleCardList* /*row*/) {}          // kind 11

protected:
    ~RoleCardListCommander() = default;
};

class RoleCardList : public TapCell {
    ZT_CLASS(RoleCardList)

public:
    // Row kinds (0 and 6 are not used).
    static constexpr int kPicker = 1;         // card picker: check boxes
    static constexpr int kBarracks = 2;       // barracks: level-up button
    static constexpr int kDissolve = 3;       // dissolve page: essence to gain, dissolve button
    static constexpr int kSoul = 4;           // soul page: fragments, summon button
    static constexpr int kAssisting = 5;      // assisting-friend picker: friend marks, reward text
    static constexpr int kSale = 7;           // sale page: level, strength, sale price
    static constexpr int kFriend = 8;         // friend list: energy status, sns button
    static constexpr int kFriendRequest = 9;  // friend requests: refuse and accept buttons
    static constexpr int kSearch = 10;        // search results: add button (not on the player's own row)
    static constexpr int kEnemy = 11;         // enemy list: "%@击败你", avenge button
    static constexpr int kExperience = 12;    // card picker of scene 5: experience value

    // Where the row stops counting a touch as its own: the card view's strip.
    static constexpr float kCardStripWidth = 80;

    // A new row, autoreleased: the record (kept, shared with the card view),
    // the kind, the scroll view it lives in and the screen that hears of it.
    static RoleCardList* itemWithDict(CardRecordRef record, int type, VKScrollView* layer, ZTObject* commander);
    static RoleCardList* itemWithDict(const nlohmann::json& record, int type, VKScrollView* layer, ZTObject* commander);
    virtual bool initWithDict(CardRecordRef record, int type, VKScrollView* layer, ZTObject* commander);

    // Mark setters; a mark the kind does not have is absent and setting it
    // changes only the flags.
    void setSelected(bool selected);
    void setShowLP(bool shown);
    void setShowUsed(bool shown);
    void setAlertUsed(bool alert) { isAlertUsed_ = alert; }
    void setLocked(bool locked);
    void setLevelEnough(bool enough);
    void setLevelNotEnoughTag(bool notEnough);
    void setNotTogether(bool notTogether);
    void setIsFriend(bool isFriend);
    void setShowXianYuan(bool shown);
    void setSendEnergy();
    // The four team marks from the record's "f_pve_master" ... "f_pvp_slave".
    void showMasterAndSlave();

    bool isSelected() const { return isSelected_; }
    bool isShowLp() const { return isShowLp_; }
    bool isShowUsed() const { return isShowUsed_; }
    bool isAlertUsed() const { return isAlertUsed_; }
    bool isLocked() const { return isLocked_; }
    bool isLevelEnough() const { return isLevelEnough_; }
    bool isLevelNotEnough() const { return isLevelNotEnough_; }
    bool isNotTogether() const { return isNotTogether_; }
    const CardRecordRef& itemDict() const { return itemDict_; }

    int funType() const { return funType_; }
    // A tap is in progress on the row.
    bool checkBoxOn() const { return isPressed(); }
    const std::string& bgNameOff() const { return bgNameOff_; }
    const std::string& bgNameOn() const { return bgNameOn_; }

    // Hit points and attack of a card record: base + level x ratio a x ratio b,
    // in single precision, cut toward zero.
    static int hitPointsOf(const nlohmann::json& record);
    static int attackOf(const nlohmann::json& record);
    // The sale price (kind 7) and the experience value (kind 12) of a card
    // for a player of the camp, with the note shown beside it ("" for none).
    struct Worth {
        int value = 0;
        std::string note;
    };
    static Worth salePriceOf(const nlohmann::json& record, int userCamp);
    static Worth experienceOf(const nlohmann::json& record, int userCamp);

    // The parts (null where the kind has none); children of the row.
    ZTSprite* backGround() const { return backGround_; }
    ZTSprite* maskGround() const { return maskGround_; }
    SmallCard* cardIcon() const { return cardIcon_; }
    MiniCard* miniCardIcon() const { return miniCardIcon_; }
    ZTSprite* checkBoxEmpty() const { return checkBoxEmpty_; }
    ZTSprite* checkBoxFull() const { return checkBoxFull_; }
    ZTSprite* jobTag() const { return jobTag_; }
    ZTSprite* campTag() const { return campTag_; }
    ZTSprite* lpTag() const { return lpTag_; }
    ZTSprite* usedTag() const { return usedTag_; }
    ZTSprite* lockTag() const { return lockTag_; }
    ZTSprite* pveMasterTag() const { return pveMasterTag_; }
    ZTSprite* pveSlaveTag() const { return pveSlaveTag_; }
    ZTSprite* pvpMasterTag() const { return pvpMasterTag_; }
    ZTSprite* pvpSlaveTag() const { return pvpSlaveTag_; }
    ZTSprite* levelEnoughTag() const { return levelEnoughTag_; }
    ZTSprite* levelNotEnoughTag() const { return levelNotEnoughTag_; }
    ZTSprite* notTogetherTag() const { return notTogetherTag_; }
    ZTSprite* isFriendTag() const { return isFriendTag_; }
    ZTSprite* notIsFriendTag() const { return notIsFriendTag_; }
    ZTSprite* xianYuanSprite() const { return xianYuanSprite_; }
    ZTMenu* levelUpButton() const { return levelUpButton_; }
    ZTMenu* zeroButton() const { return zeroButton_; }
    ZTMenu* soulButton() const { return soulButton_; }
    // The menu of the kind's other buttons (sns, refuse, accept, add, avenge), by call-back name.
    ZTMenu* buttonMenu(const std::string& callBack) const;
    ZTLabelTTF* nameLabel() const { return nameLabel_; }
    ZTLabelTTF* levelLabel() const { return levelLabel_; }
    ZTLabelTTF* zhenfaLabel() const { return zhenfaLabel_; }
    ZTLabelTTF* skillLabel() const { return skillLabel_; }
    ZTLabelTTF* weaponLabel() const { return weaponLabel_; }
    ZTLabelTTF* hpLabel() const { return hpLabel_; }
    ZTLabelTTF* apLabel() const { return apLabel_; }
    ZTLabelTTF* lpLabel() const { return lpLabel_; }
    ZTLabelTTF* xianYuanLabel() const { return xianYuanLabel_; }

    // The button actions (they report only while the scroll view is visible).
    void zeroButtonClick(ZTObject* sender);
    void callingButtonClick(ZTObject* sender);
    void levelUpButtonClick(ZTObject* sender);
    void snsButtonClick(ZTObject* sender);
    void noFriendClick(ZTObject* sender);
    void yesFriendClick(ZTObject* sender);
    void addFriendClick(ZTObject* sender);
    void avengeClick(ZTObject* sender);

protected:
    ~RoleCardList() override;
    bool cellHits(ZTTouch* touch) override;
    void cellPressed() override;
    void cellTapped() override;
    void cellReleased() override;

private:
    // The parts common to the card kinds (1, 2) and to the player kinds (5, 8 to 11).
    void createMoreInfo();
    void createFriendInfo();
    // Each kind's own content.
    void showListType1();
    void showListType2();
    void showListType3();
    void showListType4();
    void showListType5();
    void showListType6();  // kind 7, the sale page
    void showListType8();
    void showListType9();
    void showListType10();
    void showListType11();
    void showListType12();
    // Keeps a button menu of the kinds 8 to 11, to be found again by its call-back's name.
    void keepButton(const char* callBack, ZTMenu* menu);
    // The scroll view is set and shown.
    bool scrollViewShown() const;
    // Sends the call-back to a commander that implements RoleCardListCommander,
    // while the scroll view is shown.
    void report(void (RoleCardListCommander::*callBack)(RoleCardList*));

    ZTWeak<VKScrollView> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    // Children of the row: live as long as the row.
    ZTSprite* backGround_ = nullptr;
    ZTSprite* maskGround_ = nullptr;
    SmallCard* cardIcon_ = nullptr;
    MiniCard* miniCardIcon_ = nullptr;
    ZTSprite* checkBoxEmpty_ = nullptr;
    ZTSprite* checkBoxFull_ = nullptr;
    ZTSprite* jobTag_ = nullptr;
    ZTSprite* campTag_ = nullptr;
    ZTSprite* lpTag_ = nullptr;
    ZTSprite* usedTag_ = nullptr;
    ZTSprite* lockTag_ = nullptr;
    ZTSprite* pveMasterTag_ = nullptr;
    ZTSprite* pveSlaveTag_ = nullptr;
    ZTSprite* pvpMasterTag_ = nullptr;
    ZTSprite* pvpSlaveTag_ = nullptr;
    ZTSprite* levelEnoughTag_ = nullptr;
    ZTSprite* levelNotEnoughTag_ = nullptr;
    ZTSprite* notTogetherTag_ = nullptr;
    ZTSprite* isFriendTag_ = nullptr;
    ZTSprite* notIsFriendTag_ = nullptr;
    ZTSprite* xianYuanSprite_ = nullptr;
    ZTMenu* levelUpButton_ = nullptr;
    ZTMenu* zeroButton_ = nullptr;
    ZTMenu* soulButton_ = nullptr;
    ZTMenu* otherButtons_[2] = {nullptr, nullptr};
    std::string otherButtonNames_[2];
    ZTLabelTTF* nameLabel_ = nullptr;
    ZTLabelTTF* levelLabel_ = nullptr;
    ZTLabelTTF* zhenfaLabel_ = nullptr;
    ZTLabelTTF* skillLabel_ = nullptr;
    ZTLabelTTF* weaponLabel_ = nullptr;
    ZTLabelTTF* hpLabel_ = nullptr;
    ZTLabelTTF* apLabel_ = nullptr;
    ZTLabelTTF* lpLabel_ = nullptr;
    ZTLabelTTF* xianYuanLabel_ = nullptr;

    int funType_ = 0;
    std::string bgNameOff_;
    std::string bgNameOn_;
    bool isSelected_ = false;
    bool isShowLp_ = false;
    bool isShowUsed_ = false;
    bool isAlertUsed_ = false;
    bool isLocked_ = false;
    bool isLevelEnough_ = false;
    bool isLevelNotEnough_ = false;
    bool isNotTogether_ = false;
    CardRecordRef itemDict_;
};
