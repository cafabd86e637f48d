// Bytes per second of a transport stream pushed through the push playback
// device in 64 KiB chunks (the ring, the worker, the repackager's fed road,
// the playback buffers) into the stand-in decoder running free, against
// ffmpeg copying every stream of the same file to nowhere, timed in the same
// run. The fixture's TS is repeated into a file of 200 MiB so that neither
// side's start dominates. Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench_ffmpeg_copy.h"
#include "bench_pair.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "fixtures/media_files.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "playback_device/MORV_PlaybackDevice.h"

namespace {

constexpr u64 kTargetBytes = 200ull << 20;
constexpr u32 kChunk = 64 * 1024;

benchcopy::Repeated& Media() {
    static benchcopy::Repeated s =
        benchcopy::RepeatAndTimeFfmpeg(std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.ts", "TS",
                                       kTargetBytes, "playback_device_bench.ts");
    return s;
}

std::atomic<u64> gReleased{0};
void Released(void*) { ++gReleased; }

void BM_PlaybackDevicePushTs(benchmark::State& state) {
    benchcopy::Repeated& s = Media();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    u64 bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        (void)standin::decode::ResetForTests();
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        standin::decode::SetDigesting(false);
        gReleased = 0;
        u64 chunks = 0;
        {
            MORV_PlaybackDevice d(nullptr);
            std::vector<MORV_PlaybackVideoParams> v{{0x100, 0, 0, 5}};
            std::vector<MORV_PlaybackAudioParams> a{{0x101, 0, 0, 48000, 2, 9}};
            if (d.open(1, v, a, 110 * 49152, Released) != MORV_OK) {
                state.SkipWithError("the device did not open");
                return;
            }
            const u64 start = OS_GetTicks64();
            bool playing = false;
            for (u64 at = 0; at < s.bytes.size(); at += kChunk, ++chunks) {
                const u32 n = static_cast<u32>(std::min<u64>(kChunk, s.bytes.size() - at));
                unsigned rc;
                while ((rc = d.feedData(s.bytes.data() + at, n)) == MORV_RING_FULL) (void)OS_TaskDelayMsec(1);
                if (rc != MORV_OK) {
                    state.SkipWithError("a push was refused");
                    return;
                }
                if (!playing) playing = d.setSpeed(1000) == MORV_OK;
            }
            (void)d.endOfStream();
            // Every chunk given back: the last one was handed on and copied.
            while (gReleased.load() < chunks) (void)OS_TaskDelayMsec(1);
            const double took = static_cast<double>(OS_GetTicks64() - start) / OS_GetTickRate();
            state.SetIterationTime(took);
            seconds += took;
            bytes += s.bytes.size();
            d.close();
        }
        if (WexaDisplay) (void)bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
        bdvd_audio_output_close();
        bdvd_uninit();
    }
    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Above 1: the device takes the file faster than ffmpeg copies it.
    benchpair::PrintPair(state, "device", "ffmpeg", rate, s.ffmpegBytesPerSecond);
}
BENCHMARK(BM_PlaybackDevicePushTs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("playback_device_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
