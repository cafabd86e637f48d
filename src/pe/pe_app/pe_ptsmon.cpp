// The PTS monitor: with "bdvd_show_av_pts" set, a task that prints the
// clocks and time stamps of both decoders every few seconds.
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "decoder/bdvd_decode.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_app_internal.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr long kLongestIntervalSeconds = 0xFFFFFFFFu / 1000;

std::atomic<u32> s_enabled{0};
std::atomic<u32> s_stop{0};
// Started and stopped by the engine core and by the power-state changes of
// the output configuration, which may run on other tasks.
std::atomic<u32> s_intervalSeconds{1};
std::atomic<u32> s_task{0};

void PrintDecoder(tagPEHANDLE* pe, bdvd_decode* decoder, const char* format) {
    bdvd_decode_status status{};
    (void)OS_SemTakeTrack(pe->semBdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const bdvd_result result = bdvd_decode_get_status(decoder, &status);
    (void)OS_SemGive(pe->semBdvdMutex);
    if (result != bdvd_ok) return;
    const tagISTREAMCTRLHANDLE* control = pe->hIStreamCtrl;
    const bool running = control && control->EngineState.load() == PE_ENGINE_STATE_RUNNING;
    AppLog(format, status.video_stc, running ? status.video_pts : 0u, status.audio_stc, status.audio_pts);
}

u32 PtsMonTask(void* argument) {
    auto* pe = static_cast<tagPEHANDLE*>(argument);
    if (!pe) OS_TaskExit();
    while (!s_stop) {
        if (s_enabled) {
            if (bdvd_decode* primary = WexaDecode.load())
                PrintDecoder(pe, primary, "-- CH0: Video: STC %08x, PTS %08x | Audio: STC %08x, PTS %08x\n");
            if (bdvd_decode* secondary = WexaDecodeScnd.load())
                PrintDecoder(pe, secondary,
                             "-- CH1: Video: STC %08x, PTS %08x | Audio: STC %08x, PTS %08x\n");
        }
        (void)OS_TaskDelayMsec(s_intervalSeconds * 1000);
    }
    OS_TaskExit();
    return 0;
}

}  // namespace

extern "C" u32 PECreatePtsMonTaskThread(void* handle) {
    const auto setting = EnvGet("bdvd_show_av_pts");
    if (!setting) {
        s_enabled = 0;
        return PE_SUCCESS;
    }
    s_enabled = 1;
    if (s_task) return PE_SUCCESS;  // already running: a second task would be lost
    // An interval of 0 (or no number) would print without pause; one second
    // is the shortest the monitor takes, and the longest is what a delay in
    // milliseconds can hold.
    const long seconds = std::strtol(setting->c_str(), nullptr, 10);
    s_intervalSeconds = seconds < 1 ? 1u : static_cast<u32>(std::min<long>(seconds, kLongestIntervalSeconds));
    s_stop = 0;
    const u32 task = OS_TaskSpawnParam("PEPtsMonTask", 64, 8192, PtsMonTask, handle);
    if (task == 0 || task == OS_INVALID_HANDLE) {
        AppLog("PECreateiStreamCtrl: Failed to create PTS MON task!");
        return PE_SUCCESS;
    }
    s_task = task;
    return PE_SUCCESS;
}

bool PeStopPtsMonitor() {
    const u32 task = s_task.exchange(0);
    if (!task) return false;
    s_stop = 1;
    (void)OS_TaskJoin(task);
    (void)OS_TaskDelete(task);
    return true;
}

extern "C" u32 PEKillPtsMonTaskThread(void*) {
    (void)PeStopPtsMonitor();
    return PE_SUCCESS;
}

extern "C" u32 PEDbgTogglePtsMon(void) {
    s_enabled = s_enabled ? 0 : 1;
    return PE_SUCCESS;
}
