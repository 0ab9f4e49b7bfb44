/*
 * Checks the window surface against the real window system: its EGL context and buffers, the
 * frames drawn and read back, the translation of SDL events into the application's input events,
 * and the switch to a headless context and back. Each test opens its own 320x480 window. The event
 * tests first empty the queue, then push events for the window's id, and a single pollEvents must
 * return the whole translated list in order.
 */
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gl/GLSurface.h"
#include "platform/image/PngCodec.h"
#include "platform/image/Screenshot.h"

using platform::GLSurface;
using platform::InputEvent;
using platform::RGBAImage;
using platform::SurfaceConfig;
using platform::TouchPhase;

namespace {

// Zero point sizes are passed on as they are; the one test that checks touch positions gives its
// own. A null surface is only recorded as a failure here, since a fatal assertion cannot be used
// in a function that returns a value, so each caller asserts the result before using it.
std::unique_ptr<GLSurface> openSurfaceWindow(float pointWidth = 0, float pointHeight = 0) {
    SurfaceConfig config;
    config.pixelWidth = 320;
    config.pixelHeight = 480;
    config.pointWidth = pointWidth;
    config.pointHeight = pointHeight;
    config.title = "window test";
    std::string error;
    auto surface = platform::createWindowSurface(config, &error);
    EXPECT_TRUE(surface) << error;
    return surface;
}

std::string pixel(const RGBAImage& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Checks the full-width rows from y0 up to but not including y1. The first wrong pixel is reported
// and ends the search, otherwise a wrong 320x480 frame would add 153600 failures.
bool allPixelsAre(const RGBAImage& image, int y0, int y1, const std::string& colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pixel(image, x, y) != colour) {
                ADD_FAILURE() << "(" << x << "," << y << ") is " << pixel(image, x, y) << ", not " << colour;
                return false;
            }
    return true;
}

// A motion ignores the button, so callers pass 0 there only to reach the window id. The assertion
// at the end leaves just this helper, and the test goes on without the event.
void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 windowID = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = windowID;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = windowID;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace

// The framebuffer is read before each swap: after a swap the back buffer's
// content is undefined (EGL_BUFFER_DESTROYED), and GLES cannot read the front one.
TEST(WindowSurface, ClearsPresentsAndReadsTheFrameBack) {
    auto surface = openSurfaceWindow();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->isCurrent());
    EXPECT_TRUE(surface->hasOnScreenFramebuffer());
    EXPECT_EQ(surface->drawableWidth(), 320);
    EXPECT_EQ(surface->drawableHeight(), 480);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test; a miss gives npos, not 0.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;

    // The context is an EGL one (plain GLES calls reach it) with the asked buffers.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLint configId = 0;
    ASSERT_TRUE(eglQueryContext(display, eglGetCurrentContext(), EGL_CONFIG_ID, &configId));
    // With EGL_CONFIG_ID in the list EGL ignores the other attributes and returns the one config
    // of that id, so this turns the context's id back into its config handle.
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(display, byId, &config, 1, &count));
    ASSERT_EQ(count, 1);
    for (auto [name, size] : {std::pair{EGL_RED_SIZE, 8}, std::pair{EGL_GREEN_SIZE, 8}, std::pair{EGL_BLUE_SIZE, 8},
                              std::pair{EGL_ALPHA_SIZE, 8}, std::pair{EGL_DEPTH_SIZE, 24},
                              std::pair{EGL_STENCIL_SIZE, 8}}) {
        // Starts at a size no buffer has, so a query that fails shows up as a mismatch.
        EGLint value = -1;
        eglGetConfigAttrib(display, config, name, &value);
        EXPECT_EQ(value, size) << "attribute 0x" << std::hex << name;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 320, 480);
    // Fractions of 255 come back from an 8-bit buffer as the same whole numbers, so the comparison
    // below can be exact.
    glClearColor(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // The process id keeps test runs that share the temporary directory out of each other's
    // folder.
    auto folder = std::filesystem::temp_directory_path() / ("kwomb-window-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(platform::saveScreenshot(folder / "frame1.png", 320, 480, &error)) << error;
    EXPECT_TRUE(surface->present());
    EXPECT_EQ(surface->presentCount(), 1u);
    RGBAImage shot;
    ASSERT_TRUE(platform::readPNG(folder / "frame1.png", shot, &error)) << error;
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 480);
    EXPECT_TRUE(allPixelsAre(shot, 0, 480, "51,102,153,255"));

    // Next frame: the top 100 rows of the window in another colour.
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so y 380 to 479 is the top 100 rows. The image read back has
    // its first row at the top, which is why rows 0 to 99 are expected blue and the rest yellow. A
    // frame returned upside down would fail here, whereas the first frame, all of one colour,
    // could not show it.
    glScissor(0, 380, 320, 100);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    RGBAImage frame;
    ASSERT_TRUE(platform::readFramebuffer(0, 0, 320, 480, frame));
    EXPECT_TRUE(surface->present());
    EXPECT_EQ(surface->presentCount(), 2u);
    EXPECT_TRUE(allPixelsAre(frame, 0, 100, "0,0,255,255"));
    EXPECT_TRUE(allPixelsAre(frame, 100, 480, "255,255,0,255"));
    std::filesystem::remove_all(folder);
}

// Positions are halved, 320 pixels over 160 points: 100,200 becomes 50,100 and 110,220 becomes
// 55,110. Of the nine events pushed, the hover, the right button, the other window's motion and
// the motion after the release must vanish, which leaves four touches and the quit.
TEST(WindowSurface, MouseIsOneFingerInViewPoints) {
    // The window is 320x480 pixels; the view measures 160x240 points.
    auto surface = openSurfaceWindow(160, 240);
    ASSERT_TRUE(surface);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(window);
    surface->pollEvents();  // whatever the window system sent on opening

    pushMouse(SDL_MOUSEMOTION, 10, 10, 0, id);                       // hovering: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT, id);  // not the finger
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_LEFT, id);
    pushMouse(SDL_MOUSEMOTION, 110, 220, 0, id);
    pushMouse(SDL_MOUSEMOTION, 50, 50, 0, id + 1000);  // another window
    pushMouse(SDL_MOUSEBUTTONUP, 120, 240, SDL_BUTTON_LEFT, id);
    pushMouse(SDL_MOUSEMOTION, 130, 250, 0, id);  // released: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 2, 4, SDL_BUTTON_LEFT, id);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    auto events = surface->pollEvents();
    ASSERT_EQ(events.size(), 5u);
    struct Expected {
        InputEvent::Type type;
        TouchPhase phase;
        float x, y;
    } expected[] = {
        {InputEvent::Type::Touch, TouchPhase::Began, 50, 100},
        {InputEvent::Type::Touch, TouchPhase::Moved, 55, 110},
        {InputEvent::Type::Touch, TouchPhase::Ended, 60, 120},
        {InputEvent::Type::Touch, TouchPhase::Began, 1, 2},
        {InputEvent::Type::Quit, TouchPhase::Began, 0, 0},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        // A quit carries no touch, so the phase and position in its row only fill the struct.
        if (expected[i].type != InputEvent::Type::Touch) continue;
        EXPECT_EQ(events[i].phase, expected[i].phase);
        EXPECT_FLOAT_EQ(events[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(events[i].y, expected[i].y);
    }
    // One id through the first press, a new one for the next.
    EXPECT_NE(events[0].touchId, 0);
    EXPECT_EQ(events[1].touchId, events[0].touchId);
    EXPECT_EQ(events[2].touchId, events[0].touchId);
    EXPECT_NE(events[3].touchId, events[0].touchId);
    EXPECT_TRUE(surface->pollEvents().empty());
}

// The window's focus and visibility become the application's events: the
// focus as it comes, the visibility only when it changes (X11 reports a
// minimised window as hidden and minimised, a restored one as shown and
// restored); the focus lost with the button held cancels the touch first.
TEST(WindowSurface, FocusVisibilityAndLowMemoryBecomeApplicationEvents) {
    auto surface = openSurfaceWindow();
    ASSERT_TRUE(surface);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(window);
    surface->pollEvents();  // whatever the window system sent on opening

    auto pushWindow = [](Uint32 windowID, Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowID;
        e.window.event = event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    pushWindow(id, SDL_WINDOWEVENT_SHOWN);  // made shown: no change
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_LEFT, id);
    pushWindow(id, SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindow(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindow(id, SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(id, SDL_WINDOWEVENT_HIDDEN);
    pushWindow(id + 1000, SDL_WINDOWEVENT_SHOWN);  // another window
    pushWindow(id, SDL_WINDOWEVENT_EXPOSED);
    pushWindow(id, SDL_WINDOWEVENT_SHOWN);
    pushWindow(id, SDL_WINDOWEVENT_RESTORED);
    // The window counts as shown again by now, so this hide is a change, and the maximise and move
    // after it bring just one "shown" between them.
    pushWindow(id, SDL_WINDOWEVENT_HIDDEN);
    pushWindow(id, SDL_WINDOWEVENT_MAXIMIZED);
    pushWindow(id, SDL_WINDOWEVENT_MOVED);
    SDL_Event lowMemory{};
    lowMemory.type = SDL_APP_LOWMEMORY;
    ASSERT_EQ(SDL_PushEvent(&lowMemory), 1);

    std::vector<std::string> seen;
    for (const InputEvent& e : surface->pollEvents()) {
        if (e.type == InputEvent::Type::Touch) {
            seen.push_back(e.phase == TouchPhase::Began       ? "touch began"
                           : e.phase == TouchPhase::Cancelled ? "touch cancelled"
                                                              : "touch");
            continue;
        }
        ASSERT_EQ(e.type, InputEvent::Type::App);
        // Indexed by the enum's value, so the names must stand in the order of its constants; a
        // constant added in between would shift the words.
        const char* names[] = {"focus lost", "focus gained", "hidden", "shown", "low memory", "clock jumped"};
        seen.push_back(names[int(e.app)]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"touch began", "touch cancelled", "focus lost", "focus gained",
                                              "hidden", "shown", "hidden", "shown", "low memory"}));
    EXPECT_TRUE(surface->pollEvents().empty());
}

// A thread has one current EGL context, so each surface made current displaces the other. The
// steps go headless, window, headless, then window again once the headless surface is destroyed.
// The window is drawn to and read back each time it returns, as isCurrent alone would not prove
// that GL calls reach it.
TEST(WindowSurface, SwitchesWithAHeadlessContextBothWays) {
    auto window = openSurfaceWindow();
    ASSERT_TRUE(window);
    std::string error;
    SurfaceConfig config;
    config.pixelWidth = 8;
    config.pixelHeight = 8;
    auto headless = platform::createHeadlessSurface(config, &error);
    ASSERT_TRUE(headless) << error;
    EXPECT_TRUE(headless->isCurrent());
    EXPECT_FALSE(window->isCurrent());

    // The window's context was current before the headless one took over
    // behind SDL's back; making it current again must really bind it.
    ASSERT_TRUE(window->makeCurrent());
    EXPECT_TRUE(window->isCurrent());
    EXPECT_FALSE(headless->isCurrent());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 320, 480);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    RGBAImage frame;
    ASSERT_TRUE(platform::readFramebuffer(160, 240, 1, 1, frame));
    EXPECT_EQ(pixel(frame, 0, 0), "0,255,0,255");
    EXPECT_TRUE(window->present());

    ASSERT_TRUE(headless->makeCurrent());
    EXPECT_FALSE(window->isCurrent());
    headless.reset();  // the last headless surface goes; the window stays usable
    ASSERT_TRUE(window->makeCurrent());
    // Another colour than the green of the first round, so a pixel left over from it cannot pass
    // for this clear.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(platform::readFramebuffer(0, 0, 1, 1, frame));
    EXPECT_EQ(pixel(frame, 0, 0), "255,0,255,255");
}
