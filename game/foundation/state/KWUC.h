#pragma once
// KWUC: the one process-wide state object of the game. It holds the login keys
// that every request carries, the channel account, the device identifier, the
// player figures that the bars show, the mode, stage and team of the next
// fight, the root scene's screen bookkeeping, the hand-over caches through
// which one screen passes a choice to the next, the news flags, the tutorial
// flag and the player's three switches. It relays finished downloads to the
// nodes that wait for them ("DOWNLOADCOMPLETE") and sends the two calls that
// close a login on the server ("user/offline", "user/logout").
//
// It has no persistence of its own: at creation a few fields come from the
// first account row of the user database, which it reaches through a
// KWUCStore (installed before the first sharedKWUC()); everything else starts
// from fixed values.
//
// Dictionaries (the hand-over caches, gameAniDict) are JSON objects: a cleared
// one is an empty object, so a reader finds no entry; a writer replaces the
// whole dictionary. cacheList, teamArr and wingSaberList are changed in place
// by their users and are emptied in place when cleared.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/nodes/ZTNode.h"
#include "platform/http/HttpClient.h"

class ZTLayer;
class ZTNotification;

// The kind of the next battle (0 normal, 1 hard, 2 activity, 3 tower, 4 player
// against player) and its variant (0 default, 1 avenge).
using GameMode = int;
using GameSubMode = int;

// A node waiting for a download, in KWUC downloadCenterList: "obj" the
// waiting node (kept alive by the entry until the relay), "str" the relative
// path (or the archive's address), "md5" the expected digest; stage
// backgrounds carry "savePath" and "fileSavePath" instead of "md5".
class DownloadEntry : public ZTObject {
    ZT_CLASS(DownloadEntry)

public:
    static DownloadEntry* entry(ZTObject* obj, std::string str, std::string md5);
    bool init() { return true; }

    Ref<ZTObject> obj;
    std::string str;
    std::string md5;
    std::string savePath;
    std::string fileSavePath;
};

// What a waiting node implements to be told that its download finished.
class DownloadCallBackReceiver {
public:
    virtual ~DownloadCallBackReceiver() = default;
    virtual void downloadCallBack(DownloadEntry* entry) = 0;
};

// What KWUC asks of the two databases (the user and game database layers
// implement it).
class KWUCStore {
public:
    virtual ~KWUCStore() = default;
    // Checks the user database (copying the packaged databases when it is
    // missing) and answers its first account row as a dictionary of strings,
    // or null when there is none.
    virtual nlohmann::json checkUser() = 0;
    // The player row's "f_uid" ("" when there is none).
    virtual std::string playerUID() = 0;
    // Store a login or creation reply's player and team lists.
    virtual void resetPveTeam(const nlohmann::json& team) = 0;
    virtual void resetPvpTeam(const nlohmann::json& team) = 0;
    virtual void resetPlayer(const nlohmann::json& player) = 0;
};

// The login keys that close a login on the server: "u", "t", "s" (the zone,
// which also names the server), "k" and the player id. Secrets: never log them.
struct SessionKeys {
    std::string u;
    std::string t;
    std::string s;
    std::string k;
    std::string uid;
};

#define KWUC_FIELD(Type, name, Setter, start)             \
public:                                                  \
    const Type& name() const { return name##_; }          \
    void Setter(Type value) { name##_ = std::move(value); } \
                                                         \
private:                                                 \
    Type name##_ = start;

class KWUC : public ZTObject, public platform::HttpRequestDelegate {
    ZT_CLASS(KWUC)

public:
    // The one instance, made on first use with the installed store.
    static KWUC* sharedKWUC();
    // The store that sharedKWUC() reads at creation (not owned; it must outlive
    // the instance). Without one, the account fields start empty.
    static void setDefaultStore(KWUCStore* store);

    // A fresh instance (tests); the store may be null.
    bool initWithStore(KWUCStore* store);
    ~KWUC() override;

    // Whether the account is bound to a real e-mail address (neither the
    // placeholder of automatically registered accounts nor the generated
    // "<uid>@<uid>.<emailDomain>"). Fetches userID from the player row first when it
    // reads below 1.
    bool isBinding();
    // Tell the game server that the login expired ("user/offline") or that the
    // player logs out ("user/logout"), with the current login keys, no wait
    // overlay; the reply goes through the plain reader without a layer and
    // changes nothing; a failure is silent. Nothing is sent when userServerID is
    // not a host label.
    void setOffline();
    void setLogout();
    // "user/logout" with the given keys, to their zone's server: a new login
    // during play closes the login it replaces, whose keys were taken before
    // the new ones were stored.
    void setLogout(const SessionKeys& keys);
    // The current login keys and player id.
    SessionKeys sessionKeys() const;
    // Stores the "player" object of a login or creation reply: both teams, then
    // userID from its "f_uid", then the player row.
    void updateBase(const nlohmann::json& player);
    // Clears the hand-over caches; defaultLayer "MainLayer", helpViewJob "1".
    void removeCache();
    // Returns the game state to its start values at the end of a login; keeps
    // the login keys, the account and channel fields, the switches, the
    // download lists, initGame, serverTime, the notice fields, gameAniDict and
    // lastFightDict.
    void flushCache();
    // "DOWNLOADCOMPLETE" (object: a relative path or an archive address): drops
    // the object from downloadCardList, calls downloadCallBack on every waiting
    // node of that path, then drops their entries.
    void downloadComplete(ZTNotification* notification);

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    // ---- Run, notice and account
    KWUC_FIELD(int, initGame, setInitGame, 0)
    KWUC_FIELD(int, serverTime, setServerTime, 0)
    KWUC_FIELD(int, showNotice, setShowNotice, 0)
    KWUC_FIELD(int, noticeDate, setNoticeDate, 0)
    KWUC_FIELD(std::string, UDID, setUDID, "")
    KWUC_FIELD(std::string, userSessionID, setUserSessionID, "")
    KWUC_FIELD(std::string, loginTime, setLoginTime, "")
    KWUC_FIELD(std::string, userServerID, setUserServerID, "")
    KWUC_FIELD(std::string, md5Key, setMd5Key, "")
    KWUC_FIELD(std::string, userID, setUserID, "")
    KWUC_FIELD(std::string, userEmail, setUserEmail, "")
    KWUC_FIELD(std::string, userPassword, setUserPassword, "")
    KWUC_FIELD(std::string, hockName, setHockName, "")
    KWUC_FIELD(std::string, hockNick, setHockNick, "")
    KWUC_FIELD(std::string, hockUID, setHockUID, "")
    KWUC_FIELD(std::string, hockSID, setHockSID, "")
    KWUC_FIELD(std::string, lastServerID, setLastServerID, "")
    KWUC_FIELD(int, closeMusic, setCloseMusic, 0)
    KWUC_FIELD(int, closeSound, setCloseSound, 0)
    KWUC_FIELD(int, closeScreen, setCloseScreen, 0)

    // ---- Downloads and screens
public:
    // Relative paths and archive addresses whose download runs now.
    std::vector<std::string>& downloadCardList() { return downloadCardList_; }
    // Nodes waiting for a download.
    std::vector<Ref<DownloadEntry>>& downloadCenterList() { return downloadCenterList_; }
    // Not retained: the root scene's layer sets itself on creation and must
    // clear it (setRootLayer(nullptr)) before it goes; flushCache clears it too.
    ZTLayer* rootLayer() const { return rootLayer_; }
    void setRootLayer(ZTLayer* layer) { rootLayer_ = layer; }
    // Not retained: the adventure hub, under the same rule as rootLayer.
    ZTLayer* parentLayer() const { return parentLayer_; }
    void setParentLayer(ZTLayer* layer) { parentLayer_ = layer; }

private:
    std::vector<std::string> downloadCardList_;
    std::vector<Ref<DownloadEntry>> downloadCenterList_;
    ZTLayer* rootLayer_ = nullptr;
    ZTLayer* parentLayer_ = nullptr;

    KWUC_FIELD(std::string, defaultLayer, setDefaultLayer, "MainLayer")
    KWUC_FIELD(std::string, runningLayer, setRunningLayer, "")
    KWUC_FIELD(bool, allowClickMenu, setAllowClickMenu, true)
    KWUC_FIELD(bool, resetList, setResetList, true)
    KWUC_FIELD(CGPoint, listOffset, setListOffset, CGPointZero)
    KWUC_FIELD(std::string, helpViewJob, setHelpViewJob, "1")
    KWUC_FIELD(int, defaultAdventure, setDefaultAdventure, 1)
    KWUC_FIELD(std::string, pkUserID, setPkUserID, "")
    KWUC_FIELD(int, needTeach, setNeedTeach, 0)

    // ---- Hand-over caches
    KWUC_FIELD(std::string, cacheString, setCacheString, "0")
    KWUC_FIELD(nlohmann::json, cacheDict, setCacheDict, nlohmann::json::object())
public:
    // Material cards chosen in a picker; changed in place.
    nlohmann::json& cacheList() { return cacheList_; }
    void setCacheList(nlohmann::json list) { cacheList_ = std::move(list); }

private:
    nlohmann::json cacheList_ = nlohmann::json::array();
    KWUC_FIELD(float, cacheGetExp, setCacheGetExp, 0.0f)
    KWUC_FIELD(int, cacheNeedGold, setCacheNeedGold, 0)
    KWUC_FIELD(nlohmann::json, cacheUpgradeDict, setCacheUpgradeDict, nlohmann::json::object())
    KWUC_FIELD(nlohmann::json, cacheEvolveDict, setCacheEvolveDict, nlohmann::json::object())
    KWUC_FIELD(nlohmann::json, cacheWeaponDict, setCacheWeaponDict, nlohmann::json::object())
    KWUC_FIELD(nlohmann::json, cacheZhenfaDict, setCacheZhenfaDict, nlohmann::json::object())
    KWUC_FIELD(nlohmann::json, cacheStrengthenDict, setCacheStrengthenDict, nlohmann::json::object())
    KWUC_FIELD(nlohmann::json, cacheLearnZhenfaDict, setCacheLearnZhenfaDict, nlohmann::json::object())
    KWUC_FIELD(nlohmann::json, cacheLearnSkillDict, setCacheLearnSkillDict, nlohmann::json::object())

    // ---- Player figures (the top bar fills them from the player row)
    KWUC_FIELD(int, userVip, setUserVip, 0)
    KWUC_FIELD(int, userLevel, setUserLevel, 0)
    KWUC_FIELD(std::string, userNick, setUserNick, "")
    KWUC_FIELD(int, userMoney, setUserMoney, 0)
    KWUC_FIELD(int, userGold, setUserGold, 0)
    KWUC_FIELD(int, userCamp, setUserCamp, 0)
    KWUC_FIELD(int, userMaxCard, setUserMaxCard, 0)
    KWUC_FIELD(int, userMaxFriend, setUserMaxFriend, 0)
    KWUC_FIELD(int, userMaxLP, setUserMaxLP, 0)
    KWUC_FIELD(int, userUBlocks, setUserUBlocks, 0)
    KWUC_FIELD(int, userExp, setUserExp, 0)
    KWUC_FIELD(int, userMaxExp, setUserMaxExp, 0)
    KWUC_FIELD(int, userNextExp, setUserNextExp, 0)
    KWUC_FIELD(int, userEnergy, setUserEnergy, 0)
    KWUC_FIELD(int, userMaxEnergy, setUserMaxEnergy, 0)
    KWUC_FIELD(int, userPower, setUserPower, 0)
    KWUC_FIELD(int, userMaxPower, setUserMaxPower, 0)
    KWUC_FIELD(int, userEnergyDate, setUserEnergyDate, 0)
    KWUC_FIELD(int, userPowerDate, setUserPowerDate, 0)
    KWUC_FIELD(int, userPvpCounts, setUserPvpCounts, 0)
    KWUC_FIELD(int, userPvpRanking, setUserPvpRanking, 0)
    KWUC_FIELD(std::string, userPvpTitle, setUserPvpTitle, "")
    KWUC_FIELD(int, userPveScore, setUserPveScore, 0)
    KWUC_FIELD(int, userPvpScore, setUserPvpScore, 0)
    KWUC_FIELD(int, userBuffExpTime, setUserBuffExpTime, 0)
    KWUC_FIELD(int, userBuffGoldTime, setUserBuffGoldTime, 0)

    // ---- Next fight
    KWUC_FIELD(float, gameSpeed, setGameSpeed, 1.0f)
    KWUC_FIELD(bool, gameAutoFight, setGameAutoFight, false)
    KWUC_FIELD(GameMode, gameMode, setGameMode, 0)
    KWUC_FIELD(GameSubMode, gameSubMode, setGameSubMode, 0)
    KWUC_FIELD(int, gameStage, setGameStage, 0)
    KWUC_FIELD(int, gameSubStage, setGameSubStage, 0)
    KWUC_FIELD(std::string, gameStageTitle, setGameStageTitle, "")
    KWUC_FIELD(std::string, gameStageTitleMD5, setGameStageTitleMD5, "")
    KWUC_FIELD(nlohmann::json, gameAniDict, setGameAniDict, nlohmann::json::object())
    KWUC_FIELD(std::string, fightBG, setFightBG, "")
    KWUC_FIELD(int, fightFinished, setFightFinished, 1)
    KWUC_FIELD(int, AssistingFriend, setAssistingFriend, 0)
    // The formation name of the next fight's assisting friend.
    KWUC_FIELD(std::string, AssistingZhenfa, setAssistingZhenfa, "")
    KWUC_FIELD(std::string, teamString, setTeamString, "")
public:
    // The line-up's cards; changed in place.
    nlohmann::json& teamArr() { return teamArr_; }
    void setTeamArr(nlohmann::json list) { teamArr_ = std::move(list); }

private:
    nlohmann::json teamArr_ = nlohmann::json::array();
    // The last battle's reply (null until one).
    KWUC_FIELD(nlohmann::json, lastFightDict, setLastFightDict, nullptr)

    // ---- News notifier
public:
    // The notifier nodes on screen; changed in place.
    std::vector<Ref<ZTNode>>& wingSaberList() { return wingSaberList_; }

private:
    std::vector<Ref<ZTNode>> wingSaberList_;
    KWUC_FIELD(float, wingSaberTime, setWingSaberTime, 0.0f)
    KWUC_FIELD(int, wingSaberMsgNum, setWingSaberMsgNum, 0)
    KWUC_FIELD(bool, wingSaberMsg, setWingSaberMsg, false)
    KWUC_FIELD(bool, wingSaberMain, setWingSaberMain, false)
    KWUC_FIELD(bool, wingSaberAdventure, setWingSaberAdventure, false)
    KWUC_FIELD(bool, wingSaberShop, setWingSaberShop, false)
    KWUC_FIELD(bool, wingSaberReward, setWingSaberReward, false)
    KWUC_FIELD(bool, wingSaberFisher, setWingSaberFisher, false)
    KWUC_FIELD(bool, wingSaberNvwa, setWingSaberNvwa, false)
    KWUC_FIELD(bool, wingSaberCalling, setWingSaberCalling, false)
    KWUC_FIELD(bool, wingSaberFriendRe, setWingSaberFriendRe, false)
    KWUC_FIELD(std::int8_t, wingSaberAdventureNum, setWingSaberAdventureNum, 0)

private:
    void sendClosingCall(const char* path, const char* action, bool withServer, const SessionKeys& keys);

    KWUCStore* store_ = nullptr;
    bool observing_ = false;
    // The client of the last closing call, whose requests are cancelled when
    // this instance goes (it must outlive the instance).
    platform::HttpClient* client_ = nullptr;
};

#undef KWUC_FIELD
