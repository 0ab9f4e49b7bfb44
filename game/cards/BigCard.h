#pragma once
// BigCard: the full-size view of one card, one instance for the run. A card
// view opens it on the layer its host names (show, then setParentCommander
// with the view's commander): the big art, frame, camp, stars, upgrade badge,
// level, name, figures, the equipment panel (or the introduction page) and a
// tool bar. A player's own card (id above kPlayerCardIdFloor) gets the full
// tool bar: level-up and evolution hand-overs, lock and unlock on the server;
// any other card only the introduction page and closing.
//
// The record is shared with the card view that opened the pop-up: a lock or
// unlock writes its "f_lock" there, then tells the commander (held weakly,
// called only when it implements CardLockReceiver). A lock or unlock that
// fails says nothing and changes nothing; its wait overlay is closed. A reply
// that arrives after the opening that asked for it was closed is dropped.
//
// Shown at z order 70 at the window centre (18 up). The pop-up takes touches
// one by one at priority -140 and swallows every touch; its buttons, at the
// same priority and registered after it, are asked first. Leaving the stage
// (the layer under it replaced) closes it.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/ZTWeak.h"
#include "game/shell/SharedPopUp.h"

class AniButton;

// A card record several views show and change together.
using SharedCardRecord = std::shared_ptr<nlohmann::json>;

// The screen behind a card view: learns a card's new lock state.
class CardLockReceiver {
public:
    virtual void lockCard(const nlohmann::json& record) = 0;

protected:
    virtual ~CardLockReceiver() = default;
};

class BigCard : public SharedPopUp {
    ZT_CLASS(BigCard)

public:
    static constexpr int kTouchPriority = -140;
    static constexpr int kZOrder = 70;
    // The first id of a player's own card; lower ids (and none) are local cards.
    static constexpr std::int64_t kPlayerCardIdFloor = 10000001;

    // The instance, made on first use and never destroyed.
    static BigCard* sharedBigCard();

    // Whether the record gets the full tool bar.
    static bool hasFullToolBar(const nlohmann::json& record);
    // The name the introduction of a card is kept under: the name without
    // full-width pluses and the digits 1, 2 and 3 (the upgraded forms share
    // the base card's text).
    static std::string introName(const std::string& cardName);

    bool init() override;

    // Builds the pop-up from the record and shows it on the layer; nothing
    // while it is shown, or without a record or layer.
    void show(SharedCardRecord record, ZTNode* layer);
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    // Takes the pop-up down and removes what it showed; nothing when hidden.
    void close();

    // The buttons' handlers.
    void closeClick(ZTObject* sender);
    void introClick(ZTObject* sender);
    void equipClick(ZTObject* sender);
    void levelUpClick(ZTObject* sender);
    void changeClick(ZTObject* sender);
    void lockClick(ZTObject* sender);
    void unlockClick(ZTObject* sender);

    bool shown() const { return running(); }
    const SharedCardRecord& record() const { return record_; }
    ZTNode* parentLayer() const { return parentLayer_.get(); }
    ZTNode* weaponLayer() const { return weaponLayer_; }
    ZTNode* introLayer() const { return introLayer_; }
    ZTNode* toolsLayer() const { return toolsLayer_; }
    AniButton* introButton() const { return introBtn_; }
    AniButton* equipButton() const { return equipBtn_; }
    AniButton* lockButton() const { return lockBtn_; }
    AniButton* unlockButton() const { return unlockBtn_; }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

protected:
    BigCard() = default;
    ~BigCard() override = default;

private:
    void build();
    void buildEquipment();
    void buildIntro();
    void buildBasicButtons();
    void buildToolBar();
    AniButton* addButton(ZTNode* parent, const char* label, void (BigCard::*handler)(ZTObject*), const char* tag,
                         float x);
    void addMaxLabel(float x);
    // Leaves the record in KWUC for the screen (the evolution's cache or the
    // level-up's), asks for that screen and closes.
    void handOver(const char* screen, bool evolve);
    void requestLock(bool lock);
    void lockFinished(bool lock);
    void clearOpening() override;
    // Empties the pop-up as it leaves its layer.
    void leaveLayer() override;

    ZTWeak<ZTObject> parentCommander_;
    ZTWeak<ZTNode> parentLayer_;
    SharedCardRecord record_;
    // Children of the current opening: live until close.
    ZTNode* weaponLayer_ = nullptr;
    ZTNode* introLayer_ = nullptr;
    ZTNode* toolsLayer_ = nullptr;
    AniButton* introBtn_ = nullptr;
    AniButton* equipBtn_ = nullptr;
    AniButton* lockBtn_ = nullptr;
    AniButton* unlockBtn_ = nullptr;
};
