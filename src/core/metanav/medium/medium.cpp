// The medium object: its records, its life (queue, timers, the two tasks) and
// the messages other threads post to the disc task.
#include "core/metanav/medium/medium.h"

#include <cstdlib>
#include <cstring>

#include "core/metanav/engine/metanav_core_util.h"
#include "core/metanav/medium/medium_internal.h"
#include "message/task_loop.h"
#include "ntfy/ntfy.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using medium::kFile;

// Row: message code; column: disc state. 1 carries the message out, 0 drops it.
const u32 cMedium::MediumIsInValidStatedTable[kDiscMsgCodes][kDiscStates] = {
    {0, 0, 0, 0, 0, 0, 1, 1},  // create drive
    {1, 1, 1, 1, 1, 1, 1, 1},  // exit
    {0, 1, 1, 1, 1, 1, 1, 0},  // eject
    {0, 1, 1, 0, 0, 0, 0, 0},  // close tray
    {0, 0, 0, 0, 0, 1, 0, 0},  // disc ready
    {0, 1, 1, 1, 1, 1, 0, 0},  // power down
    {0, 0, 0, 0, 0, 0, 0, 1},  // power up
};

namespace {

constexpr const char* kMediumPaths[kMediumSlots] = {"/mnt/cdrom", "", "", "", "", "", "", "/mnt/pstor"};

u32 DiscTaskEntry(void* argument) {
    static_cast<cMedium*>(argument)->DiscTask();
    OS_TaskExit();
    return 0;
}

u32 USBTaskEntry(void* argument) {
    static_cast<cMedium*>(argument)->USBTask();
    OS_TaskExit();
    return 0;
}

u32 WatchdogCallback(void* context) {
    if (!context) return 1;
    return static_cast<cMedium*>(context)->StartLoaderReadyTimer() != 0;
}

u32 PollCallback(void* context) {
    if (!context) return 1;
    return static_cast<cMedium*>(context)->LoaderReadyTimer() != 0;
}

bool Spawned(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

}  // namespace

cMedium::cMedium() {
    std::memset(records, 0, sizeof records);
    for (u32 i = 0; i < kMediumSlots; ++i) {
        records[i].type = i;
        std::strncpy(records[i].path, kMediumPaths[i], kMediumTextSize - 1);
    }
    for (u32& f : layerFormats) f = MEDIA_FORMAT_NOTHING_FOUND;
}

void* cMedium::operator new(std::size_t size) noexcept { return OS_MemAlloc(static_cast<u32>(size)); }
void cMedium::operator delete(void* block) noexcept { OS_MemFree(block); }

i32 cMedium::Initialize(cMetaNav* o) {
    if (!o) {
        AppLog("%s(): -- No reference to Metanav!\n", "Initialize");
        return -1;
    }
    owner = o;
    commandQueue = OS_MsgQCreate(1, sizeof(tagDISCMSG), 0);
    if (!commandQueue) {
        AppLog("%s::%s() --  COULD NOT CREATE QUEUES\n", kFile, "Initialize");
        return -1;
    }
    if (OS_TimerCreateParam(&watchdogTimer, WatchdogCallback, this) != 0) {
        watchdogTimer = 0;
        AppLog("%s: Failure Creating StartLoaderReadyTimer Timer!\n", "Initialize");
        return -1;
    }
    if (OS_TimerCreateParam(&pollTimer, PollCallback, this) != 0) {
        pollTimer = 0;
        AppLog("%s: Failure Creating LoaderReadyTimer Timer!\n", "Initialize");
        return -1;
    }
    const u32 disc = OS_TaskSpawnParam("MediumDiscTask", 128, 0x10000, DiscTaskEntry, this, 0);
    if (!Spawned(disc)) {
        AppLog("%s()  Cannot create MediumDiscTask\n", "Initialize");
        return -1;
    }
    discTask = disc;
    medium::DropLeftoverEmptyNotices();
    const u32 usb = OS_TaskSpawnParam("MediumUSBTask", 128, 0x10000, USBTaskEntry, this, 0);
    if (!Spawned(usb)) {
        AppLog("%s() Cannot create MediumUSBTask\n", "Initialize");
        return -1;
    }
    usbTask = usb;
    return 0;
}

cMedium::~cMedium() {
    if (pollTimer) OS_TimerStop(pollTimer);
    if (watchdogTimer) OS_TimerStop(watchdogTimer);
    // Deleted before the disc task ends, not after: the delete waits for a
    // poll tick that is still running, and that tick may be waiting for the
    // disc task to carry out its eject; once the task is gone it would wait
    // for ever. A re-arm by the task afterwards finds no timer and is refused.
    if (watchdogTimer) OS_TimerDelete(watchdogTimer);
    if (pollTimer) OS_TimerDelete(pollTimer);

    if (commandQueue) {
        const tagDISCMSG exit{DISCMSG_EXIT, 0, {}};
        if (OS_MsgQSend(commandQueue, &exit, sizeof exit, OS_WAIT_FOREVER, 0) != 0) {
            AppLog("%s::%s(): Could not send exit message!\n", kFile, "~cMedium");
        } else if (discTask) {
            OS_TaskJoin(discTask);
        }
        if (discTask) OS_TaskDelete(discTask);
        OS_MsgQDelete(commandQueue);
        discTask = 0;
        commandQueue = 0;
    }

    EndUSBTask();

    watchdogTimer = 0;
    pollTimer = 0;
}

void cMedium::EndUSBTask() {
    if (!usbTask) return;
    // The empty notice is the USB task's signal to end.
    ntfy_sysv_msg* notice = nullptr;
    if (ntfy_convert_strings_to_sysv_msg(0, 0, nullptr, &notice) == 0 &&
        ntfy_send_sysv_msg(ntfy_get_mqid(), notice) == 0) {
        OS_TaskJoin(usbTask);
    } else {
        AppLog("%s::%s(): Could not send exit message!\n", kFile, "EndUSBTask");
    }
    std::free(notice);
    OS_TaskDelete(usbTask);
    usbTask = 0;
}

u32 cMedium::SendCommand(tagDISCMSG_CODE code) {
    if (!commandQueue) return 0;
    tagDISCMSG msg{code, 0, {}};
    if (code == DISCMSG_EJECT || code == DISCMSG_POWER_DOWN) {
        msg.semaphore = OS_SemBCreateNamed(0, 0, "cMedium::SendCommand");
        if (!msg.semaphore) {
            AppLog("%s::%s() -- Failed creating Sem\n", kFile, "SendCommand");
            return 1;
        }
    }
    if (OS_MsgQSend(commandQueue, &msg, sizeof msg, OS_WAIT_FOREVER, 0) != 0) {
        AppLog("%s::%s() -- Failed Writing to Q\n", kFile, "SendCommand");
        if (msg.semaphore) OS_SemDelete(msg.semaphore);
        return 1;
    }
    i32 reply = kTaskReplyDone;
    if (msg.semaphore) {
        reply = TaskReplyWait(msg.semaphore);
        OS_SemDelete(msg.semaphore);
    }
    return reply == kTaskReplyStopped ? 1 : 0;
}

ZEBU_MEDIUM_INFO cMedium::GetMediumInfo(ZEBU_MEDIUM_TYPE medium) const {
    if (medium >= kMediumSlots) return ZEBU_MEDIUM_INFO{MEDIUM_NONE, {}, {}, 0};
    std::lock_guard lock(recordsLock_);
    return records[medium];
}

void cMedium::CopyRecordPath(ZEBU_MEDIUM_TYPE medium, char (&out)[kMediumTextSize + 1]) const {
    std::memset(out, 0, sizeof out);
    if (medium >= kMediumSlots) return;
    std::lock_guard lock(recordsLock_);
    std::memcpy(out, records[medium].path, kMediumTextSize);  // the record need not be terminated
}

void cMedium::StoreRecordFormat(ZEBU_MEDIUM_TYPE medium, u32 format) {
    if (medium >= kMediumSlots) return;
    std::lock_guard lock(recordsLock_);
    ZEBU_MEDIUM_INFO& r = records[medium];
    r.format = r.path[0] ? format : 0;
}

ZEBU_MEDIUM_TYPE cMedium_GetUSBMediumType(const char* path) {
    struct Slot {
        const char* name;
        ZEBU_MEDIUM_TYPE medium;
    };
    static constexpr Slot kSlots[] = {{"usba", MEDIUM_USB_A},
                                      {"usbb", MEDIUM_USB_B},
                                      {"usbc", MEDIUM_USB_C},
                                      {"usbd", MEDIUM_USB_D},
                                      {"mmc", MEDIUM_MEMORY_CARD}};
    if (!path) return MEDIUM_NONE;
    for (const Slot& s : kSlots)
        if (std::strstr(path, s.name)) return s.medium;
    return MEDIUM_NONE;
}
