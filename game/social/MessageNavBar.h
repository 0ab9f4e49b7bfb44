#pragma once
// MessageNavBar: the tab bar over the mailbox: four tabs (all letters, system,
// battle, friends), each switching to the mailbox of its kind ("LOADLAYER";
// the tab of the kind shown builds it anew), and the figures strip with the
// letter count and the page figures of the list below (setNavInfo).
//
// Touches: the bar registers one by one at kTouchPriority and swallows what
// it claims: a touch that begins on the tab background or the figures strip,
// so the rows scrolling under them never get it. The tab menus, registered
// after the bar at the same priority, are asked first.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/ScreenKit.h"

class ZTMenuItemImage;
class ZTSprite;

class MessageNavBar : public ZTLayer {
    ZT_CLASS(MessageNavBar)

public:
    enum Kind : int { kAll = 0, kSystem = 1, kFight = 2, kFriend = 3 };
    static constexpr int kTouchPriority = -130;
    // The screen name each tab posts.
    static constexpr const char* kScreenNames[4] = {"MessageLayer", "MessageLayerWithSys", "MessageLayerWithFight",
                                                    "MessageLayerWithFriend"};

    // A new bar of the kind for the screen (autoreleased); the screen adds it.
    static MessageNavBar* loadWithType(int type, ZTLayer* commander);
    bool initWithType(int type, ZTLayer* commander);

    // The list, mail and figures-strip sheets, each read only when its check frame is missing.
    static void loadSheets();

    void allMenuClick(ZTObject* sender);
    void sysMenuItem(ZTObject* sender);
    void fightMenuClick(ZTObject* sender);
    void friendMenuClick(ZTObject* sender);

    // {"total", "page", "pages"} as text: "信件: total" and "页码: page/pages".
    void setNavInfo(const nlohmann::json& info);
    void setParentCommander(ZTLayer* commander) { parentCommander_ = commander; }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int sceneType() const { return sceneType_; }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTSprite* toolsBG() const { return toolsBG_.get(); }
    ZTLabelTTF* bagLabel() const { return bagLabel_.label; }
    ZTLabelTTF* pageLabel() const { return pageLabel_.label; }
    ZTMenuItemImage* tab(int kind) const { return kind >= 0 && kind < 4 ? tabs_[kind] : nullptr; }

protected:
    ~MessageNavBar() override = default;

private:
    void post(int kind);

    int sceneType_ = kAll;
    ZTWeak<ZTLayer> parentCommander_;
    Ref<ZTSprite> navBG_;
    Ref<ZTSprite> toolsBG_;
    ZTMenuItemImage* tabs_[4] = {};
    ui::StrokedLabel bagLabel_;
    ui::StrokedLabel pageLabel_;
};
