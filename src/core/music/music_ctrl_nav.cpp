// Moving within the playlist: restart at a time, play an item, next and
// previous. A file is always started by startPlayback, which plays what the
// playlist hands out next; these steer that choice with jumpToItem.
#include "core/music/music_app.h"
#include "util/log.h"

MUSIC_STATUS MusicApp::jumpToTime(u32 timeMs) {
    AppLog("%s: Time=%u \n", "jumpToTime", timeMs);
    stopPlayback();
    playlist->jumpToItem(playlist->currItem());
    return startPlayback(timeMs);
}

MUSIC_STATUS MusicApp::restartFile() {
    AppLog("*** MusicApp::restartFile file");
    return jumpToTime(0);
}

MUSIC_STATUS MusicApp::jumpToFile(int position) {
    if (position < 0 || position >= playlist->numItems()) return MUSIC_STATUS_FAILED;
    if (playing) stopPlayback();
    playlist->jumpToItem(position);
    return startPlayback(0);
}

MUSIC_STATUS MusicApp::playNextFile() {
    stopPlayback();
    return startPlayback(0);
}

MUSIC_STATUS MusicApp::jumpToNextFile() {
    if (playlist->getShuffle()) return playNextFile();
    const int c = playlist->currItem(), n = playlist->numItems();
    AppLog("%s: currFile %d numFiles %d\n", "jumpToNextFile", c, n);
    if (n == 0) return MUSIC_STATUS_EMPTY_PLAYLIST;
    if (c == n - 1 && !playlist->getLoop()) return MUSIC_STATUS_END_OF_PLAYLIST;
    return playNextFile();
}

MUSIC_STATUS MusicApp::jumpToPrevFile() {
    if (playlist->getShuffle()) return playNextFile();
    const int c = playlist->currItem(), n = playlist->numItems();
    AppLog("*** MusicApp::jumpToPrevFile: currFile %d numFiles %d\n", c, n);
    if (n == 0) return MUSIC_STATUS_EMPTY_PLAYLIST;
    int target = c - 1;
    if (c == 0) {
        if (!playlist->getLoop()) return MUSIC_STATUS_END_OF_PLAYLIST;
        target = n - 1;
    }
    stopPlayback();
    playlist->jumpToItem(target);
    AppLog("%s: file %d\n", "jumpToPrevFile", target);
    return startPlayback(0);
}
