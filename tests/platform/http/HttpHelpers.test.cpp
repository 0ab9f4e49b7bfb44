// The client's pure helpers: form encoding, charset parameters, host map.

#include <gtest/gtest.h>

#include "platform/http/HttpClient.h"
#include "tests/platform/http/MainPump.h"

using namespace platform;

TEST(HttpHelpers, FormFieldsKeepOnlyUnreservedCharactersAsTheyAre) {
    EXPECT_EQ(http::percentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(http::percentEncode("a+b/c=="), "a%2Bb%2Fc%3D%3D");
    EXPECT_EQ(http::percentEncode("x y&z"), "x%20y%26z");
    EXPECT_EQ(http::percentEncode("\xe7\xb3\xbb"), "%E7%B3%BB");
    EXPECT_EQ(http::formBody({{"d", "ab+/="}, {"k y", ""}}), "d=ab%2B%2F%3D&k%20y=");
    EXPECT_EQ(http::formBody({}), "");

    auto request = HttpRequest::post("http://h/p");
    request->setPostValue("1+1", "d");
    EXPECT_EQ(request->postBody(), "d=1%2B1");
}

TEST(HttpHelpers, CharsetIsReadFromTheContentType) {
    const std::pair<const char*, const char*> cases[] = {
        {"text/html; charset=UTF-8", "utf-8"},
        {"application/json;charset=\"gbk\"", "gbk"},
        {"text/plain; format=flowed; Charset = ISO-8859-1 ", "iso-8859-1"},
        {"text/plain", ""},
        {"", ""},
    };
    for (const auto& [type, charset] : cases) EXPECT_EQ(http::charsetOf(type), charset) << type;

    std::string out;
    EXPECT_FALSE(http::decodeToUtf8("abc", "no-such-charset", out));
    EXPECT_FALSE(http::decodeToUtf8("\xc0\xaf", "utf-8", out));  // overlong
    EXPECT_FALSE(http::decodeToUtf8("\xe7\xb3", "utf-8", out));  // cut short
    EXPECT_TRUE(http::decodeToUtf8("", "utf-8", out));
    EXPECT_EQ(out, "");
}

TEST(HttpHelpers, HostMapPrefersExactThenLongestWildcardThenAny) {
    MainPump pump;
    HttpClient client(pump.poster());
    EXPECT_EQ(client.mappedAddress("s1.game.test"), "");
    client.setHostMap({{"*", "127.0.0.1:1"},
                       {"*.test", "127.0.0.1:2"},
                       {"*.game.test", "127.0.0.1:3"},
                       {"content.game.test", "127.0.0.1:4"}});
    const std::pair<const char*, const char*> cases[] = {
        {"content.game.test", "127.0.0.1:4"}, {"CONTENT.game.test", "127.0.0.1:4"}, {"s1.game.test", "127.0.0.1:3"},
        {"a.b.game.test", "127.0.0.1:3"},     {"game.test", "127.0.0.1:2"},         {"other.org", "127.0.0.1:1"},
    };
    for (const auto& [host, address] : cases) EXPECT_EQ(client.mappedAddress(host), address) << host;
}

TEST(HttpHelpers, UserAgentFollowsTheUsualForm) {
    EXPECT_EQ(HttpClient::formatUserAgent("kwomb", "1.2", "iPhone", "iPhone OS", "6.1", "zh_CN"),
              "kwomb 1.2 (iPhone; iPhone OS 6.1; zh_CN)");
}
