// The test programs' main: the environment every test runs in, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // OpenAL plays into nothing: no test needs (or waits for) a sound card.
    // A program run by hand keeps what the caller chose (the "no device" run sets none).
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Mesa's software rasteriser draws in the calling thread. Its worker threads,
    // still starting or stopping when a short test exits, crash LeakSanitizer's
    // tracer on machines with few cores.
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
