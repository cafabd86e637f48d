// A title of dvd.iso (or of the image METANAV_BENCH_DVD names) played
// through the whole DVD path free-running: the DVD prefetcher (DRPlay of each
// cell, the next queued once the reader took the previous one, then one wait
// for the title's ends of stream), the engine's DVD consumer (demultiplexer,
// bypass to the playback, NAV-pack task) and the free-running stand-in
// decoder, against `ffmpeg -i VOB -map 0 -c copy -f null -` and `cat VOB >
// /dev/null` on the same title's sectors in the same run. The whole engine's
// figures on the same disc (paced CPU, skips, keys, start) are
// side_by_side_bench's. Real clock; every figure is printed, never asserted.
// A run that could not be made (a missing ffmpeg, a lost end of stream) ends
// the program with a failure, naming what went wrong.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_pair.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "dvd_bench_disc.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"

namespace {

namespace fs = std::filesystem;
namespace sd = standin::decode;

constexpr u64 kSectorBytes = 2048;

// The navigator's side: counts the ends of stream (answering nothing) and
// the commands the reader took, so that it can queue each next cell ahead.
struct Ends {
    std::atomic<u32> count{0};
    std::atomic<u32> taken{0};
    static u32 OnEvent(void* self, u64 event, void*) {
        if (event == PE_EVENT_END_OF_STREAM) ++static_cast<Ends*>(self)->count;
        return 0;
    }
    static u32 OnReaderEvent(void* self, _tagDR_EVENT_CODE code, void*) {
        if (code == DR_EVENT_COMMAND_TAKEN) ++static_cast<Ends*>(self)->taken;
        return 0;
    }
};

// How long a cell may take to be taken by the reader, and the whole title
// to end, before the run counts as failed: far beyond what a title of the
// fixture needs.
constexpr auto kCellTaken = std::chrono::seconds(30);
constexpr auto kTitleEnd = std::chrono::seconds(120);

// Waits until `done` holds or the deadline passes; true when it held.
template <class Done>
bool WaitFor(Done done, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Looks once a millisecond: finer, the looks themselves took the
        // cores the engine is measured on.
        OS_TaskDelayMsec(1);
    }
    return true;
}

// Why the run failed; empty while it has not. main's exit status follows it.
std::string g_failure;

void Fail(benchmark::State& state, const std::string& why) {
    if (g_failure.empty()) g_failure = why;
    state.SkipWithError(why.c_str());
}

// dvd.iso, or the image METANAV_BENCH_DVD names (the large one of
// bench/README.md).
std::string DvdImage() {
    const char* image = std::getenv("METANAV_BENCH_DVD");
    return image && *image ? image : std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";
}

struct Setup {
    std::string image = DvdImage();
    fs::path dir;
    std::string vob;        // the title's sectors as one file
    dvdbench::Title title;  // the title with the most sectors
    LOADER_HANDLE drive = nullptr;
    void* dr = nullptr;
    play::Engine engine{PE_ISTREAMCTRL_STREAM_TYPE_DVD, nullptr};
    Ends ends;
    std::string error = "not set up";
};

bool CutTitle(Setup& s) {
    std::ifstream in(s.image, std::ios::binary);
    std::ofstream out(s.vob, std::ios::binary | std::ios::trunc);
    std::vector<char> bytes;
    for (const dvdifo::Cell& c : s.title.cells) {
        bytes.resize((c.last - c.first + 1) * kSectorBytes);
        in.seekg(static_cast<std::streamoff>(c.first * kSectorBytes));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return in.good() && out.good();
}

bool StartEngine(Setup& s) {
    void* pe = s.engine.pe_;
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    PEiStreamCtrlGetDefaultVideoAttributes(pe, &video);
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
    PEiStreamCtrlGetDefaultAudioAttributes(pe, &audio);
    return PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_DVD, 1) == 0 &&
           PEiStreamCtrlSetGraphicsMode(pe, 0) == 0 &&
           PEiStreamCtrlAttachInputStream(pe, s.engine.input_, PE_ISTREAMCTRL_INPUT_MAIN) == 0 &&
           PEiStreamCtrlDemuxAddVideoPS(pe, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video) == 0 &&
           PEiStreamCtrlDemuxAddAudioPS(pe, 0xBD, 0x80, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0) == 0 &&
           PEiStreamCtrlDemuxAddSubpicPS(pe, 0xBD, 0x20) == 0 && PEiStreamCtrlRun(pe) == 0;
}

// Fills `s`, leaving its error empty once everything is ready.
void Prepare(Setup& s) {
    if (std::string why = dvdbench::BeginRun(s.image, "dvd-consumer-bench", s.title, s.dir); !why.empty()) {
        s.error = why;
        return;
    }
    s.vob = (s.dir / "title.vob").string();
    if (!CutTitle(s)) {
        s.error = "could not cut the title out of " + s.image;
        return;
    }
    sd::SetPacing(sd::Pacing::Free);
    if (std::string why = benchdrive::StartDrive(s.image, &s.drive); !why.empty()) {
        s.error = why;
        return;
    }
    if (!s.engine.Create(&Ends::OnEvent, &s.ends) || !s.engine.MakeInput(8)) {
        s.error = "the engine did not start";
        return;
    }
    if (DRCreate(&s.dr) != 0 || DRAttachEventHandler(s.dr, &Ends::OnReaderEvent, &s.ends) != 0 ||
        DRAttach(s.dr, s.drive) != 0 || DRIdentifyType(s.dr, DR_DISK_TYPE_DVD) != 0 ||
        DRAttachStream(s.dr, s.engine.input_, DR_STREAM_0) != 0 ||
        DRQueueControl(s.dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0) {
        s.error = "the disc reader did not take the DVD stream";
        return;
    }
    if (!StartEngine(s)) {
        s.error = "the DVD consumer did not start";
        return;
    }
    s.error.clear();
}

// Takes down what Prepare brought up, as far as it came.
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

// The consumer's set-up, made by its first run; taken down before the
// navigator's runs, which use the drive and the decoder through the engine.
Setup* g_bench = nullptr;

Setup& Bench() {
    if (!g_bench) {
        g_bench = new Setup;
        Prepare(*g_bench);
    }
    return *g_bench;
}

void ReleaseBench() {
    if (!g_bench) return;
    Release(*g_bench);
    delete g_bench;
    g_bench = nullptr;
}

void BM_DvdConsumerTitle(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) return Fail(state, s.error);
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    const double bytesOfTitle = static_cast<double>(s.title.bytes);
    std::string said;
    const double ffmpegSeconds = outside::BestSeconds(
        "ffmpeg -v error -nostdin -i '" + s.vob + "' -map 0 -c copy -f null - 2>&1", &said);
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed on " + s.vob + ": " + said);
    const double catSeconds = outside::BestSeconds("cat '" + s.vob + "' > /dev/null", &said);
    if (catSeconds <= 0) return Fail(state, "cat failed on " + s.vob + ": " + said);
    const double ffmpeg = benchpair::Rate(bytesOfTitle, ffmpegSeconds);
    const double cat = benchpair::Rate(bytesOfTitle, catSeconds);
    const u64 before = sd::Playback(1).bytes;
    double seconds = 0;
    for (auto _ : state) {
        // A new title starts with a flush, as the navigator's jump does.
        state.PauseTiming();
        if (PEiStreamCtrlFlush(s.engine.pe_, PE_ISTREAMCTRL_INPUT_MAIN) != 0)
            return Fail(state, "the flush failed");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const u32 ends = s.ends.count;
        const u32 taken = s.ends.taken;
        const size_t n = s.title.cells.size();
        for (size_t i = 0; i < n; ++i) {
            const dvdifo::Cell& c = s.title.cells[i];
            _tagDR_PARAMS_DVD dvd{2, i == 0 ? 0u : 1u,    c.first, c.last, c.lastVobuStart,
                                  0, i + 1 == n ? 1u : 0u};
            if (DRPlay(s.dr, &dvd, nullptr) != 0)
                return Fail(state, "DRPlay refused cell " + std::to_string(i + 1));
            if (!WaitFor([&] { return s.ends.taken > taken + i; }, kCellTaken))
                return Fail(state, "the reader did not take cell " + std::to_string(i + 1));
        }
        if (!WaitFor([&] { return s.ends.count >= ends + n; }, kTitleEnd))
            return Fail(state, "the title did not end: " + std::to_string(s.ends.count - ends) + " of " +
                                   std::to_string(n) + " ends of stream");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const u64 bytes = sd::Playback(1).bytes - before;
    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Above 1: the engine plays the title faster than ffmpeg copies it / cat reads it.
    benchpair::PrintPair(state, "consumer", "ffmpeg", rate, ffmpeg);
    benchpair::PrintPair(state, "consumer", "cat", rate, cat);
}
BENCHMARK(BM_DvdConsumerTitle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "dvd_consumer_bench");
    ReleaseBench();
    if (!g_failure.empty()) {
        fprintf(stderr, "dvd_consumer_bench: %s\n", g_failure.c_str());
        return 1;
    }
    return 0;
}
