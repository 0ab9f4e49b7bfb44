#pragma once
// CallingLayer: the soul-calling page of the adventure hub. The player picks
// one five-star card of the own camp's album in the mini-card picker
// (MiniRoleCard, camp mode, opened on KWUC parentLayer, the hub) and calls
// its soul ("activity/call"); the server grants some of that card's souls,
// which the page reveals: a fire flies down, a light turns, the card grows in
// and the count "魂魄X<n>" shows, after which a tap dismisses the reveal and
// the next call needs a new choice of card.
//
// The day's calls are counted by the server ("activity/CallInfo" "f_count"
// of "f_limit_count"); with none left the call button is off and a tap on the
// card slot only says so. From the second call of a day on, a call costs a
// cake; without one the maid offers to sell one (TipMaid buyCake) and nothing
// is sent. Each call reply reports the cakes left (a negative count shows 0).
//
// Busy: while a call runs nothing more is sent; a failed call (network
// alert) or a refused one (the server's text) clears that, and the chosen
// card and the button stay for another try.
//
// Requests put the overlay and alerts on KWUC rootLayer (the page itself when
// there is none); a reply after the page went is dropped. The page reports
// the page view "CallingLayer". Touches: claimed at priority 0 without
// swallowing; one that ends while a finished reveal is shown dismisses it.
//
// Who outlives whom: the page owns its slot, the called card, the reveal
// layer and their actions (stopped with it). KWUC cacheDict holds the chosen
// card's record. Main thread only.

#include <nlohmann/json.hpp>

#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/MiniCard.h"
#include "game/cards/MiniRoleCard.h"
#include "game/shell/TipMaid.h"

class ZTLabelTTF;
class ZTMenuItemImage;
class ZTSprite;

class CallingLayer : public ZTLayer,
                     public MiniCardReceiver,
                     public MiniRoleCardCommander,
                     public TMBuyFinishedCommander {
    ZT_CLASS(CallingLayer)

public:
    static constexpr const char* kInfoPath = "activity/CallInfo";
    static constexpr const char* kCallPath = "activity/call";
    static constexpr const char* kUsedUpText =
        "召魂童子累觉不爱，还是明天再来吧...提升VIP等级召魂童子更有爱哟～";
    static constexpr int kPickerZ = 20;
    static constexpr ztColor3B kGold{227, 179, 43};
    static constexpr ztColor3B kRed{255, 0, 0};
    static constexpr ztColor3B kGreen{0, 255, 0};

    static CallingLayer* layer();
    bool init() override;
    void onExit() override;

    void loadPage();
    void infoFinished(const nlohmann::json& payload);
    void callFinished(const nlohmann::json& payload);
    void requestFailed();
    // The head band: the event's intro and the day's calls.
    void showIntro(const nlohmann::json& record, const nlohmann::json& reply);
    void callButtonClick(ZTObject* button);
    // The reveal of a call reply.
    void playeEffect(const nlohmann::json& reply);

    void miniCardClick(MiniCard* card) override;
    using MiniRoleCardCommander::mRCClick;
    void mRCClick(const nlohmann::json& record) override;
    void mRCClose(MiniRoleCard* picker) override;
    void TMBuyFinished(TipMaid* tipMaid) override;

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

    int callCount() const { return callCount_; }
    int callMaxCount() const { return callMaxCount_; }
    int cakeCount() const { return cakeCount_; }
    bool selectCallingCard() const { return selectCallingCard_; }
    bool showSelectCard() const { return showSelectCard_; }
    bool iscalled() const { return iscalled_; }
    bool canCalling() const { return canCalling_; }
    bool calling() const { return calling_; }
    MiniCard* callingCardIcon() const { return callingCardIcon_; }
    MiniCard* getCardIcon() const { return getCardIcon_; }
    ZTMenuItemImage* callMenuItem() const { return callMenuItem_; }
    ZTLabelTTF* callCountLabel() const { return callCountLabel_; }
    ZTLabelTTF* cakeNumLabel() const { return cakeNumLabel_; }
    ZTLayer* showCallingLayer() const { return showCallingLayer_; }
    ZTSprite* callingManSprite() const { return callingManSprite_; }

protected:
    ~CallingLayer() override = default;

private:
    void dismiss();
    void showCakes();
    void showCallCount(const std::string& text);
    void openPicker();
    // The card slot: the placeholder (no record) or the chosen card.
    void placeSlot(const nlohmann::json* record);
    void placeCalledCard(const nlohmann::json* record);

    ZTLayer* showCallingLayer_ = nullptr;  // children of the page while shown
    ZTSprite* callingManSprite_ = nullptr;
    MiniCard* callingCardIcon_ = nullptr;
    MiniCard* getCardIcon_ = nullptr;
    ZTMenuItemImage* callMenuItem_ = nullptr;
    ZTLabelTTF* callCountLabel_ = nullptr;
    ZTNode* callCountStroke_ = nullptr;
    ZTLabelTTF* cakeNumLabel_ = nullptr;
    ZTNode* cakeNumLabelStroke_ = nullptr;
    ZTNode* cakeIcon_ = nullptr;
    int callCount_ = 0;
    int callMaxCount_ = 0;
    int cakeCount_ = 0;
    bool selectCallingCard_ = false;
    bool showSelectCard_ = false;
    bool iscalled_ = false;
    bool canCalling_ = false;
    bool calling_ = false;
};
