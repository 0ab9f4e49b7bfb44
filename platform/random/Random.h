#pragma once
// The game's random draws (the stand-in for arc4random): nicks, button
// lights, home's picks. Unpredictable by default; a run that seeds them
// (the client's --seed) gets the same draws every time, so that two runs of
// one script show the same pictures. Any thread.

#include <cstdint>

namespace platform {

// The next draw: from the system's generator, or from the seeded sequence.
std::uint32_t random32();

// Every later draw follows `seed`; the same seed gives the same sequence.
void seedRandom(std::uint64_t seed);

}  // namespace platform
