/*
 * Picks the zone's current script, has FightScripts fit it to the team the call sends, then moves
 * the zone's counter according to the fitted script's result. The counter is the only state kept,
 * and answer, stageOf and reset each lock the mutex around it.
 */
#include "tools/devserver/HardFights.h"

#include <algorithm>
#include <cstddef>

namespace devserver {

namespace {

constexpr int kLastStage = 2;

bool won(const nlohmann::json& script) {
    // The checks come first because the const operator[] must not be used with a key that is
    // absent.
    if (!script.is_object() || !script.contains("result") || !script["result"].is_object()) return false;
    const nlohmann::json& win = script["result"].value("win", nlohmann::json());
    return (win.is_string() && win.get<std::string>() == "1") || (win.is_number_integer() && win.get<int>() == 1);
}

}  // namespace

bool HardFights::handles(const std::string& path) { return path == "HardFight/do"; }

int HardFights::stageOf(const std::string& zone) {
    const std::lock_guard lock(mutex_);
    const auto found = stages_.find(zone);
    return found == stages_.end() ? 0 : found->second;
}

std::variant<HardStage, FightRefusal> HardFights::answer(const std::string& zone, const nlohmann::json& params,
                                                         const nlohmann::json& fixture) {
    const std::lock_guard lock(mutex_);
    int& stage = stages_[zone];
    const nlohmann::json stages =
        fixture.is_object() ? fixture.value("stages", nlohmann::json::array()) : nlohmann::json::array();
    nlohmann::json script = nlohmann::json::object();
    if (stages.is_array() && !stages.empty()) {
        // A fixture with fewer scripts repeats its last one: with two scripts, stage 2 plays index
        // min(2, 1) = 1.
        script = stages[std::min(static_cast<std::size_t>(stage), stages.size() - 1)];
    }
    auto fitted = FightScripts::answer(params, script);
    if (const FightRefusal* refusal = std::get_if<FightRefusal>(&fitted)) {
        stage = 0;
        return *refusal;
    }
    HardStage answered{std::move(std::get<nlohmann::json>(fitted)), stage};
    if (answered.script.is_object()) answered.script["stage"] = std::to_string(stage);
    // Runs after the reply has copied the old number: a won stage 1 answers "1" and stores 2.
    stage = won(answered.script) && stage < kLastStage ? stage + 1 : 0;
    return answered;
}

void HardFights::reset() {
    const std::lock_guard lock(mutex_);
    stages_.clear();
}

}  // namespace devserver
