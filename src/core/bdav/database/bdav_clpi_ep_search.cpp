/*
 * Finds entry points by time or packet number in a clip's EP map, and turns a play range into map
 * positions and packet numbers. A search has two steps: a binary search over the coarse entries,
 * each judged by its first fine entry, then one over the fine entries that this coarse entry owns.
 * SetInOut ties the steps together: it finds the ATC sequence, fills the window members with the
 * bounds of the STC sequence, then narrows them to the in and out points. SearchEPforPTS reads
 * those members, so its results depend on the window set before it.
 */
#include <algorithm>

#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "core/bdav/database/bdav_clpi_internal.h"
#include "util/log.h"

namespace {

using Stream = tagBDAV_CLPI_EP_MAP_STREAM;

// A window whose coarse index lies above this is refused.
constexpr u32 kCoarseWindowMax = 24576;

// The loader has checked that every coarse entry references a fine entry and
// that the references grow, so first <= last < F for every coarse entry.
u32 Ref(const Stream& s, u32 c) { return ClpiWordsFirstFine(s.coarse[c].word0); }
// With references 0, 5, 9 and 12 fine entries, coarse entry 0 ends at fine entry 4 and coarse
// entry 2 ends at 11.
u32 LastFine(const Stream& s, u32 c) {
    return c + 1u < s.number_of_coarse_entries ? Ref(s, c + 1) - 1 : s.number_of_fine_entries - 1;
}
// A time joins the fine word with the first coarse word, a packet number joins it with the second,
// so a fine entry means nothing without the coarse entry that owns it.
u32 Time(const Stream& s, u32 c, u32 f) { return ClpiWordsTime(s.coarse[c].word0, s.fine[f].word); }
u32 Spn(const Stream& s, u32 c, u32 f) { return ClpiWordsSpn(s.coarse[c].word1, s.fine[f].word); }
u32 Time(const Stream& s, u32 c) { return Time(s, c, Ref(s, c)); }
u32 Spn(const Stream& s, u32 c) { return Spn(s, c, Ref(s, c)); }
// Like LastTime, it needs a stream with entries; stream() returns nullptr for one without coarse
// entries.
u32 FirstTime(const Stream& s) { return Time(s, 0, 0); }
u32 LastTime(const Stream& s) {
    return Time(s, s.number_of_coarse_entries - 1u, s.number_of_fine_entries - 1u);
}

// The last index in [low, high] whose key is at or below the target (low
// when none is).
template <class Key>
u32 LastAtOrBelow(u32 low, u32 high, u32 target, Key key) {
    while (low < high) {
        // Rounding up makes low = mid advance; rounded down, low 1 and high 2 would repeat
        // forever. Keys 10, 20, 30 with target 25 try index 1, then 2, and end at 1. Keys must
        // ascend over the range.
        const u32 mid = low + (high - low + 1) / 2;
        if (key(mid) <= target)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// A coarse search over [low, high], cut at the stream's last entry; -6 for
// no stream or an empty range.
template <class Key>
int CoarseSearch(const Stream* s, u32 low, u32 high, u32 target, unsigned int* out, Key key) {
    if (!s) return -6;
    // Lets callers pass 0xFFFFFFFF for "to the end". The count is at least 1 here because stream()
    // hides empty streams, so the subtraction cannot wrap.
    high = std::min<u32>(high, s->number_of_coarse_entries - 1u);
    if (low > high) return -6;
    *out = LastAtOrBelow(low, high, target, [&](u32 c) { return key(*s, c); });
    return 0;
}

// A fine search over the fine entries of coarse entry c.
template <class Key>
int FineSearch(const Stream* s, u32 c, u32 target, unsigned int* out, Key key) {
    if (!s || c >= s->number_of_coarse_entries) return -6;
    *out = LastAtOrBelow(Ref(*s, c), LastFine(*s, c), target, [&](u32 f) { return key(*s, c, f); });
    return 0;
}

bool IsVideo(u8 type) { return type == 1 || type == 2 || type == 27; }

int NullPointer(int line) {
    bdavclpiError(line, "NULL pointer\n");
    return -2;
}

}  // namespace

// Both bounds are inclusive. A time before the first entry of the range is no failure: the result
// is low with code 0.
int BDAV_ClpInfo::SearchEPCoarseforPTS(unsigned int k, unsigned int low, unsigned int high, unsigned int time,
                                       unsigned int* coarse) {
    if (const int rc = searchable(coarse); rc != 0) return rc;
    return CoarseSearch(stream(k), low, high, time, coarse,
                        [](const Stream& s, u32 c) { return Time(s, c); });
}

int BDAV_ClpInfo::SearchEPFineforPTS(unsigned int k, unsigned int c, unsigned int time, unsigned int* fine) {
    if (const int rc = searchable(fine); rc != 0) return rc;
    return FineSearch(stream(k), c, time, fine,
                      [](const Stream& s, u32 co, u32 f) { return Time(s, co, f); });
}

int BDAV_ClpInfo::SearchEPCoarseforSPN(unsigned int k, unsigned int low, unsigned int high, unsigned int spn,
                                       unsigned int* coarse) {
    if (const int rc = searchable(coarse); rc != 0) return rc;
    const Stream* s = stream(k);
    // Refusing a packet before the stream's first entry is what lets callers try the streams from
    // last to first and stop at the first one that accepts.
    if (s && spn < Spn(*s, 0, 0)) return -6;
    return CoarseSearch(s, low, high, spn, coarse, [](const Stream& st, u32 c) { return Spn(st, c); });
}

// Works on stream 0 and leaves out the test against its first packet, so an early packet yields
// low. GetCoarseofSTC uses it as a last resort.
int BDAV_ClpInfo::SearchEPCoarseforSPN(unsigned int low, unsigned int high, unsigned int spn,
                                       unsigned int* coarse) {
    if (const int rc = searchable(coarse); rc != 0) return rc;
    return CoarseSearch(stream(0), low, high, spn, coarse, [](const Stream& s, u32 c) { return Spn(s, c); });
}

int BDAV_ClpInfo::SearchEPFineforSPN(unsigned int k, unsigned int c, unsigned int spn, unsigned int* fine) {
    if (const int rc = searchable(fine); rc != 0) return rc;
    return FineSearch(stream(k), c, spn, fine, [](const Stream& s, u32 co, u32 f) { return Spn(s, co, f); });
}

// The state of the clip is reported before a bad argument: -5 unbound, -6 no EP map, then -2 for a
// null output.
int BDAV_ClpInfo::searchable(const void* out) const {
    if (const int rc = epMapped(); rc != 0) return rc;
    return out ? 0 : NullPointer(__LINE__);
}

int BDAV_ClpInfo::GetEPMapIndexforSPN(unsigned int spn, unsigned int& k) {
    k = 0;
    if (const int rc = bound(); rc != 0) return rc;
    const tagBDAV_CLPI_CPI& cpi = data_->cpi;
    if (cpi.CPI_type != kBdavCpiEpMap) {
        AppLog("*** ERROR - %s: There is not an EP Map\n", "GetEPMapIndexforSPN");
        return -6;
    }
    // Going from the last stream down finds the highest index that starts at or before the packet.
    // With streams starting at 0 and 5000, packet 6000 gives 1 and 4000 gives 0.
    for (u32 i = cpi.number_of_EP_map_streams; i-- > 0;) {
        const Stream* s = stream(i);
        if (s && Spn(*s, 0, 0) <= spn) {
            AppLog("%s: Found EP Map table index number #%d\n", "GetEPMapIndexforSPN", static_cast<int>(i));
            k = i;
            return 0;
        }
    }
    AppLog("%s: FAILUER\n", "GetEPMapIndexforSPN");
    return -6;
}

// Walks the program sequences in order, takes the first video stream with a usable PID from each,
// and compares the time with the EP map streams of that PID. Once the map type is accepted it
// returns 0 even if no stream covers the time; k is then the last candidate passed, or 0.
int BDAV_ClpInfo::GetEPMapIndexforPTS(unsigned int time, unsigned int& k) {
    k = 0;
    if (const int rc = bound(); rc != 0) return rc;
    const tagBDAV_CLPI_CPI& cpi = data_->cpi;
    if (cpi.CPI_type != kBdavCpiEpMap) {
        AppLog("*** ERROR - %s: There is not an EP Map\n", "GetEPMapIndexforPTS");
        return -6;
    }
    const tagBDAV_CLPI_PROGRAM_INFO& prog = data_->program_info;
    u32 result = 0;
    for (u32 p = 0; p < prog.number_of_program_sequences; ++p) {
        const tagBDAV_CLPI_PROGRAM_SEQUENCE& ps = prog.program_sequences[p];
        const tagBDAV_CLPI_STREAM* video = nullptr;
        for (const tagBDAV_CLPI_STREAM& st : std::span(ps.streams, ps.number_of_streams))
            if (IsVideo(st.stream_coding_type) && st.stream_PID != 0xFFFF) {
                video = &st;
                break;
            }
        if (!video) continue;
        for (u32 i = 0; i < cpi.number_of_EP_map_streams; ++i) {
            const Stream* s = stream(i);
            if (!s || s->stream_PID != video->stream_PID) continue;
            const u32 first = FirstTime(*s), last = LastTime(*s);
            // A last time below the first means that the clock wrapped inside the stream. With
            // first 0xFFFFFF00 and last 0x500, the time 0x200 is inside and 0x1000 is outside.
            const bool wraps = last < first;
            if (p == 0) {
                if (wraps ? (first <= time || time <= last) : (first <= time && time <= last)) {
                    k = i;
                    return 0;
                }
                result = i;
            } else if (wraps) {
                // In a wrapped stream only times above last and below first lie outside, and those
                // go to the candidate from before.
                k = first <= time ? i : last < time ? result : i;
                return 0;
            } else {
                // A time in the gap before this stream belongs to the earlier candidate: with
                // ranges 1000 to 2000 and 3000 to 4000, time 2500 gives the first.
                if (time < first) {
                    k = result;
                    return 0;
                }
                if (time <= last) {
                    k = i;
                    return 0;
                }
                result = i;
            }
        }
    }
    k = result;
    return 0;
}

int BDAV_ClpInfo::GetATCid(unsigned char stcId, unsigned int inTime, unsigned int outTime,
                           unsigned char& atc) {
    if (const int rc = bound(); rc != 0) return rc;
    const tagBDAV_CLPI_SEQUENCE_INFO& seq = data_->sequence_info;
    for (u32 a = 0; a < seq.number_of_ATC_sequences; ++a) {
        const tagBDAV_CLPI_ATC_SEQUENCE& as = seq.ATC_sequences[a];
        // STC ids run on across ATC sequences. An offset of 2 with 3 sequences covers ids 2 to 4,
        // and id 4 is local index 2.
        if (stcId < as.offset_STC_id || stcId - as.offset_STC_id >= as.number_of_STC_sequences) continue;
        const tagBDAV_CLPI_STC_SEQUENCE& s = as.STC_sequences[stcId - as.offset_STC_id];
        // Accepts a play range that overlaps the STC sequence; it need not lie wholly within it.
        // atc is written only on success.
        if (inTime < s.presentation_end_time && outTime >= s.presentation_start_time) {
            atc = static_cast<unsigned char>(a);
            return 0;
        }
    }
    return -6;
}

int BDAV_ClpInfo::GetSPNofSTC(unsigned char atc, unsigned char s, unsigned int* start, unsigned int* end) {
    if (const int rc = bound(); rc != 0) return rc;
    if (!start || !end) return NullPointer(__LINE__);
    const tagBDAV_CLPI_STC_SEQUENCE* seq = stc(atc, s);
    if (!seq) return -6;
    const tagBDAV_CLPI_SEQUENCE_INFO& info = data_->sequence_info;
    *start = seq->SPN_STC_start;
    // A sequence ends where the next one starts, be it in the same ATC sequence or the first of
    // the next; failing both, at the clip's packet count. Starts 0 and 4000 in a clip of 9000
    // packets give 0 to 4000 and 4000 to 9000.
    if (const tagBDAV_CLPI_STC_SEQUENCE* next = stc(atc, s + 1))
        *end = next->SPN_STC_start;
    else if (const tagBDAV_CLPI_STC_SEQUENCE* nextAtc =
                 atc + 1 < info.number_of_ATC_sequences ? stc(atc + 1, 0) : nullptr)
        *end = nextAtc->SPN_STC_start;
    else
        *end = data_->clip_info.number_of_source_packets;
    return 0;
}

int BDAV_ClpInfo::GetCoarseofSTC(unsigned char atc, unsigned char s, unsigned int* coarseIn,
                                 unsigned int* coarseOut, unsigned int* streamIn, unsigned int* streamOut) {
    if (const int rc = epMapped(); rc != 0) return rc;
    if (!coarseIn || !coarseOut || !streamIn || !streamOut) return NullPointer(__LINE__);
    const tagBDAV_CLPI_STC_SEQUENCE* seq = stc(atc, s);
    const u32 streams = data_->cpi.number_of_EP_map_streams;
    // A map without streams has no window to give.
    if (!seq || streams == 0) return -6;
    // A refused search writes nothing, so these zeros remain the answer when the sequence starts
    // before the first entry of every stream.
    u32 in = 0, inStream = 0;
    for (u32 k = streams; k-- > 0;)
        if (SearchEPCoarseforSPN(k, 0, 0xFFFFFFFFu, seq->SPN_STC_start, &in) == 0) {
            inStream = k;
            break;
        }
    *coarseIn = in;
    *streamIn = inStream;
    unsigned int startSpn = 0, endSpn = 0;
    (void)GetSPNofSTC(atc, s, &startSpn, &endSpn);
    const tagBDAV_CLPI_SEQUENCE_INFO& info = data_->sequence_info;
    const bool last =
        atc + 1u == info.number_of_ATC_sequences && s + 1u == info.ATC_sequences[atc].number_of_STC_sequences;
    if (last) {
        const Stream* at = stream(inStream);
        *coarseOut = at ? at->number_of_coarse_entries - 1u : 0;
        *streamOut = streams - 1;
        return 0;
    }
    // The search for the end starts at the coarse index found for the start, so a stream with
    // fewer coarse entries than that is passed over.
    for (u32 k = streams; k-- > 0;)
        if (SearchEPCoarseforSPN(k, in, 0xFFFFFFFFu, endSpn, coarseOut) == 0) {
            *streamOut = k;
            return 0;
        }
    *streamOut = 0;
    return SearchEPCoarseforSPN(in, 0xFFFFFFFFu, endSpn, coarseOut);
}

int BDAV_ClpInfo::SearchEPforPTS(unsigned int time, int isOut, int& atEnd, unsigned int& k,
                                 unsigned int& coarse, unsigned int& fine, unsigned int& spn) {
    if (const int rc = epMapped(); rc != 0) return rc;
    // The lookup ignores the low 8 bits, so 0x12345 is searched as 0x12300. The test for an exact
    // hit below still uses the full time.
    const unsigned int t = time & ~0xFFu;
    unsigned int at = 0;
    (void)GetEPMapIndexforPTS(t, at);
    const Stream* s = stream(at);
    if (!s) return -6;
    const u32 count = s->number_of_coarse_entries;
    // The window's coarse bounds hold only for the streams they were found in; in another stream
    // the search covers its whole table.
    const u32 low = at == streamIn_ ? coarseStart_ : 0;
    const u32 limit = at == streamOut_ ? std::min<u32>(coarseEnd_, count) : count;
    const u32 high = at == streamOut_ ? coarseEnd_ : count - 1u;
    unsigned int c = 0, f = 0;
    if (const int rc = SearchEPCoarseforPTS(at, low, high, t, &c); rc != 0) {
        bdavclpiError(__LINE__, "Failed to search coarse for PTS\n");
        return rc;
    }
    if (const int rc = SearchEPFineforPTS(at, c, t, &f); rc != 0) {
        bdavclpiError(__LINE__, "Failed to search fine for PTS\n");
        return rc;
    }
    atEnd = 0;
    // An in point stays on the entry at or before the time, while an out point moves to the next
    // entry so that the range reaches the time. With entries at 0x1000 and 0x2000, time 0x1800
    // gives the first for in and the second for out. If the next entry starts beyond spnEnd_ or
    // the window has none, atEnd is set and the position stays.
    if (time != Time(*s, c, f) && isOut) {
        if (f + 1 <= LastFine(*s, c)) {
            if (Spn(*s, c, f + 1) > spnEnd_)
                atEnd = 1;
            else
                ++f;
        } else if (c + 1 < limit) {
            if (Spn(*s, c + 1) > spnEnd_) {
                atEnd = 1;
            } else {
                ++c;
                // The next entry after the end of a run is the first fine entry of the following
                // coarse entry.
                f = Ref(*s, c);
            }
        } else {
            atEnd = 1;
        }
    }
    k = at;
    coarse = c;
    fine = f;
    spn = Spn(*s, c, f);
    return 0;
}

int BDAV_ClpInfo::SearchEPforSPN(unsigned int spn, long& coarse, long& fine, long& k) {
    if (const int rc = epMapped(); rc != 0) return rc;
    // If no stream accepts the packet, the fine search runs on stream 0 and coarse entry 0 and
    // yields its first entry, or -6 when that stream is empty.
    u32 at = 0;
    unsigned int c = 0;
    for (u32 i = data_->cpi.number_of_EP_map_streams; i-- > 0;)
        if (SearchEPCoarseforSPN(i, 0, 0xFFFFFFFFu, spn, &c) == 0) {
            at = i;
            break;
        }
    k = at;
    unsigned int f = 0;
    if (const int rc = SearchEPFineforSPN(at, c, spn, &f); rc != 0) {
        bdavclpiError(__LINE__, "Failed to search coarse for SPN\n");
        return rc;
    }
    coarse = c;
    fine = f;
    return 0;
}

// The window members are filled step by step, so after a non-zero return they may hold bounds from
// only some of the steps.
int BDAV_ClpInfo::SetInOut(unsigned char stcId, unsigned int inTime, unsigned int outTime) {
    if (const int rc = bound(); rc != 0) return rc;
    unsigned char atc = 0;
    if (const int rc = GetATCid(stcId, inTime, outTime, atc); rc != 0) {
        bdavclpiError(__LINE__, "Failed to get ATC ID\n");
        return rc;
    }
    const unsigned char s =
        static_cast<unsigned char>(stcId - data_->sequence_info.ATC_sequences[atc].offset_STC_id);
    const tagBDAV_CLPI_STC_SEQUENCE& seq = data_->sequence_info.ATC_sequences[atc].STC_sequences[s];
    // Without an EP map there are no entry points to search, so the packet range is that of the
    // whole STC sequence.
    if (data_->cpi.CPI_type != kBdavCpiEpMap) return GetSPNofSTC(atc, s, &spnStart_, &spnEnd_);

    if (const int rc = GetCoarseofSTC(atc, s, &coarseStart_, &coarseEnd_, &streamIn_, &streamOut_); rc != 0)
        return rc;
    unsigned int stcEnd = 0;
    if (const int rc = GetSPNofSTC(atc, s, &spnStart_, &stcEnd); rc != 0) return rc;
    // Must be set before the searches, because the out search compares the next entry's packet
    // with it.
    spnEnd_ = stcEnd;
    int atEnd = 0;
    unsigned int k = 0, c = 0, f = 0, spn = 0;
    if (const int rc = SearchEPforPTS(inTime, 0, atEnd, k, c, f, spn); rc != 0) {
        bdavclpiError(__LINE__, "Failed to get ATC ID\n");
        return rc;
    }
    streamIn_ = k;
    coarseStart_ = c;
    fineStart_ = f;
    spnStart_ = spn;
    // Packets ahead of the first entry point are kept when play begins at the very start of the
    // sequence: with the first entry at packet 40 and the sequence at 0, the range starts at 0.
    if (inTime == seq.presentation_start_time && coarseStart_ == 0 && fineStart_ == 0)
        spnStart_ = std::min(spnStart_, seq.SPN_STC_start);
    // Runs after the in point is stored, so within the same stream it cannot land on an earlier
    // coarse entry.
    if (const int rc = SearchEPforPTS(outTime, 1, atEnd, k, c, f, spn); rc != 0) {
        bdavclpiError(__LINE__, "Failed to get ATC ID\n");
        return rc;
    }
    streamOut_ = k;
    coarseEnd_ = c;
    fineEnd_ = f;
    // With no usable entry after the out time, the range runs to the end of the STC sequence.
    spnEnd_ = atEnd ? stcEnd : spn;
    return coarseStart_ > kCoarseWindowMax || coarseEnd_ > kCoarseWindowMax ? -6 : 0;
}
