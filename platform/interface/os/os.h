/*
 * Host OS layer: tasks, message queues, semaphores, timers, memory, memory
 * pools, files and directories, ticks.
 *
 * Handles are 32-bit ids from tables, never pointers; 0 and 0xFFFFFFFF are
 * never valid. Time-outs are ticks (OS_GetTickRate() per second, microsecond
 * ticks): -1 waits forever, 0 does not wait.
 *
 * Two clocks, chosen once before any other call (OS_SetClock): the real
 * monotonic clock, and a virtual clock under which the layer runs one thread at
 * a time and jumps time forward whenever every thread waits. Under the virtual
 * clock nothing may block outside these calls except on I/O: a thread that
 * waits on a plain mutex held by a thread that is waiting for its turn here
 * stalls the run.
 */
#ifndef METANAV_OS_H
#define METANAV_OS_H

#include <sys/time.h>

#include "os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OS_WAIT_FOREVER (-1)
#define OS_NO_WAIT 0
#define OS_INVALID_HANDLE 0xFFFFFFFFu

/* Results shared by the calls below. */
#define OS_OK 0
#define OS_ERROR (-1)
#define OS_TIMEOUT 2 /* a wait ran out, or a queue was full without waiting */
#define OS_FILE_ERROR (-6)
#define OS_FILE_EOF (-7)

/* ---- clock and scheduling ------------------------------------------------ */

typedef enum { OS_CLOCK_REAL = 0, OS_CLOCK_VIRTUAL = 1 } OS_CLOCK;

/* Chooses the clock; only before the first other call of the layer (or again
 * with the same clock). -1 when the other clock is already in use. */
int OS_SetClock(OS_CLOCK clock);
OS_CLOCK OS_GetClock(void);

/* Makes the calling thread (a POSIX thread that is not an OS task) known to
 * the scheduler by name. A thread that calls the layer without attaching is
 * attached implicitly under a generated name; either way it is detached when
 * it ends. */
void OS_ThreadAttach(const char* name);
void OS_ThreadDetach(void);

/* Virtual clock: called with the list of blocked threads when nothing can run
 * and no deadline is left. The default prints the report to standard error and
 * aborts; when a handler returns, the process aborts all the same. */
typedef void (*OS_DEADLOCK_HANDLER)(const char* report);
void OS_SetDeadlockHandler(OS_DEADLOCK_HANDLER handler);

/* Virtual clock: how long (real milliseconds) to wait for a thread the layer
 * does not schedule (a library's) to call in before a stall counts as a
 * deadlock. Default 200. */
void OS_SetDeadlockGraceMsec(u32 ms);

/* ---- ticks and time -------------------------------------------------------- */

u32 OS_GetTickRate(void);  /* 1,000,000 */
u32 OS_GetTicks(void);     /* low 32 bits of OS_GetTicks64 */
u64 OS_GetTicks64(void);   /* microseconds since the layer started */
/* Differences of OS_GetTicks values, correct across the 32-bit wrap. */
static inline u32 OS_TickDiff(u32 later, u32 earlier) { return later - earlier; }
/* Time of day on the layer's clock (the virtual clock starts at a fixed date). */
int OS_GetTimeOfDay(struct timeval* tv);
/* The processor's 32-bit cycle counter at 198,000,000 counts a second, counted
 * from the start of the layer on its clock. */
u32 OS_GetCycleCount(void);

/* ---- tasks ------------------------------------------------------------------ */

typedef u32 (*OS_TASK_ENTRY)(void* argument);

/* Stacks below 256 KiB are raised to it. The thread name is cut to the 15
 * characters Linux keeps; the task table keeps the full name. 0xFFFFFFFF when
 * the task cannot be made. */
u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, void* argument,
                      u32 options);
/* Waits until the task has ended; 0, -1 for an unknown handle or a task that
 * joins itself. */
int OS_TaskJoin(u32 task);
/* As OS_TaskJoin, waiting at most `ms` milliseconds: OS_TIMEOUT when the task
 * still runs then (it goes on, and its handle stays valid for another join or
 * a delete). */
int OS_TaskJoinMsec(u32 task, u32 ms);
/* Frees an ended task's entry (joining its thread). For a task still running
 * it returns at once and the entry is freed when the task ends: join first to
 * know it has ended. */
int OS_TaskDelete(u32 task);
/* Ends the calling task (its stack unwinds); does not return. From a thread
 * that is not a task it logs and returns. */
void OS_TaskExit(void);
u32 OS_TaskIdSelf(void); /* the task's handle; for other threads a stable id */
/* Copies the calling task's name (at most size - 1 characters); 0. */
int OS_TaskNameSelf(char* name, u32 size);
int OS_TaskDelay(u32 ticks);
int OS_TaskDelayMsec(u32 ms);
int OS_TaskYield(void);
/* One process-wide recursive lock; 0 when taken. */
int OS_TaskLock(void);
int OS_TaskUnlock(void);

/* ---- message queues ------------------------------------------------------- */

#define OS_MSG_PRI_NORMAL 0
#define OS_MSG_PRI_URGENT 1 /* queued ahead of every waiting message */

u32 OS_MsgQCreate(u32 depth, u32 size, u32 options); /* 0 on failure */
/* Copies size bytes (at most the queue's message size); 0 when queued,
 * OS_TIMEOUT when the queue stayed full, -1 on a bad handle or size. */
int OS_MsgQSend(u32 queue, const void* message, u32 size, i32 timeout, u32 priority);
/* Oldest message first; 0, OS_TIMEOUT when none came, -1 on a bad handle or
 * when the queue is deleted meanwhile. */
int OS_MsgQReceive(u32 queue, void* buffer, u32 size, i32 timeout);
/* Takes the most recently queued message without waiting; 0, or OS_TIMEOUT
 * when the queue is empty. */
int OS_MsgQRemove(u32 queue, void* buffer, u32 size);
int OS_MsgQNumMsgs(u32 queue); /* -1 on a bad handle */
int OS_MsgQReset(u32 queue);   /* drops every queued message */
int OS_MsgQDelete(u32 queue);

/* ---- semaphores ------------------------------------------------------------ */

/* Binary: initial 1 available, 0 taken. 0 on failure. */
u32 OS_SemBCreate(u32 options, u32 initial);
u32 OS_SemBCreateNamed(u32 options, u32 initial, const char* name);
/* Counting, starting with `count` units. */
u32 OS_SemCCreateNamed(u32 options, u32 count, const char* name);
/* Counting, starting with one unit and holding at most `limit`: a give beyond
 * the limit is refused. Its one caller takes it without waiting per event and
 * gives it back when the event is handled, so at most one event is in flight. */
u32 OS_SemCCreate(u32 options, u32 limit);
/* 0 when taken, OS_TIMEOUT when the time-out ran out, -1 on a bad handle or a
 * semaphore deleted meanwhile. The path and line name the waiting place in a
 * deadlock report. */
int OS_SemTakeTrack(u32 sem, i32 timeout, const char* file, int line);
int OS_SemTakeMsec(u32 sem, i32 ms);
int OS_SemGive(u32 sem);
/* Releases every waiter (their takes return 0) and leaves the semaphore taken. */
int OS_SemFlush(u32 sem);
int OS_SemDelete(u32 sem);

/* ---- timers ----------------------------------------------------------------- */

/* Callbacks run one at a time on the layer's timer thread. */
typedef u32 (*OS_TIMER_CALLBACK)(void* context);

int OS_TimerCreateParam(u32* timer, OS_TIMER_CALLBACK callback, void* context); /* 0 or -1 */
/* Set forms fire once; Repeat forms fire every period. Setting a set timer
 * restarts it. */
int OS_TimerSet(u32 timer, u32 ticks);
int OS_TimerSetMsec(u32 timer, u32 ms);
int OS_TimerSetRepeat(u32 timer, u32 ticks);
int OS_TimerSetRepeatMsec(u32 timer, u32 ms);
/* Milliseconds until the timer fires, 0 when it is stopped. */
int OS_TimerGetTimeMsec(u32 timer, u32* ms);
/* Never waits for a callback that is running. */
int OS_TimerStop(u32 timer);
/* Called from outside the timer's own callback, returns only after a running
 * callback has returned: its caller must not hold a lock that the callback
 * takes. From inside its own callback it only marks the timer for deletion. */
int OS_TimerDelete(u32 timer);

/* ---- memory and memory pools ---------------------------------------------- */

void* OS_MemAlloc(u32 size);
void OS_MemFree(void* block);
/* A pool of fixed-size blocks carved from the caller's memory; 0 on failure. */
u32 OS_CreateMemPool(void* memory, u32 size, u32 blockSize);
void* OS_MemPoolAlloc(u32 pool, u32 size); /* null when empty or size > block size */
int OS_MemPoolFree(u32 pool, void* block);
int OS_DeleteMemPool(u32 pool);

/* ---- files and directories ------------------------------------------------ */

/* Absolute paths are taken below the platform's root directory (SysMapPath). */
#define OS_SEEK_SET 0
#define OS_SEEK_CUR 1
#define OS_SEEK_END 2

/* Every open of a file that comes from a disc folder, a USB medium or the
 * network goes through the one below: 0 on success, -1 for a missing file. */
int OS_FileOpen(const char* path, u32* file);
int OS_FileOpenAV(const char* path, u32* file); /* for streaming */
/* 0 when every byte asked for was read; OS_FILE_EOF when the end of the file
 * came first (the bytes counted in `got` are valid); OS_FILE_ERROR for an
 * unreadable file; -1 on a bad handle. `got` may be null. */
int OS_FileRead(u32 file, void* buffer, u32 size, u32* got);
int OS_FileSeek(u32 file, u32 origin, u64 offset); /* offset as signed for CUR and END */
int OS_FileTell(u32 file, u64* position);
int OS_FileClose(u32 file);
int OS_FileSize(const char* path, u64* size);
/* 0 when the probe ran; *exists non-zero when the path exists. */
int OS_FileExists(const char* path, u32* exists);
/* The first logical block of an open file on the inserted disc; 0 and the
 * block, -1 when the file is not on a disc. */
int OS_FileGetLBA(u32 file, u32* lba);

typedef struct {
    char name[256];
    u32 isDirectory;
} OS_DIRENTRY;

int OS_OpenDirectoryAndReadFirstEntry(const char* path, u32 options, u32* directory, OS_DIRENTRY* entry);
int OS_ReadNextDirectoryEntry(u32 directory, OS_DIRENTRY* entry); /* non-zero at the end */
int OS_CloseDirectory(u32 directory);
/* Opens a path for reading without the streaming layer (warms a file system's
 * caches); 0 on success. */
int OS_Open(const char* path, u32 options, u32* file);
int OS_Close(u32 file);

/* The one open under the file calls above, for a host path (not mapped):
 * opens for reading without blocking and answers a descriptor only for a
 * regular file (directory 0), a directory (directory 1) or either (2, as
 * OS_Open takes); anything else (a FIFO, a device, a socket) is closed again,
 * logged, and answered as a missing file: -1. The descriptor blocks on reads
 * as usual. */
int OS_OpenHostFile(const char* hostPath, int directory);

/* The drive stand-in answers OS_FileGetLBA through this hook. */
typedef int (*OS_LBA_RESOLVER)(const char* hostPath, u32* lba);
void OS_SetLbaResolver(OS_LBA_RESOLVER resolver);
/* ...and fails OS_FileRead (OS_FILE_ERROR, nothing read) on its bad sectors
 * through this one: non-zero when reading `size` bytes at `offset` of the
 * file must fail. */
typedef int (*OS_READ_FAULT_CHECK)(const char* hostPath, u64 offset, u32 size);
void OS_SetReadFaultCheck(OS_READ_FAULT_CHECK check);

/* ---- accounting for tests ------------------------------------------------- */

typedef struct {
    u32 tasks;     /* spawned and not yet deleted */
    u32 queues;
    u32 semaphores;
    u32 timers;
    u32 pools;
    u32 allocations; /* OS_MemAlloc blocks not yet freed */
    u64 allocatedBytes;
    u32 files;       /* open file and directory handles */
} OS_ACCOUNTING;

void OS_GetAccounting(OS_ACCOUNTING* out);

#ifdef __cplusplus
}

#include <type_traits>

/* The other shapes in which callers create tasks and timers, over the one
 * implementation above. */
namespace os_shapes {
/* Calls an entry or callback of any result type; the layer sees a u32. */
template <class R, class... A>
inline u32 CallAs(void* fn, A... args) {
    auto f = reinterpret_cast<R (*)(A...)>(fn);
    if constexpr (std::is_void_v<R>) {
        f(args...);
        return 0;
    } else {
        return static_cast<u32>(f(args...));
    }
}
template <class R>
inline u32 WithArgument(void* fn, void* argument) { return CallAs<R, void*>(fn, argument); }
template <class R>
inline u32 WithoutArgument(void* fn, void*) { return CallAs<R>(fn); }
}  // namespace os_shapes

u32 OS_TaskSpawnAny(const char* name, u32 priority, u32 stack, u32 (*invoke)(void* fn, void* argument), void* fn,
                    void* argument);
int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void* fn, void* context), void* fn, void* context);

template <class R>
inline u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, R (*entry)(void*), void* argument,
                             u32 = 0) {
    return OS_TaskSpawnAny(name, priority, stack, os_shapes::WithArgument<R>, reinterpret_cast<void*>(entry),
                           argument);
}
template <class R>
inline u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, R (*entry)(), void* = nullptr, u32 = 0) {
    return OS_TaskSpawnAny(name, priority, stack, os_shapes::WithoutArgument<R>, reinterpret_cast<void*>(entry),
                           nullptr);
}
/* Five-argument form: options 0. */
inline u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, void* argument) {
    return OS_TaskSpawnParam(name, priority, stack, entry, argument, 0u);
}

template <class R>
inline int OS_TimerCreateParam(u32* timer, R (*callback)(void*), void* context) {
    return OS_TimerCreateAny(timer, os_shapes::WithArgument<R>, reinterpret_cast<void*>(callback), context);
}
/* Two-argument form: a callback without an argument, or one that gets null. */
template <class R>
inline int OS_TimerCreate(u32* timer, R (*callback)()) {
    return OS_TimerCreateAny(timer, os_shapes::WithoutArgument<R>, reinterpret_cast<void*>(callback), nullptr);
}
template <class R>
inline int OS_TimerCreate(u32* timer, R (*callback)(void*)) {
    return OS_TimerCreateParam(timer, callback, nullptr);
}
/* Three-argument form: the third word is handed to a callback that takes one. */
template <class R>
inline int OS_TimerCreate(u32* timer, R (*callback)(), u32) {
    return OS_TimerCreate(timer, callback);
}
template <class R>
inline int OS_TimerCreate(u32* timer, R (*callback)(void*), u32 context) {
    return OS_TimerCreateParam(timer, callback, reinterpret_cast<void*>(static_cast<uintptr_t>(context)));
}
#endif /* __cplusplus */

#endif
