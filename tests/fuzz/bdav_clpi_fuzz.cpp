// The recorded-disc clip-information loader on arbitrary files, then the
// window and every EP-map search on whatever loaded. The first byte steers:
// bit 7 splits the rest into a primary file and its BACKUP copy, bits 0-3
// pick the STC id; the last bytes give the times, packets and indexes. Every
// index is taken from the input, so none may be followed unchecked.
#include <cstdint>
#include <optional>
#include <span>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "quiet_log.h"

namespace {

u32 Word(std::span<const uint8_t> d, std::size_t fromEnd) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = fromEnd * 4 + i;
        v = v << 8 | (at < d.size() ? d[d.size() - 1 - at] : 0);
    }
    return v;
}

void Exercise(BDAV_ClpInfo& ci, u8 control, std::span<const uint8_t> d) {
    const u32 time = Word(d, 0), spn = Word(d, 1), x = Word(d, 2);
    const u8 stc = control & 0x0F;
    (void)ci.SetInOut(stc, time, time + (x & 0xFFFFF));
    unsigned int a = 0, b = 0, c = 0, e = 0;
    unsigned char atc = 0;
    (void)ci.GetATCid(stc, time, time + x, atc);
    (void)ci.GetSPNofSTC(x & 0xFF, (x >> 8) & 0xFF, &a, &b);
    (void)ci.GetCoarseofSTC(x & 3, (x >> 2) & 3, &a, &b, &c, &e);
    (void)ci.GetEPMapIndexforSPN(spn, a);
    (void)ci.GetEPMapIndexforPTS(time, a);
    const unsigned int k = x & 0x3F, lo = (x >> 6) & 0xFFFF, hi = lo + ((x >> 22) & 0x3FF);
    (void)ci.SearchEPCoarseforPTS(k, lo, hi, time, &a);
    (void)ci.SearchEPFineforPTS(k, lo, time, &a);
    (void)ci.SearchEPCoarseforSPN(k, lo, hi, spn, &a);
    (void)ci.SearchEPCoarseforSPN(lo, hi, spn, &a);
    (void)ci.SearchEPFineforSPN(k, lo, spn, &a);
    int atEnd = 0;
    for (int out = 0; out < 2; ++out) (void)ci.SearchEPforPTS(time, out, atEnd, a, b, c, e);
    long lc = 0, lf = 0, ls = 0;
    (void)ci.SearchEPforSPN(spn, lc, lf, ls);

    // Every table as loaded is read whole: its counts must match its memory.
    volatile u32 sink = 0;
    tagBDAV_CLPI_SEQUENCE_INFO* seq = nullptr;
    if (ci.GetSequenceInfo(&seq) == 0)
        for (const auto& as : std::span(seq->ATC_sequences, seq->number_of_ATC_sequences))
            for (const auto& s : std::span(as.STC_sequences, as.number_of_STC_sequences))
                sink = sink + s.SPN_STC_start;
    tagBDAV_CLPI_PROGRAM_INFO* prog = nullptr;
    if (ci.GetProgramInfo(&prog) == 0)
        for (const auto& ps : std::span(prog->program_sequences, prog->number_of_program_sequences)) {
            for (const auto& s : std::span(ps.streams, ps.number_of_streams)) sink = sink + s.stream_PID;
            if (ps.number_of_stream_groups >= 2)
                for (const auto& g : std::span(ps.stream_groups, ps.number_of_stream_groups))
                    for (u32 i = 0; i < ps.number_of_streams; ++i) sink = sink + g.stream_indexes[i];
        }
    tagBDAV_CLPI_CPI* cpi = nullptr;
    if (ci.GetCPI(&cpi) == 0 && cpi->CPI_type == kBdavCpiEpMap)
        for (const auto& s : std::span(cpi->EP_map_streams, cpi->number_of_EP_map_streams)) {
            for (const auto& co : std::span(s.coarse, s.number_of_coarse_entries)) sink = sink + co.word1;
            for (const auto& f : std::span(s.fine, s.number_of_fine_entries)) sink = sink + f.word;
        }
    if (cpi && cpi->CPI_type == kBdavCpiTuMap && seq)
        for (u32 i = 0; i < seq->number_of_ATC_sequences; ++i)
            for (u32 n = 0; n < cpi->number_of_TU_entries[i]; ++n) sink = sink + cpi->TU_start_SPNs[i][n];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static const bool ready = BDAVClpiDBManagerCreate() == 0;
    if (!ready || size == 0) return 0;
    const u8 control = data[0];
    const std::span<const uint8_t> rest(data + 1, size - 1);
    std::optional<std::span<const u8>> primary = rest, copy;
    if (control & 0x80) {
        primary = rest.first(rest.size() / 2);
        copy = rest.subspan(rest.size() / 2);
    }
    (void)BDAVClpiDBManagerReset();
    if (BDAVClpiDBManagerLoadClipFromBytes(0, 1, primary, copy) != 0) return 0;
    BDAV_ClpInfo ci;
    if (ci.Load(0, 1) == 0) Exercise(ci, control, rest);
    return 0;
}
