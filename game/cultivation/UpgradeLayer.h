#pragma once
// UpgradeLayer: the level-up screen. One card (the master) eats up to five
// others; the screen previews what the master becomes (UpgradePreview) before
// anything is sent, sends "card/upgrade" on confirmation and plays the eating
// and level-up sequence while its numbers roll to the previewed figures.
//
// The screen chooses no cards itself: the card picker writes the hand-over
// (KWUC cacheUpgradeDict, the master; cacheList, the eaten cards in the order
// chosen; cacheGetExp and cacheNeedGold, the picker's preview) and posts
// "UpgradeLayer" again, and the screen is built anew from it each time. Its
// three states: no master; a master without eaten cards; ready.
//
// After a level-up the master's new level and experience are written back
// into the hand-over record (a following level-up starts from them) and the
// level into both stored teams, the eaten cards leave the hand-over, and the
// new silver comes from the reply (left as it is when the reply has none).
// All of that is kept as the reply arrives; the sequence only shows it, so
// leaving the screen before it ends loses nothing.
//
// Busy: while a request or the sequence that follows its reply runs, every
// button and card tap does nothing, so nothing is sent twice. A failed request
// or a reply the envelope refused clears it again.
//
// Requests put their overlay, alerts and toasts on KWUC rootLayer (the screen
// when there is none), which outlives the screen; a reply that comes after the
// screen went is dropped. The screen owns its eaten cards' views. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/MiddleCard.h"
#include "game/cultivation/UpgradePreview.h"

class AniButton;
class MiddleCard;
class RollNumber;
class SmallCard;
class UpgradeNavBar;
class ZTLabelTTF;
class ZTProgressTimer;
class ZTSprite;

class UpgradeLayer : public ZTLayer, public MiddleCardReceiver {
    ZT_CLASS(UpgradeLayer)

public:
    static constexpr const char* kPath = "card/upgrade";
    static constexpr const char* kMaxLevelToast = "将星已满级,无法再进行升级";
    static constexpr const char* kNoGoldToast = "升级所需银两不足";
    static constexpr int kMaxEaten = 5;

    static UpgradeLayer* layer();
    bool init() override;

    // The "eat" text: each card's id followed by a comma, in order ("11,12,13,").
    static std::string eatText(const nlohmann::json& cards);

    void checkMasterAndSlave();
    void showMasterInfo();
    void showSlaveInfo();
    void countLevelUpInfo();
    void showLevelUpBaseInfo();
    void showLevelUpAfterInfo();

    void btnSelectMasterClick(ZTObject* sender);
    void btnSelectSlaveClick(ZTObject* sender);
    void btnUpgradeClick(ZTObject* sender);
    void middleCardClick(MiddleCard* card) override;

    void requestLevelUp();
    void requestFinished(const nlohmann::json& payload);
    void requestFailed();
    void levelUpEffect();
    void cleanOurSlaveCard();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    // Takes the eaten views down while the screen is still on the stage: once
    // it has left for good it takes no more structure changes.
    void onExit() override;

    bool isDoing() const { return isDoing_; }
    int upgradeMasterHeroID() const { return upgradeMasterHeroID_; }
    const UpgradePreview& preview() const { return preview_; }
    const UpgradeSequencePlan& plan() const { return plan_; }
    UpgradeNavBar* navBar() const { return navBar_; }
    AniButton* btnSelectMaster() const { return btnSelectMaster_; }
    AniButton* btnSelectSlave() const { return btnSelectSlave_; }
    AniButton* btnUpgrade() const { return btnUpgrade_; }
    ZTSprite* selMasterBG() const { return selMasterBG_; }
    ZTSprite* selSlaveBG() const { return selSlaveBG_; }
    ZTSprite* heroUpgradeHint() const { return heroUpgradeHint_; }
    ZTLayerRGBA* afterTipLayer() const { return afterTipLayer_; }
    ZTLabelTTF* afterLevelLabel() const { return afterLevelLabel_; }
    ZTProgressTimer* curExpTimer() const { return curExpTimer_; }
    ZTProgressTimer* afterExpTimer() const { return afterExpTimer_; }
    MiddleCard* cardIcon() const { return cardIcon_; }
    const std::vector<Ref<SmallCard>>& ourSlaveCard() const { return ourSlaveCard_; }
    RollNumber* curLevelRN() const { return curLevelRN_; }
    RollNumber* curHPRN() const { return curHPRN_; }
    RollNumber* curAPRN() const { return curAPRN_; }
    RollNumber* curExpRN() const { return curExpRN_; }
    RollNumber* curNeedExpRN() const { return curNeedExpRN_; }
    RollNumber* curGetExpRN() const { return curGetExpRN_; }
    RollNumber* curNeedGlodRN() const { return curNeedGlodRN_; }
    // The labels of the states (select master, its hint, select eaten cards, its hint).
    ZTLabelTTF* hintLabel(int i) const { return i >= 0 && i < 4 ? hintLabels_[i] : nullptr; }

protected:
    ~UpgradeLayer() override = default;

private:
    RollNumber* addRoll(int value, const char* font, int size, ztColor3B colour, CGPoint at);

    bool isDoing_ = false;
    int upgradeMasterHeroID_ = 0;
    UpgradePreview preview_;
    UpgradeSequencePlan plan_;
    nlohmann::json retDataDict_;
    std::vector<Ref<SmallCard>> ourSlaveCard_;
    // Children of the screen: live as long as it does.
    UpgradeNavBar* navBar_ = nullptr;
    ZTLayerRGBA* afterTipLayer_ = nullptr;
    ZTSprite* selMasterBG_ = nullptr;
    ZTSprite* selSlaveBG_ = nullptr;
    ZTSprite* heroUpgradeHint_ = nullptr;
    ZTSprite* bCardEffect_ = nullptr;
    ZTSprite* lights_ = nullptr;
    AniButton* btnSelectMaster_ = nullptr;
    AniButton* btnSelectSlave_ = nullptr;
    AniButton* btnUpgrade_ = nullptr;
    ZTLabelTTF* hintLabels_[4] = {};
    ZTLabelTTF* afterLevelLabel_ = nullptr;
    RollNumber* curLevelRN_ = nullptr;
    RollNumber* curHPRN_ = nullptr;
    RollNumber* curAPRN_ = nullptr;
    RollNumber* curExpRN_ = nullptr;
    RollNumber* curNeedExpRN_ = nullptr;
    RollNumber* curGetExpRN_ = nullptr;
    RollNumber* curNeedGlodRN_ = nullptr;
    ZTProgressTimer* curExpTimer_ = nullptr;
    ZTProgressTimer* afterExpTimer_ = nullptr;
    MiddleCard* cardIcon_ = nullptr;
};
