// FightMan's act replay: one act of the fight script played on the battle
// cards, its movements, projectiles, the treasure cut-in, hurt reactions,
// deaths and buff marks, and the end of the act reported to the scene once.
//
// Who outlives whom: the scene and the cards are held weakly (the act's
// fields and every block that may run after the act began). A block that runs
// on a node's own action may use that node (its actions stop when it goes);
// every other block looks its cards and the scene up again and does nothing
// for one that is gone.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionEase.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightCard.h"
#include "game/battle/FightMan.h"
#include "game/battle/FightManSteps.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/download/FileMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "platform/random/Random.h"

using namespace fightsteps;

namespace {

// An unchecked cast for the builders below: what is passed must really be an interval action, as
// their sequences and groups are.
ZTActionInterval* interval(ZTFiniteTimeAction* action) { return static_cast<ZTActionInterval*>(action); }

// The text of a record value ("" when absent).

// The HP after a change, capped at the maximum and never floored (kept in
// the int range for a hostile script).
int changedHP(int current, int change, int maximum) {
    // Summed in a wider type because two ints can overflow. With a maximum of 1000, 900 + 300
    // gives 1000, while 50 - 80 gives -30 and stays negative.
    const long long sum = std::min<long long>(static_cast<long long>(current) + change, maximum);
    return static_cast<int>(std::max<long long>(sum, INT_MIN));
}
// HP as a percentage of the maximum (0 for a card without one).
float percentOf(int hp, int maximum) { return maximum > 0 ? float(hp) / float(maximum) * 100.0f : 0.0f; }

// The buff animation of a treasure's set_buff value.
std::string buffName(int value) {
    // For example 12 gives "buff12", while 3, 10 and 19 fall back to "buff7".
    if (value == 8 || value == 9 || (value >= 12 && value <= 18)) return "buff" + std::to_string(value);
    return "buff7";
}

// A fade-out of a layer's direct children (the art of FileMan is a layer,
// which fades its children rather than itself).
class LayerFadeOut : public ZTActionInterval {
    ZT_CLASS(LayerFadeOut)

public:
    static LayerFadeOut* actionWithDuration(float duration) {
        return ztCreate<LayerFadeOut>(ZT_INIT(initWithDuration, duration));
    }
    using ZTActionInterval::initWithDuration;
    LayerFadeOut* copy() const override { return ztCreate<LayerFadeOut>(ZT_INIT(initWithDuration, duration_)); }
    // t runs from 0 to 1 and the opacity is worked from t alone, so the fade begins at full
    // opacity whatever the layer had. At t 0.25 it is 191. The clamp keeps the value within the
    // byte's range, and a target that is no layer is left alone.
    void update(float t) override {
        if (auto* layer = dynamic_cast<ZTLayer*>(target())) {
            layer->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(1.0f - t, 0.0f, 1.0f) * 255.0f)));
        }
    }

protected:
    ~LayerFadeOut() override = default;
};

// An animate action of a cached animation at its own frame delay (the
// cut-in's animations do not follow the playback speed), or a zero delay
// when it is not cached.
ZTFiniteTimeAction* plainAnimate(const std::string& name) {
    // Answers an action in either case, so callers can put it straight into a sequence without
    // testing for null.
    if (ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name)) {
        if (ZTAnimate* animate = ZTAnimate::actionWithAnimation(animation)) return animate;
    }
    return delay(0);
}

// Loops an animation on the buff slot: an empty one (not cached) would loop
// without end within a frame, so only one that lasts is looped.
void loopAnimation(ZTSprite* sprite, ZTAnimate* animate) {
    if (sprite && animate && animate->duration() > 0.001f) sprite->runAction(ZTRepeatForever::actionWithAction(animate));
}

}  // namespace

// ---- Playing one act ---------------------------------------------------------

void FightMan::doAttack(const FightAct& act, const FightTeam& our, const FightTeam& monster, ZTLayer* layer) {
    // These fields describe the act in progress. Blocks that run later still reach them through
    // getTargetCard and toAttackTarget, so the next act must not start before this one has
    // reported its end.
    parentLayer_ = layer;
    fightActDict_ = act;
    // The script names cards by their place in these lists, so the order has to be the script's. A
    // card that goes away keeps its slot, and the indices after it stay right.
    fightOurTeam_.assign(our.begin(), our.end());
    fightMonsterTeam_.assign(monster.begin(), monster.end());

    const FightTeam& side = act.whereOurs ? our : monster;
    // whereOurs picks the side of the acting card; zoneOurs, used in getTargetCard, picks the side
    // of the targets. An index that is negative or past the end gives no actor, and the act is
    // passed over below.
    FightCard* actor = act.who >= 0 && std::size_t(act.who) < side.size() ? side[std::size_t(act.who)] : nullptr;
    if (!actor || act.skipped || act.show == FightActKind::Unknown) {
        // Nothing to play: the act ends at the end of the current event, so a
        // run of such acts is a loop there and never a recursion through the
        // scene's endAction.
        ZTWeak<ZTLayer> scene(layer);
        // The waiting block keeps FightMan by a strong reference but the scene by a weak one, so
        // it does not hold a closed scene alive.
        Ref<FightMan> self(this);
        ZTDirector::sharedDirector()->runAtEndOfEvent([scene, self] {
            if (Ref<ZTLayer> l = scene.lock()) {
                if (auto* receiver = dynamic_cast<FightActEndReceiver*>(l.get())) receiver->endAction(self.get());
            }
        });
        return;
    }

    // The slot is hidden rather than removed, because later buffs and the death animation play on
    // the same sprite.
    if (act.clearsBuff && actor->buffSprite()) {
        actor->buffSprite()->stopAllActions();
        actor->buffSprite()->setVisible(false);
    }
    // A treasure act changes no HP, whatever the script says.
    if (act.hp != 0 && act.show != FightActKind::Treasure) {
        // This is the actor's own change, separate from those of its targets. With 80 of 100 HP
        // and a change of +40, next is 100 and the bar runs from 80 to 100 percent, while own
        // still carries the full 40 for the number.
        const int current = actor->curHP();
        const int next = changedHP(current, act.hp, actor->maxHP());
        FightTarget own;
        own.hp = act.hp;
        showHPEffect(actor->HPProgress(), own, true, actor, percentOf(current, actor->maxHP()),
                     percentOf(next, actor->maxHP()), next);
    }

    // Both skill kinds share one method, which looks at act.show again to pick its timing. Unknown
    // has already left above and is listed only to complete the switch.
    switch (act.show) {
    case FightActKind::Close: useNormalAttack(actor); break;
    case FightActKind::Ranged: useRangeAttack(actor); break;
    case FightActKind::Skill:
    case FightActKind::HeavySkill: useSkillAttack(actor); break;
    case FightActKind::Treasure: useWeaponAttack(actor); break;
    case FightActKind::Unknown: break;
    }
}

// Answers null for an index outside the list and for a card that is gone, so callers have to test
// it. The pointer is not owned and should be used at once, not kept for a later block.
FightCard* FightMan::getTargetCard(int index) const {
    const std::vector<ZTWeak<FightCard>>& side = fightActDict_.zoneOurs ? fightOurTeam_ : fightMonsterTeam_;
    if (index < 0 || std::size_t(index) >= side.size()) return nullptr;
    return side[std::size_t(index)].get();
}

void FightMan::toAttackTarget(FightCard* actor, FightCard* target, const FightTarget& entry) {
    if (!target) return;
    // Serves the delays built in this call. Blocks that run later call speed() again and so follow
    // a change made in the meantime.
    const float s = speed();
    const FightAct& act = fightActDict_;
    const bool heavy = act.show == FightActKind::HeavySkill;
    // Reaction, death and HP change are started side by side, each with its own delay from now;
    // none waits for another to finish. Their blocks therefore hold the target weakly and look it
    // up when they run.
    ZTWeak<FightCard> weakTarget(target);

    // Hurt reaction.
    if (entry.show) {
        ZTFiniteTimeAction* hurt = actionHurt(target, act.effect, act.m_effect, entry.hp);
        if (heavy) {
            // A heavy skill's reaction waits 0.4 s at full speed, or 0.32 s at gameSpeed 0.8.
            hurt = seq({delay(0.4f * s), hurt});
        } else if (target == actor) {
            // The actor is moving back through actionRepoint at this time. The tint-only reaction
            // leaves its position alone, so two moves do not pull at one card.
            hurt = actionHurtSelf(target);
        }
        target->runAction(hurt);
    }

    // Death.
    if (entry.die) {
        // The targets' side decides how death looks: one of our cards turns into the dead marker
        // and stays, while an opponent's card fades out and leaves its drop.
        if (act.zoneOurs) {
            target->runAction(seq({delay((heavy ? 0.7f : 0.3f) * s), call([weakTarget] {
                                       Ref<FightCard> card = weakTarget.lock();
                                       if (!card) return;
                                       card->die();
                                       if (card->HPProgress()) card->HPProgress()->setVisible(false);
                                       if (card->HPBG()) card->HPBG()->setVisible(false);
                                   })}));
            // Played now, ahead of the delayed change of the card.
            SoundController::sharedSoundController()->ourDie();
        } else {
            Ref<FightMan> self(this);
            // entry is a reference into the caller's act, and the drop is shown only after the
            // delays, so the block needs a copy.
            const FightTarget dropEntry = entry;
            // At gameSpeed 1 the death animation starts after 0.1 s and the fade with the drop at
            // 0.5 s. For a heavy skill these are 0.2 s and 0.8 s.
            target->runAction(seq({delay((heavy ? 0.2f : 0.1f) * s), call([self, weakTarget] {
                                       Ref<FightCard> card = weakTarget.lock();
                                       ZTSprite* buff = card ? card->buffSprite() : nullptr;
                                       // Without a buff slot only the death animation is left out;
                                       // the second block still fades the card and shows the drop.
                                       if (!buff) return;
                                       // The old loop has to stop first, or two animations would
                                       // set frames on one sprite. Opacity goes to 0 before the
                                       // slot is shown, so it fades in from nothing.
                                       buff->stopAllActions();
                                       loopAnimation(buff, self->animateWithName("buffdie"));
                                       buff->setOpacity(0);
                                       buff->setVisible(true);
                                       buff->runAction(ZTFadeIn::actionWithDuration(0.1f * speed()));
                                   }),
                                   delay((heavy ? 0.6f : 0.4f) * s), call([self, weakTarget, dropEntry] {
                                       Ref<FightCard> card = weakTarget.lock();
                                       if (!card) return;
                                       // Run on the card, the fade reaches its children through
                                       // FightCard::setOpacity, so the buff slot with its death
                                       // animation goes out along with the rest.
                                       card->runAction(ZTFadeOut::actionWithDuration(0.2f * speed()));
                                       self->showDropEffect(card.get(), dropEntry);
                                   })}));
            SoundController::sharedSoundController()->monsterDie();
        }
    }

    // Buff removal.
    if (entry.set_buff && *entry.set_buff == 0 && target->buffSprite()) {
        target->buffSprite()->stopAllActions();
        target->buffSprite()->setVisible(false);
    }

    // HP (never for a treasure act). A heavy skill's number lands later, from
    // the scene layer; the change is taken then, so two hits on one card add up.
    if (act.show == FightActKind::Treasure) return;
    Ref<FightMan> self(this);
    // Copied for the same reason as the drop entry: for a heavy skill the block runs after this
    // call has returned.
    const FightTarget hit = entry;
    auto applyHP = [self, weakTarget, hit] {
        Ref<FightCard> card = weakTarget.lock();
        if (!card) return;
        // For example, two heavy hits of -30 on a card with 100 HP go from 100 to 70 and then from
        // 70 to 40. Reading the HP outside the block would start both from 100.
        const int current = card->curHP();
        const int next = changedHP(current, hit.hp, card->maxHP());
        self->showHPEffect(card->HPProgress(), hit, true, card.get(), percentOf(current, card->maxHP()),
                           percentOf(next, card->maxHP()), next);
    };
    if (heavy) {
        // At gameSpeed 0.6 the wait is 0.18 s. For the other kinds the block runs within this
        // call.
        if (ZTLayer* layer = parentLayer_.get()) layer->runAction(seq({delay(0.3f * s), call(applyHP)}));
    } else {
        applyHP();
    }
}

// ---- The act kinds -----------------------------------------------------------

namespace {

// The end step of an act: the scene's endAction, if the scene is still there
// and answers it.
ZTFiniteTimeAction* endStep(FightMan* fightMan, ZTLayer* layer) {
    // The scene is looked up when the step runs, not when it is built, so an act that outlasts its
    // scene ends without calling anyone.
    ZTWeak<ZTLayer> scene(layer);
    Ref<FightMan> self(fightMan);
    return call([scene, self] {
        if (Ref<ZTLayer> l = scene.lock()) {
            if (auto* receiver = dynamic_cast<FightActEndReceiver*>(l.get())) receiver->endAction(self.get());
        }
    });
}

}  // namespace

// The lunge comes first, then the strike together with the way back, then a pause and the end
// step. At gameSpeed 1 that is 0.27 + 0.25 + 0.25, or 0.77 s in all.
void FightMan::useNormalAttack(FightCard* actor) {
    const float s = speed();
    Ref<FightMan> self(this);
    ZTWeak<FightCard> weakActor(actor);
    ZTWeak<ZTLayer> scene(parentLayer_);
    // The blocks run after this method has returned, so they carry a copy of the act instead of a
    // reference to a local or to the field.
    const FightAct act = fightActDict_;

    ZTFiniteTimeAction* cast = call([self, weakActor, act] {
        Ref<FightCard> a = weakActor.lock();
        if (ZTSprite* effect = a ? a->effectSprite() : nullptr) {
            // The sprite that played is remembered, not the card's slot: setEffectSprite may have
            // put another one there by the time this one is hidden.
            ZTWeak<ZTSprite> weakEffect(effect);
            effect->setVisible(true);
            effect->runAction(seq({orNothing(self->animateWithName("Attack1")), call([weakEffect] {
                                       if (ZTSprite* e = weakEffect.get()) e->setVisible(false);
                                   })}));
        }
        self->attackSoundEffect(act.effect, act.m_effect);
    });
    ZTFiniteTimeAction* targets = call([self, weakActor, scene, act] {
        Ref<FightCard> a = weakActor.lock();
        for (const FightTarget& t : act.act) {
            // Looked up at the moment of the strike, so a card that went away during the lunge is
            // skipped.
            FightCard* target = self->getTargetCard(t.obj);
            if (!target || !a) continue;
            self->toAttackTarget(a.get(), target, t);
            // Only a loss of HP leaves a hit mark; healing or a change of 0 ends here.
            if (t.hp >= 0) continue;
            ZTLayer* layer = scene.get();
            if (!layer) continue;
            // Effect "0" gets a single still frame that grows from 0.7 to 1.5 and is then removed.
            // Other ids play their hit animation on a carrier that addEffectSprite takes away
            // afterwards.
            if (t.effect == "0") {
                ZTSprite* mark = ZTSprite::spriteWithSpriteFrameName("hurt_00000");
                if (!mark) continue;
                mark->setPosition(target->position());
                mark->setScale(0.7f);
                layer->addChild(mark);
                mark->runAction(seq({ZTScaleTo::actionWithDuration(0.15f * speed(), 1.5f), removal(mark)}));
            } else {
                self->addEffectSprite(target->position(), self->genRecEffect(t));
            }
        }
    });
    // actionRepoint is built here, before the actor has moved, and so records its resting place
    // and scale. Built inside the strike block it would record the end of the lunge, and the card
    // would drift from act to act.
    actor->runAction(seq({together({cast, actionAttack(actor)}), together({targets, actionRepoint(actor)}),
                          delay(0.25f * s), endStep(this, parentLayer_.get())}));
}

void FightMan::useRangeAttack(FightCard* actor) {
    const float s = speed();
    Ref<FightMan> self(this);
    ZTWeak<FightCard> weakActor(actor);
    const FightAct act = fightActDict_;

    ZTFiniteTimeAction* cast = call([self, weakActor, act] {
        self->attackSoundEffect(act.effect, act.m_effect);
        Ref<FightCard> a = weakActor.lock();
        // The sound has already played. Effect "0" only leaves out the projectile; the targets
        // still react in the next step.
        if (!a || act.effect == "0") return;
        for (const FightTarget& t : act.act) {
            FightCard* target = self->getTargetCard(t.obj);
            if (!target) continue;
            // The shot leaves from the actor's edge facing the targets: 15 points below its centre
            // when our cards are the targets, 15 above otherwise.
            const CGPoint start = CGPointMake(a->position().x, a->position().y + (act.zoneOurs ? -15.0f : 15.0f));
            const CGPoint end = target->position();
            // The flight lasts 0.25 s at full speed and the actor's movement 0.3 s, so the
            // projectile arrives shortly before the targets react.
            ZTFiniteTimeAction* fly =
                together({orNothing(self->genPostEffect(act)), ZTMoveTo::actionWithDuration(0.25f * speed(), end)});
            if (ZTSprite* projectile = self->addEffectSprite(start, fly)) {
                projectile->setScale(1.0f);
                // x comes first in atan2, which gives the clockwise angle from straight up, the
                // way sprites turn. A target 100 right and 100 above gives 45 degrees, one
                // straight above 0 and one straight below 180. The factor turns radians into
                // degrees.
                projectile->setRotation(float(std::atan2(end.x - start.x, end.y - start.y) * 57.29577951308232));
            }
        }
    });
    ZTFiniteTimeAction* targets = call([self, weakActor, act] {
        Ref<FightCard> a = weakActor.lock();
        if (!a) return;
        // A missing target needs no test here, because toAttackTarget returns at once on null.
        for (const FightTarget& t : act.act) self->toAttackTarget(a.get(), self->getTargetCard(t.obj), t);
    });
    actor->runAction(seq({together({cast, actionAttack2(actor)}), together({targets, actionRepoint(actor)}),
                          delay(0.25f * s), endStep(this, parentLayer_.get())}));
}

void FightMan::useSkillAttack(FightCard* actor) {
    const float s = speed();
    Ref<FightMan> self(this);
    ZTWeak<FightCard> weakActor(actor);
    const FightAct act = fightActDict_;
    const bool heavy = act.show == FightActKind::HeavySkill;

    ZTFiniteTimeAction* cast = call([self, weakActor, act, heavy] {
        self->attackSoundEffect(act.effect, act.m_effect);
        Ref<FightCard> a = weakActor.lock();
        if (!a || act.effect == "0") return;
        ZTFiniteTimeAction* play = orNothing(self->genPostEffect(act));
        // The heavy movement takes 0.4 s at full speed, so this cast animation starts 0.1 s after
        // the targets' step has begun.
        if (heavy) play = seq({delay(0.5f * speed()), play});
        self->addEffectSprite(a->position(), play);
    });
    ZTFiniteTimeAction* targets = call([self, weakActor, act, heavy] {
        Ref<FightCard> a = weakActor.lock();
        if (!a) return;
        for (const FightTarget& t : act.act) {
            FightCard* target = self->getTargetCard(t.obj);
            if (!target) continue;
            self->toAttackTarget(a.get(), target, t);
            // The reaction, death and HP change are already under way; effect "0" only leaves out
            // the hit animation.
            if (t.effect == "0") continue;
            ZTFiniteTimeAction* play = orNothing(self->genRecEffect(t));
            if (heavy) play = seq({delay(0.3f * speed()), play});
            self->addEffectSprite(target->position(), play);
        }
        // Once for the whole strike, however many targets it has. The hurt sounds come from
        // actionHurt, one for each target that plays it.
        self->hitSoundEffect(act.effect, act.m_effect);
    });
    // The heavy pause covers the delayed steps in toAttackTarget: way back and pause last 0.9 s at
    // full speed, and an opponent's fade begins 0.8 s after the strike. A heavy act takes 1.3 s in
    // all, an ordinary skill 0.8 s.
    actor->runAction(seq({together({cast, heavy ? actionAttack4(actor) : actionAttack3(actor)}),
                          together({targets, actionRepoint(actor)}), delay((heavy ? 0.65f : 0.25f) * s),
                          endStep(this, parentLayer_.get())}));
}

// Two stages: a full-screen cut-in driven by the sequence on e1, then a short attack on the actor,
// whose last step ends the act. The cut-in keeps fixed times; only the short attack follows
// gameSpeed.
void FightMan::useWeaponAttack(FightCard* actor) {
    ZTLayer* layer = parentLayer_.get();
    if (!layer || !actor) return;
    const FightAct act = fightActDict_;
    // The whole cut-in is laid out from this size, which starts as zero, so loadFightSprite must
    // have recorded the screen size before.
    const float w = myWinSize_.width;
    const float h = myWinSize_.height;

    // The card's large art and the treasure's art and name.
    const nlohmann::json& cardDict = actor->cardDict();
    FileMan* cardArt = FileMan::loadWithPath(ztJsonStringOf(cardDict, "f_bcard_img"), ztJsonStringOf(cardDict, "f_bcard_md5"), 5);
    const nlohmann::json weapon = SqlMan::sharedSqlMan()->getWeaponDataByID(act.weapon);
    FileMan* weaponArt = FileMan::loadWithPath(ztJsonStringOf(weapon, "f_big_img"), ztJsonStringOf(weapon, "f_big_md5"), 0);
    ZTLabelTTF* name = ZTLabelTTF::labelWithString(ztJsonStringOf(weapon, "f_name"), "FZPangWa-M18S", 30, CGSizeMake(200, 50),
                                                   kZTTextAlignmentCenter);
    if (name) name->setColor(ztColor3B{223, 179, 27});

    ZTSprite* black = ZTSprite::spriteWithFile("BlackBG.png");
    if (black) {
        black->setPosition(CGPointMake(w / 2, h / 2));
        black->setScale(2);
        // The cut-in takes z orders 201 to 205, above even a held card at 99: the black sheet, e1,
        // the card art, e2, and on top the treasure's art, its name and the glow.
        layer->addChild(black, 201);
    }
    ZTSprite* e1 = ZTSprite::spriteWithFile("empty.png");
    if (!e1) return;
    e1->setPosition(CGPointMake(w / 2, h / 2 - 30));
    layer->addChild(e1, 202);
    if (cardArt) {
        // Starts half its width beyond the right edge. With a screen 640 wide and art 400 wide, x
        // is 840.
        cardArt->setPosition(CGPointMake(w + cardArt->contentSize().width / 2, h / 2 + 80));
        layer->addChild(cardArt, 203);
    }
    ZTSprite* e2 = ZTSprite::spriteWithFile("empty.png");
    if (e2) {
        e2->setPosition(CGPointMake(w / 2, h / 2 - 30));
        e2->setScale(1.1f);
        layer->addChild(e2, 204);
    }
    SoundController::sharedSoundController()->weapon();

    Ref<FightMan> self(this);
    ZTWeak<ZTLayer> scene(layer);
    ZTWeak<FightCard> weakActor(actor);
    // Some of these nodes may be gone before the cut-in ends, such as e2, which removes itself.
    // Weak references let endCutIn clear whatever is left.
    ZTWeak<ZTNode> weakBlack(black), weakE1(e1), weakE2(e2), weakCard(cardArt), weakWeapon(weaponArt), weakName(name);
    // The art and the name are put on only at the reveal: until then they are
    // held by the cut-in's own sequence.
    Ref<FileMan> heldWeapon(weaponArt);
    Ref<ZTLabelTTF> heldName(name);

    ZTFiniteTimeAction* taiji = call([weakE2] {
        if (ZTNode* node = weakE2.get()) node->runAction(seq({plainAnimate("taiji"), removal(node)}));
    });
    ZTFiniteTimeAction* slide = call([weakCard, w, h] {
        ZTNode* art = weakCard.get();
        if (!art) return;
        // In fast, a slow drift past the centre, then out on the left. On a screen 640 wide, x
        // goes to 328, 310 and -320, in 2.08 s. The block only starts this on the art, so e1's
        // sequence does not wait for it.
        art->runAction(seq({ZTEaseExponentialOut::actionWithAction(ZTMoveTo::actionWithDuration(0.18f, CGPointMake(w / 2 + 8, h / 2 + 80))),
                            ZTMoveTo::actionWithDuration(1.6f, CGPointMake(w / 2 - 10, h / 2 + 80)),
                            ZTMoveTo::actionWithDuration(0.3f, CGPointMake(-w / 2, h / 2 + 80))}));
    });
    ZTFiniteTimeAction* reveal = call([self, scene, heldWeapon, heldName, w, h] {
        ZTLayer* l = scene.get();
        if (!l) return;
        if (heldWeapon) {
            heldWeapon->setAnchorPoint(CGPointMake(0, 0));
            heldWeapon->setPosition(CGPointMake(w / 2, h / 2 - 40));
            heldWeapon->setScale(0.1f);
            l->addChild(heldWeapon.get(), 205);
            // Pops up, settles at 0.8, holds and fades, 1.2 s in all. The art is a layer, hence
            // LayerFadeOut where the name takes the ordinary fade.
            heldWeapon->runAction(seq({ZTScaleTo::actionWithDuration(0.2f, 1.0f), ZTScaleTo::actionWithDuration(0.1f, 0.8f),
                                       delay(0.6f), LayerFadeOut::actionWithDuration(0.3f)}));
        }
        if (heldName) {
            heldName->setPosition(CGPointMake(w / 2, h / 2 - 130));
            heldName->setScale(1.4f);
            l->addChild(heldName.get(), 205);
            // Also 1.2 s, so the name and the art vanish together.
            heldName->runAction(seq({together({ZTScaleTo::actionWithDuration(0.1f, 1.0f),
                                               ZTMoveTo::actionWithDuration(0.1f, CGPointMake(w / 2, h / 2 - 120))}),
                                     delay(0.8f), ZTFadeOut::actionWithDuration(0.3f)}));
        }
        if (ZTSprite* glow = self->addEffectSprite(CGPointMake(w / 2, h / 2 - 40), plainAnimate("guangxiao"))) {
            // addEffectSprite puts its carrier at order 0, where the black sheet would cover it.
            l->reorderChild(glow, 205);
        }
    });
    ZTFiniteTimeAction* endCutIn = call([self, scene, weakActor, weakBlack, weakE1, weakE2, weakCard, weakWeapon, weakName, act] {
        removeNode(weakE1.get());
        // The art, name and slide run on their own nodes and may still be busy when e1's sequence
        // gets here, so they are stopped before removal.
        for (const ZTWeak<ZTNode>* node : {&weakWeapon, &weakName, &weakE2, &weakCard}) {
            if (ZTNode* n = node->get()) {
                n->stopAllActions();
                removeNode(n);
            }
        }
        removeNode(weakBlack.get());

        // The short attack after the cut-in: the targets only react and gain
        // or lose buff marks; no HP, number, death or drop.
        Ref<FightCard> a = weakActor.lock();
        if (!a) return;
        // Read only now, so a speed change during the cut-in applies to the short attack.
        const float s = speed();
        ZTFiniteTimeAction* cast = call([self, weakActor, act] {
            FightCard* card = weakActor.get();
            if (card && act.effect != "0") self->addEffectSprite(card->position(), orNothing(self->genPostEffect(act)));
        });
        ZTFiniteTimeAction* targets = call([self, weakActor, act] {
            FightCard* card = weakActor.get();
            for (const FightTarget& t : act.act) {
                FightCard* target = self->getTargetCard(t.obj);
                if (!target) continue;
                if (t.show) {
                    // As in toAttackTarget, the actor as its own target only changes colour,
                    // because actionRepoint is moving it.
                    target->runAction(target == card ? self->actionHurtSelf(target)
                                                     : self->actionHurt(target, act.effect, act.m_effect, t.hp));
                }
                // Effect "0" ends the work on this target: no hit animation, no change of the buff
                // mark and no flash.
                if (t.effect == "0") continue;
                self->addEffectSprite(target->position(),
                                      seq({delay(0.4f * speed()), orNothing(self->genRecEffect(t))}));
                // An entry without set_buff also goes without the flash at the end of the loop.
                if (!t.set_buff) continue;
                if (ZTSprite* buff = target->buffSprite()) {
                    buff->stopAllActions();
                    // Above 0 the mark is replaced and fades in after a wait of 0.3 s at full
                    // speed; 0 or less only hides the slot.
                    if (*t.set_buff > 0) {
                        loopAnimation(buff, self->animateWithName(buffName(*t.set_buff)));
                        buff->setOpacity(0);
                        buff->setVisible(true);
                        buff->runAction(seq({delay(0.3f * speed()), ZTFadeIn::actionWithDuration(0.25f * speed())}));
                    } else {
                        buff->setVisible(false);
                    }
                }
                target->runAction(self->actionWeaponHit(target));
            }
        });
        // At full speed the targets flash for 1.32 s, while the way back and the pause take 1.45
        // s, so the act ends after the flashes have finished.
        a->runAction(seq({together({cast, self->actionAttack3(a.get())}), together({targets, self->actionRepoint(a.get())}),
                          delay(1.2f * s), endStep(self.get(), scene.get())}));
    });
    // e1 is the clock of the cut-in. The group lasts as long as the "suduxian" animation, or 1.0 s
    // if that is shorter, since the other steps only start actions on other nodes. endCutIn
    // follows once the group is over.
    e1->runAction(seq({together({plainAnimate("suduxian"), taiji, slide, seq({delay(1.0f), reveal})}), endCutIn}));
}

// ---- Movement builders ---------------------------------------------------------
// Each reads the card's position and scale now and answers a new action.

ZTActionInterval* FightMan::actionAttack(FightCard* card) {
    // Draws back to the right, then strikes up and to the left. A card at (100, 200) goes to (113,
    // 200) and on to (95, 218), turning to 20 and then to -20 degrees. It is left there, and
    // actionRepoint has to bring it back.
    const float s = speed();
    const CGPoint p = card->position();
    const float scale = card->scale();
    return interval(seq({together({ZTRotateBy::actionWithDuration(0.11f * s, 20), ZTScaleTo::actionWithDuration(0.11f * s, scale - 0.025f),
                                   ZTMoveTo::actionWithDuration(0.11f * s, CGPointMake(p.x + 13, p.y))}),
                         ZTEaseExponentialInOut::actionWithAction(interval(together(
                             {ZTScaleTo::actionWithDuration(0.16f * s, scale + 0.025f),
                              ZTMoveTo::actionWithDuration(0.16f * s, CGPointMake(p.x - 5, p.y + 18)),
                              ZTRotateBy::actionWithDuration(0.16f * s, -40)})))}));
}

ZTActionInterval* FightMan::actionAttack2(FightCard* card) {
    // Rises 15 points and sinks to 3 above its place, slightly enlarged and without turning.
    // actionRepoint takes away the remainder.
    const float s = speed();
    const CGPoint p = card->position();
    const float scale = card->scale();
    return interval(seq({together({ZTScaleTo::actionWithDuration(0.15f * s, scale + 0.025f),
                                   ZTMoveTo::actionWithDuration(0.15f * s, CGPointMake(p.x, p.y + 15))}),
                         together({ZTScaleTo::actionWithDuration(0.15f * s, scale + 0.01f),
                                   ZTMoveTo::actionWithDuration(0.15f * s, CGPointMake(p.x, p.y + 3))})}));
}

ZTActionInterval* FightMan::actionAttack3(FightCard* card) {
    // The same hop without any change of scale, used by ordinary skills and by the short attack
    // after a treasure's cut-in.
    const float s = speed();
    const CGPoint p = card->position();
    return interval(seq({ZTMoveTo::actionWithDuration(0.15f * s, CGPointMake(p.x, p.y + 15)),
                         ZTMoveTo::actionWithDuration(0.15f * s, CGPointMake(p.x, p.y + 3))}));
}

ZTActionInterval* FightMan::actionAttack4(FightCard* card) {
    const float s = speed();
    const CGPoint p = card->position();
    const float scale = card->scale();
    // Four shakes of 0.075 s make 0.3 s, after 0.1 s of growing; the shrinking runs during the
    // first 0.1 s of the shaking. The card ends 3 points left of its place, which actionRepoint
    // corrects.
    const float step = 0.075f * s;
    return interval(seq({ZTScaleTo::actionWithDuration(0.1f * s, scale + 0.1f),
                         together({seq({ZTMoveTo::actionWithDuration(step, CGPointMake(p.x + 3, p.y)),
                                        ZTMoveTo::actionWithDuration(step, CGPointMake(p.x - 3, p.y)),
                                        ZTMoveTo::actionWithDuration(step, CGPointMake(p.x + 3, p.y)),
                                        ZTMoveTo::actionWithDuration(step, CGPointMake(p.x - 3, p.y))}),
                                   ZTScaleTo::actionWithDuration(0.1f * s, scale - 0.07f)})}));
}

ZTActionInterval* FightMan::actionRepoint(FightCard* card) {
    const float s = speed();
    // Position and scale are those at the time of building, not of running, so this must be called
    // while the card is at rest. The angle goes to 0 whatever it was.
    return interval(together({ZTRotateTo::actionWithDuration(0.25f * s, 0), ZTScaleTo::actionWithDuration(0.25f * s, card->scale()),
                              ZTMoveTo::actionWithDuration(0.25f * s, card->position())}));
}

ZTActionInterval* FightMan::actionHurt(FightCard* card, const std::string& oEffect, const std::string& mEffect, int mHP) {
    const float s = speed();
    // A change of 0 is no hit: the card only returns to its plain colour, with no knock and no
    // sound.
    if (mHP == 0) return ZTTintTo::actionWithDuration(0.095f * s, 255, 255, 255);
    const CGPoint p = card->position();
    Ref<FightMan> self(this);
    // Knocked 10 points right and down while turning red, then back to p in the plain colour, 0.19
    // s in all at full speed. The sound falls between the two halves.
    return interval(seq({together({ZTTintTo::actionWithDuration(0.095f * s, 255, 0, 0),
                                   ZTMoveTo::actionWithDuration(0.095f * s, CGPointMake(p.x + 10, p.y - 10))}),
                         call([self, oEffect, mEffect] { self->hurtSoundEffect(oEffect, mEffect); }),
                         together({ZTTintTo::actionWithDuration(0.095f * s, 255, 255, 255), ZTMoveTo::actionWithDuration(0.095f * s, p)})}));
}

ZTActionInterval* FightMan::actionHurtSelf(FightCard*) {
    const float s = speed();
    // Colour only, so it can run beside an action that moves the same card.
    return interval(seq({ZTTintTo::actionWithDuration(0.095f * s, 255, 0, 0), ZTTintTo::actionWithDuration(0.095f * s, 255, 255, 255)}));
}

ZTActionInterval* FightMan::actionWeaponHit(FightCard*) {
    const float s = speed();
    ZTFiniteTimeAction* flash = seq({ZTTintTo::actionWithDuration(0.11f * s, 255, 255, 0), ZTTintTo::actionWithDuration(0.11f * s, 255, 255, 255)});
    // The sound plays once while the flash runs six times; at 0.22 s each that is 1.32 s at full
    // speed. Each flash ends on white, so no tint is left behind.
    return interval(together({call([] { SoundController::sharedSoundController()->weaponHit(); }), ZTRepeat::actionWithAction(flash, 6)}));
}

// Scaling x to 0 leaves the card edge-on and unseen, the moment at which its face can be switched.
// The next two open it again, to full size or to 0.63.
ZTActionInterval* FightMan::actionFlip1(FightCard*) { return ZTScaleTo::actionWithDuration(0.2f * speed(), 0, 0.67f); }
ZTActionInterval* FightMan::actionFlip2(FightCard*) { return ZTScaleTo::actionWithDuration(0.2f * speed(), 1, 1); }
ZTActionInterval* FightMan::actionFlip3(FightCard*) { return ZTScaleTo::actionWithDuration(0.2f * speed(), 0.63f, 0.63f); }

ZTActionInterval* FightMan::actionFlipFront(FightCard* card) {
    const float s = speed();
    const std::uint32_t r = platform::random32();
    ZTWeak<FightCard> weakCard(card);
    // The remainder of 5 gives a wait of 0 to 4 steps of 0.08 s, so cards started together turn at
    // different moments; r 7 waits 0.16 s at full speed. The face changes while the width is 0,
    // which hides the switch.
    return interval(seq({delay(float(r % 5) * 0.08f * s), ZTScaleTo::actionWithDuration(0.2f * s, 0, 0.67f), call([weakCard] {
                             if (FightCard* c = weakCard.get()) c->setIsFlip(false);
                         }),
                         ZTScaleTo::actionWithDuration(0.2f * s, 0.63f, 0.63f)}));
}

ZTActionInterval* FightMan::actionLose(FightCard*) {
    const float step = 0.15f * speed();
    // The angles are absolute, so the swings do not add up. Seven steps of 0.15 s make 1.05 s at
    // full speed, and the last one sets the card upright again.
    return interval(seq({ZTRotateTo::actionWithDuration(step, 15), ZTRotateTo::actionWithDuration(step, -5),
                         ZTRotateTo::actionWithDuration(step, 15), ZTRotateTo::actionWithDuration(step, -5),
                         ZTRotateTo::actionWithDuration(step, 15), ZTRotateTo::actionWithDuration(step, -5),
                         ZTRotateTo::actionWithDuration(step, 0)}));
}
