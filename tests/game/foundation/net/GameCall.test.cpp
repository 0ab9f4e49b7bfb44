// A screen's server call through the kit, against the stand-in server: the
// login keys go with it, the reply reaches the screen that asked, and nothing
// reaches a screen that is gone.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTScene.h"
#include "game/foundation/net/GameCall.h"
#include "tests/game/foundation/GameServerFixture.h"

namespace {

using nlohmann::json;
using Kind = RecordingFoundationUI::Kind;

// A screen whose members take the reply and the failure.
class ReplyLayer : public ZTLayer {
    ZT_CLASS(ReplyLayer)

public:
    // push_back copies the payload, so the test can read it long after the callback has returned.
    void onReply(const json& payload) { replies.push_back(payload); }
    void onFailure() { ++failures; }
    std::vector<json> replies;
    int failures = 0;

protected:
    // Being protected, the destructor rules out a ReplyLayer on the stack or a plain delete in a
    // test; the cases below hold it in a Ref taken from layer().
    ~ReplyLayer() override = default;
};

// The three forms of a call, for the cases every form must pass alike.
enum class Form { Block, Member, WithoutLayer };
// The text goes into the trace of a failing round, to tell which form was running. The return
// after the switch is reached only by a value outside the three enumerators.
const char* nameOf(Form form) {
    switch (form) {
        case Form::Block: return "block form";
        case Form::Member: return "member form";
        case Form::WithoutLayer: return "call without a layer";
    }
    return "";
}

// Signs in with fixed login values and collects in its own fields what the block form hands back.
// The member forms write to the ReplyLayer instead, so tests of those read the layer's fields.
class GameCallTest : public GameServerTest {
protected:
    // The login values are distinct so that a sent request shows which one landed under which key:
    // the user id under u, the login time under t and the md5 key under k. The server is reset
    // last, so a test counts requests from its own start.
    void SetUp() override {
        GameServerTest::SetUp();
        KWUC* state = KWUC::sharedKWUC();
        state->setUserServerID("s1");
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
        state->setMd5Key("feedface");
        server_.reset();
    }
    // The callbacks made by send() capture the fixture. Waiting for the count to reach zero before
    // the base tears down keeps a late reply from writing into a destroyed fixture.
    void TearDown() override {
        pumpUntil([] { return GameCall::inFlightCount() == 0; });
        GameServerTest::TearDown();
    }

    // Sends base/playerbase from the layer; what came back is kept in the fields.
    bool send(ZTNode* layer, const GameCallOptions& options = {}) {
        // The key s is also one of the login keys, so this parameter forces a collision that the
        // first test examines, while page is new to the request. Both callbacks capture the
        // fixture and not the layer, so they do not depend on the layer being alive.
        return GameCall::send(
            layer, "base/playerbase", {{"page", 2}, {"s", "ignored"}},
            [this](const json& payload) { replies.push_back(payload); }, options, [this] { ++failures; });
    }
    // Tests assert the result, because checks such as "no reply came" prove nothing while a call
    // is still under way.
    bool settle() {
        return pumpUntil([] { return GameCall::inFlightCount() == 0; });
    }
    // Gives only the texts, in the order recorded. The layer an alert stood on is checked apart
    // from this, through the records themselves.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& r : ui_.recordsOf(Kind::Alert)) out.push_back(r.text);
        return out;
    }

    std::vector<json> replies;
    int failures = 0;
};

TEST_F(GameCallTest, AReplyReachesTheScreenWithTheLoginKeysSent) {
    Ref<ZTLayer> screen = ZTLayer::node();
    ASSERT_TRUE(send(screen));
    // The call is still counted here because the reply is handled only once settle() pumps.
    EXPECT_EQ(GameCall::inFlightCount(), 1u);
    ASSERT_TRUE(settle());

    ASSERT_EQ(replies.size(), 1u);
    // With the default "" a missing f_level shows up as a failed comparison and not as an
    // exception.
    EXPECT_EQ(replies[0].value("f_level", ""), "5");
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(alerts().empty());
    // The call's keys come after the login keys, so a key of the call wins.
    const json log = server_.log();
    ASSERT_EQ(log.size(), 1u);
    // The whole object is compared, so an extra or a missing key fails as well. The zone "s1" set
    // in SetUp would have been sent as s; the call's "ignored" has replaced it.
    EXPECT_EQ(log[0]["params"],
              (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "ignored"}, {"k", "feedface"}, {"page", 2}}));
    // The overlay came and went on the screen.
    ASSERT_EQ(ui_.recordsOf(Kind::ShowLoading).size(), 1u);
    // No options were given, so this also pins the default overlay to the animated one.
    EXPECT_TRUE(ui_.recordsOf(Kind::ShowLoading)[0].animated);
    EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).at(0).layer, screen.get());
}

// Runs three forms against four server answers, twelve rounds in all. In every round the screen is
// freed between the sending and the reply, and after that neither a callback nor a sign on the
// interface may follow.
TEST_F(GameCallTest, AScreenFreedWhileItsReplyIsInFlightIsNeverCalled) {
    struct Case {
        const char* name;
        // A null rule leaves the server to its ordinary good reply.
        json rule;
    };
    const Case cases[] = {
        {"reply", nullptr},
        {"error reply", {{"path", "base/playerbase"}, {"mode", "error"}, {"m", "体力不足"}}},
        {"expired login", {{"path", "base/playerbase"}, {"mode", "sys0001"}}},
        {"dropped connection", {{"path", "base/playerbase"}, {"mode", "drop"}}},
    };
    for (const Form form : {Form::Block, Form::Member, Form::WithoutLayer}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(form)) + ", " + c.name);
            // Each round needs a clean server and clean interface records, or the counts below
            // would include what an earlier round left behind.
            server_.reset();
            if (!c.rule.is_null()) {
                ASSERT_TRUE(server_.control(c.rule));
            }
            ui_.clear();
            // Declared outside the block so that it outlives the screen's Ref and can tell whether
            // the screen is gone.
            ZTWeak<ReplyLayer> watched;
            {
                Ref<ReplyLayer> screen = ReplyLayer::layer();
                watched = screen.get();
                // An autorelease pool may still hold a reference from the creation. Draining while
                // the Ref holds the screen leaves the Ref as the owner that counts, so the end of
                // the block frees the screen.
                ZTPoolManager::current().drainAll();
                const json params = {{"page", 2}};
                switch (form) {
                    case Form::Block: ASSERT_TRUE(send(screen)); break;
                    case Form::Member:
                        ASSERT_TRUE(GameCall::call(screen.get(), "base/playerbase", params, &ReplyLayer::onReply,
                                                   &ReplyLayer::onFailure));
                        break;
                    case Form::WithoutLayer:
                        ASSERT_TRUE(GameCall::callWithoutLayer(screen.get(), "base/playerbase", params,
                                                               &ReplyLayer::onReply));
                        break;
                }
            }
            // Checked before any reply is handled: were the screen still alive here, the rest of
            // the round would say nothing about freed screens.
            ASSERT_TRUE(watched.expired()) << "the call must not keep the screen";
            ASSERT_TRUE(settle());
            // The block form's lambdas could still run, since they belong to the fixture. That
            // they did not shows the call itself held the reply back.
            EXPECT_TRUE(replies.empty());
            EXPECT_EQ(failures, 0);
            EXPECT_TRUE(ui_.recordsOf(Kind::Alert).empty());
            // Closing the overlay needs the layer it was shown on, so a freed screen leaves no
            // closing record.
            EXPECT_TRUE(ui_.recordsOf(Kind::CloseLoading).empty());
            // With a living caller the expired login does lead to one such request, as the test of
            // calls without a layer shows.
            EXPECT_EQ(server_.requestsOf("user/offline").size(), 0u) << "an unread reply ends no login";
        }
    }
}

TEST_F(GameCallTest, TheMemberFormHandsTheReplyAndTheFailureToTheLayersMembers) {
    Ref<ReplyLayer> screen = ReplyLayer::layer();
    ASSERT_TRUE(GameCall::call(screen.get(), "base/playerbase", {{"page", 2}}, &ReplyLayer::onReply,
                               &ReplyLayer::onFailure, {.loading = GameCallOptions::Loading::Still}));
    ASSERT_TRUE(settle());
    ASSERT_EQ(screen->replies.size(), 1u);
    EXPECT_EQ(screen->replies[0].value("f_level", ""), "5");
    EXPECT_EQ(screen->failures, 0);
    ASSERT_EQ(ui_.recordsOf(Kind::ShowLoading).size(), 1u);
    EXPECT_EQ(ui_.recordsOf(Kind::ShowLoading)[0].layer, screen.get());
    EXPECT_FALSE(ui_.recordsOf(Kind::ShowLoading)[0].animated);

    // A dropped connection: the network alert on the layer, then its failure member.
    ASSERT_TRUE(server_.control({{"path", "base/playerbase"}, {"mode", "drop"}}));
    // Dropping the first call's records makes index 0 below the alert of the second call. The
    // layer's own fields are not cleared, so its reply count must stay at 1 while its failure
    // count goes from 0 to 1.
    ui_.clear();
    ASSERT_TRUE(GameCall::call(screen.get(), "base/playerbase", {}, &ReplyLayer::onReply, &ReplyLayer::onFailure));
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->replies.size(), 1u);
    EXPECT_EQ(screen->failures, 1);
    EXPECT_EQ(alerts(), std::vector<std::string>{GameCallOptions::kNetworkErrorText});
    EXPECT_EQ(ui_.recordsOf(Kind::Alert)[0].layer, screen.get());
}

// Without a layer the alerts need another place to stand. The scene gets two children, so an alert
// on the caller and an alert on the first child can be told apart.
TEST_F(GameCallTest, ACallWithoutALayerShowsNoOverlayAndAlertsOnTheRunningScenesFirstChild) {
    ZTDirector* director = ZTDirector::sharedDirector();
    ZTScene* scene = ZTScene::node();
    ZTLayer* first = ZTLayer::node();
    scene->addChild(first);
    director->runWithScene(scene);
    // The caller stands on top of the scene, as the top bar does.
    Ref<ReplyLayer> caller = ReplyLayer::layer();
    // The z-order of 10 keeps the caller behind the plain layer in child order, so the caller is
    // not the first child.
    scene->addChild(caller.get(), 10);

    struct Case {
        const char* name;
        json rule;
        // Chooses the reader through the options: the error reply goes through the plain one, the
        // other two through the verifying one.
        bool verified;
        std::vector<std::string> alerts;
        std::size_t offline;  // "user/offline" requests: the login ended
    };
    const Case cases[] = {
        {"an error reply", {{"path", "base/playerbase"}, {"mode", "error"}, {"m", "体力不足"}}, false, {"体力不足"}, 0},
        {"an expired login", {{"path", "base/playerbase"}, {"mode", "sys0001"}}, true, {"操作已过期,请重新登录"}, 1},
        {"a dropped connection", {{"path", "base/playerbase"}, {"mode", "drop"}}, true,
         {GameCallOptions::kNetworkErrorText}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.reset();
        ASSERT_TRUE(server_.control(c.rule));
        ui_.clear();
        // Asked for the animated overlay, which a call without a layer never shows.
        ASSERT_TRUE(GameCall::callWithoutLayer(caller.get(), "base/playerbase", {}, &ReplyLayer::onReply,
                                               {.loading = GameCallOptions::Loading::Animated,
                                                .verified = c.verified}));
        // The request that ends the login may come after the call itself has left the count, so
        // both are awaited. For the cases expecting 0 the second condition holds at once.
        ASSERT_TRUE(pumpUntil([&] { return GameCall::inFlightCount() == 0 && server_.requestsOf("user/offline").size() >= c.offline; }));
        EXPECT_TRUE(ui_.recordsOf(Kind::ShowLoading).empty());
        EXPECT_EQ(alerts(), c.alerts);
        // An alert on the caller would fail here, although the caller made the call.
        for (const auto& alert : ui_.recordsOf(Kind::Alert)) EXPECT_EQ(alert.layer, first);
        EXPECT_TRUE(caller->replies.empty());
    }

    // A good reply reaches the target.
    server_.reset();
    ASSERT_TRUE(GameCall::callWithoutLayer(caller.get(), "base/playerbase", {}, &ReplyLayer::onReply));
    ASSERT_TRUE(settle());
    ASSERT_EQ(caller->replies.size(), 1u);
    EXPECT_EQ(caller->replies[0].value("f_level", ""), "5");
    // Taken off the scene before the director ends; the Ref still holds the caller until the test
    // returns.
    caller->removeFromParentAndCleanup(true);
    director->end();
}

TEST_F(GameCallTest, ATransportFailureShowsTheNetworkAlertThenTellsTheScreen) {
    struct Case {
        const char* name;
        // An engaged value is the text to show; nullopt asks for no alert, yet the failure
        // callback must still run.
        std::optional<std::string> alert;
    };
    const Case cases[] = {{"the network alert", GameCallOptions::kNetworkErrorText},
                          {"a screen's own text", "领取失败"},
                          {"a silent call", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.reset();
        ASSERT_TRUE(server_.control({{"path", "base/playerbase"}, {"mode", "drop"}}));
        ui_.clear();
        // The counter lives in the fixture and would add up over the cases. The replies need no
        // clearing, as they must stay empty throughout.
        failures = 0;
        Ref<ZTLayer> screen = ZTLayer::node();
        GameCallOptions options;
        options.failureAlert = c.alert;
        ASSERT_TRUE(send(screen, options));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(failures, 1);
        // The overlay closes on a failure too, the silent one included. With no record at()
        // throws, which fails the test instead of reading past the end.
        EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).at(0).layer, screen.get());
        if (c.alert) {
            EXPECT_EQ(alerts(), std::vector<std::string>{*c.alert});
            EXPECT_EQ(ui_.recordsOf(Kind::Alert)[0].layer, screen.get());
        } else {
            EXPECT_TRUE(alerts().empty());
        }
    }
}

// An error answered by the server is not a transport failure: the reader shows the server's own
// text, and then neither the reply nor the failure callback runs.
TEST_F(GameCallTest, AReplyTheReaderDealtWithReachesNobody) {
    ASSERT_TRUE(server_.control({{"path", "base/playerbase"}, {"mode", "error"}, {"m", "体力不足"}}));
    Ref<ZTLayer> screen = ZTLayer::node();
    ASSERT_TRUE(send(screen));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(alerts(), std::vector<std::string>{"体力不足"});
}

TEST_F(GameCallTest, OptionsChooseTheOverlayAndTheReader) {
    // The plain reader takes an unsigned payload the verifying one would refuse.
    ASSERT_TRUE(server_.control({{"path", "base/playerbase"}, {"mode", "nosig"}}));
    Ref<ZTLayer> screen = ZTLayer::node();
    GameCallOptions options;
    options.loading = GameCallOptions::Loading::None;
    options.verified = false;
    ASSERT_TRUE(send(screen, options));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].value("f_level", ""), "5");
    // Loading::None leaves no overlay record at all, where the default would have left one.
    EXPECT_TRUE(ui_.recordsOf(Kind::ShowLoading).empty());
}

TEST_F(GameCallTest, NothingIsSentWhenTheZoneIsNotAHostName) {
    // The dot and the slash are both characters that a host label may not hold, so no address can
    // be formed from this zone.
    KWUC::sharedKWUC()->setUserServerID("evil.example/");
    Ref<ZTLayer> screen = ZTLayer::node();
    EXPECT_FALSE(send(screen));
    EXPECT_EQ(GameCall::inFlightCount(), 0u);
    // A refused call still closes the overlay once, so the screen is not left covered with no
    // reply to come.
    EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).size(), 1u);
    // A call from a null layer is refused as well; the empty log below covers both attempts.
    EXPECT_FALSE(GameCall::send(nullptr, "base/playerbase", {}, [](const json&) {}));
    EXPECT_TRUE(server_.log().empty());
}

}  // namespace
