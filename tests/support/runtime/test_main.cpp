// Every test binary starts here: the clock is chosen once, before any OS call.
// METANAV_CLOCK=real selects the real clock (the ThreadSanitizer run); the
// default is the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "decoder/standin_tsan_suppressions.h"
#include "os/os.h"

int main(int argc, char** argv) {
    const char* clock = std::getenv("METANAV_CLOCK");
    OS_SetClock(clock && std::strcmp(clock, "real") == 0 ? OS_CLOCK_REAL : OS_CLOCK_VIRTUAL);
    OS_ThreadAttach("test");
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
