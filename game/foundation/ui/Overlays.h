#pragma once
// The three overlays through which the game speaks to the player outside its
// screens: the one modal alert (ZTAlert), the toast (CloudTip) and the one
// request wait overlay (Loading). Each is attached to a layer that its caller
// names and places itself through Helper. They hand over to each other:
// showing the alert closes the wait overlay, and showing a toast hides it
// (and ends it when it only waits out its minimum time after its close).
//
// Touch priorities: the alert's buttons -209, the alert -208 (swallowing), the
// wait overlay -178 (swallowing), the toast -128 (claims without swallowing).
//
// Every target the overlays call back (the alert's commander and layer) is a
// weak handle: one that is gone is never called.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/FoundationUI.h"

class ZTLabelTTF;
class ZTMenu;
class ZTSprite;

class ZTAlert : public ZTLayer {
    ZT_CLASS(ZTAlert)

public:
    // The alert's own text when it is shown without a message, or with one that
    // shows nothing (FoundationUI::messageText).
    static constexpr const char* kDefaultText = FoundationUI::kAlertDefaultText;

    // The shared alert, built on first use and never destroyed.
    static ZTAlert* sharedZTAlert();
    bool init() override;

    // Shows the alert on the layer (taking it down first, without a call-back,
    // when it is up); with twoButtons a cancel button beside the confirm one.
    // With reCall, confirming (cancelling) calls zTAClose (zTACancel) on the
    // commander, else on the layer, when it implements ZTAlertCommander.
    // Every show forgets the commander, tag and confirm data of the last one.
    void show(bool twoButtons, const std::optional<std::string>& message, ZTNode* layer, bool reCall);

    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    void setCallTag(const std::string& tag) { callTag_ = tag; }
    const std::string& callTag() const { return callTag_; }
    void setConfirmData(ZTObject* data) { confirmData_ = data; }
    ZTObject* confirmData() const { return confirmData_.get(); }
    // YES aligns the message left, NO centres it; stays until changed.
    void setTextAlignLeft(bool left);
    void setRetryCount(int count) { retryCount_ = count; }
    int retryCount() const { return retryCount_; }

    // Confirm (the confirm button's action): the call-back, then down, unless
    // the call-back showed the alert anew.
    void close(ZTObject* sender);
    void close();
    // Cancel (the cancel button's action).
    void cancel(ZTObject* sender);
    // The alert that is up goes over to the layer, as it is (its message,
    // buttons, commander, tag and data): for a screen that leaves at once
    // with its alert up (a scene change), so that the player still reads it.
    // Answers false, and does nothing, when the alert is not up or there is
    // no layer.
    bool moveTo(ZTNode* layer);
    bool running() const { return running_; }

    const std::string& message() const;
    ZTMenu* confirmMenu() const { return confirmMenu_.get(); }
    ZTMenu* cancelMenu() const { return cancelMenu_.get(); }

    // Claims and swallows every touch that its buttons leave; during the forced
    // tutorial such a touch confirms the alert.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void onExit() override;

protected:
    ~ZTAlert() override = default;

private:
    void takeDown();
    // The commander, else the layer.
    Ref<ZTObject> callTarget() const;

    ZTWeak<ZTNode> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    // Counts the shows: a call-back that shows the alert again is told apart.
    std::uint64_t shows_ = 0;
    Ref<ZTMenu> confirmMenu_;
    Ref<ZTMenu> cancelMenu_;
    Ref<ZTLabelTTF> messageLabel_;
    bool reCallFun_ = false;
    bool running_ = false;
    std::string callTag_;
    Ref<ZTObject> confirmData_;
    int retryCount_ = 0;
};

class CloudTip : public ZTLayerRGBA {
    ZT_CLASS(CloudTip)

public:
    // A new toast for the layer (autoreleased); the commander is not used.
    static CloudTip* load(ZTNode* layer, ZTObject* commander);
    bool initWithLayer(ZTNode* layer);

    // Shows the text on the layer: it pops up at the centre, drifts up to
    // 98 points above it (143 on the 4-inch screen), fades and goes after about 3 s.
    // A text that shows nothing (a reply's empty "msg") shows the alert's own text.
    void show(const std::string& text);
    // Takes the toast down at once.
    void close();
    bool running() const { return running_; }
    const std::string& text() const;

protected:
    ~CloudTip() override = default;

private:
    ZTWeak<ZTNode> parentLayer_;
    Ref<ZTSprite> cloudTipSprite_;
    Ref<ZTLabelTTF> cloudTipLabel_;
    bool running_ = false;
};

class Loading : public ZTLayer {
    ZT_CLASS(Loading)

public:
    // The shared overlay, built on first use and never destroyed.
    static Loading* sharedLoading();
    bool init() override;

    // Shows the overlay on the layer; the figure is visible only when animated,
    // but the overlay swallows every touch either way.
    void show(ZTNode* layer, bool animated);
    // Closes it at once when it has been up 2.0 s or more, else 0.6 s later.
    void close(ZTNode* layer);
    // Closes it after the delay, whatever the time already shown.
    void delayClose(float delay);
    // Invisible at once; it stays up, swallowing touches, until it is closed.
    void hide();
    // What a toast does to it: hide; when it is closed already and only waits
    // out its minimum time (which would show nothing now and only keep the
    // player's taps from the screen the toast speaks for), it goes at once.
    void hideForToast();
    bool running() const { return running_; }
    ZTSprite* loadingSprite() const { return loadingSprite_.get(); }

    void onExit() override;

protected:
    ~Loading() override = default;

private:
    void closeAfter(float delay);
    void takeDown();

    Ref<ZTSprite> loadingSprite_;
    double showTime_ = 0;
    bool running_ = false;
    bool closing_ = false;  // a delayed close is on its way
};
