/*
 * Carries a player from the channel kit's sign-in into a running game, and out again at logout.
 * Kit notices enter through channelKitNotice; a completed sign-in asks for the member record,
 * whose strings are kept in KWUC and sent by loginToServer. The reply passes through
 * requestFinished, which turns away refusals, rejected tokens and unusable player records, then
 * loginToServerFinished writes the account row, stores the session keys and picks the next screen.
 * Alerts return through zTAClose, told apart by their call tag. load() has to come first: it sets
 * the layer, the commander and the scene name, which decides between login-scene and in-play
 * behaviour.
 */
#include "game/foundation/hock/HockMan.h"

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/hock/HockCommanders.h"
#include "game/foundation/hock/HockScreens.h"
#include "game/foundation/json/JsonPack.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "platform/log/Log.h"

using nlohmann::json;
using platform::log::gameLog;

namespace {

// Read once, when sharedHockMan() first runs; a kit installed after that does not reach the shared
// adapter, whereas setKit does.
platform::ChannelKit* defaultKit = nullptr;

// The alerts' call tags.
constexpr const char* kTagOnline = "is_online";
// zTAClose treats this tag and the next alike: both end in logout(false).
constexpr const char* kTagLogout = "logout";
constexpr const char* kTagLoginFail = "login_fail";

// The commander's call-back of kind C, or null when it does not implement it.
template <class C>
C* callback(const ZTWeak<ZTObject>& commander) {
    // A cross cast from ZTObject to an unrelated interface, so it needs the run-time type. A
    // commander that has gone gives null here too, because dynamic_cast of null is null.
    return dynamic_cast<C*>(commander.get());
}

}  // namespace

// ---- Creation

HockMan* HockMan::sharedHockMan() {
    static HockMan* shared = ztMake<HockMan>(ZT_INIT(initWithKit, defaultKit, nullptr)).detach();  // lives as long as the process
    return shared;
}

void HockMan::setDefaultKit(platform::ChannelKit* kit) { defaultKit = kit; }

bool HockMan::initWithKit(platform::ChannelKit* kit, UserMan* user) {
    if (!ZTLayer::init()) return false;
    kit_ = kit;
    userMan_ = user;
    return true;
}

// Both pointers are borrowed and used here, so both objects must still exist. client_ stays null
// until the first loginToServer; after that, cancelling keeps a late reply from reaching a
// destroyed delegate.
HockMan::~HockMan() {
    if (kit_) kit_->removeListener(this);
    if (client_) client_->cancelAllForDelegate(this);
}

// The old kit is left before the pointer changes. Off stage, listening_ becomes false and onEnter
// registers with the new kit later; on stage the registration happens at once, and listening_
// keeps onEnter from adding a second one.
void HockMan::setKit(platform::ChannelKit* kit) {
    if (kit_) kit_->removeListener(this);
    kit_ = kit;
    listening_ = kit_ && isRunning();
    if (listening_) kit_->addListener(this);
}

// Resolved at each call, so an adapter made with a null user does not touch the shared UserMan
// until a login needs it.
UserMan& HockMan::userMan() const { return userMan_ ? *userMan_ : *UserMan::sharedUserMan(); }

// ---- Attaching

void HockMan::load(ZTLayer* layer, ZTObject* commander, const std::string& sceneName, bool setUp) {
    // Leaving the old parent can drop the last reference; this one keeps the adapter alive until
    // addChild at the end takes its own.
    Ref<HockMan> keep(this);
    if (running_ || parent()) removeFromParentAndCleanup(false);
    running_ = true;
    parentLayer_ = layer;
    parentCommander_ = commander;
    onLayer_ = sceneName;

    KWUC* state = KWUC::sharedKWUC();
    state->setHockName(Settings::shared().channel);
    // With the flag down, a failure arriving late from the previous host's login shows the plain
    // network alert, which does not lead to a logout.
    isDoLogin_ = false;

    // The payment checks go to the zone's server ("" while no zone is chosen).
    const std::string& zone = state->userServerID();
    // Formed once per load: a zone chosen afterwards changes these addresses only at the next
    // load, while loginToServer reads the zone afresh.
    checkTradeUrl_ = GameHttp::serverURL(zone, "api/qrtrade");
    checkPayUrl_ = GameHttp::serverURL(zone, "api/qrckpay");
    cancelPayUrl_ = GameHttp::serverURL(zone, "api/qrcancel");
    orderID_.clear();
    orderPrice_ = 0;
    orderCount_ = 0;
    orderItemID_.clear();
    orderName_.clear();

    if (setUp) {
        if (kit_) {
            const Settings& settings = Settings::shared();
            platform::ChannelKitSettings kitSettings;
            kitSettings.appId = settings.kitAppId;
            kitSettings.appKey = settings.kitAppKey;
            kitSettings.merchantId = settings.kitMerchantId;
            kitSettings.serverId = settings.kitServerId;
            kitSettings.urlScheme = settings.urlScheme;
            kitSettings.backgroundTapsClose = false;
            kit_->configure(kitSettings);
        }
        // Paused until the adapter is on stage, so the second counts from there.
        runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(1.0f), ZTCallBlock::actionWithBlock([this] {
                                           // The commander is looked up when the second is over,
                                           // not when load() runs, so one that has gone is skipped
                                           // and one set by a later load is used.
                                           if (auto* c = callback<HockInitFinished>(parentCommander_)) {
                                               c->hockInitFinished(this);
                                           }
                                       })}));
    }
    // With a null layer the adapter stays off stage: onEnter does not run and no kit notice
    // arrives.
    if (layer) layer->addChild(this, 0);
}

void HockMan::onEnter() {
    ZTLayer::onEnter();
    if (kit_ && !listening_) {
        kit_->addListener(this);
        listening_ = true;
    }
}

void HockMan::onExit() {
    if (kit_) kit_->removeListener(this);
    listening_ = false;
    ZTLayer::onExit();
}

// ---- The kit

bool HockMan::isLogined() const { return kit_ && kit_->isLogined(); }

void HockMan::login() {
    if (kit_) kit_->showLogin();
}

void HockMan::switchAccount() {
    if (!kit_) return;
    kit_->logout();
    kit_->showLogin();
}

void HockMan::accountManage() {
    if (kit_) kit_->showAccountCentre();
}

void HockMan::userCenter() { accountManage(); }

const std::string& HockMan::uid() const { return KWUC::sharedKWUC()->hockUID(); }
const std::string& HockMan::nick() const { return KWUC::sharedKWUC()->hockNick(); }
const std::string& HockMan::session() const { return KWUC::sharedKWUC()->hockSID(); }

bool HockMan::checkLoginInput() const { return !uid().empty() && !session().empty(); }

void HockMan::buy() {
    // Only price, name and id go to the kit, so the shop must set them after load(), which clears
    // them. The count and item id are merely kept for the getters.
    if (kit_) kit_->pay(static_cast<double>(orderPrice_), orderName_, orderID_);
}

void HockMan::channelKitNotice(const platform::ChannelKitNotice& notice) {
    // The handlers call commanders and may change the scene, which can release this adapter; the
    // reference holds it until the switch is done.
    Ref<HockMan> keep(this);
    switch (notice.event) {
        case platform::ChannelKitEvent::Error:
            break;
        case platform::ChannelKitEvent::LoginResult:
        case platform::ChannelKitEvent::RegistrationResult:
            // The outcome is not taken from the notice: hockLoginResult asks the kit whether
            // somebody is signed in, so a registration that ends signed in goes on just like a
            // login.
            hockLoginResult();
            break;
        case platform::ChannelKitEvent::MemberRecord:
            hockGetUserData(notice.member);
            break;
        case platform::ChannelKitEvent::LoginGivenUp:
        case platform::ChannelKitEvent::LogoutResult:
        case platform::ChannelKitEvent::AccountCentreClosed:
            // Closing the account centre need not mean signing out, so hockLeavePlatform checks
            // the kit's state before it reports anything.
            hockLeavePlatform();
            break;
        case platform::ChannelKitEvent::PaymentResult:
        case platform::ChannelKitEvent::HideRequest:
            if (auto* shop = callback<HockCheckPay>(shopCommander_)) shop->checkPay();
            break;
        case platform::ChannelKitEvent::PaymentGivenUp:
            if (auto* shop = callback<HockCancelPay>(shopCommander_)) shop->cancelPay();
            break;
    }
}

void HockMan::hockLoginResult() {
    if (isLogined()) {
        // kit_ cannot be null here, since isLogined() is false without a kit. The record comes
        // back as a MemberRecord notice and goes on in hockGetUserData.
        kit_->requestMemberRecord();
        return;
    }
    if (auto* c = callback<HockLoginFail>(parentCommander_)) c->hockLoginFail(kLoginFailText);
    if (!onLoginScene()) showAccountLeftAlert();
}

void HockMan::hockGetUserData(const platform::ChannelMember& member) {
    KWUC* state = KWUC::sharedKWUC();
    // Stored before the call-back, so a commander can already use uid(), session() and
    // checkLoginInput(). On the login scene nothing here starts the server login; that is left to
    // the host.
    state->setHockNick(member.userName);
    state->setHockUID(member.memberId);
    state->setHockSID(member.token);
    if (auto* c = callback<HockLoginFinished>(parentCommander_)) c->hockLoginFinished(member);
    // An account switched in the kit's account centre during play logs in again.
    if (!onLoginScene()) loginToServer();
}

void HockMan::hockLeavePlatform() {
    if (isLogined()) {
        // Still signed in: a recharge may have ended behind the kit's screen.
        if (auto* shop = callback<HockCheckPay>(shopCommander_)) shop->checkPay();
        return;
    }
    if (auto* c = callback<HockLeavePlatform>(parentCommander_)) c->hockLeavePlatform(kLeftPlatformText);
    if (!onLoginScene()) showAccountLeftAlert();
}

void HockMan::showAccountLeftAlert() {
    AlertOptions options;
    options.leftAligned = true;
    // Closing the alert brings this tag to zTAClose, which logs out and opens the login scene.
    options.callTag = kTagLogout;
    FoundationUI::shared().showAlert(std::string(kAccountLeftAlert), parentLayer_.get(), this, options);
}

void HockMan::checkLogout() {
    if (!onLoginScene()) showAccountLeftAlert();
}

// ---- The game-server login

void HockMan::loginToServer() {
    Ref<HockMan> keep(this);
    // Raised before the post: when postEnvelope sends nothing, loginFailed runs within this same
    // call and reads the flag to choose its alert.
    isDoLogin_ = true;
    KWUC* state = KWUC::sharedKWUC();
    const json params = {{"nick", state->hockNick()}, {"uid", state->hockUID()},   {"sid", state->hockSID()},
                         {"s", state->userServerID()}, {"udid", state->UDID()}, {"kick", std::to_string(kick_)}};
    CryptMan* crypt = CryptMan::sharedCryptMan();
    // The overlay goes up only on the login scene, and requestFinished and loginFailed close it on
    // the same condition; the three must stay in step or it would be left up.
    const std::string envelope = onLoginScene() ? crypt->encryptWithDict(params, parentLayer_.get())
                                                : crypt->encryptWithDictNoLoading(params);
    client_ = &GameHttp::sharedClient();
    if (!GameHttp::postEnvelope(state->userServerID(), "qr/login", "login", envelope, this)) {
        gameLog.debug("qr/login: not sent, no zone chosen");
        loginFailed();
        return;
    }
    gameLog.debug("qr/login: sent (kick {})", kick_);
}

void HockMan::requestFinished(platform::HttpRequest& request) {
    Ref<HockMan> keep(this);
    // A strong reference for the whole reply, because the decryption and the alerts below are all
    // given this layer.
    Ref<ZTLayer> layer = parentLayer_.lock();
    gameLog.debug("qr/login: status {}", request.responseStatusCode());
    if (onLoginScene()) FoundationUI::shared().closeLoading(layer.get());
    if (ztJsonString(ztJsonMember(request.userInfo(), "action")) != "login") return;

    KWUC* state = KWUC::sharedKWUC();
    // The keys of the login this one replaces, before anything of the new one is stored.
    const SessionKeys previous = state->sessionKeys();
    const json payload = CryptMan::sharedCryptMan()->decryptWithDictNotCheck(request.responseString(), layer.get());
    if (!payload.is_object()) {
        // A refusal ("r" other than 1) has its message up; the player stays to try again.
        const json reply = ztParseJSON(request.responseString());
        // For example, {"r": 0} stops here, while {"r": 1} without a usable payload, or a body
        // that is no JSON object, goes on to loginFailed.
        if (reply.is_object() && reply.contains("r") && ztJsonInt(reply["r"]) != 1) {
            isDoLogin_ = false;
            return;
        }
        // Anything else that gives no payload is told as a lost connection.
        gameLog.warn("qr/login: the reply holds no payload");
        loginFailed();
        return;
    }

    // The kit is asked as well, because the player may have signed out of it while the request was
    // under way.
    if (ztJsonString(ztJsonMember(payload, "s_check")) != "1" || !isLogined()) {
        gameLog.debug("qr/login: the channel token was refused; back to the kit's login");
        login();
        return;
    }
    // Nothing of this reply has been stored yet. If the player goes on, zTAClose sends the whole
    // login again with "kick" as "1".
    if (ztJsonString(ztJsonMember(payload, "is_online")) == "1") {
        AlertOptions options;
        options.twoButtons = true;
        options.callTag = kTagOnline;
        FoundationUI::shared().showAlert(std::string(kOnlineElsewhereAlert), layer.get(), this, options);
        return;
    }
    if (ztJsonString(ztJsonMember(payload, "has_player")) == "1") {
        const json& player = ztJsonMember(payload, "player");
        // A player without an id cannot be stored: told as the player's
        // information, not the network, and back to the login scene. Any
        // figure that is no number is stored as 0 and the login goes in.
        if (!SqlMan::acceptPlayerRecord(player, "qr/login")) {
            isDoLogin_ = false;
            AlertOptions options;
            options.callTag = kTagLoginFail;
            FoundationUI::shared().showAlert(std::string(kUserRowAlert), layer.get(), this, options);
            return;
        }
        // The server time and both end times are in KWUC before the clocks restart, so whatever
        // they read there belongs to this login.
        state->setServerTime(ztJsonInt(ztJsonMember(payload, "time")));
        state->setUserBuffExpTime(ztJsonInt(ztJsonMember(player, "f_exp_end_time")));
        state->setUserBuffGoldTime(ztJsonInt(ztJsonMember(player, "f_gold_end_time")));
        HockScreens::shared().restartBuffClocks();
        state->updateBase(player);
    }
    loginToServerFinished(payload, previous);
}

void HockMan::loginToServerFinished(const json& payload, const SessionKeys& previous) {
    isDoLogin_ = false;
    KWUC* state = KWUC::sharedKWUC();
    // userLogin() takes no arguments, so the account goes into KWUC first: the channel uid stands
    // as the email, and the password comes from the settings.
    state->setUserEmail(state->hockUID());
    state->setUserPassword(Settings::shared().localPassword);
    if (!userMan().userLogin()) {
        // A full disk or a data folder that no longer takes writes is the device's fault, not the account's.
        const CipherDatabase& database = userMan().database();
        const bool full = database.lastFailureDiskFull();
        // A full disk takes precedence, so at most one of the two flags is set. With neither, the
        // text falls back to kUserRowAlert.
        const bool unwritable = !full && database.lastFailureRefusedWrite();
        if (full) gameLog.warn("qr/login: the account row cannot be written: the disk is full");
        if (unwritable) gameLog.warn("qr/login: the account row cannot be written: the data folder takes no writes");
        // This alert, with its call tag, stays up: the full-disk alert of the
        // run that a failed write queued does not come up over it.
        if (full) {
            localdata::markStorageFullTold();
        } else {
            localdata::dropQueuedStorageFull();
        }
        const char* text = full ? kStorageFullAlert : unwritable ? kLocalDataAlert : kUserRowAlert;
        AlertOptions options;
        options.callTag = kTagLoginFail;
        FoundationUI::shared().showAlert(std::string(text), parentLayer_.get(), this, options);
        return;
    }
    // Reached only once the account row is written. From here KWUC holds the new login's keys,
    // which is why the old ones had to be copied in requestFinished.
    state->setUserSessionID(ztJsonString(ztJsonMember(payload, "u")));
    state->setLoginTime(ztJsonString(ztJsonMember(payload, "t")));
    state->setMd5Key(ztJsonString(ztJsonMember(payload, "k")));
    state->setShowNotice(ztJsonInt(ztJsonMember(payload, "f_notice")));

    // Called before any screen changes, since showing the next scene may take the commander away.
    if (auto* c = callback<HockLoginToServerFinished>(parentCommander_)) c->hockLoginToServerFinished(payload);

    HockScreens& screens = HockScreens::shared();
    if (!onLoginScene()) {
        // A new login during play: the login it replaces is closed with its own keys.
        state->setLogout(previous);
        state->flushCache();
        screens.closeBars();
    }

    // The checks run in order of precedence: a new player, then a stored battle, then the daily
    // draw. A player with an unfinished battle therefore resumes it even when the draw is still
    // due.
    if (ztJsonString(ztJsonMember(payload, "has_player")) == "0") {
        gameLog.debug("qr/login: a new player");
        screens.showCampChoice();
        return;
    }
    state->setFightFinished(userMan().getFightFinished());
    if (state->fightFinished() == 0) {
        gameLog.debug("qr/login: a stored battle resumes");
        keepOnFight();
        return;
    }
    if (ztJsonInt(ztJsonMember(payload, "f_login_lottery")) != 0) {
        screens.showRootScene();
    } else {
        screens.showDailyDraw();
    }
}

void HockMan::keepOnFight() {
    // The one-second sequence started by load() may still be pending; stopping it keeps
    // hockInitFinished from firing during the resumed battle.
    stopAllActions();
    KWUC* state = KWUC::sharedKWUC();
    UserMan& user = userMan();
    const json fight = user.getFightLog();
    // showFight receives just a flag, so the stage, mode, team and background are put in KWUC
    // before the screens are called.
    state->setGameStage(ztJsonInt(ztJsonMember(fight, "f_stage")));
    state->setGameSubStage(ztJsonInt(ztJsonMember(fight, "f_sub_stage")));
    state->setGameMode(ztJsonInt(ztJsonMember(fight, "f_mode")));
    state->setGameSubMode(ztJsonInt(ztJsonMember(fight, "f_sub_mode")));
    state->setTeamString(ztJsonString(ztJsonMember(fight, "f_team_str")));
    state->setFightBG(ztJsonString(ztJsonMember(fight, "f_bg")));
    state->setTeamArr(user.getFightTeam());

    HockScreens& screens = HockScreens::shared();
    screens.prepareFightResume(parentLayer_.get());
    const int mode = state->gameMode();
    // Modes 0 and 4 pass false; every other value, such as 1, passes true.
    screens.showFight(mode != 0 && mode != 4);
}

void HockMan::loginFailed() {
    if (onLoginScene()) FoundationUI::shared().closeLoading(parentLayer_.get());
    // A login under way gets the alert tagged kTagLoginFail with this adapter as commander, so
    // closing it logs out. Otherwise the alert has no commander and closing it changes nothing
    // here.
    if (isDoLogin_) {
        isDoLogin_ = false;
        AlertOptions options;
        options.callTag = kTagLoginFail;
        FoundationUI::shared().showAlert(std::string(kLoginNetworkAlert), parentLayer_.get(), this, options);
    } else {
        FoundationUI::shared().showAlert(std::string(kNetworkAlert), parentLayer_.get(), nullptr);
    }
}

void HockMan::requestFailed(platform::HttpRequest& request) {
    Ref<HockMan> keep(this);
    gameLog.debug("qr/login: failed ({})", request.error());
    loginFailed();
}

// ---- Logout and the alerts

void HockMan::logout(bool rewriteAccount) {
    Ref<HockMan> keep(this);
    KWUC* state = KWUC::sharedKWUC();
    if (rewriteAccount) {
        state->setUserEmail(state->hockUID());
        state->setUserPassword(Settings::shared().localPassword);
        userMan().userLogin();
    }
    // The logout goes first, while KWUC still holds the session that it ends.
    state->setLogout();
    state->flushCache();
    FoundationUI::shared().showLoginScene();
}

void HockMan::zTAClose(ZTAlert* /*alert*/) {
    Ref<HockMan> keep(this);
    // Copied before anything else, because the calls below can put up another alert with a tag of
    // its own.
    const std::string tag = FoundationUI::shared().alertCallTag();
    if (tag == kTagOnline) {
        kick_ = 1;
        loginToServer();
    } else if (tag == kTagLogout || tag == kTagLoginFail) {
        // The account row is left alone: after kTagLoginFail, writing it may be the very step that
        // failed.
        logout(false);
        isDoLogin_ = false;
    }
}
