// The video manager's and the title sets' table readers over arbitrary
// information files, served by the virtual drive from a copy of the dvd tree.
//
// Input: byte 0 even replaces VIDEO_TS.IFO and loads the video manager, odd
// replaces VTS_01_0.IFO and loads that title set (after the real video
// manager); the rest is the file's bytes.
//
// Below 1,000 inputs a second (75 alone, profiled): each input is a new disc,
// since the file's length is part of the input: the drive maps the tree
// again and the directory read probes some 300 names (a fifth of the time);
// a damaged menu table count then walks every unit through its bounds
// checks (a third). Inserting once would fix the file's length.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;

struct Rig {
    fs::path tree;
    LOADER_HANDLE loader = nullptr;
    Rig() {
        const fs::path top = fuzz::ScratchFolder("ifo_fuzz");
        tree = top / "disc";
        fs::create_directories(tree);
        // A root of its own: the drive's mount point is not shared with
        // another run on the machine.
        fs::create_directories(top / "root");
        SysSetRootDir((top / "root").c_str());
        fs::copy(std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS", tree / "VIDEO_TS",
                 fs::copy_options::recursive);
        DriveSetTimings(0, 0, 0);
        loader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        (void)LoaderStart(loader);
        tLoader = loader;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (size < 1) return 0;
    const bool vmg = (data[0] & 1) == 0;
    const fs::path file = rig.tree / "VIDEO_TS" / (vmg ? "VIDEO_TS.IFO" : "VTS_01_0.IFO");
    const fs::path original = std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS/" + file.filename().string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (DriveInsertDisc(rig.tree.c_str()) == DRIVE_OK && read_directory(nullptr, 32) == kReaddirOk) {
        if (vmg) {
            (void)get_vmgi_ifo(video_ts.ifoLba, 0);
        } else if (get_vmgi_ifo(video_ts.ifoLba, 0) == 0 && get_vtsi_ifo(vts_file[0].ifoLba) == 0) {
            u32 a = 0, b = 0;
            for (u32 m = 0; m < vts_tmapti.number_of_tmaps && m < 4; ++m)
                (void)get_tmap_entry(&a, &b, m, vts_tmap[m].number_of_entries, vts_file[0].ifoLba);
        }
    }
    UnloadVTSI();
    UnloadVMGI();
    fs::copy_file(original, file, fs::copy_options::overwrite_existing);
    return 0;
}
