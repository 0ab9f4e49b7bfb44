#pragma once
// FightEndLayer: the result screen of a stage battle (game modes 0 normal,
// 1 hard, 2 activity, 3 tower). The battle scene keeps its whole fight reply
// as KWUC lastFightDict and replaces the running scene with scene(); the
// screen then shows the outcome, the stage names, the experience bar with the
// experience and silver gained rolling up, the assisting friend with the add-
// friend box, and either the level-up panel and the prizes (a won fight) or a
// consolation text with a button to the shop (a lost one). It asks
// "base/playerbase" for the player's figures, writes them to the player row and
// the top bar, and marks the stored fight finished. Close goes back to the list
// the fight came from (home after a fight resumed at start) through a fresh
// root scene.
//
// Again and auto fight (FightEndAgain.cpp): the again button, and with auto
// fight on the screen itself 3.0 s after the player's figures arrived, run
// one chain back into the same stage: "friend/request" to the fight's
// assisting friend (skipped when the fight had none), "BeforeFight/checkpve"
// for the stage, "pve/friendlist", whose first entry becomes the next fight's
// assisting friend (KWUC AssistingFriend, AssistingZhenfa and its slot of
// teamArr), "pve/setfriend", and the battle scene anew. A refused check ends
// the chain: "BCCE06" (no attempt left today) with the maid's attempts-reset
// offer, any other code with a toast of the reply's "msg"; auto fight goes
// off. The replies of the two friend calls are not opened. A failed request
// shows the network alert and ends the chain, as does a reply of the check or
// of the friend list that the envelope refused (its own alert is up); the
// again and close buttons can then be pressed, so the player may retry or
// leave. One chain at a time.
// The auto toggle needs VIP 3 or level 40, else the maid offers the recharge.
//
// Every node below is a child (or grandchild) of the layer and lives as long
// as it; prizeList keeps the prize views as well, and lets them go when the
// layer goes. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"

class CardView;
class RollNumber;
class VKScrollView;
class ZTLabelTTF;
class ZTMenuItemImage;
class ZTNode;
class ZTProgressTimer;
class ZTRenderTexture;
class ZTScene;
class ZTSprite;

class FightEndLayer : public ZTLayer {
    ZT_CLASS(FightEndLayer)

public:
    // The wait before the prize strip after a level-up, and the panel's fade.
    static constexpr float kLevelUpShowSeconds = 3.0f;
    static constexpr float kLevelUpFadeSeconds = 0.6f;
    // Prize k becomes visible kPrizeFirstDelay + k * kPrizeStep s after the
    // strip is made, and is fully shown kPrizeFadeSeconds later.
    static constexpr float kPrizeFirstDelay = 0.6f;
    static constexpr float kPrizeStep = 0.25f;
    static constexpr float kPrizeFadeSeconds = 0.9f;
    // The experience and silver gained roll up over this.
    static constexpr float kRollSeconds = 3.0f;
    // The top bar's currency counters roll to the new totals over this.
    static constexpr float kCounterSeconds = 2.5f;
    // Auto fight starts the chain this long after the figures arrived.
    static constexpr float kAutoFightDelay = 3.0f;
    // Auto fight is open from this VIP level, or from this player level.
    static constexpr int kAutoFightVip = 3;
    static constexpr int kAutoFightLevel = 40;
    static constexpr const char* kNeedVipText =
        "托管功能需要VIP3或人物等级达到40级开放，是否去充值马上成为尊贵VIP？";
    // The check's refusal when the stage has no attempt left today.
    static constexpr const char* kNoAttemptsCode = "BCCE06";

    // A new scene (autoreleased) holding a new result screen for the fight
    // reply in KWUC lastFightDict; the battle scene replaces the running
    // scene with it.
    static ZTScene* scene();

    // The experience bar's percentage (0 to 100) for the experience, the
    // experience at which the level began and that of the next level; full
    // at the last level (no next level above the start).
    static float expPercent(int exp, int levelStartExp, int nextLevelExp);
    // The screen that close goes back to: home after a fight resumed at
    // start (fightFinished 0), else the stage list of the game mode.
    static std::string returnLayerFor(int fightFinished, int gameMode);
    // The prize strip's content width for that many prizes.
    static float prizeStripWidth(std::size_t count);
    // The view of a "drop" entry (autoreleased), or null for a kind that
    // shows nothing.
    static CardView* prizeView(const nlohmann::json& entry);

    bool init() override;
    // Takes the prize views down while the screen still takes changes.
    void onExit() override;

    void makeExpLayer();
    void makeFriendLayer();
    void makePrizeBGLayer();
    void makeLevelUpLayer();
    void makePrizeLayer();
    // Fades the prize views in one after the other.
    void fadeInCard();

    // Sends "base/playerbase"; the reply goes to updatePlayerData.
    void getPlayerBase();
    // The player's figures after the fight: player row, top bar, bars, the
    // stored fight finished. A reply without the whole player
    // (SqlMan::isFightEndRecord) changes none of them: the network alert
    // shows and the buttons are free, as after a refused reply.
    void updatePlayerData(const nlohmann::json& playerBase);
    // A request failed or its reply was dealt with elsewhere: the buttons
    // can be pressed again.
    void requestFailed();

    // ---- Again and auto fight
    // Whether auto fight is open to a player of that VIP level and level.
    static bool autoFightOpen(int vip, int level);
    // The scheduled step: starts the chain when auto fight is on.
    void autoAddFriend();
    // "BeforeFight/checkpve" for the stage of the fight.
    void checkAutoFight();
    void checkFinished(const nlohmann::json& payload);
    // "pve/friendlist"; its "list" goes to setAutoFightFriend.
    void getAutoFightFriend();
    void friendListFinished(const nlohmann::json& payload);
    // The first of the list (records of SqlMan) assists the next fight; then
    // "pve/setfriend" with it.
    void setAutoFightFriend(const nlohmann::json& list);
    // Into the battle scene again.
    void autoFight();
    bool chainRunning() const { return chainRunning_; }

    // The buttons.
    void closeClick(ZTObject* sender);
    void againClick(ZTObject* sender);
    void autoFightClick(ZTObject* sender);
    void goToShop(ZTObject* sender);
    // Back to the list the fight came from (home after a resumed fight).
    void returnListLayer();
    void cleanPrizeList();

    // A touch on the add-friend box ticks or clears it.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    // What the screen shows, for its tests.
    ZTLayer* fightExpLayer() const { return fightExpLayer_; }
    ZTLayer* fightFriendLayer() const { return fightFriendLayer_; }
    ZTLayer* fightPrizeBGLayer() const { return fightPrizeBGLayer_; }
    ZTLayer* fightPrizeLayer() const { return fightPrizeLayer_; }
    ZTLayer* fightLevelUpLayer() const { return fightLevelUpLayer_; }
    ZTMenuItemImage* closeMenuItem() const { return closeMenuItem_; }
    ZTMenuItemImage* againMenuItem() const { return againMenuItem_; }
    ZTMenuItemImage* autoMenuItem() const { return autoMenuItem_; }
    ZTSprite* addFriendBox() const { return addFriendBox_; }
    ZTProgressTimer* expTimer() const { return expTimer_; }
    ZTLabelTTF* expLabel() const { return expLabel_; }
    ZTLabelTTF* levelLabel() const { return levelLabel_; }
    VKScrollView* myScrollView() const { return myScrollView_; }
    int fightWin() const { return fightWin_; }
    float expPre() const { return expPre_; }
    bool isSelected() const { return isSelected_; }
    bool selFriend() const { return selFriend_; }
    const std::vector<Ref<CardView>>& prizeList() const { return prizeList_; }
    RollNumber* expRoll() const { return expRoll_; }
    RollNumber* goldRoll() const { return goldRoll_; }

protected:
    ~FightEndLayer() override = default;

private:
    ZTLayer* fightExpLayer_ = nullptr;
    ZTLayer* fightFriendLayer_ = nullptr;
    ZTLayer* fightPrizeBGLayer_ = nullptr;
    ZTLayer* fightPrizeLayer_ = nullptr;
    ZTLayer* fightLevelUpLayer_ = nullptr;
    ZTMenuItemImage* closeMenuItem_ = nullptr;
    ZTMenuItemImage* againMenuItem_ = nullptr;
    ZTSprite* addFriendBox_ = nullptr;
    ZTMenuItemImage* autoMenuItem_ = nullptr;
    ZTProgressTimer* expTimer_ = nullptr;
    ZTLabelTTF* expLabel_ = nullptr;
    ZTRenderTexture* expLabelStroke_ = nullptr;
    ZTLabelTTF* levelLabel_ = nullptr;
    ZTRenderTexture* levelLabelStroke_ = nullptr;
    VKScrollView* myScrollView_ = nullptr;
    int fightWin_ = 0;
    float expPre_ = 0;
    bool isSelected_ = true;
    bool selFriend_ = true;
    std::vector<Ref<CardView>> prizeList_;
    RollNumber* expRoll_ = nullptr;
    RollNumber* goldRoll_ = nullptr;

    // The first step of the chain: the friend request, or the check when the
    // fight had no assisting friend.
    void startChain();
    void friendRequestFinished(const nlohmann::json& unread);
    void friendSetFinished(const nlohmann::json& unread);
    // The chain ended short of the battle: again and close can be pressed.
    void chainStopped();
    // The auto button's frames for KWUC gameAutoFight.
    void showAutoFrames();
    bool chainRunning_ = false;
};
