#include <gtest/gtest.h>

#include <string>

#include "game/foundation/crypto/Base64.h"

namespace {

std::string decode(std::string_view text) {
    const auto bytes = base64DataFromString(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, DecodesByTheLenientRules) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},  // three values pending at "=": two bytes
        {"TQ==", "M"},  // two pending: one byte
        {"TQ", ""},  // a short final group without padding is dropped
        {"TWE", ""},
        {"TWFuTWE", "Man"},
        {"TW\r\nFu", "Man"},  // line breaks, blanks and other characters are skipped
        {" T W F u ", "Man"},
        {"TW!*Fu", "Man"},
        {"TW\xE4\xB8\xAD" "Fu", "Man"},  // non-ASCII bytes too
        {"TWFu=TWFu", "Man"},  // the first "=" ends the text
        {"TWFu====", "Man"},
        {"=", ""},  // nothing pending
        {"T=", std::string(1, '\x4C')},  // one pending value: its six bits, the rest zero
        {"/+/+", "\xFF\xEF\xFE"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.text), c.bytes) << "text: " << c.text;
}

TEST(Base64, EncodesWithPaddingAndNoLineBreaks) {
    EXPECT_EQ(base64StringFromData(nullptr, 0), "");
    EXPECT_EQ(base64StringFromData("abc", 0), "");
    EXPECT_EQ(base64StringFromData("M"), "TQ==");
    EXPECT_EQ(base64StringFromData("Ma"), "TWE=");
    EXPECT_EQ(base64StringFromData("Man"), "TWFu");
    EXPECT_EQ(base64StringFromData(std::string_view("\xFF\xEF\xFE", 3)), "/+/+");

    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 37));
    const std::string text = base64StringFromData(bytes);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(decode(text), bytes);
}

}  // namespace
