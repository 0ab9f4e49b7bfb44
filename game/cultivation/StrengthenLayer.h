#pragma once
// StrengthenLayer: one screen in three kinds: strengthening a treasure (it
// eats other treasures), studying a formation (it eats other formations) and
// comprehending a card's skill (it eats skill books). The server decides
// whether an attempt succeeds; the screen only shows the picker's preview
// (odds and silver) before it sends, and afterwards the result, the silver
// the reply reports and, on success, the improved record.
//
// The screen chooses nothing itself: the item picker (SelectItemCard) writes
// the hand-over (the record: KWUC cacheStrengthenDict, cacheLearnZhenfaDict
// or cacheLearnSkillDict by kind; the materials: cacheList; the preview:
// cacheGetExp, the odds in per cent, and cacheNeedGold) and posts the screen's
// name again, and the screen is built anew from it each time. After a success
// the improved record is written back into the hand-over, so the next attempt
// starts from it; success or not, the materials leave the hand-over and the
// silver comes from the reply (left as it is when the reply has none). All of
// that is kept as the reply arrives; the sequence only shows it, so leaving
// the screen before it ends loses nothing.
//
// Busy: while a request or the sequence that follows its reply runs, every
// button, card tap and touch shortcut does nothing, so nothing is sent twice.
// A failed request or a reply the envelope refused clears it again.
//
// Requests put their overlay, alerts and toasts on KWUC rootLayer (the screen
// when there is none); a reply that comes after the screen went is dropped.
// The screen owns its material views. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/MiddleCard.h"

class AniButton;
class MiniCard;
class RollNumber;
class UpgradeNavBar;
class ZTLabelTTF;
class ZTProgressTimer;
class ZTSprite;

class StrengthenLayer : public ZTLayer, public MiddleCardReceiver {
    ZT_CLASS(StrengthenLayer)

public:
    static constexpr int kWeapon = 0;
    static constexpr int kZhenfa = 1;
    static constexpr int kSkill = 2;
    static constexpr int kMaxMaterials = 5;
    static constexpr const char* kWinText = "参悟成功！";
    static constexpr const char* kLoseText = "参悟失败！";

    // What differs between the kinds.
    struct Kind {
        const char* screen;        // the name posted to open it
        const char* page;          // the analytics page
        const char* path;          // the request
        const char* idKey;         // the record's id sent as "master"
        const char* materialKey;   // each material's id in "eat"
        const char* masterPicker;  // the picker of the record
        const char* materialPicker;
        const char* fullToast;
        const char* texts[4];  // prompt, prompt hint, materials text, materials hint
        const char* titleFrame;
        const char* buttons[3][2];  // choose, materials, go: normal and pressed frames
        int tab;
    };
    static const Kind& kindOf(int type);

    static StrengthenLayer* layerWithWeapon();
    static StrengthenLayer* layerWithZhenfa();
    static StrengthenLayer* layerWithSkill();
    bool initWithType(int type);

    // The "eat" text: each material's id followed by a comma, in order ("7,9,12,").
    static std::string eatText(const nlohmann::json& materials, int type);
    // The odds as the screen shows them ("37.50％").
    static std::string oddsText(float percent);

    void checkMasterAndSlave();
    void showMasterInfo();
    void showSlaveInfo();
    void showLevelUpBaseInfo();
    bool isCanDo();

    void btnSelectMasterClick(ZTObject* sender);
    void btnSelectSlaveClick(ZTObject* sender);
    void btnDoClick(ZTObject* sender);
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

    int callFunType() const { return callFunType_; }
    bool isDoing() const { return isDoing_; }
    int upgradeID() const { return upgradeID_; }
    int curLevel() const { return curLevel_; }
    const nlohmann::json& curDataDict() const { return curDataDict_; }
    UpgradeNavBar* navBar() const { return navBar_; }
    AniButton* btnSelectMaster() const { return btnSelectMaster_; }
    AniButton* btnSelectSlave() const { return btnSelectSlave_; }
    AniButton* btnDo() const { return btnDo_; }
    ZTSprite* selectTitleBtn() const { return selectTitleBtn_; }
    ZTSprite* selectedCardBG() const { return selectedCardBG_; }
    ZTSprite* strengthenInfo() const { return strengthenInfo_; }
    // The prompt text, its hint, the materials text, its hint.
    ZTLabelTTF* hintLabel(int i) const { return i >= 0 && i < 4 ? hintLabels_[i] : nullptr; }
    MiddleCard* cardIcon() const { return cardIcon_; }
    const std::vector<Ref<MiniCard>>& ourSlaveCard() const { return ourSlaveCard_; }
    ZTLabelTTF* cardNameLabel() const { return cardNameLabel_; }
    ZTLabelTTF* upgradeOddsLabel() const { return upgradeOddsLabel_; }
    RollNumber* curLevelLabel() const { return curLevelLabel_; }
    RollNumber* needGlodLabel() const { return needGlodLabel_; }
    ZTProgressTimer* levelUpCardShowExp() const { return levelUpCardShowExp_; }
    ZTLabelTTF* resWinLabel() const { return resWinLabel_; }
    ZTLabelTTF* resLoseLabel() const { return resLoseLabel_; }

protected:
    ~StrengthenLayer() override = default;

private:
    const nlohmann::json& cacheOfKind() const;
    void setCacheOfKind(nlohmann::json record);
    void showResult(ZTLabelTTF* label);
    void setOutlinedText(ZTLabelTTF* label, ZTNode*& outline, const std::string& text);

    int callFunType_ = kWeapon;
    bool isDoing_ = false;
    int upgradeID_ = 0;
    int curLevel_ = 0;
    nlohmann::json curDataDict_ = nlohmann::json::object();
    nlohmann::json retDataDict_;
    std::vector<Ref<MiniCard>> ourSlaveCard_;
    // Children of the screen: live as long as it does.
    UpgradeNavBar* navBar_ = nullptr;
    ZTSprite* selectTitleBtn_ = nullptr;
    ZTSprite* selectedCardBG_ = nullptr;
    ZTSprite* strengthenInfo_ = nullptr;
    ZTSprite* lights_ = nullptr;
    AniButton* btnSelectMaster_ = nullptr;
    AniButton* btnSelectSlave_ = nullptr;
    AniButton* btnDo_ = nullptr;
    ZTLabelTTF* hintLabels_[4] = {};
    MiddleCard* cardIcon_ = nullptr;
    ZTLabelTTF* cardNameLabel_ = nullptr;
    ZTNode* cardNameOutline_ = nullptr;
    ZTNode* oddsOutline_ = nullptr;
    ZTLabelTTF* upgradeOddsLabel_ = nullptr;
    RollNumber* curLevelLabel_ = nullptr;
    RollNumber* needGlodLabel_ = nullptr;
    ZTProgressTimer* levelUpCardShowExp_ = nullptr;
    ZTLabelTTF* resWinLabel_ = nullptr;
    ZTLabelTTF* resLoseLabel_ = nullptr;
};
