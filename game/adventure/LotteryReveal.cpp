/*
 * Runs the common life of a reveal dialog, from attaching it to a layer to taking it down.
 * beginReveal puts the dialog on its layer and resets the flags, flyOut or flyOutInRows moves the
 * revealed nodes, and showCloseButton allows closing by setting canStopAct_. The teardown goes
 * through end(), where ending_ keeps it from starting again by way of onExit.
 */
#include "game/adventure/LotteryReveal.h"

#include <span>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"

bool LotteryReveal::init() {
    if (!ZTLayer::init()) return false;
    lotteryType_ = 0;
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

// Columns are 59 points apart and rows 71, filled along x first. For k = 7 the column is 2 and the
// row 1, so the node rests at x = 42 + 118 = 160 and y = startY + 148 - 105 = startY + 43.
CGPoint LotteryReveal::rowPlace(std::size_t k, float startY) {
    const auto column = static_cast<float>(k % 5);
    const auto row = static_cast<float>(k / 5);
    return CGPointMake(42 + 59 * column, startY + 148 - (34 + 71 * row));
}

void LotteryReveal::attachTo(ZTLayer* layer) {
    setPosition(CGPointZero);
    layer->addChild(this, 0);
    parentLayer_ = layer;
}

void LotteryReveal::beginReveal(ZTLayer* layer, int type) {
    attachTo(layer);
    lotteryType_ = type;
    canStopAct_ = false;
    ending_ = false;
    myWinSize_ = ZTDirector::sharedDirector()->winSize();
}

void LotteryReveal::addBackdrop(bool visible) {
    ZTSprite* backdrop = ZTSprite::spriteWithFile("BlackBG.png");
    if (!backdrop) return;
    backdrop->setScale(5.0f);
    backdrop->setPosition(CGPointMake(myWinSize_.width / 2, myWinSize_.height / 2));
    backdrop->setVisible(visible);
    addChild(backdrop, 1);
}

void LotteryReveal::flyOut(ZTNode* node, float scale) {
    node->setVisible(true);
    node->runAction(ZTSpawn::actions(
        {ZTScaleTo::actionWithDuration(kFlight, scale), ZTMoveBy::actionWithDuration(kFlight, CGPointMake(0, 62))}));
}

// Node k sets off 0.30 seconds after node k - 1: 0.18 of flight plus 0.12 of pause. The chain runs
// on the dialog and not on the nodes, so stopAllActions in end() cuts it off midway.
void LotteryReveal::flyOutInRows(const std::vector<ZTNode*>& nodes, float scale) {
    std::vector<ZTFiniteTimeAction*> chain;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        ZTNode* node = nodes[k];
        const CGPoint place = rowPlace(k, node->position().y);
        chain.push_back(ZTTargetedAction::actionWithTarget(
            node, ZTSpawn::actions({ZTShow::action(), ZTScaleTo::actionWithDuration(kFlight, scale),
                                    ZTMoveTo::actionWithDuration(kFlight, place)})));
        chain.push_back(ZTDelayTime::actionWithDuration(kRowPause));
    }
    if (!chain.empty()) runAction(ZTSequence::actionWithArray(std::span<ZTFiniteTimeAction* const>(chain)));
}

void LotteryReveal::showCloseButton() {
    closeMenu_->setVisible(true);
    if (ZTNode* button =
            closeMenu_->children() ? dynamic_cast<ZTNode*>(closeMenu_->children()->objectAtIndex(0)) : nullptr) {
        Helper::sharedHelper()->spriteScaleAni(this, button, 0, true);
    }
    canStopAct_ = true;
}

// The actions stop first because they still work on the nodes that dropContents and the child
// removal take away. Leaving the parent can lead into onExit, which sees ending_ set and does not
// call leaveStage a second time.
void LotteryReveal::end() {
    if (ending_) return;
    ending_ = true;
    stopAllActions();
    dropContents();
    KWUC::sharedKWUC()->setAllowClickMenu(true);
    removeAllChildrenWithCleanup(true);
    closeMenu_ = nullptr;
    canStopAct_ = false;
    parentLayer_ = nullptr;
    removeFromParentAndCleanup(true);
    ending_ = false;
}

void LotteryReveal::onExit() {
    ZTLayer::onExit();
    // The layer left the stage with the dialog on it: the dialog comes off too.
    if (!ending_ && parent()) leaveStage();
}

bool LotteryReveal::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
