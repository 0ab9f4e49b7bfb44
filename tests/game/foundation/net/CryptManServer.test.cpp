// The client's envelope and reply check against the stand-in server on
// 127.0.0.1: requests go through the game's HTTP client, replies come back
// through the main thread's task queue, and the server's request log shows
// what arrived.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameHttp.h"
#include "platform/http/HttpClient.h"
#include "tests/game/foundation/FoundationFixture.h"
#include "tests/game/foundation/GameServerFixture.h"
#include "tests/support/DevServer.h"
#include "tests/support/MainTasks.h"

namespace {

using nlohmann::json;
using Kind = RecordingFoundationUI::Kind;

// A screen that sends one call and keeps what came back.
class Screen : public platform::HttpRequestDelegate {
public:
    // The body is stored only here, so after a failed call it is still empty.
    void requestFinished(platform::HttpRequest& request) override {
        finished = true;
        body = request.responseString();
        // The action is not read from the reply: it travels with the request as user info, so
        // requestFailed can name the call as well.
        action = request.userInfo().value("action", "");
    }
    void requestFailed(platform::HttpRequest& request) override {
        failed = true;
        action = request.userInfo().value("action", "");
    }
    // True after either outcome, so that waiting for a call also ends when the connection fails.
    bool done() const { return finished || failed; }

    bool finished = false;
    bool failed = false;
    std::string body;
    std::string action;
};

class CryptManServerTest : public GameServerTest {
protected:
    // The login keys are written after the base fixture is ready, so its own preparation cannot
    // overwrite them.
    void SetUp() override {
        GameServerTest::SetUp();
        login();
    }

    // The login keys of a player in zone s1, and a few figures to see a flush by.
    static void login() {
        KWUC* state = KWUC::sharedKWUC();
        state->setUserServerID("s1");
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
        state->setMd5Key("feedface");
        state->setUserID("42");
        state->setUserLevel(9);
        state->setRunningLayer("MainLayer");
    }

    // One call to base/playerbase with the current login keys, answered as the rule says.
    Screen call(const json& rule) {
        // The reset has to come before the rule. It also empties the request log, so a test that
        // calls several times can expect exactly one entry per round.
        server_.reset();
        // A null rule leaves the server to its normal signed answer.
        if (!rule.is_null()) {
            EXPECT_TRUE(server_.control(rule));
        }
        KWUC* state = KWUC::sharedKWUC();
        // The keys are read at the time of the call, so a test that lost the login has to run
        // login() again first. "page" is a number on purpose, to see that its type survives the
        // envelope.
        const json params = {{"u", state->userSessionID()}, {"t", state->loginTime()}, {"s", state->userServerID()},
                             {"k", state->md5Key()}, {"uid", state->userID()}, {"page", 2}};
        // The request gets the address of this local as its delegate, so the function must not
        // return before one of the callbacks has run.
        Screen screen;
        auto request = GameHttp::postEnvelope(state->userServerID(), "base/playerbase", "getBase",
                                              CryptMan::sharedCryptMan()->encryptWithDict(params, layer_.get()), &screen);
        EXPECT_TRUE(request);
        // The callbacks arrive on this thread through the task queue; without pumping it here
        // neither would ever run.
        EXPECT_TRUE(pumpUntil([&] { return screen.done(); }));
        return screen;
    }

    // The log entries of a path.
    json logOf(const std::string& path) {
        json out = json::array();
        for (const json& entry : server_.log()) {
            // An entry without a path counts as an empty one instead of throwing.
            if (entry.value("path", "") == path) out.push_back(entry);
        }
        return out;
    }

    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& r : ui_.recordsOf(Kind::Alert)) out.push_back(r.text);
        return out;
    }

    // The fixture owns the layer across the pumping, because CryptMan does not keep the layer it
    // is given alive.
    Ref<ZTLayer> layer_ = ZTLayer::node();
};

TEST_F(CryptManServerTest, ASignedReplyIsAccepted) {
    Screen screen = call(nullptr);
    ASSERT_TRUE(screen.finished);
    EXPECT_EQ(screen.action, "getBase");
    const json payload = CryptMan::sharedCryptMan()->decryptWithDict(screen.body, layer_.get());
    ASSERT_TRUE(payload.is_object()) << screen.body.size();
    EXPECT_EQ(payload.value("f_level", ""), "5");
    EXPECT_EQ(payload.value("u", ""), "1001");
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(CryptMan::sharedCryptMan()->isLostLogin());

    // The server read every parameter from the envelope.
    const json sent = logOf("base/playerbase");
    // Exactly one entry also shows that an accepted reply sends nothing further to this path.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["envelope"], "ok");
    EXPECT_EQ(sent[0]["zone"], "s1");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(sent[0]["params"],
              (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}, {"uid", "42"}, {"page", 2}}));
    // The overlay was shown for the call and closed by the reader.
    EXPECT_EQ(ui_.recordsOf(Kind::ShowLoading).size(), 1u);
    EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).at(0).layer, layer_.get());
}

TEST_F(CryptManServerTest, ExpiredLoginPaths) {
    // Each of these answers has to end in the same way: no payload, the mark set, one farewell
    // call and the expiry alert. The rule gives an "m" every time, yet the fixed expiry text must
    // be shown in its place.
    const char* modes[] = {"uppersig", "nosig", "sys0001", "badsig", "badpayload"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        // The round before flushed the user id and level, and both the call's parameters and the
        // checks below need them.
        login();
        ui_.clear();
        Screen screen = call({{"path", "base/playerbase"}, {"mode", mode}, {"m", "不该显示"}});
        ASSERT_TRUE(screen.finished);
        EXPECT_TRUE(CryptMan::sharedCryptMan()->decryptWithDict(screen.body, layer_.get()).is_null());
        EXPECT_TRUE(CryptMan::sharedCryptMan()->isLostLogin());

        // "user/offline" went out with the old keys, without the overlay.
        ASSERT_TRUE(pumpUntil([&] { return client_->runningCount() == 0; }));
        const json offline = logOf("user/offline");
        ASSERT_EQ(offline.size(), 1u);
        EXPECT_EQ(offline[0]["envelope"], "ok");
        // "uid" is still "42" although the user id is empty by now, so the parameters must be
        // gathered before the state is flushed. "server" comes on top of the login keys;
        // "user/logout" goes out without it.
        EXPECT_EQ(offline[0]["params"], (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"},
                                              {"uid", "42"}, {"server", "s1"}}));
        EXPECT_EQ(ui_.recordsOf(Kind::ShowLoading).size(), 1u);  // the call's own, none for user/offline

        // The game state is flushed; the login keys stay until the next login.
        KWUC* state = KWUC::sharedKWUC();
        EXPECT_EQ(state->userLevel(), 0);
        EXPECT_EQ(state->userID(), "");
        EXPECT_EQ(state->runningLayer(), "");
        EXPECT_EQ(state->md5Key(), "feedface");
        EXPECT_EQ(alerts(), std::vector<std::string>{CryptMan::kExpiredLoginText});

        ui_.confirmLastAlert();
        EXPECT_EQ(ui_.recordsOf(Kind::LoginScene).size(), 1u);
    }
}

TEST_F(CryptManServerTest, AnErrorReplyShowsItsMessageAndKeepsTheLogin) {
    struct Case {
        json rule;
        std::string alert;
    };
    // The first row has a message of its own, the second has none and falls back to the default
    // text, and the third is not JSON at all.
    const Case cases[] = {
        {{{"path", "base/playerbase"}, {"mode", "error"}, {"m", "体力不足"}, {"c", "E100"}}, "体力不足"},
        {{{"path", "base/playerbase"}, {"mode", "error"}, {"c", "E100"}}, FoundationUI::kAlertDefaultText},
        {{{"path", "base/playerbase"}, {"mode", "raw"}, {"status", 502}, {"contentType", "text/html"},
          {"body", "<html>bad gateway</html>"}},
         FoundationUI::kAlertDefaultText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.dump());
        login();
        ui_.clear();
        Screen screen = call(c.rule);
        // The 502 answer also lands in requestFinished: an HTTP error status is not a failed
        // request, and its body goes to the reader like any other.
        ASSERT_TRUE(screen.finished);
        EXPECT_TRUE(CryptMan::sharedCryptMan()->decryptWithDict(screen.body, layer_.get()).is_null());
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
        EXPECT_FALSE(CryptMan::sharedCryptMan()->isLostLogin());
        EXPECT_EQ(KWUC::sharedKWUC()->userLevel(), 9);
        // The wait comes before the log is read, since a farewell call still on its way would
        // otherwise go unnoticed.
        ASSERT_TRUE(pumpUntil([&] { return client_->runningCount() == 0; }));
        EXPECT_TRUE(logOf("user/offline").empty());
        ui_.confirmLastAlert();
        EXPECT_TRUE(ui_.recordsOf(Kind::LoginScene).empty());
    }
}

TEST_F(CryptManServerTest, ADroppedConnectionReachesRequestFailed) {
    // No body arrives, so the reader is not run: there is no alert and no flush, and telling the
    // player is left to the screen.
    Screen screen = call({{"path", "base/playerbase"}, {"mode", "drop"}});
    EXPECT_TRUE(screen.failed);
    EXPECT_FALSE(screen.finished);
    EXPECT_EQ(screen.action, "getBase");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(KWUC::sharedKWUC()->userLevel(), 9);
}

TEST_F(CryptManServerTest, AReplyPastTheGamesCapFailsLikeADroppedConnection) {
    // The shared settings are copied, changed and put back whole, so the other values stay as they
    // were.
    Settings settings = Settings::shared();
    settings.maxReplyBytes = 64;  // the sealed reply of base/playerbase is a few hundred bytes
    Settings::setShared(settings);
    Screen screen = call(nullptr);
    EXPECT_TRUE(screen.failed);
    // The part received before the cap was reached is not handed on.
    EXPECT_TRUE(screen.body.empty());
    EXPECT_EQ(screen.action, "getBase");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(KWUC::sharedKWUC()->userLevel(), 9);
}

TEST_F(CryptManServerTest, ClosingCallsReachTheServerAndTheirFailureIsSilent) {
    KWUC* state = KWUC::sharedKWUC();
    // This test does not go through call(), so it empties the server's log itself.
    server_.reset();
    // Despite its name this sends a request, "user/logout", with the current login keys.
    state->setLogout();
    ASSERT_TRUE(pumpUntil([&] { return client_->runningCount() == 0; }));
    const json logout = logOf("user/logout");
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0]["params"],
              (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"}, {"k", "feedface"}, {"uid", "42"}}));
    // A closing call shows no overlay, and a good reply to it raises no alert.
    EXPECT_TRUE(ui_.records().empty());

    // An error reply to a closing call shows its message; a dropped one nothing.
    ASSERT_TRUE(server_.control({{"path", "user/offline"}, {"mode", "error"}, {"m", "已下线"}}));
    state->setOffline();
    ASSERT_TRUE(pumpUntil([&] { return client_->runningCount() == 0; }));
    EXPECT_EQ(alerts(), std::vector<std::string>{"已下线"});
    ui_.clear();
    // The new rule takes over from the error rule for the same path without a reset.
    ASSERT_TRUE(server_.control({{"path", "user/offline"}, {"mode", "drop"}}));
    state->setOffline();
    ASSERT_TRUE(pumpUntil([&] { return client_->runningCount() == 0; }));
    EXPECT_TRUE(ui_.records().empty());
    // Neither closing call flushes the game state by itself; that belongs to an expired login.
    EXPECT_EQ(state->userLevel(), 9);
}

}  // namespace
