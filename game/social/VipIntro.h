#pragma once
// VipIntro: the VIP privilege list over the screen, one card per VIP level
// (1 to 12) in a scroll view, the player's own level (KWUC userVip) drawn in
// the "On" frames with four golden corners and brought into view, the others
// in the "Off" frames. Each card lists the level's privileges of the game
// database (t_vip by "f_order"), an arrow before each, the text at size 11
// up to 16 characters and 9 when longer. It pops up (scale 0.01 to 1.1 to
// 1.0 in 0.4 s) over a dimmed screen and shows its content once open.
//
// One shared instance, made on first use and never destroyed, shown on one
// layer at a time. It takes every touch at kTouchPriority and swallows it; a
// touch that begins outside the panel closes it, and so does its close
// button (at kButtonPriority, with the scroll view, asked first). Its page
// view "VipIntro" runs while it is up; leaving the stage closes it.
//
// Main thread only.

#include <string>

#include "engine/core/base/Ref.h"
#include "game/shell/SharedPopUp.h"

class VKScrollView;
class ZTSprite;

class VipIntro : public SharedPopUp {
    ZT_CLASS(VipIntro)

public:
    static constexpr int kTouchPriority = -153;
    static constexpr int kButtonPriority = -154;
    static constexpr int kZOrder = 30;
    static constexpr int kLevels = 12;
    // The size of a privilege text of the count of characters.
    static float introSize(const std::string& intro);
    // The list's content offset that brings the level into view.
    static CGPoint offsetOf(int vip);

    static VipIntro* sharedVipIntro();
    bool init() override;

    // Opens the list on the layer (taken off the layer it was on first).
    void show(ZTLayer* layer);
    void close(ZTObject* sender);
    using SharedPopUp::close;

    void vipIntroList();
    // The card of the level, anchored at its top centre.
    ZTLayer* makeVipIntro(int level);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    bool initChildren() const { return initChildren_; }
    ZTSprite* blackBg() const { return blackBg_.get(); }
    ZTSprite* tipBG() const { return tipBG_.get(); }
    ZTLayer* infoLayer() const { return infoLayer_.get(); }
    VKScrollView* myScrollView() const { return myScrollView_.get(); }

protected:
    ~VipIntro() override = default;
    void clearOpening() override;

private:
    void makeChildren();

    bool initChildren_ = false;
    Ref<ZTSprite> blackBg_;
    Ref<ZTSprite> tipBG_;
    Ref<ZTLayer> infoLayer_;
    Ref<VKScrollView> myScrollView_;
};
