#include "game/foundation/ui/LocalDataFault.h"

#include <cstdint>
#include <string>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/transitions/ZTTransition.h"
#include "game/foundation/ui/FoundationUI.h"

namespace localdata {

namespace {

// The scene on stage once the pending switch, if any, is made.
ZTScene* sceneToBeShown() {
    ZTDirector* director = ZTDirector::sharedDirector();
    ZTScene* scene = director->nextScene() ? director->nextScene() : director->runningScene();
    if (auto* transition = dynamic_cast<ZTTransitionScene*>(scene)) {
        if (transition->inScene()) scene = transition->inScene();
    }
    return scene;
}

// One alert told once a run, queued for the end of the event.
class OnceARunAlert {
public:
    explicit OnceARunAlert(const char* text) : text_(text) {}

    void tell() {
        if (told_ != Told::No) return;
        told_ = Told::Queued;
        ZTDirector::sharedDirector()->runAtEndOfEvent([this, queued = drops_] {
            if (queued != drops_ || told_ != Told::Queued) return;
            ZTScene* scene = sceneToBeShown();
            // No scene yet: nothing could show it; the next fault tells.
            if (!scene) {
                told_ = Told::No;
                return;
            }
            told_ = Told::Yes;
            FoundationUI::shared().showAlert(std::string(text_), scene, nullptr);
        });
    }
    bool told() const { return told_ == Told::Yes; }
    void markTold() {
        told_ = Told::Yes;
        ++drops_;
    }
    // A call still queued does nothing: a fault not told yet is told by the next call.
    void dropQueued() {
        if (told_ == Told::Queued) told_ = Told::No;
        ++drops_;
    }
    void forget() {
        told_ = Told::No;
        ++drops_;
    }

private:
    enum class Told { No, Queued, Yes };
    const char* text_;
    Told told_ = Told::No;
    // How often a queued call was dropped: one queued before a drop does nothing.
    std::uint64_t drops_ = 0;
};

OnceARunAlert& damagedFileAlert() {
    static OnceARunAlert alert(kFaultText);
    return alert;
}

OnceARunAlert& fullDiskAlert() {
    static OnceARunAlert alert(kStorageFullText);
    return alert;
}

}  // namespace

void tellFaultOnce() { damagedFileAlert().tell(); }
bool faultTold() { return damagedFileAlert().told(); }
void forgetFaultTold() { damagedFileAlert().forget(); }

void tellStorageFullOnce() { fullDiskAlert().tell(); }
bool storageFullTold() { return fullDiskAlert().told(); }
void markStorageFullTold() { fullDiskAlert().markTold(); }
void dropQueuedStorageFull() { fullDiskAlert().dropQueued(); }
void forgetStorageFullTold() { fullDiskAlert().forget(); }

}  // namespace localdata
