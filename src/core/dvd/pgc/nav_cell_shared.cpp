#include "core/dvd/pgc/nav_cell_shared.h"

#include <algorithm>
#include <cstdint>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "dr/dr_base/dr.h"
#include "util/log.h"

namespace nav_cell {
namespace {

constexpr u8 kCatAngleBlock = 0x10;
constexpr u8 kCatSeamless = 0x08;
constexpr u8 kCatInterleaved = 0x04;
constexpr u8 kCatSeamlessAngle = 0x01;
constexpr u8 kAngleBlockFirst = 0x50;
constexpr u8 kCat2VobuStill = 0x40;
constexpr u8 kCat2Restricted = 0x20;

u8 cat(u32 cell) { return c_pbi[cell - 1].category[0]; }

// Sectors of the current domain's VOB set as its information file gives them:
// from the VOBS start to the sector before the backup IFO (the title VOBS) or
// before the title VOBS (a title set's menus). 0 when the file's numbers do
// not make an extent, which leaves only the 32-bit bound.
u64 vob_set_sectors() {
    u64 start = 0, end = 0;
    switch (pgc_domain.load()) {
        case DOMAIN_TITLE:
            start = vtsi_mat.vtstt_vobs;
            if (vtsi_mat.vts_last_sector <= vtsi_mat.vtsi_last_sector) return 0;
            end = vtsi_mat.vts_last_sector - vtsi_mat.vtsi_last_sector - 1;
            break;
        case DOMAIN_VTS_MENU:
            start = vtsi_mat.vtsm_vobs;
            if (vtsi_mat.vtstt_vobs == 0) return 0;
            end = vtsi_mat.vtstt_vobs - 1;
            break;
        case DOMAIN_VMG_MENU:
            start = vmgi_mat.vmgm_vobs;
            if (vmgi_mat.vmg_last_sector <= vmgi_mat.vmgi_last_sector) return 0;
            end = vmgi_mat.vmg_last_sector - vmgi_mat.vmgi_last_sector - 1;
            break;
        default:
            return 0;
    }
    return start != 0 && end >= start ? end - start + 1 : 0;
}

bool inside(u64 relative, u64 sectors, u64 base) {
    if (base + relative > 0xFFFFFFFFu) return false;
    return sectors == 0 || relative < sectors;
}

struct Correction {
    u32 code, first, last, fixed_last;
    const char* line;
};
// Two discs whose cell tables end a cell short of its last VOBU.
constexpr Correction kCorrections[] = {
    {5, 6697, 6752, 6786, "Misauthored disc: Earthlight - sending fixup end address"},
    {6, 36868, 37324, 37129, "Misauthored disc: AI - sending fixup end address"},
};

}  // namespace

u32 cells() { return std::min<u32>(pgc_gi.number_of_cells, kMaxCells); }
bool valid_cell(u32 cell) { return cell >= 1 && cell <= cells(); }

u8 block_mode(u32 cell) { return cat(cell) >> 6; }
bool in_block(u32 cell) { return block_mode(cell) != 0; }
bool in_angle_block(u32 cell) { return in_block(cell) && (cat(cell) & 0x30) == kCatAngleBlock; }
bool interleaved(u32 cell) { return (cat(cell) & kCatInterleaved) != 0; }
bool interleaved_angle_cell(u32 cell) {
    return (cat(cell) & (kCatAngleBlock | kCatInterleaved)) == (kCatAngleBlock | kCatInterleaved);
}
bool seamless_playback(u32 cell) { return (cat(cell) & kCatSeamless) != 0; }
bool seamless_angle(u32 cell) { return (cat(cell) & kCatSeamlessAngle) != 0; }
bool vobu_still(u32 cell) { return (c_pbi[cell - 1].category[1] & kCat2VobuStill) != 0; }
bool restricted(u32 cell) { return (c_pbi[cell - 1].category[1] & kCat2Restricted) != 0; }
bool has_still_or_command(u32 cell) {
    return c_pbi[cell - 1].still_time != 0 || c_pbi[cell - 1].cell_cmd != 0;
}

u32 angle_block_start(u32 cell) {
    for (u32 c = cell; valid_cell(c) && in_angle_block(c); --c)
        if ((cat(c) & 0xF0) == kAngleBlockFirst) return c;
    return 0;
}

u32 angle_cell(u32 first, u32 angle) {
    if (!valid_cell(first) || (cat(first) & 0xF0) != kAngleBlockFirst || angle < 1 || angle > kAngles)
        return 0;
    const u32 target = first + angle - 1;
    for (u32 c = first + 1; c <= target; ++c)
        if (!valid_cell(c) || !in_angle_block(c) || block_mode(c) == 1 || block_mode(c - 1) == 3) return 0;
    return target;
}

u32 block_start(u32 cell, u32 floor) {
    u32 c = cell;
    while (c > floor && c > 1 && block_mode(c) != 1) --c;
    return c;
}

u32 entry_cell(u32 pgn) { return dvd_cmd_detail::entry_cell(pgn); }
u32 programs() { return dvd_cmd_detail::number_of_programs(); }

u32 domain_base() {
    switch (pgc_domain.load()) {
        case DOMAIN_TITLE:
            return next_vts_sa + vtsi_mat.vtstt_vobs;
        case DOMAIN_VTS_MENU:
            return next_vts_sa + vtsi_mat.vtsm_vobs;
        case DOMAIN_VMG_MENU:
            return video_ts.ifoLba + vmgi_mat.vmgm_vobs;
        default:
            return 0;
    }
}

Request cell_request(u32 mode, u32 cell, u32 position) {
    return {mode, cell, c_pbi[cell - 1].first_vobu_start, c_pbi[cell - 1].last_vobu_end, position};
}

bool inside_vob_set(u32 first, u32 last) {
    const u64 base = domain_base();
    const u64 sectors = vob_set_sectors();
    return base != 0 && first <= last && inside(first, sectors, base) && inside(last, sectors, base);
}

int send_request(const Request& r, bool corrections) {
    const u64 base = domain_base();
    if (!valid_cell(r.cell) || !inside_vob_set(r.first, r.last) || !inside_vob_set(r.position, r.position)) {
        AppLog("cell request: cell %u (%u..%u at %u) lies outside the VOB set\n", r.cell, r.first, r.last,
               r.position);
        return kRefused;
    }
    _tagDR_PARAMS_DVD request{};
    request.kind = 2;
    request.mode = r.mode;
    request.firstSector = static_cast<u32>(base + r.first);
    request.lastSector = static_cast<u32>(base + r.last);
    request.trickSector = static_cast<u32>(base + r.position);
    request.cellFlag = vobu_still(r.cell) ? 1 : 0;
    u32 no_neighbour = 0, last_cell = 0;
    is_last_cell(r.cell, &no_neighbour, &last_cell);
    request.lastCellFlag = last_cell;
    if (corrections)
        for (const Correction& c : kCorrections)
            if (misauthored_dvd == c.code && request.firstSector == c.first && request.lastSector == c.last) {
                request.lastSector = c.fixed_last;
                AppLog("%s", c.line);
            }
    const i32 result = DRPlay(tDR, &request, reinterpret_cast<void*>(static_cast<uintptr_t>(no_neighbour)));
    if (result != 0) AppLog("DRPlay returned error = %d\n", result);
    return result;
}

bool move_by_destination(u32 position, u32 destination, u32* moved) {
    const u32 distance = destination & 0x7FFFFFFF;
    if (distance == kNoAngleDestination) return false;
    if (destination & 0x80000000u) {
        if (distance > position) return false;
        *moved = position - distance;
    } else {
        if (static_cast<u64>(position) + distance > 0xFFFFFFFFu) return false;
        *moved = position + distance;
    }
    return true;
}

u32 clamp_to_cell(u32 cell, u32 position) {
    const C_PBI& c = c_pbi[cell - 1];
    return std::clamp(position, c.first_vobu_start, std::max(c.first_vobu_start, c.last_vobu_start));
}

bool chapter_of(u32 pgcn, u32 pgn, u32* vts_ttn, u32* pttn) {
    const u32 titles = std::min<u32>(ptt_srpti.number_of_titles, kMaxTitles);
    for (u32 t = 1; t <= titles; ++t) {
        dvd_cmd_detail::Chapter chapter{};
        for (u32 c = 1; dvd_cmd_detail::vts_chapter(t, c, &chapter); ++c)
            if (chapter.pgcn == pgcn && chapter.pgn == pgn) {
                *vts_ttn = t;
                *pttn = c;
                return true;
            }
    }
    return false;
}

NVPCK nav_pack() {
    return nav_read_nav_pack([] { return nvpck; });
}

void report(u32 type, u32 p1, const char* file, int line) { NavReport({type, p1, 0, 0}, file, line); }

}  // namespace nav_cell
