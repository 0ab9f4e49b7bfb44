#pragma once
// RootLayer: the in-game scene. It holds a background, the two bars, exactly
// one running screen and the channel adapter. Screens never make each other:
// a screen asks for another by posting "LOADLAYER" with a screen name as the
// object (a ZTString); the root scene, which listens while it is on stage,
// takes the request and applies it at the end of the current event (the
// director's endOfEvent: after the batch of touches, the replies or the
// frame that asked): it takes the running screen off the stage, builds the
// named one and shows it. The poster's handler therefore runs to its end on a
// screen that is still whole; when more than one switch is asked for in one
// event, the last one asked wins. A screen taken off the stage refuses
// further children (ZTNode takeOffStage), so work that outlives it fails
// loudly instead of building on a screen nobody sees.
//
// A switch also keeps the bookkeeping other parts read: KWUC runningLayer,
// gameMode and gameSubMode for the trial and PvP lists, the top bar's info
// line, the hand-over caches (KWUC removeCache) and the release of other
// screens' art (SpriteManager). Which of these a name does is its row of the
// screen table (RootLayer.cpp), which also names the screen's factory; a row
// without a factory (a name that has no screen) shows NotBuiltLayer with its
// name.
//
// A screen's sheets and animation lists are named once, in its row: the root
// scene loads them (and the sheets every screen shares) and checks that they
// are there before the switch, so a screen's init only draws; a bottom-bar
// tab's row is also what SpriteManager keeps when the tab is shown.
//
// A fresh root scene is also the way back from whole-scene changes: set KWUC
// defaultLayer to a screen name and replace the scene with RootLayer::scene().
//
// A switch is refused, leaving the running screen and all bookkeeping as they
// were, for a name the table does not know (a programming error, logged), for
// the PvP list below level 15 (a toast), and when a sheet the screen draws
// from cannot be loaded (the alert, in place of a half-drawn screen).
//
// The bars, their info strip and the sound of a switch are screen services
// (ScreenServices), so the scene can be built and tested with or without the
// shell's bars.
//
// The layer sets itself as KWUC rootLayer when it is made and clears it when
// it goes. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTNotification;
class ZTScene;

class RootLayer : public ZTLayer {
    ZT_CLASS(RootLayer)

public:
    // The notification that switches screens; its object is the screen name.
    static constexpr const char* kLoadLayer = "LOADLAYER";
    // The toast of the PvP list below level 15.
    static constexpr const char* kPvpGateText = "大仙，斗法太过刺激，15级再来吧";
    // The list's level: a player above level 14 may enter it.
    static constexpr int kPvpGateLevel = 14;
    // Sheets every screen draws with (the bars, the background).
    static constexpr const char* kCommonSheet = "Common_Sheet.plist";
    static constexpr const char* kBarSheet = "CommonBar_Sheet.plist";
    static constexpr const char* kBackgroundFrame = "ScrollViewBG";

    // ---- The screen table
    // Builds a new screen layer (autoreleased), or null when it could not be made.
    using ScreenFactory = ZTLayer* (*)();
    enum class InfoLine { Shown, Hidden };
    // gameMode / gameSubMode of a row that leaves them as they are.
    static constexpr int kUnchanged = -1;
    // What the switch does with the art of other screens: nothing, or (the
    // bottom-bar tabs) SpriteManager keeps the shared core and this row's art
    // and drops the rest.
    enum class Release { None, OthersArt };
    // The sprite sheets and animation lists a screen draws from, by file name.
    struct ScreenArt {
        std::vector<std::string> sheets;
        std::vector<std::string> animations;
    };
    // One screen name and what switching to it does, in this order: hide the
    // info line, release other screens' art, set the modes, clear the
    // hand-over caches, build.
    struct ScreenRow {
        const char* name;
        // Null: the name has no screen (NotBuiltLayer shows the name).
        ScreenFactory build;
        InfoLine info;
        Release release;
        int gameMode;
        int gameSubMode;
        bool clearCache;
        // What the screen draws from, loaded and checked before the switch.
        ScreenArt art = {};
    };
    static const std::vector<ScreenRow>& screenTable();
    // The row of the name; null when the table has none.
    static const ScreenRow* findScreen(const std::string& name);
    // The names that have no screen, in table order.
    static std::vector<std::string> notBuiltScreens();
    // Loads the sheets every screen shares and the art, each only when it is
    // not in the caches yet; false (and a log line) when one cannot be read.
    // Tests that build a screen without the root scene call it too.
    static bool loadArt(const ScreenArt& art);
    // The art of the named row (false for a name the table does not know).
    static bool loadArtOf(const std::string& name);
    // The alert of a screen that cannot be shown (its art cannot be read, or
    // it could not be made): the alert's own text, one button, no call-back,
    // on the layer. The player stays where he is and may try again.
    static void showScreenAlert(ZTNode* layer);

    // A new scene holding one new root layer (autoreleased).
    static ZTScene* scene();
    // Builds the scene and shows the screen named by KWUC defaultLayer.
    bool init() override;

    // Observes "LOADLAYER" while on stage.
    void onEnter() override;
    void onExit() override;

    // "LOADLAYER": asks for a switch to the notification's object.
    void loadLayer(ZTNotification* notification);
    // Asks for the switch to a name given directly; it is applied at the end
    // of the current event (see the top of this file).
    void selfLoadLayer(std::string name);
    // The name asked for and not applied yet ("" when none).
    std::string pendingLayer() const { return pendingLayer_.value_or(""); }
    // Whether the switch to the name may happen (see the top of this file).
    bool checkLayer(const std::string& name);
    // Takes the running screen off the stage.
    void removeLayer();
    // The bookkeeping of the name's row and the new screen, into runLayer.
    void getLayer(const std::string& name);
    // Attaches runLayer.
    void addLayer();

    // The running screen (held by the node tree only); null before the first
    // switch, after a refused first switch, or when the screen could not be made.
    ZTLayer* runLayer() const { return runLayer_.get(); }
    float winSizeH() const { return winSizeH_; }
    float winSizeW() const { return winSizeW_; }
    float winSizeHFix() const { return winSizeHFix_; }

protected:
    ~RootLayer() override;

private:
    // The switch itself, at once (taken by value: the caller's text may be a
    // KWUC field that the switch itself resets).
    void switchLayer(std::string name);
    // Applies the switch asked for last, if any.
    void applyPendingLayer();
    // The shell's bars, between the background and the first screen.
    void addBars();
    // showScreenAlert on the root layer.
    void showAlert();

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    ZTWeak<ZTLayer> runLayer_;
    std::optional<std::string> pendingLayer_;
    bool observing_ = false;
};
