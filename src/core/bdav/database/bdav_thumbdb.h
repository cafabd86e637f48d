// The recorded-disc thumbnail database: per directory and family (menu or
// mark) the index of its pictures, loaded from menu.tidx or mark.tidx (or
// their BACKUP copy), and optionally every picture of the family cached.
//
// Results: 0 success, -2 bad argument, -3 no memory, -4 file failure, -5
// wrong state, -6 invalid content or not found. No lock is taken.
#pragma once

#include "util/types.h"

enum tagBDAV_THUMBNAIL_TYPE : int { BDAV_THUMBNAIL_MENU = 0, BDAV_THUMBNAIL_MARK = 1 };

inline constexpr u32 kBdavThumbBlockBytes = 16384;

struct tagBDAV_THUMB_HEADER {
    u32 picture_size;  // bytes, at most one block
    u16 value_1;
    u16 value_2;
    u8 in_first_file;  // 1: the .tdt1 file, 0: the .tdt2 file
};

struct tagBDAV_THUMB_ENTRY {
    u16 thumbnail_index;
    u16 block_number;  // the picture starts at block_number x 16 KiB of its file
    tagBDAV_THUMB_HEADER header;
};

struct tagBDAV_THUMB_TABLE {
    u16 pictures_in_first_file;
    u16 pictures_in_second_file;
    tagBDAV_THUMB_ENTRY* entries;  // first-file pictures first; null when empty
};

extern "C" {
[[nodiscard]] int BDAVThumbDBInitialize();
int BDAVThumbDBUninitialize();
int BDAVThumbDBReset();
[[nodiscard]] int BDAVThumbDBLoadHeaders(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type);
[[nodiscard]] int BDAVThumbDBUnloadHeaders(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type);
[[nodiscard]] int BDAVThumbDBCachePictures(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type);
int BDAVThumbDBClearCache(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type);
[[nodiscard]] int BDAVThumbDBGetHeader(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type,
                                       unsigned short index, tagBDAV_THUMB_HEADER** header);
// Picture k of the table lies k x 16 KiB into the cache.
[[nodiscard]] int BDAVThumbDBGetCachedPicture(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type,
                                              unsigned short index, unsigned char** picture);
[[nodiscard]] int BDAVThumbDBCopyPicture(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type,
                                         unsigned short index, unsigned long size, unsigned char* buffer);
}
