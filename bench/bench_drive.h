// What the disc benchmarks share: a folder of the run's own holding the
// platform root, and the virtual drive started on a disc image or tree.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "sys/sys.h"

namespace benchdrive {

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

}  // namespace benchdrive
