// The playlist database: one movie playlist (PLAYLIST/nnnnn.mpls) at a time,
// with its AppInfoPlayList, PlayItems and their STN tables, SubPaths, marks and
// extension data (picture-in-picture metadata, the stereoscopic STN table,
// extension SubPaths, the active video window).
//
// Getters hand out pointers into the database's tables. They take the
// database's lock only while they look the record up; a load frees the tables
// it replaces. A caller on any thread but the one that loads holds the reading
// guard (MPLSReadBegin/MPLSReadEnd, or MplsReading) around the look-up and
// every use of the pointers it got, and keeps none of them past it. The guard
// is recursive per thread. Never wait for another lock or task while holding
// it: the loading task takes it inside MPLSLoad.
//
// A load is built aside and only replaces the held playlist once every step
// has succeeded: a failed load leaves the previous playlist, its number and
// its extension data exactly as they were.
//
// Results: 0; -1 database not created or already created, allocation of the
// handle failed, neither file opens, or an index beyond the loaded count; -2 a
// null output pointer; -3 I/O failure or data missing from the file; -4 a wrong
// type indicator, a version below the rule or a field value outside what the
// tables hold; -5 a playlist table that cannot be allocated.
//
// A stream entry and its attributes are two records here (an STN entry holds
// one of each), and a secondary audio entry has room for 32 references:
// playback control reads them in this layout.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
#include <span>
#endif

#define MPLS_MAX_MARKS 999
#define MPLS_MAX_ANGLES 9
#define MPLS_MAX_STREAM_REFS 32
#define MPLS_NO_PLAYLIST 0xFFFFFFFFu

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    u8 PlayList_playback_type;  // 1 sequential, 2 random, 3 shuffle
    u16 playback_count;
    u64 UO_mask_table;  // the file's first bit is bit 63
    u8 PlayList_random_access_flag;
    u8 audio_mix_app_flag;
    u8 lossless_may_bypass_mixer_flag;
    u8 right_eye_base_view_flag;  // bit 4 of the flag byte
} tagAPPINFOPLAYLIST_db;

typedef struct {
    u8 stream_type;  // 1 PlayItem's clip, 2 a SubPath's clip, 3 SubPath muxed with the main clip
    u8 ref_to_SubPath_id;
    u8 ref_to_subClip_entry_id;
    u16 stream_PID;
} tagSTREAM_ENTRY_db;

// Six bytes: the coding type, then up to five attribute bytes whose meaning
// follows the coding type.
typedef struct {
    u8 stream_coding_type;
    union {
        struct {
            u8 video_format;
            u8 frame_rate;
            u8 video_flags;  // high nibble of the byte after format and rate
        } video;
        struct {
            u8 audio_presentation_type;
            u8 sampling_frequency;
            char language_code[3];
        } audio;
        struct {
            char language_code[3];
        } graphics;  // PG (0x90) and IG (0x91)
        struct {
            u8 character_code;
            char language_code[3];
        } text;  // text subtitle (0x92)
        u8 bytes[5];
    } attr;
} tagSTREAM_ATTRIBUTES_db;

typedef struct {
    tagSTREAM_ENTRY_db stream_entry;
    tagSTREAM_ATTRIBUTES_db stream_attributes;
} tagSTN_ENTRY_db;

typedef struct {
    tagSTREAM_ENTRY_db stream_entry;
    tagSTREAM_ATTRIBUTES_db stream_attributes;
    u8 number_of_primary_audio_ref_entries;
    u8 primary_audio_stream_id_ref[MPLS_MAX_STREAM_REFS];
} tagSEC_AUDIO_ENTRY_db;

typedef struct {
    tagSTREAM_ENTRY_db stream_entry;
    tagSTREAM_ATTRIBUTES_db stream_attributes;
    u8 number_of_secondary_audio_ref_entries;
    u8 secondary_audio_stream_id_ref[MPLS_MAX_STREAM_REFS];
    u8 number_of_PiP_PG_textST_ref_entries;
    u8 PiP_PG_textST_stream_id_ref[MPLS_MAX_STREAM_REFS];
} tagSEC_VIDEO_ENTRY_db;

typedef struct {
    u8 number_of_primary_video_stream_entries;
    u8 number_of_primary_audio_stream_entries;
    u8 number_of_PG_textST_stream_entries;
    u8 number_of_IG_stream_entries;
    u8 number_of_secondary_audio_stream_entries;
    u8 number_of_secondary_video_stream_entries;
    u8 number_of_PiP_PG_textST_stream_entries;
    tagSTN_ENTRY_db* primary_video;
    tagSTN_ENTRY_db* primary_audio;
    tagSTN_ENTRY_db* PG_textST;  // the PiP PG/textST entries follow the PG/textST entries
    tagSTN_ENTRY_db* IG;
    tagSEC_AUDIO_ENTRY_db* secondary_audio;
    tagSEC_VIDEO_ENTRY_db* secondary_video;
} tagSTN_TABLE_db;

typedef struct {
    char Clip_Information_file_name[5];
    u8 ref_to_STC_id;
} tagANGLE_ENTRY_db;

typedef struct {
    char Clip_Information_file_name[5];
    u8 is_multi_angle;
    u8 connection_condition;
    u8 ref_to_STC_id;
    u32 IN_time;   // 45 kHz
    u32 OUT_time;  // 45 kHz
    u64 UO_mask_table;
    u8 PlayItem_random_access_flag;
    u8 still_mode;
    u16 still_time;
    u8 number_of_angles;
    u8 is_different_audios;
    u8 is_seamless_angle_change;
    tagANGLE_ENTRY_db angle[MPLS_MAX_ANGLES - 1];  // angles 1 to number_of_angles - 1
    tagSTN_TABLE_db STN_table;
} tagPLAYITEM_db;

typedef struct {
    char Clip_Information_file_name[5];
    u8 ref_to_STC_id;
} tagCLIP_ENTRY_db;

typedef struct {
    char Clip_Information_file_name[5];
    u8 connection_condition;
    u8 is_multi_Clip_entries;
    u8 ref_to_STC_id;
    u32 SubPlayItem_IN_time;
    u32 SubPlayItem_OUT_time;
    u16 sync_PlayItem_id;
    u32 sync_start_PTS_of_PlayItem;
    u8 number_of_Clip_entries;
    tagCLIP_ENTRY_db* clip_entry;  // entries 1 to number_of_Clip_entries - 1
} tagSUBPLAYITEM_db;

typedef struct {
    u8 SubPath_type;
    u8 is_repeat_SubPath;
    u8 number_of_SubPlayItems;
    tagSUBPLAYITEM_db* SubPlayItem;
} tagSUBPATH_db;

typedef struct {
    u8 mark_type;
    u16 ref_to_PlayItem_id;
    u32 mark_time_stamp;
    u16 entry_ES_PID;
    u32 duration;
} tagPLAYLISTMARK_ENTRY_db;

typedef struct {
    u16 number_of_PlayList_marks;
    tagPLAYLISTMARK_ENTRY_db mark[MPLS_MAX_MARKS];
} tagPLAYLISTMARK_db;

// ---- extension data ----

typedef struct {
    u16 ref_to_PlayItem_id;
    u8 ref_to_secondary_video_stream_id;
    u8 pip_timeline_type;
    u32 is_luma_key;
    u32 trick_playing_flag;
    u8 upper_limit_luma_key;
    u32 metadata_block_data_start_address;
} tagPIP_METADATA_HEADER_db;

typedef struct {
    u32 pip_metadata_time_stamp;
    u16 pip_horizontal_position;  // 12 bits
    u16 pip_vertical_position;    // 12 bits
    u8 pip_scale;
} tagPIP_METADATA_ENTRY_db;

typedef struct {
    u16 number_of_pip_metadata_entries;
    tagPIP_METADATA_ENTRY_db* entry;
} tagPIP_METADATA_BLOCK_db;

typedef struct {
    u16 number_of_metadata_block_entries;
    tagPIP_METADATA_HEADER_db* header;
    tagPIP_METADATA_BLOCK_db* block;
} tagPIP_METADATA_db;

typedef struct {
    tagSTREAM_ENTRY_db stream_entry;
    tagSTREAM_ATTRIBUTES_db stream_attributes;
    u8 number_of_offset_sequences;  // 6 bits
} tagSS_VIDEO_ENTRY_db;

typedef struct {
    tagSTREAM_ENTRY_db left;
    tagSTREAM_ENTRY_db right;
    u8 SS_offset_sequence_id_ref;
} tagSS_STREAM_PAIR_db;

typedef struct {
    tagSTREAM_ENTRY_db stream_entry;
    u8 offset_sequence_id_ref;
} tagSS_AS_STREAM_db;

typedef struct {
    u8 PG_textST_offset_sequence_id_ref;
    u8 flag;  // bit 3 of the entry's second byte
    u8 is_SS_PG;
    u8 is_top_AS_PG;
    u8 is_bottom_AS_PG;
    tagSS_STREAM_PAIR_db* SS_PG;       // only with is_SS_PG
    tagSS_AS_STREAM_db* top_AS_PG;     // only with is_top_AS_PG
    tagSS_AS_STREAM_db* bottom_AS_PG;  // only with is_bottom_AS_PG
} tagSS_PG_ENTRY_db;

typedef struct {
    u8 IG_offset_sequence_id_ref;
    u8 IG_Plane_offset_direction_during_BB_video;  // 1 bit
    u8 IG_Plane_offset_value_during_BB_video;      // 7 bits
    u8 is_SS_IG;
    tagSS_STREAM_PAIR_db* SS_IG;  // only with is_SS_IG
} tagSS_IG_ENTRY_db;

typedef struct {
    u16 number_of_primary_video_stream_entries;
    u8 number_of_PG_textST_stream_entries;
    u8 number_of_IG_stream_entries;
    u8 Fixed_offset_during_PopUp_flag;
    tagSS_VIDEO_ENTRY_db* dependent_view_video;
    tagSS_PG_ENTRY_db* PG_textST;
    tagSS_IG_ENTRY_db* IG;
} tagSTN_TABLE_SS_ENTRY_db;

typedef struct {
    u16 number_of_entries;  // the number of PlayItems
    tagSTN_TABLE_SS_ENTRY_db* entry;
} tagSTN_TABLE_SS_db;

typedef struct {
    u8 bytes[4];
} tagACTIVE_VIDEO_WINDOW_db;

// ---- interface ----

[[nodiscard]] int MPLSCreate(void);
[[nodiscard]] int MPLSDelete(void);
// Loads "%.5lu.mpls" from `directory`, with the twin in `backupDirectory` (each
// at most 53 characters).
[[nodiscard]] int MPLSLoad(unsigned long playlist, const char* directory, const char* backupDirectory);

[[nodiscard]] int MPLSGetAppInfo(tagAPPINFOPLAYLIST_db** out);
[[nodiscard]] int MPLSGetNumberOfPlayItems(u16* out);
[[nodiscard]] int MPLSGetPlayItem(u16 n, tagPLAYITEM_db** out);
// The PlayList's SubPaths followed by the extension SubPaths.
[[nodiscard]] int MPLSGetNumberOfSubPaths(u16* out);
[[nodiscard]] int MPLSGetSubPath(u8 n, tagSUBPATH_db** out);
[[nodiscard]] int MPLSGetPlayMark(tagPLAYLISTMARK_db** out);
// The decimal version: 100 for "0100".
[[nodiscard]] int MPLSGetVersion(u32* out);
[[nodiscard]] int MPLSGetLoadedPlaylistNumber(u32* out);
// The PlayItem count of a playlist file on the disc, without loading it.
[[nodiscard]] int MPLSGetNumberOfPlayItemsInPL(unsigned long playlist, u16* out);

// The reading guard; nests on one thread, and holds nothing while no
// database exists.
void MPLSReadBegin(void);
void MPLSReadEnd(void);

[[nodiscard]] int MPLSGetPipMetadata(tagPIP_METADATA_db** out);
[[nodiscard]] int MPLSGetStnTableSS(tagSTN_TABLE_SS_db** out);
[[nodiscard]] int MPLSGetActiveVideoWindow(tagACTIVE_VIDEO_WINDOW_db** out);

#ifdef __cplusplus
}

// Callers copy these as the bytes they are.
static_assert(sizeof(tagSTREAM_ATTRIBUTES_db) == 6);
static_assert(sizeof(tagACTIVE_VIDEO_WINDOW_db) == 4);

// Holds the reading guard for the life of the object; `file` and `line` name
// the waiting place in a deadlock report.
class MplsReading {
public:
    explicit MplsReading(const char* file = __builtin_FILE(), int line = __builtin_LINE());
    ~MplsReading();
    MplsReading(const MplsReading&) = delete;
    MplsReading& operator=(const MplsReading&) = delete;
};

// The load of MPLSLoad over a playlist file's bytes already in memory, and its
// twin's (empty when there is none): what the fuzz target drives.
[[nodiscard]] int MPLSLoadFromBytes(unsigned long playlist, std::span<const u8> main,
                                    std::span<const u8> backup);
#endif
