#pragma once
// TrialActivitySubLayer: the stages of one activity group (KWUC gameStage,
// game mode 2). It is the stage list of TrialSubLayer (header with the
// group's title, return button, rows sliding in) with these differences: it
// asks "act/sublist"; its rows are TrialActivitySubItem (required level,
// free attempts or trial points); the return button posts
// "TrialActivityLayer"; the list always starts at its top; and a tap on a
// stage with no attempt left today answers with the toast kNoAttemptsText
// and stores nothing (no reset offer, no check). Any other tap stores the
// stage (KWUC gameSubStage, fightBG) and sends the fight check
// "BeforeFight/checkpve" tagged "checked" under the animated overlay; the
// reply is the trial stages' (refused: the server's "msg" as a toast;
// allowed: the place kept, then "AssistingFriendLayer").
//
// The screen checks only the attempts left: the level, energy and trial
// points are shown, and the server's check refuses what they do not allow.
// Failures as the trial stages (TrialSubLayer.h). Main thread only.

#include "game/adventure/TrialSubLayer.h"

class TrialActivitySubLayer : public TrialSubLayer {
    ZT_CLASS(TrialActivitySubLayer)

public:
    static constexpr const char* kListPath = "act/sublist";
    static constexpr const char* kNoAttemptsText = "今日攻打次数已超限制...大仙，悠着点～";

    // A stage: the toast without attempts, else the fight check.
    void trialItemClick(TrialRow* row) override;

protected:
    ~TrialActivitySubLayer() override = default;

    const char* pageName() const override { return "TrialActivitySubLayer"; }
    const char* listPath() const override { return kListPath; }
    const char* returnScreen() const override { return "TrialActivityLayer"; }
    nlohmann::json stageRecords(const nlohmann::json& entries) const override;
    TrialRow* makeRow(const nlohmann::json& record) override;
    // Nothing: the list stays at its top.
    void listShown(const nlohmann::json&) override {}
};
