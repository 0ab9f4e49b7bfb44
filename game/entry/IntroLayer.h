#pragma once
// IntroLayer: the first scene. It draws nothing (the screen shows the clear
// colour), brings up sound control, prepares the caches folder on the first
// start (the packaged databases and the download folders, FirstStart.h) and
// one second later fades through white, over one more second, into the login
// scene.

#include "engine/core/nodes/ZTLayer.h"

class ZTScene;

class IntroLayer : public ZTLayer {
    ZT_CLASS(IntroLayer)

public:
    static constexpr float kDelay = 1.0f;
    static constexpr float kFadeDuration = 1.0f;

    // A new scene holding a new IntroLayer.
    static ZTScene* scene();

    void onEnter() override;
    // Replaces the running scene by the login scene through a white fade.
    void makeTransition(float dt);

protected:
    ~IntroLayer() override = default;
};
