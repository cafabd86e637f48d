// cdda.bin played through the audio CD path: the audio CD prefetcher (one
// DRPlay of the whole disc), the engine's CD audio consumer and a stand-in
// sound that takes each buffer as it comes (free pacing), against `sox -t raw
// -r 44100 -b 16 -c 2 -e signed -L cdda.bin -n`, `ffmpeg -f s16le -ar 44100
// -ac 2 -i cdda.bin -map 0 -c copy -f null -` and `cat cdda.bin > /dev/null`
// on the same file: sectors per second beside sox's, bytes per second beside
// ffmpeg's and cat's, and our ratios. Real clock; the figures are printed,
// never asserted. A run that could not be made (a missing sox or ffmpeg, a
// lost end of stream, a sound that did not play the whole disc) ends the
// program with a failure, naming what went wrong.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "pe/pe_consumer_cdda/cPEConsumer_CDDA.h"
#include "rigs/pe_play_harness.h"

namespace {

namespace sd = standin::decode;
namespace sa = standin::audio;

constexpr double kSectorBytes = 2352;
constexpr u32 kDiscSectors = 750;
constexpr u32 kCdSound = 2;

struct Ends {
    std::atomic<u32> count{0};
    static u32 OnEvent(void* self, u64 event, void*) {
        if (event == PE_EVENT_END_OF_STREAM) ++static_cast<Ends*>(self)->count;
        return 0;
    }
};

template <class Done>
bool WaitFor(Done done, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Once a millisecond: the sound's record grows without an event to
        // wait on, and finer looks took the cores the path is measured on.
        OS_TaskDelayMsec(1);
    }
    return true;
}

std::string g_failure;

void Fail(benchmark::State& state, const std::string& why) {
    if (g_failure.empty()) g_failure = why;
    state.SkipWithError(why.c_str());
}

struct Setup {
    std::string cue = std::string(METANAV_FIXTURES_DIR) + "/cdda.cue";
    std::string bin = std::string(METANAV_FIXTURES_DIR) + "/cdda.bin";
    std::filesystem::path dir;
    LOADER_HANDLE drive = nullptr;
    void* dr = nullptr;
    play::Engine engine{2, nullptr};
    Ends ends;
    std::string error = "not set up";
};

// As the audio CD navigator starts the engine: LPCM stereo at 44.1 kHz.
bool StartEngine(Setup& s) {
    void* pe = s.engine.pe_;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio = peCdAudioAttributes(PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO);
    // The bench times the data path, not the delay before the first start.
    cPEConsumer_CDDA::s_bCddaRestartDelay = 0;
    return PEiStreamCtrlConfigure(pe, 2, 1) == 0 &&
           PEiStreamCtrlAttachInputStream(pe, s.engine.input_, PE_ISTREAMCTRL_INPUT_MAIN) == 0 &&
           PEiStreamCtrlDemuxAddAudioPS(pe, 0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 2, &audio, 1, 0) == 0 &&
           PEiStreamCtrlRun(pe) == 0;
}

void Prepare(Setup& s) {
    sd::SetPacing(sd::Pacing::Free);
    if (std::string why = benchdrive::StartRun("cdda-consumer-bench", s.cue, s.dir, &s.drive); !why.empty()) {
        s.error = why;
        return;
    }
    // The output configuration opens the audio outputs the sound plays on.
    s.engine.withConfiguration = true;
    if (!s.engine.Create(&Ends::OnEvent, &s.ends) || !s.engine.MakeInput(8)) {
        s.error = "the engine did not start";
        return;
    }
    if (DRCreate(&s.dr) != 0 || DRAttach(s.dr, s.drive) != 0 ||
        DRIdentifyType(s.dr, DR_DISK_TYPE_CDDA) != 0 ||
        DRAttachStream(s.dr, s.engine.input_, DR_STREAM_0) != 0 ||
        DRQueueControl(s.dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0) {
        s.error = "the disc reader did not take the audio CD stream";
        return;
    }
    if (!StartEngine(s)) {
        s.error = "the CD audio consumer did not start";
        return;
    }
    s.error.clear();
}

void Release(Setup& s) {
    if (s.dr) (void)DRStop(s.dr);
    if (s.engine.pe_ && play::State(s.engine.pe_) > 0) {
        if (play::State(s.engine.pe_) == 3) (void)PEiStreamCtrlStop(s.engine.pe_, 0);
        (void)PEiStreamCtrlReset(s.engine.pe_);
    }
    if (s.dr) {
        (void)DRDetachStream(s.dr, DR_STREAM_0);
        (void)DRDelete(s.dr);
    }
    s.engine.DropInput();
    s.engine.Destroy();
    benchdrive::EndRun(s.drive, s.dir);
}

void BM_CddaConsumerDisc(benchmark::State& state) {
    Setup s;
    Prepare(s);
    if (!s.error.empty()) {
        Release(s);
        return Fail(state, s.error);
    }
    if (const std::string missing = outside::Missing("sox"); !missing.empty()) {
        Release(s);
        return Fail(state, missing);
    }
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) {
        Release(s);
        return Fail(state, missing);
    }
    std::string said;
    const double soxSeconds =
        outside::BestSeconds("sox -t raw -r 44100 -b 16 -c 2 -e signed -L '" + s.bin + "' -n 2>&1", &said);
    std::string ffmpegSaid;
    const double ffmpegSeconds = outside::BestSeconds(
        "ffmpeg -v error -nostdin -f s16le -ar 44100 -ac 2 -i '" + s.bin + "' -map 0 -c copy -f null - 2>&1",
        &ffmpegSaid);
    std::string catSaid;
    const double catSeconds = outside::BestSeconds("cat '" + s.bin + "' > /dev/null", &catSaid);
    const double sectors = kDiscSectors;
    double seconds = 0;
    u64 played = 0;
    for (auto _ : state) {
        sa::ClearPlayedPcm();
        const u32 ends = s.ends.count;
        const auto t0 = std::chrono::steady_clock::now();
        _tagDR_PARAMS_CD cd{1, 0, 0, kDiscSectors - 1, LOADER_CD_TYPE_CDDA, 1, 0};
        if (DRPlay(s.dr, &cd, nullptr) != 0) return Fail(state, "DRPlay refused the disc");
        const size_t whole = static_cast<size_t>(kDiscSectors * kSectorBytes);
        if (!WaitFor([&] { return s.ends.count > ends && sa::PlayedPcm(kCdSound).size() >= whole; },
                     std::chrono::seconds(60)))
            return Fail(state, "the sound did not play the whole disc: " +
                                   std::to_string(sa::PlayedPcm(kCdSound).size()) + " bytes");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        played += whole;
    }
    Release(s);
    if (soxSeconds <= 0) return Fail(state, "sox failed on " + s.bin + ": " + said);
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed on " + s.bin + ": " + ffmpegSaid);
    if (catSeconds <= 0) return Fail(state, "cat failed on " + s.bin + ": " + catSaid);
    const double rate = benchpair::Rate(static_cast<double>(played) / kSectorBytes, seconds);
    state.SetBytesProcessed(static_cast<int64_t>(played));
    state.counters["consumer_sectors_per_second"] = rate;
    state.counters["sox_sectors_per_second"] = benchpair::Rate(sectors, soxSeconds);
    state.counters["consumer_vs_sox"] = benchpair::Ratio(rate, benchpair::Rate(sectors, soxSeconds));
    // Bytes per second beside ffmpeg's copy and cat's read of the same file.
    benchpair::PrintPair(state, "consumer", "ffmpeg", rate * kSectorBytes,
                         benchpair::Rate(sectors * kSectorBytes, ffmpegSeconds));
    benchpair::PrintPair(state, "consumer", "cat", rate * kSectorBytes,
                         benchpair::Rate(sectors * kSectorBytes, catSeconds));
}
BENCHMARK(BM_CddaConsumerDisc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "cdda_consumer_bench");
    if (!g_failure.empty()) {
        fprintf(stderr, "cdda_consumer_bench: %s\n", g_failure.c_str());
        return 1;
    }
    return 0;
}
