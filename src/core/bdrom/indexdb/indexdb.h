// The index database: index.bdmv of the inserted disc (First Playback, Top
// Menu, the title table, the AppInfoBDMV flags), and the recognition of known
// misauthored discs, which publishes the disc's workaround number in
// "MISAUTHORED".
//
// Getters hand out pointers into the database; they stay valid until the next
// IndexLoad or IndexDelete.
//
// Each section of a load is read aside and stored only once it has been read
// whole, so a failed load leaves the reset values (no titles, First Playback and
// Top Menu naming no movie object) plus the sections that did load: never a
// title count without its titles.
//
// Results: 0; -1 database not created or already created, or the handle could
// not be allocated; -2 a null output pointer or no database
// (IndexGetAppInfoBDMV); -3 I/O failure or data missing from the file; -4 a
// wrong type indicator, a version below the rule or a field value outside what
// the reader accepts (including more titles than the table holds).
#pragma once

#include "util/types.h"

#ifdef __cplusplus
#include <optional>
#include <span>
#endif

#define INDEX_MAX_TITLES 999
#define INDEX_OBJECT_HDMV 0u
#define INDEX_OBJECT_BDJ 1u
#define INDEX_NO_MOVIE_OBJECT 0xFFFFu

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    u32 object_type;  // INDEX_OBJECT_HDMV or INDEX_OBJECT_BDJ
    // The object reference takes two words: the movie object id, or the BD-J
    // object's five-character file name (no terminator) over the first word
    // and the first byte of the second.
    union {
        u32 mobj_id;  // INDEX_NO_MOVIE_OBJECT: none
        char bdjo_name[5];
    };
    u32 playback_type;  // 0 movie, 1 interactive
    u32 access_type;    // titles only: 0, 1 or 2
} tagINDEX_OBJECT_db;

// Field names as the index.bdmv format names them; the BD-ROM title
// navigation calls them preferStereoOutput, stereoContentPresent, videoFormat
// and frameRate.
typedef struct {
    u32 initial_output_mode_preference;  // 0 two-dimensional, 1 stereoscopic
    u8 SS_content_exist_flag;
    u8 video_format;
    u8 frame_rate;
} tagAPPINFOBDMV_db;

[[nodiscard]] int IndexCreate(void);
// `path` and `backupPath`: index.bdmv and its BACKUP twin.
[[nodiscard]] int IndexLoad(const char* path, const char* backupPath);
[[nodiscard]] int IndexDelete(void);

tagINDEX_OBJECT_db* IndexGetFirstPlayback(void);
tagINDEX_OBJECT_db* IndexGetTopMenu(void);
// Titles 1 to the number of titles; null for 0 (the Top Menu has its own
// getter) and for a number above the count.
tagINDEX_OBJECT_db* IndexGetTitle(u16 n);
u16* IndexGetNumberOfTitles(void);
[[nodiscard]] int IndexGetAppInfoBDMV(tagAPPINFOBDMV_db** out);

// Sets or clears "MISAUTHORED" for the inserted disc; 0 or -1.
int IndexCheckForMisAuthoredDisk(void);
int IndexCheckForMisAuthoredDiskWapper(void);

#ifdef __cplusplus
}

static_assert(sizeof(tagINDEX_OBJECT_db) == 20);
static_assert(sizeof(tagAPPINFOBDMV_db) == 8);

// The load of IndexLoad over file bytes already in memory: nullopt stands for
// a file that does not open. What the fuzz target drives.
[[nodiscard]] int IndexLoadFromBytes(std::optional<std::span<const u8>> main,
                                     std::optional<std::span<const u8>> backup);
#endif
