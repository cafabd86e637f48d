// The DVD-VR navigator on the ntsc disc, on the real clock:
//   BM_VrmUopToPlay: from a user operation posted to "VRMThread" (a play of
//     program 1, 2 or 3 from a stopped navigator) to its DRPlay, with the
//     reader and stream control recorded (median and 99th percentile);
//   BM_VrmProgramFree: program 1 (three cells over two VOBs) played by the
//     navigator through the real DVD-VR reader, stream control, the two
//     DVD-VR consumers and the free-running stand-in decoder: the process's
//     CPU seconds per second of content, beside ffmpeg copying the disc's
//     VR_MOVIE.VRO to nowhere in the same run. The ratio is printed, never
//     asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_drive.h"
#include "bench_log.h"
#include "bench_main.h"
#include "bench_stats.h"
#include "cStream.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "decoder/standin_decode.h"
#include "doubles/nav_engine_calls_impl.h"
#include "dr/dr_base/dr.h"
#include "fixtures/dvdvr_layout.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"
#include "usrapi/usrapi.h"

namespace {

namespace sd = standin::decode;
using Clock = std::chrono::steady_clock;

constexpr u32 kSamples = 200;
constexpr i32 kInputDepth = 8;

struct Setup {
    std::filesystem::path dir;
    LOADER_HANDLE drive = nullptr;
    double programSeconds = 0;  // program 1's cells
    double vroSeconds = 0;      // every VOB of the movie file
    std::string error = "not set up";
};

// The seconds of program 1's cells and of every VOB, from the disc's listing.
void ReadContent(Setup& s) {
    const dvdvr_layout::Layout layout = dvdvr_layout::Read("ntsc");
    for (const auto& cell : layout.cells)
        if (cell[0] == "P" && cell[1] == "1" && cell[3] == "movie")
            s.programSeconds += (std::stod(cell[6]) - std::stod(cell[5])) / 90000;
    for (const dvdvr_layout::Vob& v : layout.vobs)
        s.vroSeconds += static_cast<double>(v.endPtm - v.startPtm) / 90000;
}

void Prepare(Setup& s) {
    try {
        ReadContent(s);
    } catch (const std::exception& e) {
        s.error = e.what();
        return;
    }
    if (std::string why = benchdrive::StartRun("vrm-nav-bench", dvdvr_layout::Iso("ntsc"), s.dir, &s.drive);
        !why.empty()) {
        s.error = why;
        return;
    }
    if (UsrInitialize() != 0 ||
        UsrRegisterCallback([](ZEBU_STATUS_EVENT*, void*) -> i32 { return 0; }, nullptr) != 0) {
        s.error = "the status sender did not start";
        return;
    }
    s.error.clear();
}

// Made on first use, by the first benchmark that runs.
Setup& Bench() {
    static Setup s = [] {
        Setup made;
        Prepare(made);
        return made;
    }();
    return s;
}

// The navigator's start-up as the adapter does it, on the disc's management
// information; what went wrong, or empty.
std::string StartNavigator(void* pe, void* dr) {
    if (VRM_SPM_Init() != 0) return "VRM_SPM_Init failed";
    VRM_SPM_SetParam(34, 1);
    VRM_SPM_SetParam(15, 0);
    if (VRM_IFO_Init() != 0) return "the ntsc disc's management information did not load";
    if (VRM_SMM_Init() != 0) return "\"VRMThread\" did not start";
    if (VRM_PBM_Init(0, pe, dr) != 0) return "the playback manager did not start";
    return {};
}

void StopNavigator() {
    (void)VRM_PBM_Deinit();
    (void)VRM_SMM_Deinit();
    (void)VRM_IFO_Deinit();
}

bool Send(u32 id, uintptr_t a1 = 0) {
    const tagVRM_MSG m{VRM_MSG_SRC_UOP, id, a1, 0};
    return VRM_SMM_SendMsg(&m) == 0;
}

// Polls every 50 us for at most `seconds`.
template <class Done>
bool Await(Done done, double seconds = 10) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
        if (Clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    return true;
}

bool InMain(u32 state) { return VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == state; }

void BM_VrmUopToPlay(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) return benchlog::Fail(state, s.error);
    int pe = 0;
    int dr = 0;
    navcalls::Record();
    navcalls::RecordHookups();
    if (std::string why = StartNavigator(&pe, &dr); !why.empty()) return benchlog::Fail(state, why);
    std::vector<double> msec;
    for (auto _ : state) {
        for (u32 i = 0; i < kSamples; ++i) {
            const size_t plays = navcalls::Named("DRPlay").size();
            const auto t0 = Clock::now();
            if (!Send(VRM_MSG_PG_PLAY, 1 + i % 3)) return benchlog::Fail(state, "the play was not posted");
            if (!Await([&] { return navcalls::Named("DRPlay").size() > plays; }))
                return benchlog::Fail(state, "the play reached no DRPlay");
            msec.push_back(benchstats::Msec(Clock::now() - t0));
            // Stopped twice: back to the state the next play starts from.
            if (!Send(VRM_MSG_STOP) || !Await([] { return InMain(VRM_SMM_STATE_STOP); }) ||
                !Send(VRM_MSG_STOP) || !Await([] { return InMain(VRM_SMM_STATE_INIT); }))
                return benchlog::Fail(state, "the navigator did not stop");
            navcalls::Clear();
        }
    }
    StopNavigator();
    navcalls::PassThrough();
    benchstats::PrintLatency(state, "uop_to_drplay", msec);
}
BENCHMARK(BM_VrmUopToPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

// ffmpeg's CPU seconds per second of content, copying the movie file (best
// of three warm runs); 0 when it failed.
double FfmpegCpuPerSecond(const Setup& s, std::string* said) {
    const std::string vro = dvdvr_layout::File("ntsc", "VR_MOVIE.VRO");
    const double cpu =
        outside::BestCpuSeconds("ffmpeg -v error -nostdin -i '" + vro + "' -c copy -f null - 2>&1", said);
    return cpu < 0 || s.vroSeconds <= 0 ? 0 : cpu / s.vroSeconds;
}

// The engine as the engine core builds it for DVD-VR: stream type 6, both
// inputs fed by the disc reader, the consumers' events to the navigator.
struct Engine {
    play::Engine engine{PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR, nullptr};
    u8* secondBlock = nullptr;
    cStream* second = nullptr;
    void* dr = nullptr;

    std::string Up(LOADER_HANDLE drive) {
        engine.withConfiguration = true;
        // The navigator registers for the events it handles; this listener
        // takes none of them.
        if (!engine.Create(&play::Listener::OnEvent, nullptr, 0) || !engine.MakeInput(kInputDepth))
            return "the engine did not start";
        secondBlock = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
        second = new cStream;
        if (second->Initialize(secondBlock, kStreamMessageSize, kInputDepth, "pg") != 0)
            return "no second input";
        if (DRCreate(&dr) != 0 || DRAttach(dr, drive) != 0 || DRIdentifyType(dr, DR_DISK_TYPE_VRM) != 0 ||
            DRAttachStream(dr, engine.input_, DR_STREAM_0) != 0 ||
            DRAttachStream(dr, second, DR_STREAM_1) != 0 ||
            DRQueueControl(dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0 ||
            DRQueueControl(dr, DR_STREAM_1, DR_QUEUE_ENABLE) != 0)
            return "the disc reader did not take the DVD-VR streams";
        void* pe = engine.pe_;
        if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR, 1) != 0 ||
            PEiStreamCtrlAttachInputStream(pe, engine.input_, PE_ISTREAMCTRL_INPUT_MAIN) != 0 ||
            PEiStreamCtrlAttachInputStream(pe, second, PE_ISTREAMCTRL_INPUT_PG) != 0)
            return "stream control did not take the DVD-VR inputs";
        return {};
    }
    void Down() {
        if (dr) {
            (void)DRStop(dr);
            // The second stream goes first: the reader keeps the main one
            // while another is attached.
            (void)DRDetachStream(dr, DR_STREAM_1);
            (void)DRDetachStream(dr, DR_STREAM_0);
            (void)DRDelete(dr);
            dr = nullptr;
        }
        if (engine.pe_ && play::State(engine.pe_) > 0) {
            if (play::State(engine.pe_) == 3) (void)PEiStreamCtrlStop(engine.pe_, 0);
            (void)PEiStreamCtrlReset(engine.pe_);
        }
        if (second) StreamTearDown(second, secondBlock);
        second = nullptr;
        engine.DropInput();
        engine.Destroy();
    }
};

void BM_VrmProgramFree(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) return benchlog::Fail(state, s.error);
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
        return benchlog::Fail(state, missing);
    std::string said;
    const double ffmpeg = FfmpegCpuPerSecond(s, &said);
    if (ffmpeg <= 0) return benchlog::Fail(state, "ffmpeg failed on VR_MOVIE.VRO: " + said);
    sd::SetPacing(sd::Pacing::Free);
    sd::SetDigesting(false);
    navcalls::PassThrough();
    Engine e;
    std::string why = e.Up(s.drive);
    if (why.empty()) why = StartNavigator(e.engine.pe_, e.dr);
    double cpu = 0;
    u32 plays = 0;
    for (auto _ : state) {
        if (!why.empty()) break;
        const double cpu0 = benchstats::ProcessCpuSeconds();
        const auto t0 = Clock::now();
        if (!Send(VRM_MSG_PG_PLAY, 1) || !Await([] { return InMain(VRM_SMM_STATE_PLAY); }))
            why = "program 1 did not start";
        else if (!Await([] { return !InMain(VRM_SMM_STATE_PLAY); }, 120))
            why = "program 1 did not end";
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu += benchstats::ProcessCpuSeconds() - cpu0;
        ++plays;
        if (why.empty() && !InMain(VRM_SMM_STATE_INIT) &&
            (!Send(VRM_MSG_STOP) || !Await([] { return InMain(VRM_SMM_STATE_INIT); })))
            why = "the navigator did not stop";
    }
    StopNavigator();
    e.Down();
    if (!why.empty()) return benchlog::Fail(state, why);
    const double engine = cpu / (plays * s.programSeconds);
    state.counters["engine_cpu_per_second"] = engine;
    state.counters["ffmpeg_cpu_per_content_second"] = ffmpeg;
    // Above 1: the engine spends less CPU on a second of content than ffmpeg.
    state.counters["engine_vs_ffmpeg"] = ffmpeg / engine;
}
BENCHMARK(BM_VrmProgramFree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    {
        benchlog::LogTail tail;
        benchlog::InstalledTail() = &tail;
        benchdrive::RunBenchmarks(argc, argv, "vrm_nav_bench");
        Setup& s = Bench();
        (void)UsrUninitialize();
        benchdrive::EndRun(s.drive, s.dir);
        status = benchlog::Finish("vrm_nav_bench");
    }
    return status;
}
