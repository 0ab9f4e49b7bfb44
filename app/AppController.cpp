/*
 * Brings the engine up on a window surface and turns window events into director calls. launch
 * makes the GL view first and configures the director once that has worked; windowDidShow then
 * lays the view out, and the reshape callback that follows puts the first scene on. From then on
 * applicationEvent passes each event to its handler. The handlers share the director and depend on
 * whether it has a view, so launch comes before them and applicationWillTerminate last.
 */
#include "app/AppController.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/labels/ZTStatsLabels.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "game/entry/AppStart.h"
#include "game/entry/IntroLayer.h"
#include "platform/device/DeviceProfile.h"
#include "platform/text/TextSystem.h"

namespace app {

AppController::AppController(ZTDirector& director, FirstScene firstScene)
    : director_(director), firstScene_(std::move(firstScene)) {}

AppController::~AppController() {
    // A delegate that someone else has set since launch stays in place.
    if (director_.delegate() == this) director_.setDelegate(nullptr);
}

platform::SurfaceConfig surfaceConfig(const platform::DeviceProfile& device) {
    platform::SurfaceConfig config;
    config.pixelWidth = device.pixelWidth;
    config.pixelHeight = device.pixelHeight;
    config.pointWidth = device.pointWidth;
    config.pointHeight = device.pointHeight;
    config.depthStencil = true;
    return config;
}

bool AppController::launch(platform::GLSurface* surface, const platform::DeviceProfile& device, bool drawsFrames) {
    view_ = ZTGLView::viewWithFrame(CGRectMake(0, 0, device.pointWidth, device.pointHeight), surface,
                                    kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
    // The director is untouched at this point, so a failed launch leaves no delegate for the
    // destructor to take off.
    if (!view_) return false;

    director_.setStatsLabelFactory(&ZTStatsLabels::shared());
    director_.setDisplayStats(false);
    director_.setAnimationInterval(1.0 / 60);
    director_.setView(view_);
    director_.setProjection(kZTDirectorProjection2D);
    director_.enableRetinaDisplay(true);
    // Has to be in place before windowDidShow, whose layout leads to directorDidReshapeProjection
    // and so to the first scene.
    director_.setDelegate(this);
    director_.setDrawsFrames(drawsFrames);

    // Pictures with alpha keep 32 bits; PVR art is premultiplied; no fallback
    // suffixes in the file lookup; the texture cache drops unused textures on
    // a memory warning; the package's fonts answer to their names.
    ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
    ZTTexture2D::PVRImagesHavePremultipliedAlpha(true);
    ZTFileUtils::sharedFileUtils()->setEnableFallbackSuffixes(false);
    ZTTextureCache::installDirectorHooks();
    platform::registerResourceFonts();
    return true;
}

void AppController::windowDidShow() {
    director_.viewWillAppear(false);
    // There is no view to lay out before a launch, after a failed one or after the end.
    if (ZTGLView* view = director_.view()) view->layoutSubviews();
    // Objects autoreleased during launch and the first layout are released here, so whatever is
    // still needed must have an owner by now, as view_ holds the GL view.
    ZTPoolManager::current().drainAll();
}

void AppController::directorDidReshapeProjection(ZTDirector* director) {
    // The running scene itself marks that the first layout has been; no separate flag is kept.
    if (director->runningScene()) return;
    director->runWithScene(firstScene_ ? firstScene_() : IntroLayer::scene());
}

void AppController::applicationEvent(platform::AppEvent event) {
    switch (event) {
        case platform::AppEvent::FocusLost:
            applicationWillResignActive();
            break;
        case platform::AppEvent::FocusGained:
            applicationDidBecomeActive();
            break;
        case platform::AppEvent::Hidden:
            applicationDidEnterBackground();
            break;
        case platform::AppEvent::Shown:
            applicationWillEnterForeground();
            break;
        case platform::AppEvent::LowMemory:
            applicationDidReceiveMemoryWarning();
            break;
        case platform::AppEvent::ClockJumped:
            applicationSignificantTimeChange();
            break;
    }
}

// kit_ stays null until setChannelKit is called, so openGameURL must be ready for a null kit.
bool AppController::applicationOpenURL(const std::string& url) { return openGameURL(kit_, url); }

void AppController::applicationWillResignActive() {
    if (directorIsVisible()) director_.pause();
}

void AppController::applicationDidBecomeActive() {
    // Without this the time spent away could arrive as one step: after 30 seconds in the
    // background, timers and actions would jump by 30 seconds. It is set before the view is
    // tested, so it holds even when there is nothing to resume.
    director_.setNextDeltaTimeZero(true);
    if (directorIsVisible()) director_.resume();
}

void AppController::applicationDidEnterBackground() {
    if (directorIsVisible()) director_.stopAnimation();
}

void AppController::applicationWillEnterForeground() {
    if (directorIsVisible()) director_.startAnimation();
}

void AppController::applicationWillTerminate() {
    // The director ends while view_ still holds the view, so the view cannot disappear halfway
    // through; the reference is dropped afterwards.
    director_.end();
    view_ = nullptr;
}

void AppController::applicationDidReceiveMemoryWarning() { director_.purgeCachedData(); }

void AppController::applicationSignificantTimeChange() { director_.setNextDeltaTimeZero(true); }

bool AppController::directorIsVisible() const { return director_.view() != nullptr; }

}  // namespace app
