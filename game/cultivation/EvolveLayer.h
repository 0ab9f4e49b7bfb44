#pragma once
// EvolveLayer: the evolution screen. One card becomes its evolved form (the
// static card t_card_upgrade names, at the same level) for silver and the
// materials the server names: one suit of items, or copies of one card. The
// screen shows the card before and after, the materials held and missing and
// the cost, sends "card/evolve" on confirmation and plays the evolution
// sequence.
//
// The card is chosen in the card picker (KWUC cacheEvolveDict); the screen is
// built anew from that hand-over each time it is shown. Once a card is shown,
// "card/need" asks for its materials. A card without an evolution row has no
// evolved form: no after side is shown, nothing is asked and it cannot evolve.
//
// After an evolution both stored teams take the new static card id, the
// silver comes from the reply (left as it is when the reply has none), and
// every hand-over cache is cleared. All of that is kept as the reply arrives;
// the sequence only shows it, so leaving the screen before it ends loses
// nothing.
//
// Busy: while the evolution request or its sequence runs, buttons and taps do
// nothing; a failed request or a refused reply clears it and leaves the screen
// as it was before the tap (the evolve button answers again), and gives the
// tutorial's step back. A refused "card/need" reply makes the evolution
// unavailable until the materials are asked for again.
//
// Requests put their overlay, alerts and toasts on KWUC rootLayer (the screen
// when there is none); a reply that comes after the screen went is dropped.
// The screen owns the views of its three lists. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/MiddleCard.h"

class AniButton;
class RollNumber;
class UpgradeNavBar;
class ZTSprite;

class EvolveLayer : public ZTLayer, public MiddleCardReceiver {
    ZT_CLASS(EvolveLayer)

public:
    static constexpr const char* kNeedPath = "card/need";
    static constexpr const char* kEvolvePath = "card/evolve";
    static constexpr const char* kNoGoldToast = "大仙～你的银两不够转生，真是囊中羞涩啊...";
    static constexpr int kSuit = 1;
    static constexpr int kCard = 2;

    static EvolveLayer* layer();
    bool init() override;

    // The star frame of a star count: "HeroEvolveStar2" to "HeroEvolveStar6", else "HeroEvolveStar1".
    static std::string getHeroStar(int star);
    // The x of the material view i: -119, -59, 1, 61, then 120 for a suit's fifth
    // item; a card's fifth copy stands at 121 and each later one 60 further.
    static float materialX(int i, bool suit);

    void checkSelected();
    void showEvolveBefore();
    void showEvolveAfter();
    void btnSelectCardClick(ZTObject* sender);
    void middleCardClick(MiddleCard* card) override;
    void btnEvolveClick(ZTObject* sender);
    void requestGetNeedItems();
    void evolve();
    void needFinished(const nlohmann::json& payload);
    void evolveFinished(const nlohmann::json& payload);
    void requestFailed();
    void needSuit(int suitID, const nlohmann::json& list);
    void needCard(const nlohmann::json& entry);
    // The evolve reply: what it changes is kept at once, then the sequence shows it.
    void evolveEffect(const nlohmann::json& reply);
    void cleanItemList();
    void cleanItemRollList();
    void cleanActItemList();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    // The random draw of the flying copies (tests set a fixed one).
    void setDraw(std::function<std::uint32_t()> draw) { draw_ = std::move(draw); }

    bool isDoing() const { return isDoing_; }
    bool canEvolve() const { return canEvolve_; }
    int evolType() const { return evolType_; }
    int evolveHeroID() const { return evolveHeroID_; }
    int needGold() const { return needGold_; }
    const nlohmann::json& afterCardDic() const { return afterCardDic_; }
    const std::vector<Ref<ZTNode>>& itemList() const { return itemList_; }
    const std::vector<Ref<ZTNode>>& lackMarks() const { return lackMarks_; }
    // Per suit item, the node holding its count labels.
    const std::vector<Ref<ZTNode>>& countLabels() const { return countLabels_; }
    const std::vector<Ref<RollNumber>>& itemRollList() const { return itemRollList_; }
    const std::vector<Ref<MiddleCard>>& actItemList() const { return actItemList_; }
    UpgradeNavBar* navBar() const { return navBar_; }
    AniButton* btnSelectCard() const { return btnSelectCard_; }
    AniButton* btnEvolve() const { return btnEvolve_; }
    ZTLayerRGBA* beforeTipLayer() const { return beforeTipLayer_; }
    ZTLayerRGBA* afterTipLayer() const { return afterTipLayer_; }
    ZTSprite* suitMask() const { return suitMask_; }
    RollNumber* evolveTipNum() const { return evolveTipNum_; }
    MiddleCard* beforeCardIcon() const { return beforeCardIcon_; }
    MiddleCard* afterCardIcon() const { return afterCardIcon_; }

protected:
    ~EvolveLayer() override;

private:
    void showSide(ZTLayerRGBA* side, const nlohmann::json& record, bool after);

    bool isDoing_ = false;
    bool canEvolve_ = false;
    int evolType_ = 0;
    int evolveHeroID_ = 0;
    int needGold_ = 0;
    float expActionTime_ = 0;
    nlohmann::json afterCardDic_ = nlohmann::json::object();
    std::vector<Ref<ZTNode>> itemList_;    // the material views
    std::vector<Ref<ZTNode>> lackMarks_;    // the marks over missing card copies
    std::vector<Ref<ZTNode>> countLabels_;  // a suit item's count labels, one holder each
    std::vector<Ref<RollNumber>> itemRollList_;
    std::vector<Ref<MiddleCard>> actItemList_;
    std::function<std::uint32_t()> draw_;
    // Children of the screen: live as long as it does.
    UpgradeNavBar* navBar_ = nullptr;
    ZTLayerRGBA* beforeTipLayer_ = nullptr;
    ZTLayerRGBA* afterTipLayer_ = nullptr;
    ZTSprite* selectHeroTip_ = nullptr;
    ZTSprite* suitBG_ = nullptr;
    ZTSprite* suitMask_ = nullptr;
    ZTSprite* lights_ = nullptr;
    AniButton* btnSelectCard_ = nullptr;
    AniButton* btnEvolve_ = nullptr;
    RollNumber* evolveTipNum_ = nullptr;
    MiddleCard* beforeCardIcon_ = nullptr;
    MiddleCard* afterCardIcon_ = nullptr;
};
