/*
 * Drives a text input through a real SDL window from focus to blur, on a virtual clock. A touch
 * handed straight to the frame loop gives the field the focus; text and keys go through SDL's
 * event queue instead and reach the field when the loop steps a frame. The surface must exist
 * before anything is pushed, as the helpers take the window id from the current GL window. The
 * shared director is ended and the pools drained while the surface still lives.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/gl/ZTTextField.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/labels/ZTTextInput.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gl/GLSurface.h"

namespace {

// The event starts zeroed and the last byte of its text is never written, so the text stays
// terminated; what exceeds the event's fixed array is cut, even inside a UTF-8 character.
void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void pushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// The window's keyboard reaches a text input: SDL's text input is on exactly
// while the field has the focus, and its text and key events edit the field.
TEST(TextInputWindow, SDLTextEventsReachTheFocusedField) {
    platform::SurfaceConfig config;
    config.pixelWidth = 320;
    config.pixelHeight = 480;
    config.title = "text input test";
    std::string error;
    std::unique_ptr<platform::GLSurface> surface = platform::createWindowSurface(config, &error);
    ASSERT_TRUE(surface) << error;

    ZTDirector* director = ZTDirector::sharedDirector();
    platform::VirtualClock clock;
    {
        ZTAutoreleaseScope pool;
        ZTFrameLoop loop(*director, clock);
        Ref<ZTGLView> view = ZTGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), surface.get(), kEAGLColorFormatRGBA8,
                                                     GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
        ASSERT_TRUE(view);
        director->setView(view);
        view->layoutSubviews();
        director->startAnimation();

        ZTScene* scene = ZTScene::node();
        ZTSprite* background = ZTSprite::spriteWithTexture(nullptr);
        background->setTextureRect(CGRectMake(0, 0, 200, 40));
        // The centre of the 320x480 view, so the touch at 160,240 hits it whether y counts from
        // the top or the bottom.
        background->setPosition(CGPointMake(160, 240));
        scene->addChild(background);
        ZTTextInput* input =
            ZTTextInput::textFieldWithSprite(background, "Name", CGSizeMake(200, 40), "Helvetica", 20, 0);
        scene->addChild(input);
        director->runWithScene(scene);
        loop.stepFrame();
        EXPECT_FALSE(surface->isTextInputActive()) << "no keyboard before a field has the focus";

        // A click on the field gives it the keyboard.
        loop.deliverEvent(platform::InputEvent::touch(platform::TouchPhase::Began, 1, 160, 240));
        loop.deliverEvent(platform::InputEvent::touch(platform::TouchPhase::Ended, 1, 160, 240));
        ASSERT_TRUE(input->textField()->isFirstResponder());
        EXPECT_TRUE(surface->isTextInputActive());

        // All four events wait in SDL's queue for the one frame below and must apply in order. The
        // three bytes of the second text are one character, which a single backspace has to take
        // whole, so that "Lin" is left for the "!" to follow.
        pushText("Lin");
        pushText("\xe4\xbd\xa0");  // 你
        pushKey(SDLK_BACKSPACE);
        pushText("!");
        loop.stepFrame();
        EXPECT_EQ(input->getText(), "Lin!");

        pushKey(SDLK_RETURN);
        loop.stepFrame();
        EXPECT_FALSE(input->textField()->isFirstResponder());
        EXPECT_FALSE(surface->isTextInputActive());

        director->end();
        ZTPoolManager::current().drainAll();
    }
    ZTPoolManager::current().drainAll();
}

}  // namespace
