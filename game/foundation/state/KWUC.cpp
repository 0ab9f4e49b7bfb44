/*
 * Keeps the login, screen and fight state of the running game in one shared object and moves it
 * between the account store, the game server and the waiting nodes. The store has to be installed
 * before the shared object is first asked for, because creation reads the account row once. A
 * login reply reaches the store through updateBase, and flushCache takes the play state back to
 * its start values. Closing calls encrypt the login keys and post them with this object as
 * delegate, while the notification center brings finished downloads to downloadComplete.
 */
#include "game/foundation/state/KWUC.h"

#include <algorithm>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/base/ZTText.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/Settings.h"

namespace {

KWUCStore* defaultStore = nullptr;

}  // namespace

DownloadEntry* DownloadEntry::entry(ZTObject* obj, std::string str, std::string md5) {
    DownloadEntry* e = ztCreate<DownloadEntry>(ZT_INIT(init));
    e->obj = obj;
    e->str = std::move(str);
    e->md5 = std::move(md5);
    return e;
}

KWUC* KWUC::sharedKWUC() {
    // The static is filled on the first call only, so a store installed later is not picked up
    // here. detach() gives up the owning reference, which leaves no owner to release the object at
    // exit.
    static KWUC* shared = ztMake<KWUC>(ZT_INIT(initWithStore, defaultStore)).detach();  // lives as long as the process
    return shared;
}

void KWUC::setDefaultStore(KWUCStore* store) { defaultStore = store; }

bool KWUC::initWithStore(KWUCStore* store) {
    store_ = store;
    // Every field already holds its start value; the account row fills the rest.
    const nlohmann::json row = store_ ? store_->checkUser() : nlohmann::json();
    userEmail_ = ztJsonString(ztJsonMember(row, "f_email"));
    userPassword_ = ztJsonString(ztJsonMember(row, "f_password"));
    userSessionID_ = ztJsonString(ztJsonMember(row, "f_u"));
    loginTime_ = ztJsonString(ztJsonMember(row, "f_t"));
    userServerID_ = ztJsonString(ztJsonMember(row, "f_s"));
    lastServerID_ = ztJsonString(ztJsonMember(row, "f_last_sip"));
    closeMusic_ = ztJsonInt(ztJsonMember(row, "f_music"));
    closeSound_ = ztJsonInt(ztJsonMember(row, "f_sound"));
    closeScreen_ = ztJsonInt(ztJsonMember(row, "f_screen"));
    hockName_.clear();
    hockNick_ = ztJsonString(ztJsonMember(row, "f_hock_nick"));
    hockUID_ = ztJsonString(ztJsonMember(row, "f_hock_uid"));
    hockSID_ = ztJsonString(ztJsonMember(row, "f_hock_session"));

    ZTNotificationCenter::defaultCenter().addObserver(this, ZT_SELECTOR(KWUC, downloadComplete), "DOWNLOADCOMPLETE");
    // Tells the destructor that there is a registration to undo; an instance that never got
    // through initWithStore has none.
    observing_ = true;
    return true;
}

KWUC::~KWUC() {
    if (observing_) ZTNotificationCenter::defaultCenter().removeObserver(this);
    // A closing call may still be under way with this object as its delegate, so its requests are
    // cancelled before the object goes.
    if (client_) client_->cancelAllForDelegate(this);
}

bool KWUC::isBinding() {
    if (ztIntValue(userID_) < 1) userID_ = store_ ? store_->playerUID() : std::string();
    const Settings& settings = Settings::shared();
    const std::string generated = userID_ + "@" + userID_ + "." + settings.emailDomain;
    return userEmail_ != settings.placeholderEmail && userEmail_ != generated;
}

void KWUC::sendClosingCall(const char* path, const char* action, bool withServer, const SessionKeys& keys) {
    nlohmann::json params = {{"u", keys.u}, {"t", keys.t}, {"s", keys.s}, {"k", keys.k}, {"uid", keys.uid}};
    if (withServer) params["server"] = keys.s;
    // The zone becomes part of the server's name, so it is checked before anything is encrypted or
    // posted. On this return client_ keeps its earlier value.
    if (!GameHttp::isHostLabel(keys.s)) return;
    const std::string envelope = CryptMan::sharedCryptMan()->encryptWithDictNoLoading(params);
    client_ = &GameHttp::sharedClient();
    GameHttp::postEnvelope(keys.s, path, action, envelope, this);
}

SessionKeys KWUC::sessionKeys() const { return {userSessionID_, loginTime_, userServerID_, md5Key_, userID_}; }

void KWUC::setOffline() { sendClosingCall("user/offline", "setOffline", true, sessionKeys()); }

void KWUC::setLogout() { setLogout(sessionKeys()); }

// Unlike the offline call, this one leaves out the extra "server" member; the zone still travels
// as "s".
void KWUC::setLogout(const SessionKeys& keys) { sendClosingCall("user/logout", "logout", false, keys); }

void KWUC::requestFinished(platform::HttpRequest& request) {
    // The reply changes nothing; an error reply still shows its message.
    CryptMan::sharedCryptMan()->decryptWithDictNotCheck(request.responseString(), nullptr);
}

void KWUC::requestFailed(platform::HttpRequest&) {}

void KWUC::updateBase(const nlohmann::json& player) {
    if (store_) {
        store_->resetPveTeam(ztJsonMember(player, "f_team"));
        store_->resetPvpTeam(ztJsonMember(player, "f_pvp"));
    }
    // Set even without a store, so the id in later login keys follows the reply in either case.
    userID_ = ztJsonString(ztJsonMember(player, "f_uid"));
    if (store_) store_->resetPlayer(player);
}

void KWUC::removeCache() {
    cacheString_ = "0";
    cacheDict_ = nlohmann::json::object();
    // clear() on a JSON array leaves an empty array and not null, so references handed out by
    // cacheList() still point at a usable list.
    cacheList_.clear();
    cacheGetExp_ = 0;
    cacheNeedGold_ = 0;
    for (nlohmann::json* dict : {&cacheUpgradeDict_, &cacheEvolveDict_, &cacheWeaponDict_, &cacheZhenfaDict_,
                                 &cacheStrengthenDict_, &cacheLearnZhenfaDict_, &cacheLearnSkillDict_}) {
        *dict = nlohmann::json::object();
    }
    defaultLayer_ = "MainLayer";
    helpViewJob_ = "1";
}

void KWUC::flushCache() {
    // Starts with the hand-over caches, so a cache added to removeCache() is also emptied at the
    // end of a login.
    removeCache();

    // Player figures.
    for (int* figure : {&userVip_, &userLevel_, &userMoney_, &userGold_, &userCamp_, &userMaxCard_,
                        &userMaxFriend_, &userMaxLP_, &userUBlocks_, &userExp_, &userMaxExp_, &userNextExp_,
                        &userEnergy_, &userMaxEnergy_, &userPower_, &userMaxPower_, &userEnergyDate_,
                        &userPowerDate_, &userPvpCounts_, &userPvpRanking_, &userPveScore_, &userPvpScore_,
                        &userBuffExpTime_, &userBuffGoldTime_}) {
        *figure = 0;
    }
    userNick_.clear();
    userPvpTitle_.clear();

    // Next fight (gameAniDict and lastFightDict stay).
    gameSpeed_ = 1.0f;
    gameAutoFight_ = false;
    gameMode_ = 0;
    gameSubMode_ = 0;
    gameStage_ = 0;
    gameSubStage_ = 0;
    gameStageTitle_.clear();
    gameStageTitleMD5_.clear();
    fightBG_.clear();
    teamString_.clear();
    AssistingFriend_ = 0;
    // The start value here is 1, not 0 as for the numbers around it.
    fightFinished_ = 1;
    teamArr_.clear();

    // News notifier.
    wingSaberList_.clear();
    wingSaberTime_ = 0;
    wingSaberMsgNum_ = 0;
    for (bool* flag : {&wingSaberMsg_, &wingSaberMain_, &wingSaberAdventure_, &wingSaberShop_, &wingSaberReward_,
                       &wingSaberFisher_, &wingSaberNvwa_, &wingSaberCalling_, &wingSaberFriendRe_}) {
        *flag = false;
    }
    wingSaberAdventureNum_ = 0;

    // Screens.
    pkUserID_.clear();
    // Both pointers are unowned; dropping them here keeps later readers from reaching layers of
    // the login that ended.
    rootLayer_ = nullptr;
    parentLayer_ = nullptr;
    defaultLayer_ = "MainLayer";
    runningLayer_.clear();
    allowClickMenu_ = true;
    UDID_.clear();
    // With the id empty, sessionKeys() answers an empty uid until updateBase, setUserID or
    // isBinding fills it again, so keys meant for a logout have to be taken before the flush.
    userID_.clear();
    needTeach_ = 0;
    resetList_ = true;
    listOffset_ = CGPointZero;
    helpViewJob_ = "1";
    defaultAdventure_ = 1;
}

void KWUC::downloadComplete(ZTNotification* notification) {
    const std::string object = notification ? notification->objectText() : std::string();
    // Removes every equal path, so a path listed twice is gone after one notification.
    std::erase(downloadCardList_, object);

    // Walk a copy: a call-back may add entries; the finished ones go after the walk.
    const std::vector<Ref<DownloadEntry>> waiting = downloadCenterList_;
    // Plain pointers are enough because the copied list holds a reference to each entry until the
    // method returns, even if a call-back empties the real list.
    std::vector<DownloadEntry*> served;
    for (const Ref<DownloadEntry>& entry : waiting) {
        // An entry whose node does not implement the receiver interface is skipped and stays in
        // the list, like one waiting for another path.
        auto* receiver = dynamic_cast<DownloadCallBackReceiver*>(entry->obj.get());
        if (!receiver || entry->str != object) continue;
        receiver->downloadCallBack(entry.get());
        served.push_back(entry.get());
    }
    // Matches by entry and not by path, so entries added during the walk survive. With A waiting
    // for "a.png" and B for "b.png", "a.png" finishes and A's call-back adds C for "a.png": A
    // goes, B and C stay.
    std::erase_if(downloadCenterList_, [&](const Ref<DownloadEntry>& e) {
        return std::find(served.begin(), served.end(), e.get()) != served.end();
    });
}
