#pragma once
// The opening story: a tap-through picture story shown once, right after a
// new character was created. An opening and 23 steps play on one story
// sprite, each a frame animation, a still frame or sounds; once a step has
// played, a pulsing hint and the skip button show and a tap anywhere plays the
// next step. The last step, or the skip button, fades the screen to white and
// hands over to the in-game root scene (through HockScreens), which shows the
// home screen. Variant 1 shows camp Z's pictures, variant 2 camp S's; they
// differ only in eight steps.
//
// Every node is a child of the layer and lives as long as it.

#include "engine/core/nodes/ZTLayer.h"

class ZTMenu;
class ZTScene;
class ZTSprite;

class BeginLayer : public ZTLayer {
    ZT_CLASS(BeginLayer)

public:
    // A new scene holding a new story of camp Z (variant 1) or camp S (variant 2).
    static ZTScene* sceneWithXZ();
    static ZTScene* sceneWithYS();

    static constexpr int kLastStep = 23;
    // The white fade through which the root scene takes over.
    static constexpr float kEndFadeSeconds = 1.0f;

    using ZTLayer::init;
    bool init(int variant);

    // Plays the step numbered step() and counts on.
    void playAni();
    // The tap hint and the skip button.
    void showGo();
    // The skip button: straight on to the root scene.
    void beginSkipClick(ZTObject* sender);

    void ztTouchesEnded(const ZTTouchSet& touches, ZTEvent* event) override;

    int userCamp() const { return userCamp_; }
    int step() const { return step_; }
    bool canBeNext() const { return canBeNext_; }
    ZTSprite* beginSprite() const { return beginSprite_; }
    ZTSprite* beginGoBtn() const { return beginGoBtn_; }
    ZTMenu* beginSkipMenu() const { return beginSkipMenu_; }

protected:
    ~BeginLayer() override = default;

private:
    static ZTScene* sceneWithVariant(int variant);
    // Runs step n's actions on the story sprite.
    void runStep(int n);
    // The tap is taken from now on.
    void waitForTap();
    // The main music, then the root scene through the white fade.
    void leaveForRoot();

    int userCamp_ = 1;
    int step_ = 0;
    bool canBeNext_ = false;
    bool leaving_ = false;
    ZTSprite* beginSprite_ = nullptr;
    ZTSprite* beginGoBtn_ = nullptr;
    ZTMenu* beginSkipMenu_ = nullptr;
};
