// Turns a folder tree into a streaming playlist, and tells which kinds of
// playable files a tree holds. Stateless: every call runs on its caller's
// thread and needs the media library's scanner singleton.
#ifndef METANAV_CORE_METANAV_STREAMING_PLAYLIST_MEDIA_SCANNER_H
#define METANAV_CORE_METANAV_STREAMING_PLAYLIST_MEDIA_SCANNER_H

#include <string>

#include "util/types.h"

class StreamingPlaylist;

class MediaScanner {
public:
    // Append every music, video or picture file below `directory` as a
    // "file://" URL; `maxDirs` bounds the directories waiting to be visited.
    static void createMusicPlaylist(std::string directory, StreamingPlaylist* playlist, unsigned int maxDirs);
    static void createVideoPlaylist(std::string directory, StreamingPlaylist* playlist, unsigned int maxDirs);
    static void createPicturePlaylist(std::string directory, StreamingPlaylist* playlist,
                                      unsigned int maxDirs);

    // tag_ZEBU_MEDIA_FORMAT bits of the kinds found: 0x20000 video, 0x40000
    // music, 0x80000 picture, 0x100000 Flash; 0 when none.
    static u32 scanForStreamingMedia(std::string directory);

    MediaScanner() = delete;
};

#endif
