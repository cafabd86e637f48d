// Where a medium can come from: the optical drive (its life, its tray, when a
// disc is ready, format detection) and the USB and memory-card slots the host
// mounts. One record per slot that the rest of the engine reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "core/metanav/engine/metanav_types.h"
#include "drive/loader.h"
#include "util/types.h"

class cMetaNav;

// Disc-task messages (the first word of tagDISCMSG).
enum tagDISCMSG_CODE : u32 {
    DISCMSG_CREATE_DRIVE = 0,
    DISCMSG_EXIT = 1,
    DISCMSG_EJECT = 2,  // a toggle: closes the tray when it is open or opening
    DISCMSG_CLOSE_TRAY = 3,
    DISCMSG_DISC_READY = 4,
    DISCMSG_POWER_DOWN = 5,
    DISCMSG_POWER_UP = 6,
};
constexpr u32 kDiscMsgCodes = 7;

// The disc task's 36-byte message: code, semaphore (or 0), seven zero words.
struct tagDISCMSG {
    u32 code;
    u32 semaphore;
    u32 reserved[7];
};
static_assert(sizeof(tagDISCMSG) == 36);

enum tagDISC_STATE : u32 {
    DISC_STATE_NEVER = 0,
    DISC_STATE_TRAY_OPEN = 1,
    DISC_STATE_TRAY_OPENING = 2,
    DISC_STATE_READY = 3,
    DISC_STATE_TRAY_CLOSING = 4,
    DISC_STATE_LOADING = 5,
    DISC_STATE_DRIVE_OFF = 6,
    DISC_STATE_INITIAL = 7,
};
constexpr u32 kDiscStates = 8;

class cMedium {
public:
    cMedium();
    ~cMedium();
    cMedium(const cMedium&) = delete;
    cMedium& operator=(const cMedium&) = delete;

    // The engine object allocates the medium with OS_MemAlloc.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    i32 Initialize(cMetaNav* owner);
    u32 SendCommand(tagDISCMSG_CODE code);
    ZEBU_MEDIUM_INFO GetMediumInfo(ZEBU_MEDIUM_TYPE medium) const;
    // Ends the USB task (the empty notice, then the join); once ended, later
    // calls and the destructor leave it be. The engine calls it while its
    // command task still runs, which a medium change in progress waits for.
    void EndUSBTask();

    // Format detection.
    i32 DetectMediaFormat(ZEBU_MEDIUM_TYPE medium);
    i32 AdjustHybridLayer(tag_ZEBU_MEDIA_FORMAT format);
    int IsDVD_V();
    int IsDVD_A();
    int IsVRM();
    int IsVCD();
    int IsSVCD();
    int IsBDAV();
    int IsUPDATE(ZEBU_MEDIUM_TYPE medium);
    int IsBDROM(LOADER_MEDIA_TYPE type, int* avchd, const std::string& path);

    static const u32 MediumIsInValidStatedTable[kDiscMsgCodes][kDiscStates];

    // ---- fields, in the record's order ----
    ZEBU_MEDIUM_INFO records[kMediumSlots];
    u32 discTask = 0;
    u32 commandQueue = 0;
    u32 usbTask = 0;
    cMetaNav* owner = nullptr;
    u32 layerFormats[8];
    u8 currentLayer = 0;
    u32 pollTimer = 0;
    u32 watchdogTimer = 0;
    std::atomic<u32> tickCounter{0};
    std::atomic<u32> discState{DISC_STATE_INITIAL};

    // ---- the tasks and timers (medium_disc_task.cpp, medium_poll.cpp, medium_usb_task.cpp) ----
    void DiscTask();
    void USBTask();
    i32 LoaderReadyTimer();
    i32 StartLoaderReadyTimer();

    // The records are written by the disc task and the USB task and read on
    // any thread: each write and each copy holds recordsLock_, which guards
    // memory only (never an OS call, never a detection). Detection reads and
    // stores through these two.
    void CopyRecordPath(ZEBU_MEDIUM_TYPE medium, char (&out)[kMediumTextSize + 1]) const;
    // A record whose path was cleared meanwhile (a power-down while its
    // medium was examined) keeps format 0.
    void StoreRecordFormat(ZEBU_MEDIUM_TYPE medium, u32 format);

private:
    // One message of the disc task; false when the task is to end.
    bool RunDiscMessage(const tagDISCMSG& msg);
    void CreateDrive();
    void OpenTray();
    void CloseTray();
    void DiscReady();
    void PowerDown();
    void OnMount(const char* device, const char* path);
    void OnUnmount(const char* path);

    // The drive could not be attached to the disc reader: from then on the
    // disc task only answers messages (gives their semaphores) until it is
    // told to exit, so that no synchronous sender waits for ever.
    bool driveUnattached_ = false;

    mutable std::mutex recordsLock_;
    // Under recordsLock_: the slot the USB task is mounting (from storing its
    // path to its last event), and whether a power-down forgot it meanwhile.
    // A power-down leaves that slot's event 69 to the USB task, so that the
    // slot's events reach the host in the order its record changed.
    u32 mountingSlot_ = MEDIUM_NONE;
    bool mountForgotten_ = false;
};

// The first of "usba" 1, "usbb" 2, "usbc" 3, "usbd" 4, "mmc" 5 in the path; else 8.
ZEBU_MEDIUM_TYPE cMedium_GetUSBMediumType(const char* path);
