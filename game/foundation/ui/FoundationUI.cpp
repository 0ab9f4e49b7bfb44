/*
 * Offers two interchangeable ways to handle the foundation's alerts, toasts, loading overlay and
 * return to login, and a process-wide pointer that picks one. The recorder appends requests to a
 * single list and finds the last alert by searching it from the end, while alertUp_ tells whether
 * that alert still waits for an answer. The drawn version keeps no alert state of its own and
 * passes calls on to the shared overlays.
 */
#include "game/foundation/ui/FoundationUI.h"

#include "game/foundation/ui/Overlays.h"

namespace {

FoundationUI* installedUI = nullptr;

RecordingFoundationUI& processUIRecorder() {
    // Built on first use, so a call made while other statics are being initialised still finds a
    // complete recorder.
    static RecordingFoundationUI recorder;
    return recorder;
}

}  // namespace

std::string FoundationUI::messageText(const std::optional<std::string>& message) {
    // The search also finds nothing in an empty string, so one test covers empty and blank. A text
    // such as " ok " comes back with its spaces.
    if (!message || message->find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        return std::string(kAlertDefaultText);
    }
    return *message;
}

FoundationUI& FoundationUI::shared() { return installedUI ? *installedUI : processUIRecorder(); }

void FoundationUI::setShared(FoundationUI* ui) { installedUI = ui; }

void RecordingFoundationUI::showAlert(const std::optional<std::string>& message, ZTNode* layer,
                                      ZTAlertCommander* commander) {
    showAlert(message, layer, commander, AlertOptions{});
}

void RecordingFoundationUI::showAlert(const std::optional<std::string>& message, ZTNode* layer,
                                      ZTAlertCommander* commander, const AlertOptions& options) {
    records_.push_back(
        {Kind::Alert, messageText(message), layer, false, commander, options});
    alertUp_ = true;
}

bool RecordingFoundationUI::carryAlert(ZTNode* layer) {
    if (!alertUp_ || !layer) return false;
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it->kind != Kind::Alert) continue;
        // Copied before the push, which may reallocate the vector and invalidate the iterator. The
        // earlier record stays, so the list shows both layers.
        Record carried = *it;
        carried.layer = layer;
        records_.push_back(std::move(carried));
        return true;
    }
    return false;
}

std::string RecordingFoundationUI::alertCallTag() const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        // Does not look at alertUp_: the tag can still be read after the alert was confirmed, as a
        // commander does from zTAClose.
        if (it->kind == Kind::Alert) return it->options.callTag;
    }
    return {};
}

void RecordingFoundationUI::showToast(const std::string& text, ZTNode* layer) {
    records_.push_back({Kind::Toast, messageText(text), layer, false, nullptr, {}});
}

void RecordingFoundationUI::showLoading(ZTNode* layer, bool animated) {
    records_.push_back({Kind::ShowLoading, {}, layer, animated, nullptr, {}});
}

void RecordingFoundationUI::closeLoading(ZTNode* layer) {
    records_.push_back({Kind::CloseLoading, {}, layer, false, nullptr, {}});
}

void RecordingFoundationUI::showLoginScene() {
    records_.push_back({Kind::LoginScene, {}, nullptr, false, nullptr, {}});
}

std::vector<RecordingFoundationUI::Record> RecordingFoundationUI::recordsOf(Kind kind) const {
    std::vector<Record> out;
    for (const Record& r : records_) {
        if (r.kind == kind) out.push_back(r);
    }
    return out;
}

bool RecordingFoundationUI::confirmLastAlert() {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it->kind != Kind::Alert) continue;
        // Cleared before the commander is called, so that an alert shown from zTAClose counts as
        // up afterwards and carryAlert can move it.
        alertUp_ = false;
        if (it->commander) it->commander->zTAClose(nullptr);
        return true;
    }
    return false;
}

void DrawnFoundationUI::showAlert(const std::optional<std::string>& message, ZTNode* layer,
                                  ZTAlertCommander* commander) {
    showAlert(message, layer, commander, AlertOptions{});
}

// The alert is shared, so each setting is written on every show, defaults included; otherwise a
// tag or alignment could remain from the alert before.
void DrawnFoundationUI::showAlert(const std::optional<std::string>& message, ZTNode* layer,
                                  ZTAlertCommander* commander, const AlertOptions& options) {
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    alert->show(options.twoButtons, message, layer, commander != nullptr);
    alert->setTextAlignLeft(options.leftAligned);
    // Only an object can be held weakly; a commander that is none is never called.
    alert->setParentCommander(dynamic_cast<ZTObject*>(commander));
    alert->setCallTag(options.callTag);
}

std::string DrawnFoundationUI::alertCallTag() const { return ZTAlert::sharedZTAlert()->callTag(); }

bool DrawnFoundationUI::carryAlert(ZTNode* layer) { return ZTAlert::sharedZTAlert()->moveTo(layer); }

void DrawnFoundationUI::showToast(const std::string& text, ZTNode* layer) {
    CloudTip::load(layer, nullptr)->show(text);
}

void DrawnFoundationUI::showLoading(ZTNode* layer, bool animated) { Loading::sharedLoading()->show(layer, animated); }

void DrawnFoundationUI::closeLoading(ZTNode* layer) { Loading::sharedLoading()->close(layer); }

void DrawnFoundationUI::showLoginScene() {
    // Calling an empty std::function would throw, hence the test.
    if (loginScene_) loginScene_();
}
