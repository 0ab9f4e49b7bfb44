#include "game/foundation/ui/LocalDataFault.h"

#include <cstdint>
#include <string>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/transitions/ZTTransition.h"
#include "game/foundation/ui/FoundationUI.h"

namespace localdata {

namespace {

enum class Told { No, Queued, Yes };
Told toldState = Told::No;
// How often it was forgotten: a call queued before a forget does nothing.
std::uint64_t forgets = 0;

// The scene on stage once the pending switch, if any, is made.
ZTScene* sceneToBeShown() {
    ZTDirector* director = ZTDirector::sharedDirector();
    ZTScene* scene = director->nextScene() ? director->nextScene() : director->runningScene();
    if (auto* transition = dynamic_cast<ZTTransitionScene*>(scene)) {
        if (transition->inScene()) scene = transition->inScene();
    }
    return scene;
}

}  // namespace

void tellFaultOnce() {
    if (toldState != Told::No) return;
    toldState = Told::Queued;
    ZTDirector::sharedDirector()->runAtEndOfEvent([queued = forgets] {
        if (queued != forgets || toldState != Told::Queued) return;
        ZTScene* scene = sceneToBeShown();
        // No scene yet: nothing could show it; the next fault tells.
        if (!scene) {
            toldState = Told::No;
            return;
        }
        toldState = Told::Yes;
        FoundationUI::shared().showAlert(std::string(kFaultText), scene, nullptr);
    });
}

bool faultTold() { return toldState == Told::Yes; }

void forgetFaultTold() {
    toldState = Told::No;
    ++forgets;
}

}  // namespace localdata
