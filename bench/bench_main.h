// The start of the disc benchmarks' programs: the stand-in platform on the
// real clock, the main thread known to it, then every benchmark asked for.
#pragma once

#include <benchmark/benchmark.h>

#include "os/os.h"

namespace benchdrive {

inline void RunBenchmarks(int argc, char** argv, const char* program) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach(program);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

}  // namespace benchdrive
