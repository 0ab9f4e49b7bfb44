#include "game/battle/FightMan.h"

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/render/sprites/ZTSprite.h"

FightMan* FightMan::sharedFightMan() {
    static FightMan* shared = ztMake<FightMan>().detach();  // lives as long as the process
    return shared;
}

ZTSprite* FightMan::addEffectSprite(CGPoint point, ZTAction* play) {
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (!layer) return nullptr;
    ZTSprite* sprite = ZTSprite::spriteWithFile("empty.png");
    if (!sprite) return nullptr;
    sprite->setPosition(point);
    layer->addChild(sprite, 0);

    // The carrier leaves the layer when its action is over; an action that
    // never ends (a repeat) keeps it until the scene goes.
    ZTFiniteTimeAction* removal =
        ZTCallBlockN::actionWithBlock([](ZTNode* node) { node->removeFromParentAndCleanup(true); });
    if (!play) {
        sprite->runAction(removal);
    } else if (auto* finite = dynamic_cast<ZTFiniteTimeAction*>(play)) {
        sprite->runAction(ZTSequence::actions({finite, removal}));
    } else {
        sprite->runAction(play);
    }
    return sprite;
}
