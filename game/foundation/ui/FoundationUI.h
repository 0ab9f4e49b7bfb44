#pragma once
// What the foundation shows of itself: the shared alert, the toast and the
// request wait overlay, and the way back to the login scene when a login has
// ended. The drawing classes come with the game's own screens; until they are
// installed (setShared), the foundation talks to a RecordingFoundationUI that
// keeps, in order, what it would have shown, so that tests can read it.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZTNode;
class ZTAlert;

// The alert's commander: confirming the alert calls zTAClose (the alert is
// null where no drawn alert exists). A drawn alert holds its commander weakly
// when it is a ZTObject, and never calls one that is gone.
class ZTAlertCommander {
public:
    virtual ~ZTAlertCommander() = default;
    virtual void zTAClose(ZTAlert* alert) = 0;
    // Called when the alert is cancelled; most commanders ignore it.
    virtual void zTACancel(ZTAlert* /*alert*/) {}
};

// How the shared alert is shown, beyond its message.
struct AlertOptions {
    // A cancel button beside the confirm button; cancelling calls nobody back.
    bool twoButtons = false;
    // The message aligned left (the default centres it).
    bool leftAligned = false;
    // A tag that the commander reads back (alertCallTag) to tell its alerts apart.
    std::string callTag;
};

class FoundationUI {
public:
    // The alert's own text when it is shown without a message.
    static constexpr const char* kAlertDefaultText = "系统繁忙, 请稍候重试";

    // What the alert or a toast shows for a message: the message, or the
    // alert's own text when there is none or the message would show nothing
    // (empty, or white space only: a refusal with "m": "" says nothing).
    static std::string messageText(const std::optional<std::string>& message);

    virtual ~FoundationUI() = default;

    // The installed interface; a process-wide RecordingFoundationUI until one is set.
    static FoundationUI& shared();
    // Installs ui (not owned: it must outlive every later call); null goes back
    // to the process-wide recorder.
    static void setShared(FoundationUI* ui);

    // The shared alert with one button on the layer (none: nowhere to show it),
    // showing the message, or its default text when the message is none. The
    // commander (not retained; may be null) is called when it is confirmed.
    virtual void showAlert(const std::optional<std::string>& message, ZTNode* layer, ZTAlertCommander* commander) = 0;
    // The same with options: the shared alert keeps the call tag until the
    // next show. An interface that draws no second button, alignment or tag
    // shows the plain alert.
    virtual void showAlert(const std::optional<std::string>& message, ZTNode* layer, ZTAlertCommander* commander,
                           const AlertOptions& options) {
        (void)options;
        showAlert(message, layer, commander);
    }
    // The call tag of the alert shown last ("" when it had none).
    virtual std::string alertCallTag() const { return {}; }
    // The alert that is up goes over to the layer, with its message, buttons
    // and commander: for a screen that leaves at once while its alert is up
    // (a scene change), so that the player reads it on what comes next.
    // Answers false when no alert is up (or there is no layer).
    virtual bool carryAlert(ZTNode* layer) = 0;
    // A short toast over the layer.
    virtual void showToast(const std::string& text, ZTNode* layer) = 0;
    // The request wait overlay on the layer, with or without its animation.
    virtual void showLoading(ZTNode* layer, bool animated) = 0;
    virtual void closeLoading(ZTNode* layer) = 0;
    // Closes the top and bottom bars and replaces the running scene, without a
    // transition, by a new login scene.
    virtual void showLoginScene() = 0;
};

// Shows the drawn overlays: the shared ZTAlert, a new CloudTip per toast and
// the shared Loading. The way back to the login scene is a hook until the
// login scene exists (without one it does nothing).
class DrawnFoundationUI : public FoundationUI {
public:
    using LoginSceneHook = std::function<void()>;
    explicit DrawnFoundationUI(LoginSceneHook loginScene = {}) : loginScene_(std::move(loginScene)) {}

    void showAlert(const std::optional<std::string>& message, ZTNode* layer, ZTAlertCommander* commander) override;
    void showAlert(const std::optional<std::string>& message, ZTNode* layer, ZTAlertCommander* commander,
                   const AlertOptions& options) override;
    std::string alertCallTag() const override;
    bool carryAlert(ZTNode* layer) override;
    void showToast(const std::string& text, ZTNode* layer) override;
    void showLoading(ZTNode* layer, bool animated) override;
    void closeLoading(ZTNode* layer) override;
    void showLoginScene() override;

private:
    LoginSceneHook loginScene_;
};

// Keeps what it is asked to show.
class RecordingFoundationUI : public FoundationUI {
public:
    enum class Kind { Alert, Toast, ShowLoading, CloseLoading, LoginScene };
    struct Record {
        Kind kind;
        std::string text;  // the alert's shown text, the toast's text
        ZTNode* layer = nullptr;  // not retained: compare, do not dereference
        bool animated = false;  // ShowLoading
        ZTAlertCommander* commander = nullptr;  // Alert
        AlertOptions options;  // Alert
    };

    void showAlert(const std::optional<std::string>& message, ZTNode* layer, ZTAlertCommander* commander) override;
    void showAlert(const std::optional<std::string>& message, ZTNode* layer, ZTAlertCommander* commander,
                   const AlertOptions& options) override;
    std::string alertCallTag() const override;
    // The last alert shown, while it has not been confirmed, is recorded
    // again on the layer.
    bool carryAlert(ZTNode* layer) override;
    void showToast(const std::string& text, ZTNode* layer) override;
    void showLoading(ZTNode* layer, bool animated) override;
    void closeLoading(ZTNode* layer) override;
    void showLoginScene() override;

    const std::vector<Record>& records() const { return records_; }
    // The records of one kind, in order.
    std::vector<Record> recordsOf(Kind kind) const;
    // Confirms the last alert shown: calls its commander, if any. Answers false
    // when no alert was shown.
    bool confirmLastAlert();
    void clear() {
        records_.clear();
        alertUp_ = false;
    }

private:
    std::vector<Record> records_;
    bool alertUp_ = false;  // the last alert recorded was not confirmed
};
