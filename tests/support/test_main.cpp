// Every test binary starts here: the clock is chosen once, before any OS call.
// METANAV_CLOCK=real selects the real clock (the ThreadSanitizer run); the
// default is the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "os/os.h"

#if defined(__SANITIZE_THREAD__)
// DirectFB's libraries tear their global mutexes down at process exit in a way
// ThreadSanitizer reports, whether or not DirectFB was opened, and its dummy
// system unlocks its own mutexes from another thread and leaves its thread
// running; those are theirs, not ours.
// The runtime finds this only in the executable.
extern "C" const char* __tsan_default_suppressions() {
    return "mutex:libdirect-1.7.so.7\n"
           "called_from_lib:libdirect-1.7.so.7\n"
           "called_from_lib:libfusion-1.7.so.7\n"
           "called_from_lib:libdirectfb-1.7.so.7\n"
           "mutex:libdirectfb_dummy.so\n"
           "race:libdirectfb_dummy.so\n"
           "thread:libdirect-1.7.so.7\n";
}
#endif

int main(int argc, char** argv) {
    const char* clock = std::getenv("METANAV_CLOCK");
    OS_SetClock(clock && std::strcmp(clock, "real") == 0 ? OS_CLOCK_REAL : OS_CLOCK_VIRTUAL);
    OS_ThreadAttach("test");
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
