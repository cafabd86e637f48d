// The recorded-disc clip-information database: the CLIPINF/nnnnn.clpi files
// of a BDAV directory loaded into one buffer behind `hClpiDB`, and
// `BDAV_ClpInfo`, the accessor that binds to one loaded clip and answers the
// EP-map searches.
//
// Results: 0 success, -2 bad argument, -3 no memory, -4 a file cannot be
// opened, sought or read, -5 wrong state, -6 invalid content or not found.
#pragma once

#include <optional>
#include <span>

#include "core/bdav/database/bdav_makers_private_data.h"
#include "util/types.h"

// ---- records --------------------------------------------------------------

inline constexpr u8 kBdavAppTypeBridge = 2;

struct tagBDAV_CLPI_CLIP_INFO {
    u8 Clip_stream_type;
    u8 application_type;
    u8 flags_bits_3_2 : 2;
    u8 flags_bit_1 : 1;
    u8 flags_bit_0 : 1;
    u32 stored_value_1;
    u32 stored_value_2;
    u32 number_of_source_packets;
    u8 stored_block[128];
    u8 TS_type_info_block[30];
    // A bridge clip only (application type 2).
    char previous_clip_name[5];
    u32 previous_clip_exit_SPN;
    char next_clip_name[5];
    u32 next_clip_entry_SPN;
};

// Times in 45 kHz ticks.
struct tagBDAV_CLPI_STC_SEQUENCE {
    u16 PCR_PID;
    u32 SPN_STC_start;
    u32 presentation_start_time;
    u32 presentation_end_time;
};

struct tagBDAV_CLPI_ATC_SEQUENCE {
    u32 SPN_ATC_start;
    u8 number_of_STC_sequences;
    u8 offset_STC_id;
    tagBDAV_CLPI_STC_SEQUENCE* STC_sequences;
};

struct tagBDAV_CLPI_SEQUENCE_INFO {
    u8 number_of_ATC_sequences;
    tagBDAV_CLPI_ATC_SEQUENCE* ATC_sequences;
};

// Video (coding types 1, 2, 27): attribute_1 is the attribute field; when its
// bit 0 is set attribute_2 holds the extension's first byte, high nibble in
// bits 0-3, low nibble in bits 4-7. Audio (3, 4, 15, 128, 129): attribute_1
// holds the first attribute byte that way.
struct tagBDAV_CLPI_STREAM {
    u16 stream_PID;
    u8 stream_coding_type;
    u16 attribute_1;
    u16 attribute_2;
};

struct tagBDAV_CLPI_STREAM_GROUP {
    u8 number_of_stream_indexes;
    u8* stream_indexes;  // room for as many as the program sequence has streams
};

struct tagBDAV_CLPI_PROGRAM_SEQUENCE {
    u32 SPN_program_sequence_start;
    u16 program_map_PID;
    u8 number_of_streams;
    u8 number_of_stream_groups;
    tagBDAV_CLPI_STREAM* streams;
    tagBDAV_CLPI_STREAM_GROUP* stream_groups;  // null with fewer than 2 groups
};

struct tagBDAV_CLPI_PROGRAM_INFO {
    u8 number_of_program_sequences;
    tagBDAV_CLPI_PROGRAM_SEQUENCE* program_sequences;
};

// The raw words (clpi_ep_words.h); the fine word is kept whole, its I-end
// code included.
struct tagBDAV_CLPI_EP_COARSE {
    u32 word0;
    u32 word1;
};
struct tagBDAV_CLPI_EP_FINE {
    u32 word;
};

struct tagBDAV_CLPI_EP_MAP_STREAM {
    u16 stream_PID;
    u8 EP_stream_type;
    u16 number_of_coarse_entries;
    u32 number_of_fine_entries;
    tagBDAV_CLPI_EP_FINE* fine;
    tagBDAV_CLPI_EP_COARSE* coarse;
};

inline constexpr u32 kBdavCpiEpMap = 1;
inline constexpr u32 kBdavCpiTuMap = 2;
inline constexpr u8 kBdavEpMapStreamsMax = 32;

struct tagBDAV_CLPI_CPI {
    u32 CPI_type;  // 1 EP map, 2 TU map, 0 never loaded
    // EP map.
    u8 number_of_EP_map_streams;
    tagBDAV_CLPI_EP_MAP_STREAM* EP_map_streams;
    // TU map: one place per ATC sequence in each table.
    u32 TU_map_head;
    u32* offset_arrival_times;
    u32* number_of_TU_entries;
    u32** TU_start_SPNs;
};

// Clip marks are not read; the record stays empty.
struct tagBDAV_CLPI_CLIP_MARK_TABLE {
    u16 number_of_clip_marks;
};

// The clip data of one entry, in order; `BDAV_ClpInfo` points at its start.
struct tagBDAV_CLPI_CLIP_DATA {
    tagBDAV_CLPI_CLIP_INFO clip_info;
    tagBDAV_CLPI_SEQUENCE_INFO sequence_info;
    tagBDAV_CLPI_PROGRAM_INFO program_info;
    tagBDAV_CLPI_CPI cpi;
    tagBDAV_CLPI_CLIP_MARK_TABLE clip_marks;
    tagBDAV_MAKERS_PRIVATE_DATA makers_private_data;
};

// ---- the database -----------------------------------------------------------

extern "C" {
[[nodiscard]] int BDAVClpiDBManagerCreate();
[[nodiscard]] int BDAVClpiDBManagerDelete();
[[nodiscard]] int BDAVClpiDBManagerReset();
// Clip numbers have five digits and directories run from 0 to 4.
[[nodiscard]] int BDAVClpiDBManagerLoadClip(unsigned char directory, unsigned int clip);
}

// The same load from bytes in memory: nullopt stands for a file that does
// not open. Used by the fuzz target and the tests.
[[nodiscard]] int BDAVClpiDBManagerLoadClipFromBytes(unsigned char directory, unsigned int clip,
                                                     std::optional<std::span<const u8>> primary,
                                                     std::optional<std::span<const u8>> copy);

// ---- the accessor -----------------------------------------------------------

// Points into the database and owns nothing; a reset of the database unbinds
// it in effect until the next Load.
class BDAV_ClpInfo {
public:
    BDAV_ClpInfo() = default;

    [[nodiscard]] int Load(unsigned char directory, unsigned int clip);
    int GetClipNum(unsigned int& clip);
    unsigned int GetSPNStart() const { return spnStart_; }
    unsigned int GetSPNEnd() const { return spnEnd_; }
    unsigned int GetEPCoarseStart() const { return coarseStart_; }
    unsigned int GetEPCoarseEnd() const { return coarseEnd_; }
    unsigned int GetEPFineStart() const { return fineStart_; }
    unsigned int GetEPFineEnd() const { return fineEnd_; }

    [[nodiscard]] int GetClipInfo(tagBDAV_CLPI_CLIP_INFO** out);
    [[nodiscard]] int GetSequenceInfo(tagBDAV_CLPI_SEQUENCE_INFO** out);
    [[nodiscard]] int GetProgramInfo(tagBDAV_CLPI_PROGRAM_INFO** out);
    [[nodiscard]] int GetCPI(tagBDAV_CLPI_CPI** out);
    [[nodiscard]] int GetClipMark(tagBDAV_CLPI_CLIP_MARK_TABLE** out);
    [[nodiscard]] int GetMakersPrivateData(tagBDAV_MAKERS_PRIVATE_DATA** out);

    [[nodiscard]] int GetATCid(unsigned char stcId, unsigned int inTime, unsigned int outTime,
                               unsigned char& atc);
    [[nodiscard]] int GetSPNofSTC(unsigned char atc, unsigned char stc, unsigned int* start,
                                  unsigned int* end);
    [[nodiscard]] int GetCoarseofSTC(unsigned char atc, unsigned char stc, unsigned int* coarseIn,
                                     unsigned int* coarseOut, unsigned int* streamIn,
                                     unsigned int* streamOut);
    [[nodiscard]] int GetEPMapIndexforSPN(unsigned int spn, unsigned int& stream);
    [[nodiscard]] int GetEPMapIndexforPTS(unsigned int time, unsigned int& stream);

    [[nodiscard]] int SearchEPCoarseforPTS(unsigned int stream, unsigned int low, unsigned int high,
                                           unsigned int time, unsigned int* coarse);
    [[nodiscard]] int SearchEPFineforPTS(unsigned int stream, unsigned int coarse, unsigned int time,
                                         unsigned int* fine);
    [[nodiscard]] int SearchEPCoarseforSPN(unsigned int stream, unsigned int low, unsigned int high,
                                           unsigned int spn, unsigned int* coarse);
    // Stream 0, without the first-entry test.
    [[nodiscard]] int SearchEPCoarseforSPN(unsigned int low, unsigned int high, unsigned int spn,
                                           unsigned int* coarse);
    [[nodiscard]] int SearchEPFineforSPN(unsigned int stream, unsigned int coarse, unsigned int spn,
                                         unsigned int* fine);

    [[nodiscard]] int SearchEPforPTS(unsigned int time, int isOut, int& atEnd, unsigned int& stream,
                                     unsigned int& coarse, unsigned int& fine, unsigned int& spn);
    [[nodiscard]] int SearchEPforSPN(unsigned int spn, long& coarse, long& fine, long& stream);
    [[nodiscard]] int SetInOut(unsigned char stcId, unsigned int inTime, unsigned int outTime);

private:
    // 0, or -5 (logged) when no clip is bound.
    int bound() const;
    // 0, or the failure of bound() or -6 (logged) without an EP map.
    int epMapped() const;
    // 0, or the failure of epMapped() or -2 (logged) for a null output.
    int searchable(const void* out) const;
    // The stream `k`, null when it lies outside the map or has no entries.
    const tagBDAV_CLPI_EP_MAP_STREAM* stream(unsigned int k) const;
    const tagBDAV_CLPI_STC_SEQUENCE* stc(unsigned char atc, unsigned char s) const;

    unsigned int clipNum_ = 0xFFFFFFFFu;
    unsigned int spnStart_ = 0;
    unsigned int spnEnd_ = 0;
    unsigned int coarseStart_ = 0;
    unsigned int coarseEnd_ = 0;
    unsigned int fineStart_ = 0;
    unsigned int fineEnd_ = 0;
    tagBDAV_CLPI_CLIP_DATA* data_ = nullptr;
    unsigned int streamIn_ = 0;
    unsigned int streamOut_ = 0;
};
