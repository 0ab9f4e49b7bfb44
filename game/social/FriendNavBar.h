#pragma once
// FriendNavBar: the tab bar over the three friends' screens: the friend list
// (kind 0), the enemy list (kind 1) and the requests with the search by
// player id (kind 2). Its tabs switch between the screens ("LOADLAYER";
// the tab of the screen shown rebuilds it), its figures strip shows the count
// and page figures of the screen below (setNavInfo), and on the add screen it
// holds the search field and button, which hand the typed id to the screen.
//
// Touches: the bar registers one by one at kTouchPriority and swallows. It
// claims a touch that begins on the tab background or the figures strip, so
// the rows scrolling under them never get it; a touch on the search field's
// background marks the field clicked and is left to the field, which opens
// its editor. The tab and search menus, registered after the bar at the same
// priority, are asked first.
//
// The friend-request notifier (KWUC wingSaberFriendRe) waits over the add tab;
// it is placed once per bar, and a touch on it clears the flag.
//
// Who outlives whom: the commander (the screen) is the bar's parent and is
// held weakly; a search after it went does nothing.
//
// Main thread only.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTLabelTTF;
class ZTMenuItemImage;
class ZTRenderTexture;
class ZTSprite;
class ZTTextInput;

// A screen that takes the id typed in the add bar's search field.
class FriendSearcher {
public:
    virtual ~FriendSearcher() = default;
    virtual void searcher(const std::string& text) = 0;
};

class FriendNavBar : public ZTLayer {
    ZT_CLASS(FriendNavBar)

public:
    enum Kind : int { kFriends = 0, kEnemies = 1, kAdd = 2 };
    static constexpr int kTouchPriority = -130;
    static constexpr const char* kCountFont = "FZPangWa-M18S";

    // A new bar of the kind for the screen (autoreleased); the screen adds it.
    static FriendNavBar* loadWithType(int type, ZTLayer* commander);
    bool initWithType(int type, ZTLayer* commander);

    // The list and friend sheets, each read only when its check frame is missing.
    static void loadSheets();

    // The tabs: "LOADLAYER" with "FriendLayer", "EnemyLayer", "FriendAddLayer".
    void myFriendMenuClick(ZTObject* sender);
    void enemyMenuClick(ZTObject* sender);
    void addMenuClick(ZTObject* sender);

    // The figures of a list reply ({"page", "pages", "total"} or, on the add
    // bar, {"f_url"}), shown as the kind shows them.
    void setNavInfo(const nlohmann::json& info);
    void friendNav(const nlohmann::json& info);
    void enemyNav(const nlohmann::json& info);
    void addFriendNav(const nlohmann::json& info);

    // The search button: the field's text to the commander, when it searches.
    void searcher(ZTObject* sender);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void onEnter() override;

    int curLayer() const { return curLayer_; }
    bool wingSaberFriendReLoaded() const { return wingSaberFriendReLoaded_; }
    ZTSprite* navBG() const { return navBG_.get(); }
    ZTSprite* toolsBG() const { return toolsBG_.get(); }
    ZTLabelTTF* bagLabel() const { return bagLabel_; }
    ZTLabelTTF* pageLabel() const { return pageLabel_; }
    ZTTextInput* idInput() const { return idInput_.get(); }
    ZTSprite* friendSearchInput() const { return friendSearchInput_.get(); }
    ZTMenuItemImage* tab(int kind) const { return kind >= 0 && kind < 3 ? tabs_[kind].get() : nullptr; }

protected:
    ~FriendNavBar() override = default;

private:
    // A label of the figures strip over its one-point outline.
    ZTLabelTTF* addFigure(ZTRenderTexture*& stroke, CGPoint position);
    // New text, and the outline drawn again under it.
    void setFigure(ZTLabelTTF* label, ZTRenderTexture*& stroke, const std::string& text);
    void makeSearch();
    void placeWingSaber();

    int curLayer_ = kFriends;
    ZTWeak<ZTLayer> parentCommander_;
    bool wingSaberFriendReLoaded_ = false;
    float winSizeHFix_ = 0;
    float winSizeHUp_ = 0;
    Ref<ZTSprite> navBG_;
    Ref<ZTSprite> toolsBG_;
    Ref<ZTMenuItemImage> tabs_[3];
    ZTLabelTTF* bagLabel_ = nullptr;
    ZTLabelTTF* pageLabel_ = nullptr;
    ZTRenderTexture* bagLabelStroke_ = nullptr;
    ZTRenderTexture* pageLabelStroke_ = nullptr;
    Ref<ZTSprite> friendSearchInput_;
    Ref<ZTTextInput> idInput_;
};
