#include "game/shell/SharedPopUp.h"

void SharedPopUp::close() {
    if (!running_) return;
    Ref<SharedPopUp> keep(this);
    takeDown(true);
}

void SharedPopUp::onExit() {
    ZTLayer::onExit();
    // The layer that is leaving is busy removing its children: the pop-up
    // stays its child until the next opening.
    if (running_) takeDown(false);
}

void SharedPopUp::leaveLastLayer() {
    Ref<SharedPopUp> keep(this);
    if (running_) takeDown(true);
    leaveLayer();
}

void SharedPopUp::opened() {
    running_ = true;
    openings_.next();
}

void SharedPopUp::takeDown(bool detach) {
    running_ = false;
    stopAllActions();
    clearOpening();
    if (detach) leaveLayer();
}

void SharedPopUp::leaveLayer() { removeFromParentAndCleanup(false); }
