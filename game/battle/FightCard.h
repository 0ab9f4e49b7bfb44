#pragma once
// FightCard: the card that stands on the line-up and on the battlefield. It
// shows the card's battle art inside its frame and background, the job icon,
// a card back for the face-down state, a shadow mask, an HP bar, a buff slot
// and an effect slot, and a pulsing "dead" marker while it is dead. It follows
// drags by touch and reports them to the layer that holds it; the act replay
// (FightMan) animates hits, deaths, buffs and HP on it. The card keeps no
// timers and makes no requests.
//
// Colour and opacity (tints and fades run on the card) go to every direct
// child that takes them; the card itself draws nothing.
//
// Main thread only.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

class FileMan;
class FightCard;
class ZTLayer;
class ZTProgressTimer;
class ZTSprite;

// What the layer that holds a card may answer; the card calls each only where
// the layer implements it, and never a layer that is gone.
class FightCardClickReceiver {  // a touch began on the card
public:
    virtual ~FightCardClickReceiver() = default;
    virtual void fightCardClick(FightCard* card) = 0;
};
class FightCardClickMoveReceiver {  // the touch moved (only then does the card follow it)
public:
    virtual ~FightCardClickMoveReceiver() = default;
    virtual void fightCardClickMove(FightCard* card) = 0;
};
class FightCardClickEndReceiver {  // the drag ended
public:
    virtual ~FightCardClickEndReceiver() = default;
    virtual void fightCardClickEnd(FightCard* card) = 0;
};
class FightCardReviveReceiver {  // a dead card was tapped
public:
    virtual ~FightCardReviveReceiver() = default;
    virtual void fightCardRevive(FightCard* card) = 0;
};

class FightCard : public ZTNodeRGBA, public ZTTouchOneByOneDelegate {
    ZT_CLASS(FightCard)

public:
    // The card of a system card id (the computer team's bare ids), from its
    // level-1 record; autoreleased.
    static FightCard* loadCardWithID(const std::string& cardId);
    // The card of a card record; autoreleased.
    static FightCard* loadCardWithDict(const nlohmann::json& cardDict);

    virtual bool initLoadCardWithDict(const nlohmann::json& cardDict);

    // Face down (the back shows, the art hides) or face up.
    virtual void setIsFlip(bool flip);
    bool isFlip() const { return isFlip_; }
    virtual void setBoss() {}
    // Dead: the "CardDie" marker pulses where the card was; art, frame,
    // background, mask, job icon, HP bar and buff slot hide.
    virtual void die();
    // Alive again: the marker goes, the card shows; HP bar and buff slot stay hidden.
    virtual void revive();

    // Passed to every direct child that takes them; color answers the last set.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(ztColor3B color) override;
    ztColor3B color() const override { return curColor_; }

    // The receiver of the card's touch call-backs (held weakly).
    void setParentLayer(ZTLayer* layer);
    // Leaves the touch dispatcher for good (also across later entries).
    void setDisableDispatcher();

    void onEnter() override;
    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

    int order() const { return order_; }
    void setOrder(int order) { order_ = order; }
    const nlohmann::json& cardDict() const { return cardDict_; }
    void setCardDict(nlohmann::json dict) { cardDict_ = std::move(dict); }
    bool canMove() const { return canMove_; }
    void setCanMove(bool canMove) { canMove_ = canMove; }
    bool isDie() const { return isDie_; }
    void setIsDie(bool isDie) { isDie_ = isDie; }
    int curHP() const { return curHP_; }
    void setCurHP(int hp) { curHP_ = hp; }
    int maxHP() const { return maxHP_; }
    void setMaxHP(int hp) { maxHP_ = hp; }
    CGPoint fightPoint() const { return fightPoint_; }
    void setFightPoint(CGPoint point) { fightPoint_ = point; }
    CGPoint comePoint() const { return comePoint_; }
    void setComePoint(CGPoint point) { comePoint_ = point; }

    ZTSprite* effectSprite() const { return effectSprite_.get(); }
    void setEffectSprite(ZTSprite* sprite);
    ZTSprite* buffSprite() const { return buffSprite_.get(); }
    void setBuffSprite(ZTSprite* sprite);
    ZTSprite* HPBG() const { return HPBG_.get(); }
    void setHPBG(ZTSprite* sprite);
    ZTProgressTimer* HPProgress() const { return HPProgress_.get(); }
    void setHPProgress(ZTProgressTimer* timer);
    ZTSprite* cardBgMask() const { return cardBgMask_.get(); }
    void setCardBgMask(ZTSprite* sprite);
    ZTSprite* cardJob() const { return cardJob_.get(); }
    void setCardJob(ZTSprite* sprite);

    // Children without accessors of their own in the game, for tests and tools.
    FileMan* cardSprite() const { return cardSprite_; }
    ZTSprite* dieSprite() const { return dieSprite_; }
    ZTSprite* cardFrame() const { return cardFrame_; }
    ZTSprite* cardBg() const { return cardBg_; }
    ZTSprite* cardBack() const { return cardBack_; }

protected:
    ~FightCard() override;

private:
    // Children (held by the card as their parent).
    FileMan* cardSprite_ = nullptr;
    ZTWeak<ZTLayer> parentLayer_;
    ZTSprite* dieSprite_ = nullptr;
    ZTSprite* cardFrame_ = nullptr;
    ZTSprite* cardBg_ = nullptr;
    ZTSprite* cardBack_ = nullptr;
    ztColor3B curColor_{255, 255, 255};
    bool isDisableDispatcher_ = false;
    bool isMove_ = false;
    CGPoint clickPoint_{};
    CGPoint worldPoint_{};
    bool canMove_ = true;
    bool isDie_ = false;
    bool isFlip_ = false;
    int order_ = 0;
    nlohmann::json cardDict_;
    Ref<ZTSprite> effectSprite_;
    Ref<ZTSprite> buffSprite_;
    int curHP_ = 0;
    int maxHP_ = 0;
    Ref<ZTSprite> HPBG_;
    Ref<ZTProgressTimer> HPProgress_;
    Ref<ZTSprite> cardBgMask_;
    Ref<ZTSprite> cardJob_;
    CGPoint fightPoint_{};
    CGPoint comePoint_{};
};
