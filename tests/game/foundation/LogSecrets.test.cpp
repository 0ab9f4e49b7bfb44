// No secret reaches the log, even at its most verbose level: every line is
// captured while a channel login and a signed call go to the stand-in server
// and back, and while the databases fail (a wrong key, a file that is not a
// database, a damaged page) and succeed, and none holds the key string, the
// salt, a password, an envelope's "d", a login token or a database key.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/net/CryptMan.h"
#include "platform/log/Log.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/game/foundation/GameServerFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using nlohmann::json;
using platform::log::Capture;
using platform::log::Level;

class LogSecretsTest : public GameServerTest {
protected:
    // Keeps the text as a secret to look for (a short or empty one would match by chance).
    void secret(const json& value) {
        const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        ASSERT_GE(text.size(), 6u) << "too short to look for: " << text;
        secrets_.push_back(text);
    }

    // The reply's "d" and its payload (null when it does not read).
    json payloadOf(const Reply& reply, bool verified) {
        EXPECT_TRUE(reply.finished);
        const json body = json::parse(reply.body, nullptr, false);
        if (body.is_object() && body.contains("d")) secret(body["d"]);
        CryptMan* crypt = CryptMan::sharedCryptMan();
        return verified ? crypt->decryptWithDict(reply.body, layer_.get())
                        : crypt->decryptWithDictNotCheck(reply.body, layer_.get());
    }

    std::vector<std::string> secrets_;
    Ref<ZTLayer> layer_ = ZTLayer::node();
};

TEST_F(LogSecretsTest, NoLineHoldsASecretAtTheMostVerboseLevel) {
    Capture capture(Level::Trace);
    const Settings& settings = Settings::shared();
    secret(settings.desKey);
    secret(settings.userKey);
    secret(settings.localPassword);
    CryptMan* crypt = CryptMan::sharedCryptMan();
    KWUC* state = KWUC::sharedKWUC();

    // The game-server login with the channel's token "sid"; the reply brings the login keys.
    const std::string zone = "zone7q";
    const json login = {{"nick", "tester"}, {"uid", "c-4417"},      {"sid", "sid-9b1e52d7"},
                        {"s", zone},        {"udid", "udid-3c0a61"}, {"kick", 0}};
    secret(login["sid"]);
    secret(zone);
    const std::string loginEnvelope = crypt->encryptWithDictNoLoading(login);
    secret(loginEnvelope);
    const json keys = payloadOf(post(zone, "qr/login", loginEnvelope), false);
    ASSERT_TRUE(keys.is_object());
    for (const char* key : {"u", "t", "k"}) secret(keys.at(key));

    // A signed call with those keys, read by the verifying reader.
    state->setUserServerID(zone);
    state->setUserSessionID(keys["u"].get<std::string>());
    state->setLoginTime(keys["t"].is_string() ? keys["t"].get<std::string>() : keys["t"].dump());
    state->setMd5Key(keys["k"].get<std::string>());
    state->setUserID("42");
    const json params = {{"u", state->userSessionID()}, {"t", state->loginTime()}, {"s", zone},
                         {"k", state->md5Key()},        {"uid", "42"},            {"page", 2}};
    const std::string envelope = crypt->encryptWithDict(params, layer_.get());
    secret(envelope);
    const json payload = payloadOf(post(zone, "base/playerbase", envelope), true);
    ASSERT_TRUE(payload.is_object()) << ui_.records().size();
    secret(payload.at("k"));

    // The account row (password and channel token among its values) written to
    // a good user database, then to one under a wrong key and to one that is
    // not a database; the game database read with a damaged page.
    TempFolder tmp;
    const std::string wrongKey = "wrong-db-key-77d1";
    secret(wrongKey);
    state->setUserEmail("player-5f1c@auto.kwomb.test");
    state->setUserPassword("pw-0b8e41d2");
    state->setHockSID(login["sid"].get<std::string>());
    secret(state->userEmail());
    secret(state->userPassword());
    const auto userDb = [&](const std::string& name) {
        UserManFiles files;
        files.userDb = tmp.at(name);
        return files;
    };
    dbtest::copyPackaged("user.db", tmp.at("good.db"));
    dbtest::copyPackaged("user.db", tmp.at("wrong-key.db"));
    std::ofstream(tmp.at("text.db")) << "a text file, not a database, long enough to fill a header";
    for (const auto& [name, dbKey, works] : {std::tuple{"good.db", settings.desKey, true},
                                             std::tuple{"wrong-key.db", wrongKey, false},
                                             std::tuple{"text.db", settings.desKey, false}}) {
        Ref<UserMan> user = UserMan::createWithFiles(userDb(name), dbKey, state);
        EXPECT_EQ(user->userLogin(), works) << name;
    }
    const std::filesystem::path gameDb = dbtest::copyPackaged("kwomb.db", tmp.at("kwomb.db"));
    ASSERT_GT(dbtest::zeroTablePage(gameDb, settings.desKey, "t_system"), 1);
    Ref<SqlMan> game = SqlMan::createWithFile(gameDb, settings.desKey);
    EXPECT_EQ(game->getDBVersion(), 0);

    const std::vector<Capture::Line> lines = capture.lines();
    bool refused = false, damaged = false;
    for (const Capture::Line& line : lines) {
        refused = refused || line.text.find("file is encrypted or is not a database") != std::string::npos;
        damaged = damaged || line.text.find("database disk image is malformed") != std::string::npos;
        for (const std::string& s : secrets_) {
            EXPECT_EQ(line.text.find(s), std::string::npos) << "[" << line.logger << "] " << line.text;
        }
    }
    EXPECT_TRUE(refused && damaged) << "the failures were not logged";
}

}  // namespace
