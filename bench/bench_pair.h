// What the benchmarks that set a figure of the engine against a peer program
// on the same input share: the rate of bytes over seconds, and the pair
// printed as the peer's rate with the engine's ratio to it. Peers are timed
// with outside::BestSeconds (outside_programs.h).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace benchpair {

// Bytes per second; 0 when nothing was timed (a failed peer's -1 included).
inline double Rate(double bytes, double seconds) { return seconds > 0 ? bytes / seconds : 0; }

// Above 1: ours is the faster. 0 when either side could not be measured.
inline double Ratio(double ours, double peer) { return ours > 0 && peer > 0 ? ours / peer : 0; }

// The counters "<peer>_bytes_per_second" and "<ours>_vs_<peer>".
inline void PrintPair(benchmark::State& state, const std::string& ours, const std::string& peer, double rate,
                      double peerRate) {
    state.counters[peer + "_bytes_per_second"] = peerRate;
    state.counters[ours + "_vs_" + peer] = Ratio(rate, peerRate);
}

}  // namespace benchpair
