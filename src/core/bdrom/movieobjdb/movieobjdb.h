// The movie object database: MovieObject.bdmv of the inserted disc, each
// movie object a program of HDMV navigation commands with its terminal-info
// flags.
//
// Getters hand out pointers into the database; they stay valid until the next
// MvObjLoad or MvObjDelete. An id is valid when it is below the number of
// movie objects.
//
// The number of movie objects is stored only once every object has been read
// whole, so a failed load leaves no movie objects at all rather than a count
// whose later objects lack their commands.
//
// Results: 0; -1 database not created or already created, the handle or a
// command array could not be allocated; -3 I/O failure or data missing from
// the file; -4 a wrong type indicator, a version below the rule, or more
// movie objects than the tables hold.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
#include <optional>
#include <span>
#endif

#define MVOBJ_MAX_OBJECTS 1001

#ifdef __cplusplus
extern "C" {
#endif

// Each flag 1 when its bit is set in the file, else 0.
typedef struct {
    u32 resume_intention_flag;
    u32 menu_call_mask;     // 1: the menu call is prohibited
    u32 title_search_mask;  // 1: the title search is prohibited
} tagMOBJ_TERMINFO_db;

// One navigation command, three words in host byte order.
typedef struct {
    u32 opcode;
    u32 destination;  // destination operand
    u32 source;       // source operand
} tagMVOBJ_NAV_COMMAND;

[[nodiscard]] int MvObjCreate(void);
// Reads "/mnt/cdrom/BDMV/MovieObject.bdmv", with its BACKUP twin.
[[nodiscard]] int MvObjLoad(void);
[[nodiscard]] int MvObjDelete(void);

u16* MvObjGetNumberOfMvObjs(void);
u16* MvObjGetNumberOfNavCmds(u32 id);
// Null also for an object without commands.
tagMVOBJ_NAV_COMMAND* MvObjGetNavCmds(u32 id);
tagMOBJ_TERMINFO_db* MvObjGetTermInfo(u32 id);

#ifdef __cplusplus
}

static_assert(sizeof(tagMOBJ_TERMINFO_db) == 12);
static_assert(sizeof(tagMVOBJ_NAV_COMMAND) == 12);

// The load of MvObjLoad over file bytes already in memory: nullopt stands for
// a file that does not open. What the fuzz target drives.
[[nodiscard]] int MvObjLoadFromBytes(std::optional<std::span<const u8>> main,
                                     std::optional<std::span<const u8>> backup);
#endif
