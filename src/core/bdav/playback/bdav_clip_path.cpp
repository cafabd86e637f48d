// The primary clip path and the audio sub path of a playlist on one media
// time line.
#include "core/bdav/playback/bdav_clip.h"
#include "core/media/media_log.h"

namespace {

constexpr const char* kSource = "src/core/bdav/playback/bdav_clip_path";

constexpr u8 kBridgeConnection = 3;

// An item's share of the media time line. An OUT time before the IN time
// would wrap to most of the time line: such an item takes none of it.
unsigned int Length(unsigned int in, unsigned int out) { return out >= in ? out - in : 0; }

void Preload(unsigned char directory, const char* clipName) {
    if (BDAVClpiDBManagerLoadClip(directory, bdavClipNumber(clipName)) != 0)
        MediaLog(kSource, __LINE__, "Failed to preload clip info");
}

}  // namespace

void bdavLogInvalidClip() { MediaLog(kSource, __LINE__, "Invalid clip ID"); }

BDAVPrimaryClipPath::BDAVPrimaryClipPath(void* playlistHandle, unsigned char directory) {
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (BDAVPlaylistDBGetPlaylist(playlistHandle, &playlist) != 0 || !playlist) return;
    unsigned int m = 0;
    for (u16 i = 0; i < playlist->number_of_play_items; ++i) {
        tagBDAV_PLS_PLAYITEM* item = &playlist->play_items[i];
        Preload(directory, item->clip_name);
        // Only the reader plays the bridge clip; no clip object stands for it.
        if (item->connection_condition == kBridgeConnection) Preload(directory, item->bridge_clip_name);
        const unsigned int end = m + Length(item->IN_time, item->OUT_time);
        auto clip = std::make_unique<BDAVPrimaryClip>(i, this, item, directory, m, end);
        m = end;
        (void)clip->LoadPrograms();
        Add(std::move(clip));
    }
}

BDAVPrimaryClipPath::~BDAVPrimaryClipPath() {
    Clear();
    if (BDAVClpiDBManagerReset() != 0) MediaLog(kSource, __LINE__, "Failed to unload clip info");
}

BDAVPrimaryClip* BDAVPrimaryClipPath::GetClipAtTime(unsigned int mediaTime) {
    for (const auto& clip : All())
        if (clip->GetMediaEnd() > mediaTime) return clip.get();
    MediaLog(kSource, __LINE__, "Failed to find clip");
    return nullptr;
}

BDAVAudioSubpath::BDAVAudioSubpath(void* playlistHandle, unsigned char directory) {
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    if (BDAVPlaylistDBGetPlaylist(playlistHandle, &playlist) != 0 || !playlist) {
        MediaLog(kSource, __LINE__, "Failed to get playlist info");
        return;
    }
    for (u16 j = 0; j < playlist->number_of_sub_play_items; ++j) {
        tagBDAV_PLS_SUBPLAYITEM* sub = &playlist->sub_play_items[j];
        Preload(directory, sub->clip_name);
        const u16 s = sub->stored_16;
        if (s >= playlist->number_of_play_items) {
            MediaLog(kSource, __LINE__, "Sub play item synchronised with a play item the playlist lacks: no clip");
            continue;
        }
        unsigned int base = 0;
        for (u16 i = 0; i < s; ++i) base += Length(playlist->play_items[i].IN_time, playlist->play_items[i].OUT_time);
        const u32 syncIn = playlist->play_items[s].IN_time;
        const unsigned int begin = base + (sub->stored_32 >= syncIn ? sub->stored_32 - syncIn : 0);
        const unsigned int end = begin + Length(sub->IN_time, sub->OUT_time);
        auto clip = std::make_unique<BDAVAuxAudioClip>(GetNumberOfClips(), this, sub, directory, begin, end);
        (void)clip->LoadPrograms();
        Add(std::move(clip));
    }
}

// The clip manager resets the database after its paths.
BDAVAudioSubpath::~BDAVAudioSubpath() { Clear(); }

BDAVAuxAudioClip* BDAVAudioSubpath::GetClipAtTime(unsigned int mediaTime) {
    for (const auto& clip : All())
        if (clip->GetMediaBegin() <= mediaTime && mediaTime < clip->GetMediaEnd()) return clip.get();
    return nullptr;
}
