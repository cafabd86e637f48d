// Fast forward and rewind (the decoder paused, the clock left to the timer)
// and the tear-down of a playing item.
#include "core/music/music_app.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Steps the trick speed and takes a playing item down. Speeds are thousandths of normal, negative
// for rewind; fastFwd and fastRew also set clockMode to 0, which makes a later resumeSequence
// restart the file at currTime. stopPlayback is the step that jumps and restarts run before they
// start a file again.
constexpr i32 kFastest = 128000;
constexpr i32 kFirstTrickSpeed = 2000;
constexpr i32 kNormalSpeed = 1000;

}  // namespace

u32 MusicApp::fastFwd() {
    AppLog("*** MusicApp::fastFwd currPlaySpeed %d max %d\n", currPlaySpeed, kFastest);
    // Doubles up to the top and then wraps: 1000, 2000, 4000 and so on to 128000, then 2000 again.
    // Paused (0) or rewinding also starts at 2000.
    currPlaySpeed = currPlaySpeed >= kFastest || currPlaySpeed < kNormalSpeed ? kFirstTrickSpeed : 2 * currPlaySpeed;
    clockMode = 0;
    return static_cast<u32>(PEiStreamCtrlPause(peHandle));
}

u32 MusicApp::fastRew() {
    // A speed of 0 or more starts at -2000, and so does -128000; between them it doubles, as from
    // -2000 to -4000.
    currPlaySpeed = currPlaySpeed > -kFastest && currPlaySpeed < 0 ? 2 * currPlaySpeed : -kFirstTrickSpeed;
    clockMode = 0;
    return static_cast<u32>(PEiStreamCtrlPause(peHandle));
}

void MusicApp::changePlayRate() {}

void MusicApp::stopPlayback() {
    (void)muteAudio();
    AppLog("%s: START\n", "stopPlayback");
    // A failing step is logged and the remaining ones still run, so playing ends up false in
    // either case.
    if (DRStop(drHandle) != 0) AppLog("*** MusicApp::stopPlayback: DRStop failed!");
    if (DRDetachStream(drHandle, DR_STREAM_0) != 0) AppLog("*** MusicApp::stopPlayback: DRDetachStream failed!");
    if (DRReset(drHandle) != 0) AppLog("*** MusicApp::stopPlayback: DRReset failed!");
    fileSource_.Remove();
    if (PEiStreamCtrlStop(peHandle, 0) != 0) AppLog("*** MusicApp::stopPlayback: PEiStreamCtrlStop failed!");
    if (PEiStreamCtrlDemuxRemoveAudio(peHandle) != 0)
        AppLog("*** MusicApp::stopPlayback: PEiStreamCtrlDemuxRemoveAudio failed!");
    if (PEiStreamCtrlReset(peHandle) != 0) AppLog("*** MusicApp::stopPlayback: PEiStreamCtrlReset failed!");
    playing = false;
    (void)mediaNavDestroyHttpReaderTask();
    AppLog("%s: END \n", "stopPlayback");
}
