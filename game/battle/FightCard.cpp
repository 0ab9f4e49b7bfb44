/*
 * Builds a battle card from stacked child sprites, switches them between face-up, face-down, dead
 * and living looks, and turns touches into call-backs on the layer that holds the card. Both
 * loaders lead to initLoadCardWithDict, which creates the children that later methods show, hide
 * or tint. A touch stores its grab point when it begins, the move step uses that point to place
 * the card and sets isMove_, and the end step weighs isDie_, isMove_ and the distance travelled to
 * choose between the end and revive call-backs.
 */
#include "game/battle/FightCard.h"

#include <cmath>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTText.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/TapCell.h"

namespace {

// The sheet of the card's frames, backgrounds, job icons, HP bar and marker,
// and a frame it holds.
constexpr const char* kSheet = "MCardFrameSprite_Sheet.plist";
constexpr const char* kSheetProbeFrame = "MCardFrame1";

// What a record without battle art shows.
constexpr const char* kFallbackArt = "card/f_card_0.png";
constexpr const char* kFallbackFrame = "MCardFrame1";
constexpr const char* kFallbackJob = "MCardJob14_1";
constexpr const char* kFallbackBg = "MCardBG1";

// FileMan's placeholder type of battle-card art.
constexpr int kBattleArtType = 4;

// Z orders of the children within the card.
enum : int {
    // Mask and dead marker share the lowest order, beneath the background. The marker is seen only
    // because die() hides the background, frame and art above it.
    kZMask = 0,
    kZDie = 0,
    kZBg = 1,
    kZFrame = 2,
    kZArt = 3,
    kZJob = 4,
    kZBack = 5,
    kZBuff = 6,
    kZEffect = 7,
    kZHPBG = 8,
    kZHPProgress = 9,
};

// The z order of a card while a finger holds it, over its neighbours.
constexpr int kZHeld = 99;

// A dead card's drag shorter than this (points) still counts as a tap.
constexpr float kDeadDragTolerance = 4.0f;

// The dead marker swings between these heights, each half of the pulse lasting
// kDiePulse × gameSpeed seconds, at these opacities.
constexpr float kDieLow = -7.0f;
constexpr float kDieHigh = 7.0f;
constexpr float kDiePulse = 0.7f;
constexpr std::uint8_t kDieDim = 80;

std::string recordText(const nlohmann::json& dict, const char* key) { return ztJsonString(ztJsonMember(dict, key)); }

// Null is skipped, so die() and revive() may pass slots that a setter has emptied.
void setShown(ZTNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

// The layer (held by the caller for the call) as the call-back's receiver;
// null when the layer is gone or does not answer it.
template <class Receiver>
Receiver* receiverOf(const Ref<ZTLayer>& layer) {
    return layer ? dynamic_cast<Receiver*>(layer.get()) : nullptr;
}

}  // namespace

FightCard* FightCard::loadCardWithID(const std::string& cardId) {
    return loadCardWithDict(SqlMan::sharedSqlMan()->getRoleCardDataByID(ztIntValue(cardId)));
}

FightCard* FightCard::loadCardWithDict(const nlohmann::json& cardDict) {
    return ztCreate<FightCard>(ZT_INIT(initLoadCardWithDict, cardDict));
}

FightCard::~FightCard() = default;

bool FightCard::initLoadCardWithDict(const nlohmann::json& cardDict) {
    if (!ZTNodeRGBA::init()) return false;
    // The card keeps its own copy of the record, which FightMan later reads for the treasure
    // cut-in.
    cardDict_ = cardDict;
    order_ = 0;
    canMove_ = true;
    isDie_ = false;
    curHP_ = maxHP_ = 0;
    comePoint_ = fightPoint_ = CGPointZero;
    isMove_ = false;
    curColor_ = ztColor3B{255, 255, 255};
    isDisableDispatcher_ = false;

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One known frame stands for the whole sheet, so a cached sheet is not loaded twice. This has
    // to come before the sprites below, which look their frames up by name.
    if (!frames->checkSpriteFrameByName(kSheetProbeFrame)) frames->addSpriteFramesWithFile(kSheet);

    std::string art = recordText(cardDict, "f_fcard_img");
    std::string md5 = recordText(cardDict, "f_fcard_md5");
    std::string frame = recordText(cardDict, "f_mcard_frame");
    std::string bg = recordText(cardDict, "f_mcard_bg");
    std::string job = recordText(cardDict, "f_job_img");
    // The art decides the whole look: without it the frame, job icon and background are replaced
    // too, even where the record names them, and the md5 is dropped because it belongs to another
    // image.
    if (art.empty()) {
        art = kFallbackArt;
        md5.clear();
        frame = kFallbackFrame;
        job = kFallbackJob;
        bg = kFallbackBg;
    }

    ZTSprite* mask = ZTSprite::spriteWithSpriteFrameName("MCardBGMask");
    mask->setPosition(CGPointMake(0, -2.5f));
    mask->setVisible(false);
    addChild(mask, kZMask);
    cardBgMask_ = mask;

    cardBg_ = ZTSprite::spriteWithSpriteFrameName(bg);
    cardBg_->setPosition(CGPointZero);
    addChild(cardBg_, kZBg);
    // The card takes the background's size here. The size is read right after, and the job icon,
    // buff slot and HP bar are placed from it, so the background has to be built before them.
    Helper::sharedHelper()->setCS(cardBg_->contentSize(), this);
    const CGSize size = contentSize();

    cardBack_ = ZTSprite::spriteWithSpriteFrameName("MCardBack0");
    cardBack_->setPosition(CGPointZero);
    cardBack_->setVisible(false);
    addChild(cardBack_, kZBack);

    cardSprite_ = FileMan::loadWithPath(art, md5, kBattleArtType);
    cardSprite_->setPosition(CGPointMake(-1.7f, 1.0f));
    addChild(cardSprite_, kZArt);

    cardFrame_ = ZTSprite::spriteWithSpriteFrameName(frame);
    cardFrame_->setPosition(CGPointZero);
    addChild(cardFrame_, kZFrame);

    ZTSprite* jobIcon = ZTSprite::spriteWithSpriteFrameName(job);
    // Offsets count from the card's centre. With a background of 100 by 140 the icon stands at
    // (-19, -50).
    jobIcon->setPosition(CGPointMake(-size.width / 2 + 31, -size.height / 2 + 20));
    addChild(jobIcon, kZJob);
    cardJob_ = jobIcon;

    ZTSprite* effect = ZTSprite::spriteWithFile("empty.png");
    effect->setPosition(CGPointZero);
    addChild(effect, kZEffect);
    effectSprite_ = effect;

    ZTSprite* buff = ZTSprite::spriteWithFile("empty.png");
    buff->setScale(1.3f);
    buff->setPosition(CGPointMake(-size.width / 2, size.height / 2));
    buff->setVisible(false);
    addChild(buff, kZBuff);
    buffSprite_ = buff;

    // The bar hangs 10 points under the card's lower edge, at y -80 for a height of 140. The empty
    // bar and its fill share this point so that they lie on each other.
    const CGPoint hpPoint = CGPointMake(0, -size.height / 2 - 10);
    ZTSprite* hpBg = ZTSprite::spriteWithSpriteFrameName("MCardEmptyHP");
    hpBg->setScale(1.0f);
    hpBg->setPosition(hpPoint);
    hpBg->setVisible(false);
    addChild(hpBg, kZHPBG);
    HPBG_ = hpBg;

    // Fills from the left.
    ZTProgressTimer* hp = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName("MCardFullHP"));
    hp->setType(kZTProgressTimerTypeBar);
    // The midpoint's x of 0 pins the left end, and the change rate (1, 0) lets only the width
    // follow the percentage.
    hp->setMidpoint(CGPointMake(0, 0.5f));
    hp->setBarChangeRate(CGPointMake(1, 0));
    hp->setPercentage(100);
    hp->setScale(1.0f);
    hp->setPosition(hpPoint);
    hp->setVisible(false);
    addChild(hp, kZHPProgress);
    HPProgress_ = hp;
    return true;
}

// Frame, background and job icon keep their state; they lie under the back in z order.
void FightCard::setIsFlip(bool flip) {
    isFlip_ = flip;
    setShown(cardBack_, flip);
    setShown(cardSprite_, !flip);
}

// May be called on a card that is already dead: the old marker goes first, so only one pulses. The
// other parts are hidden rather than removed, which lets revive() show them again.
void FightCard::die() {
    if (dieSprite_) {
        dieSprite_->stopAllActions();
        dieSprite_->removeFromParentAndCleanup(true);
        // A plain pointer to a child does not keep it alive, so it is cleared together with the
        // removal.
        dieSprite_ = nullptr;
    }
    if (buffSprite_) {
        buffSprite_->stopAllActions();
        buffSprite_->setVisible(false);
    }
    dieSprite_ = ZTSprite::spriteWithSpriteFrameName("CardDie");
    dieSprite_->setPosition(CGPointMake(0, kDieLow));
    addChild(dieSprite_, kZDie);

    for (ZTNode* part : {static_cast<ZTNode*>(cardSprite_), static_cast<ZTNode*>(cardFrame_),
                         static_cast<ZTNode*>(cardBg_), static_cast<ZTNode*>(cardBgMask_.get()),
                         static_cast<ZTNode*>(cardJob_.get()), static_cast<ZTNode*>(HPBG_.get()),
                         static_cast<ZTNode*>(HPProgress_.get())}) {
        setShown(part, false);
    }
    isDie_ = true;

    // The speed is read once, so a marker keeps its pace if the speed changes later. At gameSpeed
    // 0.8 each half lasts 0.56 s and a full pulse 1.12 s.
    const float t = kDiePulse * KWUC::sharedKWUC()->gameSpeed();
    // Fading and moving run together in each half, and the second half ends at the height and
    // opacity where the first begins, so the repeat has no jump.
    ZTActionInterval* up = ZTSpawn::actionOne(ZTFadeTo::actionWithDuration(t, kDieDim),
                                              ZTMoveTo::actionWithDuration(t, CGPointMake(0, kDieHigh)));
    ZTActionInterval* down = ZTSpawn::actionOne(ZTFadeTo::actionWithDuration(t, 255),
                                                ZTMoveTo::actionWithDuration(t, CGPointMake(0, kDieLow)));
    dieSprite_->runAction(ZTRepeatForever::actionWithAction(ZTSequence::actionOne(up, down)));
}

void FightCard::revive() {
    if (dieSprite_) {
        dieSprite_->removeFromParentAndCleanup(true);
        dieSprite_ = nullptr;
    }
    for (ZTNode* part : {static_cast<ZTNode*>(cardSprite_), static_cast<ZTNode*>(cardFrame_),
                         static_cast<ZTNode*>(cardBg_), static_cast<ZTNode*>(cardBgMask_.get()),
                         static_cast<ZTNode*>(cardJob_.get())}) {
        setShown(part, true);
    }
    // Only the look and this flag change; curHP_ is left as it was.
    isDie_ = false;
}

void FightCard::setOpacity(std::uint8_t opacity) {
    // Kept on the card too, so that a fade starts from the card's own opacity.
    ZTNodeRGBA::setOpacity(opacity);
    if (!children()) return;
    // Children are of different classes, hence the casts. One that answers neither the RGBA
    // protocol nor ZTLayer keeps its opacity.
    for (ZTObject* child : *children()) {
        if (auto* rgba = dynamic_cast<ZTRGBAProtocol*>(child)) {
            rgba->setOpacity(opacity);
        } else if (auto* layer = dynamic_cast<ZTLayer*>(child)) {
            layer->setOpacity(opacity);
        }
    }
}

void FightCard::setColor(ztColor3B color) {
    // Stored before the check for children, so color() answers the last colour even for a card
    // without any, and a tint starts from it.
    curColor_ = color;
    ZTNodeRGBA::setColor(color);
    if (!children()) return;
    for (ZTObject* child : *children()) {
        if (auto* rgba = dynamic_cast<ZTRGBAProtocol*>(child)) {
            rgba->setColor(color);
        } else if (auto* art = dynamic_cast<FileMan*>(child)) {
            art->setColor(color);
        }
    }
}

void FightCard::setParentLayer(ZTLayer* layer) { parentLayer_ = layer; }

void FightCard::setDisableDispatcher() {
    ZTDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    // Removal alone would last only until the next onEnter, which registers the card again unless
    // this flag is set.
    isDisableDispatcher_ = true;
}

void FightCard::onEnter() {
    // Priority 0 with swallowing on: a touch that the card claims is not passed to delegates after
    // it.
    if (!isDisableDispatcher_) ZTDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
    ZTNodeRGBA::onEnter();
}

void FightCard::onExit() {
    ZTDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    ZTNodeRGBA::onExit();
}

// Answering true claims the touch, so its moved and ended events come here. For a card that may
// not move, both return at once.
bool FightCard::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    // A card that may not move takes every touch that reaches it, wherever it lies.
    if (!canMove_) return true;
    if (!ui::touchInBox(cardBg_, touch, true)) return false;

    // Keeps the card alive during the call-back, which may take it off its parent while the lines
    // below still use its members.
    Ref<FightCard> self(this);
    const Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* receiver = receiverOf<FightCardClickReceiver>(layer)) receiver->fightCardClick(this);

    // clickPoint_ is in the card's own unscaled space and serves the drag; worldPoint_ is the same
    // spot in world space and serves the distance measured at the end.
    clickPoint_ = convertTouchToNodeSpace(touch);
    worldPoint_ = convertToWorldSpace(clickPoint_);
    setZOrder(kZHeld);
    return true;
}

void FightCard::ztTouchMoved(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!canMove_) return;
    // Set before the receiver is looked up, so the end step knows of the movement even if the
    // layer takes no move call-back.
    isMove_ = true;
    Ref<FightCard> self(this);
    const Ref<ZTLayer> layer = parentLayer_.lock();
    auto* receiver = receiverOf<FightCardClickMoveReceiver>(layer);
    if (!receiver) return;
    receiver->fightCardClickMove(this);
    // The point grabbed stays under the finger.
    const CGPoint at = ZTDirector::sharedDirector()->convertTouchToGL(touch);
    // The grab offset is scaled before it is subtracted: a card at scale 0.5 grabbed at (20, 10),
    // with the finger at (200, 300), goes to (190, 295).
    setPosition(CGPointMake(at.x - clickPoint_.x * scaleX(), at.y - clickPoint_.y * scaleY()));
}

void FightCard::ztTouchEnded(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!canMove_) return;
    Ref<FightCard> self(this);
    // Lowered before the call-backs, so an order that a receiver sets stays in force.
    setZOrder(0);
    const CGPoint end = ZTDirector::sharedDirector()->convertTouchToGL(touch);
    // Straight line from start to end, not the length of the path: a drag that comes back to its
    // start measures 0.
    const float distance = std::hypot(end.x - worldPoint_.x, end.y - worldPoint_.y);

    // Each call-back looks the layer up again: the one before may have let it go.
    auto sendEnd = [this] {
        const Ref<ZTLayer> layer = parentLayer_.lock();
        if (auto* receiver = receiverOf<FightCardClickEndReceiver>(layer)) receiver->fightCardClickEnd(this);
    };
    auto sendRevive = [this] {
        const Ref<ZTLayer> layer = parentLayer_.lock();
        auto* receiver = receiverOf<FightCardReviveReceiver>(layer);
        if (receiver) receiver->fightCardRevive(this);
        return receiver != nullptr;
    };

    // A living card reports the end of the touch, moved or not. For a dead one, a drag of (3, 2)
    // measures about 3.6 and counts as a tap, while (3, 3) measures about 4.2 and only ends the
    // drag.
    if (!isDie_) {
        sendEnd();
    } else if (!isMove_) {
        sendRevive();
    } else if (distance >= kDeadDragTolerance) {
        sendEnd();
    } else if (sendRevive()) {
        // A short drag of a dead card is a tap that also ends the drag.
        sendEnd();
    }
    // Left set, it would make the next plain tap on a dead card look like a drag.
    isMove_ = false;
}

// These setters swap only the reference held: the old node stays a child, and the new one is not
// added as a child.
void FightCard::setEffectSprite(ZTSprite* sprite) { effectSprite_ = sprite; }
void FightCard::setBuffSprite(ZTSprite* sprite) { buffSprite_ = sprite; }
void FightCard::setHPBG(ZTSprite* sprite) { HPBG_ = sprite; }
void FightCard::setHPProgress(ZTProgressTimer* timer) { HPProgress_ = timer; }
void FightCard::setCardBgMask(ZTSprite* sprite) { cardBgMask_ = sprite; }
void FightCard::setCardJob(ZTSprite* sprite) { cardJob_ = sprite; }
