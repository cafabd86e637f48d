// Playlist control: what turns a loaded playlist into reader and decoder
// work on the engine task. Playlist start and stop, play-item and
// sub-play-item start with their stream contexts, the stream configuration
// of each kind, the play location with its marks and the random and shuffle
// order, and the picture-in-picture window. The stream begin and end
// handlers and the playlist completion are in pbc_commands.h.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_config.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_enabled.h"

// Reader streams and presentation-engine inputs share these numbers.
enum : u32 {
    PBC_DR_STREAM_MAIN = 0,
    PBC_DR_STREAM_SUBPATH = 1,  // synchronous or picture-in-picture sub path
    PBC_DR_STREAM_IG = 2,       // asynchronous interactive graphics
    PBC_DR_STREAM_TEXTST = 3,   // text subtitles
    PBC_DR_STREAM_NONE = 5,     // the stream is not available
};

// Elementary stream kinds of the lookups and of sub-play-item start. 7 and 8
// are the second entry of a stereoscopic PG or IG pair.
enum : u32 {
    PBC_KIND_VIDEO = 0,
    PBC_KIND_AUDIO = 1,
    PBC_KIND_PG_TEXTST = 2,
    PBC_KIND_IG = 3,
    PBC_KIND_SECONDARY_VIDEO = 4,
    PBC_KIND_SECONDARY_AUDIO = 5,
    PBC_KIND_DEPENDENT_VIEW = 6,
    PBC_KIND_PG_SECOND = 7,
    PBC_KIND_IG_SECOND = 8,
};

// ---- playlist start and stop ---------------------------------------------------------

// shuffleIndex: position in the random/shuffle history, 255 sequential.
// newPlaylist 1: load the clip information and set up the video. 0 started;
// -5 picture-in-picture content that cannot be shown (nothing changed); -1
// failed (the playlist has been stopped).
int PbcPLCtrlStartPL(tagPBC_HANDLE* handle, u32 playlist, u16 playItem, u32 startTime, u8 shuffleIndex,
                     u32 newPlaylist);
// 0; -2 null handle; -1 when the pop-up could not be closed.
int PbcPLCtrlStopPL(tagPBC_HANDLE* handle, u32 unused);

// ---- play-item and sub-play-item start ----------------------------------------------

// time: start for forward play, end for backward play. connection 9 takes
// the play item's own connection condition. configure 1 writes the stream
// registers, prefills and starts the sub-play-items. 0, also when a
// selection fails; -1 unreadable item, reader refusal or IG command failure.
int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE* handle, u16 previousItem, u16 playItem, u32 time, u32 backward,
                          u32 rate, u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection,
                          u32 configure, u32 notifySuppressed);
// kind 1-6 (PBC_KIND_*). 0 or -1.
int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE* handle, u16 playItem, u32 time, u32 connection, u32 kind,
                             u32 stream, u32 prefill);
// Stops reader stream 1 and empties input 1, an item held at its begin of
// stream included; "<caller>: DRStopStream() FAILED!" when the reader refuses.
void pbcplctrlDropSecondaryInput(tagPBC_HANDLE* handle, const char* caller);
// The reader stream (PBC_DR_STREAM_*) that carries a stream of a play item.
u32 PbcPLCtrlGetDRStreamType(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 stream);
// 1 when both stream entries name the same clip, else 0.
int pbcPLCtrlIsSameClip(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 stream, u16 otherItem,
                        u32 otherStream);

// ---- stream configuration -------------------------------------------------------------

// How a PG/TextST or IG stream is presented. presentation: 0 plain 2D, 1
// stereoscopic pair, 2 one stream with an offset sequence, 3 and 4 the
// first and second alternative subtitle streams, 5 none.
struct tagPBC_GRAPHICS_PRESENTATION {
    u32 presentation;
    const tagSTREAM_ENTRY_db* first;
    const tagSTREAM_ENTRY_db* second;
    u8 offsetId;  // 255 none
    u8 flagB;     // the PG entry's flag
    u8 flagA;     // the play item's fixed-offset-during-pop-up flag
    u8 flagC;     // IG: B-B offset direction 0
    u8 flagD;     // IG: B-B offset value
};

// Stream number 0 (or one beyond the entries) removes the stream. 0 or -1.
int PbcPLCtrlConfigPrimaryAudio(tagPBC_HANDLE* handle, u32 playlist, u16 playItem, u32 stream);
int PbcPLCtrlConfigSecondaryAudio(tagPBC_HANDLE* handle, u16 playItem, u32 stream);
int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE* handle, u32 playlist, u16 playItem, u32 stream);
int PbcPLCtrlConfigIG(tagPBC_HANDLE* handle, u32 playlist, u16 playItem, u32 stream);
int PbcPLCtrlConfigSecondaryVideo(tagPBC_HANDLE* handle, u16 playItem, u32 stream);
int PbcPLCtrlSelectVideo(tagPBC_HANDLE* handle, u16 playItem, u8 baseViewOnly);
int PbcPLCtrlConfigVideoDisplay(tagPBC_HANDLE* handle);
// kind 2 PG/TextST or 3 IG; mode 2, 3, or 4 (PSR 22 bits 1-2). 0 or -1.
int PbcPLCtrlGetGraphicsPresentation(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 stream,
                                     tagPBC_GRAPHICS_PRESENTATION* out, u32 mode);
// 1 when the dependent view is to be played with a video of that format code.
u32 PbcPLCtrlDoPlaySSVideo(u8 sourceVideoFormat);

// ---- play location, marks, random and shuffle --------------------------------------

inline constexpr u32 kPbcNoTime = 0xFFFFFFFF;

// time 0 or 0xFFFFFFFF gives no time; itemBegin 1 at the begin of a play
// item. The current playlist time when a time was given, else 0xFFFFFFFF.
u32 PbcPLCtrlUpdateLocation(tagPBC_HANDLE* handle, u32 time, u32 unused, u32 itemBegin);
// 0; -1 unreadable item or time before its IN time; -2 null out.
int PbcPLCtrlGetPlayListTime(tagPBC_HANDLE* handle, u16 playItem, u32 time, u32* out);
// typeMask 1 entry marks, 3 entry marks and link points. The index among the
// selected marks of the last one at or before the position; -1 before the
// first; 0 for an empty table.
i32 PbcPLCtrlCalculatePLMark(const tagPLAYLISTMARK_db* marks, u16 playItem, u32 time, u8 typeMask);
// 65535 none.
u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE* handle, u16 playItem, u32 backward);
u16 PbcPLCtrlGetPrevPlayitem(tagPBC_HANDLE* handle, u16 playItem);
// 65535 for a playlist without play items.
u16 PbcPLCtrlInitRandomShuffle();
u8 PbcPLCtrlGetRandomShuffleIndex(tagPBC_HANDLE* handle);
void PbcPLCtrlBackupRandomShuffle();
void PbcPLCtrlRestoreRandomShuffle();
void PbcPLCtrlNotifyPlayRateChange(tagPBC_HANDLE* handle, u32 rate);
// The rate last reported as a return to normal speed.
void PbcPLCtrlSetLastNotifiedRate(u32 rate);

inline constexpr u32 kPbcMaxShuffleItems = 999;

struct tagPBC_RANDOM_SHUFFLE {
    u16 historyLength;
    u16 historyIndex;  // 65535 before the first item
    u16 candidateCount;
    u16 candidates[kPbcMaxShuffleItems];
    u16 history[kPbcMaxShuffleItems];
};

// The begin of stream's bookkeeping: the history index becomes shuffleIndex;
// an item at the end of the history is appended, and for a shuffle playlist
// (shuffle 1) taken out of the candidates.
void PbcPLCtrlRecordRandomShuffleItem(u8 shuffleIndex, u16 playItem, u32 shuffle);
const tagPBC_RANDOM_SHUFFLE& PbcPLCtrlGetRandomShuffleState();
// Playback control's own generator, seeded once from the OS clock unless a
// test seeds it first.
void PbcPLCtrlSeedRandom(u32 seed);

// ---- picture-in-picture window and secondary stream display ------------------------

// flag 1: PSR 7 with PSR 8; 0: PSR 7 with the asynchronous PiP time. 0.
int PbcPLCtrlUpdatePIP(tagPBC_HANDLE* handle, u32 flag);
void pbcplctrlDisplaySecondaryAudioVideo(tagPBC_HANDLE* handle, u16 playItem, u32 time, u32 flag);
// 0; -1 when the play item or sub path cannot be read.
int pbcPLCtrlFindSecondaryVideoSubpath(tagPBC_HANDLE* handle, u16 playItem, u32 stream, u32 time, u32* found,
                                       tagSUBPATH_db** subPath, u16* subPlayItem);
int pbcPLCtrlFindSecondaryAudioSubpath(tagPBC_HANDLE* handle, u16 playItem, u32 stream, u32 time, u32* found);
void pbcplctrlConfigPiPWindow(tagPBC_HANDLE* handle, u16 playItem, u16 subPlayItem, u32 time, u32 flag);
// The availability check of a location update with a time while playing
// (host status events 70 to 73).
void pbcplctrlNotifySecondaryAudioVideo(tagPBC_HANDLE* handle, u16 playItem, u32 time);
// The active video window of a periodic location update.
void pbcplctrlConfigActiveVideoWindow(tagPBC_HANDLE* handle);
