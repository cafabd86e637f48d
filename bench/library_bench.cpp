// The media library's local side on the library fixtures:
// - BM_LibraryExtract: every picture and song of library/ through the
//   extractor the file reader runs for it (EXIF, MP3, ASF), against
//   `exiftool -fast` on the same files in one run, and the MP3 files alone
//   against `id3v2 -l`;
// - BM_LibraryBrowseMany: library_many/ (2,000 songs) as one page of the
//   file reader's browse, against `ls -f | sort` of the folder.
// The rates are the files' bytes (BM_LibraryExtract) or names (the browse,
// counted as bytes of the counter) over seconds. Both peers start a process
// per run and exiftool starts Perl, so the ratio says how far the library's
// work stays below a reader's start-up, not which parser is faster. Real
// clock; printed, never asserted. A file missing or a peer that cannot run
// ends the program with a failure, naming what to install or build.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "oracles/library_tags.h"
#include "oracles/outside_programs.h"
#include "streaming/data_reader.h"
#include "streaming/filereader/file_reader.h"
#include "streaming/filereader/scanner.h"
#include "streaming/metadata/records.h"

namespace {

namespace fs = std::filesystem;
using benchlog::Fail;

const std::string kLibrary = std::string(METANAV_FIXTURES_DIR) + "/library";
const std::string kMany = std::string(METANAV_FIXTURES_DIR) + "/library_many";
constexpr int kBufferBytes = 4 << 20;

enum class Extractor { kExif, kMp3, kAsf };
struct File {
    std::string path;
    Extractor extractor;
    double bytes;
};

// The library's pictures and songs that an extractor reads, in name order.
std::vector<File> LibraryFiles() {
    std::vector<File> files;
    for (const auto& e : fs::recursive_directory_iterator(kLibrary)) {
        if (!e.is_regular_file()) continue;
        const std::string p = e.path().string();
        const std::string ext = e.path().extension().string();
        if (ext == ".jpg")
            files.push_back({p, Extractor::kExif, static_cast<double>(e.file_size())});
        else if (ext == ".mp3" || ext == ".m4a")
            files.push_back({p, Extractor::kMp3, static_cast<double>(e.file_size())});
        else if (ext == ".wma")
            files.push_back({p, Extractor::kAsf, static_cast<double>(e.file_size())});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return files;
}

void Extract(const File& f, std::vector<unsigned char>& buffer) {
    switch (f.extractor) {
        case Extractor::kExif: {
            cds::MetadataExif record;
            cds::extractMetadata_EXIF(f.path.c_str(), &record, buffer.data(), kBufferBytes);
            benchmark::DoNotOptimize(record.hasThumbnail);
            break;
        }
        case Extractor::kMp3: {
            cds::MetadataID3 record;
            cds::extractMetadata_MP3(f.path.c_str(), &record, buffer.data(), kBufferBytes);
            benchmark::DoNotOptimize(record.title.size());
            break;
        }
        case Extractor::kAsf: {
            cds::MetadataASF record;
            cds::extractMetadata_ASF(f.path.c_str(), &record, buffer.data(), kBufferBytes);
            benchmark::DoNotOptimize(record.duration);
            break;
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_LibraryExtract(benchmark::State& state) {
    const std::vector<File> files = LibraryFiles();
    if (files.empty())
        return Fail(state, "no pictures or songs in " + kLibrary + ": build the 'fixtures' target");
    for (const char* program : {"exiftool", "id3v2"})
        if (const std::string why = outside::Missing(program); !why.empty()) return Fail(state, why);
    std::vector<unsigned char> buffer(kBufferBytes);
    double bytes = 0, mp3Bytes = 0;
    std::string all, mp3s;
    for (const File& f : files) {
        bytes += f.bytes;
        all += " " + library_tags::Quoted(f.path);
        if (f.path.ends_with(".mp3")) {
            mp3Bytes += f.bytes;
            mp3s += " " + library_tags::Quoted(f.path);
        }
    }
    double seconds = 0, mp3Seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const File& f : files) Extract(f, buffer);
        seconds += Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        for (const File& f : files)
            if (f.path.ends_with(".mp3")) Extract(f, buffer);
        mp3Seconds += Seconds(t1);
    }
    const double runs = static_cast<double>(state.iterations());
    std::string said;
    const double exiftool = outside::BestSeconds("exiftool -fast -s -n" + all + " >/dev/null 2>&1", &said);
    if (exiftool < 0) return Fail(state, "exiftool -fast failed on the library: " + said);
    const double id3v2 = outside::BestSeconds("id3v2 -l" + mp3s + " >/dev/null 2>&1", &said);
    if (id3v2 < 0) return Fail(state, "id3v2 -l failed on the library: " + said);
    const double rate = benchpair::Rate(bytes * runs, seconds);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["extract_bytes_per_second"] = rate;
    benchpair::PrintPair(state, "extract", "exiftool_fast", rate, benchpair::Rate(bytes, exiftool));
    const double mp3Rate = benchpair::Rate(mp3Bytes * runs, mp3Seconds);
    state.counters["mp3_bytes_per_second"] = mp3Rate;
    benchpair::PrintPair(state, "mp3", "id3v2", mp3Rate, benchpair::Rate(mp3Bytes, id3v2));
}
BENCHMARK(BM_LibraryExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t g_listed = 0;
void OnList(cds::ObjectList* list, const void*) {
    g_listed = list ? list->size() : 0;
    delete list;
}

void BM_LibraryBrowseMany(benchmark::State& state) {
    if (const std::string why = outside::Missing("ls"); !why.empty()) return Fail(state, why);
    const auto names =
        static_cast<double>(std::distance(fs::directory_iterator(kMany), fs::directory_iterator()));
    if (names < 2000) return Fail(state, kMany + " holds fewer than 2000 songs: build the 'fixtures' target");
    cds::UiCallbacks callbacks{};
    callbacks.objectList = &OnList;
    cds::FileReader reader(callbacks);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        reader.browse(kMany.c_str(), cds::OBJECT_MUSIC, 0, 1 << 20, nullptr);
        seconds += Seconds(t0);
        if (static_cast<double>(g_listed) != names) {
            Fail(state,
                 "the browse listed " + std::to_string(g_listed) + " of " + std::to_string(names) + " songs");
            return;
        }
    }
    std::string said;
    const double ls =
        outside::BestSeconds("ls -f " + library_tags::Quoted(kMany) + " | sort >/dev/null", &said);
    if (ls < 0) return Fail(state, "ls -f | sort failed: " + said);
    const double rate = benchpair::Rate(names * static_cast<double>(state.iterations()), seconds);
    state.counters["browse_names_per_second"] = rate;
    benchpair::PrintPair(state, "browse", "ls_sort", rate, benchpair::Rate(names, ls));
}
BENCHMARK(BM_LibraryBrowseMany)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The browse lists through the media scanner, which the host makes first.
    cds::Scanner::Create();
    benchdrive::RunBenchmarks(argc, argv, "library_bench");
    cds::Scanner::Destroy();
    return benchlog::Finish("library_bench");
}
