/*
 * Darkens a game screen around one rectangle and walks the player through a table of lessons,
 * letting touches through only inside that rectangle. A screen's report enters at checkTouchEnd,
 * which either rebuilds the overlay through load or goes straight to startTeach; that picks the
 * lesson by the stored counter, moves the counter on and has runLesson apply it. The nodes live
 * from makeChildren to dropChildren, and initChildren_ tells the two states apart. Delayed steps
 * run as actions of the overlay or its arrow, so dropping the tree cancels them too.
 */
#include "game/shell/Teacher.h"

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTClippingNode.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/TeacherLessons.h"

namespace {

// Tags of the overlay's own timed actions.
constexpr int kTeacherWaitTag = 0x7EAC1;
constexpr int kTeacherEndTag = 0x7EAC2;

constexpr ztColor3B kTeacherNameColour{222, 218, 206};
constexpr ztColor3B kTeacherTextColour{243, 231, 207};

CGPoint teacherPointOf(const TeacherPoint& p) { return Helper::sharedHelper()->cp(p.x, p.y, p.ox, p.oy); }

// A speaker's name over its outline, in the group.
void addTeacherName(ZTNode* group, const std::string& name, CGPoint position) {
    ui::addOutlinedLabel(group, name,
                         {.size = 12, .colour = kTeacherNameColour, .box = {150, 20}, .align = kZTTextAlignmentLeft},
                         position, {.width = 1.0f, .colour = {0, 0, 0}});
}

}  // namespace

Teacher* Teacher::sharedTeacher() {
    static Teacher* shared = ztMake<Teacher>().detach();  // lives as long as the process
    return shared;
}

bool Teacher::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the overlay enters the stage, unregistered as it leaves.
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

void Teacher::loadArt() {
    ui::loadSheet("TeacherTip", "Teacher_Sheet.plist");
    ui::loadSheet("RegSelCampIconGold", "RegSel_Sheet.plist");
}

// ---- The tree -----------------------------------------------------------------------------------

void Teacher::makeChildren() {
    loadArt();
    const bool campZ = KWUC::sharedKWUC()->userCamp() == 1;
    kingName_ = campZ ? "武王" : "纣王";
    bossName_ = campZ ? "元始天尊" : "通天教主";

    teacherRect_ = ZTSprite::spriteWithSpriteFrameName("TeacherRect");
    teacherRect_->setPosition(CGPointZero);
    teacherRect_->setScale(1.0f);
    if (ZTTexture2D* texture = teacherRect_->texture()) texture->setAntiAliasTexParameters();

    // The sprite serves as a stencil: inverted, it cuts a hole in the black layer, whose alpha of
    // 120 out of 255 darkens the rest by about 47 percent. With a threshold of 0, only fully
    // transparent pixels of the sprite fail to cut.
    clipper_ = ZTClippingNode::clippingNodeWithStencil(teacherRect_.get());
    clipper_->setInverted(true);
    clipper_->setAlphaThreshold(0);
    const CGSize win = ZTDirector::sharedDirector()->winSize();
    clipper_->addChild(ZTLayerColor::layerWithColor({0, 0, 0, 120}, win.width, win.height));
    addChild(clipper_.get());

    teacherArrow_ = ui::addSprite(this, "TeacherArrow", CGPointZero);

    // One parent for both speakers, the background and the text, so that a lesson moves or hides
    // the whole panel with a single call.
    teacherLayer_ = ZTLayer::node();
    teacherLayer_->setAnchorPoint(CGPointZero);
    teacherLayer_->setPosition(CGPointZero);
    teacherLayer_->setVisible(true);
    addChild(teacherLayer_.get());

    teacherMLayer_ = ZTLayer::node();
    teacherMLayer_->setAnchorPoint(CGPointZero);
    teacherMLayer_->setPosition(CGPointZero);
    teacherMLayer_->setVisible(true);
    teacherLayer_->addChild(teacherMLayer_.get());
    ui::addSprite(teacherMLayer_.get(), "TeacherMan", CGPointMake(56, 96));
    addTeacherName(teacherMLayer_.get(), kGuideName, CGPointMake(119, 50));

    teacherKLayer_ = ZTLayer::node();
    teacherKLayer_->setAnchorPoint(CGPointZero);
    teacherKLayer_->setPosition(CGPointZero);
    teacherKLayer_->setVisible(false);
    teacherLayer_->addChild(teacherKLayer_.get());
    ZTSprite* king = ui::addSprite(teacherKLayer_.get(), campZ ? "RegSelCampKingZ" : "RegSelCampKingS",
                                   campZ ? CGPointMake(-58, 100) : CGPointMake(-56, 106));
    king->setScale(campZ ? 1.3f : 1.4f);
    king->setFlipX(campZ);
    if (ZTTexture2D* texture = king->texture()) texture->setAntiAliasTexParameters();
    addTeacherName(teacherKLayer_.get(), kingName_, campZ ? CGPointMake(-6, 50) : CGPointMake(22, 50));

    teacherBG_ = ui::addSprite(teacherLayer_.get(), "TeacherBG", CGPointZero);
    const CGSize bg = teacherBG_->contentSize();
    lessonLabel_ = ZTLabelTTF::labelWithString(" ", "Helvetica-Bold", 12, CGSizeMake(260, 60), kZTTextAlignmentLeft,
                                               kZTVerticalTextAlignmentTop);
    lessonLabel_->setColor(kTeacherTextColour);
    lessonLabel_->setPosition(CGPointMake(bg.width / 2 - 140, bg.height / 2 - 44));
    teacherLayer_->addChild(lessonLabel_.get());

    initChildren_ = true;
}

CGRect Teacher::highlight() const { return teacherRect_ ? teacherRect_->boundingBox() : CGRectZero; }

// ---- Attaching and detaching --------------------------------------------------------------------

void Teacher::checkTouchEnd(ZTNode* layer) {
    KWUC* state = KWUC::sharedKWUC();
    // The counter names the lesson to come, not the one on screen: once lesson 50 has run it
    // stands at 51, and reports are ignored from then on.
    const int n = UserMan::sharedUserMan()->getLesson();
    if (state->needTeach() != 1 || n > kTeacherLessonCount) return;
    // The result screen stands in a scene of its own, and the sub-stage list
    // after it in a fresh root scene: there the overlay is put up anew.
    const std::string& running = state->runningLayer();
    const bool reattach =
        ((n == 5 || n == 35) && running == "FightEndLayer") || ((n == 6 || n == 36) && running == "TrialSubLayer");
    if (!layer) layer = state->rootLayer();
    if (reattach || !initChildren_) {
        load(layer);
        return;
    }
    loadArt();
    startTeach();
}

void Teacher::load(ZTNode* layer) {
    if (KWUC::sharedKWUC()->needTeach() != 1 || UserMan::sharedUserMan()->getLesson() > kTeacherLessonCount) return;
    if (!layer) return;
    Ref<Teacher> keep(this);
    canBeNext_ = true;
    // Leaving the stage closes the overlay, so the tree is always built anew.
    removeFromParentAndCleanup(false);
    // If the removal above ran onExit, the tree is already gone and this returns at once.
    // Otherwise the old tree is still there and has to go before makeChildren builds another.
    close();
    parentLayer_ = layer;
    makeChildren();
    setVisible(true);
    layer->addChild(this, kZOrder);
    startTeach();
}

// The tree is dropped before the overlay is detached, so that onExit, run by the removal, finds
// initChildren_ false and does not drop it again. Without a tree the overlay is left where it is.
void Teacher::close() {
    if (!initChildren_) return;
    Ref<Teacher> keep(this);
    dropChildren();
    if (parent()) removeFromParentAndCleanup(true);
    parentLayer_ = nullptr;
}

// stopAllActions cancels a pending time-out or the delayed finish, and waitingAfter_ at 0 makes a
// late stepFailed do nothing. canBeNext_ is not reset here; load does that.
void Teacher::dropChildren() {
    initChildren_ = false;
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    clipper_ = nullptr;
    teacherRect_ = nullptr;
    teacherArrow_ = nullptr;
    teacherArrowForever_ = nullptr;
    teacherLayer_ = nullptr;
    teacherMLayer_ = nullptr;
    teacherKLayer_ = nullptr;
    teacherBG_ = nullptr;
    lessonLabel_ = nullptr;
    waitingAfter_ = 0;
}

void Teacher::onExit() {
    // The parent is taking the overlay off: its children go, it stays the parent's to remove.
    if (initChildren_) {
        dropChildren();
        parentLayer_ = nullptr;
    }
    ZTLayer::onExit();
}

// ---- The lessons --------------------------------------------------------------------------------

void Teacher::startTeach() {
    UserMan* user = UserMan::sharedUserMan();
    const int n = user->getLesson();
    if (n > kTeacherLessonCount) return;
    // A counter below 1 means the welcome. For example, 0 runs the welcome and stores 1, 7 runs
    // lesson 7 and stores 8, and 50 runs the last lesson and stores 51.
    const TeacherLesson& lesson = teacherLessons()[n < 1 ? 0 : n];
    // The stored counter names the next lesson, whether this one shows or is skipped.
    user->setLesson((n < 1 ? 0 : n) + 1);
    runLesson(lesson);
}

// Works on the nodes as the lesson before left them: a row without text keeps the old text, and a
// panel kind that names no speaker keeps the speaker. The rows therefore rely on their order.
void Teacher::runLesson(const TeacherLesson& lesson) {
    shownLesson_ = lesson.number;
    if (lesson.screen && KWUC::sharedKWUC()->runningLayer() != lesson.screen) {
        close();
        return;
    }
    if (!initChildren_) return;
    // A lesson that starts ends the wait before it, so the time-out goes too; left running, it
    // could cut short a later wait.
    stopActionByTag(kTeacherWaitTag);
    waitingAfter_ = 0;

    switch (lesson.panel) {
        case TeacherPanel::Wait: {
            setVisible(false);
            canBeNext_ = false;
            // The lesson to fall back on. If lesson 7 were a wait, the counter would now be 8 and
            // this 6; on a failure stepFailed sets the counter to 6, lesson 6 runs, and the
            // counter is at 7, so the next report starts the wait again.
            waitingAfter_ = lesson.number - 1;
            ZTAction* limit =
                ZTSequence::actions({ZTDelayTime::actionWithDuration(kWaitLimit),
                                     ZTCallBlock::actionWithBlock([] { sharedTeacher()->stepFailed(); })});
            limit->setTag(kTeacherWaitTag);
            runAction(limit);
            return;
        }
        case TeacherPanel::ShownGuide:
        case TeacherPanel::ShownHidden:
            setVisible(true);
            canBeNext_ = true;
            break;
        default:
            break;
    }

    if (lesson.text) {
        const std::string nick = KWUC::sharedKWUC()->userNick();
        lessonLabel_->setString(teacherLessonText(lesson, nick, bossName_, kingName_));
    }
    const CGPoint panelAt = teacherPointOf(lesson.panelAt);
    switch (lesson.panel) {
        case TeacherPanel::Hidden:
        case TeacherPanel::ShownHidden:
            teacherLayer_->setVisible(false);
            break;
        case TeacherPanel::Guide:
        case TeacherPanel::ShownGuide:
            teacherLayer_->setPosition(panelAt);
            teacherLayer_->setVisible(true);
            break;
        case TeacherPanel::Moved:
            teacherLayer_->setPosition(panelAt);
            break;
        case TeacherPanel::King:
            teacherMLayer_->setVisible(false);
            teacherKLayer_->setVisible(true);
            teacherLayer_->setPosition(panelAt);
            teacherLayer_->setVisible(true);
            break;
        case TeacherPanel::GuideAgain:
            teacherMLayer_->setVisible(true);
            teacherKLayer_->setVisible(false);
            teacherLayer_->setPosition(panelAt);
            teacherLayer_->setVisible(true);
            break;
        case TeacherPanel::Wait:
            break;
    }

    if (lesson.last) {
        // teachArrow's delayed call may still be pending on the arrow and would show both nodes
        // again, so it is stopped before they are hidden.
        teacherArrow_->stopAllActions();
        teacherArrow_->setVisible(false);
        teacherRect_->setVisible(false);
        ZTAction* end = ZTSequence::actions({ZTDelayTime::actionWithDuration(kEndDelay),
                                             ZTCallBlock::actionWithBlock([] { sharedTeacher()->finish(); })});
        end->setTag(kTeacherEndTag);
        runAction(end);
        return;
    }
    // teachArrow hides the rectangle first, so it is resized and moved unseen until showArrow
    // reveals it 0.51 s later. For touches the new place counts at once, as ztTouchBegan does not
    // ask whether it is visible.
    teachArrow(teacherPointOf(lesson.arrow));
    teacherRect_->setScaleX(lesson.scaleX);
    teacherRect_->setScaleY(lesson.scaleY);
    teacherRect_->setPosition(teacherPointOf(lesson.rect));
}

void Teacher::finish() {
    KWUC::sharedKWUC()->setNeedTeach(0);
    close();
}

// Both a screen and the time-out call this. Whichever comes second for the same wait finds
// waitingAfter_ at 0 and does nothing, and so does a failure that arrives after the step was
// reported done.
void Teacher::stepFailed() {
    if (!initChildren_ || canBeNext_ || waitingAfter_ <= 0) return;
    const int again = waitingAfter_;
    waitingAfter_ = 0;
    stopActionByTag(kTeacherWaitTag);
    setVisible(true);
    canBeNext_ = true;
    UserMan::sharedUserMan()->setLesson(again);
    startTeach();
}

// ---- The arrow ----------------------------------------------------------------------------------

void Teacher::teachArrow(CGPoint point) {
    if (!teacherArrow_) return;
    arrowPoint_ = point;
    teacherArrow_->stopAllActions();
    teacherArrowForever_ = nullptr;
    teacherArrow_->setVisible(false);
    teacherRect_->setVisible(false);
    // Runs on the arrow itself, so that the next teachArrow, the last lesson or the removal of the
    // tree cancels it.
    teacherArrow_->runAction(
        ZTSequence::actions({ZTPlace::actionWithPosition(point), ZTDelayTime::actionWithDuration(kArrowDelay),
                             ZTCallBlock::actionWithBlock([] { sharedTeacher()->showArrow(); })}));
}

void Teacher::showArrow() {
    if (!teacherArrow_) return;
    teacherArrow_->setVisible(true);
    teacherRect_->setVisible(true);
    const CGPoint p = arrowPoint_;
    // Up 22 points, down to 11, then back to the point itself, about 1.01 s a round. The targets
    // are absolute and the round ends where it began, so the repetition does not drift.
    ZTFiniteTimeAction* cycle = ZTSequence::actions({ZTMoveTo::actionWithDuration(0.57f, CGPointMake(p.x, p.y + 22)),
                                                     ZTMoveTo::actionWithDuration(0.17784f, CGPointMake(p.x, p.y + 11)),
                                                     ZTMoveTo::actionWithDuration(0.26676f, p)});
    ZTAction* bob = ZTRepeatForever::actionWithAction(static_cast<ZTActionInterval*>(cycle));
    teacherArrowForever_ = bob;
    teacherArrow_->runAction(bob);
}

// ---- Touches ------------------------------------------------------------------------------------

bool Teacher::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // True claims the touch and keeps it from the screen below; false lets it through. A waiting
    // lesson therefore blocks every touch.
    if (!canBeNext_ || !teacherRect_) return true;
    ZTDirector* director = ZTDirector::sharedDirector();
    const CGPoint p = director->convertToGL(touch->locationInView());
    const CGRect box = teacherRect_->boundingBox();
    if (!CGRectContainsPoint(box, p)) return true;
    director->setTouchAssigned(CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box)));
    return false;
}
