#pragma once
// HelpMainMenuItem: one entry of the help menu, a row of the trial lists'
// kind (TrialRow: pressed only strictly inside its background and inside the
// list's window, a tap tells the commander) on the background
// "HelpMainListBg" ("HelpMainListBgOn" pressed) with the entry's title image
// 5 points right of its centre. The entry is {"name": title frame, "click":
// action}. Main thread only.

#include <nlohmann/json.hpp>

#include "game/adventure/TrialRow.h"

class HelpMainMenuItem : public TrialRow {
    ZT_CLASS(HelpMainMenuItem)

public:
    static HelpMainMenuItem* itemWithDict(const nlohmann::json& entry);
    bool initWithEntry(const nlohmann::json& entry);

    ZTSprite* title() const { return title_; }

protected:
    ~HelpMainMenuItem() override = default;

private:
    ZTSprite* title_ = nullptr;  // a child
};
