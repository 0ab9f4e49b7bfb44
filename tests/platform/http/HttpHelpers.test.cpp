// The client's pure helpers: form encoding, charset parameters, host map.

#include <gtest/gtest.h>

#include "platform/http/HttpClient.h"
#include "platform/http/HttpText.h"
#include "tests/platform/http/MainPump.h"

using namespace platform;

TEST(HttpHelpers, FormFieldsKeepOnlyUnreservedCharactersAsTheyAre) {
    EXPECT_EQ(http::percentEncode("AZaz09-._~"), "AZaz09-._~");
    // A bare plus sign in a form body is read back as a space, and "/" and "=" have their own
    // meaning there, so base64-like values must come out escaped.
    EXPECT_EQ(http::percentEncode("a+b/c=="), "a%2Bb%2Fc%3D%3D");
    EXPECT_EQ(http::percentEncode("x y&z"), "x%20y%26z");
    // Text beyond ASCII is escaped byte by byte: the three UTF-8 bytes of one character give three
    // escapes.
    EXPECT_EQ(http::percentEncode("\xe7\xb3\xbb"), "%E7%B3%BB");
    // Names are escaped like values, and an empty value still keeps its "=".
    EXPECT_EQ(http::formBody({{"d", "ab+/="}, {"k y", ""}}), "d=ab%2B%2F%3D&k%20y=");
    EXPECT_EQ(http::formBody({}), "");

    auto request = HttpRequest::post("http://h/p");
    // The value comes first and the field name second: "1+1" is stored under "d".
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
    // The charset comes back in lower case, without quotes or surrounding spaces, and the
    // parameter name matches in any case. A missing parameter gives an empty string, not a
    // default.
    for (const auto& [type, charset] : cases) EXPECT_EQ(http::charsetOf(type), charset) << type;

    std::string out;
    EXPECT_EQ(http::decodeToUtf8("abc", "no-such-charset", out), http::Decoded::Invalid);
    EXPECT_EQ(http::decodeToUtf8("\xc0\xaf", "utf-8", out), http::Decoded::Invalid);  // overlong
    EXPECT_EQ(http::decodeToUtf8("\xe7\xb3", "utf-8", out), http::Decoded::Invalid);  // cut short
    EXPECT_EQ(http::decodeToUtf8("", "utf-8", out), http::Decoded::Ok);
    EXPECT_EQ(out, "");
}

TEST(HttpHelpers, DecodedTextNeverOutgrowsItsCap) {
    // Every charset's text measured against a cap of 12 bytes: at the cap it
    // decodes, one byte past it is refused, and out is left alone.
    const std::string utf16le = std::string("\x2d\x4e", 2);  // 中: 2 bytes in, 3 out
    // The length is passed with each case because bytes is a std::string that may hold zero bytes,
    // as the UTF-16 "a" does.
    struct Case {
        const char* charset;
        std::string bytes;
        http::Decoded outcome;
    };
    // An empty charset is decoded as Latin-1, where 0xE9 grows from one byte to two, so six of
    // them fill the cap exactly. Four UTF-16 characters of three UTF-8 bytes each also make 12.
    // The last row holds four whole GBK characters and a lone lead byte, and the damage is
    // reported as Invalid, not TooLarge.
    const Case cases[] = {
        {"", std::string(6, '\xe9'), http::Decoded::Ok},  // Latin-1: 12 bytes of UTF-8
        {"", std::string(6, '\xe9') + "a", http::Decoded::TooLarge},
        {"utf-8", std::string(12, 'a'), http::Decoded::Ok},
        {"utf-8", std::string(13, 'a'), http::Decoded::TooLarge},
        {"utf-16le", utf16le + utf16le + utf16le + utf16le, http::Decoded::Ok},
        {"utf-16le", utf16le + utf16le + utf16le + utf16le + std::string("a\0", 2), http::Decoded::TooLarge},
        {"gbk", "\xcf\xb5\xcd\xb3\xcf\xb5\xcd\xb3\xcf", http::Decoded::Invalid},  // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + std::to_string(c.bytes.size()));
        std::string out = "untouched";
        EXPECT_EQ(http::decodeToUtf8(c.bytes, c.charset, out, 12), c.outcome);
        if (c.outcome == http::Decoded::Ok) {
            EXPECT_EQ(out.size(), 12u);
        } else {
            EXPECT_EQ(out, "untouched");
        }
    }
    // A text of many conversion blocks: whole when it fits, refused when its last byte does not.
    std::string wide;
    // 30000 characters are 60000 bytes in and 90000 out, so the cap has to hold across the total
    // and not per block.
    for (int i = 0; i < 30000; ++i) wide += utf16le;
    std::string text;
    EXPECT_EQ(http::decodeToUtf8(wide, "UTF-16LE", text, 90000), http::Decoded::Ok);
    EXPECT_EQ(text.size(), 90000u);
    // The last character is compared too, because a lost or split block end could hide behind a
    // correct size.
    EXPECT_EQ(text.substr(text.size() - 3), "中");
    EXPECT_EQ(http::decodeToUtf8(wide, "UTF-16LE", text, 89999), http::Decoded::TooLarge);
}

TEST(HttpHelpers, HostMapPrefersExactThenLongestWildcardThenAny) {
    MainPump pump;
    // The poster keeps a pointer to the pump, so the pump is declared first and outlives the
    // client.
    HttpClient client(pump.poster());
    EXPECT_EQ(client.mappedAddress("s1.game.test"), "");
    // The entries run from the least to the most specific, so simply taking the first match would
    // fail the cases below.
    client.setHostMap({{"*", "127.0.0.1:1"},
                       {"*.test", "127.0.0.1:2"},
                       {"*.game.test", "127.0.0.1:3"},
                       {"content.game.test", "127.0.0.1:4"}});
    // "*.game.test" covers several labels, as in a.b.game.test, but not game.test itself, which
    // falls to "*.test". Host names match in any case.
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
