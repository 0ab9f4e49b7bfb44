/*
 * Serves 32-bit draws from arc4random until a seed arrives and from a Mersenne Twister afterwards,
 * with one mutex held over both the choice and the draw.
 */
#include "platform/random/Random.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>

namespace platform {

namespace {

std::mutex& randomMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::mt19937>& seeded() {
    static std::optional<std::mt19937> engine;
    return engine;
}

}  // namespace

std::uint32_t random32() {
    std::lock_guard<std::mutex> lock(randomMutex());
    if (seeded()) return static_cast<std::uint32_t>((*seeded())());
    return static_cast<std::uint32_t>(arc4random());
}

void seedRandom(std::uint64_t seed) {
    std::lock_guard<std::mutex> lock(randomMutex());
    // Both halves go in because seed_seq keeps just 32 bits of each value.
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    seeded().emplace(sequence);
}

}  // namespace platform
