#pragma once
// MiniCard: the icon-size view of a card, treasure, formation, skill or item
// (CardView.h for what the views share). Touch priority -129; a touch is
// claimed strictly inside the background. The parent layer hears of every
// claimed touch (down), of a tap, and of the end of every claimed touch (up),
// when it implements MiniCardReceiver; a touch that moved at all is no tap,
// and a cancelled touch tells the host nothing more. A tap opens the card
// detail pop-up (bigCardTrigger), then the item detail pop-up
// (otherCardTrigger) when the record has the middle art.

#include "game/cards/CardView.h"

class MiniCard;

// What a host layer implements to hear of its icons' touches.
class MiniCardReceiver {
public:
    virtual void miniCardDown(MiniCard* /*card*/) {}
    virtual void miniCardClick(MiniCard* /*card*/) {}
    virtual void miniCardUp(MiniCard* /*card*/) {}

protected:
    ~MiniCardReceiver() = default;
};

class MiniCard : public CardView {
    ZT_CLASS(MiniCard)

public:
    static constexpr int kPriority = -129;

    // New views, autoreleased. Cards, treasures, formations and skills by id
    // (from the database) or from their record.
    static MiniCard* loadCardWithID(int systemCardId);
    static MiniCard* loadCardWithDict(const nlohmann::json& record);
    static MiniCard* loadCardWithDict(CardRecordRef record);
    static MiniCard* loadWeaponWithID(int id);
    static MiniCard* loadZhenfaWithID(int id);
    static MiniCard* loadSkillWithID(int id);
    // Items: the record's "f_img", "f_img_frame" and "f_img_bg" frames; no record kept.
    static MiniCard* loadItemWithID(int id);
    static MiniCard* loadItemWithDict(const nlohmann::json& record);
    // Three frame names: art, frame, background (fixed reward art).
    static MiniCard* localWithImagePath(const std::string& image, const std::string& frame, const std::string& bg);
    // One frame alone: no background, so it never takes a touch.
    static MiniCard* loadItemWithName(const std::string& frame);

    bool initLoadOneWithDict(CardRecordRef record);
    bool initLocalWithImagePath(const std::string& image, const std::string& frame, const std::string& bg);
    bool initLocalWithImageName(const std::string& frame);

    // The commander handed to a detail pop-up (held weakly).
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    // When set, a tap opens the item detail pop-up on this layer (held weakly).
    void setOtherCardTrigger(ZTLayer* layer) { otherCardTrigger_ = layer; }
    // Opens the item detail pop-up as a tap does: only with that layer set and
    // a record that has the middle art (a treasure, formation or skill).
    void showOtherCard();

    // The plate behind the icon (z 0, scale 1.8); false takes it away.
    void showBGMask(bool shown);
    // The reward bar under the icon (z 0) at the scale; false takes it away.
    void showUDBG(bool shown, float scale);
    // The selection mask (z 10), made once on first use, shown exactly when selected.
    void setSelectedMask(bool selected);
    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected) { selected_ = selected; }

    ZTSprite* bgMaskSprite() const { return bgMaskSprite_; }
    ZTSprite* uDBGSprite() const { return uDBGSprite_; }
    ZTSprite* selectedMaskSprite() const { return selMaskSprite_; }

protected:
    ~MiniCard() override = default;
    void cellPressed() override;
    void cellTapped() override;
    void cellReleased() override;
    void cellCancelled() override {}

private:
    bool initView();

    ZTSprite* bgMaskSprite_ = nullptr;
    ZTSprite* uDBGSprite_ = nullptr;
    ZTSprite* selMaskSprite_ = nullptr;
    ZTWeak<ZTObject> parentCommander_;
    ZTWeak<ZTLayer> otherCardTrigger_;
    bool selected_ = false;
};
