// The reader's and the engine's events for the Video CD navigator. They run
// on the reader's and the engine's tasks, which must never wait for the
// engine's command task: what needs a waiting stream-control call (the
// auto-pause, the decode-done request at the end of the stream) is posted to
// "VCDTask", which runs it below.
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/app/vcd_app_internal.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace vcd {
namespace {

constexpr u32 kRefused = 0x80000001;
constexpr uintptr_t kTimeWithinTrack = 2;
constexpr uintptr_t kReaderCommandsDone = 0x1;
constexpr uintptr_t kReaderOutputQueued = 0x2;
constexpr u32 kHostAbBoth = 6;
constexpr u32 kMainVideoWindow = 1;

// Waits for room at most a second: the task may be making a stream-control
// call that waits for the very task this runs on.
bool PostBounded(uintptr_t id, uintptr_t word1 = 0, uintptr_t word2 = 0) {
    return post_message(id, word1, word2, 0, i32(OS_GetTickRate())) == 0;
}

void Position(const void* data) {
    if (!data) {
        AppLog("%s, %d: FAILED -- NULL POINTER\n", kVcdAppFile, __LINE__);
        return;
    }
    const u32 sector = *static_cast<const u32*>(data);
    ulCurrentPESector = sector;
    if (!PostBounded(VCD_MSG_POSITION, kTimeWithinTrack, sector))
        AppLog("vcdappPEEventCallback: queue full, position %u dropped\n", sector);
}

void DecodeDone(const void* data) {
    if (!data) {
        AppLog("%s, %d: FAILED -- NULL POINTER\n", kVcdAppFile, __LINE__);
        return;
    }
    // An A-B cancel has already queued the rest of the track.
    if (g_eos_repeat_mode == kHostAbBoth && VcdAppGetRepeatMode() != kHostAbBoth) {
        pbc_end_flag = 0;
        return;
    }
    pbc_end_flag = 1;
    const u32* words = static_cast<const u32*>(data);
    // An end that never arrives must not hold the keys back that wait for it.
    if (post_message(VCD_MSG_PLAY_END, words[0], words[1], 0, OS_NO_WAIT) != 0) {
        pbc_end_flag = 0;
        AppLog("vcdappPEEventCallback: queue full, end of play dropped\n");
    }
}

void PostOrLog(uintptr_t id, const char* what) {
    if (!PostBounded(id)) AppLog("vcdappPEEventCallback: queue full, %s dropped\n", what);
}

}  // namespace

void pbc_auto_pause() {
    const u32 wait = pbc_apause_tim;
    if (wait == 0) return;
    g_play_kind = KIND_PAUSED;
    (void)PEiStreamCtrlPause(tPE);
    send_status(USR_EVENT_PAUSED);
    if (wait != kWaitForever) pbc_waite_time_req(1, wait);
}

void pbc_end_of_stream() {
    uintptr_t bits = 0;
    (void)DRGetStatus(tDR, DR_STREAM_0, DR_STAT_QUEUES, &bits);
    if (!(bits & kReaderCommandsDone) || (bits & kReaderOutputQueued)) return;  // more data follows
    if (cdda_track == 1) {
        // Audio CD sectors go to the sound, which has no decode done to
        // report: the end of the stream is the end of the play.
        pbc_end_flag = 1;
        if (post_message(VCD_MSG_PLAY_END, 0, 0, 0, OS_NO_WAIT) != 0) {
            pbc_end_flag = 0;
            AppLog("pbc_end_of_stream: queue full, end of play dropped\n");
        }
        return;
    }
    g_eos_repeat_mode = VcdAppGetRepeatMode();
    (void)PEiStreamCtrlRequestDecodeDoneEvent(tPE, PE_ISTREAMCTRL_INPUT_MAIN);
    g_eos_repeat_mode = VcdAppGetRepeatMode();
}

}  // namespace vcd

extern "C" {

u32 DrEventCallback(void*, _tagDR_EVENT_CODE event, void*) {
    const i32 code = i32(event);
    if (code >= 0 && code <= i32(DR_EVENT_COMMAND_ERROR)) return 0;
    if (code < 0 || code <= i32(DR_EVENT_CLIP_READ)) {
        AppLog("DrEventCallback: Unknown DR event = %d\n", code);
        return u32(-1);
    }
    AppLog("DrEventCallback: Invalid event code ID");
    return u32(-1);
}

u32 vcdappPEEventCallback(void*, u64 event, void* data) {
    using namespace vcd;
    if ((event >> 32) != 0 || u32(event) > 0x80000000u) {
        AppLog("vcdappPEEventCallback: Invalid event code ID");
        return kRefused;
    }
    switch (event) {
        case PE_EVENT_POSITION:
            Position(data);
            return 0;
        case PE_EVENT_BEG_OF_STREAM:
            if (pbc_mode != MODE_HALTED) (void)PEiConfigureSetVideoPlaneVisible(tPE, kMainVideoWindow, 1);
            return 0;
        case PE_EVENT_END_OF_STREAM:
            PostOrLog(VCD_MSG_END_OF_STREAM, "end of stream");
            return 0;
        case PE_EVENT_STREAM_HOOK:
        case PE_EVENT_PRES_START:
            return 0;
        case PE_EVENT_ASYNC_PREFILL:
            (void)PEiStreamCtrlRun(tPE);
            return 0;
        case PE_EVENT_RATE_RESET:  // the play list's auto-pause point
            PostOrLog(VCD_MSG_AUTO_PAUSE, "auto-pause");
            return 0;
        case PE_EVENT_DECODE_DONE:
            DecodeDone(data);
            return 0;
        default:
            AppLog("vcdappPEEventCallback: Unknown PE event = 0x%.8llx\n",
                   static_cast<unsigned long long>(event));
            return kRefused;
    }
}

}  // extern "C"
