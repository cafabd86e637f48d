// What the DVD benchmarks share: the fixture image's title with the most
// sectors, a folder of the run's own holding the platform root, and the
// virtual drive started on the image.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "dvd_ifo.h"
#include "os/os.h"
#include "sys/sys.h"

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

// A new folder /tmp/metanav-<name>-XXXXXX whose "root" becomes the platform
// root; empty when it cannot be made.
inline std::filesystem::path MakeRunDir(const std::string& name) {
    std::string templ = "/tmp/metanav-" + name + "-XXXXXX";
    if (!mkdtemp(templ.data())) return {};
    const std::filesystem::path dir = templ;
    std::filesystem::create_directories(dir / "root");
    SysSetRootDir((dir / "root").c_str());
    return dir;
}

// The drive with the image inserted, started, and ready within ten seconds;
// what went wrong, or empty. `drive` holds the loader once one was made.
inline std::string StartDrive(const std::string& image, LOADER_HANDLE* drive) {
    DriveSetTimings(0, 0, 0);
    if (DriveInsertDisc(image.c_str()) != DRIVE_OK) return "the drive refused " + image;
    *drive = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    if (!*drive || LoaderStart(*drive) != LOADER_SUCCESS) return "the drive did not start";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (u32 ready = 0; !ready;) {
        if (LoaderTestUnitReady(*drive, &ready) == LOADER_SUCCESS && ready) break;
        if (std::chrono::steady_clock::now() > deadline) return "the drive did not become ready";
        OS_TaskDelayMsec(5);
    }
    return {};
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
    dir = MakeRunDir(name);
    return dir.empty() ? "no temporary folder" : "";
}

}  // namespace dvdbench
