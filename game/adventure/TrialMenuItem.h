#pragma once
// TrialMenuItem: one row of the stage-group list (TrialLayer): the row's
// background, the cleared badge at (-73, 0) and the group's name at (20, 0),
// both relative to the row's centre. Touches as every trial row (TrialRow.h).

#include "game/adventure/TrialRow.h"

class TrialMenuItem : public TrialRow {
    ZT_CLASS(TrialMenuItem)

public:
    // A new row of the group record (autoreleased).
    static TrialMenuItem* itemWithDict(const nlohmann::json& record);
    bool initWithGroup(const nlohmann::json& record);

protected:
    ~TrialMenuItem() override = default;
};
