// What a user choosing a player feels, measured for DVD-Video, BD-ROM, Video
// CD and audio CD through the whole engine as metanav-host runs it, each
// figure beside its peer in the same run:
//   Start/<disc>: from the engine's construction to the PLAYING event, and to
//     the first picture (audio CD: the first sound data) at the stand-in
//     decoder, in the process; and `metanav-host --disc DISC start WORD play
//     await PLAYING quit` timed from outside (wall and CPU seconds).
//   Paced/<disc>: the process's CPU seconds per second of paced playback of
//     the disc's first title (at most a window of it), against the CPU
//     seconds `ffmpeg -i <same content> -map 0 -c copy -f null -` spends per
//     second of that content; the ratio above 1 when the engine spends less.
//   Free/<disc>: the first title played free-running (the stand-in decoder
//     as fast as data comes): bytes per second the decoder read, beside
//     ffmpeg's copy and cat's read of the same input (Video CD: its tracks
//     in order, without playback control).
//   Skip/<disc>: a chapter (track) skip, next from the first and previous
//     from the second, timed from the command the engine took to the first
//     data the decoder read after the skip's flush (the new place's first
//     data), p50, p99 and max; DVD also to the new chapter's first NAV pack.
//   MenuKey/<disc>: a menu key (DVD right and left in the VMG menu, BD down
//     and up in the Top Menu) to the flip of the graphics layer that shows
//     the new highlight, p50 and p99; on BD also 20 keys 60 ms apart once the
//     menu's clip has been decoded to its end (settled_key_to_plane).
// Real clock; every figure is printed, never asserted. A run that could not
// be made ends the program with a failure naming what went wrong.
//
// The discs are the fixtures' dvd.iso, bdmv/hdmv_demo, vcd.cue and cdda.cue;
// METANAV_BENCH_DVD (an image or tree) and METANAV_BENCH_BDMV (a tree made
// from hdmv_demo's description) name others, such as the large inputs of
// the fixtures-large target (bench/README.md).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_stats.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/vcd/app/vcd_app.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "dvd_nav_rig.h"
#include "engine_rig.h"
#include "fixtures/dvd_ifo.h"
#include "oracles/cd_info_oracle.h"
#include "oracles/outside_programs.h"
#include "standin_watch.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/stated_wait.h"

namespace {

namespace fs = std::filesystem;
namespace sd = standin::decode;
using benchrig::Clock;
using benchrig::Poll;
using benchstats::Msec;

std::string g_failure;  // main's exit status follows it

void Fail(benchmark::State& state, const std::string& why) {
    if (g_failure.empty()) g_failure = why + "; the engine's last log:\n" + benchrig::EngineRig::LogTail();
    state.SkipWithError(why.c_str());
}

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

constexpr auto kStep = std::chrono::seconds(10);
// Paced playback is measured over the title, or this much of a longer one.
constexpr auto kPacedWindow = std::chrono::seconds(30);
// The audio CD navigator streams its sound on this stand-in sound.
constexpr u32 kCdSound = 2;

// ---- the discs --------------------------------------------------------------

benchwatch::Feed VideoFeed() { return benchwatch::FeedNow(1); }

// What differs between the formats; the benchmarks below are the same for all.
struct Disc {
    const char* word = "";  // the host's word for the format
    u32 format = 0;
    std::string image;
    // The first title playing from where navigation starts (the menu on DVD
    // and BD, the first track on the CDs); what went wrong, or empty.
    std::function<std::string(dvdbench::NavRig&)> toTitle;
    // The same for the free-running plays, which must each end (empty: toTitle).
    std::function<std::string(dvdbench::NavRig&)> toFreeTitle;
    // True while it plays.
    std::function<bool(dvdbench::NavRig&)> inTitle;
    // The peer's inputs (ffmpeg's options and path) and their seconds of content.
    std::function<std::vector<std::string>()> peerInputs;
    std::function<double(const std::string&)> contentSeconds = &benchstats::ContentSeconds;
    // The decoder's intake, where a skip's flush and the new place's data show.
    std::function<benchwatch::Feed()> feed = &VideoFeed;
    // Bytes the decoder took since the session began, for the free-running rate.
    std::function<u64()> playedBytes = [] { return VideoFeed().bytes; };
    bool picture = true;  // the start's first data is a picture (else sound data)
    // Chapter (track) skips: the chapter (track) playing.
    std::function<u32(dvdbench::NavRig&)> place = [](dvdbench::NavRig& rig) {
        return rig.engine().GetCurrentChapter();
    };
    // Menu keys: the key there and back, the graphics layer, the navigator's
    // highlighted button, and the menu shown with its first button.
    u32 keyThere = 0, keyBack = 0;
    bdvd_dfb_ext_layer_kind layer = bdvd_dfb_ext_layer_subpicture;
    std::function<u32(dvdbench::NavRig&)> button;
    std::function<bool(dvdbench::NavRig&)> inMenu;
    u32 menuReady = 0;  // the event after which the menu takes keys (0: none awaited)
};

std::string FromEnv(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? value : otherwise;
}

// The audio CD's sound: restarted by a skip, then fed the new track.
benchwatch::Feed SoundFeed() {
    u32 starts = 0;
    for (const standin::audio::SoundStart& s : standin::audio::SoundsPlayed()) starts += s.sound == kCdSound;
    return {starts, standin::audio::Sound(kCdSound).bytes_added};
}

// ---- DVD ----

// Title 1's cells cut out of the image as one VOB for ffmpeg: dvdauthor
// numbers a title set's program chains as its titles.
std::string DvdTitle1Vob(const std::string& image, const fs::path& dir) {
    const dvdifo::Vmg vmg = dvdifo::ReadVmg(image);
    const std::vector<dvdifo::TitleSet> sets = dvdifo::ReadTitleSets(image);
    if (vmg.titles.empty() || vmg.titles[0].titleSet == 0 || vmg.titles[0].titleSet > sets.size()) return {};
    const dvdifo::TitleSet& set = sets[vmg.titles[0].titleSet - 1];
    if (vmg.titles[0].vtsTitle == 0 || vmg.titles[0].vtsTitle > set.titlePgcs.size()) return {};
    const std::string vob = (dir / "title1.vob").string();
    std::ifstream in(image, std::ios::binary);
    std::ofstream out(vob, std::ios::binary | std::ios::trunc);
    std::vector<char> bytes;
    for (const dvdifo::Cell& c : set.titlePgcs[vmg.titles[0].vtsTitle - 1].cells) {
        bytes.resize((c.last - c.first + 1) * 2048ull);
        in.seekg(static_cast<std::streamoff>(c.first * 2048ull));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return in.good() && out.good() ? vob : std::string{};
}

fs::path g_peerDir;  // the peers' cut inputs, removed at the end

Disc Dvd() {
    Disc d;
    d.word = "dvd";
    d.format = MEDIA_FORMAT_DVD_V;
    d.image = FromEnv("METANAV_BENCH_DVD", Fixture("dvd.iso"));
    d.toTitle = [](dvdbench::NavRig& rig) { return rig.EnterTitle1(); };
    d.inTitle = [](dvdbench::NavRig&) { return dvdbench::NavRig::InTitle(); };
    d.peerInputs = [image = d.image]() -> std::vector<std::string> {
        try {
            const std::string vob = DvdTitle1Vob(image, g_peerDir);
            if (!vob.empty()) return {"-i " + Quoted(vob)};
        } catch (const std::exception&) {
            // No title 1 to cut: no peer, which the benchmark reports.
        }
        return {};
    };
    d.keyThere = ZEBU_COMMAND_RIGHT;
    d.keyBack = ZEBU_COMMAND_LEFT;
    d.layer = bdvd_dfb_ext_layer_subpicture;
    d.button = [](dvdbench::NavRig&) { return dvdbench::NavRig::HighlightedButton(); };
    d.inMenu = [](dvdbench::NavRig&) { return dvdbench::NavRig::InMenu(); };
    // Keys given in the menu's first moments, before its still, are dropped.
    d.menuReady = USR_EVENT_CELL_STILL;
    return d;
}

// ---- BD-ROM ----

// hdmv_demo's titles and registers: the Top Menu is title 0, its button 1
// plays title 2 and button 2 title 1; title 1 is playlist 00001 (clips 00063
// and 00064) and ends in the Top Menu.
constexpr u32 kTopMenu = 0;
// The title and chapter queries are answered by the navigator's task:
// looked at as the host looks, not so often that they hold it up.
constexpr u32 kBdLookUsec = 5000;
constexpr u32 kPsrButton = 10;
constexpr const char* kTitle1Clips[] = {"00063", "00064"};

bool Navigates(dvdbench::NavRig& rig, u32 format) {
    return rig.navigating() && rig.engine().m_ActiveFormat.load() == format;
}

// A player register, read while the adapter is held as the host reads it;
// 0xFFFF when it cannot be read.
u32 BdPsr(dvdbench::NavRig& rig, u32 n) {
    if (!Navigates(rig, MEDIA_FORMAT_BDROM)) return 0xFFFF;
    cMetaNav::AdapterUse nav(rig.engine());
    u32 psr = 0xFFFF;
    if (!nav || PlayCtrlGetPSR(n, &psr) != 0) return 0xFFFF;
    return psr & 0xFFFF;
}

u32 BdButton(dvdbench::NavRig& rig) { return BdPsr(rig, kPsrButton); }

bool BdTitleIs(dvdbench::NavRig& rig, u32 title) {
    return Navigates(rig, MEDIA_FORMAT_BDROM) && rig.engine().GetCurrentTitle() == title;
}

bool BdInMenu(dvdbench::NavRig& rig) {
    const u32 button = BdButton(rig);
    return BdTitleIs(rig, kTopMenu) && button != 0xFFFF && button != 0;
}

// The Top Menu's registers say which button is selected before its menu
// runs (when a title ends in it, still the button activated last): a key
// given then is lost, so the keys are given again until they took.
std::string BdTitle1(dvdbench::NavRig& rig) {
    for (int attempt = 0; attempt < 10 && !BdTitleIs(rig, 1); ++attempt) {
        if (!Poll([&] { return BdInMenu(rig); }, kStep, kBdLookUsec))
            return "the Top Menu did not show a button";
        if (BdButton(rig) != 2) {
            if (rig.Press(ZEBU_COMMAND_DOWN, 0))
                (void)Poll([&] { return BdButton(rig) == 2; }, std::chrono::seconds(1), kBdLookUsec);
            continue;
        }
        if (rig.Press(ZEBU_COMMAND_ACTIVATE, 0))
            (void)Poll([&] { return BdTitleIs(rig, 1); }, std::chrono::seconds(2), kBdLookUsec);
    }
    return BdTitleIs(rig, 1) ? "" : "the Top Menu's second button did not play title 1";
}

Disc Bd() {
    Disc d;
    d.word = "bd";
    d.format = MEDIA_FORMAT_BDROM;
    d.image = benchdrive::BdmvTree("hdmv_demo").string();
    d.toTitle = &BdTitle1;
    d.inTitle = [](dvdbench::NavRig& rig) { return BdTitleIs(rig, 1); };
    d.peerInputs = [tree = d.image] {
        std::vector<std::string> inputs;
        for (const char* clip : kTitle1Clips)
            inputs.push_back("-i " + Quoted(tree + "/BDMV/STREAM/" + clip + ".m2ts"));
        return inputs;
    };
    d.keyThere = ZEBU_COMMAND_DOWN;
    d.keyBack = ZEBU_COMMAND_UP;
    d.layer = bdvd_dfb_ext_layer_ig;
    d.button = &BdButton;
    d.inMenu = &BdInMenu;
    return d;
}

// ---- Video CD and audio CD ----

// A CD plays its tracks from the start and stops after the last: the first
// title is the play from the first track on. Events since the session's
// start tell.
size_t g_sessionMark = 0;

bool CdPlaying(dvdbench::NavRig& rig, u32 format) {
    return Navigates(rig, format) &&
           benchrig::EngineRig::LastOf(g_sessionMark, {USR_EVENT_PLAYING, USR_EVENT_STOPPED}) ==
               USR_EVENT_PLAYING;
}

std::string CdPlay(dvdbench::NavRig& rig, u32 format) {
    if (CdPlaying(rig, format)) return {};
    const size_t mark = benchrig::EngineRig::EventMark();
    benchrig::TimedEvent playing;
    if (!rig.Press(ZEBU_COMMAND_PLAY, 0) ||
        !benchrig::EngineRig::AwaitEventType(mark, USR_EVENT_PLAYING, kStep, &playing))
        return "the disc did not play again";
    return {};
}

double CdSeconds(const std::string& cue, u32 firstTrack) {
    const cd_info::Disc disc = cd_info::Read(cue);
    std::error_code ec;
    const std::string bin = cue.substr(0, cue.size() - 3) + "bin";
    const double sectors = static_cast<double>(fs::file_size(bin, ec)) / 2352;
    for (const cd_info::Track& t : disc.tracks)
        if (t.number == firstTrack) return (sectors - t.lsn) / 75;
    return 0;
}

// A CD image NAME.cue / NAME.bin whose content starts at `firstTrack`; ffmpeg
// reads the bin with `peerOptions` before its -i.
Disc CdDisc(const char* word, u32 format, const std::string& name, const std::string& peerOptions,
            u32 firstTrack) {
    Disc d;
    d.word = word;
    d.format = format;
    d.image = Fixture(name + ".cue");
    d.toTitle = [format](dvdbench::NavRig& rig) { return CdPlay(rig, format); };
    d.inTitle = [format](dvdbench::NavRig& rig) { return CdPlaying(rig, format); };
    d.peerInputs = [=] {
        return std::vector<std::string>{peerOptions + "-i " + Quoted(Fixture(name + ".bin"))};
    };
    d.contentSeconds = [=](const std::string&) { return CdSeconds(Fixture(name + ".cue"), firstTrack); };
    return d;
}

// ffmpeg finds the MPEG packs in the image's raw sectors; track 1 holds the
// disc's files, the MPEG tracks follow it.
Disc Vcd() {
    Disc d = CdDisc("vcd", MEDIA_FORMAT_VCD, "vcd", "", 2);
    // The disc's playback control starts a play after the end of the last
    // at its selection menu, which waits for a key for ever: free-running
    // plays are made without it, the tracks in order, each ending in a stop.
    d.toFreeTitle = [](dvdbench::NavRig& rig) {
        VcdAppSetPBCMode(0);
        return CdPlay(rig, MEDIA_FORMAT_VCD);
    };
    return d;
}

Disc Cd() {
    Disc d = CdDisc("cdda", MEDIA_FORMAT_CDDA, "cdda", "-f s16le -ar 44100 -ac 2 ", 1);
    d.feed = &SoundFeed;
    // The sound is opened again by each play: its own count starts again.
    d.playedBytes = [] { return static_cast<u64>(standin::audio::PlayedPcm(kCdSound).size()); };
    d.picture = false;
    return d;
}

// ---- the session ------------------------------------------------------------

// The disc up in the whole engine, in a run folder of its own; auto-play
// starts it (a play command on top would start a BD-ROM disc again).
struct Session {
    size_t mark = benchrig::EngineRig::EventMark();  // the first event of the session
    fs::path dir;
    dvdbench::NavRig rig;
    std::string error;

    Session(const Disc& disc, sd::Pacing pacing) {
        g_sessionMark = mark;
        // The stand-in's records of the last session go (pacing with them).
        (void)sd::ResetForTests();
        sd::SetPacing(pacing);
        // The playbacks' digest is for tests; a player's decoder keeps none.
        sd::SetDigesting(false);
        dir = benchdrive::MakeRunDir(std::string("side-") + disc.word);
        error = dir.empty() ? "no temporary folder"
                            : rig.Up(disc.image, (dir / "root").string(), disc.format, false);
        if (error.empty() && !rig.Press(ZEBU_COMMAND_PLAY, 0)) error = "the engine refused play";
    }
    ~Session() {
        rig.Down();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

// ---- (e) start --------------------------------------------------------------

void BM_Start(benchmark::State& state, Disc (*make)()) {
    const Disc disc = make();
    std::vector<double> toPlaying, toData;
    for (auto _ : state) {
        const size_t mark = benchrig::EngineRig::EventMark();
        Session s(disc, sd::Pacing::Paced);
        if (!s.error.empty()) return Fail(state, s.error);
        const Clock::time_point begun = s.rig.start().begun;
        benchrig::TimedEvent playing;
        if (!benchrig::EngineRig::AwaitEventType(mark, USR_EVENT_PLAYING, kStep, &playing))
            return Fail(state, std::string("no PLAYING event on ") + disc.word);
        Clock::time_point data;
        const bool came =
            disc.picture ? benchwatch::AwaitFirstPicture(1, kStep, &data)
                         : Poll([] { return standin::audio::Sound(kCdSound).bytes_added > 0; }, kStep, 500);
        if (!disc.picture) data = Clock::now();
        if (!came) return Fail(state, std::string("no first data at the decoder on ") + disc.word);
        toPlaying.push_back(Msec(playing.at - begun));
        toData.push_back(Msec(data - begun));
        state.SetIterationTime(std::chrono::duration<double>(data - begun).count());
    }
    state.counters["to_playing_ms_p50"] = benchstats::Percentile(toPlaying, 0.5);
    state.counters["to_first_data_ms_p50"] = benchstats::Percentile(toData, 0.5);

    // The host program from outside: from its process's start to its PLAYING
    // line, and to its exit after the quit; medians of five runs.
    const std::string command = std::string(METANAV_HOST_PROGRAM) + " --disc " + Quoted(disc.image) +
                                " start " + disc.word + " play await PLAYING quit";
    const benchstats::OutsideRun host = benchstats::MedianRun(command, "PLAYING p1=");
    if (host.toLine < 0) return Fail(state, "metanav-host failed or printed no PLAYING on " + disc.image);
    state.counters["host_to_playing_ms"] = host.toLine * 1000;
    state.counters["host_to_exit_ms"] = host.toExit * 1000;
    state.counters["host_cpu_ms"] = host.cpu * 1000;
}
BENCHMARK_CAPTURE(BM_Start, dvd, &Dvd)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, bd, &Bd)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, vcd, &Vcd)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Start, cdda, &Cd)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- (a) paced 1x CPU ---------------------------------------------------------

void BM_Paced(benchmark::State& state, Disc (*make)()) {
    const Disc disc = make();
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    Session s(disc, sd::Pacing::Paced);
    if (!s.error.empty()) return Fail(state, s.error);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        if (std::string why = disc.toTitle(s.rig); !why.empty()) return Fail(state, why);
        const double cpu0 = benchstats::ProcessCpuSeconds();
        const auto t0 = Clock::now();
        // Seldom looks, so that they add nothing to the CPU measured: a look
        // costs tens of microseconds, every 20 ms they were a tenth of the
        // engine's figure.
        (void)Poll([&] { return !disc.inTitle(s.rig); }, kPacedWindow, 200000);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += benchstats::ProcessCpuSeconds() - cpu0;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    double peerCpu = 0, content = 0;
    std::string said;
    for (const std::string& input : disc.peerInputs()) {
        const double c = outside::BestCpuSeconds(
            "ffmpeg -v error -nostdin " + input + " -map 0 -c copy -f null - 2>&1", &said);
        if (c < 0) return Fail(state, "ffmpeg failed on " + input + ": " + said);
        peerCpu += c;
        content += disc.contentSeconds(input);
    }
    if (content <= 0)
        return Fail(state, std::string("no content length of the peer's input on ") + disc.word);
    const double engine = wall > 0 ? cpu / wall : 0;
    const double ffmpeg = peerCpu / content;
    // CPU seconds per second: 0.01 is 1 % of a core.
    state.counters["engine_cpu_per_second"] = engine;
    state.counters["ffmpeg_cpu_per_content_second"] = ffmpeg;
    state.counters["engine_vs_ffmpeg"] = engine > 0 ? ffmpeg / engine : 0;
    state.counters["played_seconds"] = wall;
}
BENCHMARK_CAPTURE(BM_Paced, dvd, &Dvd)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Paced, bd, &Bd)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Paced, vcd, &Vcd)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Paced, cdda, &Cd)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// ---- (b) the free-running full path ----------------------------------------------

// The file of a peer's input ("-f ... -i 'PATH'").
std::string InputPath(const std::string& input) {
    const size_t at = input.find("-i '");
    return at == std::string::npos ? std::string{} : input.substr(at + 4, input.size() - at - 5);
}

void BM_Free(benchmark::State& state, Disc (*make)()) {
    const Disc disc = make();
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    Session s(disc, sd::Pacing::Free);
    if (!s.error.empty()) return Fail(state, s.error);
    double seconds = 0;
    u64 bytes = 0;
    const auto& toTitle = disc.toFreeTitle ? disc.toFreeTitle : disc.toTitle;
    for (auto _ : state) {
        if (std::string why = toTitle(s.rig); !why.empty()) return Fail(state, why);
        const u64 before = disc.playedBytes();
        const auto t0 = Clock::now();
        if (!Poll([&] { return !disc.inTitle(s.rig); }, std::chrono::seconds(120), 200))
            return Fail(state, std::string("the first title did not end on ") + disc.word);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        seconds += took;
        bytes += disc.playedBytes() - before;
        state.SetIterationTime(took);
    }
    double inputBytes = 0, ffmpegSeconds = 0, catSeconds = 0;
    std::string said;
    const std::vector<std::string> inputs = disc.peerInputs();
    if (inputs.empty()) return Fail(state, std::string("no input for the peers on ") + disc.word);
    for (const std::string& input : inputs) {
        const std::string path = InputPath(input);
        std::error_code ec;
        inputBytes += static_cast<double>(fs::file_size(path, ec));
        const double f = outside::BestSeconds(
            "ffmpeg -v error -nostdin " + input + " -map 0 -c copy -f null - 2>&1", &said);
        const double c = outside::BestSeconds("cat " + Quoted(path) + " > /dev/null", &said);
        if (f <= 0 || c <= 0) return Fail(state, "ffmpeg or cat failed on " + path + ": " + said);
        ffmpegSeconds += f;
        catSeconds += c;
    }
    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // The engine's bytes are those its decoder read; the peers' their input file's.
    state.counters["engine_bytes_per_second"] = rate;
    benchpair::PrintPair(state, "engine", "ffmpeg", rate, benchpair::Rate(inputBytes, ffmpegSeconds));
    benchpair::PrintPair(state, "engine", "cat", rate, benchpair::Rate(inputBytes, catSeconds));
}
BENCHMARK_CAPTURE(BM_Free, dvd, &Dvd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Free, bd, &Bd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Free, vcd, &Vcd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Free, cdda, &Cd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- (c) chapter skip to the decoder ------------------------------------------

// The engine's time in the waits whose periods its design fixes, per kind, so
// far (util/stated_wait.h).
std::vector<double> StatedWaitMsec() {
    std::vector<double> msec;
    for (u32 k = 0; k < static_cast<u32>(StatedWait::kCount); ++k)
        msec.push_back(static_cast<double>(StatedWaitRead(static_cast<StatedWait>(k)).usec) / 1000.0);
    return msec;
}

void BM_Skip(benchmark::State& state, Disc (*make)(), int skips) {
    const Disc disc = make();
    Session s(disc, sd::Pacing::Paced);
    if (!s.error.empty()) return Fail(state, s.error);
    std::vector<double> toData, toNavPack, stated, unstated;
    std::vector<double> perKind(static_cast<size_t>(StatedWait::kCount), 0.0);
    u32 elsewhere = 0;  // skips that landed on another place than the second / the first
    // A skip before the first data has nothing to flush.
    if (!disc.toTitle(s.rig).empty() || !Poll([&] { return disc.feed().bytes > 0; }, kStep, 500))
        return Fail(state, std::string("no data at the decoder on ") + disc.word);
    for (auto _ : state) {
        for (int i = 0; i < skips; ++i) {
            // A skip that came too late for the title's end finds the menu.
            if (!disc.inTitle(s.rig))
                if (std::string why = disc.toTitle(s.rig); !why.empty()) return Fail(state, why);
            const u32 from = disc.place(s.rig);
            const bool next = from <= 1;
            const u32 command = next ? ZEBU_COMMAND_NEXT_CHAPTER : ZEBU_COMMAND_PREV_CHAPTER;
            const benchwatch::Feed mark = disc.feed();
            const std::vector<double> waitedBefore = StatedWaitMsec();
            Clock::time_point given, data;
            if (disc.format == MEDIA_FORMAT_DVD_V) {
                const dvdbench::NavRig::Skip skip = s.rig.SkipChapter(command);
                if (!skip.error.empty())
                    return Fail(state, "skip " + std::to_string(i + 1) + ": " + skip.error);
                given = skip.given;
                toNavPack.push_back(Msec(skip.toNavPack));
            } else if (!s.rig.Press(command, 0, &given)) {
                return Fail(state, "the engine refused skip " + std::to_string(i + 1));
            }
            benchwatch::FeedSeen seen;
            if (!benchwatch::AwaitDataAfterFlush(disc.feed, mark, kStep, &data, 500, &seen)) {
                // A skip the engine did not carry out leaves the intake
                // unflushed; one that stalls flushes it and feeds nothing.
                const auto feedText = [](const benchwatch::Feed& f) {
                    return std::to_string(f.flushes) + " flushes, " + std::to_string(f.bytes) + " bytes";
                };
                return Fail(state, "skip " + std::to_string(i + 1) + (next ? " (next" : " (previous") +
                                       " from " + std::to_string(from) + "): no new data at the decoder " +
                                       (seen.flushed ? "after its flush" : "and no flush") + "; intake before " +
                                       feedText(seen.mark) + ", at the limit " + feedText(seen.last));
            }
            toData.push_back(Msec(data - given));
            // The stated waits a skip passes through follow one another on
            // the navigator's and the stream-control task's way, so their sum
            // is part of the skip; one that ends after the data came is not counted.
            const std::vector<double> waitedAfter = StatedWaitMsec();
            double waited = 0;
            for (size_t k = 0; k < perKind.size(); ++k) {
                perKind[k] += waitedAfter[k] - waitedBefore[k];
                waited += waitedAfter[k] - waitedBefore[k];
            }
            stated.push_back(waited);
            unstated.push_back(toData.back() - waited);
            // The place is known once the navigator has taken the skip in.
            (void)Poll([&] { return disc.place(s.rig) != from; }, std::chrono::seconds(2));
            elsewhere += disc.place(s.rig) != (next ? 2u : 1u);
        }
    }
    benchstats::PrintLatency(state, "skip_to_decoder_data", toData);
    if (!toNavPack.empty()) benchstats::PrintLatency(state, "skip_to_nav_pack", toNavPack);
    benchstats::PrintLatency(state, "skip_stated_waits", stated);
    benchstats::PrintLatency(state, "skip_minus_stated_waits", unstated);
    for (size_t k = 0; k < perKind.size(); ++k)
        state.counters[std::string("stated_") + StatedWaitName(static_cast<StatedWait>(k)) + "_ms_per_skip"] =
            toData.empty() ? 0 : perKind[k] / static_cast<double>(toData.size());
    state.counters["skips_elsewhere"] = elsewhere;
}
BENCHMARK_CAPTURE(BM_Skip, dvd, &Dvd, 100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Skip, bd, &Bd, 50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Skip, vcd, &Vcd, 50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Skip, cdda, &Cd, 50)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- (d) menu key to the plane --------------------------------------------------

// One key there or back to the changed highlight on the plane; the milliseconds
// into `msec`, or what went wrong.
std::string KeyToPlane(Session& s, const Disc& disc, int i, std::vector<double>& msec) {
    const bool there = i % 2 == 0;
    const u32 want = there ? 2 : 1;
    const u32 flips = benchwatch::Flips(disc.layer);
    Clock::time_point given, shown;
    if (!s.rig.Press(there ? disc.keyThere : disc.keyBack, 0, &given))
        return "the engine refused key " + std::to_string(i + 1);
    if (!benchwatch::AwaitFlip(
            disc.layer, flips, [&] { return disc.button(s.rig) == want; }, kStep, &shown))
        return "key " + std::to_string(i + 1) + ": the plane did not show button " + std::to_string(want);
    msec.push_back(Msec(shown - given));
    return {};
}

bool DecodeDoneSince(u64 ticks) {
    for (const sd::EventRecord& e : sd::Decoder(1).events)
        if (e.event == bdvd_decode_event_decode_done && e.ticks >= ticks) return true;
    return false;
}

// BD's keys once more, after the menu's clip has been presented to its end,
// and each a while after the last flip: until its decode done the engine task
// sleeps 20 ms after every look at the still's end of stream (the playback
// engine task's re-post), and a key right after another waits for that key's
// button sound to be stopped and closed (two 10 ms looks of the sound calls).
// What is left is the key's own path to the plane.
constexpr int kSettledKeys = 20;
constexpr auto kSettledGap = std::chrono::milliseconds(60);

void BM_MenuKey(benchmark::State& state, Disc (*make)(), int presses) {
    const Disc disc = make();
    const u64 begun = OS_GetTicks64();
    Session s(disc, sd::Pacing::Paced);
    if (!s.error.empty()) return Fail(state, s.error);
    benchrig::TimedEvent ready;
    if (!Poll([&] { return disc.inMenu(s.rig) && disc.button(s.rig) == 1; }, kStep) ||
        (disc.menuReady && !benchrig::EngineRig::AwaitEventType(s.mark, disc.menuReady, kStep, &ready)))
        return Fail(state, std::string("no menu with its first button on ") + disc.word);
    std::vector<double> msec, settled;
    for (auto _ : state) {
        for (int i = 0; i < presses; ++i)
            if (std::string why = KeyToPlane(s, disc, i, msec); !why.empty()) return Fail(state, why);
        if (disc.format != MEDIA_FORMAT_BDROM) continue;
        if (!Poll([&] { return DecodeDoneSince(begun); }, kStep))
            return Fail(state, "the Top Menu's clip was never decoded to its end");
        for (int i = 0; i < kSettledKeys; ++i) {
            std::this_thread::sleep_for(kSettledGap);
            if (std::string why = KeyToPlane(s, disc, presses + i, settled); !why.empty())
                return Fail(state, "settled " + why);
        }
    }
    benchstats::PrintLatency(state, "key_to_plane", msec);
    if (!settled.empty()) benchstats::PrintLatency(state, "settled_key_to_plane", settled);
}
BENCHMARK_CAPTURE(BM_MenuKey, dvd, &Dvd, 100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MenuKey, bd, &Bd, 100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    g_peerDir = benchdrive::MakeRunDir("side-peers");
    benchdrive::RunBenchmarks(argc, argv, "side_by_side_bench");
    std::error_code ec;
    if (!g_peerDir.empty()) fs::remove_all(g_peerDir, ec);
    if (!g_failure.empty()) {
        fprintf(stderr, "side_by_side_bench: %s\n", g_failure.c_str());
        return 1;
    }
    return 0;
}
