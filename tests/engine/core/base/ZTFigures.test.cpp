// The narrowing of figures into an int: within the range the plain
// conversion, beyond it the nearest limit (never a wrapped or undefined value),
// NaN 0. Under the sanitizer build a conversion out of range would be
// reported here.

#include "engine/core/base/ZTFigures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(ZTFigures, RealsAreCutTowardZeroWithinTheIntRange) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double value;
        int expected;
    };
    const Case cases[] = {
        {"zero", 0.0, 0},
        {"negative zero", -0.0, 0},
        {"a fraction up", 1360.99, 1360},
        {"a fraction down", -7.9, -7},
        {"just under one", 0.999999, 0},
        {"INT_MAX itself", 2147483647.0, INT_MAX},
        {"just under 2^31", 2147483647.999, INT_MAX},
        {"2^31", 2147483648.0, INT_MAX},
        {"2^31 as a float", static_cast<double>(2147483648.0f), INT_MAX},
        {"2^63", 9223372036854775808.0, INT_MAX},
        {"the largest double", std::numeric_limits<double>::max(), INT_MAX},
        {"plus infinity", kInf, INT_MAX},
        {"INT_MIN itself", -2147483648.0, INT_MIN},
        {"just above -2^31 - 1", -2147483648.999, INT_MIN},
        {"-2^31 - 1", -2147483649.0, INT_MIN},
        {"-2^63", -9223372036854775808.0, INT_MIN},
        {"minus infinity", -kInf, INT_MIN},
        {"NaN", std::nan(""), 0},
        {"negative NaN", -std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ztTruncatedInt(c.value), c.expected) << c.what;

    // A product of single-precision figures past the range (a card's attack at
    // the largest level) stops at the limit, not at INT_MIN as the processor's
    // conversion would leave it.
    const float level = static_cast<float>(INT_MAX);
    EXPECT_EQ(ztTruncatedInt(200.0f + level * 5.0f * 6.0f), INT_MAX);
    EXPECT_GT(ztTruncatedInt(static_cast<float>(INT_MAX)), 0) << "2^31 as a float is not negative";
    static_assert(ztTruncatedInt(-1.5) == -1 && ztTruncatedInt(1e300) == INT_MAX, "usable in constant expressions");
}

TEST(ZTFigures, WideIntegersStopAtTheIntLimits) {
    struct Case {
        std::int64_t value;
        int expected;
    };
    const Case cases[] = {
        {0, 0},
        {-5, -5},
        {INT_MAX, INT_MAX},
        {std::int64_t{INT_MAX} + 1, INT_MAX},
        {2 * std::int64_t{INT_MAX}, INT_MAX},  // the sum of two saturated figures, not -2
        {INT64_MAX, INT_MAX},
        {INT_MIN, INT_MIN},
        {std::int64_t{INT_MIN} - 1, INT_MIN},
        {INT64_MIN, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ztSaturatedInt(c.value), c.expected) << c.value;
}

}  // namespace
