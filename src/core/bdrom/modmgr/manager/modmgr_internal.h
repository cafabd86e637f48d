// What the module manager's own files share: the handle, the queue message,
// the module globals and the small helpers several of them use.
#pragma once

#include <cstdint>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"

extern "C" {

// A title record of the handle.
typedef struct {
    u32 valid;
    u32 titleNumber;
    u32 titleType;
    u32 objectRef[2];  // the index entry's object reference, copied whole
    u32 navCmdId;      // restored by a play location
} tagMODMGR_TITLE_RECORD;

typedef struct {
    u32 valid;
    u32 titleNumber;
    u32 titleType;
    u32 objectRef;  // movie object id of the title that was left
    u32 suspendInfo;
} tagMODMGR_SUSPENDED_RECORD;

// The one module manager. Fields are single words written only on
// "ModMgrTask" (and by a disc insertion's own title start) and read by the
// queries and the playback-control callback without a lock: each is read with
// one relaxed atomic load (modmgr::Read) where another thread may write it.
typedef struct {
    u32 state;
    u32 titleType;
    u32 task;
    u32 queue;
    tagMODMGR_TITLE_RECORD current;
    tagMODMGR_SUSPENDED_RECORD suspended;
    u32 bdjTitleRepeat;
    void* peHandle;
    u32 bdjEnabled;
    // Set under `postLock` when "ModMgrTask" begins to quit. A post checks it
    // and sends under the same lock, so that no message (and no sender
    // waiting on it) arrives after the quit has emptied the queue.
    u32 quitting;
    u32 postLock;  // a binary OS semaphore
} tagMODMGR_HANDLE;

// A queue message. Every field is pointer-sized: a play location, a VFS
// record and a semaphore id travel in them.
typedef struct {
    uintptr_t type;
    uintptr_t code;
    uintptr_t param;
    uintptr_t semaphore;  // given after handling; 0 none
} tagMODMGR_MSG;

inline constexpr u32 kModMgrQueueDepth = 5;

// Null while no module manager exists.
extern tagMODMGR_HANDLE* hModMgr;
// The BD-J module's handle; BDJ_NO_HANDLE while none is open.
extern BDJ_HANDLE bdj_handle;
// Written by BDJ_LoadBDJO and BDJ_IsDiscUnboundApp: a disc-unbound BD-J
// application runs.
extern u32 disc_unbound_app;
// 1 while the BD-J module is open.
extern u8 bdjModuleOpen;
// The title most recently passed to title start; 65535 none.
extern u32 lastStartedTitle;
}

namespace modmgr {

// One relaxed atomic read or write of a handle or global word shared with
// other threads.
template <class T>
T Read(const T& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}
template <class T>
void Write(T& word, T value) {
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}
// Writes `value` only while the word still holds `expected`: a write by
// another thread since `expected` was read wins.
template <class T>
void WriteIfUnchanged(T& word, T expected, T value) {
    (void)__atomic_compare_exchange_n(&word, &expected, value, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

// The module manager (`hModMgr`, read once), or null with "<caller>: Module
// Manager not created!" logged.
tagMODMGR_HANDLE* Created(const char* caller);

// The two kinds of title by the handle's title type.
inline bool IsHdmvTitle(u32 titleType) {
    return titleType == MODMGR_TITLE_HDMV_MOVIE || titleType == MODMGR_TITLE_HDMV_INTERACTIVE;
}
inline bool IsBDJTitle(u32 titleType) {
    return titleType == MODMGR_TITLE_BDJ_MOVIE || titleType == MODMGR_TITLE_BDJ_INTERACTIVE;
}

// The index entry of a title number: 0 the Top Menu, 65535 First Playback,
// else that title of index.bdmv; null when there is none.
tagINDEX_OBJECT_db* IndexEntryOf(u32 title);

// "/mnt/cdrom/BDMV/BDJO/NNNNN.bdjo" of a BD-J entry. The name must be five
// ASCII digits (a disc's raw characters never reach the path otherwise);
// false with a log line naming `caller` when it is not.
inline constexpr size_t kBDJObjectPathSize = 32;
bool BDJObjectPath(const char* caller, const tagINDEX_OBJECT_db& entry, char (&path)[kBDJObjectPathSize]);

// What kind of title runs, as the host reads it in a title's information and
// in the title-kind status event: bit 0 HDMV, 1 BD-J, 2 movie, 3
// interactive, 4 a slide-show playlist (application type 2 or 3), 5 and 6
// access type 1 and 2 of the title's index entry.
u32 TitleKindFlags(u32 titleType, u8 applicationType, u32 title);

// "MemoryMode256MB" holds exactly "y"; read at every call, since the host
// may change it while a disc plays.
bool InMemoryMode256MB();

// Playback control's engine state, read under its semaphore.
u32 PlayCtrlStateUnderSemaphore();

// Which profiling slot a timed BD-J call feeds.
enum class BDJProfile { None, Load, Terminate };

// Runs one BD-J module call bracketed by two readings of the OS layer's time
// of day and logs "<caller>: <callText> took <s>.<us> secs"; a load or a
// terminate also stores its milliseconds in the timing profile. Returns the
// call's result.
template <class Call>
int TimedBDJCall(const char* caller, const char* callText, BDJProfile profile, Call call);

// BDJ_LoadBDJO of `path` and BDJ_TerminateBDJO, timed and profiled under
// `caller`'s name. The module writes its answers into words of the call's
// own, which then go to `disc_unbound_app` and `bdj_handle` in one atomic
// write each: other threads read those globals.
int LoadBDJObject(const char* caller, const char* path);
int TerminateBDJObject(const char* caller);

// Opens the BD-J module and sets its callback, both timed under `caller`'s
// name, and marks it open only when both succeeded (creation, and play in
// 256 MB memory mode). 0 or -1.
int OpenBDJModule(const char* caller);

// The handle with its queue, or null with "<caller>: Module Manager not
// created!" or "<caller>: Msg queue not created!" logged.
tagMODMGR_HANDLE* Manager(const char* caller);
// Sends `msg` without waiting for room, unless the task has begun to quit;
// 0, or -1 with "<caller>: Failure sending message!" (or the quitting line).
int Send(const char* caller, tagMODMGR_HANDLE* handle, const tagMODMGR_MSG& msg);

// The task's disc and file-system messages (types 4, 5 and 6), carried out
// by the disc handling; a VFS message's record is freed there. An insertion
// message of code 1 is a disc workaround's start of First Playback.
void HandleVFSEvent(u32 code, uintptr_t parameter);
// Frees a VFS message's record without acting on it: the quit drops the
// messages left behind it.
void DropVFSEvent(u32 code, uintptr_t parameter);
void HandleDiscInserted(u32 code);
void HandleDiscEjected(uintptr_t parameter);

}  // namespace modmgr

#include "core/bdrom/modmgr/manager/modmgr_bdj_timing.h"
