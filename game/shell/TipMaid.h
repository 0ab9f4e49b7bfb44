#pragma once
// TipMaid: the one prompt dialog in which the maid asks the player a short
// question, in seven modes (its tag in brackets, given to every button as its
// selectTag):
//  - pay ("pay"): too few spirit stones; "确认" opens the recharge list;
//  - binding ("binding"): bind the account before a recharge; "好的" opens
//    the binding page, "不用" calls TMCancel;
//  - needVip ("needvip"): the caller's text; "确认" opens the recharge list;
//  - pveTimesReset ("pveTimesReset"), buyCake ("buyCake"), reborn ("reborn"):
//    the goods 29, 18 and 26 with their count and price, bought with
//    "shop/buyitem" and used with "item/reset" or "item/used"; these open
//    once the goods list ("item/allgoods") has come;
//  - reName ("reName"): a nick field; "确认" sends "player/changenick".
// "取消" and a touch outside the dialog close it without a call-back.
//
// The commander, the screen that opened the dialog, is held weakly: a
// commander that is gone (its screen was replaced while a reply was in
// flight) is called by no one. It is called back only through the
// interfaces below that it implements. The layer the dialog is shown on is
// held weakly too: the requests' overlay and alerts go on it, and a reply
// that comes after it went is dropped (GameCall). A failed request closes
// the overlay, shows the network alert and leaves the dialog as it was.
//
// One shared instance, made on first use and never destroyed. Shown at z
// order 30; it takes touches one by one at priority -154, swallowing the
// touches it claims; its buttons use the same priority and, registered after
// it, see touches first.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/ui/AniButton.h"
#include "game/shell/SharedPopUp.h"

class TipMaid;
class ZTAnimation;
class ZTLabelTTF;
class ZTSprite;
class ZTTextInput;

// The call-backs of the dialog's commander, each made only when the commander implements it.
class TMPveTimesResetCommander {
public:
    // The stage's attempts were reset.
    virtual void TMPveTimesReset(TipMaid* tipMaid) = 0;

protected:
    ~TMPveTimesResetCommander() = default;
};

class TMBuyFinishedCommander {
public:
    // A cake was bought.
    virtual void TMBuyFinished(TipMaid* tipMaid) = 0;

protected:
    ~TMBuyFinishedCommander() = default;
};

class TMReNameCommander {
public:
    // The server took the new nick.
    virtual void TMReName(const std::string& nick) = 0;

protected:
    ~TMReNameCommander() = default;
};

class TMCancelCommander {
public:
    // Declined ("不用"), or the soul item was used.
    virtual void TMCancel(TipMaid* tipMaid) = 0;

protected:
    ~TMCancelCommander() = default;
};

class TipMaid : public SharedPopUp {
    ZT_CLASS(TipMaid)

public:
    static constexpr int kZOrder = 30;
    static constexpr int kTouchPriority = -154;
    // The longest nick in counted characters (an ideograph counts twice).
    static constexpr int kNickMaxLength = 12;

    static constexpr const char* kPaySay = "大仙～我们的灵石不够啦！真是囊中羞涩呀...补些货吧。";
    static constexpr const char* kBindingSay = "大仙～充值前先绑定帐号会安全很多，是否现在去绑定？";
    static constexpr const char* kPveTimesResetSay =
        "大仙～此关卡已达今日挑战上限，城门紧闭。是否找土行孙开个后门增加5次机会？";
    static constexpr const char* kReNameSay = "不管你是要逃钱债还是逃情债，只要你有神来笔，我都可以帮你～";
    static constexpr const char* kBuyCakeSay = "大仙～是否买个美味铜锣烧贿赂召魂童子？";
    static constexpr const char* kRebornSay = "大仙～是否使用“灵珠子元神”？可获得2倍升星几率！";
    static constexpr const char* kEmptyNickToast = "大仙，多少写个字吧，黑名黑户在云墟是没法混的～";
    static constexpr const char* kReNamedToast = "改名成功！神来笔也随之消失...";
    static constexpr const char* kSoulUsedToast = "由于使用了灵珠子元神，李靖发动2倍吃奶劲挥出了手中剑...";

    static TipMaid* sharedTipMaid();
    bool init() override;

    // Loads the tip dialogs' sheets and eye animations, and the goods icons,
    // each when it is not in the caches (the maid's and the tip panel's).
    static void loadArt();
    // Whether the touch lies strictly inside the node's content box.
    static bool touchInside(ZTNode* node, ZTTouch* touch);
    // The veil that dims the screen behind a tip dialog, added to the dialog
    // (none without its image).
    static ZTSprite* addDimmer(ZTNode* dialog);
    // Asks for the player's goods list ("item/allgoods") on the layer.
    static void askGoodsList(ZTNode* layer, GameCall::OnReply onReply);

    // ---- The modes: each sets the mode up for the layer and the commander
    // (neither kept) and shows it at once, or (the goods modes) once the
    // goods list has come.
    void pay(ZTNode* layer, ZTObject* commander);
    void binding(ZTNode* layer, ZTObject* commander);
    void needVip(const std::string& text, ZTNode* layer, ZTObject* commander);
    void reName(ZTNode* layer, ZTObject* commander);
    void pveTimesReset(ZTNode* layer, ZTObject* commander);
    void buyCake(ZTNode* layer, ZTObject* commander);
    void reborn(ZTNode* layer, ZTObject* commander);

    // Shows the dialog for the current mode on the layer (a dialog already
    // up is taken down first): it pops from 118 points below the centre
    // (scale 0.01 to 1.1 to 1.0 in 0.4 s).
    void show(ZTNode* layer);
    // The set-ups that also switch the mode in place.
    void payInfo();
    void pveTimesResetInfo();
    void rebornInfo();
    // The mode's content; rebuilt in place.
    void makeInfo();
    void replaceInfo();
    // One eye animation, then the next after 5.0 to 7.9 s.
    void playAni(float);
    // Asks for the goods list.
    void loadPage();

    // ---- The buttons (their selectTag is the mode's tag).
    void confirm(ZTObject* button);
    void cancel(ZTObject* button);
    void buy(ZTObject* button);
    void use(ZTObject* button);
    // close() hides the dialog ("取消", a touch outside, the end of a flow).
    void closeClick(ZTObject* button);

    // ---- The replies.
    void goodsListFinished(const nlohmann::json& payload);
    void pveTimesResetFinished(const nlohmann::json& payload);
    void reNameFinished(const std::string& nick);
    void buyFinished(const nlohmann::json& payload);
    void rebornUseSoulFinished(const nlohmann::json& payload);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    bool initChildren() const { return initChildren_; }
    void setInitChildren(bool built) { initChildren_ = built; }
    using SharedPopUp::setRunning;
    const nlohmann::json& useItemDict() const { return useItemDict_; }
    void setUseItemDict(nlohmann::json dict) { useItemDict_ = std::move(dict); }
    const std::string& thisSelTag() const { return thisSelTag_; }
    const std::string& maidSay() const { return maidSay_; }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    ZTNode* parentLayer() const { return parentLayer_.get(); }
    ZTLayer* infoLayer() const { return infoLayer_.get(); }
    ZTTextInput* nameInput() const { return nameInput_.get(); }
    ZTSprite* tipBG() const { return tipBG_.get(); }
    ZTSprite* ourMaidEye() const { return ourMaidEye_.get(); }
    // The random draws of the eye loop (tests set fixed ones).
    void setDraw(std::function<std::uint32_t()> draw) { draw_ = std::move(draw); }

protected:
    ~TipMaid() override = default;

private:
    void setUp(ZTNode* layer, ZTObject* commander, const std::string& tag, const std::string& say, bool useItem,
               bool useCancelBtn, bool useYesOrNo);
    void makeChildren();
    void clearOpening() override;
    AniButton* addButton(const std::string& text, const char* colour, const AniButton::Selector& action,
                         const std::string& tag, CGPoint position, float scale);
    void addGoods();
    void addNameInput();
    int goodsIdOfMode() const;
    // Calls f with the commander as the interface I, when it lives and implements it.
    template <class I, class F>
    void tellCommander(F f) {
        Ref<ZTObject> commander = parentCommander_.lock();
        if (auto* receiver = dynamic_cast<I*>(commander.get())) f(receiver);
    }

    ZTWeak<ZTNode> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    Ref<ZTSprite> blackBg_;
    Ref<ZTSprite> tipBG_;
    Ref<ZTLayer> infoLayer_;
    Ref<ZTSprite> ourMaid_;
    Ref<ZTSprite> ourMaidEye_;
    Ref<ZTAnimation> ourMaidAni_;
    Ref<ZTAnimation> ourMaidAniB_;
    Ref<ZTLabelTTF> sayLabel_;
    Ref<ZTTextInput> nameInput_;
    Ref<ZTSprite> reNameInput_;
    std::string maidSay_;
    std::string thisSelTag_;
    bool useItem_ = false;
    bool useCancelBtn_ = false;
    bool useYesOrNo_ = false;
    bool initChildren_ = false;
    nlohmann::json useItemDict_ = nlohmann::json::object();
    std::function<std::uint32_t()> draw_;
};
