// The host's words for media files: the playlist `start video` and `start
// music` hand the engine (the USB folder's files, as the media scanner finds
// them), `play-item` (an entry of the media library's last listing, or a
// URI, played on its own), and the lines printed as each item starts: a
// song's tags, a clip's audio attributes and subtitle count.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "util/types.h"

class cMetaNav;
class StreamingPlaylist;
class HostLibrary;
struct HostLibraryCall;
struct HostSession;

// The files of `format` (video or music files) below the USB mount path, in
// the scanner's order; null with `error` set when there are none.
std::unique_ptr<StreamingPlaylist> HostMediaPlaylist(u32 format, std::string& error);
// The playlist's items in order (item N is entry N - 1), read before a
// navigator walks it; the playlist is left at its start.
std::vector<std::string> HostPlaylistUris(StreamingPlaylist& playlist);
// Whether `format` plays a playlist of files.
bool HostIsMediaFormat(u32 format);

// The playlist of one library item, with the format it plays in; null with
// `error` set for an item neither navigator plays.
struct HostMediaItem {
    std::unique_ptr<StreamingPlaylist> playlist;
    u32 format = 0;
    std::string uri;
};
HostMediaItem HostMediaItemPlaylist(const std::string& uri, bool music, std::string& error);

// "item 2 file:///mnt/removable/usba/video/clip.mkv"; then for a clip
// "item 2 audio 1 coding=.. channels=.. frequency=.." per audio stream and
// "item 2 subtitles N"; for a song the library's tag lines ("meta ...").
void HostPrintMediaItem(cMetaNav& engine, u32 item, const std::string& uri, HostLibrary* library);
