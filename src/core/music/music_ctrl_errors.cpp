// A navigator operation's result as the host's status events.
#include "core/music/music_app.h"
#include "core/stream_video/stream_video_app/media_nav_status.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Translates a MUSIC_STATUS into one or two host events and logs the outcome. The end of the
// playlist and an empty one become a plain stop, and a general failure becomes a refusal followed
// by a stop. The remaining statuses go out together with fileName, under the event that
// FileEventOf picks.
constexpr u32 kFailurePauseMsec = 3500;

// The event of each status that names the file; 0 for those that do not.
constexpr u32 FileEventOf(MUSIC_STATUS status) {
    switch (status) {
        case MUSIC_STATUS_FILE_ERROR:
            return USR_EVENT_FILE_UNPLAYABLE_87;
        case MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE:
            return USR_EVENT_FILE_UNPLAYABLE_88;
        case MUSIC_STATUS_UNSUPPORTED_CODEC:
            return USR_EVENT_FILE_WITHOUT_AUDIO;
        case MUSIC_STATUS_UNSUPPORTED_FILE:
            return USR_EVENT_FILE_UNPLAYABLE;
        default:
            return 0;
    }
}

}  // namespace

void MusicApp::sendErrorStatus(MUSIC_STATUS status) {
    // Depends on the enum's order: a value above MUSIC_STATUS_FAILED is dropped without an event
    // or a log line.
    if (status == MUSIC_STATUS_OK || status > MUSIC_STATUS_FAILED) return;
    MediaNavStatusName name = {};
    u32 sent = USR_EVENT_STOPPED;
    if (status == MUSIC_STATUS_END_OF_PLAYLIST || status == MUSIC_STATUS_EMPTY_PLAYLIST) {
        sendStatus(USR_EVENT_STOPPED);
    } else if (status == MUSIC_STATUS_FAILED) {
        // The refusal stands for 3.5 seconds before the stop follows. During a host command the
        // task holds musicSem all that time, so the timer and queued messages wait.
        sendStatus(USR_EVENT_PROHIBITED);
        (void)OS_TaskDelayMsec(kFailurePauseMsec);
        sendStatus(USR_EVENT_STOPPED);
    } else {
        sent = FileEventOf(status);
        if (mediaNavSendFileStatus(sent, 0, fileName, name) != 0)
            AppLog("%s: UsrSendStatusEvent %u FAILED\n", "sendErrorStatus", sent);
    }
    AppLog("%s: Error=%d File=%s\n", "sendErrorStatus", static_cast<int>(sent), name);
}
