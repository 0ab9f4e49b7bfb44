#pragma once
// The application delegate: it starts the engine as the game does and tells
// the director what becomes of the application.
//
// Launch (launch, then windowDidShow): the GL view on the window's surface
// (the device's bounds in points, RGBA8 colour, 24-bit depth with 8-bit
// stencil, no retained back buffer, no multisampling), the director's
// settings (statistics off, 1/60 s frames, the view, the 2D projection, retina
// display on), the texture and file-lookup defaults, the controller as the
// director's delegate; then the window shows, the loop starts, and the first
// layout runs the first scene (IntroLayer's, or the one the client asks for).
// Later layouts find a running scene and do nothing.
//
// The window's events reach it from the frame loop (ZTApplicationEvents) and
// become the application's events, as a desktop player expects:
//
//   the window's focus lost       applicationWillResignActive       pause: 4 frames a second, timers
//                                                                   and actions stand still
//   the focus back                applicationDidBecomeActive        the next delta time zero, then resume
//   hidden or minimised           applicationDidEnterBackground     stopAnimation: no frames at all
//   shown again                   applicationWillEnterForeground    startAnimation
//   the system's low memory       applicationDidReceiveMemoryWarning  purgeCachedData
//   a jump of the wall clock      applicationSignificantTimeChange  the next delta time zero
//
// Pause, resume, stop and start are sent only while the director is the
// visible controller, which here means while it has its view: after end() it
// has none, and a window shown again does not start a loop with nothing to draw.
// The end of the run is applicationWillTerminate (the director ends); a URL the
// client is opened with goes to the channel kit (applicationOpenURL). Nothing
// is saved on any of these: the server holds the state, and the databases are
// written as replies arrive.
//
// The director, the window's surface and the channel kit must outlive the
// controller; it takes itself off as the director's delegate when it goes.
// Main thread only.

#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "platform/gl/GLSurface.h"

class ZTScene;

namespace platform {
class ChannelKit;
struct DeviceProfile;
}  // namespace platform

namespace app {

// The window's surface for the device: the screen's pixels, the view's
// points, 24-bit depth with 8-bit stencil.
platform::SurfaceConfig surfaceConfig(const platform::DeviceProfile& device);

class AppController : public ZTDirectorDelegate, public ZTDirectorReshapeObserver, public ZTApplicationEvents {
public:
    // Makes the first scene, at the first layout.
    using FirstScene = std::function<ZTScene*()>;

    // Empty firstScene: IntroLayer's scene.
    explicit AppController(ZTDirector& director, FirstScene firstScene = {});
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Where opened URLs go; not owned. Null (the default): nowhere.
    void setChannelKit(platform::ChannelKit* kit) { kit_ = kit; }

    // The engine's part of the launch on the window's surface; drawsFrames as
    // the director's setDrawsFrames (a headless run draws only its
    // screenshots). False when the GL view cannot be made (nothing is set up).
    bool launch(platform::GLSurface* surface, const platform::DeviceProfile& device, bool drawsFrames);
    // The GL view of the launch, until the end (applicationWillTerminate).
    ZTGLView* view() const { return view_.get(); }
    // The window shows: the loop starts, and the layout runs the first scene.
    void windowDidShow();

    // The first layout runs the first scene; later ones do nothing.
    void directorDidReshapeProjection(ZTDirector* director) override;
    // The window's events, mapped as above.
    void applicationEvent(platform::AppEvent event) override;

    // ---- The application's events
    // Hands the URL to the channel kit (the payment application returning);
    // every URL is taken.
    bool applicationOpenURL(const std::string& url);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // Ends the director and lets the GL view go.
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();
    void applicationSignificantTimeChange();

    // Whether the director is the visible controller (it has its view).
    bool directorIsVisible() const;

private:
    ZTDirector& director_;
    FirstScene firstScene_;
    platform::ChannelKit* kit_ = nullptr;
    Ref<ZTGLView> view_;
};

}  // namespace app
