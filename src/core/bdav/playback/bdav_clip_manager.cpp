/*
 * Owns the clip paths of the loaded playlist and answers whether that playlist has EP maps. Load
 * and Unload replace the paths under the exclusive model lock, while the EP-map check runs under
 * the shared one. The path getters lend pointers that end with the next Load or Unload.
 */
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_clip_manager";

// Its clips carry EP maps; a TU-map playlist allows no trick play or jumps.
constexpr u32 kPlaylistWithEpMaps = 1;

}  // namespace

BDAVClipManager::BDAVClipManager() { BDAVModelGuard::Attach(); }

BDAVClipManager::~BDAVClipManager() {
    Unload();
    BDAVModelGuard::Detach();
}

BDAVPrimaryClipPath* BDAVClipManager::GetPrimaryClipPath() { return primary_.get(); }

BDAVAudioSubpath* BDAVClipManager::GetAudioSubpath() { return subpath_.get(); }

void BDAVClipManager::Load(void* playlistHandle, unsigned char directory) {
    BDAVModelExclusiveLock exclusive;
    playlist_ = playlistHandle;
    UnloadPaths();
    primary_ = std::make_unique<BDAVPrimaryClipPath>(playlistHandle, directory);
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (BDAVPlaylistDBGetPlaylist(playlistHandle, &playlist) != 0 || !playlist) {
        MediaLog(kSource, __LINE__, "Failed to get playlist info");
        return;
    }
    // Without sub play items the sub path stays null, which StartAudioSubpath takes as nothing to
    // start and answers 0.
    if (playlist->number_of_sub_play_items != 0)
        subpath_ = std::make_unique<BDAVAudioSubpath>(playlistHandle, directory);
}

void BDAVClipManager::Unload() {
    BDAVModelExclusiveLock exclusive;
    // The application may release the playlist's record right after: the
    // host's trick-play checks must not read it then.
    playlist_ = nullptr;
    UnloadPaths();
}

// Both callers already hold the exclusive lock. The database is reset last, once the clips of both
// paths are gone.
void BDAVClipManager::UnloadPaths() {
    primary_.reset();
    subpath_.reset();
    if (BDAVClpiDBManagerReset() != 0) MediaLog(kSource, __LINE__, "Failed to unload clip info");
}

int BDAVClipManager::IsEPMapAvailable() {
    BDAVModelSharedLock hold;
    // Without the shared lock the playlist is not read, and the answer 0 refuses trick rates and
    // jumps.
    if (!hold.held()) return 0;
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (BDAVPlaylistDBGetPlaylist(playlist_, &playlist) != 0 || !playlist) {
        MediaLog(kSource, __LINE__, "Failed to get playlist info");
        return 0;
    }
    return playlist->PlayList_type == kPlaylistWithEpMaps ? 1 : 0;
}
