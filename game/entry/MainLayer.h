#pragma once
// MainLayer: the home screen. The root scene shows it under "MainLayer" after
// login and after the opening story, and as the first tab of the bottom bar.
// It shows the adventure team (the PvE team of the game database) as a strip
// of five small cards with its leadership and attack totals, six buttons that
// ask the root scene for other screens ("LOADLAYER"), and a rain of falling
// petals. On entry it starts the main music, shows the announcement page when
// the login asked for it and no tutorial runs, lets the tutorial check for a
// lesson waiting for this screen, and launches the home news notifier when
// news arrived while home was showing. It sends no request of its own. The
// strip's cards are small card views (SmallCard) that report their taps here
// and open no detail pop-up; the notice page, the notifier and the tutorial
// are screen services (ScreenServices).
//
// The root scene makes a new one each time "MainLayer" is shown and removes it
// with cleanup when another screen is shown, which ends the petal timer and
// every petal. A button or card that posts "LOADLAYER" finishes its handler on
// the whole screen: the switch comes at the end of the event.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/SmallCard.h"

class ZTSprite;

class MainLayer : public ZTLayer, public SmallCardReceiver {
    ZT_CLASS(MainLayer)

public:
    // The screen names the buttons and cards post with "LOADLAYER".
    static constexpr const char* kLoadLayer = "LOADLAYER";

    // One falling petal of a batch. Positions are centre-relative points as
    // Helper places them; the flight is in screen points from the lower left.
    struct Petal {
        float startX = 0;  // from the centre; y is kPetalStartY
        float scale = 0;
        bool flipX = false;
        bool flipY = false;
        float frameDelay = 0;  // seconds per frame of the flutter
        float flightD = 0;     // the flight's height parameter
        float flightE = 0;     // its width parameter
        float flightTime = 0;  // F, seconds
        float wait = 0;        // t: before the flight, and again after it (plus F)
        ztBezierConfig flight() const;
        float fadeDelay() const { return (flightTime + wait) / 2; }
        float fadeTime() const { return 0.08f * flightTime; }
        // From the start of the batch until the petal is removed.
        float lifetime() const { return wait + flightTime + flightTime + wait; }
    };
    struct PetalBatch {
        std::vector<Petal> petals;
        float rearm = 0;  // seconds until the next batch
    };
    static constexpr float kPetalStartY = 30;
    // A batch from a source of random whole numbers (drawn in the order the
    // petals need them).
    static PetalBatch planPetals(const std::function<std::uint32_t()>& draw);

    bool init() override;

    // ---- The buttons: each posts "LOADLAYER" with its screen.
    void heroMenuClick(ZTObject* sender);     // "HeroLayer"
    void upgradeMenuClick(ZTObject* sender);  // "UpgradeLayer"
    void changeMenuClick(ZTObject* sender);   // "StrengthenLayer"
    void boxMenuClick(ZTObject* sender);      // "PackageLayer"
    void helpMenuClick(ZTObject* sender);     // "HelpMainLayer"
    void emailMenuClick(ZTObject* sender);    // "MessageLayer"
    // A tapped team card: the leader picker for the leader's place, else the member picker.
    void smallCardClick(SmallCard* card) override;

    // Builds the team strip and its totals.
    void showMyCards();
    // Launches one batch of petals and arms the next.
    void waitingForYou(float dt);
    // The random source of the petals (tests set a fixed one).
    void setDraw(std::function<std::uint32_t()> draw) { draw_ = std::move(draw); }

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    ZTLayer* petalLayer() const { return petalLayer_; }
    ZTNode* mainWingSaber() const { return mainWingSaber_.get(); }

protected:
    ~MainLayer() override = default;

private:
    void makeNewsNotifier();
    void launchPetal(const Petal& petal);

    ZTLayer* petalLayer_ = nullptr;  // a child: lives as long as the screen
    // Lives on the root scene, which may take it away first.
    ZTWeak<ZTNode> mainWingSaber_;
    std::function<std::uint32_t()> draw_;
};
