#pragma once
// Detail: the player status pop-up, shown while the player presses the top
// bar's player panel: the server clock, VIP level, ranking, title, level,
// experience, experience still needed, the two scores and the time left of
// the experience and silver buffs. Each showing asks the game server for the
// server time and the buff times ("base/getinfo") and restarts its clocks from
// the reply. Screens that change a buff or the VIP level refresh it through
// restartExpBuffTime, restartGoldBuffTime and setVipLevel, which act only
// while it is shown.
//
// One shared instance, made on first use and never destroyed. It registers
// for no touches: the press that opened it belongs to the top bar.
//
// Main thread only.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"

class RollNumber;
class ZTLabelTTF;
class ZTLayer;

// The battle and result screens (KWUC runningLayer), on which neither the
// pop-up nor the news notifiers appear.
inline bool isFightScreen(std::string_view runningLayer) {
    return runningLayer == "FightLayer" || runningLayer == "HardFightLayer" || runningLayer == "FightEndLayer" ||
           runningLayer == "PvpEndLayer";
}

class Detail : public ZTNode {
    ZT_CLASS(Detail)

public:
    static constexpr int kZOrder = 30;

    static Detail* sharedDetail();
    bool init() override;

    // Shows the pop-up on the layer at z order 30 with the texts of the
    // current KWUC figures, and sends "base/getinfo". Nothing happens on a
    // fight or result screen, or without a layer.
    void show(ZTNode* layer);
    // While shown: the texts go and the pop-up leaves its layer.
    void close();
    // While shown: the buff countdowns restart from KWUC's seconds.
    void restartExpBuffTime();
    void restartGoldBuffTime();
    // While shown: KWUC userVip and the VIP line.
    void setVipLevel(int level);

    // The texts of a showing, on a new text layer.
    void showPage();
    // The request of a showing.
    void loadPage();
    // The "base/getinfo" reply: server time and buff seconds into KWUC, the
    // clocks restarted.
    void requestFinished(const nlohmann::json& payload);

    bool initChildren() const { return initChildren_; }
    void setInitChildren(bool built) { initChildren_ = built; }
    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }

    RollNumber* ourClock() const { return ourClock_.get(); }
    RollNumber* expClock() const { return expClock_.get(); }
    RollNumber* goldClock() const { return goldClock_.get(); }
    ZTLayer* userLabelLayer() const { return userLabelLayer_.get(); }
    // The texts of the current showing, in the order they stand.
    std::vector<std::string> texts() const;

    // Leaving the stage takes the texts down first; the pop-up stays the
    // child of its old layer (which is busy removing it) until the next show.
    void onExit() override;

protected:
    ~Detail() override = default;

private:
    void makeChildren();
    void takeDown(bool detach);
    ZTLabelTTF* addText(const std::string& text, float x, float y, float extraY);

    Ref<ZTLayer> userLabelLayer_;
    Ref<RollNumber> ourClock_;
    Ref<RollNumber> expClock_;
    Ref<RollNumber> goldClock_;
    Ref<ZTLabelTTF> vipLabel_;
    bool initChildren_ = false;
    bool running_ = false;
};
