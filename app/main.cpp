// The client's entry point. Until the game's screens exist it starts the
// engine as the game does and runs the engine's smoke scene: a gradient
// background, a few colour layers and a box that circles under a scheduled
// update and jumps to where it is touched (the mouse in a window), sprites of
// the common sheet (one batched, one alone), the loading animation running
// for ever, a tile map and two particle systems (a ready-made fire and one
// read from a particle file), and the director's statistics in the
// bottom-left corner.
//
// Headless it runs on a virtual clock for a fixed number of frames; in a
// window it runs on the wall clock until the window is closed (or --frames).

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
#include "engine/render/ZTSprite.h"
#include "engine/render/ZTSpriteBatchNode.h"
#include "engine/render/ZTSpriteFrame.h"
#include "engine/render/ZTSpriteFrameCache.h"
#include "engine/render/ZTStatsLabels.h"
#include "engine/render/ZTTexture2D.h"
#include "engine/render/ZTTextureCache.h"
#include "platform/clock/VirtualClock.h"
#include "platform/clock/WallClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/gl/GLSurface.h"
#include "platform/image/Screenshot.h"
#include "platform/text/TextSystem.h"

namespace {

constexpr std::uint64_t kDefaultHeadlessFrames = 600;
constexpr const char* kDefaultHeadlessScreenshot = "kwomb-last-frame.png";

struct Options {
    std::string device = "iphone4";
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    bool help = false;
};

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kwomb [--device NAME] [--headless] [--frames N] [--screenshot FILE.png] [--help]\n"
                 "  --device NAME          device profile (screen size and scale):");
    for (const platform::DeviceProfile& profile : platform::deviceProfiles()) std::fprintf(out, " %s", profile.key);
    std::fprintf(out,
                 "; default iphone4\n"
                 "  --headless             no window: EGL with no display and a virtual clock\n"
                 "  --frames N             stop after N frames (headless default: %llu)\n"
                 "  --screenshot FILE.png  write the last frame to a PNG file (headless default: %s)\n"
                 "  --help                 this text\n",
                 static_cast<unsigned long long>(kDefaultHeadlessFrames), kDefaultHeadlessScreenshot);
}

// Answers false, with a message on standard error, for a bad command line.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kwomb: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--device") {
            const char* v = value("--device");
            if (!v) return false;
            if (!platform::findDeviceProfile(v)) {
                std::fprintf(stderr, "kwomb: unknown device '%s'\n", v);
                return false;
            }
            options.device = v;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            std::uint64_t frames = 0;
            const char* end = v + std::strlen(v);
            const auto [ptr, ec] = std::from_chars(v, end, frames);
            if (ec != std::errc() || ptr != end || frames == 0) {
                std::fprintf(stderr, "kwomb: --frames needs a positive whole number, not '%s'\n", v);
                return false;
            }
            options.frames = frames;
        } else if (arg == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return false;
            options.screenshot = v;
        } else {
            std::fprintf(stderr, "kwomb: unknown option '%s'\n", argv[i]);
            return false;
        }
    }
    return true;
}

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

        setTouchMode(kZTTouchesOneByOne);
        setTouchEnabled(true);
        scheduleUpdate();
        return true;
    }

    void update(float dt) override {
        time_ += dt;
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

    // The demo tile map in the bottom-right corner, the fire preset above
    // the band, the sparkle of the particle file on the circle's centre.
    void addExtras(CGSize size) {
        if (ZTTMXTiledMap* map = ZTTMXTiledMap::tiledMapWithTMXFile("DemoMap.tmx")) {
            map->setPosition(CGPointMake(size.width - map->contentSize().width - 8, 8));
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
// framebuffer to a PNG file: after a window's swap the back buffer's content
// is undefined, so the last frame is drawn again rather than read back.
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

int run(const Options& options) {
    ZTTaskQueue::main();  // the main thread owns the main task queue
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
    std::unique_ptr<platform::GLSurface> surface = options.headless ? platform::createHeadlessSurface(config, &error)
                                                                    : platform::createWindowSurface(config, &error);
    if (!surface) {
        std::fprintf(stderr, "kwomb: no GL surface: %s\n", error.c_str());
        return 1;
    }
    if (!options.headless) SDL_GL_SetSwapInterval(1);  // swaps wait for the vertical blank where there is one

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
        std::unique_ptr<ZTFrameLoop> loop = options.headless
                                                ? std::make_unique<ZTFrameLoop>(*director, virtualClock)
                                                : std::make_unique<ZTFrameLoop>(*director, wallClock, true);

        // Shown: the loop starts, then the first layout starts the first scene.
        director->viewWillAppear(false);
        view->layoutSubviews();
        ZTPoolManager::current().drainAll();

        const std::uint64_t frames = options.frames.value_or(options.headless ? kDefaultHeadlessFrames : 0);
        loop->run(frames);

        std::string screenshot = options.screenshot;
        if (screenshot.empty() && options.headless) screenshot = kDefaultHeadlessScreenshot;
        if (!screenshot.empty() && !writeScreenshot(director, view, screenshot)) status = 1;

        // Everything that holds GL objects goes while the context is current.
        director->end();
        loop.reset();
        view = nullptr;
        ZTPoolManager::current().drainAll();
    }
    surface.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsage(stderr);
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    return run(options);
}
