// The clip-information database: the parsed CLIPINF/nnnnn.clpi files of the
// clips of the playlist being played, held in one arena behind `hClpInfo`,
// and `ClpInfo`, the accessor that binds to one loaded clip and answers the
// EP-map searches (presentation time <-> source packet number).
//
// Results follow the BD-ROM database codes (bdmv_common.h): 0 success, -1 not
// created / table full / not bound, -2 null pointer, -3 I/O or a malformed
// file, -5 clip not loaded, -6 arena exhausted.
//
// Decisions recorded here:
// - The extent start point count is a u32 as this module stores it; the file
//   holds it in 16 bits.
// - EP maps are checked when they load: every coarse entry's first fine index
//   must lie in the fine table and grow from entry to entry, so every coarse
//   group is a non-empty run of fine entries; a map that breaks this fails the
//   CPI section like a damaged one.
// - Searches on an unbound object fail with -1 (they never answer success
//   with outputs left unset), and the coarse and fine indexes passed in are
//   checked against the tables.
#pragma once

#include <optional>
#include <span>

#include "bdmv/clpinfodb/clpi_ep_words.h"
#include "util/types.h"

// ---- records ------------------------------------------------------------

struct ClpiAtcDeltaEntry {
    u32 ATC_delta;
    char following_clip_file_name[5];
    char clip_codec_identifier[4];
};

struct tagCLIPINFO_db {
    u8 Clip_stream_type;
    u8 application_type;
    u32 is_ATC_delta;  // 0 or 1
    u32 TS_recording_rate;
    u32 number_of_source_packets;
    // The TS_type_info_block after its 16-bit length, as it stands.
    u8 validity_flags;
    char format_identifier[4];
    u8 network_information[9];
    u8 stream_format_name[16];
    u8 number_of_ATC_delta_entries;
    ClpiAtcDeltaEntry* ATC_delta_entries;
    u8 number_of_fonts;   // text-subtitle clips only
    u8* font_file_names;  // 5 characters a font, back to back
};

// Times in 45 kHz units as on disc.
struct ClpiStcSequence {
    u16 PCR_PID;
    u32 SPN_STC_start;
    u32 presentation_start_time;
    u32 presentation_end_time;
};

struct ClpiAtcSequence {
    u32 SPN_ATC_start;
    u8 number_of_STC_sequences;
    u8 offset_STC_id;
    // Indexed by STC id: offset_STC_id + number_of_STC_sequences elements, the
    // ones below offset_STC_id zero.
    ClpiStcSequence* STC_sequences;
};

struct tagSEQUENCEINFO_db {
    u8 number_of_ATC_sequences;
    ClpiAtcSequence* ATC_sequences;
};

// One record form for every kind of stream; which attributes mean something
// follows from stream_coding_type (video: format, rate, aspect, oc flag;
// audio: presentation type, sampling frequency, language; PG/IG: language;
// text subtitle: character code, language).
struct ClpiStreamCodingInfo {
    u8 length;  // as on disc
    u8 stream_coding_type;
    u8 video_format;  // also audio_presentation_type
    u8 frame_rate;    // also sampling_frequency
    u8 aspect_ratio;
    u32 oc_flag;  // bit 1 of the second attribute byte: 0 or 2
    u8 character_code;
    char language_code[3];
    u8 ISRC[12];
};

struct ClpiStream {
    u16 stream_PID;
    ClpiStreamCodingInfo coding_info;
};

struct ClpiProgramSequence {
    u32 SPN_program_sequence_start;
    u16 program_map_PID;
    u8 number_of_streams_in_ps;
    ClpiStream* streams;
};

struct tagPROGRAMINFO_db {
    u8 number_of_program_sequences;
    ClpiProgramSequence* program_sequences;
};

// word0: ref_to_EP_fine_id in bits 31-14, PTS_EP_coarse in bits 13-0;
// word1: SPN_EP_coarse.
struct tagCOARSEINFO {
    u32 word0;
    u32 word1;
};

// Bit 31 is_angle_change_point, 30-28 I_end_position_offset, 27-17
// PTS_EP_fine, 16-0 SPN_EP_fine.
struct tagFINEINFO {
    u32 word;
};

// What one entry point (coarse c, fine f) stands for: its time, its SPN,
// and its I-end code (clpi_ep_words.h).
inline u32 ClpiEntryTime(const tagCOARSEINFO& c, const tagFINEINFO& f) {
    return ClpiWordsTime(c.word0, f.word);
}
inline u32 ClpiEntrySpn(const tagCOARSEINFO& c, const tagFINEINFO& f) {
    return ClpiWordsSpn(c.word1, f.word);
}
inline u32 ClpiFirstFineOf(const tagCOARSEINFO& c) { return ClpiWordsFirstFine(c.word0); }
inline u32 ClpiIEndCode(const tagFINEINFO& f) { return ClpiWordsIEndCode(f.word); }

struct tagSTREAM_PID_ENTRY {
    u16 stream_PID;
    u8 EP_stream_type;
    u16 number_of_EP_coarse_entries;
    u32 number_of_EP_fine_entries;
    u32 EP_map_for_one_stream_PID_start_address;
    u32 EP_fine_table_start_address;
    tagCOARSEINFO* coarse;  // null when there are none
    tagFINEINFO* fine;      // null when there are none
};

struct tagEP_MAP {
    u8 number_of_stream_PID_entries;
    tagSTREAM_PID_ENTRY* stream_PID_entries;
};

struct tagEXTENT_START_POINT_db {
    u32 number_of_extent_start_points;
    u32* SPN_extent_start;
};

// ---- the database -------------------------------------------------------

#ifdef __cplusplus
extern "C" {
#endif

[[nodiscard]] int ClpInfoMgrCreate(void);
// Loads "%.5u.clpi" from `directory` with `backupDirectory` as its twin.
[[nodiscard]] int ClpInfoMgrLoad(u32 clipNumber, const char* directory, const char* backupDirectory);
[[nodiscard]] int ClpInfoMgrUnload(void);
[[nodiscard]] int ClpInfoMgrDelete(void);

#ifdef __cplusplus
}
#endif

// ClpInfoMgrLoad on files held in memory: nullopt stands for a file that does
// not open. Used by the fuzz target and the tests.
[[nodiscard]] int ClpInfoMgrLoadFromBytes(u32 clipNumber, std::optional<std::span<const u8>> main,
                                          std::optional<std::span<const u8>> backup);

struct ClpiEntry;

// ---- the accessor --------------------------------------------------------

// Bound to one loaded clip; used by one task at a time. The database must not
// be unloaded while an object is bound to one of its clips. A zero-filled
// object is unbound.
class ClpInfo {
public:
    [[nodiscard]] int ClpInfoLoad(unsigned int clipNumber, int alternate);
    int ClpInfoUnload();

    [[nodiscard]] int ClpInfoGet_ClipInfo(tagCLIPINFO_db** out);
    [[nodiscard]] int ClpInfoGet_SequenceInfo(tagSEQUENCEINFO_db** out);
    [[nodiscard]] int ClpInfoGet_ProgramInfo(tagPROGRAMINFO_db** out);
    [[nodiscard]] int ClpInfoGet_EPMap(tagEP_MAP** out);
    // entry null: the selected map.
    [[nodiscard]] int ClpInfoGet_EPMapCoarse(tagSTREAM_PID_ENTRY* entry, tagCOARSEINFO** table,
                                             unsigned int* count);
    [[nodiscard]] int ClpInfoGet_EPMapFine(tagSTREAM_PID_ENTRY* entry, tagFINEINFO** table,
                                           unsigned int* count);
    int ClpInfoIsEPMapped();
    [[nodiscard]] int ClpInfoGet_ExtentStartPointInfo(tagEXTENT_START_POINT_db** out);
    u8 ClpInfoGet_ubAppType();
    [[nodiscard]] int ClpInfoGet_FontInfo(u8* count, u8** names);
    [[nodiscard]] int ClpInfoGet_ClipSize(unsigned int* out);
    [[nodiscard]] int ClpInfoGet_ClipNum(unsigned int* out);

    u32 ClpInfoGet_spnFirst();
    u32 ClpInfoGet_spnLast();
    u32 ClpInfoGet_ciStart();
    u32 ClpInfoGet_ciEnd();
    u32 ClpInfoGet_fiStart();
    u32 ClpInfoGet_fiEnd();
    u32 ClpInfoGet_ptsFirst();
    u32 ClpInfoGet_ptsLast();

    // lo and hi are inclusive coarse indexes.
    [[nodiscard]] int ClpInfoSearch_CoarseForFine(unsigned int lo, unsigned int hi, unsigned int fine,
                                                  unsigned int* coarse, unsigned int* spn);
    [[nodiscard]] int ClpInfoSearch_CoarseForSPN(unsigned int lo, unsigned int hi, unsigned int spn,
                                                 unsigned int* coarse);
    [[nodiscard]] int ClpInfoSearch_CoarseForPTS(unsigned int lo, unsigned int hi, unsigned int pts,
                                                 unsigned int* coarse);
    [[nodiscard]] int ClpInfoSearch_FineForSPN(unsigned int coarse, unsigned int spn, unsigned int* fine);
    [[nodiscard]] int ClpInfoSearch_FineForPTS(unsigned int coarse, unsigned int pts, unsigned int* fine);
    // 0 found, -1 none.
    [[nodiscard]] int ClpInfoSearch_FineForAngle(int direction, unsigned int low, unsigned int high,
                                                 unsigned int* fine);
    [[nodiscard]] int ClpInfoSearch_CoarseAndFineForSPN(unsigned int spn, unsigned int* coarse,
                                                        unsigned int* fine);
    // 0 found, 1 not found or failed. mode 0: at or before pts; else at or after.
    [[nodiscard]] int ClpInfoGet_SPNFromPTS(unsigned int pts, unsigned int* coarse, unsigned int* fine,
                                            unsigned int* spn, int mode);
    [[nodiscard]] int ClpInfoSet_InOut(u8 stcId, unsigned int in, unsigned int out);
    // mode 0: end of the I-picture at the entry point; else the next angle
    // change point (direction 0 forward, 1 backward). 0 found, -1 none.
    [[nodiscard]] int ClpInfoSearch_ChangePoint(int mode, int direction, unsigned int spn,
                                                unsigned int* outSpn, unsigned int* outPts,
                                                unsigned int* coarse, unsigned int* fine);
    [[nodiscard]] int clpinfoSPNfromSTCid(u8 stcId, unsigned int* start, unsigned int* end);
    // 0; 1 when the coarse table cannot be had; -1 on the other failures.
    [[nodiscard]] int clpinfoIndexesFromSTCid(u8 stcId, unsigned int* first, unsigned int* last);

private:
    ClpiEntry* bound(const char* method);
    const ClpiStcSequence* stc(const char* method, u8 stcId, u32* endSpn);

    ClpiEntry* entry_ = nullptr;
    u32 clipNumber_ = 0;
    tagSTREAM_PID_ENTRY* map_ = nullptr;
    u32 spnFirst_ = 0, spnLast_ = 0;
    u32 ciStart_ = 0, ciEnd_ = 0;
    u32 fiStart_ = 0, fiEnd_ = 0;
};
