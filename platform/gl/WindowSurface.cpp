// Window back-end: an SDL2 window with an OpenGL ES 2.0 context. SDL is told to
// go through EGL on X11 as well, so the context is an EGL one: plain GLES calls
// (libGLESv2) and eglGetProcAddress reach it exactly as on the headless surface.
//
// Besides the mouse and the keyboard, the window reports on the application:
// its focus lost and gained, its being hidden or minimised and shown again,
// SDL's low-memory report (which only mobile systems send), and a jump of the
// wall clock seen between two polls (the machine slept, or its time was set).

#include <EGL/egl.h>
#include <SDL.h>

#include <string>

#include "platform/clock/ClockJumpWatch.h"
#include "platform/gl/GLSurface.h"

namespace platform {

namespace {

void setWindowError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

class WindowSurface final : public GLSurface {
public:
    WindowSurface(SDL_Window* window, SDL_GLContext context, const SurfaceConfig& config)
        : window_(window), context_(context), pointWidth_(config.pointWidth), pointHeight_(config.pointHeight) {
        // SDL_GL_CreateContext leaves the new context current: remember its EGL identity.
        eglContext_ = eglGetCurrentContext();
    }

    ~WindowSurface() override {
        if (isCurrent()) SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool makeCurrent() override {
        if (isCurrent()) return true;
        // SDL remembers which context it made current and skips the call when
        // asked again; a headless surface made current through EGL in between
        // leaves that memory stale. Releasing first makes SDL really bind.
        SDL_GL_MakeCurrent(window_, nullptr);
        return SDL_GL_MakeCurrent(window_, context_) == 0 && isCurrent();
    }
    bool isCurrent() const override { return eglContext_ != EGL_NO_CONTEXT && eglGetCurrentContext() == eglContext_; }
    void clearCurrent() override {
        if (isCurrent()) SDL_GL_MakeCurrent(window_, nullptr);
    }

    bool hasOnScreenFramebuffer() const override { return true; }
    int drawableWidth() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return w;
    }
    int drawableHeight() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return h;
    }

    // Resizes the window; the window system may settle on another size, which
    // the drawable size then reports.
    bool resize(int pixelWidth, int pixelHeight) override {
        if (pixelWidth <= 0 || pixelHeight <= 0) return false;
        SDL_SetWindowSize(window_, pixelWidth, pixelHeight);
        return true;
    }

    bool present() override {
        if (!isCurrent()) return false;
        SDL_GL_SwapWindow(window_);
        ++presents_;
        return true;
    }
    unsigned long presentCount() const override { return presents_; }

    std::vector<InputEvent> pollEvents() override;

    void setTextInputActive(bool active) override {
        if (active) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    bool isTextInputActive() const override { return SDL_IsTextInputActive() == SDL_TRUE; }

private:
    // Window coordinates to view points.
    void toPoints(int wx, int wy, float& x, float& y) const;
    void pushTouch(std::vector<InputEvent>& out, TouchPhase phase, int wx, int wy, Uint32 timestamp);
    void windowEvent(std::vector<InputEvent>& out, const SDL_WindowEvent& e);

    SDL_Window* window_;
    SDL_GLContext context_;
    EGLContext eglContext_ = EGL_NO_CONTEXT;
    float pointWidth_;
    float pointHeight_;
    unsigned long presents_ = 0;
    int pressedTouch_ = 0;  // id of the finger the left button holds down, 0 when up
    int lastTouchId_ = 0;
    int lastX_ = 0, lastY_ = 0;  // window position of the last finger event
    // Whether the window is on the screen: a window is made shown. Hidden and
    // Shown are reported when this changes, however many of SDL's events say
    // so (X11 reports a minimised window as hidden and minimised, and one
    // restored as shown and restored).
    bool visible_ = true;
    ClockJumpWatch clockWatch_;
};

void WindowSurface::toPoints(int wx, int wy, float& x, float& y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    float pw = pointWidth_ > 0 ? pointWidth_ : float(drawableWidth());
    float ph = pointHeight_ > 0 ? pointHeight_ : float(drawableHeight());
    x = ww > 0 ? float(wx) * pw / float(ww) : float(wx);
    y = wh > 0 ? float(wy) * ph / float(wh) : float(wy);
}

void WindowSurface::pushTouch(std::vector<InputEvent>& out, TouchPhase phase, int wx, int wy, Uint32 timestamp) {
    float x = 0, y = 0;
    toPoints(wx, wy, x, y);
    out.push_back(InputEvent::touch(phase, pressedTouch_, x, y, double(timestamp) / 1000.0));
    lastX_ = wx;
    lastY_ = wy;
}

std::vector<InputEvent> WindowSurface::pollEvents() {
    std::vector<InputEvent> out;
    const Uint32 ours = SDL_GetWindowID(window_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            out.push_back(InputEvent::quit(double(e.quit.timestamp) / 1000.0));
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The left button is the one finger; a press while it is down is ignored.
            if (e.button.windowID != ours || e.button.button != SDL_BUTTON_LEFT || pressedTouch_) break;
            pressedTouch_ = ++lastTouchId_;
            pushTouch(out, TouchPhase::Began, e.button.x, e.button.y, e.button.timestamp);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != ours || !pressedTouch_) break;
            pushTouch(out, TouchPhase::Moved, e.motion.x, e.motion.y, e.motion.timestamp);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != ours || e.button.button != SDL_BUTTON_LEFT || !pressedTouch_) break;
            pushTouch(out, TouchPhase::Ended, e.button.x, e.button.y, e.button.timestamp);
            pressedTouch_ = 0;
            break;
        case SDL_TEXTINPUT:
            if (e.text.windowID != ours) break;
            out.push_back(InputEvent::textInput(TextAction::Commit, e.text.text, double(e.text.timestamp) / 1000.0));
            break;
        case SDL_TEXTEDITING:
            // The input method's composition so far (empty when it is given up).
            if (e.edit.windowID != ours) break;
            out.push_back(InputEvent::textInput(TextAction::Compose, e.edit.text, double(e.edit.timestamp) / 1000.0));
            break;
        case SDL_KEYDOWN:
            // Only while the keyboard is shown: the keys an on-screen keyboard has besides its letters.
            if (e.key.windowID != ours || !SDL_IsTextInputActive()) break;
            if (e.key.keysym.sym == SDLK_BACKSPACE) {
                out.push_back(InputEvent::textInput(TextAction::DeleteBackward, {}, double(e.key.timestamp) / 1000.0));
            } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                out.push_back(InputEvent::textInput(TextAction::Return, {}, double(e.key.timestamp) / 1000.0));
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == ours) windowEvent(out, e.window);
            break;
        case SDL_APP_LOWMEMORY:
            out.push_back(InputEvent::appEvent(AppEvent::LowMemory, double(e.common.timestamp) / 1000.0));
            break;
        default:
            break;
        }
    }
    if (clockWatch_.check()) {
        out.push_back(InputEvent::appEvent(AppEvent::ClockJumped, double(SDL_GetTicks()) / 1000.0));
    }
    return out;
}

void WindowSurface::windowEvent(std::vector<InputEvent>& out, const SDL_WindowEvent& e) {
    const double time = double(e.timestamp) / 1000.0;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Losing the focus with the button held: the platform cancels the touch.
        if (pressedTouch_) {
            pushTouch(out, TouchPhase::Cancelled, lastX_, lastY_, e.timestamp);
            pressedTouch_ = 0;
        }
        out.push_back(InputEvent::appEvent(AppEvent::FocusLost, time));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(InputEvent::appEvent(AppEvent::FocusGained, time));
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!visible_) break;
        visible_ = false;
        out.push_back(InputEvent::appEvent(AppEvent::Hidden, time));
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (visible_) break;
        visible_ = true;
        out.push_back(InputEvent::appEvent(AppEvent::Shown, time));
        break;
    default:
        break;
    }
}

}  // namespace

std::unique_ptr<GLSurface> createWindowSurface(const SurfaceConfig& config, std::string* error) {
    if (config.pixelWidth <= 0 || config.pixelHeight <= 0) {
        setWindowError(error, "the surface size must be positive");
        return nullptr;
    }
    // Overrides the environment too: everything here relies on the context being an EGL one.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setWindowError(error, std::string("SDL video: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthStencil ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.depthStencil ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          config.pixelWidth, config.pixelHeight, SDL_WINDOW_OPENGL);
    if (!window) {
        setWindowError(error, std::string("SDL window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        setWindowError(error, std::string("SDL OpenGL ES 2 context: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL starts with text input on; the keyboard shows only while a text field has the focus.
    SDL_StopTextInput();
    auto surface = std::make_unique<WindowSurface>(window, context, config);
    if (!surface->isCurrent()) {
        // SDL made a context that EGL does not report current: not the EGL
        // path this back-end needs.
        setWindowError(error, "the window's context is not an EGL context");
        return nullptr;
    }
    return surface;
}

}  // namespace platform
