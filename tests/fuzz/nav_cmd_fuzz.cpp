// The command interpreter over arbitrary commands and register files, on the
// tables of dvd.iso (served by the virtual drive once at start) so that links,
// jumps, calls and resumes load real program chains.
//
// Input: 16 GPRM values (2 bytes each), SPRMs 0 to 23 (2 bytes each), one
// byte that picks the domain (bits 1-0), the context (bits 3-2), the PGC
// state (bits 5-4) and the menu language unit (bits 7-6), then 8-byte
// commands run one after another. Every input starts from title 1 with
// nothing to resume and no title set or PGC left by the input before.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/pgc/dvd_menu.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"
#include "util/byte_reader.h"

namespace {

constexpr size_t kHeader = kGprmCount * 2 + kSprmCount * 2 + 1;

struct Rig {
    bool ready = false;
    Rig() {
        // A root of its own: the drive's mount point is not shared with
        // another run on the machine.
        SysSetRootDir(fuzz::ScratchFolder("nav_cmd_fuzz").c_str());
        DriveSetTimings(0, 0, 0);
        LOADER_HANDLE loader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        (void)LoaderStart(loader);
        tLoader = loader;
        const std::string disc = std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";
        ready = DriveInsertDisc(disc.c_str()) == DRIVE_OK && read_directory(nullptr, 32) == kReaddirOk &&
                get_vmgi_ifo(video_ts.ifoLba, 0) == 0;
        // A run on no disc would fuzz nothing and pass.
        if (!ready) {
            std::fprintf(stderr, "nav_cmd_fuzz: dvd.iso of %s could not be loaded\n", METANAV_FIXTURES_DIR);
            std::exit(1);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (size < kHeader) return 0;
    ByteReader registers(std::span<const u8>(data, size));
    for (u32 g = 0; g < kGprmCount; ++g) set_gprm(g, 0, registers.be16());
    for (u32 s = 0; s < kSprmCount; ++s) sprm[s] = registers.be16();
    const u8 pick = data[kHeader - 1];
    rsm_info = {};
    next_vtsn = 0;
    next_vts_sa = 0;
    next_pgcn = 0;
    lang_index = 0;
    settmppml_on = 0;
    temp_pml = 0;
    suspending_nav_cmd = 0;
    title_play_enter = 0;
    pgc_domain = DOMAIN_FIRST_PLAY;
    // Title 1 first so that a title set's tables are there.
    const u8 jump_title_1[8] = {0x30, 0x02, 0, 0, 0, 0x01, 0, 0};
    (void)dvd_cmd(jump_title_1, kCmdButton);
    pgc_domain = pick & 3;
    lang_index = pick >> 6 & 3;
    const u32 context = pick >> 2 & 3;
    pgc_mode = pick & 0x10 ? PGC_MODE_PGC_END : PGC_MODE_PROGRAMS;
    title_play_enter = pick >> 5 & 1;
    for (size_t at = kHeader; at + 8 <= size; at += 8) {
        (void)IsBranchCommand(data + at);
        (void)dvd_cmd(data + at, context);
    }
    return 0;
}
