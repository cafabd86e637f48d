// Power states, the audio serial outputs, the interrupt switch and the
// watchdog service.
#include "pe/pe_iconfig/power/pe_iconfig_power.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/bdvd_power.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"
#include "util/log.h"

namespace {

// The kicker outlives every configuration handle: it is the process's.
// `claimed` is taken before the spawn so that two creations at once cannot
// both spawn; a failed spawn gives it back for the next creation.
std::atomic<bool> s_kickerClaimed{false};
std::atomic<u32> s_kickerTask{0};

// The longest sleep a millisecond delay can hold, in whole seconds.
constexpr u32 kLongestKickSeconds = 0xFFFFFFFFu / 1000;

// The CEC callback pair of the HDMI settings, with both contexts.
void SetCecCallbacks(bdvd_output_hdmi_settings& settings, bdvd_hdmi_callback_fn connect,
                     bdvd_hdmi_callback_fn disconnect, void* context) {
    settings.cec_connect = connect;
    settings.cec_connect_context = context;
    settings.cec_disconnect = disconnect;
    settings.cec_disconnect_context = context;
}

// Installs the CEC cable callbacks afresh (withdrawn first, so the platform
// sees a new installation and reports a cable already in), leaving the
// hot-plug pair as it is. Only while CEC is in use and the host listens.
void ReinstallCecCallbacks(tagICONFIGUREHANDLE* h) {
    static const char* const kName = "PEiConfigureEnterDrowsyState";
    PeConfigLock lock(h->cecMutex);
    if (PeCecState(h).load() == CEC_STATE_UNINITIALIZED || !h->hdmiOutput || !h->cecEventCallback) return;
    bdvd_output_hdmi_settings settings{};
    if (bdvd_output_hdmi_get(h->hdmiOutput, &settings) != bdvd_ok) {
        AppLog("%s: bdvd_output_hdmi_get failed\n", kName);
        return;
    }
    SetCecCallbacks(settings, nullptr, nullptr, nullptr);
    if (bdvd_output_hdmi_set(h->hdmiOutput, &settings) != bdvd_ok)
        AppLog("%s: bdvd_output_hdmi_set failed\n", kName);
    SetCecCallbacks(settings, peiConfigCECConnect_cb, peiConfigCECDisconnect_cb, h);
    if (bdvd_output_hdmi_set(h->hdmiOutput, &settings) != bdvd_ok)
        AppLog("%s: bdvd_output_hdmi_set failed\n", kName);
}

}  // namespace

extern "C" {

u32 PEiConfigureEnterFullPowerState(void* pe) {
    static const char* const kName = "PEiConfigureEnterFullPowerState";
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        (void)bdvd_enter_full_power();
    }
    // Read at every call: the host may change it between standby cycles.
    const std::optional<std::string> silence = EnvGet("pe_play_silence_at_startup");
    if (silence && *silence == "n") {
        AppLog("%s: Skip sending of audio silence at startup\n", kName);
    } else if (silence && *silence == "y") {
        AppLog("%s: Sending un-muted audio silence to initialize audio DACs\n", kName);
        (void)peAudioPlayShortSilence(pe);
    } else {
        (void)peAudioMute(pe, PE_MUTE_REASON_STANDBY);
        (void)peAudioPlayShortSilence(pe);
        (void)peAudioUnMute(pe, PE_MUTE_REASON_STANDBY);
    }
    (void)PECreatePtsMonTaskThread(pe);
    return PE_SUCCESS;
}

u32 PEiConfigureEnterDrowsyState(void* pe, u32 mode) {
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        (void)bdvd_enter_drowsy(mode);
    }
    // The CEC mutex only after the platform mutex is given back: this call
    // never holds both.
    tagICONFIGUREHANDLE* h = PeConfigOf(pe);
    if (h && (mode & BDVD_DROWSY_KEEP_CEC) != 0) ReinstallCecCallbacks(h);
    return PE_SUCCESS;
}

u32 PEiConfigureEnterDarkState(void* pe) {
    (void)PEKillPtsMonTaskThread(pe);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    (void)bdvd_enter_dark();
    return PE_SUCCESS;
}

u32 PEiConfigureEnableAudioOutputs(void* pe, u8 on) {
    PeConfigLock lock(PeBdvdMutexOf(pe));
    (void)bdvd_audio_enable_i2s(on != 0);
    (void)bdvd_audio_enable_pll(on != 0);
    return PE_SUCCESS;
}

u32 PEiConfigureEnableDisableInterrupts(void* pe, u8 on) {
    static const char* const kName = "PEiConfigureEnableDisableInterrupts";
    // Without a configuration there is no CEC that could be busy: the idle
    // query would only answer "not created" at every poll.
    if (on == 0 && PeConfigOf(pe) && !PEiConfigureIsCECIdle(pe)) {
        AppLog("%s -- Waiting for CEC idle before interrupts are disabled\n", kName);
        u32 quiet = 0;
        u32 waited = 0;
        while (quiet < kPeCecQuietNeededMs && waited < kPeCecQuietWaitLimitMs) {
            (void)OS_TaskDelayMsec(kPeCecQuietPollMs);
            waited += kPeCecQuietPollMs;
            quiet = PEiConfigureIsCECIdle(pe) ? quiet + kPeCecQuietPollMs : 0;
        }
        if (quiet >= kPeCecQuietNeededMs)
            AppLog("%s:  CEC activity is now quiescent, interrupts can now be disabled\n", kName);
        else
            AppLog("%s: CEC still busy after %u ms, disabling interrupts anyway\n", kName, waited);
    }
    if (on == 0) AppLog("%s: Disabling interrupts\n", kName);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    (void)bdvd_enable_disable_interrupts(on != 0);
    return PE_SUCCESS;
}

void peiConfigStartWatchdogService(void) {
    static const char* const kName = "peiConfigStartWatchdogService";
    const u32 timeout = bdvd_set_watchdog(0);
    if (timeout == 0) {
        AppLog("%s: watchdog is not running\n", kName);
        return;
    }
    if (s_kickerClaimed.exchange(true)) return;  // this process's kicker runs already
    const u32 interval = std::min(timeout / 4, kLongestKickSeconds);
    AppLog("%s: starting watchdog service task to kick watchdog every %d seconds\n", kName,
           static_cast<int>(interval));
    if (interval == 0)
        AppLog("%s: watchdog timeout of %u seconds is below 4 seconds: kicking every %u ms\n", kName, timeout,
               static_cast<u32>(kPeWatchdogShortKickMs));
    const u32 task = OS_TaskSpawnParam(kPeWatchdogTaskName, kPeWatchdogTaskPriority, kPeWatchdogTaskStack,
                                       peiConfigWatchdogKickerTask,
                                       reinterpret_cast<void*>(static_cast<uintptr_t>(interval)));
    if (task == 0 || task == OS_INVALID_HANDLE) {
        AppLog("%s: Error spawning PE watchdog service task\n", kName);
        s_kickerClaimed.store(false);
        return;
    }
    s_kickerTask.store(task);
}

void peiConfigWatchdogKickerTask(void* argument) {
    const u32 interval = static_cast<u32>(reinterpret_cast<uintptr_t>(argument));
    const u32 sleepMs = interval ? std::min(interval, kLongestKickSeconds) * 1000 : kPeWatchdogShortKickMs;
    for (;;) {
        (void)OS_TaskDelayMsec(sleepMs);
        (void)bdvd_set_watchdog(0);
    }
}

}  // extern "C"

u32 PeWatchdogKickerTask() { return s_kickerTask.load(); }
