// Inside the playlist database: the record and the segment loaders.
#pragma once

#include <span>

#include "core/bdav/database/bdav_playlistdb.h"

struct tagBDAV_PLS_RECORD {
    u32 reference_count;
    tagBDAV_PLS_RECORD* previous;
    tagBDAV_PLS_RECORD* next;
    tagBDAV_PLS_UIAPP ui_app_info;
    tagBDAV_PLS_PLAYLIST playlist;
    tagBDAV_PLS_PLAYLIST_MARK_TABLE marks;
    tagBDAV_MAKERS_PRIVATE_DATA makers_private_data;
};

// "<function>, <line>: <message>", and the code.
int bdavplaylistdbLog(const char* function, unsigned line, const char* message, int code);

// Each reads its segment of the file's bytes into the record and returns 0
// or the code, logged; a failed segment leaves nothing allocated.
[[nodiscard]] int bdavplaylistdbLoadUIAppInfo(std::span<const u8> file, u32 start, tagBDAV_PLS_UIAPP& out);
[[nodiscard]] int bdavplaylistdbLoadPlayList(std::span<const u8> file, u32 start, bool isVirtual,
                                             tagBDAV_PLS_PLAYLIST& out);
[[nodiscard]] int bdavplaylistdbLoadPlayListMarkTable(std::span<const u8> file, u32 start,
                                                      tagBDAV_PLS_PLAYLIST_MARK_TABLE& out);
void bdavplaylistdbFreePlayList(tagBDAV_PLS_PLAYLIST& p);
