#pragma once
// FisherLayer: the fishing page of the adventure hub. The page names the two
// daily windows, noon and dusk; the server says when the hook may be raised
// ("activity/FishInfo" "f_open_time", seconds), which a countdown shows.
// When it ends (or at once, with no time left and no catch made, "f_count"
// 0) the fishing button comes on. Raising the hook ("activity/Fish") brings
// a green ("f_fish" 0) or a red fish: the fisherman pulls, a light turns,
// the fish grows in and, 1.6 s after the reply, the shell's fish dialog
// (Tip::getFish) offers it to eat or to pack. After the dialog reports an
// eat or a pack the reveal goes and the countdown runs again from the
// reply's "f_open_time"; the button stays off until that ends. A catch that
// is still waiting when the page opens ("f_rest_time" above 0, "f_is_deal"
// 0) goes to the fish dialog at once.
//
// Requests put their wait overlay (animated for the info, still for the
// hook) and alerts on KWUC rootLayer (the page itself when there is none);
// a reply after the page went is dropped. A failed request shows the network
// alert; an error reply (already shown) changes nothing.
// A hook that failed or was refused gives the button back for another try.
// Without the event's row in the game database there is no intro and no
// countdown, and the button stays off.
//
// Touches: claimed at priority 0 without swallowing, nothing done with them.
// The page reports the page view "FisherLayer". It owns the reveal layer and
// the countdown; the fish dialog is shown on it and closes when it goes.
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/Tip.h"

class ZTMenuItemImage;
class ZTRenderTexture;
class ZTSprite;

class FisherLayer : public ZTLayer, public RollNumberTimeUp, public TipResetFishingCommander {
    ZT_CLASS(FisherLayer)

public:
    static constexpr const char* kInfoPath = "activity/FishInfo";
    static constexpr const char* kFishPath = "activity/Fish";
    static constexpr const char* kTimerTag = "fisher";
    static constexpr const char* kWaitText = "后可起钩";
    static constexpr const char* kNoonText = "正午（12点-13点）";
    static constexpr const char* kDuskText = "黄昏（18点-19点）";
    static constexpr ztColor3B kGold{227, 179, 43};

    static FisherLayer* layer();
    bool init() override;
    void onExit() override;

    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    // The head band, the windows and the countdown of the event's record.
    void showIntro(const nlohmann::json& record);
    void fishingButtonClick(ZTObject* button);
    // The reveal of a catch.
    void showFishingAction(const nlohmann::json& reply);
    void doTimeUp(const std::string& tag) override;
    void resetFishing(Tip* tip) override;

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    bool canGetFish() const { return canGetFish_; }
    bool fishing() const { return fishing_; }
    ZTMenuItemImage* fishingMenuItem() const { return fishingMenuItem_; }
    ZTSprite* fishManSprite() const { return fishManSprite_; }
    RollNumber* getFishTimerLabel() const { return getFishTimerLabel_; }
    ZTLabelTTF* getFishTimerTipLabel() const { return timerTip_.label; }
    ZTRenderTexture* getFishTimerTipStroke() const { return timerTip_.stroke; }
    ZTLayer* showFishLayer() const { return showFishLayer_; }

protected:
    ~FisherLayer() override = default;

private:
    void showTimer(bool shown);
    void fishFinished(const nlohmann::json& payload);

    ZTLayer* showFishLayer_ = nullptr;            // a child while a catch is shown
    ZTMenuItemImage* fishingMenuItem_ = nullptr;  // in its menu, a child
    ZTSprite* fishManSprite_ = nullptr;           // a child
    RollNumber* getFishTimerLabel_ = nullptr;     // a child once the intro is up
    ui::StrokedLabel timerTip_;                   // children once the intro is up
    bool canGetFish_ = false;
    bool fishing_ = false;
};
