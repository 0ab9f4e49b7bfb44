#pragma once
// The director: the one object that runs the engine.
//
// It owns the scene stack and the running scene, the shared scheduler, action
// manager and touch dispatcher, and it draws the frames: once per display-link
// tick it computes the delta time, steps the scheduler, switches scenes when a
// switch is pending, visits the scene graph and presents the frame through its
// GL view (headless runs may leave the drawing out: setDrawsFrames). It sets
// up the projection, converts points between the view's coordinates (origin
// top left, y down) and GL coordinates (origin bottom left, y up), and holds
// the content scale factor (pixels per point).
//
// Frames are driven from a frame clock (platform/clock/): the wall clock in a
// window, a virtual clock that a test steps frame by frame in headless runs
// (ZTFrameLoop.h).
//
// Scene changes (runWithScene, replaceScene, pushScene, popScene...) never
// change the running scene at once: the switch happens at the start of the
// next frame, after the scheduler's step and before drawing, so a scene that
// enters is drawn in the frame in which it enters.
//
// Work that changes the structure of the scene and is asked for while the
// tree is walked (a touch handler, a timer, a reply: a screen asking for
// another) is queued with runAtEndOfEvent and runs at the end of the current
// event, when no handler of the scene is on the stack (ZTFrameLoop.h names the
// points).
//
// There is one director per process (sharedDirector); it survives end(), which
// empties the stack, drops the view and purges the caches. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/math/ZTGeometry.h"

namespace platform {
class FrameClock;
struct DeviceProfile;
}  // namespace platform

class ZTScheduler;
class ZTActionManager;
class ZTTouchDispatcher;
class ZTScene;
class ZTTouch;
class ZTNode;
class ZTThread;
class ZTDisplayLink;
class ZTDirector;

// The projection the director sets up.
using ztProjection = std::int32_t;
inline constexpr ztProjection kZTDirectorProjection2D = 0;
inline constexpr ztProjection kZTDirectorProjection3D = 1;
// The delegate sets the matrices (ZTDirectorUpdateProjection).
inline constexpr ztProjection kZTDirectorProjectionCustom = 2;
inline constexpr ztProjection kZTDirectorProjectionDefault = kZTDirectorProjection3D;

// The application's hooks. Every call-back is optional: the director calls the
// ones whose small interface below the delegate's object also implements.
class ZTDirectorDelegate {
public:
    virtual ~ZTDirectorDelegate() = default;
};

// Sets the matrices for kZTDirectorProjectionCustom.
class ZTDirectorUpdateProjection {
public:
    virtual void updateProjection() = 0;

protected:
    ~ZTDirectorUpdateProjection() = default;
};

// Told after every layout of the GL view, once the director has re-read its sizes.
class ZTDirectorReshapeObserver {
public:
    virtual void directorDidReshapeProjection(ZTDirector* director) = 0;

protected:
    ~ZTDirectorReshapeObserver() = default;
};

// The answer for the director as a view controller.
class ZTDirectorAutorotation {
public:
    virtual bool shouldAutorotateToInterfaceOrientation(int interfaceOrientation) = 0;

protected:
    ~ZTDirectorAutorotation() = default;
};

// Adopted by transition scenes. The scene switch does not exit the scene that a
// starting transition replaces, nor enter the scene that a finished transition
// hands over: the transition makes those calls itself.
class ZTTransitionProtocol {
protected:
    ~ZTTransitionProtocol() = default;
};

// Makes the statistics labels (frames per second, seconds per frame, draw
// calls): the layer that has textures and the character-map label installs
// one at start-up. Without one the counters run and nothing is drawn.
class ZTStatsLabelFactory {
public:
    // (Re)makes the three labels showing "00.0", "0.000" and "000" for the
    // current content scale; a label it cannot make stays null.
    virtual void createLabels(Ref<ZTNode>& fpsLabel, Ref<ZTNode>& spfLabel, Ref<ZTNode>& drawsLabel) = 0;
    virtual void setLabelString(ZTNode* label, const std::string& text) = 0;

protected:
    ~ZTStatsLabelFactory() = default;
};

class ZTDirector : public ZTObject, public ZTGLViewLayoutDelegate {
    ZT_CLASS(ZTDirector)

public:
    // The one director, made on first use; never destroyed while the process runs.
    static ZTDirector* sharedDirector();
    // The name of the class sharedDirector makes: the display-link director,
    // which here is ZTDirector itself.
    static std::string defaultDirector() { return "ZTDirector"; }

    // Interval 1/60 s, projection 3D, statistics off, not paused; makes the
    // scheduler, the action manager (stepped before every other update) and
    // the touch dispatcher; content scale factor 1; decides isNotRetina from
    // the device profile.
    virtual bool init();

    std::string description() const override;

    // ---- Scene stack ----------------------------------------------------------
    // runWithScene pushes the first scene and draws one frame at once on the
    // running thread. replaceScene swaps the top of the stack (the outgoing
    // scene gets cleanup at the switch); it needs a running scene and on an
    // empty stack is reported and refused (ZTMisuse.h). pushScene keeps the
    // outgoing scene on the stack (no cleanup). popScene with one scene left
    // ends the director; on an empty stack it is refused like replaceScene.
    // popToSceneStackLevel(0) ends the director; a level at or above the
    // stack's count does nothing. A null scene is reported and refused,
    // changing nothing.
    virtual void runWithScene(ZTScene* scene);
    void replaceScene(ZTScene* scene);
    void pushScene(ZTScene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(std::uint32_t level);

    // Empties the stack (the running scene exits and is cleaned up), stops the
    // loop, lets the view go, purges the engine's caches and resets the GL
    // state cache. The director itself stays usable: a fresh setView and
    // runWithScene start it again.
    virtual void end();

    // ---- The end of the current event ----------------------------------------
    // Queues work for the end of the current event. The frame loop ends an
    // event after each batch of platform events, after each batch of the main
    // task queue and after each frame, each time before the autorelease pools
    // are drained; a test that drives the director by hand calls endOfEvent.
    // end() drops the work still queued.
    void runAtEndOfEvent(std::function<void()> work);
    // Runs the queued work in order, and the work that it queues in turn. A
    // piece that throws leaves the rest queued for the next end of an event.
    void endOfEvent();
    std::size_t endOfEventCount() const { return endOfEvent_.size(); }

    // ---- The frame --------------------------------------------------------------
    // One frame: delta time, scheduler step (unless paused), clear, pending
    // scene switch, visit of the running scene and the notification node,
    // statistics, present. The display link calls it through mainLoop.
    virtual void drawScene();
    void mainLoop();
    // Whether frames are drawn (on by default). Off, a frame still takes its
    // delta time, steps the scheduler, switches scenes and settles the running
    // scene and the notification node (ZTNode::settle: the children's order
    // and orders of arrival a visit leaves), so the scene and its timing are
    // those of a drawn frame, but nothing is cleared, drawn or presented:
    // headless runs that look at a few frames only draw those, with
    // renderScene, which then changes nothing but the picture.
    bool drawsFrames() const { return drawsFrames_; }
    void setDrawsFrames(bool draws) { drawsFrames_ = draws; }
    // Clears and draws the running scene, the notification node and the
    // statistics into the current framebuffer as the last frame left them,
    // without presenting (what a screenshot reads).
    void renderScene();
    // The delta time of the frame being drawn: 0 on the first frame, after
    // startAnimation, setAnimationInterval while animating and
    // setNextDeltaTimeZero(true); otherwise the frame clock's time since the
    // last frame, never negative and not clamped.
    virtual void calculateDeltaTime();
    // Switches to nextScene: the running scene exits (onExitTransitionDidStart,
    // onExit, then cleanup when sendCleanupToScene) unless the next scene is a
    // transition; the next scene becomes the running one and enters (onEnter,
    // onEnterTransitionDidFinish) unless the old one was a transition. A scene
    // that has already exited (popToSceneStackLevel) does not exit again.
    void setNextScene();
    static bool isTransitionScene(const ZTScene* scene);

    // ---- Timing and loop control -----------------------------------------------
    // pause: the animation interval becomes 0.25 s and the scheduler stands
    // still; frames are still drawn. resume restores the interval in force
    // before pause and makes the next delta time 0. Each does nothing when
    // already in the state it asks for.
    void pause();
    void resume();
    // startAnimation makes the display link (unless animating) and marks the
    // next delta time zero; stopAnimation drops the link.
    virtual void startAnimation();
    virtual void stopAnimation();

    double animationInterval() const { return animationInterval_; }
    // Restarts a running display link, so the new interval takes effect at once
    // and the next delta time is 0.
    virtual void setAnimationInterval(double interval);
    bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
    bool isPaused() const { return isPaused_; }
    bool isAnimating() const { return isAnimating_; }
    std::uint32_t totalFrames() const { return totalFrames_; }
    float secondsPerFrame() const { return secondsPerFrame_; }
    // The delta time of the current (or last) frame, in seconds.
    float dt() const { return dt_; }

    // The clock the display link's timestamps come from; not owned, it must
    // outlive its use by the director. Null (the default) is a wall clock of
    // the director's own.
    platform::FrameClock* frameClock() const;
    void setFrameClock(platform::FrameClock* clock);
    // The display link while animating, else null; owned by the director.
    ZTDisplayLink* displayLink() const { return displayLink_.get(); }

    // ---- View, sizes and projection --------------------------------------------
    ZTGLView* view() const { return view_.get(); }
    // Takes the view (retained): window sizes from its bounds, GL defaults,
    // the director as its layout delegate and the touch dispatcher as its
    // touch delegate. Null lets the current view go.
    virtual void setView(ZTGLView* view);

    // Window size in points and in pixels.
    CGSize winSize() const { return winSizeInPoints_; }
    CGSize winSizeInPixels() const { return winSizeInPixels_; }
    // Distance of the 3D eye from the z = 0 plane, in points.
    float getZEye() const;

    ztProjection projection() const { return projection_; }
    // Viewport, then the matrices of the projection (2D, 3D, or the delegate's).
    virtual void setProjection(ztProjection projection);
    // GL viewport of the whole window in pixels.
    virtual void setViewport();
    // Alpha blending (premultiplied), depth test when the view has a depth
    // buffer, the current projection, clear colour opaque black.
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);

    // The GL view's layout: sizes re-read from the view's bounds, projection
    // re-applied, then the delegate's directorDidReshapeProjection. The size
    // argument is not used.
    void reshapeProjection(CGSize newWindowSize) override;

    // A view point (points, origin top left, y down) to GL coordinates, and
    // back. With the 2D projection each is a y flip about the window height.
    CGPoint convertToGL(CGPoint uiPoint) const;
    CGPoint convertToUI(CGPoint glPoint) const;
    // convertToGL of the touch's location in its view.
    CGPoint convertTouchToGL(const ZTTouch* touch) const;

    // The process-wide content scale factor (pixels per point).
    float contentScaleFactor() const;
    // Ignored when equal to the current factor; otherwise sets it, the pixel
    // size and the view's content scale, and re-applies the projection.
    void setContentScaleFactor(float scaleFactor);
    void updateContentScaleFactor();
    // Answers whether the wanted scale is in force afterwards: YES at once when
    // it already is, NO on a screen of scale 1 or without a view; otherwise
    // switches the factor to 2 (or 1), rebuilds the file search order and the
    // statistics labels.
    bool enableRetinaDisplay(bool enabled);
    bool isContentScaleSupported() const { return isContentScaleSupported_; }

    // ---- Shared parts -------------------------------------------------------------
    ZTScheduler* scheduler() const { return scheduler_.get(); }
    void setScheduler(ZTScheduler* scheduler);
    ZTActionManager* actionManager() const { return actionManager_.get(); }
    void setActionManager(ZTActionManager* actionManager);
    ZTTouchDispatcher* touchDispatcher() const { return touchDispatcher_.get(); }
    void setTouchDispatcher(ZTTouchDispatcher* touchDispatcher);

    ZTScene* runningScene() const { return runningScene_.get(); }
    // The scene a switch asked for takes the running one's place at the next
    // frame; null when no switch is pending.
    ZTScene* nextScene() const { return nextScene_; }
    // The scene stack, bottom first.
    const std::vector<Ref<ZTScene>>& scenesStack() const { return scenesStack_; }
    // Drawn on top of every scene, outside the stack; retained.
    ZTNode* notificationNode() const { return notificationNode_.get(); }
    void setNotificationNode(ZTNode* node);
    bool sendCleanupToScene() const { return sendCleanupToScene_; }
    // The thread of the loop and all GL work: the main thread.
    ZTThread* runningThread() const { return runningThread_; }

    // Not retained: the delegate clears itself (setDelegate(nullptr)) before it
    // goes away; end() clears it too.
    ZTDirectorDelegate* delegate() const { return delegate_; }
    void setDelegate(ZTDirectorDelegate* delegate) { delegate_ = delegate; }

    // ---- Device facts ---------------------------------------------------------------
    // The screen is classed as non-retina: decided once, at init, from the
    // device profile (isNotRetinaScreen).
    bool isNotRetina() const { return isNotRetina_; }
    void setIsNotRetina(bool notRetina) { isNotRetina_ = notRetina; }
    // The rule: a preferred screen mode of 320x480 pixels, or of 768x1024 on a
    // system version below 7; no preferred mode (0x0) is never non-retina.
    static bool isNotRetinaScreen(int preferredModeWidth, int preferredModeHeight, float systemVersion);
    static bool isNotRetinaScreen(const platform::DeviceProfile& profile);

    // ---- Forced touch ---------------------------------------------------------------
    // A touch point (GL coordinates) that hit tests use in place of the real
    // touch while assignedTouch is on; the consumer turns it off when it hits.
    void setTouchAssigned(CGPoint point);
    bool assignedTouch() const { return assignedTouch_; }
    void setAssignedTouch(bool assigned) { assignedTouch_ = assigned; }
    CGPoint assignedPoint() const { return assignedPoint_; }
    void setAssignedPoint(CGPoint point) { assignedPoint_ = point; }

    // ---- Memory ----------------------------------------------------------------------
    // Drops what can be made again: the purge hooks' caches (unused textures,
    // bitmap-font data), then the file lookup cache.
    void purgeCachedData();

    // Caches of the layers above the core (textures, sprite frames, animations,
    // bitmap fonts) hook themselves in once. purgeCachedData runs the purge
    // hooks, end() runs the end hooks before it purges the core's own caches;
    // both in the order added. The hooks belong to the process, like the caches
    // they purge, so a director made after another one ended runs them too.
    using PurgeHook = std::function<void()>;
    static void addPurgeCachedDataHook(PurgeHook hook);
    static void addEndPurgeHook(PurgeHook hook);

    // ---- Statistics -------------------------------------------------------------------
    // The counters run whenever displayStats is on; the labels come from the
    // stats label factory (showStats draws only labels that exist).
    bool displayStats() const { return displayStats_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    void createStatsLabel();
    void showStats();
    void calculateMPF();
    // The texts of the last statistics refresh ("60.0", "0.016", "  12").
    const std::string& fpsText() const { return fpsText_; }
    const std::string& spfText() const { return spfText_; }
    const std::string& drawsText() const { return drawsText_; }
    float frameRate() const { return frameRate_; }
    // Not owned; must outlive its installation (null uninstalls it).
    void setStatsLabelFactory(ZTStatsLabelFactory* factory) { statsLabelFactory_ = factory; }

    // ---- View-controller events --------------------------------------------------------
    // The view is about to show: the loop starts.
    void viewWillAppear(bool animated);
    // The view went away: the loop stops.
    void viewDidDisappear(bool animated);
    // Memory warning: purgeCachedData.
    void didReceiveMemoryWarning();
    // The delegate's answer when it gives one, else YES.
    bool shouldAutorotateToInterfaceOrientation(int interfaceOrientation);

    // ---- Older names (forward to the operations above) ----
    bool getIsPaused() const { return isPaused(); }
    void setDisplayFPS(bool display) { setDisplayStats(display); }
    void setOpenGLView(ZTGLView* view) { setView(view); }
    ZTGLView* openGLView() const { return view(); }

protected:
    ZTDirector();
    ~ZTDirector() override;

private:
    // The running scene, the notification node and the statistics, in the matrix stack.
    void visitScenes();
    // What visitScenes leaves behind beside the picture, without drawing.
    void settleScenes();

    double animationInterval_ = 1.0 / 60;
    double oldAnimationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    std::uint32_t frames_ = 0;
    std::uint32_t totalFrames_ = 0;
    float secondsPerFrame_ = 0;
    float accumDt_ = 0;
    float frameRate_ = 0;
    // The statistics labels (frames per second, seconds per frame, draw calls).
    Ref<ZTNode> FPSLabel_;
    Ref<ZTNode> SPFLabel_;
    Ref<ZTNode> drawsLabel_;
    bool isPaused_ = false;
    bool isAnimating_ = false;
    bool drawsFrames_ = true;
    Ref<ZTScene> runningScene_;
    Ref<ZTNode> notificationNode_;
    // Not retained: the stack holds it.
    ZTScene* nextScene_ = nullptr;
    bool sendCleanupToScene_ = false;
    std::vector<std::function<void()>> endOfEvent_;
    std::vector<Ref<ZTScene>> scenesStack_;
    // Frame-clock time at the start of the current frame (statistics).
    double lastUpdate_ = 0;
    float dt_ = 0;
    bool nextDeltaTimeZero_ = false;
    ztProjection projection_ = kZTDirectorProjectionDefault;
    ZTDirectorDelegate* delegate_ = nullptr;
    CGSize winSizeInPoints_{0, 0};
    CGSize winSizeInPixels_{0, 0};
    ZTThread* runningThread_ = nullptr;
    Ref<ZTScheduler> scheduler_;
    Ref<ZTActionManager> actionManager_;
    Ref<ZTGLView> view_;
    bool isNotRetina_ = false;
    bool assignedTouch_ = false;
    CGPoint assignedPoint_{0, 0};

    bool isContentScaleSupported_ = false;
    Ref<ZTTouchDispatcher> touchDispatcher_;

    // The display link and the time of its previous frame (none before the first).
    std::unique_ptr<ZTDisplayLink> displayLink_;
    double lastDisplayTime_ = 0;
    bool hasLastDisplayTime_ = false;
    platform::FrameClock* frameClock_ = nullptr;

    ZTStatsLabelFactory* statsLabelFactory_ = nullptr;
    std::string fpsText_;
    std::string spfText_;
    std::string drawsText_;
};
