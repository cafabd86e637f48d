// The navigator's life: construction, the task with its queue, timer and
// semaphores, the acceptance of host commands and the task loop.
#include "core/stream_video/stream_video_app/stream_video_app.h"

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "dr/dr_base/dr.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "util/log.h"

namespace {

constexpr u32 kQueueDepth = 16;
constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 4096;
// The engine events the navigator follows: exactly those peEvent handles.
constexpr u64 kEngineEvents = 0x1406401eull;

u32 EngineCallback(void* context, u64 event, void* data) {
    return static_cast<StreamVideoApp*>(context)->peEvent(event, data);
}
u32 ReaderCallback(void* context, _tagDR_EVENT_CODE code, void* info) {
    return static_cast<u32>(static_cast<StreamVideoApp*>(context)->drEvent(code, info));
}
u32 TimerCallback(void* context) {
    static_cast<StreamVideoApp*>(context)->vsyncTimerExpired();
    return 0;
}

u32 ReplyOf(const StreamVideoApp::Command& record) { return record.sync ? record.replySemaphore : 0; }

// Host command codes the navigator takes and drops, and those it refuses.
bool Dropped(u32 code) { return (code >= 17 && code <= 22) || (code >= 56 && code <= 60); }
bool Refused(u32 code) { return code == 6 || (code >= 24 && code <= 28); }

}  // namespace

StreamVideoApp::StreamVideoApp(void* loader, void* reader, void* engine, cStream* data, void* playlist)
    : data_(data),
      loader_(loader),
      reader_(reader),
      engine_(engine),
      playlist_(static_cast<StreamingPlaylist*>(playlist)) {
    (void)ext_.initDivX_ExtSubtitle();
}

StreamVideoApp::~StreamVideoApp() {
    (void)ext_.uninitDivX_ExtSubtitle();
    mediaNavDestroyHttpCache(engine_);
}

int StreamVideoApp::TaskEntry(void* app) { return app ? static_cast<StreamVideoApp*>(app)->streamTask() : 0; }

int StreamVideoApp::start() {
    queue_ = OS_MsgQCreate(kQueueDepth, sizeof(Command), 0);
    if (queue_ == 0) {
        AppLog("StreamVideoApp::start -- OS_MsgQCreate FAILED\n");
        return 1;
    }
    // The callbacks that initialize registers use the timer and the header
    // semaphore: they exist before the task can register them.
    u32 timer = 0;
    if (OS_TimerCreateParam(&timer, &TimerCallback, this) != 0) timer = 0;
    vsyncTimer_.store(timer);
    playbackInfoSemaphore_ = OS_SemBCreate(0, 0);
    mediaHeaderSemaphore_ = OS_SemBCreate(0, 0);
    const bool made = vsyncTimer_ != 0 && playbackInfoSemaphore_ != 0 && mediaHeaderSemaphore_ != 0;
    const u32 task =
        made ? OS_TaskSpawnParam("StreamingVideoNav", kTaskPriority, kTaskStack, &TaskEntry, this, 0) : OS_INVALID_HANDLE;
    if (task == OS_INVALID_HANDLE) {
        AppLog("StreamVideoApp::start -- could not make its task, timer or semaphores\n");
        (void)OS_MsgQDelete(queue_);
        queue_ = 0;
        releaseTimerAndSemaphores();
        return 1;
    }
    task_ = task;
    taskRunning_.store(true);
    (void)post(INIT, nullptr);
    return 0;
}

int StreamVideoApp::stop() {
    if (!running()) return 0;
    // The task ends only on TERMINATE: wait for room rather than lose it.
    const Command end{TERMINATE, 0, 0, 0, 0, 0};
    if (OS_MsgQSend(queue_, &end, sizeof end, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != OS_OK)
        AppLog("StreamVideoApp::stop -- OS_MsgQSend FAILED");
    (void)OS_TaskJoin(task_);
    // Queries queued behind TERMINATE are answered unrun, outputs untouched.
    (void)TaskLoop<Command>(queue_, TaskLoopPolicy{}, &ReplyOf).Drain();
    (void)OS_MsgQDelete(queue_);
    (void)OS_TaskDelete(task_);
    taskRunning_.store(false);
    releaseTimerAndSemaphores();
    return 0;
}

void StreamVideoApp::releaseTimerAndSemaphores() {
    if (const u32 timer = vsyncTimer_.exchange(0)) (void)OS_TimerDelete(timer);
    if (const u32 semaphore = playbackInfoSemaphore_.exchange(0)) (void)OS_SemDelete(semaphore);
    if (const u32 semaphore = mediaHeaderSemaphore_.exchange(0)) (void)OS_SemDelete(semaphore);
}

bool StreamVideoApp::post(u32 type, const char* failedLine) {
    const Command record{type, 0, 0, 0, 0, 0};
    if (OS_MsgQSend(queue_, &record, sizeof record, OS_NO_WAIT, OS_MSG_PRI_NORMAL) == OS_OK) return true;
    if (failedLine) AppLog("%s", failedLine);
    return false;
}

int StreamVideoApp::command(ZEBU_COMMAND code, uintptr_t parameter) {
    if (Dropped(code)) return 0;
    if (Refused(code)) {
        AppLog("StreamVideoApp::command -- Unrecognized command %d\n", code);
        return -1;
    }
    const Command record{HOST_COMMAND, code, 0, 0, parameter, 0};
    if (running() &&
        OS_MsgQSend(queue_, &record, sizeof record, OS_NO_WAIT, OS_MSG_PRI_NORMAL) == OS_OK)
        return 0;
    // A lost command is reported, so that the adapter answers 1.
    AppLog("StreamVideoApp::command -- OS_MsgQSend FAILED");
    return -1;
}

bool StreamVideoApp::ignoreCmd(const Command& record) const {
    if (!badStream_.load() || record.type < GET_STATE) return false;
    return !(record.type == HOST_COMMAND &&
             (record.code == ZEBU_COMMAND_MEDIA_DIALOG_ACK || record.code == kMediaDialogRefusal));
}

int StreamVideoApp::streamTask() {
    const TaskLoopPolicy policy{"StreamingVideoNav", ReceiveFailure::GoOn,
                                [](int) { AppLog("%s: -- OS_MsgQReceive FAILED\n", "streamTask"); }};
    TaskLoop<Command> loop(queue_, policy, &ReplyOf);
    (void)loop.Run([this](Command& record) {
        if (ignoreCmd(record)) return LoopStep::Next;
        if (record.type == HOST_COMMAND) {
            hostCommand(record.code, record.parameter);
            return LoopStep::Next;
        }
        handleControl(record);
        return record.type == TERMINATE ? LoopStep::End : LoopStep::Next;
    });
    return 0;
}

void StreamVideoApp::initialize() {
    if (DRAttachEventHandler(reader_, &ReaderCallback, this) != 0) {
        AppLog("*** ERROR (line: %d): DRAttachEventHandler failed!\n", 1340);
        return;
    }
    if (PERegisterForEvents(engine_, &EngineCallback, kEngineEvents, this) != 0) {
        AppLog("*** ERROR (line: %d): PERegisterForEvents failed!\n", 1346);
        return;
    }
    playState_.store(0);
}

void StreamVideoApp::terminate() {
    if (playState_.exchange(0) != 0) (void)stopPlayback();
    (void)unmuteAudio();
    (void)DRDetachEventHandler(reader_);
    (void)PEDetachEvent(engine_, &EngineCallback);
    fileSource_.Remove();
}
