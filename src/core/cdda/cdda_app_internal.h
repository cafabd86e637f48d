// The audio CD navigator's module record and the calls its files share: the
// table of contents and CD-Text (read at start, queried by the host), the
// task and its messages, and the event handling on the reader's and the
// engine's tasks.
//
// Threads: the host's (start, commands, queries), "CDDATask" (every playback
// decision) and the reader's and engine's tasks (callbacks). The fields that
// a callback writes or a query reads without a lock are atomic. The TOC and
// CD-Text images are written only while the navigator starts, before the
// task and the callbacks exist.
#pragma once

#include <atomic>

#include "core/cdda/cdda_app.h"
#include "util/types.h"

inline constexpr u32 kCddaImageBytes = 2048;
inline constexpr u32 kCddaTocHeaderBytes = 4;
inline constexpr u32 kCddaTocDescriptorBytes = 11;
inline constexpr u32 kCddaCDTextPackBytes = 18;
inline constexpr u32 kCddaTrackSlots = 100;  // track map and shuffle table, tracks 1 to 99
inline constexpr u32 kCddaMaxTrack = 99;

// Play states.
enum : u32 {
    CDDA_STATE_NOT_STARTED = 0,
    CDDA_STATE_PLAYING = 1,
    CDDA_STATE_PAUSED = 2,
    CDDA_STATE_STOPPED = 3,
    CDDA_STATE_FAST_FORWARD = 4,
    CDDA_STATE_FAST_BACKWARD = 5,
};

// Repeat modes.
enum : u32 {
    CDDA_REPEAT_OFF = 0,
    CDDA_REPEAT_AB = 1,
    CDDA_REPEAT_TRACK = 2,
    CDDA_REPEAT_ALL = 3,
};

// Task commands.
enum : u8 {
    CDDA_CMD_PLAY = 0,
    CDDA_CMD_PAUSE_TOGGLE = 1,
    CDDA_CMD_STOP = 2,
    CDDA_CMD_NEXT = 3,
    CDDA_CMD_PREVIOUS = 4,
    CDDA_CMD_FAST_FORWARD = 5,
    CDDA_CMD_FAST_BACKWARD = 6,
    CDDA_CMD_END = 7,
    CDDA_CMD_PLAY_TRACK = 8,
    CDDA_CMD_AB = 9,
    CDDA_CMD_REPEAT_TRACK = 10,
    CDDA_CMD_REPEAT_ALL = 11,
    CDDA_CMD_REPEAT_OFF = 12,
    CDDA_CMD_RANDOM_TOGGLE = 13,
    CDDA_CMD_LIMIT = 14,  // the first command the task refuses
};

// The task message, passed by value through the two-message queue.
struct tagCDDAAPPMESSAGE {
    u8 command;
    u8 track;
    i16 speed;  // 0 keeps the current speed
    u8 reserved[8];
    u8 queued;     // the event handler continues playback: the reader keeps its queue
    u8 keepAB;     // 0: the command clears the A-B state
    u8 stopFirst;  // 1: stop the reader and the engine before moving on
    u8 reserved2;
};
static_assert(sizeof(tagCDDAAPPMESSAGE) == 16, "the queue's message size");

// The drive's full table of contents reduced to the audio session, and what
// the parse found in it.
struct CddaToc {
    u8 image[kCddaImageBytes];
    u32 size;  // bytes of the image that belong to the chosen session's TOC
    u32 entryCount;
    u8 firstTrack;
    u8 lastTrack;
    u8 discType;
    u8 leadOutM;
    u8 leadOutS;
    u8 leadOutF;
    u8 trackMap[kCddaTrackSlots];  // descriptor index of each track
};

struct CddaCDText {
    u8 image[kCddaImageBytes];
    u32 length;  // bytes of the response; 0 when none was read
};

struct tagCDDAAPPCONTROL {
    std::atomic<u32> taskRunning;
    u32 taskId;
    std::atomic<u32> queue;
    std::atomic<u32> playState;
    std::atomic<u32> repeatMode;
    std::atomic<u32> randomFlag;
    std::atomic<u8> abState;  // 0 no point, 1 point A, 2 points A and B
    std::atomic<i16> speed;
    std::atomic<u8> currentTrack;
    std::atomic<u32> trackStart;  // first sector of the current track
    std::atomic<u32> trackEnd;    // last sector of the current track
    std::atomic<u32> ulCurrentPETime;
    std::atomic<u32> ulRepeatATime;
    std::atomic<u32> repeatBTime;
    CddaToc toc;
    std::atomic<void*> drive;
    std::atomic<void*> reader;
    std::atomic<void*> engine;
    std::atomic<u8> aTrack;
    std::atomic<u32> mutex;  // made while the task already runs
    CddaCDText cdText;
    std::atomic<u32> lastPositionTrack;
    // The task fills the table; the end of a track reads it on the engine's
    // data task.
    std::atomic<u16> shufflePosition;
    std::atomic<u16> shuffleCount;
    std::atomic<u16> shuffleTable[kCddaTrackSlots];
};

// The one module record (zero at load).
extern tagCDDAAPPCONTROL CddaAppControl;

// ---- table of contents and CD-Text (cdda_toc*.cpp, cdda_cdtext*.cpp) ----------
// 0 read, -1 the drive reports no CD-Text, -2 a drive error.
i32 cddaAppLoadCDText();
// 0 read, -2 a drive error, -3 the first session is not session 1.
i32 cddaRetrieveCddaTOC();
// 0, or -1 (logged) when the TOC cannot be played: first or last track
// outside 1 to 99, first above last, a track's descriptor or the lead-out
// missing.
i32 cddaParseCddaTOC();
// First and last sector of a track of the parsed TOC (the last 0xFFFFFFFF
// when the next start lies in the pre-gap).
u32 cddaTrackStartSector(u8 track);
u32 cddaTrackEndSector(u8 track);

// ---- task (cdda_app_task*.cpp, cdda_app_start.cpp) ------------------------------
i32 cddaAppStartNav();
i32 cddaAppPauseNav();
void cddaAppStopNav();
u32 cddaAppTask(void* unused);

// ---- test hook (cdda_shuffle.cpp) -------------------------------------------------
// A fixed seed for every later switch-on of random order in place of the tick
// count; null goes back to the tick count.
void cddaShuffleSetTestSeed(const u32* seed);
