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

// The host's buffer for a recorder directory's, playlist's or playmark's name
// (GetDirectoryName, GetPlaylistName, GetPlaymarkName) holds this many bytes:
// the navigator writes the name, cut to fit, and its terminating zero.
inline constexpr u32 kZebuNameBytes = 256;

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

// What the host fills to ask for a thumbnail: the kind, the picture buffer
// it lends and its description, then the picture's identification (the
// words that start at the sixth: a DVD-VR program or playlist number in the
// low byte of the first; a BDAV directory, playlist or whole playmark).
// The buffer is a pointer, so the record is laid out by the compiler and not
// as nine 32-bit words.
struct tag_ZEBU_THUMBNAIL_INFO {
    u32 kind;        // DVD-VR: 0 program, 1 playlist; BDAV: 2 directory, 3 playlist, 4 mark
    void* buffer;    // ARGB, width x height x 4 bytes at least
    u32 bufferSize;  // bytes
    u16 width;
    u16 reserved1;  // spelled out, so that a copy carries no undefined byte
    u16 height;
    u16 reserved2;
    u32 identification[4];
};
static_assert(sizeof(void*) != 4 || sizeof(tag_ZEBU_THUMBNAIL_INFO) == 36, "nine words on a 32-bit target");
static_assert(sizeof(void*) != 8 || sizeof(tag_ZEBU_THUMBNAIL_INFO) == 48, "the pointer and its alignment");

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
