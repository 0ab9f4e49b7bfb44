/*
 * Drives the frames and keeps the scene stack. Pushing or replacing a scene changes the stack at
 * once but only records nextScene_; the next drawScene steps the scheduler, lets setNextScene make
 * the switch, and then visits the running scene. The window size is kept in points and in pixels,
 * tied by the content scale factor, and the projection is built from both. Attaching a view sets
 * up the GL state, and end() takes down scenes, loop, view and caches but leaves the director
 * object itself in place.
 */
#include "engine/core/director/ZTDirector.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTMisuse.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLCalls.h"
#include "engine/core/gl/ZTGLCheck.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTDrawingPrimitives.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/scheduler/ZTScheduler.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/core/support/ZTThreadCalls.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "platform/clock/WallClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/gl/GLSurface.h"

namespace {

// Set before init runs and cleared again when creation fails. After success it carries the
// reference that detach() gave up.
ZTDirector* gSharedDirector = nullptr;

// The list is a function-local static, so a hook can be registered during static initialization of
// another unit, whatever order the units are initialized in.
std::vector<ZTDirector::PurgeHook>& purgeCachedDataHooks() {
    static std::vector<ZTDirector::PurgeHook> hooks;
    return hooks;
}

std::vector<ZTDirector::PurgeHook>& endPurgeHooks() {
    static std::vector<ZTDirector::PurgeHook> hooks;
    return hooks;
}

// The interval a paused director draws at: 4 frames per second.
constexpr double kPausedAnimationInterval = 1.0 / 4;

// The single-precision value of 1/1.1566: the eye distance that shows a
// window-high plane at 60 degrees of field of view.
constexpr float kZEyeFactor = 0.8646032f;

// Seconds on the system's steady clock, for the statistics' frame timing.
double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The director's own clock when nobody gave it one.
platform::FrameClock& defaultFrameClock() {
    static platform::WallClock clock;
    return clock;
}

// ZT_Time and friends: seconds of animation.
double shaderTime() {
    // Counts frames instead of reading a clock: 120 frames at an interval of 1/60 s give 2 s,
    // however long they took to draw.
    if (!gSharedDirector) return 0;
    return gSharedDirector->totalFrames() * gSharedDirector->animationInterval();
}

// The leading number of a version text ("6.1.3" reads 6.1), 0 when there is none.
float systemVersionAsFloat(const char* version) {
    if (!version) return 0;
    return std::strtof(version, nullptr);
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------

void ZTDirector::addPurgeCachedDataHook(PurgeHook hook) { purgeCachedDataHooks().push_back(std::move(hook)); }

void ZTDirector::addEndPurgeHook(PurgeHook hook) { endPurgeHooks().push_back(std::move(hook)); }

ZTDirector* ZTDirector::sharedDirector() {
    if (!gSharedDirector) {
        // Shared while its init runs: what init makes may ask for the director.
        Ref<ZTDirector> director;
        try {
            director = ztMake<ZTDirector>([](ZTDirector& d) {
                gSharedDirector = &d;
                return d.init();
            });
        } catch (...) {
            gSharedDirector = nullptr;
            throw;
        }
        if (!director) {
            gSharedDirector = nullptr;
            throw ZTException(ZTInternalInconsistencyException, "The director could not be created");
        }
        gSharedDirector = director.detach();  // one director per process, never released
    }
    return gSharedDirector;
}

ZTDirector::ZTDirector() = default;

ZTDirector::~ZTDirector() {
    if (view_) {
        // The view may be held elsewhere and outlive the director, so it must not keep pointers to
        // it. The touch delegate is cleared only if it is still this director's dispatcher; one
        // set by other code stays.
        view_->setLayoutDelegate(nullptr);
        if (view_->touchDelegate() == touchDispatcher_.get()) view_->setTouchDelegate(nullptr);
    }
    if (gSharedDirector == this) {
        gSharedDirector = nullptr;
        ztSetShaderTimeSource(nullptr);
    }
}

// Leaves the director usable without a view: sizes are zero and the scale is 1 until setView
// supplies real ones. A false result, when the scheduler, action manager or touch dispatcher could
// not be made, becomes an exception in sharedDirector.
bool ZTDirector::init() {
    animationInterval_ = oldAnimationInterval_ = 1.0 / 60;
    // Room for ten scenes up front; this is capacity, not a limit on the depth of the stack.
    scenesStack_.reserve(10);
    projection_ = kZTDirectorProjectionDefault;
    displayStats_ = false;
    frames_ = totalFrames_ = 0;
    isPaused_ = false;

    scheduler_ = ztMake<ZTScheduler>(ZT_INIT(init));
    actionManager_ = ztMake<ZTActionManager>(ZT_INIT(init));
    if (!scheduler_ || !actionManager_) return false;
    // Actions step before every other update of the frame.
    scheduler_->scheduleUpdateForTarget(actionManager_.get(), ztPrioritySystem, false);

    winSizeInPoints_ = winSizeInPixels_ = CGSizeZero;
    isNotRetina_ = isNotRetinaScreen(platform::currentDeviceProfile());
    assignedTouch_ = false;
    assignedPoint_ = CGPointZero;

    ztSetContentScaleFactor(1.0f);
    isContentScaleSupported_ = false;
    touchDispatcher_ = ZTTouchDispatcher::dispatcher();
    if (!touchDispatcher_) return false;
    runningThread_ = ZTThread::mainThread();

    ztSetShaderTimeSource(&shaderTime);
    return true;
}

std::string ZTDirector::description() const {
    return fmt::format("<{} = {} | Size: {:.0f} x {:.0f}, view = {}>", className(), static_cast<const void*>(this),
                       winSizeInPoints_.width, winSizeInPoints_.height, static_cast<const void*>(view_.get()));
}

// ---- Scene stack -------------------------------------------------------------------

namespace {

// Whether the scene switch is refused for want of a scene, after reporting it.
bool refuseNullScene(const ZTDirector* director, const ZTScene* scene, const char* operation) {
    if (scene) return false;
    ztReportMisuse({director->className(), operation, "the scene is null; pass the scene to show"});
    return true;
}

bool refuseEmptyStack(const ZTDirector* director, bool empty, const char* operation) {
    if (!empty) return false;
    ztReportMisuse({director->className(), operation,
                    "no scene is running; start the first scene with runWithScene"});
    return true;
}

}  // namespace

// pushScene only records the scene. The drawScene that follows makes it enter, through
// setNextScene, and draws it in the same frame.
void ZTDirector::runWithScene(ZTScene* scene) {
    if (refuseNullScene(this, scene, "runWithScene")) return;
    pushScene(scene);
    // The first frame is drawn at once, on the loop's thread.
    runningThread_->performBlock([this] { drawScene(); }, true);
}

// The outgoing scene loses its place on the stack here, but runningScene_ still holds it until
// setNextScene has exited it and cleaned it up. If two replacements come before a frame, the first
// one does not enter, as only the latest nextScene_ is used.
void ZTDirector::replaceScene(ZTScene* scene) {
    if (refuseNullScene(this, scene, "replaceScene") || refuseEmptyStack(this, scenesStack_.empty(), "replaceScene"))
        return;
    sendCleanupToScene_ = true;
    scenesStack_.back() = scene;
    nextScene_ = scene;
}

void ZTDirector::pushScene(ZTScene* scene) {
    if (refuseNullScene(this, scene, "pushScene")) return;
    // The covered scene stays on the stack and can be returned to, so setNextScene exits it
    // without cleaning it up.
    sendCleanupToScene_ = false;
    scenesStack_.emplace_back(scene);
    nextScene_ = scene;
}

void ZTDirector::popScene() {
    if (refuseEmptyStack(this, scenesStack_.empty(), "popScene")) return;
    // The popped scene, if it is the running one, lives on in runningScene_ until the next frame
    // exits it. Popping the last scene leaves nothing to switch to, so the director ends at once.
    scenesStack_.pop_back();
    if (scenesStack_.empty()) {
        end();
    } else {
        sendCleanupToScene_ = true;
        nextScene_ = scenesStack_.back().get();
    }
}

void ZTDirector::popToRootScene() { popToSceneStackLevel(1); }

// Unlike popScene, exits and cleans up the removed scenes right here instead of at the next frame.
// With four scenes and level 2, the fourth goes first, then the third, and the second becomes the
// next scene. A level of 4 or more changes nothing, and level 0 ends the director.
void ZTDirector::popToSceneStackLevel(std::uint32_t level) {
    if (level == 0) {
        end();
        return;
    }
    if (level >= scenesStack_.size()) return;

    while (scenesStack_.size() > level) {
        // This reference keeps the scene alive through its own exit and cleanup calls, whatever
        // they release.
        Ref<ZTScene> current = scenesStack_.back();
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        scenesStack_.pop_back();
    }
    nextScene_ = scenesStack_.back().get();
    // The loop has already cleaned up the scenes it removed, so setNextScene must not do it a
    // second time.
    sendCleanupToScene_ = false;
}

// A null scene gives false, because dynamic_cast of a null pointer is null; setNextScene relies on
// this for the first scene, when nothing is running yet.
bool ZTDirector::isTransitionScene(const ZTScene* scene) {
    return dynamic_cast<const ZTTransitionProtocol*>(scene) != nullptr;
}

// Hands over from runningScene_ to nextScene_. Between two plain scenes the old one exits and the
// new one enters. From a plain scene to a transition, only the transition's entering calls are
// made here. From a transition to a plain scene, the transition exits here and the entering calls
// are skipped.
void ZTDirector::setNextScene() {
    const bool runningIsTransition = isTransitionScene(runningScene_.get());
    const bool newIsTransition = isTransitionScene(nextScene_);

    // A starting transition exits the outgoing scene itself.
    if (!newIsTransition && runningScene_ && runningScene_->isRunning()) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        if (sendCleanupToScene_) runningScene_->cleanup();
    }

    // This drops the director's reference to the outgoing scene, possibly the last one, so it must
    // follow the exit and cleanup calls above.
    runningScene_ = nextScene_;  // the stack holds it; the running scene is kept as well
    // Cleared before the entering calls, so that a scene switch requested from inside onEnter
    // stays recorded for the next frame.
    nextScene_ = nullptr;

    // A finished transition has entered the scene it hands over.
    if (!runningIsTransition && runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void ZTDirector::runAtEndOfEvent(std::function<void()> work) {
    if (work) endOfEvent_.push_back(std::move(work));
}

// Each item leaves the list before it runs, because the work may append more or call end(), which
// clears the list. Work added on the way runs in this same drain, and an item that throws is not
// run again.
void ZTDirector::endOfEvent() {
    while (!endOfEvent_.empty()) {
        std::function<void()> work = std::move(endOfEvent_.front());
        endOfEvent_.erase(endOfEvent_.begin());
        work();
    }
}

void ZTDirector::end() {
    // Work still waiting for the end of the event is dropped, not run.
    endOfEvent_.clear();
    touchDispatcher_->removeAllDelegates();

    if (runningScene_) {
        // The local reference keeps the scene alive until its last call returns, even if an exit
        // handler changes runningScene_.
        Ref<ZTScene> running = runningScene_;
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    // The stack lets its scenes go from the top down.
    while (!scenesStack_.empty()) scenesStack_.pop_back();

    stopAnimation();

    FPSLabel_ = nullptr;
    SPFLabel_ = nullptr;
    drawsLabel_ = nullptr;
    delegate_ = nullptr;
    setView(nullptr);

    // The caches of the layers above, then the core's own.
    for (const PurgeHook& hook : endPurgeHooks()) hook();
    drawPrimitivesFree();
    ZTShaderCache::purgeSharedShaderCache();
    ZTFileUtils::sharedFileUtils()->purgeCachedEntries();

    glStateInvalidate();
    ztCheckGLError("-[ZTDirector end]", 522);
}

// ---- The frame ------------------------------------------------------------------------

void ZTDirector::mainLoop() { drawScene(); }

void ZTDirector::drawScene() {
    // Comes first, so that the scheduler steps with this frame's delta and the statistics measure
    // from the start of the frame.
    calculateDeltaTime();

    // Without a view, the frame still steps the timers and switches scenes; only the context,
    // clear and swap calls are left out.
    if (view_) {
        platform::GLSurface* context = view_->context();
        if (!context->isCurrent()) context->makeCurrent();
    }

    // While paused, timers and actions stand still but frames are still drawn.
    if (!isPaused_) scheduler_->update(dt_);

    if (drawsFrames_ && view_) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The switch comes after the step and before drawing, so a scene that
    // enters is drawn in the frame in which it enters.
    if (nextScene_) setNextScene();

    // A frame left undrawn settles the scenes as its visit would have.
    if (drawsFrames_) {
        visitScenes();
    } else {
        settleScenes();
    }

    // Paused and undrawn frames count too, so the shader time, which is derived from this counter,
    // moves on during a pause.
    ++totalFrames_;
    if (drawsFrames_ && view_) view_->swapBuffers();
    if (displayStats_) calculateMPF();
}

// Draws the scenes as they stand: no timers are stepped, no scene switch is made and the buffers
// are not swapped, so presenting the result is up to the caller.
void ZTDirector::renderScene() {
    if (view_) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    visitScenes();
}

// Drawing order decides what lies on top: the scene, then the notification node, then the
// statistics, whose draw count therefore covers the first two. The push and pop give back the
// matrix that was current before the visit.
void ZTDirector::visitScenes() {
    matrixStackPush();
    if (runningScene_) runningScene_->visit();
    if (notificationNode_) notificationNode_->visit();
    if (displayStats_) showStats();
    matrixStackPop();
}

void ZTDirector::settleScenes() {
    if (runningScene_) runningScene_->settle();
    if (notificationNode_) notificationNode_->settle();
}

void ZTDirector::calculateDeltaTime() {
    const double now = frameClock()->now();
    // The first frame, and the first after startAnimation or a change of clock, has no usable
    // earlier time. A delta of 0 keeps the time spent stopped from reaching timers and actions as
    // one large step.
    if (nextDeltaTimeZero_ || !hasLastDisplayTime_) {
        dt_ = 0;
        nextDeltaTimeZero_ = false;
    } else {
        // A clock set back gives 0, never a negative delta; a stall is not clamped.
        dt_ = static_cast<float>(std::max(0.0, now - lastDisplayTime_));
    }
    lastDisplayTime_ = now;
    hasLastDisplayTime_ = true;

    // Marks the start of the frame for calculateMPF. It uses the steady clock because the frame
    // clock can be replaced through setFrameClock.
    if (displayStats_) lastUpdate_ = steadyNow();
}

// ---- Timing and loop control ------------------------------------------------------------

void ZTDirector::pause() {
    // Without this test a second pause() would save the paused interval of 0.25 s as the one to
    // return to.
    if (isPaused_) return;
    oldAnimationInterval_ = animationInterval_;
    setAnimationInterval(kPausedAnimationInterval);
    isPaused_ = true;
}

// Time spent paused is not made up afterwards: frames drawn during the pause keep lastDisplayTime_
// current, so the next delta reaches back only to the last of them.
void ZTDirector::resume() {
    if (!isPaused_) return;
    setAnimationInterval(oldAnimationInterval_);
    lastUpdate_ = steadyNow();
    isPaused_ = false;
    dt_ = 0;
}

void ZTDirector::startAnimation() {
    // Set before the early return, so that calling this on a running loop also makes the next
    // delta 0.
    nextDeltaTimeZero_ = true;
    if (isAnimating_) return;

    lastUpdate_ = steadyNow();
    displayLink_ = std::make_unique<ZTDisplayLink>();
    // Whole refreshes of a 60 Hz display: 1 for 1/60 s, 15 for 0.25 s. The
    // small allowance keeps 1/30 × 60 from rounding down to 1.
    displayLink_->setFrameInterval(static_cast<std::int32_t>(std::floor(animationInterval_ * 60.0 + 1e-9)));
    isAnimating_ = true;
}

void ZTDirector::stopAnimation() {
    if (!isAnimating_) return;
    displayLink_.reset();
    isAnimating_ = false;
}

// The display link gets its interval only when startAnimation creates it, so a running one is
// replaced, which also makes the next delta 0. With no link, the value is just stored for the next
// start.
void ZTDirector::setAnimationInterval(double interval) {
    animationInterval_ = interval;
    if (displayLink_) {
        stopAnimation();
        startAnimation();
    }
}

platform::FrameClock* ZTDirector::frameClock() const {
    return frameClock_ ? frameClock_ : &defaultFrameClock();
}

// The director keeps a plain pointer and does not own the clock, which must stay alive while it is
// set here. Null brings back the default wall clock.
void ZTDirector::setFrameClock(platform::FrameClock* clock) {
    if (clock == frameClock_) return;
    frameClock_ = clock;
    // Times of another clock do not compare with the new one's.
    hasLastDisplayTime_ = false;
}

// ---- View, sizes and projection -----------------------------------------------------------

void ZTDirector::setView(ZTGLView* view) {
    if (view == view_.get()) return;

    // The old view is detached first, so that it no longer reports layouts or touches to a
    // director that has moved on to another view.
    if (view_) {
        view_->setLayoutDelegate(nullptr);
        if (view_->touchDelegate() == touchDispatcher_.get()) view_->setTouchDelegate(nullptr);
    }
    view_ = view;
    winSizeInPoints_ = view ? view->bounds().size : CGSizeZero;
    // Provisional: pixels equal points until the scale is applied below, and a null view leaves
    // both at zero.
    winSizeInPixels_ = winSizeInPoints_;

    if (view) {
        platform::GLSurface* context = view->context();
        // The labels and GL defaults set up next need this view's context to be the current one.
        if (!context->isCurrent()) context->makeCurrent();
        createStatsLabel();
        setGLDefaultValues();
    }
    ZTConfiguration::sharedConfiguration()->dumpInfo();

    if (view) {
        const float scale = contentScaleFactor();
        // For example, 320 x 480 points at scale 2 become 640 x 960 pixels.
        winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * scale, winSizeInPoints_.height * scale);
        if (scale != 1.0f) updateContentScaleFactor();
        view->setTouchDelegate(touchDispatcher_.get());
        touchDispatcher_->setDispatchEvents(true);
        view->setLayoutDelegate(this);
    }
}

// Dividing by the scale brings the result back to points, so the eye distance does not depend on
// the resolution: 960 pixels at scale 2 and 480 at scale 1 both give about 415.
float ZTDirector::getZEye() const { return winSizeInPixels_.height * kZEyeFactor / contentScaleFactor(); }

void ZTDirector::setViewport() {
    if (!view_) return;
    // The viewport is in pixels, while the projections are laid out in points; this difference is
    // what lets nodes keep their coordinates at any scale.
    glViewport(0, 0, static_cast<GLsizei>(winSizeInPixels_.width), static_cast<GLsizei>(winSizeInPixels_.height));
}

void ZTDirector::setProjection(ztProjection projection) {
    const CGSize size = winSizeInPixels_;
    const CGSize sizePoint = winSizeInPoints_;
    const float scale = contentScaleFactor();
    // Without a window size (no view yet) the matrices stay identities rather
    // than dividing by zero.
    const bool hasSize = size.width > 0 && size.height > 0;

    setViewport();

    switch (projection) {
    case kZTDirectorProjection2D: {
        matrixStackMode(ZT_MATRIX_PROJECTION);
        matrixStackLoadIdentity();
        if (hasSize) {
            ztMat4 orthoMatrix;
            // One unit is one point, with the origin at the bottom left: 640 x 960 pixels at scale
            // 2 span 0 to 320 and 0 to 480. Depths from -1024 to 1024 stay visible.
            mat4Orthographic(orthoMatrix, 0, size.width / scale, 0, size.height / scale, -1024, 1024);
            matrixStackMultiply(orthoMatrix);
        }
        // Leaves the model-view stack selected, so that node transforms multiply onto it and not
        // onto the projection.
        matrixStackMode(ZT_MATRIX_MODELVIEW);
        matrixStackLoadIdentity();
        break;
    }
    case kZTDirectorProjection3D: {
        const float zeye = getZEye();
        matrixStackMode(ZT_MATRIX_PROJECTION);
        matrixStackLoadIdentity();
        ztMat4 perspective;
        // The far plane lies at twice the eye distance, so the z = 0 plane sits halfway. Content
        // is clipped once its z goes below -zeye or comes within 0.1 of the eye.
        if (hasSize && mat4Perspective(perspective, 60, size.width / size.height, 0.1f, zeye * 2))
            matrixStackMultiply(perspective);

        matrixStackMode(ZT_MATRIX_MODELVIEW);
        matrixStackLoadIdentity();
        if (hasSize) {
            ztVec3 eye, center, up;
            // The eye sits straight above the middle of the window and looks at the z = 0 plane.
            // Nodes at z = 0 thus appear at almost the same place and size as in the 2D
            // projection.
            vec3Fill(eye, sizePoint.width / 2, sizePoint.height / 2, zeye);
            vec3Fill(center, sizePoint.width / 2, sizePoint.height / 2, 0);
            vec3Fill(up, 0, 1, 0);
            ztMat4 lookAt;
            mat4LookAt(lookAt, eye, center, up);
            matrixStackMultiply(lookAt);
        }
        break;
    }
    case kZTDirectorProjectionCustom:
        // The delegate sets the matrices itself. If it does not implement
        // ZTDirectorUpdateProjection, they keep their previous contents and only the viewport is
        // updated.
        if (auto* custom = dynamic_cast<ZTDirectorUpdateProjection*>(delegate_)) custom->updateProjection();
        break;
    default:
        break;
    }
    projection_ = projection;
}

void ZTDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    // Depth testing is switched on only for a view whose surface has a depth buffer.
    setDepthTest(view_ && view_->depthFormat() != 0);
    setProjection(projection_);
    glClearColor(0, 0, 0, 1);
}

void ZTDirector::setAlphaBlending(bool on) {
    // Premultiplied alpha; (GL_ONE, GL_ZERO) turns blending off in the state cache.
    if (on)
        glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glStateBlendFunc(GL_ONE, GL_ZERO);
}

void ZTDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        ztgl().enable(GL_DEPTH_TEST);
        // LEQUAL lets a later fragment of equal depth pass, so nodes that share a z still cover
        // each other in drawing order. With LESS, the first one drawn would win.
        glDepthFunc(GL_LEQUAL);
    } else {
        ztgl().disable(GL_DEPTH_TEST);
    }
}

// Reads the size from the view's bounds and ignores the argument. The delegate is told last, when
// sizes and projection already agree.
void ZTDirector::reshapeProjection(CGSize /*newWindowSize*/) {
    const float scale = contentScaleFactor();
    winSizeInPoints_ = view_ ? view_->bounds().size : CGSizeZero;
    winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * scale, winSizeInPoints_.height * scale);
    setProjection(projection_);
    if (auto* observer = dynamic_cast<ZTDirectorReshapeObserver*>(delegate_))
        observer->directorDidReshapeProjection(this);
}

namespace {

// projection top × model-view top.
ztMat4 currentTransform() {
    ztMat4 projection, modelview, transform;
    matrixStackGet(ZT_MATRIX_PROJECTION, projection);
    matrixStackGet(ZT_MATRIX_MODELVIEW, modelview);
    mat4Multiply(transform, projection, modelview);
    return transform;
}

}  // namespace

// Undoes the projection to find the point of the z = 0 plane under a view position. That plane is
// parallel to the screen in the 2D and 3D projections, so the origin's clip depth holds for every
// point on it. A transform without an inverse gives the zero point.
CGPoint ZTDirector::convertToGL(CGPoint uiPoint) const {
    const ztMat4 transform = currentTransform();
    ztMat4 inverse;
    if (!mat4Inverse(inverse, transform)) return CGPointZero;

    // The clip depth of the GL origin.
    const float zClip = transform.mat[14] / transform.mat[15];
    const CGSize glSize = view_ ? view_->bounds().size : winSizeInPoints_;
    ztVec3 clipCoord;
    // Maps the view to clip space from -1 to 1 and flips y, since view coordinates grow downwards.
    // In a 320 x 480 view, (0, 0) becomes (-1, 1), which the 2D projection turns back into (0,
    // 480).
    vec3Fill(clipCoord, static_cast<float>(2.0 * uiPoint.x / glSize.width - 1.0),
             static_cast<float>(1.0 - 2.0 * uiPoint.y / glSize.height), zClip);
    ztVec3 glCoord;
    vec3TransformCoord(glCoord, clipCoord, inverse);
    return CGPointMake(glCoord.x, glCoord.y);
}

CGPoint ZTDirector::convertTouchToGL(const ZTTouch* touch) const {
    return touch ? convertToGL(touch->locationInView()) : CGPointZero;
}

// The way back from convertToGL, for points at z = 0: under the 2D projection of a 320 x 480 view,
// (0, 480) has clip position (-1, 1) and gives (0, 0).
CGPoint ZTDirector::convertToUI(CGPoint glPoint) const {
    const ztMat4 transform = currentTransform();
    ztVec3 clipCoord, glCoord;
    vec3Fill(glCoord, glPoint.x, glPoint.y, 0);
    vec3TransformCoord(clipCoord, glCoord, transform);
    const CGSize glSize = view_ ? view_->bounds().size : winSizeInPoints_;
    return CGPointMake(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

float ZTDirector::contentScaleFactor() const { return ztContentScaleFactor(); }

// The size in points stays and the size in pixels follows the scale. The view is rescaled before
// setProjection, which sets the viewport from the new pixel size.
void ZTDirector::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == ztContentScaleFactor()) return;
    ztSetContentScaleFactor(scaleFactor);
    winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * scaleFactor, winSizeInPoints_.height * scaleFactor);
    if (view_) updateContentScaleFactor();
    setProjection(projection_);
}

void ZTDirector::updateContentScaleFactor() {
    if (!view_) return;
    view_->setContentScaleFactor(ztContentScaleFactor());
    isContentScaleSupported_ = true;
}

// Answers whether the requested state holds afterwards, so asking for the current state succeeds
// even without a view. The search order is rebuilt before the labels, so that they are created
// under the new resolution.
bool ZTDirector::enableRetinaDisplay(bool enabled) {
    const float current = ztContentScaleFactor();
    if (enabled && current == 2.0f) return true;
    if (!enabled && current == 1.0f) return true;

    // Only a view can take a content scale, and only a screen of scale 2 has one.
    if (!view_) return false;
    if (platform::currentDeviceProfile().scale == 1.0f) return false;

    setContentScaleFactor(enabled ? 2.0f : 1.0f);
    // Resources are looked up again with the new resolution's suffixes.
    ZTFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    createStatsLabel();
    return true;
}

// ---- Shared parts -----------------------------------------------------------------------------

void ZTDirector::setScheduler(ZTScheduler* scheduler) {
    if (scheduler != scheduler_.get()) scheduler_ = scheduler;
}

void ZTDirector::setActionManager(ZTActionManager* actionManager) {
    if (actionManager != actionManager_.get()) actionManager_ = actionManager;
}

void ZTDirector::setTouchDispatcher(ZTTouchDispatcher* touchDispatcher) {
    if (touchDispatcher == touchDispatcher_.get()) return;
    // The view is redirected only if it was using the old dispatcher, and before the old one is
    // released, so it is not left pointing at a freed object.
    if (view_ && view_->touchDelegate() == touchDispatcher_.get()) view_->setTouchDelegate(touchDispatcher);
    touchDispatcher_ = touchDispatcher;
}

void ZTDirector::setNotificationNode(ZTNode* node) { notificationNode_ = node; }

// ---- Device facts -------------------------------------------------------------------------------

bool ZTDirector::isNotRetinaScreen(int preferredModeWidth, int preferredModeHeight, float systemVersion) {
    // 320 x 480 counts at every system version, 768 x 1024 only below 7.0: with that mode, "6.1.3"
    // gives true and "7.0" false. A missing version text reads as 0 and so falls on the older
    // side.
    if (preferredModeWidth == 320 && preferredModeHeight == 480) return true;
    return systemVersion < 7.0f && preferredModeWidth == 768 && preferredModeHeight == 1024;
}

bool ZTDirector::isNotRetinaScreen(const platform::DeviceProfile& profile) {
    return isNotRetinaScreen(profile.preferredModeWidth, profile.preferredModeHeight,
                             systemVersionAsFloat(profile.systemVersion));
}

// ---- Forced touch ---------------------------------------------------------------------------------

void ZTDirector::setTouchAssigned(CGPoint point) {
    assignedPoint_ = point;
    assignedTouch_ = true;
}

// ---- Memory -----------------------------------------------------------------------------------------

void ZTDirector::purgeCachedData() {
    for (const PurgeHook& hook : purgeCachedDataHooks()) hook();
    ZTFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// ---- Statistics ---------------------------------------------------------------------------------------

void ZTDirector::createStatsLabel() {
    // Old labels are dropped along with the cached file lookups, so that new ones do not reuse
    // paths found for an earlier scale. Without a factory the labels stay as they are, and
    // showStats skips those that are null.
    if (FPSLabel_ && SPFLabel_) {
        FPSLabel_ = nullptr;
        SPFLabel_ = nullptr;
        drawsLabel_ = nullptr;
        ZTFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    if (!statsLabelFactory_) return;

    statsLabelFactory_->createLabels(FPSLabel_, SPFLabel_, drawsLabel_);
    // The three labels stack upwards from the bottom left corner in steps of 17 points.
    if (FPSLabel_) FPSLabel_->setPosition(CGPointMake(0, 0));
    if (SPFLabel_) SPFLabel_->setPosition(CGPointMake(0, 17));
    if (drawsLabel_) drawsLabel_->setPosition(CGPointMake(0, 34));
}

void ZTDirector::showStats() {
    ++frames_;
    accumDt_ += dt_;

    // The texts change only after more than 0.1 s has built up, which keeps them readable and
    // averages the rate: three frames of 0.04 s make 0.12 s and show 25.0.
    if (accumDt_ > 0.1f) {
        // This is the duration of the frame before, because drawScene calls calculateMPF after the
        // visit.
        spfText_ = fmt::format("{:.3f}", secondsPerFrame_);
        frameRate_ = frames_ / accumDt_;
        frames_ = 0;
        accumDt_ = 0;
        fpsText_ = fmt::format("{:.1f}", frameRate_);
        drawsText_ = fmt::format("{:4}", glDrawCount);
        if (statsLabelFactory_) {
            if (SPFLabel_) statsLabelFactory_->setLabelString(SPFLabel_.get(), spfText_);
            if (FPSLabel_) statsLabelFactory_->setLabelString(FPSLabel_.get(), fpsText_);
            if (drawsLabel_) statsLabelFactory_->setLabelString(drawsLabel_.get(), drawsText_);
        }
    }

    if (drawsLabel_) drawsLabel_->visit();
    if (FPSLabel_) FPSLabel_->visit();
    if (SPFLabel_) SPFLabel_->visit();

    // Reset after the labels are visited, so that whatever they add to the count does not show up
    // in the next frame.
    glDrawCount = 0;
}

// Runs after the buffer swap, so the figure includes any time the swap spent waiting.
void ZTDirector::calculateMPF() { secondsPerFrame_ = static_cast<float>(steadyNow() - lastUpdate_); }

// ---- View-controller events -------------------------------------------------------------------------------

void ZTDirector::viewWillAppear(bool /*animated*/) { startAnimation(); }

void ZTDirector::viewDidDisappear(bool /*animated*/) { stopAnimation(); }

void ZTDirector::didReceiveMemoryWarning() { purgeCachedData(); }

bool ZTDirector::shouldAutorotateToInterfaceOrientation(int interfaceOrientation) {
    // With no delegate, or one that does not implement ZTDirectorAutorotation, the cast gives null
    // and every orientation is allowed.
    if (auto* autorotation = dynamic_cast<ZTDirectorAutorotation*>(delegate_))
        return autorotation->shouldAutorotateToInterfaceOrientation(interfaceOrientation);
    return true;
}
