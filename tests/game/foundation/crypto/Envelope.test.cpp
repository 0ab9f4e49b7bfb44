#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>

#include "game/foundation/crypto/Base64.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/crypto/EnvelopeCipher.h"
#include "game/foundation/json/JsonPack.h"

namespace {

const nlohmann::json kParams = {{"u", "1001"}, {"t", "1700000000"}, {"s", "s1"},
                                {"k", "0123456789abcdef0123456789abcdef"},
                                {"uid", "42"}, {"count", 3}, {"nick", "大仙"}};

// The pretty-printed bytes of kParams, and what the command line makes of them:
//   KEY=$(printf 'TEST-KEY' | openssl dgst -sha256 -hex | awk '{print $2}')
//   openssl enc -aes-256-cbc -K $KEY -iv 00000000000000000000000000000000 -base64 -A
const char* const kPretty =
    "{\n  \"count\": 3,\n  \"k\": \"0123456789abcdef0123456789abcdef\",\n  \"nick\": \"大仙\",\n"
    "  \"s\": \"s1\",\n  \"t\": \"1700000000\",\n  \"u\": \"1001\",\n  \"uid\": \"42\"\n}";
const char* const kSealed =
    "PwUzTmdliSMRqw5UXlX3Tp+dnJ35/hEd6UExgD+e6QEO3Kg013uW0T+M5j2BftgEST6dJB5QSRkDiRcyCHgv8HoskHbC9VU33CcHvT9Z7qWaLZ5"
    "Ub3g+q5YlwNTVWpZ6k4Nz9l9vxPr4mDzK1rjmuKS36odTfkU3aaH8+a06eg9MFi8lHP3OH69McjIPihnS";

TEST(Envelope, MatchesTheCommandLineCipher) {
    ASSERT_EQ(ztPrettyJSON(kParams), kPretty);
    EnvelopeCipher cipher("TEST-KEY");
    EXPECT_EQ(cipher.seal(kPretty), kSealed);
    EXPECT_EQ(cipher.open(kSealed), std::optional<std::string>(kPretty));
}

TEST(Envelope, OpensNothingThatDoesNotDecipher) {
    EnvelopeCipher cipher("TEST-KEY");
    EnvelopeCipher other("OTHERKEY");
    const std::string sealed = cipher.seal("{\"a\": 1}");
    EXPECT_EQ(cipher.open(""), std::nullopt);
    EXPECT_EQ(cipher.open("not base64 at all!"), std::nullopt);
    EXPECT_EQ(cipher.open(sealed.substr(0, sealed.size() - 8)), std::nullopt);  // not whole blocks
    // A wrong key almost always leaves bad padding; when by chance it does not,
    // the bytes are not the plain text.
    const auto wrong = other.open(sealed);
    EXPECT_TRUE(!wrong || *wrong != "{\"a\": 1}");
    EXPECT_EQ(cipher.open(sealed), std::optional<std::string>("{\"a\": 1}"));
    // Empty plain text is one block of padding.
    EXPECT_EQ(cipher.open(cipher.seal("")), std::optional<std::string>(""));
}

TEST(Digest, MD5AndSHA256KnownAnswers) {
    EXPECT_EQ(stringWithMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(stringWithMD5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    const auto sha = ztSHA256("TEST-KEY");
    std::string hex;
    for (auto b : sha) hex += fmt::format("{:02x}", b);
    EXPECT_EQ(hex, "316164c75800e7839d54cfc09b224513e729ac9a350c7cc11427a037928352ed");
}

TEST(JsonPack, RoundTripsAndAnswersNullForBadText) {
    const nlohmann::json script = {{"rounds", {{{"a", 1}}, {{"b", "二"}}}}, {"win", "1"}};
    const std::string packed = encodeDictWithJSON(script);
    EXPECT_EQ(packed.find('\n'), std::string::npos);
    EXPECT_EQ(decodeDictWithJSON(packed), script);
    // The packed text is the base64 of the pretty-printed JSON.
    EXPECT_EQ(packed, base64StringFromData(ztPrettyJSON(script)));

    const nlohmann::json lineup = nlohmann::json::array({"12", "34"});
    EXPECT_EQ(decodeArrayWithJSON(encodeArrayWithJSON(lineup)), lineup);

    EXPECT_EQ(decodeDictWithJSON(base64StringFromData("7")), 7);  // bare values as the parser reads them
    EXPECT_TRUE(decodeDictWithJSON("").is_null());
    EXPECT_TRUE(decodeDictWithJSON(base64StringFromData("{\"a\": ")).is_null());
    EXPECT_TRUE(decodeArrayWithJSON("!!!").is_null());
}

TEST(JsonPack, WritesBadUTF8WithoutThrowing) {
    const nlohmann::json value = {{"name", std::string("ab\xFF" "cd")}};
    EXPECT_EQ(ztPrettyJSON(value), "{\n  \"name\": \"ab\xEF\xBF\xBD" "cd\"\n}");
}

}  // namespace
