// The client's entry point. It reads the command line (Options.h), prepares
// the data folder, the settings and the game's services (Startup.h), and
// starts the engine as the game does. Until the game's screens exist it runs
// the engine's smoke scene: a gradient
// background, a few colour layers and a box that circles under a scheduled
// update and jumps to where it is touched (the mouse in a window), sprites of
// the common sheet (one batched, one alone), the loading animation running
// for ever, a menu of buttons (reverse the circle, reset it, a toggle of its
// speed) with a bitmap-font caption, a text field to type into, a tile map
// and two particle systems (a ready-made fire and one read from a particle
// file), and the director's statistics in the bottom-left corner.
//
// Headless it runs on a virtual clock for a fixed number of frames; in a
// window it runs on the wall clock until the window is closed (or --frames).

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/extras/particles/ZTParticleExamples.h"
#include "engine/extras/particles/ZTParticleSystemQuad.h"
#include "engine/extras/tilemap/ZTTMXTiledMap.h"
#include "engine/render/ZTAnimate.h"
#include "engine/render/ZTAnimation.h"
#include "engine/render/ZTAnimationCache.h"
#include "engine/render/ZTLabelBMFont.h"
#include "engine/render/ZTLabelTTF.h"
#include "engine/render/ZTMenu.h"
#include "engine/render/ZTMenuItemLabel.h"
#include "engine/render/ZTMenuItemToggle.h"
#include "engine/render/ZTTextInput.h"
#include "engine/render/ZTSprite.h"
#include "engine/render/ZTSpriteBatchNode.h"
#include "engine/render/ZTSpriteFrame.h"
#include "engine/render/ZTSpriteFrameCache.h"
#include "engine/render/ZTStatsLabels.h"
#include "engine/render/ZTTexture2D.h"
#include "engine/render/ZTTextureCache.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "platform/clock/VirtualClock.h"
#include "platform/clock/WallClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/gl/GLSurface.h"
#include "platform/fs/Folders.h"
#include "platform/image/Screenshot.h"
#include "platform/input/TouchScript.h"
#include "platform/log/Log.h"
#include "platform/text/TextSystem.h"

namespace {

// The smoke scene's one moving part: a box that circles the middle of the
// window, and jumps to a touch.
class SmokeLayer : public ZTLayer {
    ZT_CLASS(SmokeLayer)

public:
    bool init() override {
        if (!ZTLayer::init()) return false;
        const CGSize size = ZTDirector::sharedDirector()->winSize();
        centre_ = CGPointMake(size.width / 2, size.height / 2);

        ZTLayerColor* band = ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 96}, size.width, size.height / 4);
        band->setPosition(CGPointMake(0, size.height * 3 / 8));
        addChild(band, -1);

        ring_ = ZTLayer::node();
        ring_->setContentSize(CGSizeMake(0, 0));
        ring_->setPosition(centre_);
        const ztColor4B colours[] = {{230, 60, 60, 255}, {60, 200, 90, 255}, {70, 110, 240, 255}, {240, 200, 50, 255}};
        for (int i = 0; i < 4; ++i) {
            ZTLayerColor* tile = ZTLayerColor::layerWithColor(colours[i], 24, 24);
            const float angle = float(i) * 3.14159265f / 2;
            tile->setPosition(CGPointMake(std::cos(angle) * 60 - 12, std::sin(angle) * 60 - 12));
            ring_->addChild(tile);
        }
        addChild(ring_, 1);

        box_ = ZTLayerColor::layerWithColor(ztColor4B{255, 255, 255, 255}, 32, 32);
        addChild(box_, 2);

        addSheetSprites(size);
        addExtras(size);
        addControls(size);

        setTouchMode(kZTTouchesOneByOne);
        setTouchEnabled(true);
        scheduleUpdate();
        return true;
    }

    void update(float dt) override {
        time_ += dt * speed_;
        const float radius = std::min(centre_.x, centre_.y) * 0.6f;
        box_->setPosition(CGPointMake(centre_.x + radius * std::cos(time_) - 16 + offset_.x,
                                      centre_.y + radius * std::sin(time_) - 16 + offset_.y));
        ring_->setRotation(time_ * 45);
    }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) override {
        moveTo(touch);
        return true;
    }
    void ztTouchMoved(ZTTouch* touch, ZTEvent* /*event*/) override { moveTo(touch); }

protected:
    ~SmokeLayer() override = default;

private:
    // The common sheet's pictures: the horn in a batch node with a flipped
    // copy, the coin standing alone; the loading animation above them.
    void addSheetSprites(CGSize size) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Common_Sheet.plist");
        if (ZTSpriteFrame* horn = ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("MainHorn")) {
            ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(horn->texture());
            for (int i = 0; i < 2; ++i) {
                ZTSprite* sprite = ZTSprite::spriteWithSpriteFrame(horn);
                sprite->setPosition(CGPointMake(size.width / 2 + float(i * 2 - 1) * 70, size.height - 40));
                sprite->setFlipX(i == 1);
                batch->addChild(sprite);
            }
            addChild(batch, 3);
        }
        if (ZTSprite* coin = ZTSprite::spriteWithSpriteFrameName("XianYuan")) {
            coin->setPosition(CGPointMake(size.width - 40, size.height - 40));
            coin->runAction(ZTRepeatForever::actionWithAction(ZTRotateBy::actionWithDuration(4, 360)));
            addChild(coin, 3);
        }
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("LoadingZ.plist");
        if (ZTAnimation* loading = ZTAnimationCache::sharedAnimationCache()->animationByName("LoadingZ")) {
            ZTSprite* sprite = ZTSprite::spriteWithSpriteFrame(loading->frames().front()->spriteFrame());
            sprite->setPosition(CGPointMake(size.width / 2, size.height / 2));
            sprite->runAction(ZTRepeatForever::actionWithAction(ZTAnimate::actionWithAnimation(loading)));
            addChild(sprite, 3);
        }
    }

    // The demo tile map on the left above the buttons, the fire preset above
    // the band, the sparkle of the particle file on the circle's centre.
    void addExtras(CGSize size) {
        if (ZTTMXTiledMap* map = ZTTMXTiledMap::tiledMapWithTMXFile("DemoMap.tmx")) {
            map->setPosition(CGPointMake(8, 140));
            addChild(map, 0);
        }
        if (ZTParticleFire* fire = ztCreate<ZTParticleFire>(ZT_INIT(initWithTotalParticles, 120u))) {
            fire->setPosition(CGPointMake(size.width / 4, size.height * 5 / 8));
            fire->setPosVar(CGPointMake(20, 6));
            fire->setStartSize(24);
            addChild(fire, 3);
        }
        if (ZTParticleSystemQuad* sparkle = ZTParticleSystemQuad::particleWithFile<ZTParticleSystemQuad>("Sparkle.plist")) {
            sparkle->setPosition(centre_);
            addChild(sparkle, 3);
        }
    }

    // Buttons along the bottom and a text field along the top.
    void addControls(CGSize size) {
        auto button = [](const char* text, ZTMenuItemBlock block) {
            return ZTMenuItemLabel::itemWithLabel(ZTLabelTTF::labelWithString(text, "Helvetica-Bold", 16),
                                                  std::move(block));
        };
        ZTArray* speeds = ZTArray::array();
        for (const char* text : {"Speed x1", "Speed x2", "Speed x4"}) speeds->addObject(button(text, {}));
        ZTMenuItemToggle* speed = ZTMenuItemToggle::itemWithItems(speeds, [this](ZTMenuItem* sender) {
            speed_ = float(1u << static_cast<ZTMenuItemToggle*>(sender)->selectedIndex()) * (speed_ < 0 ? -1.0f : 1.0f);
        });
        ZTMenu* menu = ZTMenu::menuWithItems({button("Reverse", [this](ZTMenuItem*) { speed_ = -speed_; }),
                                              button("Reset", [this](ZTMenuItem*) { offset_ = CGPointZero; }), speed});
        menu->alignItemsHorizontallyWithPadding(24);
        menu->setPosition(CGPointMake(size.width / 2, 90));
        addChild(menu, 4);
        if (ZTLabelBMFont* caption = ZTLabelBMFont::labelWithString("BUTTONS", "test/Test_Font.fnt")) {
            caption->setPosition(CGPointMake(size.width / 2, 120));
            caption->setScale(2);
            addChild(caption, 4);
        }

        const CGSize fieldSize = CGSizeMake(size.width - 40, 32);
        ZTLayerColor* backdrop = ZTLayerColor::layerWithColor(ztColor4B{255, 255, 255, 200}, fieldSize.width, fieldSize.height);
        backdrop->setPosition(CGPointMake(20, size.height - 100 - fieldSize.height / 2));
        addChild(backdrop, 4);
        ZTSprite* area = ZTSprite::spriteWithTexture(nullptr);
        area->setTextureRect(CGRect{CGPointZero, fieldSize});
        area->setPosition(CGPointMake(size.width / 2, size.height - 100));
        area->setVisible(false);  // only the field's touch area; the backdrop shows it
        addChild(area, 4);
        ZTTextInput* field = ZTTextInput::textFieldWithSprite(area, "Click and type", fieldSize, "Helvetica", 16, 0);
        field->setMaxLength(24);
        field->setHoldColor(ztColor3B{120, 120, 120});
        field->setRealColor(ztColor3B{20, 20, 20});
        addChild(field, 5);
    }

    // The circle's centre follows the finger.
    void moveTo(ZTTouch* touch) {
        const CGPoint gl = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
        offset_ = CGPointMake(gl.x - centre_.x, gl.y - centre_.y);
    }

    ZTLayer* ring_ = nullptr;       // a child: lives as long as the layer
    ZTLayerColor* box_ = nullptr;  // a child
    CGPoint centre_{0, 0};
    CGPoint offset_{0, 0};
    float time_ = 0;
    float speed_ = 1;  // turns of the circle per unit of time; negative: backwards
};

ZTScene* makeSmokeScene() {
    ZTScene* scene = ZTScene::scene();
    scene->addChild(ZTLayerGradient::layerWithColor(ztColor4B{20, 30, 90, 255}, ztColor4B{120, 40, 110, 255}), -1);
    scene->addChild(SmokeLayer::node());
    return scene;
}

// What the game's navigation controller does for the director: the first
// layout starts the first scene.
class AppDelegate : public ZTDirectorDelegate, public ZTDirectorReshapeObserver {
public:
    void directorDidReshapeProjection(ZTDirector* director) override {
        if (!director->runningScene()) director->runWithScene(makeSmokeScene());
    }
};

// Draws the running scene once more, without presenting, and writes the
// framebuffer to a PNG or JPEG file: after a window's swap the back buffer's
// content is undefined, so the last frame is drawn again rather than read back.
bool writeScreenshot(ZTDirector* director, ZTGLView* view, const std::string& path) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    matrixStackPush();
    if (ZTScene* scene = director->runningScene()) scene->visit();
    director->showStats();
    matrixStackPop();

    std::string error;
    const CGSize size = view->surfaceSize();
    if (!platform::saveScreenshot(path, static_cast<int>(size.width), static_cast<int>(size.height), &error)) {
        std::fprintf(stderr, "kwomb: cannot write the screenshot %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("kwomb: wrote %s (%dx%d)\n", path.c_str(), static_cast<int>(size.width), static_cast<int>(size.height));
    return true;
}

int run(const app::Options& options) {
    ZTTaskQueue::main();  // the main thread owns the main task queue
    if (options.verbose) platform::log::setLevel(platform::log::Level::Debug);
    std::string problem;
    if (!app::prepareClient(options, &problem)) {
        std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
        return 2;
    }
    std::optional<platform::Script> script;
    if (!app::loadScript(options, script, &problem)) {
        std::fprintf(stderr, "kwomb: %s\n", problem.c_str());
        return 2;
    }
    // Without a screen a window would stay invisible for ever.
    bool headless = options.headless;
    if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "kwomb: no display (DISPLAY is not set): running headless\n");
        headless = true;
    }

    platform::setCurrentDeviceProfile(options.device);
    const platform::DeviceProfile& device = platform::currentDeviceProfile();

    // The drawable starts at the screen's pixel size; the view is in points.
    platform::SurfaceConfig config;
    config.pixelWidth = device.pixelWidth;
    config.pixelHeight = device.pixelHeight;
    config.pointWidth = device.pointWidth;
    config.pointHeight = device.pointHeight;
    config.depthStencil = true;
    std::string error;
    std::unique_ptr<platform::GLSurface> surface =
        headless ? platform::createHeadlessSurface(config, &error) : platform::createWindowSurface(config, &error);
    if (!surface) {
        std::fprintf(stderr, headless ? "kwomb: no GL surface: %s\n" : "kwomb: cannot open a window: %s (--headless runs without one)\n",
                     error.c_str());
        return 1;
    }
    if (!headless) SDL_GL_SetSwapInterval(1);  // swaps wait for the vertical blank where there is one

    int status = 0;
    {
        Ref<ZTGLView> view = ZTGLView::viewWithFrame(CGRectMake(0, 0, device.pointWidth, device.pointHeight),
                                                     surface.get(), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES,
                                                     false, nullptr, false, 0);
        if (!view) {
            std::fprintf(stderr, "kwomb: the GL view could not be made\n");
            return 1;
        }

        ZTDirector* director = ZTDirector::sharedDirector();
        AppDelegate delegate;
        director->setStatsLabelFactory(&ZTStatsLabels::shared());
        director->setDisplayStats(true);
        director->setAnimationInterval(1.0 / 60);
        director->setView(view);
        director->setProjection(kZTDirectorProjection2D);
        director->enableRetinaDisplay(true);
        director->setDelegate(&delegate);

        // Pictures with alpha keep 32 bits; PVR art is premultiplied; the
        // texture cache drops unused textures on a memory warning; the
        // package's fonts answer to their names.
        ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
        ZTTexture2D::PVRImagesHavePremultipliedAlpha(true);
        ZTTextureCache::installDirectorHooks();
        platform::registerResourceFonts();

        platform::VirtualClock virtualClock;
        platform::WallClock wallClock;
        std::unique_ptr<ZTFrameLoop> loop = headless ? std::make_unique<ZTFrameLoop>(*director, virtualClock)
                                                     : std::make_unique<ZTFrameLoop>(*director, wallClock, true);
        const platform::FrameClock& clock = headless ? static_cast<const platform::FrameClock&>(virtualClock)
                                                     : static_cast<const platform::FrameClock&>(wallClock);
        auto services = std::make_unique<app::GameServices>();

        // Shown: the loop starts, then the first layout starts the first scene.
        director->viewWillAppear(false);
        view->layoutSubviews();
        ZTPoolManager::current().drainAll();

        // The script's steps and marks count from here.
        platform::TouchScript touches;
        if (script) {
            script->addTo(touches, clock.now());
            loop->setTouchScript(&touches);
        }
        app::ScriptMarks marks(script, clock.now(), options.shots);
        const std::uint64_t frames = options.frames.value_or(headless ? app::headlessFrames(options, script) : 0);
        for (std::uint64_t drawn = 0; frames == 0 || drawn < frames; ++drawn) {
            if (loop->run(1) == 0) break;
            for (const auto& shot : marks.takeDue(clock.now())) {
                if (!writeScreenshot(director, view, shot.string())) status = 1;
            }
        }

        std::string screenshot = options.screenshot;
        if (screenshot.empty() && headless) screenshot = (platform::dataRoot() / "last-frame.png").string();
        if (!screenshot.empty() && !writeScreenshot(director, view, screenshot)) status = 1;

        // Everything that holds GL objects goes while the context is current.
        director->end();
        loop.reset();
        view = nullptr;
        ZTPoolManager::current().drainAll();
        services.reset();
    }
    surface.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    if (const std::optional<int> status = app::parseOptions(argc, argv, options)) return *status;
    return run(options);
}
