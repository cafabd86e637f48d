// A clip's program sequences: its streams arrays and where the program of
// the clip changes.
#include <algorithm>
#include <optional>

#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "core/bdav/playback/bdav_clip.h"
#include "util/log.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_clip_programs";

// 1.001 s: what a failed search of the next program's start answers beyond
// the time asked.
constexpr unsigned int kNextProgramFallback = 45045;
constexpr u8 kVideoCodingTypes[] = {0x01, 0x02, 0x1B};
constexpr u16 kNoPid = 0xFFFF;
// The clip number of an accessor bound to none.
constexpr unsigned int kNoClip = 0xFFFFFFFF;

const tagBDAV_CLPI_STREAM* VideoStreamOf(const tagBDAV_CLPI_PROGRAM_SEQUENCE& s) {
    for (u8 i = 0; i < s.number_of_streams; ++i) {
        const tagBDAV_CLPI_STREAM& stream = s.streams[i];
        if (stream.stream_PID == kNoPid) continue;
        for (u8 type : kVideoCodingTypes)
            if (stream.stream_coding_type == type) return &stream;
    }
    return nullptr;
}

// The first entry point of an EP-map stream, when it has one.
struct EntryPoint {
    u32 time;
    u32 spn;
};
std::optional<EntryPoint> FirstEntryPoint(const tagBDAV_CLPI_EP_MAP_STREAM& k) {
    if (k.number_of_coarse_entries == 0 || !k.coarse || !k.fine) return std::nullopt;
    const tagBDAV_CLPI_EP_COARSE& coarse = k.coarse[0];
    const u32 fine = ClpiWordsFirstFine(coarse.word0);
    if (fine >= k.number_of_fine_entries) return std::nullopt;
    return EntryPoint{ClpiWordsTime(coarse.word0, k.fine[fine].word), ClpiWordsSpn(coarse.word1, k.fine[fine].word)};
}

// Asked before any other call, which would log an unbound accessor.
bool Bound(BDAV_ClpInfo& info) {
    unsigned int clip = 0;
    (void)info.GetClipNum(clip);
    return clip != kNoClip;
}

// The STC sequences an item's window may run through: its own and those
// after it in its ATC sequence (ids first to last, the ATC sequence's first
// being offset). None when the clip information does not place the id.
struct STCRun {
    u8 atc;
    u8 first;
    u8 last;
    u8 offset;
};

std::optional<STCRun> RunFrom(BDAV_ClpInfo& info, u8 stcId) {
    tagBDAV_CLPI_SEQUENCE_INFO* sequences = nullptr;
    if (!Bound(info) || info.GetSequenceInfo(&sequences) != 0 || sequences == nullptr) return std::nullopt;
    for (u8 a = 0; a < sequences->number_of_ATC_sequences; ++a) {
        const tagBDAV_CLPI_ATC_SEQUENCE& atc = sequences->ATC_sequences[a];
        const unsigned int offset = atc.offset_STC_id;
        if (stcId < offset || stcId - offset >= atc.number_of_STC_sequences) continue;
        // STC ids are 8 bits: a disc's offset and count may name more.
        const unsigned int last = std::min(offset + atc.number_of_STC_sequences - 1u, 0xFFu);
        return STCRun{a, stcId, static_cast<u8>(last), static_cast<u8>(offset)};
    }
    return std::nullopt;
}

// The first STC sequence of the run whose presentation holds [in, out] as
// the accessor's window asks it (in before its end, out not before its
// start); the item's own when none does.
u8 FirstHolding(BDAV_ClpInfo& info, u8 stcId, unsigned int in, unsigned int out) {
    const std::optional<STCRun> run = RunFrom(info, stcId);
    if (!run) return stcId;
    u8 atc = 0;
    for (unsigned int s = run->first; s <= run->last; ++s)
        if (info.GetATCid(static_cast<u8>(s), in, out, atc) == 0) return static_cast<u8>(s);
    return stcId;
}

// The last STC sequence of the run that [in, out] reaches.
u8 LastReached(BDAV_ClpInfo& info, u8 stcId, unsigned int in, unsigned int out) {
    const std::optional<STCRun> run = RunFrom(info, stcId);
    if (!run) return stcId;
    u8 atc = 0;
    for (unsigned int s = run->last; s > run->first; --s)
        if (info.GetATCid(static_cast<u8>(s), in, out, atc) == 0) return static_cast<u8>(s);
    return stcId;
}

// The STC sequence of the run whose packets hold the packet number.
u8 HoldingPacket(BDAV_ClpInfo& info, u8 stcId, unsigned int spn) {
    const std::optional<STCRun> run = RunFrom(info, stcId);
    if (!run) return stcId;
    for (unsigned int s = run->last; s > run->first; --s) {
        unsigned int start = 0, end = 0;
        if (info.GetSPNofSTC(run->atc, static_cast<u8>(s - run->offset), &start, &end) == 0 && start <= spn)
            return static_cast<u8>(s);
    }
    return stcId;
}

}  // namespace

bool BDAVClip::SetWindowAt(unsigned int point, BDAV_ClpInfo& window) {
    window = clipInfo_;
    return window.SetInOut(FirstHolding(clipInfo_, GetSTCid(), point, point), point, point) == 0;
}

int BDAVClip::WindowAt(unsigned int point, BDAV_ClpInfo& window) {
    if (!SetWindowAt(point, window)) {
        MediaLog(kSource, __LINE__, "Failed to set in/out time");
        return -6;
    }
    return 0;
}

// Forward: the STC sequence of the packets at the start's entry point, which
// EP-map times place up to 255 ticks before the presentation start of the
// STC sequence they open. Backward: the last STC sequence the range reaches,
// where the reading begins.
unsigned char BDAVClip::STCidOfRequest() {
    const unsigned char own = GetSTCid();
    if (!Bound(clipInfo_)) return own;
    if (reverse != 0) return LastReached(clipInfo_, own, start, end);
    BDAV_ClpInfo window;
    if (!SetWindowAt(start, window)) return own;
    return HoldingPacket(clipInfo_, own, window.GetSPNStart());
}

int BDAVClip::LoadPrograms() {
    streams_.clear();
    if (clipInfo_.Load(directory_, GetClipNumber()) != 0) {
        MediaLog(kSource, __LINE__, "Failed to load clip info interface");
        return -6;
    }
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    tagBDAV_CLPI_PROGRAM_INFO* programs = nullptr;
    if (clipInfo_.GetClipInfo(&info) != 0 || clipInfo_.GetProgramInfo(&programs) != 0) {
        MediaLog(kSource, __LINE__, "Failed to get program info");
        return -6;
    }
    if (clipInfo_.SetInOut(GetSTCid(), GetBegin(), GetEnd()) != 0) {
        MediaLog(kSource, __LINE__, "Failed to set in/out time");
        return -6;
    }
    const u32 windowStart = clipInfo_.GetSPNStart();
    u32 windowEnd = clipInfo_.GetSPNEnd();
    // An item that runs on into later STC sequences has their programs too.
    if (const u8 last = LastReached(clipInfo_, GetSTCid(), GetBegin(), GetEnd()); last != GetSTCid()) {
        BDAV_ClpInfo later = clipInfo_;
        if (later.SetInOut(last, GetBegin(), GetEnd()) == 0) windowEnd = std::max(windowEnd, later.GetSPNEnd());
    }
    const u8 count = programs->number_of_program_sequences;
    for (u8 i = 0; i < count; ++i) {
        tagBDAV_CLPI_PROGRAM_SEQUENCE* sequence = &programs->program_sequences[i];
        const u32 first = sequence->SPN_program_sequence_start;
        const u32 last = i + 1 < count ? programs->program_sequences[i + 1].SPN_program_sequence_start - 1
                                       : info->number_of_source_packets;
        if (!(first < windowEnd && windowStart < last)) continue;
        BDAVStreamsArray* array = CreateStreamArray(sequence);
        if (!array) {
            MediaLog(kSource, __LINE__, "Failed to create stream array objectx");
            continue;
        }
        (void)array->LoadStreams();
        streams_.emplace_back(array);
    }
    return 0;
}

BDAVStreamsArray* BDAVClip::GetStreams(unsigned int point) {
    BDAVStreamsArray* first = streams_.empty() ? nullptr : streams_.front().get();
    BDAV_ClpInfo window;
    if (WindowAt(point, window) != 0) return first;
    const unsigned int spn = window.GetSPNStart();
    for (auto a = streams_.rbegin(); a != streams_.rend(); ++a)
        if ((*a)->GetSPNStart() <= spn) return a->get();
    MediaLog(kSource, __LINE__, "WARNING: Failed to find streams, trying first in list");
    return first;
}

int BDAVClip::IsLastProgramSequence(unsigned int mediaTime) {
    BDAV_ClpInfo window;
    if (WindowAt(MediaTimeToClipPoint(mediaTime), window) != 0) return 1;
    const unsigned int spn = window.GetSPNStart();
    tagBDAV_CLPI_PROGRAM_INFO* programs = nullptr;
    if (window.GetProgramInfo(&programs) != 0) {
        MediaLog(kSource, __LINE__, "Failed to get program info");
        return 1;
    }
    const u8 count = programs->number_of_program_sequences;
    if (count == 0) return 1;
    if (spn < programs->program_sequences[count - 1].SPN_program_sequence_start) return mediaTime == 0 ? 1 : 0;
    return 1;
}

unsigned int BDAVClip::GetStartTimeOfNextProgramSequence(unsigned int mediaTime) {
    const unsigned int fallback = mediaTime + kNextProgramFallback;
    BDAV_ClpInfo window;
    if (WindowAt(MediaTimeToClipPoint(mediaTime), window) != 0) return fallback;
    const unsigned int spn = window.GetSPNStart();
    tagBDAV_CLPI_PROGRAM_INFO* programs = nullptr;
    if (window.GetProgramInfo(&programs) != 0) {
        MediaLog(kSource, __LINE__, "Failed to get program info");
        return fallback;
    }
    for (u8 i = 0; i < programs->number_of_program_sequences; ++i) {
        const tagBDAV_CLPI_PROGRAM_SEQUENCE& sequence = programs->program_sequences[i];
        if (sequence.SPN_program_sequence_start <= spn) continue;
        tagBDAV_CLPI_CPI* cpi = nullptr;
        (void)window.GetCPI(&cpi);
        const tagBDAV_CLPI_STREAM* video = VideoStreamOf(sequence);
        if (!video) return fallback;
        if (!cpi || cpi->CPI_type != kBdavCpiEpMap) continue;
        for (u8 k = 0; k < cpi->number_of_EP_map_streams; ++k) {
            const tagBDAV_CLPI_EP_MAP_STREAM& stream = cpi->EP_map_streams[k];
            if (stream.stream_PID != video->stream_PID) continue;
            const std::optional<EntryPoint> entry = FirstEntryPoint(stream);
            if (entry && entry->spn >= spn) return ClipPointToMediaTime(entry->time);
        }
    }
    AppLog("%s: Failed for time=%u.\n", "GetStartTimeOfNextProgramSequence", mediaTime);
    return fallback;
}
