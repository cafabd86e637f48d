// The BDAV application interface, called by the engine's BDAV adapter on the
// host's threads (and, for the output channel layout, by the audio polling
// task): start and end of the BDAV databases and media manager, directories
// loaded and unloaded, host playback commands, the choice of the playlist
// that plays, and the queries of directories, playlists, marks, play state,
// times and streams, with the thumbnail requests.
//
// Results: 0 success; -1 DV playlist (never played); -2 bad argument
// (directory, playlist or mark number, null pointer); -3 no memory; -5 not
// initialised, directory not loaded or already loaded, already initialised;
// -6 a database, manager or command step failed; other negative values come
// from the databases. Directories are numbered 0 (BDAV) to 4 (BDAV4),
// playlists from 0 in the order of their directory's playlist table.
// Returned name pointers point into the databases: a directory's until
// BDAVAppUninitialize, a playlist's until its directory is unloaded.
#pragma once

#include "core/metanav/engine/metanav_types.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

extern "C" {

// --- Start, end, directories -------------------------------------------------

// Starts the four BDAV databases, reads every directory's info and menu
// thumbnail headers, copies the directory pictures and creates the BDAV media
// manager (its messenger task starts here). -2 for a null handle (the loader
// is only tested), -5 when already initialised, -6 when the disc counts no
// directory; a failure leaves nothing behind.
int BDAVAppInitialize(void* loader, void* dr, void* pe);
// Cancels the thumbnail requests, ends the manager, unloads the directories
// and ends the databases; 0, or -6 when a step failed (the others still run),
// -5 when not initialised. The resume point goes too.
int BDAVAppUninitialize(void);
// Loads the directory's playlists and its menu and mark thumbnails; -5 when
// already loaded. A failure releases what was loaded.
int BDAVAppLoadDirectory(unsigned char directory);
// Releases what BDAVAppLoadDirectory loaded; -5 when not loaded. The
// directory's info and picture stay until BDAVAppUninitialize.
int BDAVAppUnloadDirectory(unsigned char directory);
// 1 in *loaded after BDAVAppLoadDirectory, else 0.
int BDAVAppGetDirectoryState(unsigned char directory, int* loaded);

// --- Playback commands ------------------------------------------------------

// One host playback command. PLAY (5) with nothing playing starts directory
// 0's first playlist, or resumes the point a STOP recorded in its own
// directory; STOP (7) records a resume point (a second STOP drops it); NEXT
// (9) in the last chapter and PREVIOUS (10) in chapter 1 move to the next or
// previous playable playlist; 30 selects playlist (parameter & 0xFFFF) - 1 of
// directory (parameter >> 16) & 0xFF, resuming it when it is the resume
// point's own; GOTO_TIME (31) takes seconds. Every other code goes to the
// media manager's command. A refused start of 5, 9, 10 or 30 sends the
// prohibited event. A protected playlist whose directory is not enabled
// sends status event 96 and answers 0.
int BDAVAppSendPlaybackCommand(ZEBU_COMMAND code, u32 parameter);
// Allows (enable 1) the directory's protected playlists to play, once the
// host has checked the directory's PIN; this module never compares it.
int BDAVAppEnableProtected(unsigned char directory, int enable);
int BDAVAppGetEnableProtected(unsigned char directory, int* enabled);
// Stores the auxiliary-audio switch and selects the audio sub path
// accordingly (waits for the messenger task).
int BDAVAppEnableAuxiliaryAudio(int enable);
int BDAVAppGetEnableAuxiliaryAudio(int* enabled);
// Posts the cancel of every pending thumbnail request (each answered 78).
int BDAVAppCancelThumbnailRequest(void);

// --- Directory queries (need no loaded directory) ---------------------------

int BDAVAppGetNumberOfDirectories(u32* count);
int BDAVAppGetNumberOfPlaylists(unsigned char directory, u32* count);
int BDAVAppGetDirectoryName(unsigned char directory, char** name);
int BDAVAppGetDirectoryProtectedMode(unsigned char directory, int* mode);
// The four PIN characters, in order.
int BDAVAppGetPIN(unsigned char directory, unsigned char pin[4]);
// The playlist number the directory's info names for resuming, or
// 0xFFFFFFFF when it names none (or one its table lacks).
int BDAVAppGetResumePlaylist(unsigned char directory, u32* playlist);
// The info file's makers private data block of that maker (the last equal
// entry); -6 when there is none.
int BDAVAppGetMakerPrivateBDAVData(unsigned char directory, u32 makerId, u32* length, void** data);
// Asks for the directory's menu picture; answered later by status event 77
// or 78 {2, directory, context}. A directory without picture answers 78 at
// once and returns 0.
int BDAVAppGetDirectoryThumbnail(unsigned char directory, tag_ZEBU_THUMBNAIL_INFO* info, void* context);

// --- Playlist queries (the directory must be loaded) ------------------------

int BDAVAppGetPlaylistProtectedMode(unsigned char directory, u32 playlist, int* mode);
int BDAVAppGetPlaylistPlayed(unsigned char directory, u32 playlist, int* played);
int BDAVAppGetPlaylistEdited(unsigned char directory, u32 playlist, int* edited);
int BDAVAppGetPlaylistRecordTime(unsigned char directory, u32 playlist, tagZEBU_DATE_TIME* time);
// Seconds.
int BDAVAppGetPlaylistDuration(unsigned char directory, u32 playlist, u32* duration);
int BDAVAppGetPlaylistName(unsigned char directory, u32 playlist, char** name);
int BDAVAppGetCharSet(unsigned char directory, u32 playlist, unsigned char* charset);
int BDAVAppGetPlaylistDetail(unsigned char directory, u32 playlist, char** detail);
int BDAVAppGetRecordedChannelNumber(unsigned char directory, u32 playlist, u32* channel);
int BDAVAppGetRecordedChannelName(unsigned char directory, u32 playlist, char** name);
int BDAVAppGetPlaylistMakerID(unsigned char directory, u32 playlist, unsigned short* makerId);
int BDAVAppGetPlaylistMakerModelCode(unsigned char directory, u32 playlist, unsigned short* modelCode);
int BDAVAppGetNumberOfMarks(unsigned char directory, u32 playlist, u32* count);
// The playlist's makers private data block of that maker (the last equal
// entry); -6 when there is none.
int BDAVAppGetMakerPrivatePlaylistData(unsigned char directory, u32 playlist, u32 makerId, u32* length,
                                       void** data);
// Asks for the playlist's picture: the first mark of type 1 or 2 names a
// stored picture, or a frame is captured (at a type-1 mark, else at the
// first play item). Answered by 77 or 78 {3, playlist, context}; a DV
// playlist answers 78 and returns -1.
int BDAVAppGetPlaylistThumbnail(unsigned char directory, u32 playlist, tag_ZEBU_THUMBNAIL_INFO* info, void* context);

// --- Mark queries (the directory must be loaded) ----------------------------

int BDAVAppGetMarkType(unsigned char directory, u32 playlist, u32 mark, u32* type);
int BDAVAppGetMarkName(unsigned char directory, u32 playlist, u32 mark, char** name);
int BDAVAppGetMarkMakerID(unsigned char directory, u32 playlist, u32 mark, unsigned short* makerId);
// The maker information's four bytes as read, copied into the word.
int BDAVAppGetMarkMakerInfo(unsigned char directory, u32 playlist, u32 mark, u32* info);
// Seconds.
int BDAVAppGetMarkDuration(unsigned char directory, u32 playlist, u32 mark, u32* duration);
// Seconds from the start of the playlist; a mark of type 2 gives 0, a mark
// whose play item the playlist lacks -6.
int BDAVAppGetMarkTime(unsigned char directory, u32 playlist, u32 mark, u32* seconds);
// Asks for the mark's picture: stored (menu family for types 1 and 2, mark
// family otherwise) or captured at the mark. Answered by 77 or 78 {4, mark,
// context}; a DV playlist answers 78 and returns -1, a mark whose play item
// the playlist lacks 78 and -6.
int BDAVAppGetMarkThumbnail(unsigned char directory, u32 playlist, u32 mark, tag_ZEBU_THUMBNAIL_INFO* info,
                            void* context);

// --- Playback queries (neutral value when no playlist plays) ----------------

// Playlist started last + 1; 1 before any start, 0 when not initialised.
u32 BDAVAppGetCurrentPlaylist(void);
// Thousandths of normal speed, negative backward [0].
int BDAVAppGetPlayRate(void);
// Host play state: 1 paused, 2 normal, 3 stopped, 6 slow, 7 slow or normal
// backward, 8 fast, 9 fast backward, 67 unknown [0 when not initialised].
u32 BDAVAppGetPlayState(void);
u32 BDAVAppGetRepeatMode(void);
u32 BDAVAppIsSubtitleOn(void);
u32 BDAVAppGetNumberOfChapters(void);
// Chapter (playmark) at the present time + 1 [0].
u32 BDAVAppGetCurrentChapter(void);
// Seconds: mode 0 elapsed in the chapter, 1 left in it, 2 elapsed in the
// playlist, 3 left in it, 4 playlist duration, 5 chapter duration; above 6
// as 2 [0].
u32 BDAVAppGetPlayTime(unsigned char mode);
u32 BDAVAppGetNumberOfAudio(void);
u32 BDAVAppGetNumberOfSubtitle(void);
// Selected stream + 1, 0 when the clip has none [0].
u32 BDAVAppGetCurrentAudio(void);
u32 BDAVAppGetCurrentSubtitle(void);
// Coding, channels and sampling frequency of audio stream `stream` (from 0)
// of the clip at the present time; -1 when not found.
int BDAVAppGetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr);
// Called every 333 ms by the audio polling task with the layout it chose:
// the current audio stream is selected again with it, on the messenger task
// (the selection waits on stream control, and the messenger may be unloading
// the clip meanwhile). 0 when posted; -1 (logged) when nothing plays or the
// clip, its streams or the stream cannot be found.
int BDAVAppSetPrimaryAudioAttributes(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);

}  // extern "C"
