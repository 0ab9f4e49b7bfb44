/*
 * Gives trial rows their touch behaviour and both list screens their shared layout and request
 * helpers. A screen builds the list area first, plans the places once the reply is in, then adds
 * rows one by one; addRow also links each row to its view and commander, which the hit test and
 * the tap depend on. Frames are swapped by name on press and release, and a tap goes back to the
 * screen through the weak commander.
 */
#include "game/adventure/TrialRow.h"

#include <algorithm>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"

bool TrialRow::initWithDict(const nlohmann::json& dict, const std::string& normalFrame,
                            const std::string& pressedFrame) {
    if (!TapCell::init()) return false;
    // Anything but an object is stored as an empty object, so itemDict always hands the tap
    // handlers an object.
    itemDict_ = dict.is_object() ? dict : nlohmann::json::object();
    normalFrame_ = normalFrame;
    pressedFrame_ = pressedFrame;
    background_ = ui::addSprite(this, normalFrame_, CGPointZero);
    // addRow takes the row's width from this size to find its x, so it must be set before the row
    // is placed.
    Helper::sharedHelper()->setCS(background_->contentSize(), this);
    return true;
}

const char* TrialRow::statusFrame(const nlohmann::json& record) {
    return ztJsonInt(ztJsonMember(record, "f_finished")) != 0 ? "TrialItemPass" : "TrialItemNew";
}

bool TrialRow::cellHits(ZTTouch* touch) {
    // A row not yet linked to a view, or whose view has left its parent, takes no touch.
    if (!parentLayer_ || !parentLayer_->parent()) return false;
    const CGPoint local = background_->convertTouchToNodeSpace(touch);
    const CGSize size = background_->contentSize();
    const bool onRow = local.x > 0 && local.x < size.width && local.y > 0 && local.y < size.height;
    return onRow && parentLayer_->windowHolds(touch);
}

void TrialRow::cellPressed() {
    background_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pressedFrame_));
}

void TrialRow::cellReleased() {
    background_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(normalFrame_));
}

void TrialRow::cellTapped() {
    if (!parentLayer_ || !parentLayer_->isVisible()) return;
    // The lock keeps the screen alive for the length of the call. The cast gives null both for a
    // screen that is gone and for an object that is no TrialRowCommander, and the tap is then
    // dropped.
    Ref<ZTObject> commander = parentCommander_.lock();
    if (auto* receiver = dynamic_cast<TrialRowCommander*>(commander.get())) receiver->trialItemClick(this);
}

namespace trial {

ListPlan planList(std::size_t rows, float pitch, float topGap) {
    ListPlan plan;
    // With 3 rows at pitch 104 and gap 52, 312 is less than 321, so the height is 321 and the
    // centres are 269, 165 and 61. No rows give 321 and an empty rowY.
    plan.contentHeight = std::max(pitch * static_cast<float>(rows), static_cast<float>(static_cast<int>(kScrollH) + 1));
    for (std::size_t k = 0; k < rows; ++k) {
        plan.rowY.push_back(plan.contentHeight - topGap - pitch * static_cast<float>(k));
    }
    return plan;
}

void buildListArea(ZTLayer* screen, float top) {
    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(kScrollH + 2 * fix, screen);
    // The area is 2 * fix taller but starts only one fix lower, so its upper edge lies at winSizeH
    // + top + fix: the extra height is shared evenly above and below.
    scroller->setPosition(CGPointMake(0, helper->winSizeH() + top - kScrollH - fix));
    scroller->setContentHeight(kScrollH + 4 + 2 * fix, true);
    scroller->setTypeUsed(2);
}

ZTLayer* requestLayer(ZTLayer* screen) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : screen;
}

void postLoadLayer(const char* name) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString(name));
}

// k must be below plan.rowY.size(), as it is not checked here; both callers stop their loops
// first.
void addRow(TrialRow* row, ZTObject* commander, const ListPlan& plan, std::size_t k) {
    VKScrollView* view = ScrollMan::sharedScrollMan()->scrollView();
    const float w = row->contentSize().width;
    const float y = plan.rowY[k];
    row->setPosition(CGPointMake(w / 2 + 315, y));
    row->setParentCommander(commander);
    row->setParentLayer(view);
    view->addChild(row);
    // The row's left edge travels from x 315 to 15. Row k = 2 waits 0.06 s before it moves, which
    // makes the rows arrive one after another.
    row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.03f * static_cast<float>(k)),
                                        ZTMoveTo::actionWithDuration(0.1f, CGPointMake(w / 2 + 15, y))}));
}

void cleanItemList(std::vector<Ref<TrialRow>>& rows) {
    // The list's own reference keeps a row alive while it leaves the view; clear then lets it go.
    for (const Ref<TrialRow>& row : rows) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    rows.clear();
}

}  // namespace trial
