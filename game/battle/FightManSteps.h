#pragma once
// The small action vocabulary of the act player's sources (the act replay,
// the hit numbers and drops): sequences, spawns, delays and call-blocks built
// from brace lists, moves, scales, fades and repeats, the playback factor,
// and node removal as a step. Internal to game/battle and its scenes.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/foundation/state/KWUC.h"

namespace fightsteps {

// KWUC gameSpeed, read when an action is built: durations "× s" multiply by it.
inline float speed() { return KWUC::sharedKWUC()->gameSpeed(); }

// One after the other / together, up to the first null (as a nil-terminated list).
inline ZTFiniteTimeAction* seq(std::initializer_list<ZTFiniteTimeAction*> actions) {
    return ZTSequence::actions(actions);
}
inline ZTFiniteTimeAction* together(std::initializer_list<ZTFiniteTimeAction*> actions) {
    return ZTSpawn::actions(actions);
}
inline ZTFiniteTimeAction* delay(float seconds) { return ZTDelayTime::actionWithDuration(seconds); }
inline ZTFiniteTimeAction* call(ZTCallBlock::Block block) { return ZTCallBlock::actionWithBlock(std::move(block)); }
inline ZTFiniteTimeAction* moveTo(float seconds, CGPoint point) { return ZTMoveTo::actionWithDuration(seconds, point); }
inline ZTFiniteTimeAction* scaleTo(float seconds, float scale) { return ZTScaleTo::actionWithDuration(seconds, scale); }
inline ZTFiniteTimeAction* fadeTo(float seconds, std::uint8_t opacity) {
    return ZTFadeTo::actionWithDuration(seconds, opacity);
}
// An interval action repeated until it is stopped.
inline ZTAction* forever(ZTFiniteTimeAction* action) {
    return ZTRepeatForever::actionWithAction(static_cast<ZTActionInterval*>(action));
}
// The action itself, or a zero delay in place of a missing one, so that it
// does not end a sequence early.
inline ZTFiniteTimeAction* orNothing(ZTFiniteTimeAction* action) { return action ? action : delay(0); }

// Removes a node: its children, then itself from its parent, with cleanup.
inline void removeNode(ZTNode* node) {
    if (!node) return;
    Ref<ZTNode> held(node);
    node->removeAllChildrenWithCleanup(true);
    node->removeFromParentAndCleanup(true);
}
// The removal of a node as a step (nothing once the node is gone).
inline ZTFiniteTimeAction* removal(ZTNode* node) {
    ZTWeak<ZTNode> weak(node);
    return call([weak] { removeNode(weak.get()); });
}

}  // namespace fightsteps
