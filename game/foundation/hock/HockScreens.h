#pragma once
// Where the channel adapter hands the player over once the game-server login
// is through, and what it asks of the bars: the entry, shell and battle
// screens fill this in (setShared) when they exist. Until then the adapter
// talks to a RecordingHockScreens, which keeps what it was asked, in order, for
// the tests. Each hand-over replaces the running scene, without a transition
// unless it says so.
//
// Main thread only.

#include <fmt/format.h>

#include <string>
#include <vector>

class ZTLayer;

class HockScreens {
public:
    virtual ~HockScreens() = default;

    // The installed screens; a process-wide RecordingHockScreens until one is set.
    static HockScreens& shared();
    // Installs screens (not owned: it must outlive every later call); null
    // goes back to the process-wide recorder.
    static void setShared(HockScreens* screens);

    // A new player: camp choice.
    virtual void showCampChoice() = 0;
    // The in-game root scene.
    virtual void showRootScene() = 0;
    // The in-game root scene through a white fade lasting `seconds`; no touch
    // reaches either scene while it runs.
    virtual void fadeToRootScene(float seconds) = 0;
    // The daily login draw.
    virtual void showDailyDraw() = 0;
    // Before a stored battle resumes: the top bar attached to the layer and
    // hidden, the stage background of KWUC fightBG made ready, and every
    // screen's art dropped but the battle's.
    virtual void prepareFightResume(ZTLayer* layer) = 0;
    // The battle scene that replays the stored battle: the hard-battle scene
    // (hard, activity and tower modes) or the normal one.
    virtual void showFight(bool hard) = 0;
    // Closes the top bar and the bottom bar.
    virtual void closeBars() = 0;
    // The player status pop-up restarts its two bonus clocks.
    virtual void restartBuffClocks() = 0;
};

class RecordingHockScreens : public HockScreens {
public:
    void showCampChoice() override { calls_.push_back("campChoice"); }
    void showRootScene() override { calls_.push_back("rootScene"); }
    void fadeToRootScene(float seconds) override {
        calls_.push_back(fmt::format("rootScene, white fade {}s", seconds));
    }
    void showDailyDraw() override { calls_.push_back("dailyDraw"); }
    void prepareFightResume(ZTLayer* /*layer*/) override { calls_.push_back("prepareFightResume"); }
    void showFight(bool hard) override { calls_.push_back(hard ? "hardFight" : "fight"); }
    void closeBars() override { calls_.push_back("closeBars"); }
    void restartBuffClocks() override { calls_.push_back("restartBuffClocks"); }

    const std::vector<std::string>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};
