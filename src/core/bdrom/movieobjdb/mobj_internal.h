// Inside the movie object database: the handle and the section readers.
#pragma once

#include <span>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "util/types.h"

struct tagMVOBJ_HANDLE {
    u16 number_of_mobjs = 0;
    tagMOBJ_TERMINFO_db TermInfo[MVOBJ_MAX_OBJECTS]{};
    u16 number_of_navigation_commands[MVOBJ_MAX_OBJECTS]{};
    tagMVOBJ_NAV_COMMAND* navigation_commands[MVOBJ_MAX_OBJECTS]{};  // null for an object without commands
};

extern tagMVOBJ_HANDLE* hMvObj;

inline constexpr std::size_t kMvObjCountAt = 40;  // the section length, then 4 reserved bytes, then the count
inline constexpr std::size_t kMvObjCommandBytes = 12;

// Frees every command array and forgets the movie objects.
void mvobjUnload(tagMVOBJ_HANDLE& h);

[[nodiscard]] DbResult mvobjLoadIndicator(std::span<const u8> file);
// Reads every movie object into the handle's tables and stores their number
// last: on failure the number stays 0 and this attempt's arrays are freed.
[[nodiscard]] DbResult mvobjLoadMobjs(std::span<const u8> file, tagMVOBJ_HANDLE& h);
// The whole load over a file pair, into hMvObj (which exists).
[[nodiscard]] DbResult mvobjLoadFiles(BdmvFilePair& files);
