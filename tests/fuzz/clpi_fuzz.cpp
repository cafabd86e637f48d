// The clip-information loader on arbitrary files, then every lookup and
// EP-map search on whatever loaded. The first byte steers: bit 7 splits the
// rest into a main file and its BACKUP twin, bit 0 asks for the alternate EP
// map, the other bits pick STC ids and times; the last bytes give targets.
// The trick-play walk then runs over the EP map as loaded, for the range the
// last in and out times set, at a speed, direction and application type the
// targets' bytes pick: every read it asks for lies inside the range and is
// not empty, and the walk ends within a few reads per fine entry.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "dr/dr_prefetch_bdrom/dr_bdrom_ep_walk.h"
#include "quiet_log.h"

namespace {

bool Setup() { return ClpInfoMgrCreate() == 0; }

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

void Walk(ClpInfo& ci, u32 pick, u32 spn) {
    tagCOARSEINFO* coarse = nullptr;
    tagFINEINFO* fine = nullptr;
    unsigned nc = 0, nf = 0;
    if (ci.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &nc) != 0 || ci.ClpInfoGet_EPMapFine(nullptr, &fine, &nf) != 0)
        return;
    const BdromEpTables tables{coarse, nc, fine, nf, ci.ClpInfoGet_ciStart(), ci.ClpInfoGet_ciEnd(),
                               ci.ClpInfoGet_fiStart(), ci.ClpInfoGet_fiEnd()};
    // The range as a play item gives it: from the SPN the targets name to
    // somewhat past it, or (bit 7) to the end of the clip.
    const u64 first = u64{spn & 0xFFFFFF} * 192;
    const u64 last = (pick & 0x80) ? u64{0xFFFFFFFF} * 192 : first + u64{(pick >> 8) & 0xFFFF} * 192 * 64;
    const BdromTrickPlay play{first, last, (pick >> 24) & 0x3F ? u32{(pick >> 24) & 0x3F} << 20 : 0,
                              (pick & 1) != 0, static_cast<u8>((pick >> 1) & 0x3F),
                              static_cast<u8>((pick & 0x40) ? 2 : 1)};
    const u64 most = 4 * u64{nf} + 4;
    u64 reads = 0;
    (void)BdromWalkEntryPoints(tables, play, [&](const BdromTrickRead& r) {
        Check(r.start >= play.firstByte && r.end <= play.lastByte && r.start < r.end);
        Check(++reads <= most);
        return true;
    });
}

u32 Word(std::span<const uint8_t> d, std::size_t from_end) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = from_end * 4 + i;
        v = v << 8 | (at < d.size() ? d[d.size() - 1 - at] : 0);
    }
    return v;
}

void Exercise(ClpInfo& ci, u8 control, std::span<const uint8_t> d) {
    unsigned a = 0, b = 0, c = 0, e = 0;
    const u32 spn = Word(d, 0), pts = Word(d, 1), x = Word(d, 2);
    for (u8 stc = 0; stc < 4; ++stc) {
        (void)ci.ClpInfoSet_InOut(static_cast<u8>(stc + (control >> 4)), pts, pts + x);
        (void)ci.clpinfoSPNfromSTCid(stc, &a, &b);
        (void)ci.clpinfoIndexesFromSTCid(stc, &a, &b);
        (void)ci.ClpInfoGet_ptsFirst();
        (void)ci.ClpInfoGet_ptsLast();
        for (int mode = 0; mode < 2; ++mode) {
            (void)ci.ClpInfoGet_SPNFromPTS(pts, &a, &b, &c, mode);
            for (int dir = 0; dir < 2; ++dir)
                (void)ci.ClpInfoSearch_ChangePoint(mode, dir, spn, &a, &b, &c, &e);
        }
        (void)ci.ClpInfoSearch_CoarseAndFineForSPN(spn, &a, &b);
    }
    Walk(ci, x ^ pts, spn);
    tagCOARSEINFO* coarse = nullptr;
    tagFINEINFO* fine = nullptr;
    unsigned nc = 0, nf = 0;
    if (ci.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &nc) == 0 &&
        ci.ClpInfoGet_EPMapFine(nullptr, &fine, &nf) == 0 && nc > 0 && nf > 0) {
        const unsigned lo = x % nc, hi = lo + (x >> 16) % (nc - lo);
        (void)ci.ClpInfoSearch_CoarseForSPN(lo, hi, spn, &a);
        (void)ci.ClpInfoSearch_CoarseForPTS(lo, hi, pts, &a);
        (void)ci.ClpInfoSearch_FineForSPN(lo, spn, &a);
        (void)ci.ClpInfoSearch_FineForPTS(hi, pts, &a);
        (void)ci.ClpInfoSearch_CoarseForFine(lo, hi, spn % nf, &a, &b);
        (void)ci.ClpInfoSearch_FineForAngle(0, 0, nf - 1, &a);
        (void)ci.ClpInfoSearch_FineForAngle(1, 0, nf - 1, &a);
    }
    // Indexes from outside the tables must be refused, never followed.
    (void)ci.ClpInfoSearch_CoarseForSPN(x, x + 1, spn, &a);
    (void)ci.ClpInfoSearch_FineForSPN(x, spn, &a);
    (void)ci.ClpInfoSearch_FineForAngle(control & 2, x, x + 3, &a);
    (void)ci.ClpInfoSearch_CoarseForFine(0, 0, x, &a, &b);

    tagCLIPINFO_db* info = nullptr;
    tagSEQUENCEINFO_db* seq = nullptr;
    tagPROGRAMINFO_db* prog = nullptr;
    tagEXTENT_START_POINT_db* ext = nullptr;
    u8 fonts = 0;
    u8* names = nullptr;
    volatile u32 sink = 0;
    if (ci.ClpInfoGet_ClipInfo(&info) == 0) {
        for (u32 i = 0; i < info->number_of_ATC_delta_entries; ++i)
            sink = sink + info->ATC_delta_entries[i].ATC_delta;
    }
    if (ci.ClpInfoGet_FontInfo(&fonts, &names) == 0) {
        for (u32 i = 0; i < fonts * 5u; ++i) sink = sink + names[i];
    }
    if (ci.ClpInfoGet_SequenceInfo(&seq) == 0) {
        for (u32 i = 0; i < seq->number_of_ATC_sequences; ++i) {
            const ClpiAtcSequence& atc = seq->ATC_sequences[i];
            const u32 n = atc.number_of_STC_sequences ? atc.offset_STC_id + atc.number_of_STC_sequences : 0;
            for (u32 k = 0; k < n; ++k) sink = sink + atc.STC_sequences[k].SPN_STC_start;
        }
    }
    if (ci.ClpInfoGet_ProgramInfo(&prog) == 0) {
        for (u32 i = 0; i < prog->number_of_program_sequences; ++i)
            for (u32 k = 0; k < prog->program_sequences[i].number_of_streams_in_ps; ++k)
                sink = sink + prog->program_sequences[i].streams[k].stream_PID;
    }
    if (ci.ClpInfoGet_ExtentStartPointInfo(&ext) == 0) {
        for (u32 i = 0; i < ext->number_of_extent_start_points; ++i) sink = sink + ext->SPN_extent_start[i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const bool ready = Setup();
    if (!ready || size == 0) return 0;
    const u8 control = data[0];
    const std::span<const uint8_t> rest(data + 1, size - 1);
    std::optional<std::span<const u8>> main = rest, twin;
    if (control & 0x80) {
        main = rest.first(rest.size() / 2);
        twin = rest.subspan(rest.size() / 2);
    }
    (void)ClpInfoMgrUnload();
    if (ClpInfoMgrLoadFromBytes(control & 0x0E, main, twin) == 0) {
        ClpInfo ci{};
        if (ci.ClpInfoLoad(control & 0x0E, (control & 1) ? 1 : -1) == 0) Exercise(ci, control, rest);
    }
    return 0;
}
