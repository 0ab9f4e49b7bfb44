#pragma once
// SmallCard: the small view of a card (CardView.h for what the views share):
// the record's "f_scard_" art of type 2 and the upgrade badge. Touch priority
// -129 (setHandlerPriority moves it); touches on the background's edges
// count. A tap reports smallCardClick to a parent layer that implements
// SmallCardReceiver, then opens the card detail pop-up when allowed.

#include "game/cards/CardView.h"

class SmallCard;

class SmallCardReceiver {
public:
    virtual void smallCardClick(SmallCard* card) = 0;

protected:
    ~SmallCardReceiver() = default;
};

class SmallCard : public CardView {
    ZT_CLASS(SmallCard)

public:
    static constexpr int kPriority = -129;

    // New views, autoreleased.
    static SmallCard* loadCardWithID(int systemCardId);
    static SmallCard* loadCardWithDict(const nlohmann::json& record);
    static SmallCard* loadCardWithDict(CardRecordRef record);
    bool initLoadCardWithDict(CardRecordRef record);

    // The commander handed to the card detail pop-up (held weakly).
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    // A new touch priority (still without swallowing).
    void setHandlerPriority(int priority) { setTouchPriority(priority); }

protected:
    ~SmallCard() override = default;
    void cellTapped() override;

private:
    ZTWeak<ZTObject> parentCommander_;
};
