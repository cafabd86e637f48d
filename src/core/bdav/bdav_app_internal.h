// What the files of the BDAV application interface share: the module block,
// the resume point, the validation functions and the listener the media
// manager calls back.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/bdav/database/bdav_infodb.h"
#include "core/bdav/database/bdav_playlistdb.h"
#include "core/media/media_listener.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "util/types.h"

class BDAVManager;
class BDAVStateManager;

inline constexpr unsigned kBdavDirectoriesMax = 5;
inline constexpr u32 kNoResumePoint = 0xFFFFFFFF;
inline constexpr unsigned int kTicksPerSecond = 45000;
inline constexpr u16 kNoThumbnail = 0xFFFF;

// The host's queries read what the host's command thread and the messenger
// task (the end of a playlist) write, so the fields that change after
// initialisation are atomics; the playing playlist's record is used and
// released under `playingSem`, an OS semaphore, since its holders log and
// free through the OS layer, which the virtual clock schedules.
struct tagBDAV_APP_BLOCK {
    u32 initialised;
    u8 numberOfDirectories;
    std::atomic<u32> loaded[kBdavDirectoriesMax];
    std::atomic<u32> protectedEnabled[kBdavDirectoriesMax];
    std::atomic<u16> currentDirectory;
    unsigned char* directoryPicture[kBdavDirectoriesMax];
    u16 numberOfPlaylists[kBdavDirectoriesMax];
    void* playingPlaylist;  // one reference held; under playingSem
    void** playlistHandles[kBdavDirectoriesMax];
    std::atomic<u16> currentPlaylist;
    u32 playingSem;
};

// Null while the module is not initialised.
extern tagBDAV_APP_BLOCK* g_bdavApp;

// Holds the playing playlist's semaphore for a scope.
class BDAVPlayingLock {
public:
    BDAVPlayingLock();
    ~BDAVPlayingLock();
    BDAVPlayingLock(const BDAVPlayingLock&) = delete;
    BDAVPlayingLock& operator=(const BDAVPlayingLock&) = delete;

private:
    u32 sem_ = 0;
};

// The resume point: the playlist and its directory, the media time in
// seconds, and whether a STOP recorded it.
extern std::atomic<u32> g_playlistID;
extern std::atomic<u32> g_playlistDirectory;
extern std::atomic<u32> g_uiCurrMediaTime;
extern std::atomic<u32> bdav_rsm_state;

// Tells the host about the end of the recordings and the thumbnails.
class BDAVEventListener : public MediaListener {
public:
    virtual ~BDAVEventListener() = default;
    void NotifyPlaybackComplete() override;
    void NotifyThumbnailComplete(u64 event, tag_ZEBU_THUMBNAIL_TYPE kind, int index, uintptr_t context) override;
};

// -5 (logged) when the module is not initialised.
int bdavappCheckInitialised(const char* who);
int bdavappCheckValidDirectory(const char* who, unsigned char directory);
int bdavappCheckValidPlaylist(const char* who, unsigned char directory, u32 playlist);
int bdavappCheckValidPlaylistMark(const char* who, unsigned char directory, u32 playlist, u32 mark);
// -2 (logged) for a null pointer.
int bdavappCheckPointer(const char* who, const void* out);
// The directory's handle of a playlist that bdavappCheckValidPlaylist passed.
void* bdavappPlaylistHandle(unsigned char directory, u32 playlist);
// The playlist (its first play item's codec) is recorded in DV.
bool bdavappIsDV(const tagBDAV_PLS_PLAYLIST& playlist);
unsigned int bdavappGetMediaTimeInTicks();
BDAVStateManager* bdavappStateManager();

// The playlist's handle with a reference of the caller's own: the loaded
// directory's, or the playlist loaded on its own.
int bdavappTakePlaylist(const char* who, unsigned char directory, u32 playlist, void** handle);
int bdavappLoadSinglePlaylist(unsigned char directory, u32 playlist, void** handle);
// Drops a reference taken above; logged when it fails.
void bdavappReleasePlaylist(void* handle);
// Ends the playing playlist's model (clip and playmark managers) and then
// its record. `onMessenger`: the caller runs on the messenger task.
void bdavappReleasePlaying(bool onMessenger);
// The clip and playmark managers let go of their playlist; synchronously
// through the messenger unless already on it.
void bdavappUnloadModel(bool onMessenger);
int bdavappGetNextPlaylist(int direction);
int bdavapppStartPlaylist(unsigned char directory, u32 playlist, u32 startSeconds, bool sync);
int bdavappResumePlaylist(unsigned char directory, u32 playlist);
int BDAVAppSetResumePoint();

// The host's attribute codes of an audio stream of the engine's type, its
// sampling-frequency code and the channel layout of the output.
tagZEBU_AUDIO_ATTR bdavappAudioAttributes(u32 type, u32 sampling, i32 layout);
