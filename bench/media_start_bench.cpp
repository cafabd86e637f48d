// From `play` to status 2 (PLAYING, the first picture) of the video-file
// navigator, for the fixture clip.mp4 on the USB stick and for the same clip
// served by lighttpd (with byte ranges) as an item of the media library's
// DLNA side, which names its URL. The engine is brought up the way
// metanav-host brings it up; each iteration starts the navigation, plays
// and stops (only play to PLAYING is timed). ffprobe of the same file and
// URL is timed in the same run: the goal is at most twice ffprobe's time,
// printed as play_vs_ffprobe (play's time over ffprobe's), never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_log.h"
#include "bench_main.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "decoder/standin_decode.h"
#include "doubles/scripted_library.h"
#include "host_boot.h"
#include "host_events.h"
#include "host_output.h"
#include "host_platform.h"
#include "http_servers.h"
#include "oracles/outside_programs.h"
#include "streaming/filereader/scanner.h"
#include "usrapi/usrapi.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kClip = std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.mp4";

// The engine with the host's platform and status callback, the stick
// mounted, and the library whose DLNA side names the server's URL.
struct Run {
    benchlog::LogTail log;
    fs::path stick;
    HostPlatform platform;
    std::unique_ptr<http_test::LighttpdServer> server;
    std::unique_ptr<ScriptedLibrary> library;
    cMetaNav* engine = nullptr;
    std::string error;

    Run() {
        if (!fs::exists(kClip)) {
            error = kClip + " is missing: build the fixtures";
            return;
        }
        if (error = outside::Missing("ffprobe"); !error.empty()) return;
        standin::decode::SetPacing(standin::decode::Pacing::Free);
        stick = fs::temp_directory_path() / "metanav_media_start_bench";
        fs::create_directories(stick / "video");
        fs::copy_file(kClip, stick / "video/clip.mp4", fs::copy_options::overwrite_existing);
        server = std::make_unique<http_test::LighttpdServer>();
        if (!server->up()) {
            error = "lighttpd did not start";
            return;
        }
        fs::create_directories(server->root() + "/video");
        fs::copy_file(kClip, server->root() + "/video/clip.mp4", fs::copy_options::overwrite_existing);
        if (!platform.Prepare("", error)) return;
        if (UsrInitialize() != 0 || UsrRegisterCallback(&HostStatusCallback, nullptr) != 0) {
            error = "the status events did not come up";
            return;
        }
        cds::Scanner::Create();
        library = std::make_unique<ScriptedLibrary>();
        cds::PlaybackInfo info;
        info.url = server->Url("/video/clip.mp4");
        info.fileSize = static_cast<i64>(fs::file_size(kClip));
        info.valid = true;
        info.rangeSupport = true;
        library->Script("1", info);
        engine = new cMetaNav();
        if (engine->Initialize(tag_METANAV_INIT_STRUCT{0}) != 0) {
            error = "the engine failed to initialise";
            return;
        }
        if (!HostBootToFullPower(*engine, [] { return false; })) {
            error = "the engine did not reach full power";
            return;
        }
        if (!platform.MountUsb(stick.string(), error)) return;
    }
    ~Run() {
        if (engine) {
            if (engine->m_ActiveFormat.load() != 0) (void)engine->StopNav();
            delete engine;
        }
        library.reset();
        cds::Scanner::Destroy();
        (void)UsrUninitialize();
        platform.Release();
        std::error_code ignored;
        fs::remove_all(stick, ignored);
    }

    // Starts the navigation of `uri`, plays, and gives the time from play
    // to PLAYING, or a negative number with `error` set.
    double PlayToPlaying(const std::string& uri) {
        StreamingPlaylist playlist;
        playlist.addItem(uri, STREAMING_MEDIA_MP4);
        if (engine->StartNav(MEDIA_FORMAT_STREAM_VIDEO, &playlist, MEDIUM_USB_A, 1, 0) != 0 ||
            engine->m_ActiveFormat.load() != MEDIA_FORMAT_STREAM_VIDEO) {
            error = "the navigation did not start: " + log.text();
            return -1;
        }
        const size_t mark = HostEventMark();
        const Clock::time_point given = Clock::now();
        while (engine->CommandHandler(ZEBU_COMMAND_PLAY, 0) != 0)
            if (Clock::now() - given > std::chrono::seconds(1)) break;
        const bool playing = HostAwaitEvent(
            mark, [](const HostEvent& e) { return e.type == USR_EVENT_PLAYING; }, std::chrono::seconds(30),
            [] { return false; });
        const double seconds = std::chrono::duration<double>(Clock::now() - given).count();
        (void)engine->StopNav();
        if (!playing) {
            error = "no PLAYING for " + uri + ": " + log.text();
            return -1;
        }
        return seconds;
    }
};

Run& TheRun() {
    static Run run;
    return run;
}

void Measure(benchmark::State& state, const std::string& uri, const std::string& probed) {
    Run& r = TheRun();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    const double probe = outside::BestSeconds("ffprobe -v error -show_streams '" + probed + "' >/dev/null");
    double total = 0;
    for (auto _ : state) {
        const double seconds = r.PlayToPlaying(uri);
        if (seconds < 0) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double each = total / static_cast<double>(state.iterations());
    state.counters["ffprobe_ms"] = probe * 1000;
    state.counters["play_vs_ffprobe"] = probe > 0 ? each / probe : 0;
}

void BM_PlayToPlayingLocal(benchmark::State& state) {
    Measure(state, "file:///mnt/removable/usba/video/clip.mp4", kClip);
}
void BM_PlayToPlayingLighttpd(benchmark::State& state) {
    Measure(state, ScriptedLibrary::Uri("1"), TheRun().server ? TheRun().server->Url("/video/clip.mp4") : "");
}

BENCHMARK(BM_PlayToPlayingLocal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlayToPlayingLighttpd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    HostSetQuiet(true);
    benchdrive::RunBenchmarks(argc, argv, "media_start_bench");
    return 0;
}
