// The BDAV manager playing the writer's rec tree through the real disc
// reader, the BDAV consumer and the stand-in decoder, on the real clock, set
// up as the BDAV adapter sets it up (stream type 17, graphics mode 8, both
// inputs fed by the reader); every figure is printed, none asserted, and a
// run that could not be made ends the program with a failure.
// - BM_BdavCommandToPlay: a synchronous go-to-time command, from
//   ProcessCommand to the DRPlay it makes on the messenger task (median and
//   99th percentile), the decoder paced so that the playlist is playing.
// - BM_BdavPlaylistFree: 00008.rpls (the two halves of one recording joined
//   seamlessly) from its start command to the listener's end of playback,
//   the decoder free-running: bytes of both clips per second, beside
//   `ffmpeg -i M2TS -map 0 -c copy -f null -` on the same clips.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_drive.h"
#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_stats.h"
#include "cStream.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_listener.h"
#include "decoder/standin_decode.h"
#include "doubles/next_symbol.h"
#include "dr/dr_base/dr.h"
#include "fixtures/bdav_layout.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"
#include "usrapi/usrapi.h"

namespace {

namespace fs = std::filesystem;
namespace sd = standin::decode;
using Clock = std::chrono::steady_clock;

constexpr auto kStreamType = static_cast<_tagPE_ISTREAMCTRL_STREAM_TYPE>(17);
constexpr auto kGraphicsMode = static_cast<_tagPE_ISTEAMCTRL_GRAPHICS_MODE>(8);
constexpr i32 kInputDepth = 8;
constexpr u32 kSamples = 200;
constexpr char kPlaylist[] = "00008.rpls";

// When the reader was last asked to play, and how often.
std::atomic<u64> gPlays{0};
std::atomic<Clock::rep> gLastPlay{0};

}  // namespace

// Every BDAV play of the binary is stamped, then handed to the real reader.
i32 DRPlay(void* handle, _tagDR_PARAMS_BDAV* p, void* context) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_PARAMS_BDAV*, void*)>("_Z6DRPlayPvP18_tagDR_PARAMS_BDAVS_");
    gLastPlay = Clock::now().time_since_epoch().count();
    ++gPlays;
    return real(handle, p, context);
}

namespace {

class EndListener : public MediaListener {
public:
    void NotifyPlaybackComplete() override { ++completed; }
    std::atomic<int> completed{0};
};

// Polls every 100 us for at most `seconds`.
template <class Done>
bool Await(Done done, double seconds = 60) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// The drive on the rec tree, the engine, the reader and the BDAV manager
// with its databases; Up says what went wrong, or nothing.
struct Player {
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    play::Engine engine{kStreamType, nullptr};
    u8* secondBlock = nullptr;
    cStream* second = nullptr;
    void* dr = nullptr;
    bool databases = false;
    EndListener listener;
    BDAVManager* manager = nullptr;
    void* playlist = nullptr;

    std::string Up(const std::string& name) {
        if (std::string why = benchdrive::StartRun(name, bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec"), dir,
                                                   &drive);
            !why.empty())
            return why;
        engine.withConfiguration = true;
        // The manager's event manager registers for what it handles; this
        // listener takes none of it.
        if (!engine.Create(&play::Listener::OnEvent, nullptr, 0) || !engine.MakeInput(kInputDepth))
            return "the engine did not start";
        secondBlock = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
        second = new cStream;
        if (second->Initialize(secondBlock, kStreamMessageSize, kInputDepth, "pg") != 0) return "no second input";
        void* pe = engine.pe_;
        if (PEiStreamCtrlConfigure(pe, kStreamType, 1) != 0 || PEiStreamCtrlSetGraphicsMode(pe, kGraphicsMode) != 0 ||
            PEiStreamCtrlAttachInputStream(pe, engine.input_, PE_ISTREAMCTRL_INPUT_MAIN) != 0 ||
            PEiStreamCtrlAttachInputStream(pe, second, PE_ISTREAMCTRL_INPUT_PG) != 0)
            return "stream control did not take the BDAV inputs";
        if (DRCreate(&dr) != 0 || DRAttach(dr, drive) != 0 || DRIdentifyType(dr, DR_DISK_TYPE_BDAV) != 0 ||
            DRAttachStream(dr, engine.input_, DR_STREAM_0) != 0 || DRAttachStream(dr, second, DR_STREAM_1) != 0 ||
            DRQueueControl(dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0 ||
            DRQueueControl(dr, DR_STREAM_1, DR_QUEUE_ENABLE) != 0)
            return "the disc reader did not take the BDAV streams";
        if (BDAVClpiDBManagerCreate() != 0) return "no clip database";
        databases = true;
        if (BDAVPlaylistDBInitialize() != 0 || UsrInitialize() != 0 ||
            UsrRegisterCallback([](ZEBU_STATUS_EVENT*, void*) -> i32 { return 0; }, nullptr) != 0)
            return "the playlist database or the status sender did not start";
        manager = BDAVManager::Create(pe, dr, &listener);
        if (manager == nullptr || manager->CreateInterfaces() != 0) return "the BDAV manager did not start";
        if (BDAVPlaylistDBLoad(0, kPlaylist, &playlist) != 0 || playlist == nullptr)
            return std::string(kPlaylist) + " did not load";
        return {};
    }

    // A reference held across ProcessCommand, as the application interface does.
    int Process(MediaCommand* command) {
        if (command == nullptr) return -2;
        command->AddReference();
        const int result = manager->ProcessCommand(command, true);
        command->DropReference();
        return result;
    }
    int Start() { return Process(new BDAVStartPlaylistCommand(0, playlist, 0)); }

    void Down() {
        if (manager) {
            // Stopped as the host stops it before the manager goes.
            (void)Process(manager->GetCommand(ZEBU_COMMAND_STOP, 0));
            manager->DeleteInterfaces();
            delete manager;
            manager = nullptr;
        }
        if (playlist) BDAVPlaylistDBUnload(playlist);
        playlist = nullptr;
        if (databases) {
            (void)BDAVPlaylistDBUninitialize();
            (void)BDAVClpiDBManagerDelete();
            (void)UsrUninitialize();
        }
        if (dr) {
            (void)DRStop(dr);
            (void)Await([] { return globalPayloadManager && globalPayloadManager->GetPayloadStatus() == 0; }, 30);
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
        benchdrive::EndRun(drive, dir);
    }
};

// Both halves' stream files, from the listing.
std::vector<std::string> PlaylistClips() {
    const bdav_layout::Layout rec = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
    std::vector<std::string> files;
    for (const bdav_layout::Record& item : rec.All("item", {"0", kPlaylist}))
        files.push_back(bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec") + "/BDAV/STREAM/" + item.S("clip") +
                        ".m2ts");
    return files;
}

void BM_BdavCommandToPlay(benchmark::State& state) {
    sd::SetPacing(sd::Pacing::Paced);
    Player player;
    std::string why = player.Up("bdav-command-bench");
    if (why.empty() && player.Start() != 0) why = "the playlist did not start";
    std::vector<double> msec;
    for (auto _ : state) {
        for (u32 i = 0; why.empty() && i < kSamples; ++i) {
            const u64 plays = gPlays;
            const auto t0 = Clock::now();
            // Two places in the first half, so that each jump moves.
            if (player.Process(player.manager->GetCommand(ZEBU_COMMAND_GOTO_TIME, i % 2 == 0 ? 9000 : 45000)) != 0) {
                why = "the jump failed";
            } else if (gPlays == plays) {
                why = "the jump reached no DRPlay";
            } else {
                const auto played = Clock::time_point(Clock::duration(gLastPlay.load()));
                msec.push_back(benchstats::Msec(played - t0));
            }
        }
    }
    player.Down();
    if (!why.empty()) return benchlog::Fail(state, why);
    benchstats::PrintLatency(state, "command_to_drplay", msec);
}
BENCHMARK(BM_BdavCommandToPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BdavPlaylistFree(benchmark::State& state) {
    const std::vector<std::string> clips = PlaylistClips();
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
        return benchlog::Fail(state, missing);
    double bytesPerPlay = 0, ffmpegSeconds = 0;
    for (const std::string& clip : clips) {
        std::error_code ec;
        bytesPerPlay += static_cast<double>(fs::file_size(clip, ec));
        std::string said;
        const double seconds =
            outside::BestSeconds("ffmpeg -v error -nostdin -i '" + clip + "' -map 0 -c copy -f null - 2>&1", &said);
        if (seconds <= 0) return benchlog::Fail(state, "ffmpeg failed on " + clip + ": " + said);
        ffmpegSeconds += seconds;
    }

    sd::SetPacing(sd::Pacing::Free);
    sd::SetDigesting(false);
    Player player;
    std::string why = player.Up("bdav-playlist-bench");
    double seconds = 0;
    int plays = 0;
    for (auto _ : state) {
        if (!why.empty()) break;
        const int ended = player.listener.completed;
        const auto t0 = Clock::now();
        if (player.Start() != 0)
            why = "the playlist did not start";
        else if (!Await([&] { return player.listener.completed > ended; }))
            why = "the listener never heard the end of playback";
        const double one = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(one);
        seconds += one;
        ++plays;
    }
    player.Down();
    if (!why.empty()) return benchlog::Fail(state, why);

    const double rate = benchpair::Rate(bytesPerPlay * plays, seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytesPerPlay * plays));
    state.counters["playback_bytes_per_second"] = rate;
    // Above 1: the manager plays the playlist faster than ffmpeg copies its clips.
    benchpair::PrintPair(state, "playback", "ffmpeg", rate, benchpair::Rate(bytesPerPlay, ffmpegSeconds));
}
BENCHMARK(BM_BdavPlaylistFree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchlog::LogTail tail;
    benchlog::InstalledTail() = &tail;
    benchdrive::RunBenchmarks(argc, argv, "bdav_playback_bench");
    return benchlog::Finish("bdav_playback_bench");
}
