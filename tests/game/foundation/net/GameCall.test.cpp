// A screen's server call through the kit, against the stand-in server: the
// login keys go with it, the reply reaches the screen that asked, and nothing
// reaches a screen that is gone.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/net/GameCall.h"
#include "tests/game/foundation/GameServerFixture.h"

namespace {

using nlohmann::json;
using Kind = RecordingFoundationUI::Kind;

class GameCallTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        KWUC* state = KWUC::sharedKWUC();
        state->setUserServerID("s1");
        state->setUserSessionID("1001");
        state->setLoginTime("1700000000");
        state->setMd5Key("feedface");
        server_.reset();
    }
    void TearDown() override {
        pumpUntil([] { return GameCall::inFlightCount() == 0; });
        GameServerTest::TearDown();
    }

    // Sends base/playerbase from the layer; what came back is kept in the fields.
    bool send(ZTNode* layer, const GameCallOptions& options = {}) {
        return GameCall::send(
            layer, "base/playerbase", {{"page", 2}, {"s", "ignored"}},
            [this](const json& payload) { replies.push_back(payload); }, options, [this] { ++failures; });
    }
    bool settle() {
        return pumpUntil([] { return GameCall::inFlightCount() == 0; });
    }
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
    EXPECT_EQ(GameCall::inFlightCount(), 1u);
    ASSERT_TRUE(settle());

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].value("f_level", ""), "5");
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(alerts().empty());
    // The call's keys come after the login keys, so a key of the call wins.
    const json log = server_.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["params"],
              (json{{"u", "1001"}, {"t", "1700000000"}, {"s", "ignored"}, {"k", "feedface"}, {"page", 2}}));
    // The overlay came and went on the screen.
    ASSERT_EQ(ui_.recordsOf(Kind::ShowLoading).size(), 1u);
    EXPECT_TRUE(ui_.recordsOf(Kind::ShowLoading)[0].animated);
    EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).at(0).layer, screen.get());
}

TEST_F(GameCallTest, AScreenFreedWhileItsReplyIsInFlightIsNeverCalled) {
    struct Case {
        const char* name;
        json rule;
    };
    const Case cases[] = {
        {"reply", nullptr},
        {"error reply", {{"path", "base/playerbase"}, {"mode", "error"}, {"m", "体力不足"}}},
        {"dropped connection", {{"path", "base/playerbase"}, {"mode", "drop"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.reset();
        if (!c.rule.is_null()) {
            ASSERT_TRUE(server_.control(c.rule));
        }
        ui_.clear();
        ZTWeak<ZTLayer> watched;
        {
            Ref<ZTLayer> screen = ZTLayer::node();
            watched = screen.get();
            ZTPoolManager::current().drainAll();
            ASSERT_TRUE(send(screen));
        }
        ASSERT_TRUE(watched.expired()) << "the call must not keep the screen";
        ASSERT_TRUE(settle());
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(failures, 0);
        EXPECT_TRUE(ui_.recordsOf(Kind::Alert).empty());
        EXPECT_TRUE(ui_.recordsOf(Kind::CloseLoading).empty());
    }
}

TEST_F(GameCallTest, ATransportFailureShowsTheNetworkAlertThenTellsTheScreen) {
    struct Case {
        const char* name;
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
        failures = 0;
        Ref<ZTLayer> screen = ZTLayer::node();
        GameCallOptions options;
        options.failureAlert = c.alert;
        ASSERT_TRUE(send(screen, options));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).at(0).layer, screen.get());
        if (c.alert) {
            EXPECT_EQ(alerts(), std::vector<std::string>{*c.alert});
            EXPECT_EQ(ui_.recordsOf(Kind::Alert)[0].layer, screen.get());
        } else {
            EXPECT_TRUE(alerts().empty());
        }
    }
}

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
    EXPECT_TRUE(ui_.recordsOf(Kind::ShowLoading).empty());
}

TEST_F(GameCallTest, NothingIsSentWhenTheZoneIsNotAHostName) {
    KWUC::sharedKWUC()->setUserServerID("evil.example/");
    Ref<ZTLayer> screen = ZTLayer::node();
    EXPECT_FALSE(send(screen));
    EXPECT_EQ(GameCall::inFlightCount(), 0u);
    EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).size(), 1u);
    EXPECT_FALSE(GameCall::send(nullptr, "base/playerbase", {}, [](const json&) {}));
    EXPECT_TRUE(server_.log().empty());
}

}  // namespace
