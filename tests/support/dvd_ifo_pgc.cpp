/*
 * Reads a disc's program chains and its UDF volume set identifier through libdvdread and returns
 * them as plain values. Chains come out in a fixed order: first play, the video manager's menus,
 * then for each title set its menus before its titles. Everything returned is copied, because
 * libdvdread's tables are freed when the handles close on return. A disc or IFO that cannot be
 * read ends the call with an exception, not a partial list.
 */
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <memory>
#include <stdexcept>

#include "dvd_ifo.h"

namespace dvdifo {
namespace {

struct IfoCloser {
    void operator()(ifo_handle_t* h) const { ifoClose(h); }
};
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;

// Packs the time with hours in the top byte: 0x00, 0x01, 0x30, 0x52 give 0x00013052. The frame
// byte keeps its frame-rate code in the top two bits.
u32 Bcd(const dvd_time_t& t) {
    return u32{t.hour} << 24 | u32{t.minute} << 16 | u32{t.second} << 8 | t.frame_u;
}

// Rebuilds the disc's byte from libdvdread's bit fields: block mode 1, block type 1, interleaved
// and seamless angle set, the rest clear, gives 0x40 | 0x10 | 0x04 | 0x01 = 0x55.
u8 CategoryByte(const cell_playback_t& c) {
    return static_cast<u8>(c.block_mode << 6 | c.block_type << 4 | c.seamless_play << 3 | c.interleaved << 2 |
                           c.stc_discontinuity << 1 | c.seamless_angle);
}

std::vector<std::vector<u8>> Commands(const vm_cmd_t* cmds, u32 count) {
    std::vector<std::vector<u8>> out;
    for (u32 i = 0; i < count; ++i) out.emplace_back(cmds[i].bytes, cmds[i].bytes + 8);
    return out;
}

ProgramChain FromPgc(const pgc_t& p, u16 domain, u32 vts, u32 unit, u16 pgcn) {
    ProgramChain c{};
    c.domain = domain;
    c.titleSet = vts;
    c.langUnit = unit;
    c.pgcn = pgcn;
    c.programs = p.nr_of_programs;
    c.cellCount = p.nr_of_cells;
    c.playbackTime = Bcd(p.playback_time);
    c.next = p.next_pgc_nr;
    c.prev = p.prev_pgc_nr;
    c.goUp = p.goup_pgc_nr;
    c.playbackMode = p.pg_playback_mode;
    c.still = p.still_time;
    for (u32 i = 0; i < 16; ++i) c.palette[i] = p.palette[i];
    for (u32 i = 0; i < 8; ++i) c.audioControl[i] = p.audio_control[i];
    for (u32 i = 0; i < 32; ++i) c.subpControl[i] = p.subp_control[i];
    if (p.command_tbl) {
        c.pre = Commands(p.command_tbl->pre_cmds, p.command_tbl->nr_of_pre);
        c.post = Commands(p.command_tbl->post_cmds, p.command_tbl->nr_of_post);
        c.cellCommands = Commands(p.command_tbl->cell_cmds, p.command_tbl->nr_of_cell);
    }
    if (p.program_map) c.programMap.assign(p.program_map, p.program_map + p.nr_of_programs);
    // Without a playback table the cell list stays empty, though cellCount still holds the chain's
    // own number.
    for (u32 i = 0; p.cell_playback && i < p.nr_of_cells; ++i) {
        const cell_playback_t& cp = p.cell_playback[i];
        PgcCell cell{CategoryByte(cp),
                     cp.still_time,
                     cp.cell_cmd_nr,
                     cp.first_sector,
                     cp.first_ilvu_end_sector,
                     cp.last_vobu_start_sector,
                     cp.last_sector,
                     0,
                     0,
                     Bcd(cp.playback_time)};
        // Without a position table both ids stay 0.
        if (p.cell_position) {
            cell.vobId = p.cell_position[i].vob_id_nr;
            cell.cellId = p.cell_position[i].cell_nr;
        }
        c.cells.push_back(cell);
    }
    return c;
}

void AddMenus(std::vector<ProgramChain>& out, const pgci_ut_t* ut, u16 domain, u32 vts) {
    for (u32 u = 0; ut && u < ut->nr_of_lus; ++u) {
        const pgcit_t* pgcit = ut->lu[u].pgcit;
        // A pointer without a chain is skipped but still uses up its number, so pgcn stays the
        // 1-based place in the table, while the unit index counts from 0.
        for (u32 j = 0; pgcit && j < pgcit->nr_of_pgci_srp; ++j)
            if (pgcit->pgci_srp[j].pgc)
                out.push_back(FromPgc(*pgcit->pgci_srp[j].pgc, domain, vts, u, j + 1));
    }
}

}  // namespace

std::vector<ProgramChain> ReadProgramChains(const std::string& imageOrTree) {
    // Declared before the IFO handles so that it is destroyed after them: they must be closed
    // while the reader is still open.
    std::unique_ptr<dvd_reader_t, void (*)(dvd_reader_t*)> dvd(DVDOpen(imageOrTree.c_str()), DVDClose);
    if (!dvd) throw std::runtime_error("libdvdread cannot open " + imageOrTree);
    const Ifo vmg(ifoOpen(dvd.get(), 0));
    if (!vmg || !vmg->vmgi_mat) throw std::runtime_error("libdvdread reads no VMGI on " + imageOrTree);
    std::vector<ProgramChain> out;
    if (vmg->first_play_pgc) out.push_back(FromPgc(*vmg->first_play_pgc, 0, 0, 0, 0));
    AddMenus(out, vmg->pgci_ut, 1, 0);
    for (u32 n = 1; n <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++n) {
        const Ifo vts(ifoOpen(dvd.get(), static_cast<int>(n)));
        if (!vts || !vts->vts_pgcit) throw std::runtime_error("libdvdread reads no VTS " + std::to_string(n));
        AddMenus(out, vts->pgci_ut, 2, n);
        for (u32 j = 0; j < vts->vts_pgcit->nr_of_pgci_srp; ++j)
            out.push_back(FromPgc(*vts->vts_pgcit->pgci_srp[j].pgc, 3, n, 0, static_cast<u16>(j + 1)));
    }
    return out;
}

std::vector<u8> ReadVolumeSetId(const std::string& imageOrTree) {
    std::unique_ptr<dvd_reader_t, void (*)(dvd_reader_t*)> dvd(DVDOpen(imageOrTree.c_str()), DVDClose);
    if (!dvd) throw std::runtime_error("libdvdread cannot open " + imageOrTree);
    std::vector<u8> id(128);
    // The null buffer and size 0 leave out the volume identifier; only the set identifier is
    // fetched.
    if (DVDUDFVolumeInfo(dvd.get(), nullptr, 0, id.data(), static_cast<unsigned>(id.size())) != 0)
        throw std::runtime_error("libdvdread reads no UDF volume information on " + imageOrTree);
    return id;
}

}  // namespace dvdifo
