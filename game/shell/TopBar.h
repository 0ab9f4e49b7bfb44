#pragma once
// TopBar: the player-info bar across the top of every in-game screen: level,
// nick, camp badge, the experience, energy and power bars with their figures,
// the two regeneration countdowns, the premium-currency and silver counters,
// and a news ticker that scrolls short texts from the game server. The
// ticker's poll ("system/Radio") also carries the news flags that launch the
// flying news notifiers (WingSaber). A press on the player panel shows the
// status pop-up (Detail) for as long as the finger stays down.
//
// One shared instance, made on first use and never destroyed. The root scene
// attaches it with load() at z order 10; battle result screens attach it to
// themselves. Screens that change the player's figures after a reply call the
// bar's operations, which also keep KWUC and the t_player row up to date: the
// bar is the one writer of the figures it shows.
//
// Bars whose cap is 0 (no player row) and the experience bar at the last
// level (no next level) are shown full: no figure is divided by zero.
//
// Touches: one by one at priority -137, swallowing what it claims (a press
// inside the player panel).
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/RollNumber.h"

class ZTLabelTTF;
class ZTProgressTimer;
class ZTSprite;

class TopBar : public ZTLayer, public RollNumberTimeUp {
    ZT_CLASS(TopBar)

public:
    static constexpr int kZOrder = 10;
    static constexpr int kTouchPriority = -137;
    // Seconds between two regenerated points of energy or power.
    static constexpr int kRegenerationSeconds = 300;

    static TopBar* sharedTopBar();
    bool init() override;

    // Moves the bar onto the layer (z order 10, visible, at (0, 0)); builds the
    // children first when they are not built, which reads the player row into
    // KWUC and sends the first news poll.
    void load(ZTNode* layer);
    // Removes everything and resets the ticker; the next load builds anew.
    void close();
    void show();
    void hide();
    // YES hides the info strip under the panel.
    void hideInfoBar(bool hidden);

    // Roll a counter to the new total over the seconds, and store the total
    // (t_player and KWUC) at once.
    void addGoldTo(int total, float duration);
    void subGoldTo(int total, float duration);
    void addMoneyTo(int total, float duration);
    void subMoneyTo(int total, float duration);

    // Set (capped), store and show energy or power; the bar moves in 0.8 s.
    void setPlayerEnergy(int energy);
    void setPlayerPower(int power);
    // Experience and level (the level steps are read when the level rises);
    // the experience is stored when setDB.
    void setPlayerExp(int exp, int level, bool setDB);
    void setPlayerNick(const std::string& nick);
    // (Re)start the countdown to the next point, or hide it when there is
    // none to wait for (0 seconds, or at the cap).
    void showEnergyTimer(int seconds);
    void showPowerTimer(int seconds);
    // The countdowns' call-back: one point more and 300 s to the next, below the cap.
    void doTimeUp(const std::string& tag) override;

    // The news poll and the ticker's steps.
    void getRadio();
    void runRadio();
    void referRadio();
    // The poll's reply: server time, the news texts, then the news flags.
    void requestFinished(const nlohmann::json& payload);
    // News flags and notifiers (nothing on fight and result screens).
    void checkNews(const nlohmann::json& payload);

    bool allowGetRadio() const { return allowGetRadio_; }
    void setAllowGetRadio(bool allow) { allowGetRadio_ = allow; }
    const nlohmann::json& radioList() const { return radioList_; }
    void setRadioList(nlohmann::json list) { radioList_ = std::move(list); }
    int radioIndex() const { return radioIndex_; }
    void setRadioIndex(int index) { radioIndex_ = index; }
    bool initChildren() const { return initChildren_; }
    void setInitChildren(bool built) { initChildren_ = built; }

    ZTSprite* mainUserInfo() const { return mainUserInfo_.get(); }
    ZTSprite* mainUserInfoBar() const { return mainUserInfoBar_.get(); }
    ZTProgressTimer* expProTimer() const { return expProTimer_.get(); }
    ZTProgressTimer* energyProTimer() const { return energyProTimer_.get(); }
    ZTProgressTimer* powerProTimer() const { return powerProTimer_.get(); }
    ZTLabelTTF* levelLabel() const { return levelLabel_.get(); }
    ZTLabelTTF* nickLabel() const { return nickLabel_.get(); }
    ZTLabelTTF* energyLabel() const { return energyLabel_.get(); }
    ZTLabelTTF* powerLabel() const { return powerLabel_.get(); }
    RollNumber* rmbLabel() const { return rmbLabel_.get(); }
    RollNumber* goldLabel() const { return goldLabel_.get(); }
    RollNumber* energyTimer() const { return energyTimer_.get(); }
    RollNumber* powerTimer() const { return powerTimer_.get(); }
    ZTSprite* moneySprite() const { return moneySprite_.get(); }
    ZTLabelTTF* radioLabel() const { return radioLabel_.get(); }

    // A press inside the player panel opens the status pop-up on the root
    // scene's layer and is claimed; its end closes the pop-up.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~TopBar() override = default;

private:
    void makeChildren();
    void readPlayerRow();
    void initPlayerInfo();
    ZTProgressTimer* makeBar(const char* frame, float x, float y);
    ZTLabelTTF* makeFigures(const std::string& text, float size, float x, float y);
    // Adds a notifier to the root scene's layer after the delay, by an action on the bar.
    void launchLater(float delay, int kind);

    struct Gauge;
    static const Gauge kEnergy;
    static const Gauge kPower;
    void setGaugeValue(const Gauge& gauge, int value);
    void showGaugeTimer(const Gauge& gauge, int seconds);
    void regenerate(const Gauge& gauge);
    static void rollCounter(RollNumber* label, int total, float duration, bool up);
    void setGold(int total, float duration, bool up);
    void setMoney(int total, float duration, bool up);

    Ref<ZTSprite> mainUserInfo_;
    Ref<ZTSprite> mainUserInfoBar_;
    Ref<ZTProgressTimer> expProTimer_;
    Ref<ZTProgressTimer> energyProTimer_;
    Ref<ZTProgressTimer> powerProTimer_;
    float oldExpPro_ = 0;
    float oldEnergyPro_ = 0;
    float oldPowerPro_ = 0;
    Ref<ZTLabelTTF> levelLabel_;
    Ref<ZTLabelTTF> nickLabel_;
    Ref<ZTLabelTTF> energyLabel_;
    Ref<ZTLabelTTF> powerLabel_;
    // The two counters roll as rolling numbers do.
    Ref<RollNumber> rmbLabel_;
    Ref<RollNumber> goldLabel_;
    Ref<RollNumber> energyTimer_;
    Ref<RollNumber> powerTimer_;
    Ref<ZTSprite> moneySprite_;
    Ref<ZTLabelTTF> radioLabel_;
    bool initChildren_ = false;
    bool allowGetRadio_ = true;
    nlohmann::json radioList_;
    int radioIndex_ = 0;
};
