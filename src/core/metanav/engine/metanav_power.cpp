// The engine's power states, on the command task: navigation, the drive and
// the output side follow the state; the power device is told of each change
// and its standby request blocks until the box wakes up.
#include <cerrno>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "power/power_device.h"
#include "sys/sys.h"
#include "sys/sys_ioctl.h"
#include "usrapi/usrapi.h"
#include "util/env.h"
#include "util/log.h"

namespace {

// Moves the player between its power states and keeps navigation, drive, video output and power
// device in step. PowerToggle goes from initial or full to off, and from drowsy to full; Dark goes
// from off or drowsy to dark; Standby blocks in the power device and comes back as drowsy. Full is
// therefore left through off, and a sleeping box passes through drowsy on its way up. m_PowerState
// is shared with StartNav and CommandHandler, which decide by it what the host may do.
enum : u32 {
    kStateInitial = 0,
    kStateFull = 1,
    kStateOff = 2,
    kStateDark = 3,
    kStateDrowsy = 4,
};

// These are bits, since one wake-up can have several causes: HDMI and timer together give 2 | 4 =
// 6.
enum : u32 {
    kWakeReasonUpg = 1,
    kWakeReasonHdmi = 2,
    kWakeReasonTimer = 4,
};

constexpr _tagPE_ICONFIGURE_VIDEO_FORMAT kVideoOutputOff = 21;
constexpr u32 kMainWindow = 1;
constexpr u32 kDrowsyMode = 3;
constexpr u32 kEjectWakeParameter = 8;

void Progress(const char* line) {
    if (QAPrint(1, 1) == 0) AppLog("%s", line);
}

void SendMedium(cMedium* medium, tagDISCMSG_CODE code) {
    if (medium) (void)medium->SendCommand(code);
}

}  // namespace

// The descriptor only tells whether the device could be opened; the request itself goes by path. A
// missing device sets errno as a bad descriptor would, so callers handle one kind of failure.
int MetaNavPowerRequest(int fd, PowerRequest& record) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    return SysIoctl(POWER_DEVICE_PATH, POWER_IOCTL_REQUEST, &record);
}

// Leaves m_PowerState as it is and only tells the device which events may wake the box, adding the
// timer when forced. It returns 1 once the initial state has been left, and 0 even when the
// request fails, which is just logged.
u32 cMetaNav::BootupToFullPower(int force) {
    if (m_PowerState.load() != kStateInitial) return 1;
    const bool forced = force != 0 || EnvGet("FORCE_BOOTUP_TO_FULLPOWER").has_value();
    PowerRequest record{};
    record.request = POWER_SET_MASK;
    record.mask = m_WakeMask | (forced ? POWER_EVENT_TIMER : 0);
    record.flag = forced ? 1 : 0;
    if (MetaNavPowerRequest(m_PowerFd, record) != 0)
        AppLog("%s::%s() -- Cannot send SET_MASK ioctl!\n", kMetaNavLogPath, "BootupToFullPower");
    return 0;
}

void cMetaNav::PowerToggle(u32 parameter) {
    static constexpr const char* fn = "PowerToggle";
    switch (m_PowerState.load()) {
        case kStateFull: {
            Progress("Powering Down...");
            // Set before the teardown, because StartNav refuses new starts as soon as it reads
            // this state.
            m_PowerState = kStateOff;
            const u32 format = m_ActiveFormat.load();
            if (cMediaNav* nav = m_MediaNav.load();
                nav && (format == MEDIA_FORMAT_DVD_A || format == MEDIA_FORMAT_DVD_V))
                (void)nav->NavCommandHandler(ZEBU_COMMAND_POWER_TOGGLE, parameter);
            (void)LocalStopNav();
            // LocalStopNav can leave an unbound title's adapter in place, and powering down must
            // not keep it.
            DeleteAdapter();
            SendMedium(m_pMedium, DISCMSG_POWER_DOWN);
            // The range test relies on the USB ports and the memory card being consecutive in the
            // enumeration.
            const u32 bdLive = m_BDLiveDevice.load();
            if (bdLive >= MEDIUM_USB_A && bdLive <= MEDIUM_MEMORY_CARD)
                (void)LocalSetBDLiveStorageDevice(MEDIUM_INTERNAL, 1);
            (void)PEiConfigureSetVideoOutput(m_PE, kVideoOutputOff);
            (void)UsrSendStatusEvent(USR_EVENT_POWER_OFF);
            break;
        }
        case kStateDrowsy: {
            Progress("Powering Up...");
            (void)PEiConfigureEnterFullPowerState(m_PE);
            (void)PEiConfigureSetVideoOutput(m_PE, m_VideoOutput.load());
            m_PowerState = kStateFull;
            (void)PEiConfigureSetVideoPlaneVisible(m_PE, kMainWindow, 1);
            SendMedium(m_pMedium, DISCMSG_POWER_UP);
            PowerRequest record{};
            record.request = POWER_GO_ACTIVE;
            record.argument = parameter == kEjectWakeParameter ? POWER_ACTIVE_FOR_EJECT : 0;
            if (MetaNavPowerRequest(m_PowerFd, record) != 0)
                AppLog("%s::%s() -- Cannot send GO_ACTIVE ioctl!\n", kMetaNavLogPath, fn);
            SendMedium(m_pMedium, DISCMSG_CREATE_DRIVE);
            // The record of GO_ACTIVE goes on: its argument and events words stay as they were.
            record.request = POWER_SET_MASK;
            // Back to the plain wake events, without the timer that a forced BootupToFullPower
            // adds.
            record.mask = m_WakeMask;
            record.flag = 0;
            if (MetaNavPowerRequest(m_PowerFd, record) != 0)
                AppLog("%s::%s() -- Cannot send SET_MASK ioctl!\n", kMetaNavLogPath, fn);
            (void)UsrSendSplashScreenEvent(1);
            (void)UsrSendStatusEvent(USR_EVENT_POWERED_UP);
            Progress("Powered Up");
            break;
        }
        // Nothing is stopped or switched off on this path; the state changes and the host is told.
        case kStateInitial:
            m_PowerState = kStateOff;
            (void)UsrSendStatusEvent(USR_EVENT_POWER_OFF);
            break;
        default:
            AppLog("%s::%s() -- Invalid Standby State!\n", kMetaNavLogPath, fn);
            break;
    }
}

void cMetaNav::Standby() {
    static constexpr const char* fn = "Standby";
    const u32 state = m_PowerState.load();
    if (state != kStateDark && state != kStateDrowsy) return;
    (void)PEiConfigureEnterDarkState(m_PE);
    Progress("Powered Down");
    m_WakeReasons = 0;
    PowerRequest record{};
    for (;;) {
        // Cleared for each round, so that events left from an earlier wake-up cannot be taken for
        // new ones. A wake-up with no events goes back to standby, while a failed request leaves
        // the loop, which would otherwise spin.
        record = PowerRequest{};
        record.request = POWER_GO_STANDBY;
        if (MetaNavPowerRequest(m_PowerFd, record) != 0) {
            AppLog("%s::%s() -- Cannot send GO_STANDBY ioctl!\n", kMetaNavLogPath, fn);
            record.events = 0;
            break;
        }
        if (record.events != 0) break;
        AppLog("%s::%s() -- Spurious wakeup, powering back down!\n", kMetaNavLogPath, fn);
    }
    // Set before the wake events go out: a host that answers with play or eject must find the
    // drowsy state, the one from which CommandHandler powers up.
    m_PowerState = kStateDrowsy;
    (void)PEiConfigureEnterDrowsyState(m_PE, kDrowsyMode);
    if (record.events & POWER_EVENT_HDMI) {
        AppLog("%s::%s() -- Woken up by HDMI (event.events is 0x%08x)!\n", kMetaNavLogPath, fn,
               record.events);
        m_WakeReasons |= kWakeReasonHdmi;
        (void)UsrSendStatusEvent(USR_EVENT_WOKEN_BY_HDMI);
    }
    // Each cause is tested on its own, so several can be recorded at once. This one is kept in
    // m_WakeReasons without a status event to the host.
    if (record.events & POWER_EVENT_UPG) {
        AppLog("%s::%s() -- Woken up by UPG (event.events is 0x%08x)!\n", kMetaNavLogPath, fn, record.events);
        m_WakeReasons |= kWakeReasonUpg;
    }
    if (record.events & POWER_EVENT_TIMER) {
        AppLog("%s::%s() -- Woken up by timer!\n", kMetaNavLogPath, fn);
        m_WakeReasons |= kWakeReasonTimer;
        (void)UsrSendStatusEvent(USR_EVENT_WOKEN_BY_TIMER);
    }
}

void cMetaNav::Dark() {
    const u32 state = m_PowerState.load();
    // Only the way down from off asks the device to go dark; from drowsy the request is left out,
    // and in the other states the call does nothing.
    if (state == kStateOff) {
        PowerRequest record{};
        record.request = POWER_GO_DARK;
        if (MetaNavPowerRequest(m_PowerFd, record) != 0)
            AppLog("%s::%s() -- Cannot send GO_DARK ioctl!\n", kMetaNavLogPath, "Dark");
    } else if (state != kStateDrowsy) {
        return;
    }
    (void)PEiConfigureEnableDisableInterrupts(m_PE, 0);
    m_PowerState = kStateDark;
    (void)UsrSendStatusEvent(USR_EVENT_DARK);
}
