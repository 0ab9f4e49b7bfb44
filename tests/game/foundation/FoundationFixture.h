#pragma once
// A test case with fake settings (key string "TEST-KEY", salt "TESTSALT") and
// a fresh recorder in place of the alert, toast and wait overlay; both are
// put back afterwards. The shared KWUC's game state is flushed and its login
// keys cleared before and after, so that nothing is sent by accident, and
// CryptMan's mark of an ended login is forgotten, so that no case's alert
// leads to the login scene for an expiry an earlier case met.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "game/foundation/crypto/EnvelopeCipher.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/json/JsonPack.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"

inline Settings testSettings() {
    Settings s;
    s.desKey = "TEST-KEY";
    s.userKey = "TESTSALT";
    s.gameDomain = "kwomb.test";
    s.placeholderEmail = "guest@placeholder.kwomb.test";
    s.emailDomain = "auto.kwomb.test";
    return s;
}

inline void clearLoginKeys(KWUC* state) {
    state->flushCache();
    state->setUserSessionID("");
    state->setLoginTime("");
    state->setUserServerID("");
    state->setMd5Key("");
    CryptMan::sharedCryptMan()->forgetLostLogin();
}

class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Settings::shared();
        Settings::setShared(testSettings());
        FoundationUI::setShared(&ui_);
        clearLoginKeys(KWUC::sharedKWUC());
    }
    void TearDown() override {
        clearLoginKeys(KWUC::sharedKWUC());
        FoundationUI::setShared(nullptr);
        Settings::setShared(saved_);
        ZTPoolManager::current().drainAll();
    }

    // A server reply {"r": 1, "d": payload enciphered} under the test key.
    static std::string okReply(const nlohmann::json& payload) {
        EnvelopeCipher cipher("TEST-KEY");
        return nlohmann::json{{"r", 1}, {"d", cipher.seal(ztPrettyJSON(payload))}}.dump();
    }
    // A payload with the login keys and its signature under the test salt.
    static nlohmann::json signedPayload(nlohmann::json payload) {
        payload["u"] = "1001";
        payload["t"] = "1700000000";
        payload["s"] = "s1";
        payload["k"] = stringWithMD5("TESTSALT10011700000000s1");
        return payload;
    }

    RecordingFoundationUI ui_;
    Settings saved_;
};
