// The HDMV module: "HdmvModTask" runs the movie-object and button programs
// of a BD-ROM disc in the command processor, one request at a time from its
// queue, and hands what a program asks for in the end (its end, a jump, a
// call, a resume) to the callback given at initialisation. One module in the
// process.
#pragma once

#include <cstdint>

#include "core/bdrom/movieobjdb/movieobjdb.h"

inline constexpr u32 kHdmvModQueueDepth = 5;
inline constexpr u32 kHdmvModPoolBytes = 6120;
inline constexpr u32 kHdmvModMaxButtonCommands = 255;

extern "C" {

typedef enum {
    HDMVMOD_EVENT_PROGRAM_END = 0,
    HDMVMOD_EVENT_RESUME = 1,
    HDMVMOD_EVENT_JUMP_OBJECT = 2,
    HDMVMOD_EVENT_CALL_OBJECT = 3,
    HDMVMOD_EVENT_JUMP_TITLE = 4,
    HDMVMOD_EVENT_CALL_TITLE = 5,
} HDMVMOD_EVENT;

typedef void (*HDMVMOD_CALLBACK)(void* context, HDMVMOD_EVENT event, u32 parameter);

enum : u32 {
    HDMVMOD_MSGTYPE_QUIT = 0,
    HDMVMOD_MSGTYPE_PROCESS_MOBJ = 1,
    HDMVMOD_MSGTYPE_TERMINATE_MOBJ = 2,
    HDMVMOD_MSGTYPE_SUSPEND_MOBJ = 3,
    HDMVMOD_MSGTYPE_RESUME_MOBJ = 4,
    HDMVMOD_MSGTYPE_LOAD_MOBJ = 5,
    HDMVMOD_MSGTYPE_PROCESS_BOBJ = 6,
    HDMVMOD_MSGTYPE_PLAYBACK_COMPLETE = 7,
    HDMVMOD_MSGTYPE_NV_TIMER_EXPIRE = 8,
    HDMVMOD_MSGTYPE_SET_TITLE_REPEAT = 9,
};

// A queue message. Every field is pointer-sized: p1 of a button program and
// p4 of a suspend carry pointers, p4 of a button program the activation
// record that playback control completes.
typedef struct {
    uintptr_t type;
    uintptr_t p1;
    uintptr_t p2;
    uintptr_t p3;
    uintptr_t p4;
    uintptr_t semaphore;  // given after handling; 0 none
    uintptr_t result;     // i32* of the caller (terminate and suspend only)
} tagHDMVMOD_MSG;

typedef struct {
    HDMVMOD_CALLBACK callback;
    void* context;
    u32 busy;  // 1 while a movie program runs or waits for its playlist
    u32 task;
    u32 queue;
    u32 semaphore;
    u8* poolBuffer;
    u32 pool;
} tagHDMVMOD_HANDLE;

// Null while the module does not exist.
extern tagHDMVMOD_HANDLE* hHdmvMod;

i32 HdmvModInitialize(HDMVMOD_CALLBACK callback, void* context);
i32 HdmvModUninitialize(void);
i32 HdmvModProcessMobj(u32 id);
i32 HdmvModTerminateMobj(void);
i32 HdmvModSuspendMobj(u32* info);
i32 HdmvModResumeMobj(u32 id, u32 info);
i32 HdmvModLoadMobj(u32 id, u32 commandIndex);
// `buffer` comes from HdmvModAllocBobjBuffer (null: no program, only the
// completion); `activation` is handed to PlayCtrlActivateButtonComplete.
i32 HdmvModProcessBobj(tagMVOBJ_NAV_COMMAND* buffer, u32 count, u32 sound, void* activation);
i32 HdmvModPlaybackComplete(void);
i32 HdmvModNavTimerExpire(void);
i32 HdmvModSetTitleRepeat(u32 on);
i32 HdmvModAllocBobjBuffer(tagMVOBJ_NAV_COMMAND** buffer, u32 count);
i32 HdmvModFreeBobjBuffer(tagMVOBJ_NAV_COMMAND* buffer);
u32 HdmvModGetState(void);
u32 HdmvModGetNavCmdID(void);
u32 HdmvModIsTitleRepeatOn(void);
}
