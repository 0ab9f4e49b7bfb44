/*
 * Sets up the list scroller of a bag page and lays the rows out in it with a staggered slide. Both
 * list functions work on the one shared ScrollMan, so buildListArea comes first to give it its
 * page and size, and placeRows then resizes the content and fills the view.
 */
#include "game/cultivation/BagPage.h"

#include <algorithm>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

constexpr float kBagSlideIn = 300;    // the start, right of the row's place
constexpr float kBagRowInset = 10;    // the row's left edge in the list
constexpr float kBagStagger = 0.07f;  // between the rows' slides
constexpr float kBagSlideSeconds = 0.1f;

}  // namespace

namespace bag {

ZTNode* requestLayer(ZTNode* page) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : page;
}

void buildListArea(ZTLayer* page, float scrollH, float top, bool verticalOnly) {
    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH + 2 * fix, page);
    scroller->setPosition(CGPointMake(0, helper->winSizeH() + top - scrollH - fix));
    // With scrollH 300 and fix 44 the area is 388 high and the content 392, so the content is
    // always 4 points taller.
    scroller->setContentHeight(scrollH + 4 + 2 * fix, true);
    if (verticalOnly) scroller->setTypeUsed(2);
}

float placeRows(const std::vector<ZTNode*>& rows, float pitch, float minHeight) {
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // Three rows at pitch 80 with minHeight 300 give 300, and the rows' y is 260, 180 and 100: a
    // short list hangs from the top.
    const float height = std::max(pitch * float(rows.size()), minHeight);
    scroller->setContentHeight(height, true);
    VKScrollView* view = scroller->scrollView();
    for (std::size_t n = 0; n < rows.size(); ++n) {
        ZTNode* row = rows[n];
        const float w = row->contentSize().width;
        const float y = height - pitch / 2 - pitch * float(n);
        row->setPosition(CGPointMake(w / 2 + kBagRowInset + kBagSlideIn, y));
        if (view) view->addChild(row);
        // The third row waits 0.14 s and is in place after 0.24 s.
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kBagStagger * float(n)),
                                            ZTMoveTo::actionWithDuration(kBagSlideSeconds,
                                                                         CGPointMake(w / 2 + kBagRowInset, y))}));
    }
    return height;
}

}  // namespace bag
