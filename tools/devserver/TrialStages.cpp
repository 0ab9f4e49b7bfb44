/*
 * Answers the stage lists and the check before a fight from fixtures, corrected by a tally of
 * resets and fights per zone, mode and stage. Lists go through pick and withResets, the check
 * through pick and a search of the sublist, and both rely on attemptsLeft for the remaining count.
 * Resets and fights only change tallies_, so their effect appears at the next list or check. The
 * mutex is taken in the public methods; the private helpers expect it held.
 */
#include "tools/devserver/TrialStages.h"

#include <algorithm>
#include <array>

namespace devserver {

namespace {

constexpr std::array<const char*, 5> kStagePaths = {"pve/list", "pve/sublist", "act/list", "act/sublist",
                                               "BeforeFight/checkpve"};
constexpr int kActivityMode = 2;

// A whole number of 1 to 9 digits written as text, or -1.
int decimal(const nlohmann::json& params, const char* key) {
    // Call parameters must be text: a JSON number gives -1 here, though stageFigure accepts one in
    // a fixture.
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) return -1;
    const std::string text = params[key].get<std::string>();
    if (text.empty() || text.size() > 9) return -1;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(text);
}

// A figure of a fixture: a number or decimal text; 0 otherwise.
int stageFigure(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
                return c >= '0' && c <= '9';
            })) {
            return std::stoi(text);
        }
    }
    return 0;
}

// fixture["types"][mode] (then [group]), or null.
const nlohmann::json& pick(const nlohmann::json& fixture, int mode) {
    // Static because the function returns a reference; callers test is_object to tell this null
    // from a hit.
    static const nlohmann::json none;
    if (!fixture.is_object() || !fixture.contains("types") || !fixture["types"].is_object()) return none;
    const auto found = fixture["types"].find(std::to_string(mode));
    return found == fixture["types"].end() ? none : *found;
}

StageRefusal badParams() { return {"PARAM_INVALID", "参数错误"}; }

}  // namespace

bool TrialStages::handles(const std::string& path) {
    return std::find(kStagePaths.begin(), kStagePaths.end(), path) != kStagePaths.end();
}

// An unreadable "type" also falls to "pve/sublist"; answer then refuses the call before reading
// it.
const char* TrialStages::sublistFixture(const nlohmann::json& params) {
    return decimal(params, "type") == kActivityMode ? "act/sublist" : "pve/sublist";
}

// Needs the mutex held and a stage that is an object, as json::value throws on other types. It is
// not a pure read, since it may lower the kept spent count. A fixture count of 3 with 5 added and
// 2 spent gives 6; with none added and 4 spent, spent drops to 3 and the result is 0.
int TrialStages::attemptsLeft(const std::string& zone, int mode, const nlohmann::json& stage) {
    const int fixture = stageFigure(stage.value("f_rest_time", nlohmann::json()));
    const auto found = tallies_.find({zone, mode, stageFigure(stage.value("f_id", nlohmann::json()))});
    if (found == tallies_.end()) return fixture;
    Tally& tally = found->second;
    // Fights beyond the last attempt used nothing: a later reset gives its
    // attempts in full.
    tally.spent = std::min(tally.spent, fixture + tally.added);
    return fixture + tally.added - tally.spent;
}

nlohmann::json TrialStages::withResets(const std::string& zone, int mode, nlohmann::json reply) {
    if (!reply.is_object() || !reply.contains("list") || !reply["list"].is_array()) return reply;
    for (nlohmann::json& stage : reply["list"]) {
        if (stage.is_object()) stage["f_rest_time"] = std::to_string(attemptsLeft(zone, mode, stage));
    }
    return reply;
}

std::variant<nlohmann::json, StageRefusal> TrialStages::answer(const std::string& zone, const std::string& path,
                                                               const nlohmann::json& params, nlohmann::json fixture,
                                                               const nlohmann::json& sublist) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int mode = decimal(params, "type");
    if (mode < 0) return badParams();
    if (path == "pve/list" || path == "act/list") {
        const nlohmann::json& reply = pick(fixture, mode);
        // A mode the fixture does not hold is an empty list, not a refusal.
        return reply.is_object() ? reply : nlohmann::json{{"list", nlohmann::json::array()}};
    }
    if (path == "pve/sublist" || path == "act/sublist") {
        const int group = decimal(params, "stage");
        if (group < 0) return badParams();
        const nlohmann::json& groups = pick(fixture, mode);
        // The key is rebuilt from the number, so "03" finds group "3".
        const auto found = groups.is_object() ? groups.find(std::to_string(group)) : groups.end();
        if (!groups.is_object() || found == groups.end() || !found->is_object()) {
            return nlohmann::json{{"list", nlohmann::json::array()}, {"f_finish", 0}};
        }
        // withResets takes its reply by value, so the counts are written into a copy and not into
        // the fixture.
        return withResets(zone, mode, *found);
    }
    // The check: the stage and its attempts.
    const int stageId = decimal(params, "sl_id");
    if (stageId < 0) return badParams();
    const nlohmann::json& groups = pick(sublist, mode);
    if (groups.is_object()) {
        // The check reads no group from the call, so it searches the mode's groups in turn, and
        // the first stage with the id decides.
        for (const auto& group : groups.items()) {
            if (!group.value().is_object() || !group.value().contains("list")) continue;
            for (const nlohmann::json& stage : group.value()["list"]) {
                if (!stage.is_object() || stageFigure(stage.value("f_id", nlohmann::json())) != stageId) continue;
                if (attemptsLeft(zone, mode, stage) < 1) {
                    return nlohmann::json{{"f_ret", "0"}, {"msg", kNoAttemptsText}, {"code", kNoAttemptsCode}};
                }
                // Passing the check uses up nothing; the attempt is counted by spendAttempt.
                return fixture;
            }
        }
    }
    return nlohmann::json{{"f_ret", "0"}, {"msg", "关卡不存在"}, {"code", "BCCE01"}};
}

void TrialStages::resetAttempts(const std::string& zone, const nlohmann::json& params) {
    // A reset names its stage in "stage_id", while the check and the battle calls use "sl_id";
    // both lead to the same tally key.
    const int mode = decimal(params, "type");
    const int stageId = decimal(params, "stage_id");
    if (mode < 0 || stageId < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The first reset or fight of a stage creates its tally with zeros, without asking whether a
    // fixture holds the stage.
    tallies_[{zone, mode, stageId}].added += kResetAttempts;
}

// Counts without an upper limit, because the fixture's number is not known here; attemptsLeft caps
// it when it next reads the tally.
void TrialStages::spendAttempt(const std::string& zone, int mode, int stageId) {
    if (mode < 0 || stageId < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ++tallies_[{zone, mode, stageId}].spent;
}

// Takes no lock, as the overload it calls does; locking here too would deadlock. Unreadable
// parameters arrive there as -1 and are dropped.
void TrialStages::spendAttempt(const std::string& zone, const nlohmann::json& params) {
    spendAttempt(zone, decimal(params, "type"), decimal(params, "sl_id"));
}

void TrialStages::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    tallies_.clear();
}

}  // namespace devserver
