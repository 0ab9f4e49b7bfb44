#pragma once
// Teacher: the forced tutorial of a new character, one overlay shared by the
// whole run. It darkens the running screen except for one highlighted
// rectangle (an inverted clipping node whose stencil is the "TeacherRect"
// sprite), points at the rectangle with a bobbing arrow, shows a speaker
// panel (the guide, or the player's king) with the lesson's text, and lets
// through only touches that begin inside the rectangle; those land on the
// rectangle's centre for menus and for animated buttons that use the
// director's assigned point. The lessons are data (TeacherLessons.h).
//
// The tutorial runs while KWUC needTeach is 1 (set, with the lesson counter
// of user.db at 0, when a character has been created; in memory only, so a
// restart ends it). Screens never attach the overlay: each reports the step
// a lesson waits for with checkTouchEnd, which runs the next lesson, attaching
// the overlay to the layer given (null: KWUC rootLayer) when it is not up.
// A lesson that names a screen other than the running one (KWUC runningLayer)
// closes the overlay and is skipped; the counter, which always names the next
// lesson, advances either way.
//
// The three waiting lessons (after the upgrade, evolve and draw requests are
// sent) hide the overlay and swallow every touch until the screen reports the
// end of the request's effect. When that request fails, the screen calls
// stepFailed (and, should no report come at all, a time-out does): the lesson
// before the wait runs again, so the player can repeat the step.
//
// One instance, made on first use and never destroyed. Drawn at z order 100
// on its layer; it takes touches one by one at priority -157, swallowing the
// ones it claims. Main thread only.

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTAction;
class ZTClippingNode;
class ZTLabelTTF;
class ZTSprite;
struct TeacherLesson;

class Teacher : public ZTLayer {
    ZT_CLASS(Teacher)

public:
    static constexpr int kZOrder = 100;
    static constexpr int kTouchPriority = -157;
    static constexpr float kArrowDelay = 0.51f;
    static constexpr float kEndDelay = 5.0f;
    // Seconds a waiting lesson waits for its screen's report before it gives up.
    static constexpr float kWaitLimit = 25.0f;
    static constexpr const char* kGuideName = "胡喜媚";

    static Teacher* sharedTeacher();
    bool init() override;

    // A screen reports that the step the running lesson waited for is done.
    void checkTouchEnd(ZTNode* layer);
    // The request of a waiting lesson failed: the step before it runs again.
    void stepFailed();

    // Attaches the overlay to the layer and runs the current lesson.
    void load(ZTNode* layer);
    // Detaches the overlay and drops its children.
    void close();
    // Runs the lesson the counter names and advances the counter.
    void startTeach();
    // Shows the arrow at the window point (after a short delay, with the highlight).
    void teachArrow(CGPoint point);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch*, ZTEvent*) override {}
    void ztTouchEnded(ZTTouch*, ZTEvent*) override {}
    void onExit() override;

    bool initChildren() const { return initChildren_; }
    void setInitChildren(bool built) { initChildren_ = built; }
    bool canBeNext() const { return canBeNext_; }
    ZTNode* parentLayer() const { return parentLayer_; }
    ZTSprite* teacherRect() const { return teacherRect_.get(); }
    ZTSprite* teacherArrow() const { return teacherArrow_.get(); }
    ZTLayer* teacherLayer() const { return teacherLayer_.get(); }
    ZTLayer* teacherMLayer() const { return teacherMLayer_.get(); }
    ZTLayer* teacherKLayer() const { return teacherKLayer_.get(); }
    ZTSprite* teacherBG() const { return teacherBG_.get(); }
    ZTLabelTTF* lessonLabel() const { return lessonLabel_.get(); }
    const std::string& kingName() const { return kingName_; }
    const std::string& bossName() const { return bossName_; }
    // The number of the lesson shown last (0 the welcome), -1 before the first.
    int shownLesson() const { return shownLesson_; }

    // The highlighted rectangle in window coordinates.
    CGRect highlight() const;

protected:
    ~Teacher() override = default;

private:
    static void loadArt();
    void makeChildren();
    // Stops the overlay and drops its tree (it stays where it is).
    void dropChildren();
    void runLesson(const TeacherLesson& lesson);
    void showArrow();
    void waitTimedOut(float);
    void finish();

    // Not owned: the layer of the last load; the overlay leaves it when it goes.
    ZTNode* parentLayer_ = nullptr;
    Ref<ZTClippingNode> clipper_;
    Ref<ZTSprite> teacherRect_;
    Ref<ZTLayer> teacherLayer_;
    Ref<ZTLayer> teacherMLayer_;
    Ref<ZTLayer> teacherKLayer_;
    Ref<ZTSprite> teacherBG_;
    Ref<ZTSprite> teacherArrow_;
    Ref<ZTLabelTTF> lessonLabel_;
    Ref<ZTAction> teacherArrowForever_;
    CGPoint arrowPoint_{0, 0};
    std::string kingName_;
    std::string bossName_;
    bool canBeNext_ = true;
    bool initChildren_ = false;
    int shownLesson_ = -1;
    // The lesson that a waiting lesson followed, run again when the wait fails (0: not waiting).
    int waitingAfter_ = 0;
};
