// For targets that open DirectFB: it keeps blocks past its own set-up
// (module lists, reactor tables). The platform library names them for
// LeakSanitizer too, but clang links the sanitizer runtime into the
// executable, whose own default then wins. Included by one file of a target.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdirectfb-1.7.so\n"
           "leak:libfusion-1.7.so\n"
           "leak:libdirect-1.7.so\n";
}
