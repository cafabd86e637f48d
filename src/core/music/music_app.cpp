// The music navigator's object: construction, its two tasks' start and stop,
// the posting of host commands, and the mute while files change.
#include "core/music/music_app.h"

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/log.h"

namespace {

constexpr u32 kQueueDepth = 16;
constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 0x40000;
constexpr u32 kTimerStack = 32768;
constexpr u32 kFileNameBytes = 1024;

constexpr bool Spawned(u32 task) { return task != 0 && task != 0xFFFFFFFFu; }

u32 MakeSemaphore(u32 initial, int line) {
    const u32 sem = OS_SemBCreate(0, initial);
    if (sem == 0) AppLog("%s:%d OS_SemBCreate FAILED!!!!\n", "MusicApp", line);
    return sem;
}

u32 ReplyOf(const MusicApp::Command& m) { return m.synchronous ? m.replySem : 0; }

}  // namespace

MusicApp::MusicApp(void* loader, void* dr, void* pe, cStream* readerStream, void* list)
    : stream(readerStream),
      loaderHandle(loader),
      drHandle(dr),
      peHandle(pe),
      playlist(static_cast<StreamingPlaylist*>(list)) {
    if (playlist) AppLog("MusicApp::MusicApp playListCnt=%d\n", playlist->numItems());
    playbackInfoSem = MakeSemaphore(0, __LINE__);
    musicSem = MakeSemaphore(1, __LINE__);
    mediaInfoSem = MakeSemaphore(0, __LINE__);
    fileName = static_cast<char*>(OS_MemAlloc(kFileNameBytes));
    if (fileName) {
        fileName[0] = '\0';
        fileNameSize = kFileNameBytes;
    } else {
        AppLog("MusicApp::MusicApp OS_MemAlloc FAILED!!!!");
    }
}

MusicApp::~MusicApp() {
    // Tasks left running would work on a freed navigator.
    if (taskId.load() != 0) (void)stop();
    for (u32 sem : {playbackInfoSem, musicSem, mediaInfoSem})
        if (sem) (void)OS_SemDelete(sem);
    if (fileName) OS_MemFree(fileName);
    mediaNavDestroyHttpCache(peHandle);
}

int MusicApp::start() {
    const u32 queue = OS_MsgQCreate(kQueueDepth, sizeof(Command), 0);
    if (queue == 0) {
        AppLog("MusicApp::Start -- OS_MsgQCreate FAILED\n");
        return 1;
    }
    queueId = queue;
    const u32 task = OS_TaskSpawnParam("MusicNavTask", kTaskPriority, kTaskStack, MusicApp_musicTaskEntry, this, 0);
    if (!Spawned(task)) {
        AppLog("MusicApp::Start -- MusicNavTask FAILED\n");
        queueId = 0;
        (void)OS_MsgQDelete(queue);
        return 1;
    }
    taskId = task;
    const u32 timer = OS_TaskSpawnParam("MusicNavTimer", kTaskPriority, kTimerStack, MusicApp_musicTimerEntry, this, 0);
    if (!Spawned(timer)) {
        AppLog("MusicApp::Start -- MusicNavTimer FAILED\n");
        undoStart();
        return 1;
    }
    timerId = timer;
    AppLog("MusicApp::Start -- taskId=%d timerId=%d\n", static_cast<int>(task), static_cast<int>(timer));
    const Command init{INIT, 0, 0, false, 0, 0};
    if (OS_MsgQSend(queue, &init, sizeof init, OS_NO_WAIT, OS_MSG_PRI_NORMAL) != OS_OK)
        AppLog("MusicApp::Start -- OS_MsgQSend FAILED\n");
    AppLog("MusicApp::Start -- Sent nav task INIT ");
    return 0;
}

// The task is told to end before anything ran, so no callback was attached.
void MusicApp::undoStart() {
    const Command end{TERMINATE, 0, 0, false, 0, 0};
    (void)OS_MsgQSend(queueId.load(), &end, sizeof end, OS_WAIT_FOREVER, OS_MSG_PRI_URGENT);
    (void)OS_TaskJoin(taskId.load());
    (void)OS_TaskDelete(taskId.load());
    (void)OS_MsgQDelete(queueId.load());
    queueId = 0;
    taskId = 0;
    terminated = false;
}

int MusicApp::stop() {
    AppLog("%s: Start\n", "stop");
    const u32 queue = queueId.load();
    const u32 task = taskId.load();
    if (!Spawned(task)) return 0;
    const Command end{TERMINATE, 0, 0, false, 0, 0};
    // Waiting for room: a full queue empties as the task works through it.
    if (OS_MsgQSend(queue, &end, sizeof end, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != OS_OK)
        AppLog("MusicApp::stop -- OS_MsgQSend FAILED");
    (void)OS_TaskJoin(task);
    (void)OS_TaskDelete(task);
    // What came after TERMINATE never runs: its waiting senders are answered now.
    TaskLoop<Command> leftover(queue, {.name = "musicTask"}, ReplyOf);
    (void)leftover.Drain();
    (void)OS_MsgQDelete(queue);
    queueId = 0;
    taskId = 0;
    // A task that ended on a broken queue never ran terminate: the timer is
    // told here, so that its join returns.
    (void)OS_SemTakeTrack(musicSem, OS_WAIT_FOREVER, "src/core/music/music_app", __LINE__);
    terminated = true;
    (void)OS_SemGive(musicSem);
    if (Spawned(timerId)) {
        (void)OS_TaskJoin(timerId);
        (void)OS_TaskDelete(timerId);
    }
    timerId = 0;
    return 0;
}

int MusicApp::command(ZEBU_COMMAND hostCommand, u32 parameter) {
    const Command message{HOST_COMMAND, static_cast<u32>(hostCommand), 0, false, parameter, 0};
    if (OS_MsgQSend(queueId.load(), &message, sizeof message, OS_NO_WAIT, OS_MSG_PRI_NORMAL) != OS_OK) {
        AppLog("MusicApp::command -- OS_MsgQSend FAILED");
        return -1;
    }
    return 0;
}

u32 MusicApp::muteAudio() { return peAudioMute(peHandle, PE_MUTE_REASON_MEDIAFILESTOP); }

u32 MusicApp::unmuteAudio() { return peAudioUnMute(peHandle, PE_MUTE_REASON_MEDIAFILESTOP); }

u32 MusicApp_musicTaskEntry(void* context) {
    if (!context) return 0;
    return static_cast<u32>(static_cast<MusicApp*>(context)->musicTask());
}
