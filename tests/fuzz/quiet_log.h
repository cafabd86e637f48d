// The engine's and the platform's log lines, thrown away: a target runs
// millions of inputs, and the lines a database load writes for each one add
// up to gigabytes and slow the run several-fold. Every target calls this at
// the top of each input; after the first call it costs a flag test.
#pragma once

#include "sys/sys.h"

namespace fuzz {

inline void SilenceLog() {
    static const bool silenced = [] {
        SysSetLogSink([](const char*, void*) {}, nullptr);
        return true;
    }();
    (void)silenced;
}

}  // namespace fuzz
