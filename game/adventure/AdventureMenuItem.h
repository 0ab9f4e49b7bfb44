#pragma once
// AdventureMenuItem: one entry button of the adventure hub's strip. It shows
// the entry record's "f_menu_off" frame at rest and "f_menu_on" while pressed
// (shrunk to 0.86 in 0.1 s; released, it bounces to 1.1 and back to 1.0). A
// touch presses it only when it lands strictly inside the button's sprite and
// strictly inside the strip's visible window, so the part of a button that is
// scrolled out of the strip takes no touch. A press that became a drag (the
// strip was scrolled) opens nothing; a tap tells the commander
// adventureItemClick while the strip is shown.
//
// Entries with news (KWUC wingSaberReward, wingSaberFisher, wingSaberNvwa,
// wingSaberCalling for the entries 1 to 4) carry the waiting notifier
// (WingSaber) as a child; the rebirth entry (5) and unknown ids carry none.
//
// A cell at priority 0 that never swallows (TapCell), so the strip still
// drags under it. The strip (parent layer) and the commander are not
// retained: the button lives inside the strip, which its hub keeps, and the
// commander is held weakly (a hub that went is not called).
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/ZTWeak.h"
#include "game/foundation/ui/TapCell.h"

class AdventureMenuItem;
class VKScrollView;
class ZTSprite;

// The hub, which hears of a tapped entry.
class AdventureMenuCommander {
public:
    virtual void adventureItemClick(AdventureMenuItem* item) = 0;

protected:
    ~AdventureMenuCommander() = default;
};

class AdventureMenuItem : public TapCell {
    ZT_CLASS(AdventureMenuItem)

public:
    static constexpr float kPressedScale = 0.86f;

    // A button of the entry record ("f_id", "f_menu_off", "f_menu_on"), autoreleased.
    static AdventureMenuItem* itemWithDict(const nlohmann::json& dict);
    bool initWithDict(const nlohmann::json& dict);

    void setParentLayer(VKScrollView* layer) { parentLayer_ = layer; }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    const nlohmann::json& itemDict() const { return itemDict_; }
    void setItemDict(nlohmann::json dict) { itemDict_ = std::move(dict); }
    // Drops the record (the hub's cleanMenu).
    void delItemDict() { itemDict_ = nlohmann::json(); }

    ZTSprite* adventureItem() const { return adventureItem_; }
    bool isDown() const { return isPressed(); }

    // Whether an entry id carries news now (its KWUC flag is set).
    static bool hasNews(int entryId);

protected:
    ~AdventureMenuItem() override = default;
    bool cellHits(ZTTouch* touch) override;
    void cellPressed() override;
    void cellReleased() override;
    void cellTapped() override;

private:
    void showFrame(const char* key);

    nlohmann::json itemDict_;
    ZTSprite* adventureItem_ = nullptr;  // a child
    VKScrollView* parentLayer_ = nullptr;
    ZTWeak<ZTObject> parentCommander_;
};
