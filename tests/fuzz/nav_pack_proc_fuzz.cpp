// A NAV pack of any content through parse_nvpck and proc_nvpck while
// dvd.iso's title 1 (VTS 1, PGC 1, three cells) plays, with the navigator's
// state before the pack chosen by the input. Whatever the pack says, next_cell
// stays a cell of the PGC, the highlighted button a row of the 36-entry
// table, and every request to the reader lies inside the title's VOB set.
// The pack's button commands are cleared before the step: the commands are
// the interpreter's target, and one could leave the title legitimately.
//
// Input: 8 bytes of state, then the NAV pack from its PCI packet's start
// code (2,010 bytes; a shorter one is padded with zeros, a longer one cut):
//   0 player state (normal, forward scan, backward scan)   4 next_cell (mod the cell count, + 1)
//   1 angle_change (low 2 bits)                            5 button_num (mod 36)
//   2 goto_angle                                           6 which_sp (mod 4), bits 4-5 repeat (none, A-B)
//   3 angle_num_tt                                         7 reset_scr_flag, angle_cell_start (high nibble)
#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "doubles/nav_engine_calls_impl.h"
#include "os/os.h"
#include "pe/pe_consumer_dvd/pe_pack_check.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

constexpr size_t kChoices = 8;
constexpr u8 kPlayerStates[3] = {PLAYER_STATE_NORMAL, PLAYER_STATE_FORWARD_TRICK,
                                 PLAYER_STATE_BACKWARD_TRICK};

// The title's tables, loaded once; each input starts from a copy of them.
struct Title {
    PGC_GI gi;
    C_PBI pbi[kMaxCells];
    C_POSI posi[kMaxCells];
    u32 firstSector = 0, lastSector = 0;  // of the title VOB set, absolute

    Title() {
        OS_SetClock(OS_CLOCK_VIRTUAL);
        OS_ThreadAttach("fuzz");
        SysSetRootDir(fuzz::ScratchFolder("nav_pack_proc_fuzz").c_str());
        DriveSetTimings(0, 0, 0);
        Check(DriveInsertDisc((std::string(METANAV_FIXTURES_DIR) + "/dvd.iso").c_str()) == DRIVE_OK);
        tLoader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        Check(tLoader && LoaderStart(tLoader) == LOADER_SUCCESS);
        read_in_progress = 0;
        sbuf = lbuf;
        u8 id[32]{};
        Check(read_directory(id, sizeof id) == kReaddirOk);
        Check(get_vmgi_ifo(video_ts.ifoLba, 0) == 0);
        sprm[13] = kParentalOff;
        Check(jump_tt(1) == NAV_RESULT_NEW_PGC && pgc_gi.number_of_cells == 3);
        gi = pgc_gi;
        std::copy_n(c_pbi, kMaxCells, pbi);
        std::copy_n(c_posi, kMaxCells, posi);
        firstSector = next_vts_sa + vtsi_mat.vtstt_vobs;
        lastSector = next_vts_sa + vtsi_mat.vts_last_sector - vtsi_mat.vtsi_last_sector - 1;
        Check(lastSector > firstSector);
    }

    void Restore() const {
        pgc_gi = gi;
        std::copy_n(pbi, kMaxCells, c_pbi);
        std::copy_n(posi, kMaxCells, c_posi);
        pgc_domain = DOMAIN_TITLE;
        pgc_mode = PGC_MODE_SEQUENTIAL;
        nav_state = NAV_STATE_PLAY;
    }
};

void ChooseState(const u8* c, u32 first_sector) {
    player_state = kPlayerStates[c[0] % 3];
    angle_change = c[1] & 3;
    goto_angle = c[2];
    angle_num_tt = c[3];
    next_cell = static_cast<u16>(c[4] % pgc_gi.number_of_cells + 1);
    next_pgn = static_cast<u8>(next_cell);
    button_num = c[5] % kMaxButtons;
    which_sp = c[6] & 3;
    // An A-B repeat between the title's first sector and one the input picks,
    // with point A stored as setting it stores it.
    repeat_mode = (c[6] & 0x30) == 0x10 ? 4 : 0;
    A_B_count = repeat_mode ? 2 : 0;
    rsm_info = {};
    rsm_info.vts_start = next_vts_sa;
    rsm_info.cell = static_cast<u8>(next_cell);
    rsm_info.domain = DOMAIN_TITLE;
    rsm_info.vtsn = next_vtsn;
    rsm_info.ttn = rsm_info.vts_ttn = rsm_info.pgcn = rsm_info.chapter = 1;
    A_addr = first_sector;
    B_addr = first_sector + c[2];
    reset_scr_flag = c[7] & 0x07;
    angle_cell_start = static_cast<u16>(c[7] >> 4);
    next_cell_v1 = static_cast<u16>(c[4] >> 4);
    ptt_v1 = tt_v1 = vts_tt_v1 = 0xFFFFFFFF;
    button_offset = 0;
    hli_count = num_of_times = vobu_button_hl = 0;
    nv_pck_ready = 1;
    disc_type = 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const Title title;
    if (size < kChoices) return 0;
    title.Restore();
    ChooseState(data, title.firstSector);

    std::vector<u8> pack(kNavPciPartBytes + kNavDsiPartBytes, 0);
    std::copy_n(data + kChoices, std::min(size - kChoices, pack.size()), pack.begin());
    navcalls::Record();
    if (parse_nvpck(pack.data(), pack.data() + kNavPciPartBytes) == 0) {
        for (auto& command : nvpck.pci.btn_cmd) std::fill(std::begin(command), std::end(command), 0);
        (void)proc_nvpck();
    }
    Check(next_cell >= 1 && next_cell <= pgc_gi.number_of_cells);
    Check(button_num < kMaxButtons);
    for (const navcalls::Call& play : navcalls::Named("DRPlay")) {
        const u64 first = play.args[2], last = play.args[3];
        Check(first >= title.firstSector && last <= title.lastSector && first <= last);
    }
    navcalls::PassThrough();
    return 0;
}
