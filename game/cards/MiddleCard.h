#pragma once
// MiddleCard: the middle view of a card, treasure, formation or skill
// (CardView.h for what the views share): the "f_mcard_" art of type 3 with
// the card's job icon, or the "f_middle_" art, which wins when both are
// there (the job icon stays). Touch priority -131; touches on the
// background's edges count. A tap reports middleCardClick to a parent layer
// that implements MiddleCardReceiver, then opens the card detail pop-up,
// without a commander.

#include "game/cards/CardView.h"

class MiddleCard;

class MiddleCardReceiver {
public:
    virtual void middleCardClick(MiddleCard* card) = 0;

protected:
    ~MiddleCardReceiver() = default;
};

class MiddleCard : public CardView {
    ZT_CLASS(MiddleCard)

public:
    static constexpr int kPriority = -131;

    // New views, autoreleased.
    static MiddleCard* loadCardWithID(int systemCardId);
    static MiddleCard* loadCardWithDict(const nlohmann::json& record);
    static MiddleCard* loadCardWithDict(CardRecordRef record);
    bool initLoadCardWithDict(CardRecordRef record);

    // The job icon (null for a record without card art).
    ZTSprite* cardJob() const { return cardJob_; }

protected:
    ~MiddleCard() override = default;
    void cellTapped() override;

private:
    ZTSprite* cardJob_ = nullptr;
};
