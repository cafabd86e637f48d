// What ThreadSanitizer is to pass over in DirectFB, which the decoder
// stand-in draws with: its libraries tear their global mutexes down at
// process exit in a way ThreadSanitizer reports, whether or not DirectFB was
// opened, take their own locks in orders it cannot see the reasons of, and
// its dummy system unlocks its own mutexes from another thread and leaves its
// thread running; those are theirs, not ours.
// The runtime looks for the list only in the executable: include this in one
// source file of each program that runs the stand-in (the tests' main, the
// reference host's).
#pragma once

#if defined(__SANITIZE_THREAD__)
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
