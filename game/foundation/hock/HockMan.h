#pragma once
// HockMan: the only part of the game that talks to the channel operator's
// account kit. It configures the kit, listens to its notices while it is on
// stage, keeps the channel account in KWUC, logs in to the game server of the
// chosen zone ("qr/login") and routes the player from the reply (camp choice,
// a stored battle resumed, the daily draw or the root scene), logs out, and
// passes payment results to the shop's recharge screen.
//
// It is an invisible layer that a scene attaches to itself with load(): the
// login scene at creation (configuring the kit on the first entry of a run),
// and the in-game root scene, so that channel events reach the game during
// play. Where it shows an alert it goes through FoundationUI; where it hands
// the player over, through HockScreens.
//
// Who outlives whom: the kit must outlive the adapter (the shared adapter
// lives for the process: the application ends the director, which takes it off
// stage, before the kit goes). The layer and the commander are held weakly;
// the shop commander too, so a screen that went away is never called.
//
// Main thread only: kit notices, request completions and alert call-backs all
// arrive there.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "platform/http/HttpClient.h"
#include "platform/kit/ChannelKit.h"

class UserMan;

class HockMan : public ZTLayer,
               public ZTAlertCommander,
               public platform::ChannelKitListener,
               public platform::HttpRequestDelegate {
    ZT_CLASS(HockMan)

public:
    // The scene names of the two hosts.
    static constexpr const char* kLoginScene = "LoginOrRegLayer";
    static constexpr const char* kRootScene = "RootLayer";
    // The alert texts.
    static constexpr const char* kLoginFailText = "登录失败，请稍后重试";
    static constexpr const char* kLeftPlatformText = "帐号已从平台退出";
    static constexpr const char* kAccountLeftAlert = "目前帐号已从平台退出，系统将返回登录界面！";
    static constexpr const char* kOnlineElsewhereAlert =
        "警告：你的帐号已经在其他设备登录，如果不是你本人登录请及时更改密码，以防帐号被盗。确定要继续登录吗？";
    static constexpr const char* kUserRowAlert = "用户信息错误，系统将返回登录界面，请稍后重试:(";
    // The account row could not be written because the data folder takes no
    // writes (read-only): the text start-up shows for local data it cannot use.
    static constexpr const char* kLocalDataAlert = localdata::kFaultText;
    // The account row could not be written because the disk is full.
    static constexpr const char* kStorageFullAlert = localdata::kStorageFullText;
    static constexpr const char* kLoginNetworkAlert = "网络错误，系统将返回登录界面，请稍后重试:(";
    static constexpr const char* kNetworkAlert = "网络错误，请稍后重试";

    // The one instance, made on first use with the installed kit (setDefaultKit)
    // and the shared UserMan; never destroyed.
    static HockMan* sharedHockMan();
    // The kit that sharedHockMan() talks to (not owned; see the top of this
    // file). Without one the adapter sees nobody signed in and opens nothing.
    static void setDefaultKit(platform::ChannelKit* kit);
    // The kit this adapter talks to, and another one in its place (the
    // adapter listens to the new one from now on if it is on stage); for
    // tests that drive the shared adapter with a kit of their own.
    platform::ChannelKit* kit() const { return kit_; }
    void setKit(platform::ChannelKit* kit);

    // An adapter on the kit (may be null) and the user database (null: the
    // shared UserMan); tests make their own.
    bool initWithKit(platform::ChannelKit* kit, UserMan* userMan);
    bool init() override { return initWithKit(nullptr, nullptr); }

    // Attaches the adapter to the layer (leaving a previous one without
    // cleanup): remembers the commander and the scene name, sets KWUC
    // hockName to the channel code, forms the three payment addresses of the
    // current zone and clears the order. With setUp the kit is configured and,
    // 1.0 s after the adapter is on stage, the commander's hockInitFinished is
    // called.
    void load(ZTLayer* layer, ZTObject* commander, const std::string& sceneName, bool setUp);

    bool isLogined() const;
    void login();
    void switchAccount();
    void accountManage();
    void userCenter();
    const std::string& uid() const;
    const std::string& nick() const;
    const std::string& session() const;
    // Whether KWUC hockUID and hockSID are both non-empty.
    bool checkLoginInput() const;
    // Sends "qr/login" (nick, uid, sid, s, udid, kick) to the zone's game
    // server; on the login scene with the wait overlay. A zone that is no host
    // name fails as a transport failure does, and so does a reply that gives
    // no payload; a refusal ("r" not 1) shows the server's message and leaves
    // the player where they are. A player ("has_player" 1) without an id shows
    // kUserRowAlert and stores nothing; one whose figures are no number is
    // stored with them as 0 (SqlMan::acceptPlayerRecord). An account row that
    // the user database does not store shows kUserRowAlert, kStorageFullAlert
    // when the disk had no room for it, or kLocalDataAlert when the data folder
    // takes no writes; each leads to a new login scene, and no alert that a
    // failed write queued for the end of the event comes up over it
    // (localdata::markStorageFullTold, dropQueuedStorageFull).
    void loginToServer();
    // Logs out of the game: with rewriteAccount the account row is written
    // again from the channel fields; then "user/logout", KWUC flushCache, and
    // the bars closed and a new login scene (FoundationUI showLoginScene).
    void logout(bool rewriteAccount);
    // Off the login scene: the account-left alert.
    void checkLogout();
    // Starts the kit's payment of the current order.
    void buy();
    // The shop's recharge screen (held weakly): receives checkPay and cancelPay.
    void setShopCommander(ZTObject* commander) { shopCommander_ = commander; }
    void userFeedBack() {}
    void inviteFriend(const std::string& /*text*/) {}

    // ---- Fields
    ZTLayer* parentLayer() const { return parentLayer_.get(); }
    ZTObject* parentCommander() const { return parentCommander_.get(); }
    ZTObject* shopCommander() const { return shopCommander_.get(); }
    const std::string& onLayer() const { return onLayer_; }
    int kick() const { return kick_; }
    bool isDoLogin() const { return isDoLogin_; }
    bool running() const { return running_; }
    const std::string& checkTradeUrl() const { return checkTradeUrl_; }
    const std::string& checkPayUrl() const { return checkPayUrl_; }
    const std::string& cancelPayUrl() const { return cancelPayUrl_; }
    const std::string& orderID() const { return orderID_; }
    void setOrderID(std::string value) { orderID_ = std::move(value); }
    int orderPrice() const { return orderPrice_; }
    void setOrderPrice(int value) { orderPrice_ = value; }
    int orderCount() const { return orderCount_; }
    void setOrderCount(int value) { orderCount_ = value; }
    const std::string& orderItemID() const { return orderItemID_; }
    void setOrderItemID(std::string value) { orderItemID_ = std::move(value); }
    const std::string& orderName() const { return orderName_; }
    void setOrderName(std::string value) { orderName_ = std::move(value); }

    // ---- Call-backs
    void onEnter() override;
    void onExit() override;
    void zTAClose(ZTAlert* alert) override;
    void channelKitNotice(const platform::ChannelKitNotice& notice) override;
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

protected:
    ~HockMan() override;

private:
    bool onLoginScene() const { return onLayer_ == kLoginScene; }
    UserMan& userMan() const;
    void hockLoginResult();
    void hockGetUserData(const platform::ChannelMember& member);
    void hockLeavePlatform();
    void showAccountLeftAlert();
    void loginFailed();
    // The reply of "qr/login" once it is read; `previous` are the keys of the
    // login it replaces.
    void loginToServerFinished(const nlohmann::json& payload, const SessionKeys& previous);
    void keepOnFight();

    platform::ChannelKit* kit_ = nullptr;
    Ref<UserMan> userMan_;
    ZTWeak<ZTLayer> parentLayer_;
    ZTWeak<ZTObject> parentCommander_;
    ZTWeak<ZTObject> shopCommander_;
    std::string onLayer_;
    int kick_ = 0;
    bool isDoLogin_ = false;
    bool running_ = false;
    bool listening_ = false;
    std::string checkTradeUrl_, checkPayUrl_, cancelPayUrl_;
    std::string orderID_;
    int orderPrice_ = 0;
    int orderCount_ = 0;
    std::string orderItemID_;
    std::string orderName_;
    // The client of the last login, whose requests are cancelled when this
    // adapter goes (it must outlive the adapter).
    platform::HttpClient* client_ = nullptr;
};
