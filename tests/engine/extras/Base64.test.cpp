/*
 * Decodes short base64 texts through the decoder's two entry points and compares bytes, error
 * counts and the exact messages. The table test fills a buffer the caller has sized and reads
 * stderr; the second test goes through the vector-filling function, which reports failure as a
 * length of zero and adds its own message on stdout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/extras/support/ZTBase64.h"

namespace {

struct Case {
    const char* text;
    std::string bytes;     // decoded
    int errors;
    const char* message;   // on the error stream
};

TEST(Base64, DecodesGroupsPaddingAndBlanksAndNamesWhatIsMissing) {
    const Case cases[] = {
        {"TWFu", "Man", 0, ""},
        {"TWFuTWE=", "ManMa", 0, ""},                 // three characters before "=": two bytes
        {"TQ==", "M", 0, ""},                         // two: one byte
        {"TW\nFu IA\r\n==", "Man ", 0, ""},            // line breaks and blanks are skipped
        {"", "", 0, ""},
        {"TWFuT=", "Man", 1, "base64Decode: encoding incomplete: at least 2 bits missing"},
        {"TWFuTWE", "ManMa", 1, "base64 encoding incomplete: at least 6 bits truncated"},   // 4k + 3
        {"TWFuTW", "ManM", 1, "base64 encoding incomplete: at least 12 bits truncated"},   // 4k + 2
        {"TWFu=TWFu", "Man", 0, ""},                   // the first "=" ends the text
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        // Three bytes for a whole group of four characters plus one spare group, as a cut-off text
        // still gives bytes: "TWFuTWE" has 7 characters, so 7 / 4 * 3 + 3 = 6, enough for its
        // five.
        std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
        // No row expects 99, so the length used below has to come from the decoder.
        std::size_t length = 99;
        testing::internal::CaptureStderr();
        const int errors = base64DecodeInto(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                            out.data(), &length);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << text;
        EXPECT_EQ(errors, c.errors) << text;
        if (errors == 0) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + long(length)), c.bytes) << text;
        }
    }
}

TEST(Base64, TheAllocatingDecoderGivesNothingForAnIncompleteText) {
    const std::string good = "TWFuTWE=";
    std::vector<unsigned char> out;
    EXPECT_EQ(base64DecodeAlloc(reinterpret_cast<const unsigned char*>(good.data()), good.size(), out), 5u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ManMa");

    const std::string bad = "TWFuT=";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The vector still holds "ManMa" here, so the empty check below shows that a failed decode
    // also clears earlier content.
    EXPECT_EQ(base64DecodeAlloc(reinterpret_cast<const unsigned char*>(bad.data()), bad.size(), out), 0u);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");
    EXPECT_TRUE(out.empty());
}

}  // namespace
