// The common stop and the logo picture shown while nothing plays.
#include "core/vcd/pbc/pbc.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace vcd {

namespace {

constexpr u32 kSplashLogo = 3;
constexpr u32 kSplashOff = 0;
// From this engine state on the engine runs or is paused on a stream.
constexpr i32 kStateOnStream = 3;

// Stops the engine when it is on a stream; true when it was.
bool stop_engine_on_stream() {
    void* const engine = tPE.load();
    i32 state = 0;
    if (PEiStreamCtrlGetState(engine, &state) != 0 || state < kStateOnStream) return false;
    const i32 error = PEiStreamCtrlStop(engine, 0);
    if (error != 0) AppLog("PEiStreamCtrlStop() -- error = %d\n", int(error));
    return true;
}

void clear_repeat() {
    g_repeat_mode = REPEAT_OFF;
    send_status(USR_EVENT_REPEAT, 0);
}

}  // namespace

void pbc_stop_com() {
    pbc_waite_time_req(0, 0);
    pbc_mode = MODE_STOPPED;
    pbc_play_end_msg = 0;
    g_lists_unplayed = 0;
    ulPauseTime = 0;
    g_track_prev = 0;
    g_play_kind = KIND_HALTED;
    g_pg_play_point = 0;
    pbc_end_flag = 0;
    cdda_track = 0;
    pbc_play_time = 0;
    g_time = 0;
    g_range_first = 1;
    g_range_last = 0;
    g_track = kNoTrack;
    g_scene = 1;
    for (u8* msf : {s_msf, e_msf}) msf[0] = msf[1] = msf[2] = 0xFF;
    if (A_B_count == 1) {
        A_B_count = 0;
        clear_repeat();
    }
    if (g_repeat_mode != REPEAT_OFF) clear_repeat();
    ulPlaySpeed = 1000;
    g_current_psd = g_psd_addr;
    g_previous_psd = g_psd_addr;
    A_B_count = 0;
    if (DRStop(tDR.load()) != 0) AppLog("pbc_stop_com: DRStop FAILED");
}

void logo_display() {
    (void)stop_engine_on_stream();
    (void)UsrSendSplashScreenEvent(kSplashLogo);
    (void)PEiConfigureSetVideoPlaneVisible(tPE.load(), 1, 1);
}

void logo_hide() {
    if (stop_engine_on_stream()) {
        pbc_stop_com();
        (void)post_key(KEY_PLAY);
    }
    (void)UsrSendSplashScreenEvent(kSplashOff);
    (void)PEiConfigureSetVideoPlaneVisible(tPE.load(), 1, 1);
}

}  // namespace vcd
