#pragma once
// The multi-stage fights of the stand-in server: "HardFight/do" plays the
// three stages of a hard, activity or tower battle one call at a time. The
// fixture holds {"stages": [script of stage 0, of stage 1, of stage 2]}; each
// call answers the script of the zone's current stage, fitted to the team it
// sends as "fight/do" is (FightScripts.h), with "stage" set to "0", "1" or
// "2". A won stage 0 or 1 moves the zone on to the next stage; a lost stage,
// a won stage 2 and a refused team start it at stage 0 again. The revival
// calls ("HardFight/relivegold", "relive", "autoRelive") are plain fixtures.
//
// Keeps the stage per zone until /__reset. Thread-safe.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "tools/devserver/FightScripts.h"

namespace devserver {

struct HardStage {
    nlohmann::json script;  // the fitted script, "stage" included
    int stage = 0;          // 0, 1 or 2
};

class HardFights {
public:
    static bool handles(const std::string& path);
    // The zone's current stage of the fixture, fitted to the call's team, or
    // the refusal of its team.
    std::variant<HardStage, FightRefusal> answer(const std::string& zone, const nlohmann::json& params,
                                                 const nlohmann::json& fixture);
    // The zone's next call answers this stage.
    int stageOf(const std::string& zone);
    void reset();

private:
    std::mutex mutex_;
    std::map<std::string, int> stages_;
};

}  // namespace devserver
