// The recorded-disc info database: the BDAV directories of the disc
// (BDAV, BDAV1 to BDAV4, counted up to the first gap) and, per loaded
// directory, its info.bdav: UIAppInfo, playlist table and makers private
// data, read from the disc or its BACKUP copy segment by segment.
//
// Results: 0 success, -2 bad argument, -3 no memory, -4 file failure, -5
// wrong state, -6 invalid content. No lock is taken.
#pragma once

#include <optional>
#include <span>

#include "core/bdav/database/bdav_makers_private_data.h"
#include "util/types.h"

inline constexpr u16 kBdavPlaylistsMax = 200;
inline constexpr std::size_t kBdavPlaylistNameBytes = 10;

struct tagBDAV_INFO_UIAPP {
    u32 is_protected;
    u32 resume_valid;
    u8 PIN[4];
    char resume_playlist[kBdavPlaylistNameBytes];  // not terminated
    u16 menu_thumbnail_index;
    char name[256];  // terminated after its length
};

struct tagBDAV_INFO_PLAYLIST_TABLE {
    u16 number_of_playlists;
    char** file_names;  // each 10 bytes, not terminated
};

extern "C" {
[[nodiscard]] int BDAVInfoDBInitialize();
int BDAVInfoDBUninitialize();
int BDAVInfoDBReset();
[[nodiscard]] int BDAVInfoDBLoad(unsigned char directory);
int BDAVInfoDBUnload(unsigned char directory);
[[nodiscard]] int BDAVInfoDBGetNumberOfBDAV(unsigned char* count);
[[nodiscard]] int BDAVInfoDBGetUIAppInfo(unsigned char directory, tagBDAV_INFO_UIAPP** out);
[[nodiscard]] int BDAVInfoDBGetPlaylistTable(unsigned char directory, tagBDAV_INFO_PLAYLIST_TABLE** out);
[[nodiscard]] int BDAVInfoDBGetMakersPrivateData(unsigned char directory, tagBDAV_MAKERS_PRIVATE_DATA** out);
}
