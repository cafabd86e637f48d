// "MediumDiscTask": carries out the drive messages under the state table and
// owns the drive's life.
#include <sys/time.h>

#include <cstring>
#include <mutex>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/medium/medium.h"
#include "core/metanav/medium/medium_internal.h"
#include "dr/dr_base/dr.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "sys/sys.h"
#include "usrapi/usrapi.h"
#include "util/log.h"
#include "util/timing_profiling.h"

using medium::kFile;

namespace {

constexpr u32 kCreateAttempts = 50;
constexpr u32 kCreateRetryMsec = 500;
constexpr u32 kPollMsec = 100;
constexpr u32 kWatchdogMsec = 30000;

LOADER_HANDLE Drive(cMetaNav* owner) { return owner->Loader(); }

// Stamps a first-disc time of the start-up profile; only in a start-up
// without a disc, where the profile measures how long the first disc took.
// The host makes the profile at start-up; a process without one has nothing
// to stamp, and the task does not make one only to find its phase word 0.
void StampFirstDisc(timeval cTimingProfiling::*stamp) {
    cTimingProfiling* profile = cTimingProfiling::pInstance;
    if (profile && profile->phase_.load() == 1 && profile->HasNoDiscTime())
        OS_GetTimeOfDay(&(profile->*stamp));
}

}  // namespace

void cMedium::DiscTask() {
    // A failed receive ends the task; the destructor joins it.
    TaskLoop<tagDISCMSG> loop(commandQueue, {.name = "DiscTask", .onFailure = ReceiveFailure::End},
                              [](const tagDISCMSG& msg) { return msg.semaphore; });
    (void)loop.Run([this](const tagDISCMSG& msg) {
        if (msg.code >= kDiscMsgCodes) {
            AppLog("%s() -- Invalid message\n", "DiscTask");
            return LoopStep::End;
        }
        // Refused messages still let their sender go.
        if (driveUnattached_ && msg.code != DISCMSG_EXIT) return LoopStep::Next;
        if (!MediumIsInValidStatedTable[msg.code][discState.load()]) return LoopStep::Next;
        return RunDiscMessage(msg) ? LoopStep::Next : LoopStep::End;
    });
}

bool cMedium::RunDiscMessage(const tagDISCMSG& msg) {
    switch (msg.code) {
        case DISCMSG_CREATE_DRIVE:
            CreateDrive();
            break;
        case DISCMSG_EXIT:
            OS_TimerStop(pollTimer);
            return false;
        case DISCMSG_EJECT: {
            const u32 state = discState.load();
            if (state == DISC_STATE_TRAY_OPEN || state == DISC_STATE_TRAY_OPENING) {
                CloseTray();
            } else if (!Drive(owner)) {
                // Drive off and none could be made: there is no tray to move,
                // and a poll of no drive would only log failures.
                AppLog("%s() -- no drive, eject dropped\n", "DiscTask");
            } else {
                OpenTray();
            }
            break;
        }
        case DISCMSG_CLOSE_TRAY:
            CloseTray();
            break;
        case DISCMSG_DISC_READY:
            DiscReady();
            break;
        case DISCMSG_POWER_DOWN:
            PowerDown();
            break;
        case DISCMSG_POWER_UP:
            OS_TimerSetRepeatMsec(watchdogTimer, kWatchdogMsec);
            break;
        default:
            break;
    }
    return true;
}

void cMedium::CreateDrive() {
    OS_TimerStop(watchdogTimer);
    if (!owner->m_hLoader) {
        for (u32 attempt = 0; attempt < kCreateAttempts; ++attempt) {
            timeval before{}, after{}, took{};
            OS_GetTimeOfDay(&before);
            LOADER_HANDLE drive = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
            OS_GetTimeOfDay(&after);
            timeval_diff(&took, &after, &before);
            AppLog("%s: %s took %ld.%06ld secs\n", "DiscTask", "LoaderCreate((LOADER_BUS_TYPE)0, 0)",
                   static_cast<long>(took.tv_sec), static_cast<long>(took.tv_usec));
            owner->m_hLoader = drive;
            if (drive) {
                if (DRAttach(owner->m_hDR, drive) != 0) {
                    AppLog("%s::%s() Could not attach loader to DR\n", kFile, "DiscTask");
                    driveUnattached_ = true;
                    return;
                }
                break;
            }
            AppLog("%s::%s() --  COULD NOT CREATE LOADER, retrying...\n", kFile, "DiscTask");
            OS_TaskDelayMsec(kCreateRetryMsec);
        }
        if (!owner->m_hLoader) {
            discState = DISC_STATE_DRIVE_OFF;
            UsrSendStatusEvent(USR_EVENT_MEDIUM_FORMATS, 0, 0);
            return;
        }
    }

    LOADER_HANDLE drive = Drive(owner);
    LoaderStart(drive);
    u32 status[2] = {0, 5};
    LoaderGetStatus(drive, status);
    switch (status[1]) {
        case LOADER_TRAY_OPEN:
        case LOADER_TRAY_OPENING:
            discState = DISC_STATE_TRAY_OPEN;
            tickCounter = 0;
            UsrSendStatusEvent(USR_EVENT_TRAY_OPEN, 0, 0);
            break;
        default:
            AppLog("%s() -- LoaderGetStatus Failed, assuming Closed\n", "DiscTask");
            [[fallthrough]];
        case LOADER_TRAY_CLOSED:
        case LOADER_TRAY_MOVING:
            discState = DISC_STATE_LOADING;
            tickCounter = 10;
            break;
    }
    OS_TimerSetRepeatMsec(pollTimer, kPollMsec);
}

void cMedium::OpenTray() {
    LoaderOpenTray(Drive(owner));
    {
        std::lock_guard lock(recordsLock_);
        records[MEDIUM_DISC].format = 0;
    }
    discState = DISC_STATE_TRAY_OPENING;
    tickCounter = 0;
    OS_TimerSetRepeatMsec(pollTimer, kPollMsec);
    UsrSendStatusEvent(USR_EVENT_TRAY_OPEN, 0, 0);
}

void cMedium::CloseTray() {
    OS_TimerStop(pollTimer);
    LoaderCloseTray(Drive(owner));
    UsrSendStatusEvent(USR_EVENT_TRAY_CLOSING, 0, 0);
    // The state goes before the timer is armed so that the first tick sees it.
    discState = DISC_STATE_TRAY_CLOSING;
    tickCounter = 0;
    OS_TimerSetRepeatMsec(pollTimer, kPollMsec);
    StampFirstDisc(&cTimingProfiling::firstDiscLoad_);
}

void cMedium::DiscReady() {
    OS_TimerStop(pollTimer);
    const i32 detected = DetectMediaFormat(MEDIUM_DISC);
    UsrSendStatusEvent(USR_EVENT_MEDIUM_FORMATS,
                       detected ? MEDIA_FORMAT_UNKNOWN : GetMediumInfo(MEDIUM_DISC).format, 0);
    discState = DISC_STATE_READY;
    AppLog("%s: Disc Ready\n", "DiscTask");
    StampFirstDisc(&cTimingProfiling::firstDiscReady_);
}

void cMedium::PowerDown() {
    OS_TimerStop(pollTimer);
    // Out of the owner before it is stopped and destroyed: a poll tick or a
    // host call that looks for the drive from now on finds none, never a
    // freed one.
    LOADER_HANDLE drive =
        static_cast<LOADER_HANDLE>(owner->m_hLoader.exchange(nullptr, std::memory_order_acq_rel));
    LoaderStop(drive);
    {
        std::lock_guard lock(recordsLock_);
        records[MEDIUM_DISC].format = 0;
    }
    LoaderDestroy(drive);
    discState = DISC_STATE_DRIVE_OFF;

    // A slot the USB task is mounting right now is forgotten all the same,
    // but its event 69 is the USB task's to send, after whatever it has
    // already reported for it.
    u32 forgotten[kMediumSlots];
    u32 count = 0;
    {
        std::lock_guard lock(recordsLock_);
        for (u32 i = MEDIUM_USB_A; i <= MEDIUM_MEMORY_CARD; ++i) {
            ZEBU_MEDIUM_INFO& r = records[i];
            if (!r.path[0]) continue;
            std::memset(r.path, 0, sizeof r.path);
            std::memset(r.device, 0, sizeof r.device);
            r.format = 0;
            if (i == mountingSlot_)
                mountForgotten_ = true;
            else
                forgotten[count++] = i;
        }
    }
    for (u32 k = 0; k < count; ++k) UsrSendStatusEvent(USR_EVENT_MEDIUM_REMOVED, forgotten[k], 0);
}
