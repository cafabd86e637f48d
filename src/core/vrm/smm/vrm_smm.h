// The DVD-VR state machine: the navigator's handle, its task "VRMThread" and
// messages, the five state variables, the two play contexts with their trick
// tables, and the state, cell and VOB-play functions that run on that task.
//
// Threads: the task is the only writer of the state variables and of the
// contexts' play fields; the reader's and the engine's callbacks, the two
// still timers and the host threads only post messages (never waiting, but
// for the host's own user operations) and read or update the contexts under
// the data semaphore. Everything the task reads without a lock is atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_sru.h"
#include "util/types.h"

// ---- results ---------------------------------------------------------------

inline constexpr u32 VRM_OK = 0;
inline constexpr u32 VRM_FAILED = 1;
inline constexpr u32 VRM_CELL_INFO_FAILED = 2;  // the failure event has already gone out
inline constexpr u32 VRM_DENIED = 5;            // a main-state change the matrix refuses
inline constexpr u32 VRM_NOT_TAKEN = 6;         // the dispatcher leaves the message to the task

// ---- messages --------------------------------------------------------------

enum : u32 {
    VRM_MSG_SRC_UOP = 0,  // the host's user operations
    VRM_MSG_SRC_SMM = 1,  // the navigator's own events
    VRM_MSG_SRC_DAM = 3,  // repeat notifications
};

// Source 0: user operations.
enum : u32 {
    VRM_MSG_PLAY = 0,
    VRM_MSG_PG_SET_PLAY = 1,
    VRM_MSG_PG_PLAY = 2,
    VRM_MSG_PL_PLAY = 3,
    VRM_MSG_PG_TIME_PLAY = 4,
    VRM_MSG_PL_TIME_PLAY = 5,
    VRM_MSG_FORWARD_SCAN = 6,
    VRM_MSG_BACKWARD_SCAN = 7,
    VRM_MSG_PG_EP_PLAY = 8,
    VRM_MSG_PL_EP_PLAY = 9,
    VRM_MSG_FORWARD_SKIP = 10,
    VRM_MSG_BACKWARD_SKIP = 11,
    VRM_MSG_PG_BM_PLAY = 12,
    VRM_MSG_PL_BM_PLAY = 13,
    VRM_MSG_PAUSE_ON = 14,
    VRM_MSG_PAUSE_OFF = 15,
    VRM_MSG_STILL_OFF = 16,
    VRM_MSG_STOP = 17,
    VRM_MSG_RESUME = 18,
    VRM_MSG_AUDIO_SELECT = 19,
    VRM_MSG_SUBPIC_ON = 20,
    VRM_MSG_SUBPIC_OFF = 21,
    VRM_MSG_NEXT_PG_PLAY = 22,
    VRM_MSG_REPEAT_ALL = 23,
    VRM_MSG_REPEAT_PG = 24,
    VRM_MSG_REPEAT_PL = 25,
    VRM_MSG_REPEAT_EP = 26,
    VRM_MSG_REPEAT_A_TO_B = 27,
    VRM_MSG_CLEAR_REPEAT = 28,
    VRM_MSG_ORIGINAL_AUDIO = 29,
    VRM_MSG_ERASED_CELLS = 30,
    VRM_MSG_PG_THUMBNAIL = 31,  // a1: the request record, owned by the message
    VRM_MSG_PL_THUMBNAIL = 32,  // a1: as 31
    VRM_MSG_EXIT = 33,
    VRM_MSG_UOP_LIMIT = 34,  // the first id the dispatcher answers 0 without acting
};

// Source 1: the navigator's own events.
enum : u32 {
    VRM_MSG_DECODE_DONE = 35,  // a1: the decoded play's context
    VRM_MSG_PG_END = 38,
    VRM_MSG_CELL_END = 40,
    VRM_MSG_STREAM_BEGIN = 41,
    VRM_MSG_STILL_TIMEOUT = 42,
};

// Source 3: repeat notifications.
enum : u32 {
    VRM_MSG_DAM_ALL_END = 37,
    VRM_MSG_DAM_PG_END = 38,
    VRM_MSG_DAM_PL_END = 39,
    VRM_MSG_DAM_EP = 40,     // a1: entry-point number
    VRM_MSG_DAM_CELL = 41,   // a1: cell number
    VRM_MSG_DAM_STILL = 42,  // a1: still number
    VRM_MSG_DAM_AB_TIMEOUT = 100,
};

// a1 is pointer-sized: it carries a play context or a thumbnail request.
struct tagVRM_MSG {
    u32 source;
    u32 id;
    uintptr_t a1;
    u32 a2;
};

inline constexpr u32 kVrmQueueDepth = 20;

// ---- state variables -------------------------------------------------------

enum : u32 {
    VRM_SMM_VAR_MAIN = 0,
    VRM_SMM_VAR_DOMAIN = 1,
    VRM_SMM_VAR_SPARE = 2,
    VRM_SMM_VAR_CELL = 3,
    VRM_SMM_VAR_VOB = 4,
    VRM_SMM_VAR_COUNT = 5,
};

enum : u32 {
    VRM_SMM_STATE_INIT = 0,
    VRM_SMM_STATE_STOP = 1,
    VRM_SMM_STATE_PLAY = 2,
    VRM_SMM_STATE_PAUSE = 3,
    VRM_SMM_STATE_TRICK = 4,
    VRM_SMM_STATE_COUNT = 5,
};

enum : u32 { VRM_SMM_DOMAIN_PG = 0, VRM_SMM_DOMAIN_PL = 1 };
enum : u32 { VRM_SMM_VOB_MOVIE = 0, VRM_SMM_VOB_STILL = 1 };

// Request codes of a play context: what to do once its data is decoded.
enum : u32 {
    VRM_REQ_PG_LAST_CELL = 25,  // the last cell of a program ended
    VRM_REQ_ONE_PG_END = 26,
    VRM_REQ_ALL_PG_END = 27,
    VRM_REQ_PL_END = 28,
    VRM_REQ_NONE = 34,
};

// ---- play contexts ---------------------------------------------------------

struct tagVRM_MOVIE_TAIL {
    u32 ulNextStillAudioType;  // 0-3; 4 when no still follows
    u32 ulAudioStream;         // 0 or 1
    u32 ulChannelMode;         // 0-4
    u32 ulSubpicStreams;       // of the movie stream information
    u64 ullCellStartPts;       // the cell's start time stamp
    u64 ullStartTime;          // SPM 23 when the play was filled
    u16 usEpIndex;             // SPM 18 when filled; advanced as entry points pass
    u16 usEpCount;
    IFO_MOVIE_EP* psEp;  // the context's own copy of the cell's entry points (OS_MemAlloc)
};

struct tagVRM_STILL_TAIL {
    u32 ulLastStill;  // 1: the still is its cell's last
    u32 ulAudioType;  // 0 none (shown by the still timer), 1 original, 2 additional, 3 both
    u32 ulChannelMode;
    u32 ulAudioKind;       // this still: 0 original, 1 additional, 2 none
    u32 ulOtherAudioKind;  // the other still's
    u32 aulAudioWord[2];
    u32 ulAudioBegun;   // 1 once the audio's begin of stream has come on the second input
    // 1 from the audio's second read, made once its stream was added, to that
    // read's begin of stream.
    u32 ulAudioReread;
    u64 ullAudioOffset;  // 93003 or 93600
    u64 ullStartTime;    // SPM 23 when filled
    u64 ullStillOffset;  // SPM 24 when filled
    u16 usEpIndex;
    u16 usEpCount;
    IFO_STILL_EP* psEp;  // the context's own copy of the still cell's entry points (OS_MemAlloc)
};

// One play handed to the reader. Zeroed and filled by the VOB plays under the
// data semaphore; read and advanced by the engine's callbacks under it. The
// two tails are kept apart (not overlaid) so that each copy of entry points
// is freed as what it is, whatever kind the context last held.
struct tagVRM_PLAY_CONTEXT {
    u8 ucPlaylist;  // 0 for programs
    u8 ucProgram;
    u16 usCell;
    u32 ulScope;           // 0 all programs, 1 one program
    u32 ulCellKind;        // 0 movie, 1 still
    u32 ulNextCellKind;    // 0 movie follows, 1 a still with streams of its own, 2 nothing new
    u32 ulRequestCode;     // VRM_REQ_*, or a status code pending for a still without audio
    i32 lRate;             // 1000, or the signed trick rate
    u32 ulAspect;          // SPM 13; later the aspect last applied
    u32 ulContinuation;    // follows the previous play without a decoder flush
    u32 ulEndMarker;       // no play follows this one
    u32 ulStreamsChanged;  // set up the streams at decode done
    u64 ullCurTime;        // 90 kHz within the program or playlist
    u16 usEpOffset;        // SPM 17
    u16 usVobNo;           // M_VOBI or S_VOGI number
    u8 aucSti[4];  // movie: own, next movie, next still VOB, next still audio; still: still, VOB, audio, next
                   // VOB
    u16 usMVobType;  // movie: the M_VOBI type; still: next still audio and next movie STI (a byte each)
    tagVRM_MOVIE_TAIL sMovie;
    tagVRM_STILL_TAIL sStill;
};

// Result of the look-ahead.
struct tagVRM_NEXT_CELL {
    u32 ulKind;    // 0 movie, 1 still with streams of its own, 2 nothing that needs new streams
    u32 ulDetail;  // kind 0: next movie STI (low byte); kind 1: next still's audio type
    u8 ucSVobSti;
    u8 ucSAaSti;  // 0 when the still has no additional audio
};

// ---- resume and play information ------------------------------------------

inline constexpr u32 VRM_STOP_MARKER_STOPPED = 1;
inline constexpr u32 VRM_STOP_MARKER_RATE_RESTORED = 2;
inline constexpr u32 VRM_STOP_MARKER_TRICK_ENDED = 4;

struct tagVRM_RESUME_INFO {
    u32 ulEndFlag;   // playback ran to the end of the last program and stopped
    u32 ulPosition;  // byte 0 playlist (0: a program), byte 1 program
    u64 ullTime;     // 90 kHz within the program or playlist
    u32 ulScope;
    u32 ulStopMarker;  // VRM_STOP_MARKER_*
};

struct tagVRM_PLAY_INFO {
    u8 ucPlaylist;
    u8 ucProgram;
    u16 usEp;
    u32 ulScope;
    u32 ulCellKind;
    u32 ulStillAudioType;  // 4 for a movie
    i32 lRate;
    u32 ulAspect;
    u32 ulAudioA;
    u32 ulAudioB;
    u32 ulSubpicStreams;
    u64 ullTime;
    u8 ucVideoSti;
    u8 ucAudioSti;
    u16 usCell;
    u8 ucStreamNo;
    u16 usMVobType;
};

// ---- the handles -----------------------------------------------------------

struct VRM_HANDLE {
    void* pvDr;                  // disc reader
    void* pvPe;                  // presentation engine
    std::atomic<u32> ulDataSem;  // guards the two play contexts; 0 when none
    std::atomic<u32> ulSmmInit;
    std::atomic<u32> ulDamInit;
    std::atomic<u32> ulIfoInit;
    std::atomic<u32> ulPbmInit;
    std::atomic<u32> ulThreadRun;
};

struct VRM_SMM_HANDLE {
    u32 ulTask;
    u32 ulQueue;
    u32 ulStillTimer;
    u32 ulStillTrickTimer;
    u32 ulStateSem;
    std::atomic<u32> aulState[VRM_SMM_VAR_COUNT];  // read by the task without the semaphore
    tagVRM_RESUME_INFO sResume;
    tagVRM_PLAY_CONTEXT asCtx[2];       // SPM 33 names the current one
    VRM_TRICK_TABLE asTrick[2];         // one per context; entries OS_MemAlloc'd
    std::atomic<u32> ulStillRemainder;  // milliseconds saved when a still without audio pauses
};

extern VRM_HANDLE gsVrmHandle;
extern VRM_SMM_HANDLE gsSmmHandle;

// Zeroes the whole block (VRM_SMM_Deinit's last step; atomics cannot be
// memset).
void smmResetHandle(VRM_SMM_HANDLE& handle);

// ---- task and messages -----------------------------------------------------

u32 VRM_SMM_Init(void);
u32 VRM_SMM_Deinit(void);
// From a host thread: waits for room. 0 queued, 1 refused.
u32 VRM_SMM_SendMsg(const tagVRM_MSG* msg);
// From the task, a callback or a timer: never waits; a full queue keeps the
// message, in order, on the overflow list until the task has room.
u32 VRM_SMM_PostMsg(const tagVRM_MSG* msg);
inline u32 VRM_SMM_PostMsg(u32 source, u32 id, uintptr_t a1 = 0, u32 a2 = 0) {
    const tagVRM_MSG msg{source, id, a1, a2};
    return VRM_SMM_PostMsg(&msg);
}
// Drops the queued (and overflowed) events of sources 1 and 3; the host's
// user operations stay, in order. Non-zero, as an empty receive answers.
u32 VRM_SMM_FlushMsg(void);
// Frees what a message owns (the thumbnail request of 31 and 32) when it is
// dropped or never delivered.
void smmFreeMsg(const tagVRM_MSG& msg);
u32 smmStillTimerCallback(void);
u32 smmStillTrickTimerCallback(void);

// ---- state machine ---------------------------------------------------------

extern const u32 kVrmSmmMatrix[VRM_SMM_STATE_COUNT][VRM_SMM_STATE_COUNT];

u32 VRM_SMM_StateChange(u32 variable, u32 value);
u32 VRM_SMM_GetState(u32 variable);
tagVRM_PLAY_CONTEXT* VRM_SMM_GetCurContext(void);
tagVRM_PLAY_CONTEXT* smmGetOtherContext(void);
VRM_TRICK_TABLE* smmGetTrickTable(const tagVRM_PLAY_CONTEXT* context);
// Writes the VOB-kind variable under the state semaphore without its actions.
u32 smmSetVobKindDirect(u32 kind);

u32 smmInitEntry(void);
u32 smmStopEntry(void);
u32 smmPlayEntry(void);
u32 smmPauseEntry(void);
u32 smmPauseExit(void);
u32 smmTrickExit(void);
u32 smmCellPbEntry(void);
u32 smmVobStillExit(void);

// The data semaphore around a context access; false when it failed.
bool smmTakeData(void);
bool smmGiveData(void);

// ---- play information, resume, timers, end of playback ---------------------

u32 VRM_SMM_GetCurPlayInfo(tagVRM_PLAY_INFO* out);
u32 VRM_SMM_GetResumeInfo(tagVRM_RESUME_INFO* out);
u32 VRM_SMM_ResumePlayback(void);
u32 VRM_SMM_Stop(u32 mode);
u32 VRM_SMM_StartStillTimer(void);
u32 VRM_SMM_StartStillTrickTimer(void);
u32 smmHandleStillEpChange(void);
u32 smmSendEndStatusEvent(u32 requestCode);
u32 VRM_SMM_SetVideoFormat(u32 flag);
// A 90 kHz time as {hours, minutes, seconds, frames} at the disc's frame rate.
void smmTimeToHmsf(u64 time, u8 out[4]);
// 25 on 625/50 material, else 30.
u32 smmFrameRate(void);

// ---- program and playlist handlers -----------------------------------------

u32 smmPgPlayState(u32 id);
u32 smmPlPlayState(u32 id);
u32 smmPgTrickState(u32 id);
u32 smmPlTrickState(u32 id);
u32 smmPgSetPlayState(void);
u32 smmPgSetTrickState(void);

// ---- VOB plays, cells, streams (the cell half of the navigator) -------------

u32 smmMVobDrPlay(void);
u32 smmMVobDrTrickPlay(void);
u32 smmSVobDrPlay(void);
u32 smmSVobDrTrickPlay(void);
u32 smmGetNextCellSti(tagVRM_NEXT_CELL* next);
u32 smmIsLastCell(void);
u32 VRM_SMM_CellPbInit(void);
u32 VRM_SMM_StillVobPbInit(u8 still);
u32 smmCellPlayState(u32 id);
u32 smmCellTrickState(u32 id);
u32 smmVobPlayEntry(void);
u32 smmVobStillEntry(void);
u32 smmTrickEntry(void);
u32 smmHandleVobDecodeDone(tagVRM_PLAY_CONTEXT* decoded);
u32 VRM_SMM_StillOff(void);
u32 smmUpdateMVobAttributes(void);
u32 smmUpdateSVogAttributes(tagVRM_PLAY_CONTEXT* context);
