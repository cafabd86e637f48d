// A title of dvd.iso played through the whole DVD path: the DVD prefetcher
// (DRPlay of each cell, the next queued once the reader took the previous
// one, then one wait for the title's ends of stream), the engine's DVD
// consumer (demultiplexer, bypass to the playback, NAV-pack task) and the
// free-running stand-in decoder, against `ffmpeg -i VOB -map 0 -c copy -f
// null -` and `cat VOB > /dev/null` on the same title's sectors in the same
// run. Then the same disc played by the whole engine as the host plays it
// (navigation started with auto-play, the menu's enter to title 1), paced in
// real time: the process's CPU time per second of playback (the stand-in
// platform's tasks included), and the time from a chapter skip to the new
// chapter's first NAV pack (median and 99th percentile, nearest rank). Real
// clock; every figure is printed, never asserted. A run that could not be
// made (a missing ffmpeg, a lost end of stream, a skip without its NAV pack)
// ends the program with a failure, naming what went wrong.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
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
#include "dvd_nav_rig.h"
#include "os/os.h"
#include "oracles/outside_programs.h"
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
        // A millisecond's look costs the timing nothing; a finer one woke
        // this thread ten thousand times a second on the cores the engine
        // is measured on.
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

// The free-running title comes from dvd.iso, or from the image named by
// METANAV_BENCH_DVD (a large title shows the data path's rate, not its
// fixed cost per title).
std::string FreeRunImage() {
    if (const char* chosen = std::getenv("METANAV_BENCH_DVD")) return chosen;
    return std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";
}

struct Setup {
    std::string image = FreeRunImage();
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

// The whole engine on dvd.iso, paced as a decoder plays: up once, after the
// consumer's set-up went down.
struct NavSetup {
    fs::path dir;
    dvdbench::NavRig rig;
    std::string error = "not set up";
};

NavSetup* g_nav = nullptr;

NavSetup& Nav() {
    if (!g_nav) {
        ReleaseBench();
        g_nav = new NavSetup;
        g_nav->dir = benchdrive::MakeRunDir("dvd-nav-bench");
        sd::SetPacing(sd::Pacing::Paced);
        if (g_nav->dir.empty())
            g_nav->error = "no temporary folder";
        else
            g_nav->error =
                g_nav->rig.Up(std::string(METANAV_FIXTURES_DIR) + "/dvd.iso", (g_nav->dir / "root").string());
    }
    return *g_nav;
}

void ReleaseNav() {
    if (!g_nav) return;
    g_nav->rig.Down();
    std::error_code ec;
    if (!g_nav->dir.empty()) fs::remove_all(g_nav->dir, ec);
    delete g_nav;
    g_nav = nullptr;
}

void FailNav(benchmark::State& state, const std::string& why) {
    if (g_failure.empty()) g_failure = why + "; the engine's last log:\n" + dvdbench::NavRig::LogTail();
    state.SkipWithError(why.c_str());
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Title 1 (three chapters of 1.5 s) ends with a call of the menu.
constexpr auto kPacedTitleEnd = std::chrono::seconds(30);

// Each iteration enters title 1 from the menu and plays it to its end.
void BM_DvdNavPacedTitle(benchmark::State& state) {
    NavSetup& n = Nav();
    if (!n.error.empty()) return FailNav(state, n.error);
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        if (std::string why = n.rig.EnterTitle1(); !why.empty()) return FailNav(state, why);
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = dvdbench::Clock::now();
        if (!n.rig.WaitTitleLeft(kPacedTitleEnd)) return FailNav(state, "title 1 did not end");
        const double seconds = std::chrono::duration<double>(dvdbench::Clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - cpu0;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    // CPU seconds the process spent per second of paced playback: 1 is one core busy.
    state.counters["cpu_per_playback_second"] = wall > 0 ? cpu / wall : 0;
    state.counters["playback_seconds"] = wall;
}
BENCHMARK(BM_DvdNavPacedTitle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The value of the sorted `v` at fraction `q` (nearest rank).
double Percentile(const std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(q * static_cast<double>(v.size()))));
    return v[std::min(rank, v.size()) - 1];
}

constexpr int kSkips = 100;

// Chapter 1 to 2 (next), 2 to 1 (previous), and again: each from the moment
// the command is given to the new chapter's first NAV pack.
void BM_DvdNavChapterSkip(benchmark::State& state) {
    NavSetup& n = Nav();
    if (!n.error.empty()) return FailNav(state, n.error);
    std::vector<double> msec;
    u32 elsewhere = 0;  // skips that landed on another chapter than 2 / 1
    for (auto _ : state) {
        for (int i = 0; i < kSkips; ++i) {
            // A skip that came too late for its chapter's end finds the menu.
            if (!dvdbench::NavRig::InTitle())
                if (std::string why = n.rig.EnterTitle1(); !why.empty()) return FailNav(state, why);
            const bool next = n.rig.engine().GetCurrentChapter() <= 1;
            const dvdbench::NavRig::Skip skip =
                n.rig.SkipChapter(next ? ZEBU_COMMAND_NEXT_CHAPTER : ZEBU_COMMAND_PREV_CHAPTER);
            if (!skip.error.empty())
                return FailNav(state, "skip " + std::to_string(i + 1) + ": " + skip.error);
            elsewhere += skip.chapter != (next ? 2u : 1u);
            msec.push_back(std::chrono::duration<double, std::milli>(skip.toNavPack).count());
        }
    }
    std::sort(msec.begin(), msec.end());
    state.counters["skips"] = static_cast<double>(msec.size());
    state.counters["skip_to_nav_pack_ms_median"] = Percentile(msec, 0.5);
    state.counters["skip_to_nav_pack_ms_p99"] = Percentile(msec, 0.99);
    state.counters["skip_to_nav_pack_ms_max"] = msec.empty() ? 0 : msec.back();
    state.counters["skips_elsewhere"] = elsewhere;
}
BENCHMARK(BM_DvdNavChapterSkip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "dvd_consumer_bench");
    ReleaseNav();
    ReleaseBench();
    if (!g_failure.empty()) {
        fprintf(stderr, "dvd_consumer_bench: %s\n", g_failure.c_str());
        return 1;
    }
    return 0;
}
