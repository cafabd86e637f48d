/*
 * Reads the structures of a DVD-Video image or directory tree through libdvdread and copies them
 * into plain records that outlive the library's handles. Each public reader opens the disc anew,
 * opens the information file it needs (0 for the disc-wide one, n for title set n), copies the
 * tables and closes everything on return or throw. Library messages gather in a Complaints object
 * on the reader's stack and end up in the text of the exception. Some sectors are made absolute by
 * adding the title set's VOB start while others stay relative to it, so check which kind a field
 * holds before comparing two.
 */
#include "dvd_ifo.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace dvdifo {
namespace {

namespace fs = std::filesystem;

constexpr u32 kSectorBytes = 2048;
constexpr u32 kTreeFirstSector = 32;  // DRIVE_TREE_FIRST_SECTOR

struct Complaints {
    std::string text;
};

// libdvdread calls this with the pointer given to DVDOpen2 as self. Errors and warnings are kept,
// joined by "; ", and a message longer than 511 characters is cut.
void Collect(void* self, dvd_logger_level_t level, const char* format, va_list args) {
    if (level != DVD_LOGGER_LEVEL_ERROR && level != DVD_LOGGER_LEVEL_WARN) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    auto* c = static_cast<Complaints*>(self);
    if (!c->text.empty()) c->text += "; ";
    c->text += line;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, const Complaints& c) {
    throw std::runtime_error("libdvdread on " + path + ": " + what +
                             (c.text.empty() ? "" : " (" + c.text + ")"));
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char above 0x7F can have, hence
    // the cast to unsigned char first.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The sector at which the virtual drive serves the first title VOB of title
// set `n` of a tree: every regular file in the order of its relative path,
// each given whole sectors, from kTreeFirstSector on.
u32 TreeVobSector(const fs::path& tree, u32 n) {
    std::vector<std::pair<std::string, u64>> files;
    for (const auto& e : fs::recursive_directory_iterator(tree))
        if (e.is_regular_file())
            files.emplace_back(e.path().lexically_relative(tree).generic_string(), e.file_size());
    // The order is by bytes of the path as spelled, so upper case sorts before lower case; folding
    // happens only in the comparison below. Changing this order shifts every sector computed from
    // it.
    std::sort(files.begin(), files.end());
    char name[32];
    std::snprintf(name, sizeof name, "video_ts/vts_%02u_1.vob", n);
    u64 sector = kTreeFirstSector;
    for (const auto& [path, bytes] : files) {
        if (Lower(path) == name) return static_cast<u32>(sector);
        // Sizes round up to whole sectors and an empty file takes none. With files of 2049 and
        // 2048 bytes ahead of the VOB, it starts at 32 + 2 + 1 = 35.
        sector += (bytes + kSectorBytes - 1) / kSectorBytes;
    }
    throw std::runtime_error(tree.string() + " holds no " + name);
}

// Rebuilds the single on-disc byte from the bit fields libdvdread splits it into. Block mode 1,
// block type 1 and seamless play 1 give 0x40 + 0x10 + 0x08 = 0x58.
u8 CategoryByte(const cell_playback_t& c) {
    return static_cast<u8>(c.block_mode << 6 | c.block_type << 4 | c.seamless_play << 3 | c.interleaved << 2 |
                           c.stc_discontinuity << 1 | c.seamless_angle);
}

std::vector<LangUnit> Units(const pgci_ut_t* ut) {
    std::vector<LangUnit> units;
    // A null table gives an empty list. A unit without program chains is still added, with no
    // pgcs, so positions match the disc's table.
    for (u32 i = 0; ut && i < ut->nr_of_lus; ++i) {
        const pgci_lu_t& lu = ut->lu[i];
        // The language code is split high byte first: 0x656E becomes 0x65, 0x6E, the letters "en".
        LangUnit u{{static_cast<u8>(lu.lang_code >> 8), static_cast<u8>(lu.lang_code)}, lu.exists, {}};
        for (u32 j = 0; lu.pgcit && j < lu.pgcit->nr_of_pgci_srp; ++j) {
            const pgci_srp_t& s = lu.pgcit->pgci_srp[j];
            // The first four values are the search pointer's category as its bytes stand on disc:
            // entry id, block bits, then the parental mask high byte first.
            u.pgcs.push_back(
                {{static_cast<u8>(s.entry_id), static_cast<u8>(s.block_mode << 6 | s.block_type << 4),
                  static_cast<u8>(s.ptl_id_mask >> 8), static_cast<u8>(s.ptl_id_mask)},
                 s.pgc_start_byte});
        }
        units.push_back(std::move(u));
    }
    return units;
}

// An information file must be closed before the reader it came from. Callers get this by declaring
// the Ifo after the Disc, since locals are destroyed in reverse order.
struct IfoCloser {
    void operator()(ifo_handle_t* h) const { ifoClose(h); }
};
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;

using Disc = std::unique_ptr<dvd_reader_t, void (*)(dvd_reader_t*)>;

// The disc opened by libdvdread, its complaints collected into `c`.
Disc OpenDisc(const std::string& path, Complaints& c) {
    static const dvd_logger_cb logger{Collect};
    // libdvdread keeps the address of c and may log through it until the disc is closed, so a
    // caller must declare its Complaints before the Disc.
    dvd_reader_t* dvd = DVDOpen2(&c, &logger, path.c_str());
    if (!dvd) Fail(path, "cannot open it", c);
    return Disc(dvd, DVDClose);
}

// The reader stays owned by the caller. Though const here, c is the object the logger writes to,
// so a Fail below also reports messages logged during this call.
TitleSet ReadTitleSet(dvd_reader_t* dvd, const std::string& path, bool tree, u32 n, const Complaints& c) {
    const Ifo ifo(ifoOpen(dvd, static_cast<int>(n)));
    // These tables are required. The menu units, chapters, cell addresses and time maps are
    // optional, and leave their lists empty when absent.
    if (!ifo || !ifo->vtsi_mat || !ifo->vts_pgcit || !ifo->vts_vobu_admap)
        Fail(path, "title set " + std::to_string(n) + " has no readable information file", c);
    TitleSet ts{};
    ts.number = n;
    const vtsi_mat_t& mat = *ifo->vtsi_mat;
    // The stream counts come from the disc, so they are capped at the sizes of libdvdread's
    // attribute arrays, 8 for audio and 32 for sub-pictures.
    for (u32 i = 0; i < mat.nr_of_vts_audio_streams && i < 8; ++i)
        ts.audio.push_back({mat.vts_audio_attr[i].audio_format, mat.vts_audio_attr[i].lang_code,
                            mat.vts_audio_attr[i].code_extension});
    for (u32 i = 0; i < mat.nr_of_vts_subp_streams && i < 32; ++i)
        ts.subpictures.push_back({mat.vts_subp_attr[i].code_mode, mat.vts_subp_attr[i].lang_code,
                                  mat.vts_subp_attr[i].code_extension});
    // Files in a directory have no disc sector of their own, so the virtual drive's layout is
    // worked out instead. In an image the UDF file system gives the real sector, with 0 meaning
    // not found.
    if (tree) {
        ts.vobSector = TreeVobSector(path, n);
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "/VIDEO_TS/VTS_%02u_1.VOB", n);
        u32 bytes = 0;
        ts.vobSector = UDFFindFile(dvd, name, &bytes);
        if (ts.vobSector == 0) Fail(path, std::string("no ") + name, c);
    }
    dvd_stat_t st{};
    if (DVDFileStat(dvd, static_cast<int>(n), DVD_READ_TITLE_VOBS, &st) != 0)
        Fail(path, "no title VOBs in title set " + std::to_string(n), c);
    // The size covers all VOB parts of the title set together, not just the first one, whose start
    // is vobSector.
    ts.vobSectors = static_cast<u32>((st.size + kSectorBytes - 1) / kSectorBytes);

    const vobu_admap_t& map = *ifo->vts_vobu_admap;
    // last_byte is the offset of the table's final byte, so adding 1 gives its length; the header
    // comes off and each entry takes 4 bytes. A last_byte of 43 gives (44 - 4) / 4 = 10 entries.
    const u32 entries = (map.last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
    // These are absolute disc sectors, while vobuMap below keeps the same entries relative to the
    // VOBs. With the VOBs at 500, an entry of 120 is 620 here and 120 there.
    for (u32 i = 0; i < entries; ++i) ts.vobuStarts.push_back(ts.vobSector + map.vobu_start_sectors[i]);

    const pgcit_t& pgcit = *ifo->vts_pgcit;
    ts.vobuMap.assign(map.vobu_start_sectors, map.vobu_start_sectors + entries);
    // Walks the same table in the same order as the titlePgcs loop further down, so equal indices
    // in the two lists mean the same program chain.
    for (u32 p = 0; p < pgcit.nr_of_pgci_srp; ++p) {
        const pgci_srp_t& s = pgcit.pgci_srp[p];
        ts.titlePointers.push_back(
            {{static_cast<u8>(s.entry_id), static_cast<u8>(s.block_mode << 6 | s.block_type << 4),
              static_cast<u8>(s.ptl_id_mask >> 8), static_cast<u8>(s.ptl_id_mask)},
             s.pgc_start_byte});
    }
    ts.menuUnits = Units(ifo->pgci_ut);
    // Outer index t is title t + 1 within this title set, and the inner index is the chapter less
    // one. The pgcn and pgn stored are the disc's numbers, which count from 1.
    for (u32 t = 0; ifo->vts_ptt_srpt && t < ifo->vts_ptt_srpt->nr_of_srpts; ++t) {
        std::vector<Chapter> chapters;
        for (u32 k = 0; k < ifo->vts_ptt_srpt->title[t].nr_of_ptts; ++k)
            chapters.push_back(
                {ifo->vts_ptt_srpt->title[t].ptt[k].pgcn, ifo->vts_ptt_srpt->title[t].ptt[k].pgn});
        ts.chapters.push_back(std::move(chapters));
    }
    if (const c_adt_t* adt = ifo->vts_c_adt) {
        // The count comes from the table's length because one VOB can hold several cells. With an
        // 8-byte header and 12-byte entries, a last_byte of 31 gives (32 - 8) / 12 = 2.
        const u32 cells = (adt->last_byte + 1 - C_ADT_SIZE) / sizeof(cell_adr_t);
        // Start and last sectors stay relative to the title VOBs here, unlike those in titlePgcs.
        for (u32 k = 0; k < cells; ++k)
            ts.cellAddresses.push_back({adt->cell_adr_table[k].vob_id, adt->cell_adr_table[k].cell_id,
                                        adt->cell_adr_table[k].start_sector,
                                        adt->cell_adr_table[k].last_sector});
    }
    for (u32 m = 0; ifo->vts_tmapt && m < ifo->vts_tmapt->nr_of_tmaps; ++m) {
        const vts_tmap_t& tm = ifo->vts_tmapt->tmap[m];
        // Entries are copied raw, so the top bit, which marks a time discontinuity, is still in
        // them and must be masked off before use as a sector.
        ts.timeMaps.push_back({tm.tmu, std::vector<u32>(tm.map_ent, tm.map_ent + tm.nr_of_entries)});
    }
    for (u32 p = 0; p < pgcit.nr_of_pgci_srp; ++p) {
        const pgc_t* pgc = pgcit.pgci_srp[p].pgc;
        Pgc out;
        // A chain libdvdread did not load becomes an empty Pgc rather than being skipped, which
        // keeps titlePgcs[pgcn - 1] valid as a lookup.
        for (u32 k = 0; pgc && k < pgc->nr_of_cells; ++k) {
            const cell_playback_t& cp = pgc->cell_playback[k];
            const cell_position_t& pos = pgc->cell_position[k];
            // cell_playback and cell_position run in parallel: the first supplies the sectors,
            // made absolute here, the second the VOB and cell ids for the same index.
            out.cells.push_back({ts.vobSector + cp.first_sector, ts.vobSector + cp.last_sector,
                                 ts.vobSector + cp.last_vobu_start_sector, CategoryByte(cp), pos.vob_id_nr,
                                 pos.cell_nr});
        }
        ts.titlePgcs.push_back(std::move(out));
    }
    return ts;
}

}  // namespace

std::vector<TitleSet> ReadTitleSets(const std::string& imageOrTree) {
    // libdvdread leaks what it allocated for a path that is not there.
    if (!fs::exists(imageOrTree)) throw std::runtime_error(imageOrTree + " does not exist");
    Complaints c;
    const Disc disc = OpenDisc(imageOrTree, c);
    dvd_reader_t* dvd = disc.get();
    const Ifo vmg(ifoOpen(dvd, 0));
    if (!vmg || !vmg->vmgi_mat) Fail(imageOrTree, "no readable VIDEO_TS.IFO", c);
    const bool tree = fs::is_directory(imageOrTree);
    std::vector<TitleSet> sets;
    // Title sets count from 1, so set n lands at index n - 1. One unreadable set throws and the
    // whole list is lost.
    for (u32 n = 1; n <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++n)
        sets.push_back(ReadTitleSet(dvd, imageOrTree, tree, n, c));
    return sets;
}

Vmg ReadVmg(const std::string& imageOrTree) {
    if (!fs::exists(imageOrTree)) throw std::runtime_error(imageOrTree + " does not exist");
    Complaints c;
    const Disc disc = OpenDisc(imageOrTree, c);
    dvd_reader_t* dvd = disc.get();
    const Ifo vmg(ifoOpen(dvd, 0));
    if (!vmg || !vmg->vmgi_mat || !vmg->tt_srpt) Fail(imageOrTree, "no readable VIDEO_TS.IFO", c);
    Vmg out{};
    out.firstPlayByte = vmg->vmgi_mat->first_play_pgc;
    for (u32 i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i) {
        const title_info_t& t = vmg->tt_srpt->title[i];
        // Puts the title's playback type back into its on-disc byte; the top bit stays 0. With
        // only jlc_exists_in_tt_dom and title_or_time_play set, the result is 0x04 + 0x01 = 0x05.
        const u8 type =
            static_cast<u8>(t.pb_ty.multi_or_random_pgc_title << 6 | t.pb_ty.jlc_exists_in_cell_cmd << 5 |
                            t.pb_ty.jlc_exists_in_prepost_cmd << 4 | t.pb_ty.jlc_exists_in_button_cmd << 3 |
                            t.pb_ty.jlc_exists_in_tt_dom << 2 | t.pb_ty.chapter_search_or_play << 1 |
                            t.pb_ty.title_or_time_play);
        out.titles.push_back({type,
                              t.nr_of_angles,
                              t.nr_of_ptts,
                              {static_cast<u8>(t.parental_id >> 8), static_cast<u8>(t.parental_id)},
                              t.title_set_nr,
                              t.vts_ttn,
                              t.title_set_sector});
    }
    out.menuUnits = Units(vmg->pgci_ut);
    return out;
}

MenuHighlight ReadMenuHighlight(const std::string& tree) {
    // An image is refused because the menu VOB is read below as an ordinary file under the
    // directory.
    if (!fs::is_directory(tree)) throw std::runtime_error(tree + " is not a directory");
    Complaints c;
    const Disc disc = OpenDisc(tree, c);
    dvd_reader_t* dvd = disc.get();
    const Ifo vmg(ifoOpen(dvd, 0));
    // Only the first program chain of the first language unit is used, so every pointer on the way
    // to it is tested before the dereference below.
    if (!vmg || !vmg->pgci_ut || vmg->pgci_ut->nr_of_lus == 0 || !vmg->pgci_ut->lu[0].pgcit ||
        vmg->pgci_ut->lu[0].pgcit->nr_of_pgci_srp == 0 || !vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc)
        Fail(tree, "no menu program chain in VIDEO_TS.IFO", c);
    MenuHighlight out{};
    const pgc_t& pgc = *vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc;
    for (u32 i = 0; i < 16; ++i) out.palette[i] = pgc.palette[i];

    // The menu VOB begins with a NAV pack: pack header and system header (38
    // bytes), then the PCI packet, its data after the sub-stream id.
    constexpr size_t kPciData = 38 + 6 + 1;
    std::vector<unsigned char> sector(kSectorBytes);
    std::ifstream vob(fs::path(tree) / "VIDEO_TS" / "VIDEO_TS.VOB", std::ios::binary);
    // Bytes 38 to 41 must be the start code 00 00 01 BF of a private stream 2 packet. Bytes 42 and
    // 43 are its length, and byte 44 is the sub-stream id, 0 for PCI, so the data starts at 45.
    if (!vob.read(reinterpret_cast<char*>(sector.data()), kSectorBytes) || sector[38] != 0 ||
        sector[39] != 0 || sector[40] != 1 || sector[41] != 0xBF || sector[44] != 0)
        Fail(tree, "VIDEO_TS.VOB does not begin with a NAV pack", c);
    pci_t pci{};
    navRead_PCI(&pci, sector.data() + kPciData);
    // Three colour groups, each a pair: index 0 for a selected button, index 1 for an activated
    // one. A button's colour number counts from 1, so number 2 means group index 1.
    for (u32 i = 0; i < 3; ++i) {
        out.selectColours[i] = pci.hli.btn_colit.btn_coli[i][0];
        out.actionColours[i] = pci.hli.btn_colit.btn_coli[i][1];
    }
    // The count comes from the disc and its field can exceed the 36 entries of the button table,
    // hence the cap.
    for (u32 b = 0; b < pci.hli.hl_gi.btn_ns && b < 36; ++b) {
        const btni_t& bt = pci.hli.btnit[b];
        out.buttons.push_back({static_cast<u16>(bt.x_start), static_cast<u16>(bt.x_end),
                               static_cast<u16>(bt.y_start), static_cast<u16>(bt.y_end),
                               static_cast<u8>(bt.btn_coln)});
    }
    return out;
}

namespace {

NavPackFields FieldsOf(const pci_t& pci, const dsi_t& dsi) {
    NavPackFields f{};
    const pci_gi_t& gi = pci.pci_gi;
    f.pciLbn = gi.nv_pck_lbn;
    f.vobuStartPtm = gi.vobu_s_ptm;
    f.vobuEndPtm = gi.vobu_e_ptm;
    f.vobuSeqEndPtm = gi.vobu_se_e_ptm;
    // Each part is in BCD and keeps its own byte: 01 h, 23 min, 45 s and a frame byte of 0x52 give
    // 0x01234552. The frame byte's top two bits hold the frame rate code, so it is not a plain
    // frame count.
    f.cellElapsed = static_cast<u32>(gi.e_eltm.hour) << 24 | static_cast<u32>(gi.e_eltm.minute) << 16 |
                    static_cast<u32>(gi.e_eltm.second) << 8 | gi.e_eltm.frame_u;
    for (int i = 0; i < 9; ++i) f.nsmlAgli[i] = pci.nsml_agli.nsml_agl_dsta[i];
    const hl_gi_t& hl = pci.hli.hl_gi;
    f.hliSs = static_cast<u8>(hl.hli_ss & 3);
    f.hliStartPtm = hl.hli_s_ptm;
    f.hliEndPtm = hl.hli_e_ptm;
    f.buttonSelectEndPtm = hl.btn_se_e_ptm;
    f.buttonGroups = static_cast<u8>(hl.btngr_ns);
    f.buttonOffset = hl.btn_ofn;
    // The counts and button numbers here occupy the low six bits, and the mask drops whatever lies
    // above them.
    f.buttons = hl.btn_ns & 0x3F;
    f.numericButtons = hl.nsl_btn_ns & 0x3F;
    f.forcedSelect = hl.fosl_btnn & 0x3F;
    f.forcedActivate = hl.foac_btnn & 0x3F;
    // All 36 entries are copied whatever the button count says, so those past f.buttons are just
    // what the pack held.
    for (int b = 0; b < 36; ++b) {
        const btni_t& bt = pci.hli.btnit[b];
        NavButton& o = f.buttonTable[b];
        o.xStart = static_cast<u16>(bt.x_start);
        o.xEnd = static_cast<u16>(bt.x_end);
        o.yStart = static_cast<u16>(bt.y_start);
        o.yEnd = static_cast<u16>(bt.y_end);
        o.colourNumber = static_cast<u8>(bt.btn_coln);
        o.autoAction = static_cast<u8>(bt.auto_action_mode);
        o.up = static_cast<u8>(bt.up);
        o.down = static_cast<u8>(bt.down);
        o.left = static_cast<u8>(bt.left);
        o.right = static_cast<u8>(bt.right);
        std::copy(bt.cmd.bytes, bt.cmd.bytes + 8, o.command);
    }
    const dsi_gi_t& dg = dsi.dsi_gi;
    f.dsiScr = dg.nv_pck_scr;
    f.dsiLbn = dg.nv_pck_lbn;
    f.vobuEnd = dg.vobu_ea;
    f.referenceEnds[0] = dg.vobu_1stref_ea;
    f.referenceEnds[1] = dg.vobu_2ndref_ea;
    f.referenceEnds[2] = dg.vobu_3rdref_ea;
    f.vobId = dg.vobu_vob_idn;
    f.cellId = dg.vobu_c_idn;
    const sml_pbi_t& sml = dsi.sml_pbi;
    f.seamlessCategory = sml.category;
    f.ilvuEnd = sml.ilvu_ea;
    f.nextIlvuStart = sml.ilvu_sa;
    f.nextIlvuSize = sml.size;
    f.vobVideoStartPtm = sml.vob_v_s_s_ptm;
    f.vobVideoEndPtm = sml.vob_v_e_e_ptm;
    for (int j = 0; j < 9; ++j) {
        f.angleAddress[j] = dsi.sml_agli.data[j].address;
        f.angleSize[j] = dsi.sml_agli.data[j].size;
    }
    const vobu_sri_t& sri = dsi.vobu_sri;
    // Flattens the search table in on-disc order: next_video at 0, the 19 forward entries at 1 to
    // 19, next_vobu at 20, prev_vobu at 21, the 19 backward entries at 22 to 40 and prev_video at
    // 41. The target needs room for 42 values.
    u32* k = f.vobuSearch;
    *k++ = sri.next_video;
    for (u32 v : sri.fwda) *k++ = v;
    *k++ = sri.next_vobu;
    *k++ = sri.prev_vobu;
    for (u32 v : sri.bwda) *k++ = v;
    *k++ = sri.prev_video;
    for (int i = 0; i < 8; ++i) f.audioSync[i] = dsi.synci.a_synca[i];
    for (int i = 0; i < 32; ++i) f.subpictureSync[i] = dsi.synci.sp_synca[i];
    return f;
}

}  // namespace

namespace {

// The NAV packs of the first `most` VOBUs of a title set's title VOBs (or the
// VMG's menu VOB, title set 0), found through the VOBU address map.
std::vector<NavPack> ReadVobNavPacks(const std::string& imageOrTree, u32 titleSet, std::size_t most) {
    if (!fs::exists(imageOrTree)) throw std::runtime_error(imageOrTree + " does not exist");
    Complaints c;
    const Disc disc = OpenDisc(imageOrTree, c);
    dvd_reader_t* dvd = disc.get();
    const Ifo ifo(ifoOpen(dvd, static_cast<int>(titleSet)));
    // A failed ifoOpen and a missing map both end as null here and share the failure below.
    const vobu_admap_t* admap = !ifo ? nullptr : titleSet == 0 ? ifo->menu_vobu_admap : ifo->vts_vobu_admap;
    if (!admap) Fail(imageOrTree, "no VOBU address map in title set " + std::to_string(titleSet), c);
    dvd_file_t* file = DVDOpenFile(dvd, static_cast<int>(titleSet),
                                   titleSet == 0 ? DVD_READ_MENU_VOBS : DVD_READ_TITLE_VOBS);
    if (!file) Fail(imageOrTree, "cannot open the VOBs", c);
    // Declared after the disc so that the file is closed before the reader it belongs to, also
    // when a read below throws.
    const std::unique_ptr<dvd_file_t, void (*)(dvd_file_t*)> fileCloser(file, DVDCloseFile);
    const vobu_admap_t& map = *admap;
    const std::size_t entries = (map.last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
    std::vector<NavPack> packs;
    for (std::size_t i = 0; i < entries && packs.size() < most; ++i) {
        NavPack pack;
        pack.sector.resize(kSectorBytes);
        // Block numbers count from the start of the opened VOBs, so the map's relative entries go
        // in without adding a disc sector. The call returns the number of blocks read, so both a
        // short read and an error differ from 1.
        if (DVDReadBlocks(file, static_cast<int>(map.vobu_start_sectors[i]), 1, pack.sector.data()) != 1)
            Fail(imageOrTree, "cannot read a NAV pack", c);
        pci_t pci{};
        dsi_t dsi{};
        // 0x2D is 45, the first PCI byte after its sub-stream id. The PCI packet ends at 1024, and
        // the DSI packet's 6 header bytes and sub-stream id put its data at 1031, which is 0x407.
        navRead_PCI(&pci, pack.sector.data() + 0x2D);
        navRead_DSI(&dsi, pack.sector.data() + 0x407);
        pack.fields = FieldsOf(pci, dsi);
        packs.push_back(std::move(pack));
    }
    return packs;
}

}  // namespace

std::vector<NavPack> ReadNavPacks(const std::string& imageOrTree, u32 titleSet, std::size_t most) {
    // Zero must be refused here because ReadVobNavPacks takes it to mean the disc-wide menu VOB
    // and would return menu packs instead of failing.
    if (titleSet == 0) throw std::invalid_argument("title sets count from 1");
    return ReadVobNavPacks(imageOrTree, titleSet, most);
}

std::vector<NavPack> ReadMenuNavPacks(const std::string& imageOrTree, std::size_t most) {
    return ReadVobNavPacks(imageOrTree, 0, most);
}

}  // namespace dvdifo
