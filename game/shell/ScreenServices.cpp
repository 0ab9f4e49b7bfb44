/*
 * Keeps the installed set of services behind one static pointer, and implements the set that
 * records calls for tests. shared, install and installed all work on that pointer, which is not
 * owned, and ScopedScreenServices swaps it for the length of a scope. The recording set notes each
 * request as a line of text and, where a result is due, answers with a simple node or scene, so a
 * screen can run and its requests be read back in order.
 */
#include "game/shell/ScreenServices.h"

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/download/ArtCache.h"

namespace {

// Returns a reference to the pointer, so install can assign through the same function the readers
// use.
ScreenServices*& installedServices() {
    static ScreenServices* services = nullptr;
    return services;
}

}  // namespace

ScreenServices& ScreenServices::shared() {
    ScreenServices* services = installedServices();
    if (!services) {
        throw ZTException(ZTInternalInconsistencyException,
                          "ScreenServices: none are installed; the client installs them once at start "
                          "(GameScreenServices), a test installs a RecordingScreenServices (ScopedScreenServices)");
    }
    return *services;
}

void ScreenServices::install(ScreenServices* services) { installedServices() = services; }

bool ScreenServices::installed() { return installedServices() != nullptr; }

ZTNode* RecordingScreenServices::cardArt(const std::string& path, const std::string& md5, int type) {
    record(fmt::format("cardArt {} {} {}", path, md5, type));
    return ZTSprite::spriteWithSpriteFrameName(ArtCache::getLoadingName(type));
}

void RecordingScreenServices::showNotice(ZTLayer* layer) {
    record("showNotice");
    // A null layer is kept too, and news notifiers add to the same list, so its entries follow the
    // order of both kinds of call.
    layers_.push_back(layer);
}

ZTNode* RecordingScreenServices::showNewsNotifier(ZTLayer* layer, int count) {
    record(fmt::format("newsNotifier {}", count));
    layers_.push_back(layer);
    // Without a layer the request is still recorded above; only the node is left out.
    if (!layer) return nullptr;
    ZTNode* notifier = ZTNode::node();
    layer->addChild(notifier);
    return notifier;
}

void RecordingScreenServices::closeNewsNotifier(ZTNode* /*notifier*/) { record("closeNewsNotifier"); }

void RecordingScreenServices::checkTutorial() { record("checkTutorial"); }
void RecordingScreenServices::checkTutorialOn(ZTNode*) { record("checkTutorial"); }
void RecordingScreenServices::tutorialStepFailed() { record("tutorialStepFailed"); }

void RecordingScreenServices::loadBars(ZTLayer* /*root*/) { record("loadBars"); }

void RecordingScreenServices::hideInfoBar(bool hidden) { record(hidden ? "hideInfoBar on" : "hideInfoBar off"); }

void RecordingScreenServices::closeBars() { record("closeBars"); }

void RecordingScreenServices::clickSound() { record("clickSound"); }

ZTScene* RecordingScreenServices::battleScene(bool multiStage) {
    record(multiStage ? "battleScene multi" : "battleScene single");
    return ZTScene::node();
}

ZTScene* RecordingScreenServices::rootScene() {
    record("rootScene");
    return ZTScene::node();
}

void RecordingScreenServices::releaseOtherArt(KeptArt kept) {
    record(kept == KeptArt::Fight ? "releaseOtherArt fight" : "releaseOtherArt fightEnd");
}

std::vector<std::string> RecordingScreenServices::callsOf(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls_) {
        // Compares the start of the call only: "releaseOtherArt fight" also finds "releaseOtherArt
        // fightEnd", and "hideInfoBar" finds both of its forms.
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
}

// before_ is read in the initializer, ahead of the install in the body; the other order would save
// the new set as the old one. Nested scopes unwind in reverse, each putting back what it found,
// null included.
ScopedScreenServices::ScopedScreenServices(ScreenServices* services) : before_(installedServices()) {
    ScreenServices::install(services);
}

ScopedScreenServices::~ScopedScreenServices() { ScreenServices::install(before_); }
