// Host records and codes of the engine's query and setting facade. The
// records passed by address are copied whole; their fields belong to the
// navigators that read or fill them.
#pragma once

#include <cstddef>

#include "util/types.h"

typedef u32 tag_ZEBU_COUNTRY_NAME;
typedef u32 tag_ZEBU_PARENTAL_STATE;  // 0 off
typedef u32 tagZEBU_BD3D_MODE;
typedef u32 ZEBU_NETWORK_ACCESS_SETTINGS;
typedef u32 tag_ZEBU_VRM_PLAYBACK_INFO;  // 1 programs, 2 playlists
typedef u32 tagZEBU_EASTER_EGG_ELEMENT;  // 0 to 3

// A DVD-VR program or playlist, and an entry point or bookmark of it.
struct tagZEBU_VRM_INFO {
    u32 kind;  // tag_ZEBU_VRM_PLAYBACK_INFO
    u32 textSelector;
    u8 number;    // program or playlist
    u8 reserved;  // spelled out, so that a copy carries no undefined byte
    u16 entry;    // entry point or bookmark
};
static_assert(sizeof(tagZEBU_VRM_INFO) == 12);

// A playmark of a BDAV playlist.
struct tagZEBU_PLAYMARK_INFO {
    u32 markType;   // 0 chapter mark
    u32 playmark;   // the host's chapter number
    u32 directory;  // low byte used
    u32 playlist;
};
static_assert(sizeof(tagZEBU_PLAYMARK_INFO) == 16);

struct tagZEBU_CREATION_TIME_INFO {
    u32 timeMode;  // 1 shifted by the disc's time-zone offset
    u32 playlist;  // low byte used
};
static_assert(sizeof(tagZEBU_CREATION_TIME_INFO) == 8);

// What the audio CD navigator is asked for; read by it alone.
struct tagZEBU_CDTEXT_INFO {
    u32 item;
    u32 track;
};
static_assert(sizeof(tagZEBU_CDTEXT_INFO) == 8);

// Nine words the host fills; word 0 the kind, the picture's identification
// from word 5.
struct tag_ZEBU_THUMBNAIL_INFO {
    u32 words[9];
};
static_assert(sizeof(tag_ZEBU_THUMBNAIL_INFO) == 36);

struct tagZEBU_DATE_TIME {
    u16 year;
    u8 month;
    u8 day;
    u8 hour;
    u8 minute;
    u8 second;
    i16 timeZoneOffset;  // minutes
    u32 timeZoneFlag;
};
static_assert(sizeof(tagZEBU_DATE_TIME) == 16);
static_assert(offsetof(tagZEBU_DATE_TIME, timeZoneOffset) == 8);

struct tagZEBU_AUDIO_ATTR {
    u32 coding;
    u32 channelMode;
    u32 samplingFrequency;
    u32 reserved;
};
static_assert(sizeof(tagZEBU_AUDIO_ATTR) == 16);
