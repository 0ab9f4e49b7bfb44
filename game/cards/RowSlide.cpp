/*
 * Places a list row right of its final spot, then runs a wait proportional to its index followed
 * by the move: row 3 waits 0.21 s and arrives after 0.31 s.
 */
#include "game/cards/RowSlide.h"

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/nodes/ZTNode.h"

namespace rowslide {

void slideIn(ZTNode* row, CGPoint place, int index) {
    if (!row) return;
    row->setPosition(CGPointMake(place.x + kSlideIn, place.y));
    row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kStagger * float(index)),
                                        ZTMoveTo::actionWithDuration(kSlideSeconds, place)}));
}

}  // namespace rowslide
