#pragma once
// The trial stages of the fixture player, as the stand-in server answers
// "pve/list", "pve/sublist" and "BeforeFight/checkpve", with the attempts
// the player has left today. Fixtures:
//  - pve/list: {"types": {"<game mode>": {"list": [group entries]}}}; the
//    call's "type" picks the mode's reply;
//  - pve/sublist: {"types": {"<game mode>": {"<group id>": {"list": [stage
//    entries], "f_finish": ...}}}}; "type" and "stage" pick the reply (a group
//    the fixture does not hold has no stage: {"list": [], "f_finish": 0});
//  - BeforeFight/checkpve: the reply of an allowed fight ({"f_ret": "1"}).
//    "sl_id" and "type" name a stage of the sublist fixture; a stage with no
//    attempt left is refused with "f_ret" "0", "code" "BCCE06" and its
//    "msg"; a stage the fixture does not hold with "f_ret" "0" and "msg"
//    "关卡不存在".
// The activity groups and stages ("act/list", "act/sublist") are answered
// the same way from their own fixtures, and the check of game mode 2 looks
// at the stages of "act/sublist" (sublistFixture).
// A fight uses one attempt of its stage (spendAttempt, for the battle calls
// the server answered) and a successful "item/reset" ("type", "stage_id")
// gives that stage 5 more: the zone's later sublists show what is left, never
// below 0, and its checks refuse the stage with "BCCE06" at 0.
// A mode, group or stage that is not decimal text is refused with
// {"r":0,"m":"参数错误","c":"PARAM_INVALID"}.
//
// Keeps the fights and resets per zone until /__reset. Thread-safe.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <variant>

namespace devserver {

struct StageRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class TrialStages {
public:
    // The attempts a reset gives.
    static constexpr int kResetAttempts = 5;
    static constexpr const char* kNoAttemptsCode = "BCCE06";
    static constexpr const char* kNoAttemptsText = "今日挑战次数已用完，明日再来吧";

    static bool handles(const std::string& path);
    // The stage list fixture the check of the call's mode reads.
    static const char* sublistFixture(const nlohmann::json& params);

    // The reply of the call, made from its fixture and the zone's resets, or
    // the refusal. `sublist` is the fixture of "pve/sublist" (for the check).
    std::variant<nlohmann::json, StageRefusal> answer(const std::string& zone, const std::string& path,
                                                      const nlohmann::json& params, nlohmann::json fixture,
                                                      const nlohmann::json& sublist);
    // An "item/reset" the goods took.
    void resetAttempts(const std::string& zone, const nlohmann::json& params);
    // A fight of the stage took place: one attempt fewer.
    void spendAttempt(const std::string& zone, int mode, int stageId);
    // The same for a battle call's parameters ("type", "sl_id" as decimal
    // text); parameters that name no stage spend nothing.
    void spendAttempt(const std::string& zone, const nlohmann::json& params);
    void reset();

private:
    // (zone, mode, stage id).
    using Key = std::tuple<std::string, int, int>;
    // What the zone did to a stage's attempts of the fixture.
    struct Tally {
        int added = 0;  // by resets
        int spent = 0;  // by fights
    };
    nlohmann::json withResets(const std::string& zone, int mode, nlohmann::json reply);
    int attemptsLeft(const std::string& zone, int mode, const nlohmann::json& stage);

    std::mutex mutex_;
    std::map<Key, Tally> tallies_;
};

}  // namespace devserver
