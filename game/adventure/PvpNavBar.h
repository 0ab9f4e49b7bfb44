#pragma once
// PvpNavBar: the header of the three PvP pages (the ladder, the team page and
// the salary page). It shows the list bar with three tabs (ladder, team,
// salary; the page's own tab lit) and an info line under it: for the ladder
// and the team page the player's ladder title, rank and today's fights (from
// KWUC), for the salary page the score and the countdown to the next refresh.
//
// Touches: the bar registers one by one at kTouchPriority and swallows the
// touches that begin inside either of its two backgrounds, so they never
// reach the list under it; its tab menu, registered after it at the same
// priority, is asked first.
//
// Who outlives whom: the commander (the page that made the bar) is held
// weakly; it is the bar's parent. The salary countdown reports its end to the
// commander when it takes one (RollNumberTimeUp).
//
// Main thread only.

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class RollNumber;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTNode;
class ZTSprite;

class PvpNavBar : public ZTLayer {
    ZT_CLASS(PvpNavBar)

public:
    static constexpr int kTouchPriority = -130;
    // The bar's types: the page it heads.
    static constexpr int kLadder = 0;
    static constexpr int kTeam = 1;
    static constexpr int kSalary = 2;

    // A new bar of the type for the page (autoreleased); the page adds it.
    static PvpNavBar* loadWithType(int type, ZTLayer* commander);
    bool initWithType(int type, ZTLayer* commander);

    // The sheets the bar and the PvP pages draw from (the lists', the PvP
    // sheet, the barracks' sheet of the info line's strip), each read only
    // when its check frame is not loaded yet.
    static void loadSheets();

    // Type 0 or 1: pvpNav; type 2: salaryNav; other types nothing.
    void setNavInfo(const nlohmann::json& info);
    // The ladder info line from KWUC's title, rank and today's fights.
    void pvpNav(const nlohmann::json& info);
    // The salary line: "f_reward" into the score label, "f_time" seconds into
    // the countdown, which restarts.
    void salaryNav(const nlohmann::json& info);

    // The tabs: "LOADLAYER" with "PvpListLayer", "PvpTeamLayer", "SalaryLayer".
    void yunXuBangClick(ZTObject* sender);
    void buZhenClick(ZTObject* sender);
    void fengLuClick(ZTObject* sender);

    // Claims (and swallows) a touch that begins inside navBG or toolsBG.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int curLayer() const { return curLayer_; }
    ZTLayer* parentCommander() const { return parentCommander_.get(); }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTSprite* toolsBG() const { return toolsBG_.get(); }
    ZTMenuItemImage* tab(int type) const { return type >= 0 && type < 3 ? tabs_[type].get() : nullptr; }
    ZTLabelTTF* xiuweiLabel() const { return xiuweiLabel_.get(); }
    ZTNode* xiuweiStroke() const { return xiuweiStroke_.get(); }
    RollNumber* timerLabel() const { return timerLabel_.get(); }
    // The ladder info line's value labels (title, rank, today's fights), once drawn.
    ZTLabelTTF* titleLabel() const { return titleLabel_.get(); }
    ZTLabelTTF* rankLabel() const { return rankLabel_.get(); }
    ZTLabelTTF* countLabel() const { return countLabel_.get(); }
    float winSizeH() const { return winSizeH_; }
    float winSizeW() const { return winSizeW_; }
    float winSizeHFix() const { return winSizeHFix_; }

protected:
    ~PvpNavBar() override = default;

private:
    int curLayer_ = kLadder;
    ZTWeak<ZTLayer> parentCommander_;
    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    Ref<ZTSprite> navBG_;
    Ref<ZTSprite> toolsBG_;
    Ref<ZTMenuItemImage> tabs_[3];
    Ref<ZTLabelTTF> xiuweiLabel_;
    Ref<ZTNode> xiuweiStroke_;
    Ref<RollNumber> timerLabel_;
    Ref<ZTLabelTTF> titleLabel_;
    Ref<ZTLabelTTF> rankLabel_;
    Ref<ZTLabelTTF> countLabel_;
};
