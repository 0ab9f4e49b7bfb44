#pragma once
// RewardItem: one row of the task list (kind 0) and of the salary exchange
// (kind 1), drawn centred on its own origin over the "ItemListBG" background,
// with the "ItemListMask" over everything; its content size is the mask's.
//
// Exchange row: the reward's name, its icon (a card when "f_img_type" is 1,
// else an item frame), the price, "count / limit", and either the exchange
// button (while "f_count" is below "f_limit") or, once the limit is reached,
// a countdown of "f_time" seconds that only shows the time (nothing is asked
// when it ends). Task row: the condition, the award's icon (a card when
// "f_award_type" is 2), the task's name, "cur / need" and its state badge.
//
// Touches: a cell at priority 0 that never swallows. A touch presses the row
// only right of its icon (x above 80 in the background) and inside the shown
// window of the scroll view; a tap tells the commander prizeClick. The
// exchange button tells it exchangeClick. Each call goes only to a commander
// that implements it; the commander is held weakly, the scroll view is not
// retained (the row lives in it).
//
// The task list and the salary exchange lay their rows out alike (layOutRows:
// 86 points a row from the top of the content, each sliding in from the
// right 0.07 s after the one above) and roll a claimed award into the top bar
// alike (rollAward). Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/ui/TapCell.h"

class RewardItem;
class RollNumber;
class VKScrollView;
class ZTMenuItemImage;
class ZTNode;
class ZTSprite;

// A commander that exchanges the row's reward.
class RewardExchangeCommander {
public:
    virtual void exchangeClick(RewardItem* row) = 0;

protected:
    ~RewardExchangeCommander() = default;
};

// A commander that hears of a tap on the row's body.
class RewardPrizeCommander {
public:
    virtual void prizeClick(RewardItem* row) = 0;

protected:
    ~RewardPrizeCommander() = default;
};

class RewardItem : public TapCell {
    ZT_CLASS(RewardItem)

public:
    enum Kind { kTask = 0, kExchange = 1 };
    // Touches left of this x in the background (the icon) never press the row.
    static constexpr float kIconEdge = 80;
    // The rows' pitch in their list.
    static constexpr float kRowPitch = 86;

    // A new row of the record (autoreleased); any kind but 0 is an exchange row.
    static RewardItem* itemWithDict(const nlohmann::json& record, int kind);
    bool initWithDict(const nlohmann::json& record, int kind);

    // Rows of the kind for the records, in the scroll view (its content of
    // the height) for the commander, added to the list.
    static void layOutRows(const nlohmann::json& records, int kind, float height, VKScrollView* view,
                           ZTObject* commander, std::vector<Ref<RewardItem>>& rows);
    // Takes the list's rows down and empties it.
    static void removeRows(std::vector<Ref<RewardItem>>& rows);
    // Rolls a claim's award into the top bar over 2 s: silver (type 8,
    // "f_gold") or premium currency (type 7, "f_money"); any other, nothing,
    // and nothing when the reply holds no readable figure (ztJsonFigure).
    static void rollAward(const nlohmann::json& payload);

    const nlohmann::json& itemDict() const { return itemDict_; }
    int showType() const { return showType_; }
    void setParentLayer(VKScrollView* layer) { parentLayer_ = layer; }
    VKScrollView* parentLayer() const { return parentLayer_; }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }

    ZTSprite* backGround() const { return backGround_; }
    ZTSprite* maskGround() const { return maskGround_; }
    ZTNode* icon() const { return icon_; }
    ZTMenuItemImage* exchangeButton() const { return exchangeButton_; }
    RollNumber* countdown() const { return countdown_; }
    ZTSprite* state() const { return state_; }
    bool checkBoxOn() const { return isPressed(); }

    // The exchange button.
    void exchange(ZTObject* sender);

protected:
    ~RewardItem() override = default;
    bool cellHits(ZTTouch* touch) override;
    void cellPressed() override;
    void cellReleased() override;
    void cellTapped() override;

private:
    void drawExchange();
    void drawTask();

    nlohmann::json itemDict_;
    int showType_ = kExchange;
    VKScrollView* parentLayer_ = nullptr;
    ZTWeak<ZTObject> parentCommander_;
    ZTSprite* backGround_ = nullptr;              // a child
    ZTSprite* maskGround_ = nullptr;              // a child
    ZTNode* icon_ = nullptr;                      // a child
    ZTMenuItemImage* exchangeButton_ = nullptr;   // a child of its menu
    RollNumber* countdown_ = nullptr;             // a child
    ZTSprite* state_ = nullptr;                   // a child
};
