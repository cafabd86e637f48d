// The disc reader: a module behind an opaque handle. A navigator declares what
// it plays (DRIdentifyType), attaches one output stream per input it needs
// (DRAttachStream builds one prefetcher with its task per stream), registers
// its event handler and drives playback with DRPlay and the stop and queue
// calls. Every call except DRCreate, DRDelete, DRGetStatus and DRGetTimestamp
// runs under the handle's mutex; no prefetch task ever takes it.
//
// Results: 0 success; -1 null handle or pointer, or a failed operation; -3 the
// handle's state does not allow the call; -4 an invalid parameter or no
// prefetcher for the stream; -5 the stream is already attached. Most failures
// are also reported to the attached handler as DR_EVENT_COMMAND_ERROR with the
// call's command id.
//
// Decisions recorded here:
// - DRGetStatus answers through a uintptr_t: items 2 and 3 are the contexts of
//   play commands, which are pointers.
// - The queue bits of DRGetStatus item 1 are the prefetcher's own: bit 0 the
//   output stream has been drained, bit 1 a play command is queued.
// - Stream indices above 3 find no prefetcher (-4), they never index past the
//   four slots; 5 keeps its meaning for DRQueueControl and DRGetStatus.
// - The DRPlay variants are C++ overloads (a C interface cannot overload);
//   everything else has C linkage. The header is C++ (its enums have a fixed
//   underlying type).
#pragma once

#include <stdint.h>

#include "util/types.h"

class cStream;

// The enums carry a fixed 32-bit type: callers pass numbers the enumerators
// do not list, and those must arrive as they are to be refused.
extern "C" {

enum _tagDR_DISK_TYPE : u32 {
    DR_DISK_TYPE_CDDA = 0,
    DR_DISK_TYPE_VCD = 1,
    DR_DISK_TYPE_CDDA_OTHER = 2,  // no navigator passes it
    DR_DISK_TYPE_DVD = 3,
    DR_DISK_TYPE_VRM = 4,
    DR_DISK_TYPE_HDDVD_STANDARD = 5,
    DR_DISK_TYPE_HDDVD_ADVANCED = 6,
    DR_DISK_TYPE_BDROM = 7,
    DR_DISK_TYPE_MEDIA_FILE = 8,  // needs no drive
    DR_DISK_TYPE_BDAV = 9,
    DR_DISK_TYPE_DIVX = 10,
    DR_DISK_TYPE_ASF = 11,
};

// The first stream attached must be 0 and the last detached is 0.
enum _tagDR_STREAM : u32 {
    DR_STREAM_0 = 0,
    DR_STREAM_1 = 1,
    DR_STREAM_2 = 2,
    DR_STREAM_3 = 3,
    DR_STREAM_NONE = 5,  // refused by DRQueueControl, answered with 0 by DRGetStatus
};

#define DR_STREAMS 4

// Receivers refuse codes of 6 and above.
enum _tagDR_EVENT_CODE : u32 {
    DR_EVENT_NONE = 0,
    DR_EVENT_COMMAND_TAKEN = 1,  // a prefetch task took a command and its queue is empty again; data 0
    DR_EVENT_ERROR = 2,          // read failure or failing file or platform call; data 0 or a negative code
    DR_EVENT_COMMAND_ERROR = 3,  // data: the command id below
    DR_EVENT_PLAY = 4,           // BD-ROM: request for the next play command
    DR_EVENT_CLIP_READ = 5,      // BDAV: while a clip is read
};

// Command ids of DR_EVENT_COMMAND_ERROR.
enum _tagDR_COMMAND_ID : u32 {
    DR_ATTACH_EVENT = 0,
    DR_ATTACH_LOADER = 1,
    DR_IDENTIFY_TYPE = 2,
    DR_ATTACH_STREAM = 3,
    DR_DETACH_STREAM = 4,
    DR_STREAM_INFO = 5,
    DR_PLAY_CD = 6,
    DR_PLAY_DVD = 7,  // also the DivX and ASF variants
    DR_PLAY_REPACKAGED_PES = 8,
    DR_PLAY_VRM = 11,
    DR_PLAY_BDROM = 14,
    DR_PLAY_BDAV = 15,
    DR_SET_DVD_ANGLE = 16,
    DR_SET_DVD_SPEED = 17,
    DR_SET_BDROM_ANGLE = 18,
    DR_STOP = 19,
    DR_STOP_STREAM = 20,
    DR_QUEUE_CONTROL = 21,
    DR_RESET = 22,
};

enum _tagDR_STATCMD : u32 {
    DR_STAT_BUSY = 0,
    DR_STAT_QUEUES = 1,  // bit 0 output drained, bit 1 a command queued
    DR_STAT_CONTEXT = 2,
    DR_STAT_NEXT_CONTEXT = 3,
    DR_STAT_CELL_POSITION = 4,
    DR_STAT_PLAY_RATE = 5,
};

enum tagDR_QUEUE_CMD : u32 {
    DR_QUEUE_ENABLE = 0,
    DR_QUEUE_DISABLE = 1,
    DR_QUEUE_DROP = 2,
};

typedef u32 (*DR_EVENT_HANDLER)(void* context, _tagDR_EVENT_CODE code, void* data);

// The data of DR_EVENT_PLAY: the command's context, and the handler's answer
// (0 go on; 1 not yet, ask again while data is queued; anything else cancel).
struct tagDR_PLAY_REQUEST {
    void* context;
    u32 reply;
};

// ---- play parameters (one record per format) -------------------------------

// Audio CD and Video CD.
struct _tagDR_PARAMS_CD {
    u32 addressFormat;  // 0 packed M << 16 | S << 8 | F; 1 sector numbers; 2 refused
    u32 mode;           // 0 stop first and wait; 1 drop queued commands; else neither
    u32 start;
    u32 end;
    u32 sectorKind;  // the audio CD prefetcher accepts only 1
    i16 speed;       // negative plays backward
    u32 trick;       // read by the Video CD prefetcher
};

struct _tagDR_PARAMS_DVD {
    u32 kind;  // 2 NAV-pack driven; 1 raw reading of the range; 0 refused
    u32 mode;  // 0 and 2 stop the prefetcher first and wait; 1 drop queued commands
    u32 firstSector;
    u32 lastSector;
    u32 trickSector;  // the cell's last VOBU, or the resume sector of a mode-2 command
    u32 cellFlag;
    u32 lastCellFlag;
};

// The unlisted words (after playType and after backward) are not read.
struct _tagDR_PARAMS_VRM {
    u32 stream;
    u32 playType;  // main stream: 0 movie, 1-3 still; second stream: 2 still audio, 3 additional audio
    u32 unused2;
    struct VRM_TRICK_TABLE* trickTable;  // the DVD-VR navigator's record (core/vrm/vrm_sru.h)
    u32 vobuSkip;
    u32 backward;
    u32 unused6;
    u32 trickRead;
    u32 startSector;
    u32 sectorExtent;  // movie: last sector; still and audio: number of sectors
    u64 startTime;     // 90 kHz
    u64 endTime;
    u32 seamlessGap;  // movie: non-zero queues the play as a continuation
};

struct _tagDR_PARAMS_BDAV {
    u32 stream;
    u32 connection;
    u8 directory;          // n of "BDAV%.0u"
    const char* clipName;  // five decimal digits
    u32 inTime;
    u32 outTime;
    u8 stcId;
    u32 bridgeBeforeNext;  // a bridge clip follows this clip
    u32 bridgeBeforeThis;  // a bridge clip precedes this clip
    const char* bridgeClipName;
    u32 reverse;
    u8 trickLevel;
};

struct _tagDR_PARAMS_BDROM {
    u32 stream;
    u32 connection;
    const char* clipName;  // five decimal digits; required
    u32 inTime;            // 45 kHz
    u32 outTime;
    u32 playlist;
    u32 playItem;
    u32 title;
    u8 stcId;
    u32 backward;
    u8 skipStep;
    u8 stereoscopic;
    u8 force2D;
    const char* dependentClipName;  // required when stereoscopic
    i32 dependentPid;               // not negative when stereoscopic
    void* dependentContext;
};

// Media files through the platform repackager.
struct _tagDR_PARAMS_REPACKAGED_PES {
    const char* fileName;
    u32 noSeek;
    u32 multiplex;
    u32 blockSize;
    u32 startPosition;  // milliseconds
    i32 readInterval;   // signed trick-play step, 0 normal play
    u32 word6;
    u32 mediaFormat;
    u32 word8;
    u32 word9;
    u32 word10;
    void* navigatorContext;  // copied, not read
    void* mediaHeader;       // the platform's converted header, or null
    u32 extraValue;
};

struct _tagDR_INFO_PARAMS_REPACKAGED_PES {
    const char* fileName;
    u32 blockSize;
    u32 mediaFormat;
};

// Callers rely only on the shape (a name, u16 values, u32 values) and that the
// command carries a start position, a read interval and a media header
// pointer; the names of the remaining words are ours.
struct _tagDR_PARAMS_DIVX {
    const char* fileName;
    u16 videoStream;
    u16 audioStream;
    u16 subtitleStream;
    u32 startPosition;
    u32 readInterval;
    void* mediaHeader;
    u32 value7;
    u32 value8;
};

struct _tagDR_PARAMS_ASF {
    const char* fileName;
    u16 videoStream;
    u16 audioStream;
    u32 unused;  // not read by DRPlay
    u32 startPosition;
    u32 readInterval;
    void* mediaHeader;
    u32 value7;
    u32 value8;
    u32 value9;
    u32 value10;
};

// The type-2 information block that every prefetcher sends before its data
// (drSendTimingInfo); consumers read it from the payload.
struct tagDR_TIMING_INFO {
    u32 type;  // 2
    u8 firstCode;
    u8 secondCode;
    u8 pad[2];
    u32 start;  // 45 kHz
    u32 end;
};

// The kind-3 information block that the DVD-Video prefetcher sends for every
// NAV pack, before the data that holds it.
struct tagDR_VOBU_INFO {
    u32 kind;        // 3
    u32 vobuNumber;  // running number of the VOBU
    u32 cellFlag;    // the play command's cell flag
};

// ---- calls -----------------------------------------------------------------

[[nodiscard]] i32 DRCreate(void** handle);
// Callers stop and detach every stream first.
[[nodiscard]] i32 DRDelete(void* handle);
// The drive handle (null for file media) and its capabilities.
[[nodiscard]] i32 DRAttach(void* handle, void* loader);
[[nodiscard]] i32 DRIdentifyType(void* handle, _tagDR_DISK_TYPE type);
[[nodiscard]] i32 DRAttachStream(void* handle, cStream* output, _tagDR_STREAM stream);
[[nodiscard]] i32 DRDetachStream(void* handle, _tagDR_STREAM stream);
[[nodiscard]] i32 DRReset(void* handle);
// One handler per handle; a later attach replaces the earlier one. Handlers
// run on the caller's task (command errors, under the mutex) or on a prefetch
// task, and must not call back into the same handle.
[[nodiscard]] i32 DRAttachEventHandler(void* handle, DR_EVENT_HANDLER handler, void* context);
[[nodiscard]] i32 DRDetachEventHandler(void* handle);
// The handler's result, or -1 (as u32) when none is attached.
u32 drNotifyEvent(void* handle, _tagDR_EVENT_CODE code, void* data);
[[nodiscard]] i32 DRStop(void* handle);
[[nodiscard]] i32 DRStopStream(void* handle, _tagDR_STREAM stream);
[[nodiscard]] i32 DRQueueControl(void* handle, _tagDR_STREAM stream, tagDR_QUEUE_CMD command);
[[nodiscard]] i32 DRGetStatus(void* handle, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out);
[[nodiscard]] i32 DRSetDVDSpeed(void* handle, u32 skip_vobu, u32 read_until_ref);
[[nodiscard]] i32 DRSetDVDAngle(void* handle, u32 angle, u32 first, u32 second);
[[nodiscard]] i32 DRStopAtPoint(void* handle, int mode, u32* point, void** context);
u32 DRGetTimestamp(void* handle, u32 time, int kind);
// Bytes first to last (inclusive) of a file, under the drive's device semaphore.
[[nodiscard]] i32 DRReadFile(void* handle, const char* path, void* buffer, u32 bufferSize, u32 first,
                             u32 last);
[[nodiscard]] i32 DRStreamInfo(void* handle, _tagDR_INFO_PARAMS_REPACKAGED_PES* params, void* context);

}  // extern "C"

// The context travels unchanged into the command, every message and event it
// produces.
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_CD* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_DVD* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_VRM* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_BDAV* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_BDROM* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_REPACKAGED_PES* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_DIVX* params, void* context);
[[nodiscard]] i32 DRPlay(void* handle, _tagDR_PARAMS_ASF* params, void* context);

// Pointer-free records that the host fills keep their sizes.
static_assert(sizeof(_tagDR_PARAMS_CD) == 28, "seven words");
static_assert(sizeof(_tagDR_PARAMS_DVD) == 28, "seven words");
static_assert(sizeof(tagDR_TIMING_INFO) == 16, "type, two codes, start, end");
static_assert(sizeof(tagDR_VOBU_INFO) == 12, "kind, VOBU number, cell flag");
