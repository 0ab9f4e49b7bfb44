#pragma once
// LotteryReveal: what the shop's two reveal dialogs (LotteryBook, LotteryBox)
// share. The dialog stands on a layer at (0, 0), z 0, claims and swallows
// every touch at kTouchPriority while attached (its close menu, registered
// after it at the same priority, is asked first), shows its revealed cards or
// icons flying out of the middle (the one of a single reveal, or all of them
// in rows of five), and a pulsing close button once its sequence has run.
// end() takes it down: actions, the subclass's contents (dropContents), the
// children and the dialog itself, giving the bottom bar its taps back (KWUC
// allowClickMenu). When the layer it stands on leaves the stage, the dialog
// comes off with it (leaveStage, an end by default).
//
// The layer is not retained: the dialog is its child while attached.
// Main thread only.

#include <cstddef>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"

class ZTMenu;

class LotteryReveal : public ZTLayer {
    ZT_CLASS(LotteryReveal)

public:
    static constexpr int kTouchPriority = -131;
    // How long a revealed card or icon flies, and the pause before the next of a row.
    static constexpr float kFlight = 0.18f;
    static constexpr float kRowPause = 0.12f;

    bool init() override;

    // Where the k-th of a reveal in rows of five comes to stand, its start line at y.
    static CGPoint rowPlace(std::size_t k, float startY);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void onExit() override;

    bool canStopAct() const { return canStopAct_; }
    int lotteryType() const { return lotteryType_; }
    ZTLayer* parentLayer() const { return parentLayer_; }
    ZTMenu* closeMenu() const { return closeMenu_; }

protected:
    ~LotteryReveal() override = default;

    // Attaches the dialog to the layer.
    void attachTo(ZTLayer* layer);
    // Attaches the dialog for a new reveal of the type; the window measured.
    void beginReveal(ZTLayer* layer, int type);
    // The darkened screen under everything of the dialog (z 1), shown or not.
    void addBackdrop(bool visible);
    // Whether the close button may end the dialog now.
    bool closable() const { return isVisible() && canStopAct_ && parent(); }
    // The one revealed node grows to the scale as it rises 62 points.
    static void flyOut(ZTNode* node, float scale);
    // The nodes show and fly to their places in rows of five, one after the
    // other, on a chain of the dialog's own.
    void flyOutInRows(const std::vector<ZTNode*>& nodes, float scale);
    // Shows the close button pulsing; from now on close ends the dialog.
    void showCloseButton();
    // Takes the dialog down: actions, contents, children, itself.
    void end();
    // Drops the subclass's contents and its pointers to children (in end,
    // after the actions stopped, before the children go).
    virtual void dropContents() = 0;
    // The layer the dialog stands on left the stage with the dialog on it.
    virtual void leaveStage() { end(); }

    CGSize myWinSize_{0, 0};
    ZTLayer* parentLayer_ = nullptr;  // the layer attached to, while attached
    int lotteryType_ = 0;
    bool canStopAct_ = false;
    bool ending_ = false;
    ZTMenu* closeMenu_ = nullptr;  // a child
};
