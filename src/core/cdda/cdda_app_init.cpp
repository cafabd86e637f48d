// The audio CD navigator's lifetime: the start (TOC and CD-Text, the reader's
// and the engine's event hooks, the audio stream, "CDDATask"), and the
// teardown, which also undoes a start that failed half way.
#include "core/cdda/cdda_app_nav.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 8192;
constexpr u64 kEventMask = 0x1F;  // position, begin and end of stream, 0x8, prefill complete
constexpr u32 kUnInitWaitSeconds = 4;

bool TaskMade(u32 id) { return id != 0 && id != OS_INVALID_HANDLE; }

// Queue, task and mutex; the first message plays (start) or stops (pause) the
// first track. The mutex is made before the task so that the task never sees
// it half made.
i32 StartTask(const char* function, u8 firstCommand) {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    const u32 queue = OS_MsgQCreate(2, sizeof(tagCDDAAPPMESSAGE), 0);
    if (queue == 0) {
        AppLog("%s(): ERROR: Message queue creation failed.\n", function);
        return -1;
    }
    c.queue = queue;
    const u32 mutex = OS_SemBCreate(0, 1);
    if (mutex == 0) AppLog("Func:%s: Unable to create CDDA mutex semaphore!\n", function);
    c.mutex = mutex;
    c.playState = CDDA_STATE_STOPPED;
    c.taskRunning = 1;
    const u32 task = OS_TaskSpawnParam("CDDATask", kTaskPriority, kTaskStack, cddaAppTask, nullptr, 0);
    if (!TaskMade(task)) {
        AppLog("%s(): ERROR: Task creation failed.\n", function);
        c.taskRunning = 0;
        c.taskId = 0;
        return -1;
    }
    c.taskId = task;
    tagCDDAAPPMESSAGE first{};
    first.command = firstCommand;
    first.track = c.toc.firstTrack;
    (void)cddaPost(function, first, OS_NO_WAIT);
    return 0;
}

void ResetRecord(void* drive, void* reader, void* engine) {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    c.drive = drive;
    c.reader = reader;
    c.engine = engine;
    c.speed = 1;
    c.playState = CDDA_STATE_NOT_STARTED;
    c.repeatMode = CDDA_REPEAT_OFF;
    c.randomFlag = 0;
    c.abState = 0;
    c.ulCurrentPETime = 0;
    c.ulRepeatATime = 0;
    c.repeatBTime = 0;
    c.lastPositionTrack = 0;
    for (u8& b : c.cdText.image) b = 0;
    c.cdText.length = 0;
}

// The steps both starts share; `stopped` leaves the navigator stopped on the
// first track without a prefill.
i32 Start(const char* function, void* drive, void* reader, void* engine, bool stopped) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(engine, &attributes);
    AppLog("%s(): %s, %s\n", function, "cdda_app_00_00_06", "May 21, 2007");
    if (!drive || !reader || !engine) {
        AppLog("%s(): ERROR: NULL HANDLE.\n", function);
        return -2;
    }
    ResetRecord(drive, reader, engine);
    if (cddaAppLoadCDText() != 0) AppLog("%s(): ERROR: CDText Read Failed.\n", function);
    if (cddaRetrieveCddaTOC() != 0) {
        AppLog("%s() - cddaRetrieveCddaTOC FAILED", function);
        return -1;
    }
    // A TOC without a playable track list fails the start before anything is
    // attached (the parse logs why).
    if (cddaParseCddaTOC() != 0) return -1;
    tagCDDAAPPCONTROL& c = CddaAppControl;
    c.currentTrack = c.toc.firstTrack;
    cddaLoadTrackSectors();

    const char* failure = nullptr;
    if (DRAttachEventHandler(reader, cddaDrEventCallback, reader) != 0) {
        failure = "%s(): ERROR: DRAttachEventHandler Failed.\n";
    } else if (PERegisterForEvents(engine, cddaPEEventCallback, kEventMask, engine) != 0) {
        failure = "%s(): ERROR: PEiStreamCtrlRegisterForEvents Failed.\n";
    } else {
        attributes.samplingFrequency = 6;
        attributes.channels = 2;
        attributes.rateA = 0;
        attributes.rateB = 0;
        if (PEiStreamCtrlDemuxAddAudioPS(engine, 0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 2, &attributes, 1, 0) !=
            0) {
            failure = "%s(): ERROR: PEiStreamCtrlSetAudioType Failed.\n";
        } else if ((stopped ? cddaAppPauseNav() : cddaAppStartNav()) != 0) {
            failure = "%s(): ERROR: cddaAppStartNav Failed.\n";
        }
    }
    if (failure) {
        AppLog(failure, function);
        CddaAppUnInitialize();
        return -1;
    }
    if (!stopped && PEiStreamCtrlPrefill(engine, PE_ISTREAMCTRL_INPUT_MAIN, 0) != 0)
        AppLog("%s(): ERROR: PEiStreamCtrlPrefill Failed.\n", function);
    return 0;
}

}  // namespace

i32 cddaAppStartNav() { return StartTask(__func__, CDDA_CMD_PLAY); }
i32 cddaAppPauseNav() { return StartTask(__func__, CDDA_CMD_STOP); }

void cddaAppStopNav() {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    tagCDDAAPPMESSAGE end{};
    end.command = CDDA_CMD_END;
    // Waits for room: the task drains its queue, and a lost end message would
    // leave the join below waiting for ever.
    (void)cddaPost(__func__, end, OS_WAIT_FOREVER);
    if (c.taskId != 0) {
        OS_TaskJoin(c.taskId);
        OS_TaskDelete(c.taskId);
        c.taskId = 0;
    }
    if (const u32 queue = c.queue.exchange(0)) OS_MsgQDelete(queue);
    c.taskRunning = 0;
}

extern "C" {

i32 CddaAppInitialize(void* drive, void* reader, void* engine) {
    return Start(__func__, drive, reader, engine, false);
}

i32 CddaAppInitialize_Stop(void* drive, void* reader, void* engine) {
    return Start(__func__, drive, reader, engine, true);
}

i32 CddaAppUnInitialize(void) {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    const u32 mutex = c.mutex;
    if (mutex) (void)OS_SemTakeTrack(mutex, i32(kUnInitWaitSeconds * OS_GetTickRate()), __FILE__, __LINE__);
    void* reader = c.reader;
    void* engine = c.engine;
    (void)DRStop(reader);
    (void)DRDetachStream(reader, DR_STREAM_0);
    (void)DRReset(reader);
    (void)DRDetachEventHandler(reader);
    (void)PEDetachEvent(engine, cddaPEEventCallback);
    if (PEiStreamCtrlStop(engine, 0) != 0) AppLog("%s(): Call to PEiStreamCtrlStop failed.\n", __func__);
    if (PEiStreamCtrlDemuxRemoveAudio(engine) != 0)
        AppLog("%s() Call to PEiStreamCtrlDemuxRemoveAudio failed\n", __func__);
    if (c.taskRunning) {
        cddaAppStopNav();
    } else if (const u32 queue = c.queue.exchange(0)) {
        OS_MsgQDelete(queue);  // a start whose task could not be made
    }
    c.drive = nullptr;
    c.reader = nullptr;
    c.engine = nullptr;
    c.playState = CDDA_STATE_NOT_STARTED;
    if (mutex) {
        OS_SemGive(mutex);
        OS_SemDelete(mutex);
        c.mutex = 0;
    }
    return 0;
}

}  // extern "C"
