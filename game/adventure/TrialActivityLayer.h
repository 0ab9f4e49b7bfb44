#pragma once
// TrialActivityLayer: the groups of the activity stages (game mode 2), stage
// groups that open only at times, each with its countdown. It is the group
// list of TrialLayer with the activity tab lit (the root scene builds it for
// "TrialActivityLayer" with KWUC gameMode 2) and three differences: it asks
// "act/list", its rows are TrialActivityItem (open or closed look, a
// countdown), and a tap opens a group only when the group's "f_open" is not 0
// ("TrialActivitySubLayer", after storing it in KWUC as the trial groups do);
// a tap on a group whose "f_open" is 0 answers with the toast kClosedText on
// KWUC rootLayer and opens nothing. The look ("f_open" 1 or not) and the tap
// ("f_open" 0 or not) are told apart on purpose: a group of "f_open" 2 looks
// closed yet opens.
//
// The countdowns tell nobody when they end; a group's state changes only
// when the list is asked for again (the screen built anew).
//
// Building it sets KWUC resetList, so the next stage list starts at its top.
// Failures as the trial groups (TrialLayer.h). Main thread only.

#include "game/adventure/TrialLayer.h"

class TrialActivityLayer : public TrialLayer {
    ZT_CLASS(TrialActivityLayer)

public:
    static constexpr const char* kListPath = "act/list";
    static constexpr const char* kClosedText = "CD冷却中...大仙，请关卡开启后再来吧～";

    // An open group: stored in KWUC, then its stages; a closed one: the toast.
    void trialItemClick(TrialRow* row) override;

protected:
    ~TrialActivityLayer() override = default;

    const char* pageName() const override { return "TrialActivityLayer"; }
    const char* listPath() const override { return kListPath; }
    const char* stagesScreen() const override { return "TrialActivitySubLayer"; }
    // One point under the trial groups' header on the 4-inch screen.
    CGPoint headerPosition() const override;
    nlohmann::json groupRecords(const nlohmann::json& entries) const override;
    TrialRow* makeRow(const nlohmann::json& record) const override;
};
