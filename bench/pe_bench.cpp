// The presentation engine on the real clock: payloads per second from a
// reader's stream through a consumer into the free-running stand-in decoder,
// set beside ffmpeg copying the same file and cat reading it; and the round
// trip of a stream-control command whose caller waits. Printed, never
// asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rigs/pe_play_harness.h"

namespace {

namespace sd = standin::decode;
using Clock = std::chrono::steady_clock;

constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kMediaTs = 13;

// A longer BD-style stream than the tests use, made once.
const std::string& BenchFile() {
    static const std::string path = [] {
        const std::string out = media::Scratch().path() + "/bench.m2ts";
        media::Run("ffmpeg -v error -y -f lavfi -i testsrc=duration=20:size=640x360:rate=24 "
                   "-f lavfi -i sine=duration=20:sample_rate=48000 -c:v mpeg2video -b:v 8M -c:a ac3 "
                   "-f mpegts -mpegts_m2ts_mode 1 '" +
                   out + "' 2>&1");
        return out;
    }();
    return path;
}

double SecondsOf(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One playback of the whole file; the seconds it took, 0 on failure.
double PlayOnce(const std::vector<u8>& bytes, u32* payloads) {
    sd::ResetForTests();
    sd::SetPacing(sd::Pacing::Free);
    play::Engine e(kMediaTs);
    if (!e.Create() || !e.MakeInput(135)) return 0;
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
    PEiStreamCtrlGetDefaultVideoAttributes(e.pe_, &video);
    PEiStreamCtrlGetDefaultAudioAttributes(e.pe_, &audio);
    if (PEiStreamCtrlConfigure(e.pe_, kMediaTs, 1) != 0 ||
        PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN) != 0 ||
        PEiStreamCtrlDemuxAddVideoTS(e.pe_, 0x1011, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video) != 0 ||
        PEiStreamCtrlDemuxAddAudioTS(e.pe_, 0x1100, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0) != 0 ||
        PEiStreamCtrlRun(e.pe_) != 0)
        return 0;
    play::Reader reader;
    reader.stream = e.input_;
    reader.bytes = bytes;
    reader.chunk = 49152;  // the pool's payload size
    const auto start = Clock::now();
    const u32 task = OS_TaskSpawnParam("reader", 150, 0, &play::Reader::Run, &reader);
    const bool done = e.WaitFor(PE_EVENT_DECODE_DONE, 1, 120000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    *payloads = reader.sent;
    PEiStreamCtrlStop(e.pe_, 0);
    PEiStreamCtrlReset(e.pe_);
    e.DropInput();
    e.Destroy();
    return done ? seconds : 0;
}

void BM_PayloadsThroughConsumer(benchmark::State& state) {
    const std::string& path = BenchFile();
    const std::vector<u8> bytes = media::ReadFile(path);
    if (bytes.empty()) {
        state.SkipWithError("ffmpeg made no file");
        return;
    }
    double engine = 0;
    u32 payloads = 0;
    for (auto _ : state) {
        const double s = PlayOnce(bytes, &payloads);
        if (s == 0) {
            state.SkipWithError("the playback did not finish");
            return;
        }
        engine += s;
        state.SetIterationTime(s);
    }
    engine /= static_cast<double>(state.iterations());
    const double ffmpeg = SecondsOf("ffmpeg -v error -i '" + path + "' -c copy -f null - >/dev/null 2>&1");
    const double cat = SecondsOf("cat '" + path + "' > /dev/null");
    state.counters["payloads/s"] = payloads / engine;
    state.counters["MB/s"] = static_cast<double>(bytes.size()) / engine / 1e6;
    // Engine time over the tool's time on the same file: below 1 the engine is faster.
    state.counters["engine/ffmpeg"] = ffmpeg > 0 ? engine / ffmpeg : 0;
    state.counters["engine/cat"] = cat > 0 ? engine / cat : 0;
    std::printf("engine %.3f s, ffmpeg -c copy %.3f s (ratio %.2f), cat %.3f s (ratio %.2f), %zu bytes\n", engine,
                ffmpeg, ffmpeg > 0 ? engine / ffmpeg : 0, cat, cat > 0 ? engine / cat : 0, bytes.size());
}
BENCHMARK(BM_PayloadsThroughConsumer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A command the caller waits for: its round trip through "PECmds".
void BM_WaitingCommandRoundTrip(benchmark::State& state) {
    sd::ResetForTests();
    play::Engine e(kMediaTs);
    if (!e.Create()) {
        state.SkipWithError("engine not created");
        return;
    }
    constexpr u32 kCalls = 10000;
    std::vector<double> micros(kCalls);
    for (auto _ : state) {
        for (u32 i = 0; i < kCalls; ++i) {
            i32 engineState = 0;
            const auto start = Clock::now();
            PEiStreamCtrlGetState(e.pe_, &engineState);
            micros[i] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[kCalls / 2];
    state.counters["p99_us"] = micros[kCalls * 99 / 100];
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCalls);
    e.Destroy();
}
BENCHMARK(BM_WaitingCommandRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The clock is chosen before any other call of the OS layer.
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
