// The media navigators' file sources over lighttpd on 127.0.0.1 (the tests'
// LighttpdServer), on a file of 256 MiB read from its start to its end in
// pieces of one size:
// - BM_MediaNavRead/<piece>: ranges on, mediaNavRead through the video
//   cache (objects of 512 KiB, one range request each), against a `curl -r`
//   loop asking for the same ranges the cache asks for (one curl per
//   object), the same loop in pieces of the read's size (over the first
//   32 MiB: one request per read, as a source without the cache would
//   make), and one `curl -o` of the whole file. Requests per MiB come from
//   lighttpd's access log.
// - BM_MediaNavReadTask/<piece>: ranges off, the cached download
//   (mediaNavOpenTask, one GET into the ring, mediaNavReadTask behind it)
//   over 48 MiB, four times the ring, against `curl -o`.
// Every byte read is compared with the file once, before the timed passes.
// Real clock; the figures are printed, never asserted. A run that could
// not be made (no lighttpd or curl, a short read, a byte that differs)
// ends the program with a failure, naming what went wrong.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "dr/readers/data_reader.h"
#include "http_servers.h"
#include "oracles/outside_programs.h"
#include "rigs/pe_play_harness.h"

namespace {

using http_test::LighttpdServer;
using http_test::Request;

constexpr std::size_t kRangedBytes = 256u << 20;
constexpr std::size_t kDownloadBytes = 48u << 20;
// The video cache's object: the unit of the cache's range requests.
constexpr unsigned kObjectBytes = 524288;
// The naive loop's span: one curl per read over the whole file would take
// minutes at the prefetcher's 32 KiB.
constexpr std::size_t kNaiveSpan = 32u << 20;
constexpr double kMiB = 1048576.0;

using benchlog::Fail;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The engine for the cache's graphics memory, one server with ranges and
// one without, each serving its file.
struct Setup {
    play::Engine engine{PE_ISTREAMCTRL_STREAM_TYPE_DVD, nullptr};
    std::unique_ptr<LighttpdServer> ranged;
    std::unique_ptr<LighttpdServer> whole;
    std::string rangedBytes;
    std::string wholeBytes;
    std::string error = "not set up";
};

void Prepare(Setup& s) {
    for (const char* program : {"lighttpd", "curl"})
        if (std::string why = outside::Missing(program); !why.empty()) {
            s.error = why;
            return;
        }
    s.ranged = std::make_unique<LighttpdServer>(LighttpdServer::Options{.ranges = true});
    s.whole = std::make_unique<LighttpdServer>(LighttpdServer::Options{.ranges = false});
    if (!s.ranged->up() || !s.whole->up()) {
        s.error = "lighttpd did not start (its output above)";
        return;
    }
    s.rangedBytes = s.ranged->AddFile("large.bin", kRangedBytes, 7);
    s.wholeBytes = s.whole->AddFile("large.bin", kDownloadBytes, 8);
    s.engine.withConfiguration = true;
    if (!s.engine.Create()) {
        s.error = "the engine did not start";
        return;
    }
    if (mediaNavCreateHttpCache(s.engine.pe_, true) != 1 || mediaNavCacheView().objectSize != kObjectBytes) {
        s.error = "the video cache was not made at 24 objects of 512 KiB";
        return;
    }
    s.error.clear();
}

Setup* g_setup = nullptr;

Setup& Bench() {
    if (!g_setup) {
        g_setup = new Setup;
        Prepare(*g_setup);
    }
    return *g_setup;
}

void ReleaseBench() {
    if (!g_setup) return;
    mediaNavDestroyHttpReaderTask();
    if (g_setup->engine.pe_) mediaNavDestroyHttpCache(g_setup->engine.pe_);
    g_setup->engine.Destroy();
    delete g_setup;
    g_setup = nullptr;
}

// One pass from the start to the end. With `expected`, every piece is
// compared with it. Empty when the whole file came, else what went wrong.
template <typename Read>
std::string ReadAll(Read read, unsigned piece, const std::string* expected, std::size_t size) {
    std::vector<char> buf(piece);
    std::size_t at = 0;
    while (at < size) {
        unsigned got = 0;
        const int rc = read(piece, buf.data(), &got);
        if (got > piece) return "a read of " + std::to_string(piece) + " said it gave " + std::to_string(got);
        if (expected && std::memcmp(buf.data(), expected->data() + at, got) != 0)
            return "the bytes at " + std::to_string(at) + " differ from the file's";
        at += got;
        if (rc == kReaderEndOfData && at == size) break;
        if (rc != 0)
            return "read " + std::to_string(rc) + " at " + std::to_string(at) + " of " + std::to_string(size);
    }
    return at == size ? std::string() : "the pass ended at " + std::to_string(at);
}

// Ranges on: open, the window started at 0, the whole file, close.
std::string RangedPass(Setup& s, unsigned piece, bool check) {
    mediaNavSetHttpNormalPlay(true);
    mediaNavSetHttpParsingHeader(false);
    mediaNavSetHttpFileSize(0);
    std::string url = s.ranged->Url("large.bin");
    int h = 0;
    if (const int rc = mediaNavOpen(url.data(), &h); rc != 0)
        return "mediaNavOpen answered " + std::to_string(rc);
    mediaNavSetHttpInitCache(true);
    const std::string why =
        ReadAll([&](unsigned n, void* to, unsigned* got) { return mediaNavRead(h, n, to, got); }, piece,
                check ? &s.rangedBytes : nullptr, kRangedBytes);
    mediaNavClose(h);
    return why;
}

// Ranges off: the download started, the whole file behind it, the download
// stopped (the next pass downloads again).
std::string DownloadPass(Setup& s, unsigned piece, bool check) {
    mediaNavSetHttpNormalPlay(false);
    std::string url = s.whole->Url("large.bin");
    int h = 0;
    if (const int rc = mediaNavOpenTask(url.data(), &h); rc != 0) {
        mediaNavDestroyHttpReaderTask();
        return "mediaNavOpenTask answered " + std::to_string(rc);
    }
    const std::string why =
        ReadAll([&](unsigned n, void* to, unsigned* got) { return mediaNavReadTask(h, n, to, got); }, piece,
                check ? &s.wholeBytes : nullptr, kDownloadBytes);
    mediaNavCloseTask(h);
    mediaNavDestroyHttpReaderTask();
    return why;
}

// lighttpd logs a request once it is done with it and writes its log out
// every few seconds, so a count taken when the client is done misses the
// last ones. A pass's requests are those between two marks: a request for
// a path of its own (a 404) sent before the pass and one after, each
// waited for in the log. Index of the mark's line; npos when it never came.
std::size_t Mark(const LighttpdServer& server, const std::string& name) {
    (void)outside::Run("curl -s -o /dev/null " + server.Url(name));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<Request> all = server.Requests();
        for (std::size_t i = all.size(); i-- > 0;)
            if (all[i].path == "/" + name) return i;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string::npos;
}

// Runs `pass` between two marks; its requests in *requests.
template <typename Pass>
std::string Marked(const LighttpdServer& server, Pass pass, std::vector<Request>* requests) {
    static int serial = 0;
    const std::size_t from = Mark(server, "mark-" + std::to_string(++serial));
    std::string why = pass();
    const std::size_t to = Mark(server, "mark-" + std::to_string(++serial));
    if (from == std::string::npos || to == std::string::npos) return "lighttpd's access log lost a mark";
    const std::vector<Request> all = server.Requests();
    requests->assign(all.begin() + static_cast<std::ptrdiff_t>(from + 1),
                     all.begin() + static_cast<std::ptrdiff_t>(to));
    return why;
}

std::size_t Gets(const std::vector<Request>& requests) {
    std::size_t n = 0;
    for (const Request& r : requests) n += r.method == "GET";
    return n;
}

// `curl -r` once per piece of `piece` bytes over the first `span` bytes.
std::string CurlLoop(const std::string& url, std::size_t span, unsigned piece) {
    return "bash -c 'for ((a = 0; a < " + std::to_string(span) + "; a += " + std::to_string(piece) +
           ")); do curl -s -f -r $a-$((a + " + std::to_string(piece - 1) + ")) " + url +
           " || exit 1; done > /dev/null'";
}

std::string CurlWhole(const std::string& url) { return "curl -s -f -o /dev/null " + url; }

void BM_MediaNavRead(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) return Fail(state, s.error);
    const auto piece = static_cast<unsigned>(state.range(0));
    const std::string url = s.ranged->Url("large.bin");
    std::string said;
    const double loopSeconds = outside::BestSeconds(CurlLoop(url, kRangedBytes, kObjectBytes), &said);
    if (loopSeconds <= 0) return Fail(state, "the curl -r loop failed: " + said);
    double naiveSeconds = loopSeconds;
    if (piece != kObjectBytes) {
        naiveSeconds = outside::BestSeconds(CurlLoop(url, kNaiveSpan, piece), &said);
        if (naiveSeconds <= 0) return Fail(state, "the curl -r loop in pieces failed: " + said);
    }
    const double wholeSeconds = outside::BestSeconds(CurlWhole(url), &said);
    if (wholeSeconds <= 0) return Fail(state, "curl -o failed: " + said);

    // The checked pass warms the server's page cache as the peers' first run does.
    std::vector<Request> pass;
    if (std::string why = Marked(
            *s.ranged, [&] { return RangedPass(s, piece, true); }, &pass);
        !why.empty())
        return Fail(state, why);

    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::string why = RangedPass(s, piece, false); !why.empty()) return Fail(state, why);
        seconds += Seconds(t0);
    }
    const double bytes = static_cast<double>(kRangedBytes) * static_cast<double>(state.iterations());
    const double rate = benchpair::Rate(bytes, seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["requests_per_mib"] = static_cast<double>(pass.size()) / (kRangedBytes / kMiB);
    state.counters["gets_per_mib"] = static_cast<double>(Gets(pass)) / (kRangedBytes / kMiB);
    // Above 1: mediaNavRead reads the file faster than the peer fetches it.
    benchpair::PrintPair(state, "read", "curl_r_loop", rate, benchpair::Rate(kRangedBytes, loopSeconds));
    if (piece != kObjectBytes)
        benchpair::PrintPair(state, "read", "curl_r_loop_in_pieces", rate,
                             benchpair::Rate(kNaiveSpan, naiveSeconds));
    benchpair::PrintPair(state, "read", "curl_o", rate, benchpair::Rate(kRangedBytes, wholeSeconds));
}
// 32 KiB: the repackaged-media prefetcher's read; 512 KiB: one object a read.
BENCHMARK(BM_MediaNavRead)
    ->Arg(32768)
    ->Arg(524288)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MediaNavReadTask(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) return Fail(state, s.error);
    const auto piece = static_cast<unsigned>(state.range(0));
    std::string said;
    const double wholeSeconds = outside::BestSeconds(CurlWhole(s.whole->Url("large.bin")), &said);
    if (wholeSeconds <= 0) return Fail(state, "curl -o failed: " + said);

    std::vector<Request> pass;
    if (std::string why = Marked(
            *s.whole, [&] { return DownloadPass(s, piece, true); }, &pass);
        !why.empty())
        return Fail(state, why);

    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::string why = DownloadPass(s, piece, false); !why.empty()) return Fail(state, why);
        seconds += Seconds(t0);
    }
    const double bytes = static_cast<double>(kDownloadBytes) * static_cast<double>(state.iterations());
    const double rate = benchpair::Rate(bytes, seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["requests"] = static_cast<double>(pass.size());
    state.counters["gets"] = static_cast<double>(Gets(pass));
    benchpair::PrintPair(state, "read", "curl_o", rate, benchpair::Rate(kDownloadBytes, wholeSeconds));
}
BENCHMARK(BM_MediaNavReadTask)->Arg(32768)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchlog::LogTail log;
    benchlog::InstalledTail() = &log;
    benchdrive::RunBenchmarks(argc, argv, "media_read_bench");
    ReleaseBench();
    return benchlog::Finish("media_read_bench");
}
