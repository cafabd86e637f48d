// What the benchmarks that time the engine as a user feels it share: the
// process's CPU time, latencies summed up by nearest rank, and a peer's CPU
// per second of the content it copies.
#pragma once

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"

namespace benchstats {

// CPU seconds of the whole process (every thread, the stand-in platform's
// tasks included).
inline double ProcessCpuSeconds() {
    timespec t{};
    (void)clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The value of `v` at fraction `q` by nearest rank (v is sorted here).
inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(q * static_cast<double>(v.size()))));
    return v[std::min(rank, v.size()) - 1];
}

inline double Msec(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The counters "<name>_ms_p50", "_p99" and "_max", and "<name>_samples".
inline void PrintLatency(benchmark::State& state, const std::string& name, const std::vector<double>& msec) {
    state.counters[name + "_samples"] = static_cast<double>(msec.size());
    state.counters[name + "_ms_p50"] = Percentile(msec, 0.5);
    state.counters[name + "_ms_p99"] = Percentile(msec, 0.99);
    state.counters[name + "_ms_max"] = msec.empty() ? 0 : *std::max_element(msec.begin(), msec.end());
}

// Seconds of content in a media file as ffprobe reads its container; 0 when
// it cannot. `input` is ffmpeg's input options and path, already quoted.
inline double ContentSeconds(const std::string& input) {
    int status = 0;
    const std::string out = outside::Run(
        "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " + input + " 2>/dev/null",
        &status);
    return status == 0 ? std::atof(out.c_str()) : 0;
}

// A program's run timed from outside: wall seconds to the first line of its
// output that holds `line`, wall seconds to its exit, and the CPU seconds it
// and its children used. Negative seconds when it failed or never printed
// the line.
struct OutsideRun {
    double toLine = -1, toExit = -1, cpu = -1;
};
inline OutsideRun TimeRun(const std::string& command, const std::string& line) {
    const auto childCpu = [] {
        rusage r{};
        (void)getrusage(RUSAGE_CHILDREN, &r);
        const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return s(r.ru_utime) + s(r.ru_stime);
    };
    OutsideRun run;
    const double cpu0 = childCpu();
    const auto t0 = std::chrono::steady_clock::now();
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (!out) return run;
    char text[4096];
    while (fgets(text, sizeof text, out))
        if (run.toLine < 0 && std::string(text).find(line) != std::string::npos)
            run.toLine = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int status = pclose(out);
    if (status != 0) return {};
    run.toExit = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpu = childCpu() - cpu0;
    return run;
}

// The medians of `runs` runs after one that warms the page cache.
inline OutsideRun MedianRun(const std::string& command, const std::string& line, int runs = 5) {
    (void)TimeRun(command, line);
    std::vector<double> toLine, toExit, cpu;
    for (int i = 0; i < runs; ++i) {
        const OutsideRun r = TimeRun(command, line);
        if (r.toLine < 0 || r.toExit < 0) return {};
        toLine.push_back(r.toLine);
        toExit.push_back(r.toExit);
        cpu.push_back(r.cpu);
    }
    return {Percentile(toLine, 0.5), Percentile(toExit, 0.5), Percentile(cpu, 0.5)};
}

}  // namespace benchstats
