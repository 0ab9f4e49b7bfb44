/*
 * Checks how server addresses are built from a zone or a host name, and that a malformed name
 * yields none. The label check is tested alone first, then through the address builders, which
 * answer with an empty string, and the senders, which answer with null. The address tests replace
 * the shared settings, so they save them first and put them back at the end.
 */
#include <gtest/gtest.h>

#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace {

TEST(GameHttp, AZoneMustBeOneDNSLabel) {
    struct Case {
        const char* label;
        bool ok;
    };
    const Case cases[] = {
        {"s1", true},
        {"zone-01", true},
        {"ABCxyz019", true},
        {"", false},
        {"a.b", false},
        {"evil.example/x?", false},
        {"a b", false},
        {"a:80", false},
        {"a@b", false},
        {"区", false},
        {"a%2Fb", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GameHttp::isHostLabel(c.label), c.ok) << c.label;
    // A DNS label holds at most 63 characters, so 63 is the longest accepted and 64 the first
    // refused.
    EXPECT_TRUE(GameHttp::isHostLabel(std::string(63, 'a')));
    EXPECT_FALSE(GameHttp::isHostLabel(std::string(64, 'a')));
}

TEST(GameHttp, FormsTheZoneAddress) {
    const Settings saved = Settings::shared();
    Settings s = testSettings();
    s.scheme = "http";
    Settings::setShared(s);
    EXPECT_EQ(GameHttp::serverURL("s1", "pve/list"), "http://s1.kwomb.test/pve/list");
    EXPECT_EQ(GameHttp::serverURL("qrkw", "system/getclientversion/p/qrkw"),
              "http://qrkw.kwomb.test/system/getclientversion/p/qrkw");
    // The '#' would end the host part of an address early, and the dots add labels to it.
    EXPECT_EQ(GameHttp::serverURL("x.evil.example#", "pve/list"), "");
    EXPECT_EQ(GameHttp::postEnvelope("x/y", "pve/list", "getList", "d", nullptr), nullptr);
    Settings::setShared(saved);
}

TEST(GameHttp, FormsANamedHostsAddressOnlyForAHostName) {
    const Settings saved = Settings::shared();
    Settings s = testSettings();
    s.scheme = "http";
    Settings::setShared(s);
    EXPECT_EQ(GameHttp::hostURL("account.kwomb.test", "user/binding"), "http://account.kwomb.test/user/binding");
    EXPECT_EQ(GameHttp::hostURL("localhost", "user/binding"), "http://localhost/user/binding");
    // Unlike a zone, a host may have several labels, but empty ones are refused, whether leading,
    // in the middle or trailing.
    for (const char* bad : {"", ".kwomb.test", "account..test", "account.test.", "a@b.test", "a.test/x", "a.test:80"}) {
        EXPECT_EQ(GameHttp::hostURL(bad, "user/binding"), "") << bad;
    }
    EXPECT_EQ(GameHttp::postEnvelopeToHost("a.test/x", "user/binding", "binding", "d", nullptr), nullptr);
    Settings::setShared(saved);
}

}  // namespace
