// What the playback scenario's handlers share: the one jump inside the
// loaded playlist that every link, skip and repeat goes through, the mark
// and repeat lookups they have in common, and the loading of a playlist by
// its number.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"

inline constexpr u8 kPbcNotRandom = 255;
inline constexpr u32 kPbcMaxPlaylistNumber = 99999;

// Jumps to `time` in `playItem` of the loaded playlist. repeatJump 1: the jump
// back to repeat point A; keepSpeed 1 leaves direction, rate and stream
// pauses as they are. 0 or -1.
int pbcpbscenarioLink(tagPBC_HANDLE* handle, u32 playItem, u32 time, u8 shuffleIndex, int repeatJump,
                      int keepSpeed);

// Where a jump or start lands.
struct PbcScenarioTarget {
    u16 playItem;
    u32 time;
};

// The loaded playlist's AppInfo and mark table; logs "<caller>: Failed to
// get playlist info!" or "<caller>: Failed to get playmark table!". 0 or -1.
int pbcScenarioPlaylistTables(const char* caller, tagAPPINFOPLAYLIST_db** app, tagPLAYLISTMARK_db** marks);

// Whether the playlist plays in a random or shuffle order.
bool pbcScenarioIsRandom(const tagAPPINFOPLAYLIST_db& app);

// The table position of the mark with `ordinal` among the marks whose type
// has a bit in `typeMask`; -1 when there is none.
int pbcScenarioMarkAt(const tagPLAYLISTMARK_db& marks, i32 ordinal, u8 typeMask);

// The mark a link or start by mark names: kind 1 the n-th entry mark
// (counted from 1), any other kind a 0-based table index. Logs "<caller>:
// specified entry mark not found!" and answers -1 when there is none; a
// random or shuffle playlist takes only kind 0 ("<caller>: Operation
// invalid!"). On success `target` is the mark's item at its time, or at the
// item's IN time for kind 1 into an item that may not be entered midway.
int pbcScenarioFindMark(const char* caller, u32 mark, u32 kind, PbcScenarioTarget* target);

// Repeat mode 0 with both points and a pending repeat jump forgotten.
void pbcScenarioClearRepeat(tagPBC_HANDLE* handle);

// Posts ABORT_COMPLETE under "AbortSafe"; a failed post logs `failure`.
void pbcScenarioPostAbortComplete(tagPBC_HANDLE* handle, const char* failure);

// PSR 7 (low 16 bits) and PSR 8 read together under registerLock. 0 or -1.
int pbcScenarioPosition(tagPBC_HANDLE* handle, u16* playItem, u32* time);

// Whether `playlist` can name a playlist file: file names have five digits,
// and a larger number (a register can hold any) would not fit the name the
// database builds. Logs "<caller>: Invalid playlist number" when not.
bool pbcScenarioValidPlaylist(const char* caller, u32 playlist);

// Loads playlist `playlist` as the one played, after the number check above.
// Logs "<caller>: Could not parse playlist" on a failed load. 0 or -1.
int pbcScenarioLoadPlaylist(tagPBC_HANDLE* handle, const char* caller, u32 playlist);

// 0 when the playlist to start equals PSR 6 and stream control is running
// (state 3), else 1: the argument that tells playlist start to set up clips
// and video again.
u32 pbcScenarioRestartFlag(tagPBC_HANDLE* handle, u32 playlist, u32 previousPlaylist);
