#include "game/entry/GameScreens.h"

#include "game/entry/MainLayer.h"
#include "game/entry/RootLayer.h"
#include "game/foundation/download/FileMan.h"
#include "game/shell/BottomBar.h"
#include "game/shell/Notice.h"
#include "game/shell/TopBar.h"
#include "game/shell/WingSaber.h"

void installGameScreens() {
    RootLayer::Shell& shell = RootLayer::shell();
    shell.loadBars = [](RootLayer* root) {
        BottomBar::sharedBottomBar()->load(root);
        TopBar::sharedTopBar()->load(root);
    };
    shell.hideInfoBar = [](bool hidden) { TopBar::sharedTopBar()->hideInfoBar(hidden); };

    MainLayer::Hooks hooks;
    hooks.cardArt = [](const std::string& path, const std::string& md5, int type) -> ZTNode* {
        return FileMan::loadWithPath(path, md5, type);
    };
    hooks.showNotice = [](ZTLayer* layer) { Notice::sharedNotice()->show(layer); };
    hooks.showNewsNotifier = [](ZTLayer* layer, int count) -> ZTNode* {
        WingSaber* notifier = WingSaber::loadWingSaber();
        if (notifier == nullptr || layer == nullptr) return nullptr;
        notifier->msgFromMain(count);
        layer->addChild(notifier, WingSaber::kZOrder);
        return notifier;
    };
    hooks.closeNewsNotifier = [](ZTNode* notifier) {
        if (auto* saber = dynamic_cast<WingSaber*>(notifier)) saber->close();
    };
    MainLayer::setHooks(std::move(hooks));
}
