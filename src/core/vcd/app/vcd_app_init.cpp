// The navigator's lifetime: set-up (the event callbacks and the parameter
// semaphore), the start of "VCDTask", and the tear-down, which also undoes a
// set-up that failed half way.
#include "core/vcd/app/vcd_app.h"
#include "core/vcd/app/vcd_app_internal.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u64 kEventMask = 0x2005F;  // 0x1, 0x2, 0x4, 0x8, 0x10, 0x40 and decode done

bool TaskMade(u32 id) { return id != 0 && id != OS_INVALID_HANDLE; }

// The end message, ahead of everything queued. A queue too full to take it
// is emptied first: the task would otherwise never be told to end and the
// join would wait for ever; what it held is dropped with the navigator.
void PostExit(u32 queue) {
    const vcd::VcdMessage exit{vcd::VCD_MSG_EXIT, 0, 0, 0};
    if (OS_MsgQSend(queue, &exit, sizeof exit, OS_NO_WAIT, OS_MSG_PRI_URGENT) == 0) return;
    AppLog("OS_MsgQSend FAILED!, %s, %d", vcd::kVcdAppFile, __LINE__);
    (void)OS_MsgQReset(queue);
    (void)OS_MsgQSend(queue, &exit, sizeof exit, OS_NO_WAIT, OS_MSG_PRI_URGENT);
}

i32 Fail(const char* line) {
    AppLog("%s", line);
    VcdAppUnInitialize();
    return -1;
}

}  // namespace

extern "C" {

i32 VcdAppInitialize(void* loader, void* reader, void* engine) {
    vcd::tLoader = loader;
    vcd::tDR = reader;
    vcd::tPE = engine;
    vcd::prm_sem = 0;
    vcd::time_sem = 0;
    AppLog("%s, %s\n", "vcd_app_01_00_01", "May 21, 2007");
    if (PERegisterForEvents(engine, vcdappPEEventCallback, kEventMask, engine) != 0)
        return Fail("VcdAppInitialize() - PERegisterForEvents FAILED");
    if (DRAttachEventHandler(reader, DrEventCallback, reader) != 0)
        return Fail("VcdAppInitialize() - DRAttachEventHandler FAILED");
    const u32 sem = OS_SemBCreate(0, 1);
    if (sem == 0) return Fail("VcdAppInitialize() - OS_SemBCreate FAILED");
    vcd::prm_sem = sem;
    const u32 timeSem = OS_SemBCreate(0, 1);
    if (timeSem == 0) return Fail("VcdAppInitialize() - OS_SemBCreate FAILED");
    vcd::time_sem = timeSem;
    return 0;
}

i32 VcdAppStartNav(void) {
    const u32 queue = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
    if (queue == 0) {
        AppLog("VcdAppStartNav: Create VCDTask queue failed!\n");
        return -1;
    }
    vcd::queue_vcd = queue;
    vcd::fKillVCDTask = 0;
    const u32 task =
        OS_TaskSpawnParam("VCDTask", vcd::kTaskPriority, vcd::kTaskStack, vcd::pbc_main, nullptr, 0);
    if (!TaskMade(task)) {
        // Nothing would ever take the start message: the start fails whole.
        AppLog("VcdAppStartNav: Create VCDTask failed!\n");
        vcd::queue_vcd = 0;
        OS_MsgQDelete(queue);
        return -1;
    }
    vcd::task_vcd = task;
    return vcd::post_message(vcd::VCD_MSG_START, 0, 0, 0, OS_WAIT_FOREVER);
}

i32 VcdAppUnInitialize(void) {
    void* const reader = vcd::tDR.load();
    if (reader) {
        (void)DRStop(reader);
        (void)DRDetachEventHandler(reader);
    }
    if (void* engine = vcd::tPE.load()) {
        (void)PEiStreamCtrlStop(engine, 0);
        (void)PEDetachEvent(engine, vcdappPEEventCallback);
    }
    vcd::fKillVCDTask = 1;
    const u32 queue = vcd::queue_vcd.load();
    if (queue) PostExit(queue);
    if (const u32 task = vcd::task_vcd.exchange(0)) {
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
    // Given back only once the task has ended: a message it was still
    // handling (an end of play that stops playback) would find the reader
    // without its stream, and its stop fail.
    if (reader) {
        (void)DRDetachStream(reader, DR_STREAM_0);
        (void)DRReset(reader);
    }
    // The host's queries must not answer from a navigator that is gone
    // (a location of the last disc before the next one started).
    vcd::pbc_mode = vcd::MODE_NOT_STARTED;
    if (queue) {
        vcd::queue_vcd = 0;
        OS_MsgQDelete(queue);
    }
    // Keys still queued took their slots with them.
    vcd::location_slots_reset();
    if (const u32 sem = vcd::prm_sem.exchange(0)) OS_SemDelete(sem);
    if (const u32 sem = vcd::time_sem.exchange(0)) OS_SemDelete(sem);
    vcd::tDR = nullptr;
    vcd::tPE = nullptr;
    vcd::tLoader = nullptr;
    return 0;
}

}  // extern "C"
