// What the DVD benchmarks share: the fixture image's title with the most
// sectors, and a folder of the run's own (bench_drive.h) for it.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_drive.h"
#include "fixtures/dvd_ifo.h"

namespace dvdbench {

struct Title {
    std::vector<dvdifo::Cell> cells;
    u64 bytes = 0;
};

// Throws what the IFO reader throws.
inline Title LargestTitle(const std::string& image) {
    Title best;
    for (const dvdifo::TitleSet& set : dvdifo::ReadTitleSets(image))
        for (const dvdifo::Pgc& pgc : set.titlePgcs) {
            u64 bytes = 0;
            for (const dvdifo::Cell& c : pgc.cells) bytes += (c.last - c.first + 1) * 2048ull;
            if (bytes > best.bytes) best = {pgc.cells, bytes};
        }
    return best;
}

// The image's largest title and a run folder of its own; what went wrong, or
// empty.
inline std::string BeginRun(const std::string& image, const std::string& name, Title& title,
                            std::filesystem::path& dir) {
    try {
        title = LargestTitle(image);
    } catch (const std::exception& e) {
        return e.what();
    }
    dir = benchdrive::MakeRunDir(name);
    return dir.empty() ? "no temporary folder" : "";
}

}  // namespace dvdbench
