// "MusicNavTask": one message at a time, each handled while the task holds
// musicSem, so that the timer never runs a cycle in the middle of one; the
// internal controls, and the attaching and detaching of the callbacks.
#include "core/music/music_app.h"

#include "message/task_loop.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "util/log.h"

namespace {

// Routes each queued message to a host command, a control or a query answer, and holds musicSem
// from before the routing until after the reply. The timer takes the same semaphore for its cycle,
// so handlers can change playing, currPlaySpeed and currTime without further locking. initialize
// attaches the decoder and engine callbacks and clears terminated; terminate detaches them and
// sets that flag, on which the timer's loop ends.
constexpr const char* kTaskPath = "src/core/music/music_app";
// The engine events the navigator takes (the presented time stamp included).
constexpr u64 kEventMask = 0x04064017;

void LogReceiveFailure(int status) {
    AppLog("MusicApp::musicTask -- OS_MsgQReceive FAILED (%d)\n", status);
}

}  // namespace

int MusicApp::musicTask() {
    TaskLoop<Command> loop(queueId.load(),
                           {.name = "musicTask", .onFailure = ReceiveFailure::GoOn, .logFailure = LogReceiveFailure},
                           [](const Command& m) { return m.synchronous ? m.replySem : 0u; });
    (void)loop.Run([this](const Command& message, TaskReply& reply) {
        (void)OS_SemTakeTrack(musicSem, OS_WAIT_FOREVER, kTaskPath, __LINE__);
        if (message.control == HOST_COMMAND)
            hostCommand(message.hostCommand, message.argument);
        else
            handleControl(&message);
        // Completed only after the handler has run, because a query's handler writes through the
        // caller's pointer and the caller must not read the value earlier.
        reply.Complete();
        // TERMINATE gives musicSem on its own way out: the timer has to take it once more to see
        // terminated and return.
        if (message.control == TERMINATE) {
            AppLog("%s:%d Give musicSem TERMINATE\n", "musicTask", __LINE__);
            (void)OS_SemGive(musicSem);
            return LoopStep::End;
        }
        (void)OS_SemGive(musicSem);
        return LoopStep::Next;
    });
    return 0;
}

void MusicApp::handleControl(const Command* message) {
    switch (message->control) {
        case INIT:
            AppLog("MusicApp::handleControl: INIT");
            initialize();
            return;
        case TERMINATE:
            AppLog("MusicApp::handleControl: TERMINATE");
            terminate();
            return;
        case PREFILLED:
            AppLog("MusicApp::handleControl: PREFILLED - NotSupported");
            return;
        case END_OF_STREAM:
            AppLog("MusicApp::handleControl: END_OF_STREAM - NotSupported");
            return;
        case VSYNC:
            AppLog("MusicApp::handleControl: VSYNC - NotSupported");
            return;
        case DECODE_DONE:
            decodeDone();
            return;
        // A new query needs a case both here and in answerQuery; without one here it falls to the
        // default, and its reply is completed with nothing written.
        case GET_STATE:
        case GET_PLAY_RATE:
        case GET_PLAY_TIME:
        case GET_NUM_PLAY_ITEMS:
        case GET_CURR_PLAY_ITEM:
        case GET_AUDIO_ATTRIBUTES:
        case GET_REPEAT_MODE:
        case GET_RANDOM_PLAYBACK:
        case GET_CURRENT_URI:
            answerQuery(*message);
            return;
        default:
            AppLog("MusicApp::handleControl: Unknown command=%d\n", static_cast<int>(message->control));
            return;
    }
}

void MusicApp::initialize() {
    if (DRAttachEventHandler(drHandle, DREventCallback, this) != 0) {
        AppLog("*** ERROR (line: %d): DRAttachEventHandler failed!\n", __LINE__);
        return;
    }
    if (PERegisterForEvents(peHandle, MusicApp_peEventCb, kEventMask, this) != 0) {
        AppLog("*** ERROR (line: %d): PERegisterForEvents failed!\n", __LINE__);
        return;
    }
    // Reached only with both callbacks attached; a failed attach leaves the two flags as they
    // were.
    playing = false;
    terminated = false;
}

void MusicApp::terminate() {
    AppLog("%s: START\n", "terminate");
    if (playing) stopPlayback();
    (void)unmuteAudio();
    (void)DRDetachEventHandler(drHandle);
    (void)PEDetachEvent(peHandle, MusicApp_peEventCb);
    // Set last, under the musicSem that musicTask holds, so the timer sees it only once playback
    // is stopped and the callbacks are detached.
    terminated = true;
    AppLog("%s: END\n", "terminate");
}
