// Start-up of a DVD-Video disc and its play location: the per-disc resume
// record, filled from the registers, kept in a file named after the disc and
// replayed to resume.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/types.h"

// The play location: the resume file's one record and the host's opaque
// buffer, so its layout is fixed (little-endian, as the machine writes it).
struct tagNAV_DVD_LOCATION {
    u32 size;  // the host's buffer size when handed out; 0 in stored files
    u32 vts_start;  // next_vts_sa; 0 means no location
    u32 nv_pck_lbn;  // relative to the title VOBS
    u8 cell;
    u8 domain;
    u8 vtsn;
    u8 resumable;  // non-zero: a valid location
    u16 sprm[7];   // SPRM 1, 2, 4, 5, 6, 7, 8
    u16 gprm[16];
    u8 unused[110];
    u32 angle;  // SPRM 3
};
static_assert(sizeof(tagNAV_DVD_LOCATION) == 176);
static_assert(offsetof(tagNAV_DVD_LOCATION, resumable) == 15);
static_assert(offsetof(tagNAV_DVD_LOCATION, sprm) == 16);
static_assert(offsetof(tagNAV_DVD_LOCATION, gprm) == 30);
static_assert(offsetof(tagNAV_DVD_LOCATION, angle) == 172);

constexpr u32 kLocationBytes = sizeof(tagNAV_DVD_LOCATION);
constexpr std::size_t kResumePathBytes = 4096;  // holds the platform root too
constexpr std::size_t kNavDiscIdBytes = 32;

// The disc identifier of the last directory read.
extern u8 nav_disc_id[kNavDiscIdBytes];

// The disc type (4) on success, 2 on a disc read error, 255 when the disc
// cannot be played.
u8 init_nav();
void set_location(tagNAV_DVD_LOCATION* record);
void save_location_file(const tagNAV_DVD_LOCATION* record);
void play_location(tagNAV_DVD_LOCATION* record);
// 1 when a restart from the stopped state failed.
int normalize();
void clear_nav_state();
void logo_display();
