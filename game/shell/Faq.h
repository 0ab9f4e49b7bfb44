#pragma once
// Faq: the small animated strategy icon that an event page puts in a corner,
// and the pop-up it opens: a panel titled "攻略" with a text that explains the
// event, read from the game database's strategy table (t_faq) by the number
// the page chooses (1 fishing, 2 goddess worship, 3 soul calling, 4 rebirth),
// in the shared list scroller (vertical only, no bar, no arrows, no rubber
// band). A "\n" written in the text (backslash and n) is a line break; the
// content is 500 points high, and text below that is cut off.
//
// Each page makes its own icon (loadFaq) and adds it to its own layer; the
// icon's z order is 21. The pop-up goes onto the root scene's layer (KWUC
// rootLayer) at the screen centre, z order 21, and pops in (0.01 to 1.1 to
// 1.0 in 0.4 s). A tap on the icon opens it, another tap on the icon or its
// close button closes it, and the icon leaving the stage closes it too.
//
// Touches: the icon takes every touch one by one at priority -129 without
// swallowing (it needs the end of a touch that came down on it, wherever the
// finger has moved); the close button's menu has the same priority.
//
// Who outlives whom: the pop-up belongs to the icon (closed when the icon
// leaves the stage); the close button holds the icon weakly. The root layer
// must outlive an open pop-up or clear KWUC rootLayer when it goes.
//
// Main thread only.

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

class ZTLabelTTF;
class ZTLayer;
class ZTMenuItemImage;
class ZTSprite;

class Faq : public ZTNode, public ZTTouchOneByOneDelegate {
    ZT_CLASS(Faq)

public:
    static constexpr int kZOrder = 21;
    static constexpr int kTouchPriority = -129;
    // The height of the scrolling text's content, in points.
    static constexpr float kContentHeight = 500;

    // A new icon for the strategy number, autoreleased; the layer and the
    // commander are not used (the caller adds the icon to its own layer).
    static Faq* loadFaq(int introId, ZTLayer* layer, ZTObject* commander);
    bool initFaq(int introId, ZTLayer* layer, ZTObject* commander);

    // Opens the pop-up, or closes it when it is open. Nothing opens without
    // a root layer.
    void showIntro();
    // The close button: closes the pop-up when it is open.
    void close(ZTObject* sender);
    // While running: the pop-up closes, the icon and its children go, with cleanup.
    void closeFaq();

    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }
    bool introRunning() const { return introRunning_; }
    void setIntroRunning(bool running) { introRunning_ = running; }
    int introID() const { return introID_; }
    bool isDown() const { return isDown_; }
    ZTSprite* faqSprite() const { return faqSprite_.get(); }
    // The pop-up while it is open, its text and its close button.
    ZTLayer* introLayer() const { return introLayer_.get(); }
    ZTLabelTTF* introLabel() const { return introLabel_.get(); }
    ZTMenuItemImage* closeItem() const { return closeItem_.get(); }

    // The text of a t_faq "f_intro" as shown: each backslash-n a line break.
    static std::string introText(const std::string& stored);

    void onEnter() override;
    void onExit() override;
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~Faq() override = default;

private:
    void openIntro();
    void closeIntro();

    Ref<ZTSprite> faqSprite_;
    Ref<ZTLayer> introLayer_;
    Ref<ZTLabelTTF> introLabel_;
    Ref<ZTMenuItemImage> closeItem_;
    int introID_ = 0;
    bool isDown_ = false;
    bool running_ = false;
    bool introRunning_ = false;
    bool registered_ = false;
};
