/*
 * Checks that Settings turns JSON text, given directly or read from a file, into a value whose
 * absent members take defaults. Input it refuses yields no value and a non-empty error text that
 * does not repeat a key.
 */
#include <gtest/gtest.h>

#include "game/foundation/state/Settings.h"

namespace {

TEST(Settings, ReadsEveryMemberAndKeepsDefaultsForAbsentOnes) {
    std::string error;
    // Holds an unknown member, which is ignored, and leaves out scheme, dbName and userDbName so
    // that their defaults show.
    const auto s = Settings::fromText(R"({"desKey": "K-------", "userKey": "S-------", "gameDomain": "g.test",
        "contentHost": "c.test", "accountHost": "a.test", "channel": "qrkx", "comment": "ignored",
        "clientVersion": "2.0", "localPassword": "lp", "placeholderEmail": "p@x", "emailDomain": "x.test",
        "maxReplyBytes": 65536, "hosts": {"*.g.test": "127.0.0.1:8080"}})",
                                      &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->desKey, "K-------");
    EXPECT_EQ(s->userKey, "S-------");
    EXPECT_EQ(s->gameDomain, "g.test");
    EXPECT_EQ(s->contentHost, "c.test");
    EXPECT_EQ(s->accountHost, "a.test");
    EXPECT_EQ(s->channel, "qrkx");
    EXPECT_EQ(s->clientVersion, "2.0");
    EXPECT_EQ(s->localPassword, "lp");
    EXPECT_EQ(s->placeholderEmail, "p@x");
    EXPECT_EQ(s->emailDomain, "x.test");
    EXPECT_EQ(s->hosts.at("*.g.test"), "127.0.0.1:8080");
    EXPECT_EQ(s->maxReplyBytes, 65536u);
    EXPECT_EQ(s->scheme, "http");
    EXPECT_EQ(s->dbName, "kwomb.db");
    EXPECT_EQ(s->userDbName, "user.db");
    // An empty object is valid input; the default limit is 4 * 1024 * 1024 = 4194304 bytes.
    EXPECT_EQ(Settings::fromText("{}")->maxReplyBytes, 4u * 1024 * 1024);
}

TEST(Settings, RefusesBadFilesWithoutQuotingThem) {
    // Covers empty text, a top level that is no object, members of the wrong type, and reply
    // limits that are not positive whole numbers. In the SECRET12 case the first key is well
    // formed and the second is not.
    const char* bad[] = {"", "[1]", "{\"desKey\": 12345678}", "{\"hosts\": [\"a\"]}", "{\"hosts\": {\"a\": 1}}",
                         "{\"desKey\": \"SECRET12\", \"userKey\": 5}", "{\"maxReplyBytes\": 0}",
                         "{\"maxReplyBytes\": -1}", "{\"maxReplyBytes\": 1.5}", "{\"maxReplyBytes\": \"4096\"}"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(Settings::fromText(text, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("SECRET12"), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(Settings::loadFile("/nonexistent/settings.json", &error));
    EXPECT_FALSE(error.empty());
}

#ifdef ZT_SOURCE_DIR
TEST(Settings, TheRepositoryTestSettingsLoad) {
    std::string error;
    // The macro must expand to a string literal, because it is joined with the path at compile
    // time.
    const auto s = Settings::loadFile(ZT_SOURCE_DIR "/resources/devserver/settings.json", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->desKey.size(), 8u);
    EXPECT_EQ(s->userKey.size(), 8u);
    EXPECT_EQ(s->channel, "qrkw");
}
#endif

}  // namespace
