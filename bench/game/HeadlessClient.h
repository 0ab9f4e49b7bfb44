#pragma once
// The game's benchmarks run the client's engine as a headless run does: the
// director on an iphone4 surface with the 2D projection and retina display,
// a frame loop on a virtual clock (1/60 s a frame), an empty scene running,
// and a warm data folder of its own (the packaged databases in place, as on
// every start after the first). One per benchmark program, made on first use.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/AppController.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/director/ZTFrameLoop.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "game/entry/FirstStart.h"
#include "platform/clock/VirtualClock.h"
#include "platform/device/DeviceProfile.h"
#include "platform/fs/Folders.h"
#include "platform/gl/GLSurface.h"
#include "platform/text/TextSystem.h"

struct HeadlessClient {
    std::unique_ptr<platform::GLSurface> surface;
    platform::VirtualClock clock;
    std::unique_ptr<ZTFrameLoop> loop;
    Ref<ZTGLView> view;
    std::filesystem::path data;

    HeadlessClient() {
        setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card needed
        ZTTaskQueue::main();
        data = std::filesystem::temp_directory_path() / ("zt-bench-" + std::to_string(getpid()));
        platform::setDataRoot(data);
        prepareFirstStart();  // warm: what every later start finds

        platform::setCurrentDeviceProfile("iphone4");
        const platform::DeviceProfile& device = platform::currentDeviceProfile();
        std::string error;
        surface = platform::createHeadlessSurface(app::surfaceConfig(device), &error);
        if (!surface) throw std::runtime_error("no headless GL surface: " + error);
        view = ZTGLView::viewWithFrame(CGRectMake(0, 0, device.pointWidth, device.pointHeight), surface.get(),
                                       kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES, false, nullptr, false, 0);
        ZTDirector* director = ZTDirector::sharedDirector();
        director->setAnimationInterval(1.0 / 60);
        director->setView(view);
        director->setProjection(kZTDirectorProjection2D);
        director->enableRetinaDisplay(true);
        ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
        platform::registerResourceFonts();
        loop = std::make_unique<ZTFrameLoop>(*director, clock);
        director->viewWillAppear(false);
        view->layoutSubviews();
        director->runWithScene(ZTScene::node());
        loop->run(1);
    }
};

// The program's client.
inline HeadlessClient& headlessClient() {
    static HeadlessClient instance;
    return instance;
}
