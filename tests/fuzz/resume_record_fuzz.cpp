// The resume-record load over arbitrary file contents, each record that
// names a location then replayed against dvd.iso's tables.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/startup/nav_resume_file.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

struct Rig {
    bool started = false;
    Rig() {
        // ScratchFolder returns a reference to its own static string, so this pointer stays valid
        // after the constructor returns.
        SysSetRootDir(fuzz::ScratchFolder("resume_record_fuzz").c_str());
        DriveSetTimings(0, 0, 0);
        tLoader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        (void)LoaderStart(tLoader);
        const std::string disc = std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";
        nav_state = NAV_STATE_IDLE;
        disc_type = 4;
        // The order matters: init_nav() runs only once the disc is in, and the path is looked at
        // only after init_nav() has returned 4. An empty path counts as a failed start, since each
        // input is written to that file.
        started = DriveInsertDisc(disc.c_str()) == DRIVE_OK && init_nav() == 4 && rsm_file_path[0] != '\0';
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (!rig.started) __builtin_trap();  // without the fixture nothing is tested
    {
        // Truncation keeps a short input from ending in the tail of a longer one before it. The
        // enclosing block closes the stream, so the bytes are flushed before the load reads them.
        std::ofstream out(rsm_file_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Zeroed for each input, so a load that fills nothing in leaves vts_start at 0 and the replay
    // is skipped.
    tagNAV_DVD_LOCATION record{};
    load_location_file(&record);
    if (record.vts_start != 0) {
        nav_state = NAV_STATE_PLAY;
        play_location(&record);
    }
    return 0;
}
