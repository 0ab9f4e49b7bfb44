/*
 * Gathers one fade-out per colour-taking child of a card into a single spawn action, each aimed at
 * its own child.
 */
#include "game/cards/CardFade.h"

#include <span>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/nodes/ZTNode.h"

namespace cardfade {

ZTFiniteTimeAction* fadeOut(ZTNode* card, float duration) {
    std::vector<ZTFiniteTimeAction*> fades;
    if (const ZTArray* children = card ? card->children() : nullptr) {
        for (ZTObject* child : *children) {
            if (dynamic_cast<ZTRGBAProtocol*>(child)) {
                fades.push_back(ZTTargetedAction::actionWithTarget(child, ZTFadeOut::actionWithDuration(duration)));
            }
        }
    }
    // Reached for a null card too: the caller still gets an action that lasts the full duration.
    if (fades.empty()) return ZTDelayTime::actionWithDuration(duration);
    return ZTSpawn::actionWithArray(std::span<ZTFiniteTimeAction* const>(fades.data(), fades.size()));
}

}  // namespace cardfade
