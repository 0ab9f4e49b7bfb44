#pragma once
// Camp choice: the first screen of character creation, shown when the login
// finds no player on the account. The player marks one of the two camps (a
// touch that starts on its button), sees the camp's introduction panel with
// the figures "player/camp" sends for it, confirms on the panel that then
// replaces the hint, and goes on to role choice through a 0.8 s white fade.
// The choice lives only in KWUC userCamp (2: camp S, 1: camp Z); nothing is
// sent to the server here.
//
// Every node belongs to the layer's tree; the pointers below are its children
// (or grandchildren) and live as long as the layer. The introduction panels
// exist only once the reply has arrived.

#include <nlohmann/json.hpp>

#include "engine/core/nodes/ZTLayer.h"

class ZTScene;
class ZTSprite;

class RegSelCampLayer : public ZTLayer {
    ZT_CLASS(RegSelCampLayer)

public:
    // A new scene holding one new camp-choice layer (autoreleased).
    static ZTScene* scene();

    bool init() override;
    void makeTellMeLayer();
    void makeConfirmLayer();
    // The introduction panel of a camp from its reply dictionary.
    void showIntroSLayer(const nlohmann::json& camp);
    void showIntroZLayer(const nlohmann::json& camp);
    // Sends "player/camp".
    void loadPage();
    void requestFinished(const nlohmann::json& payload);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

    // What the screen shows, for its tests.
    ZTSprite* regSelCampS() const { return regSelCampS_; }
    ZTSprite* regSelCampZ() const { return regSelCampZ_; }
    ZTLayer* tellMeLayer() const { return tellMeLayer_; }
    ZTLayer* confirmLayer() const { return confirmLayer_; }
    ZTSprite* confirmMask() const { return confirmMask_; }
    ZTLayer* introSLayer() const { return introSLayer_; }
    ZTLayer* introZLayer() const { return introZLayer_; }
    bool selCampS() const { return selCampS_; }
    bool selCampZ() const { return selCampZ_; }
    bool isConfirm() const { return isConfirm_; }

protected:
    ~RegSelCampLayer() override = default;

private:
    enum class Camp { S, Z };
    // Builds one camp's panel off screen.
    ZTLayer* makeIntroLayer(Camp camp, const nlohmann::json& figures);
    // Marks the camp: button frames, flags, panels and KWUC userCamp.
    void markCamp(Camp camp);
    // Hides the panels, slides the buttons apart, and fades to role choice.
    void startHandOver();

    ZTSprite* regSelCampS_ = nullptr;
    ZTSprite* regSelCampZ_ = nullptr;
    ZTLayer* tellMeLayer_ = nullptr;
    ZTLayer* confirmLayer_ = nullptr;
    ZTSprite* confirmMask_ = nullptr;
    ZTLayer* introSLayer_ = nullptr;
    ZTLayer* introZLayer_ = nullptr;
    bool selCampS_ = false;
    bool selCampZ_ = false;
    bool isConfirm_ = false;
};
