// Playing the current PGC from a time: the cell from the cells' playback
// times, a first VOBU from the title set's time map, then steps through the
// VOBU search table of NAV packs read from the disc until the VOBU's cell
// time matches.
#include <array>
#include <span>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "drive/loader.h"
#include "dvd_navpack/nav_pack.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_cell;

namespace {

constexpr const char* kFile = "src/core/dvd/pgc_play";
constexpr i64 kUnitsPerSecond = 150;
constexpr u32 kSearchOffset = 0x3FFFFFFF;
// A refinement that has not settled after this many steps is on a disc whose
// tables contradict each other.
constexpr u32 kMostSteps = 64;

// One row of the refinement: differences of at least `from` units take entry
// `entry` of the VOBU search table (forward rows) or at most `-from` (backward).
struct Step {
    i64 from;
    u32 entry;
};
constexpr std::array<Step, 5> kForwardSteps{{{13575, 1}, {6825, 2}, {3075, 3}, {1350, 4}, {1125, 5}}};
constexpr std::array<Step, 5> kBackwardSteps{{{13575, 40}, {6825, 39}, {3075, 38}, {1350, 37}, {1125, 36}}};

struct Jump {
    u32 entry;
    int direction;  // 0 done
};

Jump choose(i64 d) {
    if (d >= -74 && d <= 0) return {0, 0};
    if (d > 0) {
        for (const Step& s : kForwardSteps)
            if (d >= s.from) return {s.entry, 1};
        if (d >= 75) return {static_cast<u32>(20 - d / 75), 1};
        return {kVobuSearchNext, 1};
    }
    for (const Step& s : kBackwardSteps)
        if (-d >= s.from) return {s.entry, -1};
    return {static_cast<u32>(21 + (-d) / 75), -1};
}

// The NAV pack at sector `relative` of the VOB set.
class NavPackReader {
public:
    explicit NavPackReader(u32 base) : base_(base) {}
    bool read(u32 relative) {
        const u64 lba = static_cast<u64>(base_) + relative;
        ok_ = lba <= 0xFFFFFFFFu &&
              LoaderSectorRead(tLoader, static_cast<u32>(lba), sector_.data(), 1) == LOADER_SUCCESS;
        // The fields are those of what the buffer holds after the read, as
        // the search goes on from them whatever the read answered.
        pci_ = {};
        NavDecodePci(NavPciPacket(sector_), pci_);
        dsi_ = NavDecodeDsi(NavDsiPacket(sector_));
        // A sector that is not this NAV pack (its own address disagrees) is no VOBU.
        ok_ = ok_ && pci_.nv_pck_lbn == relative;
        return ok_;
    }
    u32 cell_elapsed() const { return pci_.c_eltm; }
    u32 pci_angle(u32 a) const { return a >= 1 && a <= kAngles ? pci_.nsml_agli[a - 1] : 0; }
    u32 dsi_angle(u32 a) const { return a >= 1 && a <= kAngles ? dsi_.sml_agli[a - 1].address : 0; }
    u32 search(u32 k) const { return k < kVobuSearchEntries ? dsi_.vobu_srch[k] : 0; }

private:
    u32 base_;
    bool ok_ = false;
    std::array<u8, kDvdSectorBytes> sector_{};
    NV_PCI pci_{};
    NV_DSI dsi_{};
};

// The counted cell (outside blocks, or first of its block) holding time t
// seconds, with the time before it in 1/150 s; 0 none. The cell's end is
// compared exactly: in whole seconds, a cell ending at 1.5 s would send 1 s
// into the next cell, half a second before its start.
u32 cell_of_time(u32 t, i64* before) {
    i64 sum = 0;
    for (u32 c = 1; c <= cells(); ++c) {
        if (in_block(c) && block_mode(c) != 1) continue;
        const i64 with = sum + time_to_bin(c_pbi[c - 1].playback_time);
        if (kUnitsPerSecond * t < with) {
            *before = sum;
            return c;
        }
        sum = with;
    }
    return 0;
}

u32 start_sector(u32 cell, u32 t, u32 unit) {
    const C_PBI& c = c_pbi[cell - 1];
    if (unit == 0) return c.first_vobu_start;
    u32 sector = 0, following = 0;
    if (next_pgcn == 0 || get_tmap_entry(&sector, &following, next_pgcn - 1u, t / unit, vtsi_tables_lba) != 0)
        return c.last_vobu_start;
    return clamp_to_cell(cell, sector);
}

u32 time_unit() {
    const u32 map = next_pgcn - 1u;
    return next_pgcn != 0 && map < vts_tmapti.number_of_tmaps && map < kMaxTmaps ? vts_tmap[map].time_unit
                                                                                 : 0;
}

// Steps P through the VOBU search table towards `target` (1/150 s into the cell).
u32 refine(NavPackReader& pack, u32 position, i64 target) {
    for (u32 step = 0; step < kMostSteps; ++step) {
        const Jump jump = choose(target - time_to_bin(pack.cell_elapsed()));
        if (jump.direction == 0) return position;
        u32 k = jump.entry;
        u32 offset = pack.search(k) & kSearchOffset;
        while (offset == 0 || offset == kSearchOffset) {
            AppLog("\nusOffset %u gives us a bad jump value of: %u\n", k, pack.search(k));
            k = jump.direction > 0 ? k + 1 : k - 1;
            if ((jump.direction > 0 && k > kVobuSearchNext) || (jump.direction < 0 && k < kVobuSearchPrev)) {
                AppLog("nowhere left to go!  I give up!\n");
                return position;
            }
            offset = pack.search(k) & kSearchOffset;
        }
        if (jump.direction < 0 && offset > position) return position;
        const u32 moved = jump.direction > 0 ? position + offset : position - offset;
        if (!pack.read(moved)) {
            // The last NAV pack read is where the search stays.
            (void)pack.read(position);
            return position;
        }
        position = moved;
        if (k == kVobuSearchNext) return position;
    }
    AppLog("time_search: no VOBU settles the time after %u steps\n", kMostSteps);
    return position;
}

u32 angle_position(NavPackReader& pack, u32 cell, u32 position) {
    const u32 angle = sprm[3] & 15;
    if (!in_angle_block(cell) || angle < 1 || angle > kAngles) return position;
    u32 moved = position;
    if (seamless_angle(cell)) {
        const u32 address = pack.dsi_angle(angle) & 0x7FFFFFFF;
        if (address == kNoAngleDestination || static_cast<u64>(position) + address > 0xFFFFFFFFu)
            return position;
        moved = position + address;
    } else if (!move_by_destination(position, pack.pci_angle(angle), &moved)) {
        return position;
    }
    return moved;
}

void start_playing(u32 cell, u32 position) {
    u32 pgn = programs();
    for (u32 p = 1; p <= programs(); ++p) {
        const u32 entry = entry_cell(p);
        if (entry == 0 || entry > cell) break;
        pgn = p;
    }
    next_pgn = static_cast<u8>(pgn);
    if (pgc_domain == DOMAIN_TITLE) {
        u32 vts_ttn = 0, pttn = 0;
        const bool found = chapter_of(next_pgcn, next_pgn, &vts_ttn, &pttn);
        if (found) {
            (void)set_sprm(7, pttn);
            (void)set_sprm(5, vts_ttn);
        }
        if (found)
            dvd_cmd_detail::set_seq_title_word(sprm[4]);
        else if (time_info)
            time_info->seq_title_word = 0;
    }
    next_cell = static_cast<u16>(cell);
    next_pgn_v1 = next_pgn;
    next_cell_v1 = static_cast<u16>(cell);
    if (in_angle_block(cell)) {
        const u32 first = angle_block_start(cell);
        if (first != 0) {
            next_cell = static_cast<u16>(first);
            angle_cell_start = static_cast<u16>(first);
        }
    }
    (void)send_request(cell_request(2, cell, position), false);
    report(USR_EVENT_PLAYING, 0, kFile, __LINE__);
}

}  // namespace

void time_search(u32 seconds) {
    i64 before = 0;
    // The time map and the VOBU search belong to a title's VOBs.
    const u32 cell = cells() != 0 && pgc_domain == DOMAIN_TITLE ? cell_of_time(seconds, &before) : 0;
    if (cell == 0 || restricted(cell)) {
        uop_prohibited_msg(0);
        return;
    }
    abort_drive_reset_channel();
    vob_init();
    const u32 base = domain_base();
    last_sector_address = 0;
    if (DRSetDVDSpeed(tDR, 20, 0) != 0) AppLog("DRSetDVDSpeed FAILED");
    if (DRStop(tDR) != 0) AppLog("time_search: DRStop FAILED");
    during_search = 1;
    if (last_vobu_flag == 1) last_vobu_flag = 4;
    reset_scr_flag = 5;
    forcedly_reset_scr = 1;
    clear_loader_queue();
    ptt_v1 = tt_v1 = vts_tt_v1 = kNone;
    if (nav_state != NAV_STATE_PLAY) {
        player_state = PLAYER_STATE_NORMAL;
        nav_state = NAV_STATE_PLAY;
        report(USR_EVENT_PLAYING, 0, kFile, __LINE__);
    }
    if (repeat_mode != 0) {
        repeat_mode = 0;
        report(USR_EVENT_REPEAT, 0, kFile, __LINE__);
    }

    const u32 unit = time_unit();
    u32 position = start_sector(cell, seconds, unit);
    NavPackReader pack(base);
    const i64 target = kUnitsPerSecond * seconds - before;
    if (unit != 0 && pack.read(position)) {
        const i64 d = target - time_to_bin(pack.cell_elapsed());
        if (d <= kUnitsPerSecond * unit && d >= -kUnitsPerSecond * unit) {
            const u32 angled = angle_position(pack, cell, position);
            if (angled == position || pack.read(angled)) position = refine(pack, angled, target);
        }
    }
    start_playing(cell, position);
}
