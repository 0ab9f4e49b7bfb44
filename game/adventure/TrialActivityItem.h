#pragma once
// TrialActivityItem: one row of the activity groups (TrialActivityLayer).
// Relative to the row's centre: the status badge at (69, 6), the countdown
// at (92, -11) and the group's name at (-12, 0), left-aligned. A group whose
// "f_open" is 1 looks open (its background pressed and released, the badge
// "TrialItemOpen", a red countdown); any other value looks closed (the grey
// background also when pressed, "TrialItemClose", an amber countdown).
//
// The countdown ("HH:MM:SS", hours past 99 as they come) runs down once a
// second from "f_open_time", or from a week when that is below 1, while the
// row is on stage; at zero it shows 00:00:00 and stops, and tells nobody.
// Touches as every trial row (TrialRow.h).

#include "game/adventure/TrialRow.h"

class RollNumber;

class TrialActivityItem : public TrialRow {
    ZT_CLASS(TrialActivityItem)

public:
    // The seconds a group without a time of its own counts down: a week.
    static constexpr int kDefaultOpenTime = 604800;

    // A new row of the activity group record (autoreleased).
    static TrialActivityItem* itemWithDict(const nlohmann::json& record);
    bool initWithGroup(const nlohmann::json& record);

    // Whether the record has the open look ("f_open" 1).
    static bool looksOpen(const nlohmann::json& record);
    // The seconds the record's countdown starts from.
    static int openTime(const nlohmann::json& record);

    RollNumber* timerLabel() const { return timerLabel_; }

protected:
    ~TrialActivityItem() override = default;

private:
    RollNumber* timerLabel_ = nullptr;  // a child
};
