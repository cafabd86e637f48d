// Chapters of a video navigation are the playlist's items: restart, go to,
// previous and next stop the playing item and start the one the playlist
// hands out next.
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "core/stream_video/stream_video_app/stream_video_resume.h"
#include "util/log.h"

// 1 when the new item plays, 0 (play state 0) when it could not be started.
int StreamVideoApp::startOrStop() {
    if (startPlayback()) return 1;
    playState_.store(0);
    return 0;
}

int StreamVideoApp::restartChapter() {
    (void)stopPlayback();
    playlist_->jumpToItem(playlist_->currItem());
    return startOrStop();
}

int StreamVideoApp::jumpToChapter(int index) {
    const int count = playlist_->numItems();
    if (index < 0 || index >= count) {
        AppLog("*** StreamVideoApp::jumpToChapter %d ! valid chapter numbers 0 thru %d\n", index, count - 1);
        return 1;
    }
    (void)stopPlayback();
    playlist_->jumpToItem(index);
    return startOrStop();
}

int StreamVideoApp::jumpToPrevChapter() {
    const bool shuffle = playlist_->getShuffle();
    const bool anyMode = shuffle || playlist_->getLoop() || playlist_->getItemLoop();
    const int current = playlist_->currItem();
    if (current == 0 && !anyMode) {
        playState_.store(0);
        (void)stopPlayback();
        playlist_->jumpToItem(0);
        return 0;
    }
    (void)stopPlayback();
    if (!shuffle) playlist_->jumpToItem(current == 0 ? playlist_->numItems() - 1 : current - 1);
    return startOrStop();
}

int StreamVideoApp::jumpToNextChapter() {
    const bool anyMode = playlist_->getShuffle() || playlist_->getLoop() || playlist_->getItemLoop();
    if (playlist_->currItem() == playlist_->numItems() - 1 && !anyMode) {
        playState_.store(0);
        (void)stopPlayback();
        playlist_->jumpToItem(0);
        stream_video::forgetResume();
        return 0;
    }
    (void)stopPlayback();
    return startOrStop();
}
