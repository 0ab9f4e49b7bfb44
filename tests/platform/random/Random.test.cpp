// The game's random draws: a seed makes them repeat; unseeded, two runs differ.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/random/Random.h"

namespace {

std::vector<std::uint32_t> draws(int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(platform::random32());
    return out;
}

TEST(Random, ASeedGivesTheSameDrawsEveryTimeAndAnotherSeedOthers) {
    platform::seedRandom(7);
    const std::vector<std::uint32_t> first = draws(16);
    platform::seedRandom(7);
    EXPECT_EQ(draws(16), first);
    platform::seedRandom(8);
    EXPECT_NE(draws(16), first);
    // Seeds that differ only in their high half differ too.
    platform::seedRandom(7 + (std::uint64_t(1) << 32));
    EXPECT_NE(draws(16), first);
}

}  // namespace
