// The time display: DVD BCD times in 1/150-second units (a whole number of
// units per frame at 25 and 30 frames per second), and the elapsed,
// remaining and total times of the current chapter and title.
#include <algorithm>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"

namespace {

constexpr u32 kUnitsPerSecond = 150;
constexpr u32 kUnitsPerMinute = 9000;
constexpr u32 kUnitsPerHour = 540000;
constexpr u8 kFrameRateBits = 0xC0;
constexpr u8 kFrameRate25 = 0x40;
constexpr u8 kBlockTypeBits = 0x30;
constexpr u8 kAngleBlock = 0x10;
constexpr u8 kCellTypeBits = 0xC0;
constexpr u8 kFirstCellOfBlock = 0x40;
constexpr u8 kProgramCountBits = 0x7F;

u32 FromBcd(u8 b) { return (b >> 4) * 10u + (b & 0x0Fu); }

// a - b, or 0 when b is larger: a remaining time never wraps around.
u32 Remaining(u64 a, u64 b) { return a > b ? static_cast<u32>(a - b) : 0; }

bool NavPackCounts() {
    return nv_pck_ready != 0 && nav_pack_abort != 1 && wait_first_nvpck != 1 && during_search != 1 &&
           adjust_nv_tmr != 1 && nav_pack_suspend != 1;
}

// A cell outside any block, or the first of its block: the one cell of a
// block that counts its time.
bool CountsItsTime(const C_PBI& cell) {
    return (cell.category[0] & kBlockTypeBits) == 0 ||
           (cell.category[0] & kCellTypeBits) == kFirstCellOfBlock;
}

void Compute(u32 cell_elapsed) {
    u64 e = time_to_bin(cell_elapsed);
    const u32 now = next_cell.load();
    u32 c = prev_cur_cell;
    if (NavPackCounts()) {
        time_info->title = get_sprm(4) & 0xFF;
        time_info->chapter = get_sprm(7) & 0xFF;
        prev_cur_cell = static_cast<u16>(now - 1);
        c = prev_cur_cell;
    } else if (during_search == 1 || wait_first_nvpck == 1) {
        // A search (a chapter, a time, another PGC) has chosen its cell: the
        // last pack's time is the cell, maybe the PGC, left behind, so until
        // the chosen cell's first pack the time is that of its start.
        e = 0;
        c = now == 0 ? 0 : now - 1;
    }
    bin_title_time = time_to_bin(pgc_gi.playback_time);
    bin_bound_time = 0;
    // Without a current program there is no chapter: the last one's length
    // (of this PGC or another) would be shown as this one's.
    bin_chap_time = 0;

    const u32 cells = std::min<u32>(pgc_gi.number_of_cells, kMaxCells);
    const u32 programs = std::min<u32>(pgc_gi.number_of_programs & kProgramCountBits, kMaxPrograms);
    u32 p = programs;  // none
    for (u32 i = 0; i < programs; ++i)
        if (pgc_pgmap[i] <= now) p = i;
    // The whole angle block counts as its first cell.
    const u32 start = angle_cell_start;
    if (c < cells && (c_pbi[c].category[0] & kBlockTypeBits) == kAngleBlock && now > start &&
        now - start <= c)
        c -= now - start;

    u64 t = 0;
    if (p < programs) {
        for (u32 i = 0; i <= p; ++i) {
            bin_chap_time = 0;
            const u32 first = std::max<u32>(pgc_pgmap[i], 1);
            const u32 last = i + 1 < programs ? pgc_pgmap[i + 1] - 1u : cells;
            for (u32 n = first; n <= std::min(last, cells); ++n) {
                if (!CountsItsTime(c_pbi[n - 1])) continue;
                const u32 d = time_to_bin(c_pbi[n - 1].playback_time);
                bin_chap_time += d;
                if (n - 1 < c) {
                    bin_bound_time += d;
                    if (i == p) t += d;
                }
            }
        }
    }

    u32 shown = 0;
    switch (time_info->mode) {
        case 3:
            shown = Remaining(bin_chap_time, e + t);
            break;
        case 4:
            shown = bin_title_time;
            break;
        case 5:
            shown = static_cast<u32>(e + bin_bound_time);
            break;
        case 6:
            shown = Remaining(bin_title_time, e + bin_bound_time);
            break;
        case 7:
            shown = bin_chap_time;
            break;
        default:
            shown = static_cast<u32>(e + t);
    }
    bin_to_time(time_info, shown);
}

}  // namespace

TimeDisplayLock::TimeDisplayLock()
    : held_(OS_SemTakeTrack(timedisp_sem, OS_WAIT_FOREVER, "src/core/dvd/trickmode", __LINE__) == 0) {}

TimeDisplayLock::~TimeDisplayLock() {
    if (held_) OS_SemGive(timedisp_sem);
}

u32 time_to_bin(u32 bcd) {
    const u32 hours = FromBcd(static_cast<u8>(bcd >> 24));
    const u32 minutes = FromBcd(static_cast<u8>(bcd >> 16));
    const u32 seconds = FromBcd(static_cast<u8>(bcd >> 8));
    const u8 frame = static_cast<u8>(bcd);
    const u32 frames = FromBcd(frame & 0x3F);
    const u32 unitsPerFrame = (frame & kFrameRateBits) == kFrameRate25 ? 6 : 5;
    return ((hours * 60 + minutes) * 60 + seconds) * kUnitsPerSecond + frames * unitsPerFrame;
}

void bin_to_time(TIME_STRUCT* time, u32 units) {
    time->hours = static_cast<u8>(units / kUnitsPerHour % 60);
    time->minutes = static_cast<u8>(units / kUnitsPerMinute - units / kUnitsPerHour * 60);
    time->seconds = static_cast<u8>(units / kUnitsPerSecond - units / kUnitsPerMinute * 60);
}

void init_dvddisptimer() {
    const TimeDisplayLock lock;
    bin_bound_time = 0;
    bin_chap_time = 0;
    bin_title_time = 0;
    time_info->title_word = 1;
    time_info->seq_title_word = 1;
}

void update_timedisp(u32 cell_elapsed) {
    const TimeDisplayLock lock;
    Compute(cell_elapsed);
}

void update_timedisp_locked(u32 cell_elapsed) { Compute(cell_elapsed); }
