#include "bdmv/clpinfodb/clpi_internal.h"

namespace {

constexpr std::size_t kAtcHeadBytes = 6;
constexpr std::size_t kStcBytes = 14;

}  // namespace

DbResult clpinfoLoadSequenceInfo(std::span<const u8> file, const ClpiStarts& at, ClpiEntry& entry) {
    constexpr const char* kWho = "clpinfoLoadSequenceInfo";
    ByteReader in(file);
    if (!in.seek(at.SequenceInfo_start)) {
        bdmvLogSeekFailed(bdmvSourcePath(__FILE__), __LINE__);
        return DbResult::Io;
    }
    in.skip(5);  // length and a reserved byte
    const u8 atcCount = in.be8();
    if (!in.ok() || in.left() / kAtcHeadBytes < atcCount) {
        bdmvLogReadFailed(kWho, __LINE__);
        return DbResult::Io;
    }
    tagSEQUENCEINFO_db fresh{};
    bool exhausted = false;
    fresh.ATC_sequences = clpinfoGetRecords<ClpiAtcSequence>(atcCount, exhausted);
    if (exhausted) {
        bdmvLogAllocFailed(kWho, __LINE__);
        return DbResult::Arena;
    }
    for (ClpiAtcSequence& atc : std::span(fresh.ATC_sequences, atcCount)) {
        atc.SPN_ATC_start = in.be32();
        const u8 stcCount = in.be8();
        const u8 offset = in.be8();
        if (!in.ok() || in.left() / kStcBytes < stcCount) {
            bdmvLogReadFailed(kWho, __LINE__);
            return DbResult::Io;
        }
        // The array is indexed by STC id, so it starts at id 0; the ids below
        // the offset keep zero records.
        const std::size_t slots = stcCount == 0 ? 0 : std::size_t{offset} + stcCount;
        atc.STC_sequences = clpinfoGetRecords<ClpiStcSequence>(slots, exhausted);
        if (exhausted) {
            bdmvLogAllocFailed(kWho, __LINE__);
            return DbResult::Arena;
        }
        for (std::size_t id = offset; id < slots; ++id) {
            ClpiStcSequence& stc = atc.STC_sequences[id];
            stc.PCR_PID = in.be16();
            stc.SPN_STC_start = in.be32();
            stc.presentation_start_time = in.be32();
            stc.presentation_end_time = in.be32();
        }
        atc.number_of_STC_sequences = stcCount;
        atc.offset_STC_id = offset;
    }
    fresh.number_of_ATC_sequences = atcCount;
    entry.sequence_info = fresh;
    return DbResult::Ok;
}
