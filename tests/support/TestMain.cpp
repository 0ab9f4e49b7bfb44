// The test programs' main: the environment every test runs in, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/base/ZTMisuse.h"
#include "tests/support/ExpectMisuse.h"

int main(int argc, char** argv) {
    // OpenAL plays into nothing: no test needs (or waits for) a sound card.
    // A program run by hand keeps what the caller chose (the "no device" run sets none).
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Mesa's software rasteriser draws in the calling thread. Its worker threads,
    // still starting or stopping when a short test exits, crash LeakSanitizer's
    // tracer on machines with few cores.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    // A misuse the engine reports and refuses fails the case, unless the case expects it.
    ztSetMisuseObserver(&ExpectMisuse::failOnMisuse);
    return RUN_ALL_TESTS();
}
