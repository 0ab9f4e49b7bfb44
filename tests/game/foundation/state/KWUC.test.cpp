/*
 * Checks the session state held by KWUC, mostly through one table that says for each listed field
 * how to dirty it, how to read it, what it starts as and which reset touches it. The tests for
 * start values, flushCache and removeCache loop over that same table, so a new row is covered by
 * all three. A fake store logs the calls it receives as strings, which lets tests compare both the
 * calls and their order. Separate tests cover the account row read at creation, the binding check,
 * the order of updateBase, and the relay that a posted notification sets off among waiting nodes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace {

using nlohmann::json;

// Records each call as one string in a single list, so a test can compare the whole sequence at
// once. Without a row from the test, checkUser answers a null json, which stands for having no
// account.
class FakeStore : public KWUCStore {
public:
    json row;
    std::string uid;
    std::vector<std::string> calls;
    // Can be set only after the state exists, because the state takes the store at creation. While
    // it is null, resetPlayer logs "?" in place of the id.
    KWUC* state = nullptr;

    json checkUser() override {
        calls.push_back("checkUser");
        return row;
    }
    std::string playerUID() override {
        calls.push_back("playerUID");
        return uid;
    }
    // dump() writes compact JSON, so a team holding the one string 1 is logged as pve:["1"].
    void resetPveTeam(const json& team) override { calls.push_back("pve:" + team.dump()); }
    void resetPvpTeam(const json& team) override { calls.push_back("pvp:" + team.dump()); }
    void resetPlayer(const json& player) override {
        // The id is read from the state at the moment of the call, not from the player row. The
        // log entry therefore shows whether the id had already been stored when the player was
        // handed over.
        calls.push_back("player:" + player.value("f_nick", "") + " uid=" + (state ? state->userID() : "?"));
    }
};

// With the default null store there is no account row to read, so the table tests see the fields'
// own start values.
Ref<KWUC> makeState(KWUCStore* store = nullptr) {
    return ztMake<KWUC>(ZT_INIT(initWithStore, store));
}

// One field: how to dirty it, how to read it, its start value, and whether
// flushCache keeps it and removeCache resets it.
struct Field {
    // Printed with a failed check, since the loops run over many fields from the same source line.
    const char* name;
    // Must leave the field reading differently from its start value; the flushCache test asserts
    // this for each row.
    std::function<void(KWUC&)> dirty;
    // Returns json so that numbers, strings, flags, lists and dictionaries can share one table and
    // one comparison. The result is a copy, so a snapshot taken before a reset does not change
    // with it.
    std::function<json(KWUC&)> read;
    // A null json and an empty object are different values here: lastFightDict starts as null,
    // while the cache dictionaries start as {}.
    json start;
    // When false, flushCache must bring the field back to its start value, not merely change it.
    bool keptByFlush;
    // When false, removeCache must leave the dirtied value untouched.
    bool resetByRemove;
};

// Takes the getter's name, the setter's name, the start value and the two flags; #f turns the
// getter's name into the row's label. The dirty value 77 has to differ from the start value of
// each row that uses the macro, which are 0 and 1.
#define INT_FIELD(f, set, start, kept, removed) \
    Field{#f, [](KWUC& k) { k.set(77); }, [](KWUC& k) { return json(k.f()); }, json(start), kept, removed}
// The word written must not equal a start value in use; the rows start from "", "0", "1" or
// "MainLayer".
#define STR_FIELD(f, set, start, kept, removed) \
    Field{#f, [](KWUC& k) { k.set("dirty"); }, [](KWUC& k) { return json(k.f()); }, json(start), kept, removed}
// The dirty value is the opposite of the start value, because a fixed one would leave some rows
// unchanged: allowClickMenu starts true and is dirtied to false, while gameAutoFight goes from
// false to true.
#define BOOL_FIELD(f, set, start, kept, removed) \
    Field{#f, [](KWUC& k) { k.set(!(start)); }, [](KWUC& k) { return json(k.f()); }, json(start), kept, removed}
// json keeps a float as a double. The values 0, 1 and 2.5 are exact in both, so the comparison
// needs no tolerance.
#define FLOAT_FIELD(f, set, start, kept, removed) \
    Field{#f, [](KWUC& k) { k.set(2.5f); }, [](KWUC& k) { return json(k.f()); }, json(start), kept, removed}
// The braces build an object with the one key x. The reading lambda returns by value, so what it
// hands back is a copy of the dictionary and not a view of it.
#define DICT_FIELD(f, set, start, kept, removed)                                                            \
    Field{#f, [](KWUC& k) { k.set(json{{"x", 1}}); }, [](KWUC& k) { return k.f(); }, json(start), kept, \
          removed}
// Takes no setter: the list is changed through the reference that its getter returns, so this also
// relies on the getter giving access to the state's own list.
#define LIST_FIELD(f, start, kept, removed)                                                    \
    Field{#f, [](KWUC& k) { k.f().push_back("card"); }, [](KWUC& k) { return k.f(); }, json(start), kept, \
          removed}

// Builds the table on the first call and hands out the same one afterwards, so an index into a
// snapshot always matches the same row.
const std::vector<Field>& fields() {
    // The table lives longer than a single test, while TearDown drains the pools after each one,
    // so the layer used by the two layer rows needs a hold of its own. Being static, it can be
    // used in the lambdas without a capture.
    static ZTLayer* layer = [] {
        ZTLayer* l = ZTLayer::node();
        l->retain();  // lives for the whole program
        return l;
    }();
    // The last two values of a row are keptByFlush and resetByRemove. True, false survives both
    // resets; false, false is reset by flushCache alone; false, true is reset by either. No row is
    // both kept by flushCache and reset by removeCache. UDID and userID stand among the account
    // rows but go back to empty on flushCache. Rows for layers and nodes compare presence or a
    // count instead of the objects themselves.
    static const std::vector<Field> table = {
        // Run, notice and account: all kept.
        INT_FIELD(initGame, setInitGame, 0, true, false),
        INT_FIELD(serverTime, setServerTime, 0, true, false),
        INT_FIELD(showNotice, setShowNotice, 0, true, false),
        INT_FIELD(noticeDate, setNoticeDate, 0, true, false),
        STR_FIELD(UDID, setUDID, "", false, false),
        STR_FIELD(userSessionID, setUserSessionID, "", true, false),
        STR_FIELD(loginTime, setLoginTime, "", true, false),
        STR_FIELD(userServerID, setUserServerID, "", true, false),
        STR_FIELD(md5Key, setMd5Key, "", true, false),
        STR_FIELD(userID, setUserID, "", false, false),
        STR_FIELD(userEmail, setUserEmail, "", true, false),
        STR_FIELD(userPassword, setUserPassword, "", true, false),
        STR_FIELD(hockName, setHockName, "", true, false),
        STR_FIELD(hockNick, setHockNick, "", true, false),
        STR_FIELD(hockUID, setHockUID, "", true, false),
        STR_FIELD(hockSID, setHockSID, "", true, false),
        STR_FIELD(lastServerID, setLastServerID, "", true, false),
        INT_FIELD(closeMusic, setCloseMusic, 0, true, false),
        INT_FIELD(closeSound, setCloseSound, 0, true, false),
        INT_FIELD(closeScreen, setCloseScreen, 0, true, false),
        // Downloads and screens.
        Field{"downloadCardList", [](KWUC& k) { k.downloadCardList().push_back("a.png"); },
              [](KWUC& k) { return json(k.downloadCardList()); }, json::array(), true, false},
        Field{"downloadCenterList",
              [](KWUC& k) { k.downloadCenterList().push_back(DownloadEntry::entry(nullptr, "a.png", "")); },
              [](KWUC& k) { return json(k.downloadCenterList().size()); }, json(0), true, false},
        Field{"rootLayer", [](KWUC& k) { k.setRootLayer(layer); }, [](KWUC& k) { return json(k.rootLayer() != nullptr); },
              json(false), false, false},
        Field{"parentLayer", [](KWUC& k) { k.setParentLayer(layer); },
              [](KWUC& k) { return json(k.parentLayer() != nullptr); }, json(false), false, false},
        STR_FIELD(defaultLayer, setDefaultLayer, "MainLayer", false, true),
        STR_FIELD(runningLayer, setRunningLayer, "", false, false),
        BOOL_FIELD(allowClickMenu, setAllowClickMenu, true, false, false),
        BOOL_FIELD(resetList, setResetList, true, false, false),
        Field{"listOffset", [](KWUC& k) { k.setListOffset({3, 4}); },
              [](KWUC& k) { return json({k.listOffset().x, k.listOffset().y}); }, json({0.0, 0.0}), false, false},
        STR_FIELD(helpViewJob, setHelpViewJob, "1", false, true),
        INT_FIELD(defaultAdventure, setDefaultAdventure, 1, false, false),
        STR_FIELD(pkUserID, setPkUserID, "", false, false),
        INT_FIELD(needTeach, setNeedTeach, 0, false, false),
        // Hand-over caches.
        STR_FIELD(cacheString, setCacheString, "0", false, true),
        DICT_FIELD(cacheDict, setCacheDict, json::object(), false, true),
        LIST_FIELD(cacheList, json::array(), false, true),
        FLOAT_FIELD(cacheGetExp, setCacheGetExp, 0.0f, false, true),
        INT_FIELD(cacheNeedGold, setCacheNeedGold, 0, false, true),
        DICT_FIELD(cacheUpgradeDict, setCacheUpgradeDict, json::object(), false, true),
        DICT_FIELD(cacheEvolveDict, setCacheEvolveDict, json::object(), false, true),
        DICT_FIELD(cacheWeaponDict, setCacheWeaponDict, json::object(), false, true),
        DICT_FIELD(cacheZhenfaDict, setCacheZhenfaDict, json::object(), false, true),
        DICT_FIELD(cacheStrengthenDict, setCacheStrengthenDict, json::object(), false, true),
        DICT_FIELD(cacheLearnZhenfaDict, setCacheLearnZhenfaDict, json::object(), false, true),
        DICT_FIELD(cacheLearnSkillDict, setCacheLearnSkillDict, json::object(), false, true),
        // Player figures.
        INT_FIELD(userVip, setUserVip, 0, false, false),
        INT_FIELD(userLevel, setUserLevel, 0, false, false),
        STR_FIELD(userNick, setUserNick, "", false, false),
        INT_FIELD(userMoney, setUserMoney, 0, false, false),
        INT_FIELD(userGold, setUserGold, 0, false, false),
        INT_FIELD(userCamp, setUserCamp, 0, false, false),
        INT_FIELD(userMaxCard, setUserMaxCard, 0, false, false),
        INT_FIELD(userMaxFriend, setUserMaxFriend, 0, false, false),
        INT_FIELD(userMaxLP, setUserMaxLP, 0, false, false),
        INT_FIELD(userUBlocks, setUserUBlocks, 0, false, false),
        INT_FIELD(userExp, setUserExp, 0, false, false),
        INT_FIELD(userMaxExp, setUserMaxExp, 0, false, false),
        INT_FIELD(userNextExp, setUserNextExp, 0, false, false),
        INT_FIELD(userEnergy, setUserEnergy, 0, false, false),
        INT_FIELD(userMaxEnergy, setUserMaxEnergy, 0, false, false),
        INT_FIELD(userPower, setUserPower, 0, false, false),
        INT_FIELD(userMaxPower, setUserMaxPower, 0, false, false),
        INT_FIELD(userEnergyDate, setUserEnergyDate, 0, false, false),
        INT_FIELD(userPowerDate, setUserPowerDate, 0, false, false),
        INT_FIELD(userPvpCounts, setUserPvpCounts, 0, false, false),
        INT_FIELD(userPvpRanking, setUserPvpRanking, 0, false, false),
        STR_FIELD(userPvpTitle, setUserPvpTitle, "", false, false),
        INT_FIELD(userPveScore, setUserPveScore, 0, false, false),
        INT_FIELD(userPvpScore, setUserPvpScore, 0, false, false),
        INT_FIELD(userBuffExpTime, setUserBuffExpTime, 0, false, false),
        INT_FIELD(userBuffGoldTime, setUserBuffGoldTime, 0, false, false),
        // Next fight.
        FLOAT_FIELD(gameSpeed, setGameSpeed, 1.0f, false, false),
        BOOL_FIELD(gameAutoFight, setGameAutoFight, false, false, false),
        INT_FIELD(gameMode, setGameMode, 0, false, false),
        INT_FIELD(gameSubMode, setGameSubMode, 0, false, false),
        INT_FIELD(gameStage, setGameStage, 0, false, false),
        INT_FIELD(gameSubStage, setGameSubStage, 0, false, false),
        STR_FIELD(gameStageTitle, setGameStageTitle, "", false, false),
        STR_FIELD(gameStageTitleMD5, setGameStageTitleMD5, "", false, false),
        DICT_FIELD(gameAniDict, setGameAniDict, json::object(), true, false),
        STR_FIELD(fightBG, setFightBG, "", false, false),
        INT_FIELD(fightFinished, setFightFinished, 1, false, false),
        INT_FIELD(AssistingFriend, setAssistingFriend, 0, false, false),
        STR_FIELD(teamString, setTeamString, "", false, false),
        LIST_FIELD(teamArr, json::array(), false, false),
        DICT_FIELD(lastFightDict, setLastFightDict, nullptr, true, false),
        // News notifier.
        Field{"wingSaberList", [](KWUC& k) { k.wingSaberList().push_back(ZTNode::node()); },
              [](KWUC& k) { return json(k.wingSaberList().size()); }, json(0), false, false},
        FLOAT_FIELD(wingSaberTime, setWingSaberTime, 0.0f, false, false),
        INT_FIELD(wingSaberMsgNum, setWingSaberMsgNum, 0, false, false),
        BOOL_FIELD(wingSaberMsg, setWingSaberMsg, false, false, false),
        BOOL_FIELD(wingSaberMain, setWingSaberMain, false, false, false),
        BOOL_FIELD(wingSaberAdventure, setWingSaberAdventure, false, false, false),
        BOOL_FIELD(wingSaberShop, setWingSaberShop, false, false, false),
        BOOL_FIELD(wingSaberReward, setWingSaberReward, false, false, false),
        BOOL_FIELD(wingSaberFisher, setWingSaberFisher, false, false, false),
        BOOL_FIELD(wingSaberNvwa, setWingSaberNvwa, false, false, false),
        BOOL_FIELD(wingSaberCalling, setWingSaberCalling, false, false, false),
        BOOL_FIELD(wingSaberFriendRe, setWingSaberFriendRe, false, false, false),
        INT_FIELD(wingSaberAdventureNum, setWingSaberAdventureNum, 0, false, false),
    };
    return table;
}

class KWUCTest : public ::testing::Test {
protected:
    // Runs after the test body has ended and its local Refs have let go, so objects still waiting
    // in the pools are released before the next test starts.
    void TearDown() override { ZTPoolManager::current().drainAll(); }
};

TEST_F(KWUCTest, StartsFromTheStartValues) {
    Ref<KWUC> state = makeState();
    // EXPECT rather than ASSERT, so one run reports each field that differs.
    for (const Field& f : fields()) EXPECT_EQ(f.read(*state), f.start) << f.name;
}

TEST_F(KWUCTest, FlushCacheResetsTheGameStateAndKeepsTheLogin) {
    Ref<KWUC> state = makeState();
    for (const Field& f : fields()) f.dirty(*state);
    std::vector<json> dirty;
    // Snapshots are taken only after the last field has been dirtied. If a setter also touched
    // another field, the snapshot already includes that, and a later difference can only come from
    // the reset.
    for (const Field& f : fields()) dirty.push_back(f.read(*state));

    state->flushCache();
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        // Without this check a row whose dirty step did nothing would pass whatever flushCache
        // did, since the kept and the reset value would be the same.
        ASSERT_NE(dirty[i], f.start) << f.name << " was not dirtied";
        // For example, serverTime must still read 77, while userLevel must go from 77 back to 0
        // and userID from "dirty" back to the empty string.
        EXPECT_EQ(f.read(*state), f.keptByFlush ? dirty[i] : f.start) << f.name;
    }
}

// Uses the same rows as the flushCache test, which already asserts that each dirty step changes
// its field, so that check is not repeated here.
TEST_F(KWUCTest, RemoveCacheClearsOnlyTheHandOverCaches) {
    Ref<KWUC> state = makeState();
    for (const Field& f : fields()) f.dirty(*state);
    std::vector<json> dirty;
    for (const Field& f : fields()) dirty.push_back(f.read(*state));

    state->removeCache();
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        // cacheString must return to "0" and defaultLayer to "MainLayer", while userNick, which
        // only flushCache resets, must still read "dirty".
        EXPECT_EQ(f.read(*state), f.resetByRemove ? f.start : dirty[i]) << f.name;
    }
}

TEST_F(KWUCTest, ListsAreEmptiedInPlace) {
    Ref<KWUC> state = makeState();
    // The addresses are taken before any reset and used after it: a reference obtained from one of
    // these getters has to stay usable and show the emptied list.
    json* cacheList = &state->cacheList();
    json* teamArr = &state->teamArr();
    auto* wingSaberList = &state->wingSaberList();
    cacheList->push_back({{"f_id", "1"}});
    state->removeCache();
    EXPECT_EQ(&state->cacheList(), cacheList);
    EXPECT_TRUE(cacheList->empty());
    // empty() is also true for a null json, so this line is what tells an emptied array from a
    // dropped one.
    EXPECT_TRUE(cacheList->is_array());

    teamArr->push_back("x");
    wingSaberList->push_back(ZTNode::node());
    // teamArr and wingSaberList are left alone by removeCache, so emptying them takes flushCache.
    state->flushCache();
    EXPECT_EQ(&state->teamArr(), teamArr);
    EXPECT_TRUE(teamArr->empty());
    EXPECT_TRUE(wingSaberList->empty());
    // A dropped dictionary has no entries, and reading it never throws.
    state->setCacheDict({{"f_id", "9"}});
    state->removeCache();
    // value() throws when called on a null json, so getting the fallback back shows that the reset
    // left an empty object behind.
    EXPECT_EQ(state->cacheDict().value("f_id", ""), "");
}

TEST_F(KWUCTest, TakesTheAccountRowAtCreation) {
    FakeStore store;
    // The three sound and screen switches arrive as strings and are read back below as integers,
    // "1" as 1 and "0" as 0.
    store.row = {{"f_email", "m@x"}, {"f_password", "pw"}, {"f_u", "U"}, {"f_t", "T"}, {"f_s", "zone1"},
                 {"f_last_sip", "zone2"}, {"f_music", "1"}, {"f_sound", "0"}, {"f_screen", "1"},
                 {"f_hock_nick", "nick"}, {"f_hock_uid", "hu"}, {"f_hock_session", "hs"}};
    Ref<KWUC> state = makeState(&store);
    // Creation reads the account row once and does not ask for the player id, which isBinding
    // fetches when it needs it.
    EXPECT_EQ(store.calls, std::vector<std::string>{"checkUser"});
    EXPECT_EQ(state->userEmail(), "m@x");
    EXPECT_EQ(state->userPassword(), "pw");
    EXPECT_EQ(state->userSessionID(), "U");
    EXPECT_EQ(state->loginTime(), "T");
    EXPECT_EQ(state->userServerID(), "zone1");
    EXPECT_EQ(state->lastServerID(), "zone2");
    EXPECT_EQ(state->closeMusic(), 1);
    EXPECT_EQ(state->closeSound(), 0);
    EXPECT_EQ(state->closeScreen(), 1);
    // Nothing in this row fills hockName, so it keeps its empty start value; the same holds for
    // md5Key below.
    EXPECT_EQ(state->hockName(), "");
    EXPECT_EQ(state->hockNick(), "nick");
    EXPECT_EQ(state->hockUID(), "hu");
    EXPECT_EQ(state->hockSID(), "hs");
    EXPECT_EQ(state->md5Key(), "");

    // A row of the wrong shape reads as no row.
    FakeStore odd;
    // value() on a json array throws, so this row cannot be read key by key in the way an object
    // can.
    odd.row = json::array({1, 2});
    Ref<KWUC> fresh = makeState(&odd);
    EXPECT_EQ(fresh->userEmail(), "");
    EXPECT_EQ(fresh->closeMusic(), 0);
}

TEST_F(KWUCTest, IsBindingComparesWithTheTwoAutomaticAddresses) {
    // The shared settings belong to the whole process. The copy is put back at the end so that
    // later tests do not run with the ones set here.
    Settings saved = Settings::shared();
    Settings::setShared(testSettings());
    struct Case {
        const char* userID;
        // What the store answers when asked for the player id; it matters only in the cases whose
        // user id is empty or "0".
        const char* rowUID;
        const char* email;
        bool bound;
        // Differs from userID exactly where the id had to be fetched first.
        const char* userIDAfter;
    };
    // An address counts as bound unless it is the placeholder or the one built from the user's own
    // id. In the last case the empty id is fetched as 7, and an address built from 42 is then not
    // this user's automatic one, so the account is bound.
    const Case cases[] = {
        {"42", "", "me@mail.test", true, "42"},
        {"42", "", "guest@placeholder.kwomb.test", false, "42"},
        {"42", "", "42@42.auto.kwomb.test", false, "42"},
        {"0", "42", "42@42.auto.kwomb.test", false, "42"},  // "0" first fetches the player id
        {"", "7", "42@42.auto.kwomb.test", true, "7"},
    };
    for (const Case& c : cases) {
        // A fresh store and state for each case keep a fetched id from carrying over into the
        // next.
        FakeStore store;
        store.uid = c.rowUID;
        Ref<KWUC> state = makeState(&store);
        state->setUserID(c.userID);
        state->setUserEmail(c.email);
        EXPECT_EQ(state->isBinding(), c.bound) << c.userID << " " << c.email;
        // Has to come after isBinding, because that call is what replaces an empty or "0" id with
        // the fetched one.
        EXPECT_EQ(state->userID(), c.userIDAfter);
    }
    // Reached even when a case fails, because the loop uses only EXPECT checks, which do not leave
    // the test.
    Settings::setShared(saved);
}

TEST_F(KWUCTest, UpdateBaseStoresTeamsThenIdThenPlayer) {
    FakeStore store;
    Ref<KWUC> state = makeState(&store);
    store.state = state.get();
    // Drops the checkUser call logged during creation, leaving only what updateBase does.
    store.calls.clear();
    state->updateBase({{"f_uid", 55}, {"f_nick", "n"}, {"f_team", {"1"}}, {"f_pvp", {"2"}}});
    // The id arrives as the number 55 and is kept as text. Seeing uid=55 in the player entry shows
    // that it was stored before resetPlayer was called.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"pve:[\"1\"]", "pvp:[\"2\"]", "player:n uid=55"}));
    EXPECT_EQ(state->userID(), "55");
}

// A node that waits for a download and logs the relay.
class Waiter : public ZTNode, public DownloadCallBackReceiver {
    ZT_CLASS(Waiter)

public:
    // The name, log and extra step are set after init, so they are in place before the node is put
    // in an entry. The node keeps only the address of the log, which must therefore outlive its
    // last call-back.
    static Waiter* make(std::vector<std::string>& log, std::string name, std::function<void()> extra = {}) {
        auto* w = ztCreate<Waiter>(ZT_INIT(init));
        w->log_ = &log;
        w->name_ = std::move(name);
        w->extra_ = std::move(extra);
        return w;
    }
    void downloadCallBack(DownloadEntry* entry) override {
        // Logs the entry's own fields, so a test can see that each node was called with its own
        // entry and not with another one for the same object.
        log_->push_back(name_ + ":" + entry->str + ":" + entry->md5);
        // Calling an empty std::function throws, so nodes made without an extra step skip it.
        if (extra_) extra_();
    }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
    std::function<void()> extra_;
};

TEST_F(KWUCTest, RelaysAFinishedDownloadToEveryWaitingNode) {
    Ref<KWUC> state = makeState();
    std::vector<std::string> log;
    // A reference to the state's own list: entries pushed here are the ones the relay goes
    // through.
    auto& center = state->downloadCenterList();
    DownloadEntry* late = DownloadEntry::entry(Waiter::make(log, "late"), "a.png", "m4");
    center.push_back(DownloadEntry::entry(Waiter::make(log, "one"), "a.png", "m1"));
    center.push_back(DownloadEntry::entry(ZTNode::node(), "a.png", "plain"));  // answers no call-back
    center.push_back(DownloadEntry::entry(Waiter::make(log, "two"), "b.png", "m2"));
    // A call-back that adds an entry during the relay: the new one waits for the next post.
    center.push_back(
        DownloadEntry::entry(Waiter::make(log, "three", [&] { state->downloadCenterList().push_back(late); }),
                             "a.png", "m3"));
    // The finished name is listed twice, to show that the relay removes each occurrence and not
    // just the first.
    state->downloadCardList() = {"a.png", "b.png", "a.png"};

    // The checks follow at once, with no frames stepped, so the relay has to be complete when the
    // post returns.
    ZTNotificationCenter::defaultCenter().postNotificationName("DOWNLOADCOMPLETE", ZTString::stringWithString("a.png"));
    // Entry two waits for b.png, the plain node cannot receive the call, and the late entry joined
    // during the relay. That leaves one and three, in list order.
    EXPECT_EQ(log, (std::vector<std::string>{"one:a.png:m1", "three:a.png:m3"}));
    EXPECT_EQ(state->downloadCardList(), std::vector<std::string>{"b.png"});
    std::vector<std::string> left;
    for (const auto& e : state->downloadCenterList()) left.push_back(e->str + ":" + (e->md5));
    // Only entries that were called back leave the list. The plain node's entry stays although its
    // name matches, and the late one stands at the end, where it was added.
    EXPECT_EQ(left, (std::vector<std::string>{"a.png:plain", "b.png:m2", "a.png:m4"}));

    // An object that no entry waits for only leaves downloadCardList.
    log.clear();
    state->downloadCardList().push_back("c.png");
    ZTNotificationCenter::defaultCenter().postNotificationName("DOWNLOADCOMPLETE", ZTString::stringWithString("c.png"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(state->downloadCardList(), std::vector<std::string>{"b.png"});
    // The late entry still waits for a.png, so a post for c.png must leave all three entries where
    // they are.
    EXPECT_EQ(state->downloadCenterList().size(), 3u);
}

}  // namespace
