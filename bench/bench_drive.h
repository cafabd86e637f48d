// What the disc benchmarks share: a folder of the run's own holding the
// platform root, the virtual drive started on a disc image or tree, and both
// taken down at the run's end.
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "sys/sys.h"

namespace benchdrive {

// The generated BD-ROM tree `name` beside the benchmark in the build tree
// (build/<preset>/bench/<program> -> build/<preset>/fixtures/bdmv/<name>),
// or the tree named by METANAV_BENCH_BDMV; empty when neither is known.
inline std::filesystem::path BdmvTree(const std::string& name) {
    if (const char* tree = std::getenv("METANAV_BENCH_BDMV")) return tree;
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path() /
           "fixtures/bdmv" / name;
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

// The drive with the disc inserted, started, and ready within ten seconds;
// what went wrong, or empty. `drive` holds the loader once one was made.
inline std::string StartDrive(const std::string& disc, LOADER_HANDLE* drive) {
    DriveSetTimings(0, 0, 0);
    if (DriveInsertDisc(disc.c_str()) != DRIVE_OK) return "the drive refused " + disc;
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

// A run folder named for `name` and the drive started on `disc`; what went
// wrong, or empty.
inline std::string StartRun(const std::string& name, const std::string& disc, std::filesystem::path& dir,
                            LOADER_HANDLE* drive) {
    dir = MakeRunDir(name);
    if (dir.empty()) return "no temporary folder";
    return StartDrive(disc, drive);
}

// The drive stopped and destroyed (when one was made), the disc ejected and
// the run folder removed (when one was made).
inline void EndRun(LOADER_HANDLE drive, const std::filesystem::path& dir) {
    if (drive) {
        LoaderStop(drive);
        LoaderDestroy(drive);
    }
    DriveEject();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

}  // namespace benchdrive
