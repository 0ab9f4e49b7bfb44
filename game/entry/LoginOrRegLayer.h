#pragma once
// LoginOrRegLayer: the login scene. It is what the first scene fades into
// and what every logout and every expired login returns to. It shows the
// title art, runs the start-up calls (StartupCalls: versions, database
// downloads under the progress dialog, the zone list), then the login panel:
// the account line (tap it to sign in or switch account in the channel kit),
// the zone line (tap it to open the zone list) and the enter button, which
// sends the game-server login through HockMan. HockMan then replaces this
// scene with the one its reply routes to.
//
// The first entry of a run (KWUC initGame 0) sets the channel kit up and asks
// the versions 1.0 s after HockMan is on stage; a later entry asks only for
// the zone list, in onEnter.
//
// Labels, buttons and panels are children; the pointers to them are not
// owners. Main thread only.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/entry/SelectServerItem.h"
#include "game/entry/StartupCalls.h"
#include "game/foundation/hock/HockCommanders.h"

class LoadProgress;
class ZTLabelTTF;
class ZTMenuItemSprite;
class ZTScene;
class VKScrollView;

class LoginOrRegLayer : public ZTLayer,
                        public StartupCallsView,
                        public SelectServerCommander,
                        public HockInitFinished,
                        public HockLoginFinished,
                        public HockLoginFail,
                        public HockLeavePlatform,
                        public HockLoginToServerFinished {
    ZT_CLASS(LoginOrRegLayer)

public:
    // The texts of the application's string table that the scene shows.
    static constexpr const char* kLoginOrRegister = "点击登录";
    static constexpr const char* kPleaseLogin = "请先登录游戏帐号";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kSwitchAccount = "切换帐号";
    static constexpr const char* kPickZone = "点击选区";
    // The scene's tag of the version mismatch label.
    static constexpr int kOldClientTag = 4001;

    // A new scene holding a new login layer.
    static ZTScene* scene();
    bool init() override;

    void onEnter() override;

    // The two panels.
    void loginUI();
    void serverListUI(const nlohmann::json& zones);

    // The four buttons.
    void loginOrReg(ZTObject* sender);
    void selectServer(ZTObject* sender);
    void exitSelectServer(ZTObject* sender);
    void enterGame(ZTObject* sender);

    // ---- SelectServerCommander
    void selectedServer(const std::string& serverIP, const std::string& serverName) override;

    // ---- StartupCallsView
    void startupOldClient() override;
    void startupShowProgress() override;
    void startupDownloadStarted(const std::string& label) override;
    void startupProgress(double fraction) override;
    void startupCloseProgress() override;
    void startupZones(const nlohmann::json& zones) override;
    void startupDownloadFailed(const std::string& label, const std::string& reason) override;

    // ---- HockMan's call-backs
    void hockInitFinished(HockMan* hock) override;
    void hockLoginFinished(const platform::ChannelMember& member) override;
    void hockLoginFail(const std::string& text) override;
    void hockLeavePlatform(const std::string& text) override;
    void hockLoginToServerFinished(const nlohmann::json& payload) override;

    // ---- What the scene holds
    const std::string& clientVersion() const { return clientVersion_; }
    StartupCalls* startupCalls() const { return queue_.get(); }
    LoadProgress* downloadAlertSprite() const { return downloadAlertSprite_.get(); }
    ZTLayer* loginUILayer() const { return loginUILayer_; }
    ZTLayer* serverUILayer() const { return serverUILayer_; }
    ZTLabelTTF* loginText() const { return loginText_; }
    ZTLabelTTF* serverText() const { return serverText_; }
    ZTMenuItemSprite* enterGameMenuItem() const { return enterGameMenuItem_; }
    ZTMenuItemSprite* loginOrRegMenuItem() const { return loginOrRegItem_; }
    ZTMenuItemSprite* selectServerMenuItem() const { return selectServerItem_; }
    ZTMenuItemSprite* closeServerMenuItem() const { return closeServerItem_; }
    VKScrollView* selectServerView() const { return selectServerView_; }
    const std::string& serverID() const { return serverID_; }

protected:
    ~LoginOrRegLayer() override;

private:
    void chooseZone(const std::string& serverIP, const std::string& serverName);

    std::string clientVersion_;
    Ref<StartupCalls> queue_;
    Ref<LoadProgress> downloadAlertSprite_;
    ZTLayer* loginUILayer_ = nullptr;              // children of this layer
    ZTLayer* serverUILayer_ = nullptr;
    ZTLabelTTF* loginText_ = nullptr;              // children of the login panel
    ZTLabelTTF* serverText_ = nullptr;
    ZTMenuItemSprite* enterGameMenuItem_ = nullptr;
    ZTMenuItemSprite* loginOrRegItem_ = nullptr;
    ZTMenuItemSprite* selectServerItem_ = nullptr;
    ZTMenuItemSprite* closeServerItem_ = nullptr;  // a child of the zone panel
    VKScrollView* selectServerView_ = nullptr;     // a child of the zone panel
    std::string serverID_;
};

// Closes nothing more (the bars are not built yet) and replaces the running
// scene, without a transition, by a new login scene: the way back after a
// logout or an expired login.
void showFreshLoginScene();
