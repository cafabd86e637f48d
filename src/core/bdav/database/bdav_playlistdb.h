// The recorded-disc playlist database: .rpls and .vpls files of a BDAV
// directory's PLAYLIST folder, each loaded into one reference-counted record
// whose address is its handle.
//
// Results: 0 success, -2 null argument, -3 no memory, -4 file failure, -5
// not initialised (or already), -6 invalid content. No lock is taken.
#pragma once

#include "core/bdav/database/bdav_makers_private_data.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "util/types.h"

inline constexpr u16 kBdavPlayItemsMax = 255;
inline constexpr u16 kBdavSubPlayItemsMax = 10;

struct tagBDAV_PLS_UIAPP {
    u32 is_protected;
    u32 flag_bit_2;
    u32 played;
    u32 edited;
    tagZEBU_DATE_TIME recorded;  // the host's date and time record
    u32 duration;                // seconds
    u16 maker_ID;
    u16 maker_model_code;
    u16 channel_number;
    char channel_name[21];  // each text terminated after its length, cut at its field
    char playlist_name[256];
    char detail[1201];
    u8 character_set;
};

struct tagBDAV_PLS_PLAYITEM {
    char clip_name[5];
    char codec_identifier[4];
    u8 connection_condition;
    u8 STC_id;
    u32 IN_time;
    u32 OUT_time;
    // A virtual playlist's play item of connection condition 3 only.
    char bridge_clip_name[5];
    char bridge_codec_identifier[4];
};

struct tagBDAV_PLS_SUBPLAYITEM {
    char clip_name[5];
    char codec_identifier[4];
    u8 stored[2];
    u32 IN_time;
    u32 OUT_time;
    u16 stored_16;
    u32 stored_32;
};

struct tagBDAV_PLS_PLAYLIST {
    u32 PlayList_type;
    u16 number_of_play_items;
    u16 number_of_sub_play_items;
    tagBDAV_PLS_PLAYITEM* play_items;
    tagBDAV_PLS_SUBPLAYITEM* sub_play_items;  // null when there is none
};

struct tagBDAV_PLS_PLAYLIST_MARK {
    u32 flag;
    u8 mark_type;
    u16 maker_ID;
    u16 play_item;
    u32 time_stamp;
    u16 stored_value;
    u16 thumbnail_index;
    u32 duration;
    u8 maker_information[4];
    char name[25];
};

struct tagBDAV_PLS_PLAYLIST_MARK_TABLE {
    u16 number_of_marks;
    tagBDAV_PLS_PLAYLIST_MARK* marks;  // by play item, then time stamp
};

extern "C" {
[[nodiscard]] int BDAVPlaylistDBInitialize();
int BDAVPlaylistDBUninitialize();
int BDAVPlaylistDBReset();
// `name` is the playlist table's 10 characters: five digits and ".rpls" or
// ".vpls"; any other name is refused.
[[nodiscard]] int BDAVPlaylistDBLoad(unsigned char directory, const char* name, void** handle);
[[nodiscard]] int BDAVPlaylistDBAddRef(void* handle);
int BDAVPlaylistDBUnload(void* handle);
[[nodiscard]] int BDAVPlaylistDBGetUIAppInfo(void* handle, tagBDAV_PLS_UIAPP** out);
[[nodiscard]] int BDAVPlaylistDBGetPlaylist(void* handle, tagBDAV_PLS_PLAYLIST** out);
[[nodiscard]] int BDAVPlaylistDBGetPlaylistMarkTable(void* handle, tagBDAV_PLS_PLAYLIST_MARK_TABLE** out);
[[nodiscard]] int BDAVPlaylistDBGetMakersPrivateData(void* handle, tagBDAV_MAKERS_PRIVATE_DATA** out);
}
