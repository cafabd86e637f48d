// The end of a file (DECODE_DONE): the next file by the playlist's modes,
// the end of the playlist, or, when the next file cannot start, a pause and
// another try at the one after it.
#include "core/music/music_app.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr i32 kNormalSpeed = 1000;
constexpr u32 kSkipPauseMsec = 3500;

}  // namespace

void MusicApp::decodeDone() {
    if (!decodeDoneExpected) {
        // With no duration the timer cannot see the end; the engine's own
        // decode done is then the item's end.
        if (!(playing && mediaHeader.duration == 0)) {
            AppLog("*** MusicApp:  Unexpected PE_EVENT_DECODE_DONE !");
            return;
        }
        AppLog("%s: decode done of an item without a duration\n", "musicTask");
    }
    decodeDoneExpected = false;
    if (currPlaySpeed < kNormalSpeed) {
        (void)restartFile();
        (void)PEiStreamCtrlResume(peHandle);
        return;
    }
    const int n = playlist ? playlist->numItems() : 0;
    const int c = playlist ? playlist->currItem() : 0;
    MUSIC_STATUS result = MUSIC_STATUS_OK;
    if (playlist && playlist->getShuffle()) {
        result = playNextFile();
    } else if (n == 0) {
        stopPlayback();
        result = MUSIC_STATUS_EMPTY_PLAYLIST;
    } else if (c != n - 1 || playlist->getLoop() || playlist->getItemLoop()) {
        result = playNextFile();
    } else {
        playlist->jumpToItem(0);
        stopPlayback();
        result = MUSIC_STATUS_END_OF_PLAYLIST;
    }
    if (result == MUSIC_STATUS_OK) {
        (void)PEiStreamCtrlResume(peHandle);
        return;
    }
    if (result == MUSIC_STATUS_END_OF_PLAYLIST || n < 2) {
        sendStatus(USR_EVENT_STOPPED);
        return;
    }
    sendStatus(USR_EVENT_PROHIBITED);
    (void)OS_TaskDelayMsec(kSkipPauseMsec);
    announceEndOfFile();
}
