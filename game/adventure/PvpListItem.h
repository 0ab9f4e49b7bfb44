#pragma once
// PvpListItem: one row of the PvP ladder. It shows the listed player's rank and
// title, leader card, camp, nick and figures over a rope that ties it to the
// row below. The player's own row carries the salary button and the player's
// score; every other row carries the challenge button, hidden when the listed
// player ranks below the player (one challenges only upwards or level).
//
// The commander (the ladder) is held weakly: a button pressed after it went
// does nothing. The parent layer (the list's scroll view) is not retained.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTNode.h"

class PvpListItem;
class SmallCard;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTSprite;

// The page that hears of a row's buttons.
class PvpListItemCommander {
public:
    virtual void pkClick(PvpListItem* row) = 0;
    virtual void prizeClick(PvpListItem* row) = 0;

protected:
    ~PvpListItemCommander() = default;
};

class PvpListItem : public ZTNode {
    ZT_CLASS(PvpListItem)

public:
    static constexpr int kTouchPriority = -128;
    // The salary and challenge buttons are drawn at this scale and shrink from it while pressed.
    static constexpr float kButtonScale = 0.9f;

    // A new row of the ladder entry (autoreleased); the commander is its
    // card's and buttons' commander.
    static PvpListItem* itemWithDict(const nlohmann::json& entry, ZTObject* commander);
    bool initWithDict(const nlohmann::json& entry, ZTObject* commander);

    // Whether the entry may be challenged by a player of that rank (a rank of
    // 0 is no rank yet and challenges nobody above).
    static bool canChallenge(int ownRanking, int entryRanking) { return ownRanking >= entryRanking; }

    // The player's own background.
    void setSelf();
    void hideRope();

    void setParentLayer(ZTNode* layer) { parentLayer_ = layer; }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    ZTNode* parentLayer() const { return parentLayer_; }
    const nlohmann::json& itemDict() const { return itemDict_; }
    std::string uid() const;
    bool isSelf() const { return isSelf_; }
    ZTSprite* background() const { return background_.get(); }
    ZTSprite* bottomSprite() const { return bottomSprite_.get(); }
    // The salary button (own row) or the challenge button (other rows); the other is null.
    ZTMenuItemImage* prizeButton() const { return prizeButton_.get(); }
    ZTMenuItemImage* pkButton() const { return pkButton_.get(); }
    // Whether the challenge button shows.
    bool pkShown() const;
    SmallCard* card() const { return card_.get(); }

    void prizeClick(ZTObject* sender);
    void pkClick(ZTObject* sender);

protected:
    ~PvpListItem() override = default;

private:
    nlohmann::json itemDict_;
    ZTNode* parentLayer_ = nullptr;
    ZTWeak<ZTObject> parentCommander_;
    Ref<ZTSprite> background_;
    Ref<ZTSprite> bottomSprite_;
    Ref<ZTMenuItemImage> prizeButton_;
    Ref<ZTMenuItemImage> pkButton_;
    Ref<SmallCard> card_;
    bool isSelf_ = false;
};
