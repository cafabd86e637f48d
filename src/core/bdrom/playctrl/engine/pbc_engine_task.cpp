// "PbcEngineTask": runs the engine's messages one at a time, answers waiting
// callers, and re-posts stream messages that are not due yet.
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/ig/pbc_ig.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Runs the body of the engine task: it takes messages from the engine's queue through a TaskLoop,
// and RunMessage sends each to a command handler, a stream handler or a small action of its own.
// Commands are looked up by number in the engine's handler table, while stream messages carry a
// context pointer in the same code field. The semaphore abortSafe ties the parts together: it is
// taken ahead of a message, given back at once for ordinary messages, and held through the handler
// for stream messages. A quit message ends the loop, after which the button sound is closed.
constexpr int kNotDueYet = -4;
// Begin-of-stream messages are tried again after 50 ms, end-of-stream ones
// after 20 ms (tick rate / 20 and / 50).
constexpr u32 kBegStreamRetryDivisor = 20;
constexpr u32 kEndStreamRetryDivisor = 50;

int RunCommand(PbcEngine* engine, const tagPBCENGINE_MSG& msg) {
    // A code at or past kPbcCommandCount must not index the table, so it becomes a null handler
    // and ends like an empty slot: logged, with -1.
    const PBC_COMMAND_HANDLER handler = msg.code < kPbcCommandCount ? engine->handlers[msg.code] : nullptr;
    if (!handler) {
        AppLog("PbcEngineTask: no handler for command %lu", static_cast<unsigned long>(msg.code));
        return -1;
    }
    return handler(msg.handle, msg.p1, msg.p2, msg.p3);
}

// The stream handlers give abortSafe themselves once they have judged the
// message; on every other outcome the task gives it.
int RunStreamMessage(tagPBC_HANDLE* handle, const tagPBCENGINE_MSG& msg) {
    const bool begin = msg.type == PBCENGINE_MSGTYPE_BEG_STREAM;
    auto* context = reinterpret_cast<tagPBC_STREAM_CONTEXT*>(msg.code);
    const u32 input = static_cast<u32>(msg.p1);
    const u32 retry = static_cast<u32>(msg.p2);
    const int result = begin ? PbcPLCtrlBegStream(msg.handle, context, input, retry)
                             : PbcPLCtrlEndStream(msg.handle, context, input, retry);
    // The handler has already given abortSafe here; another give would be a second one for a
    // single take.
    if (result == 0) return 0;
    if (result == kNotDueYet) {
        // The copy keeps the context, input and p3 but sets p2 to 1, which the handler receives as
        // its retry argument. abortSafe is given before the delay, so an abort need not wait it
        // out. The delay holds up the whole task: at 1000 ticks a second it is 1000 / 20 = 50
        // ticks for a begin and 1000 / 50 = 20 for an end.
        if (pbcEngineSendMessage(static_cast<PBCENGINE_MSGTYPE>(msg.type), msg.handle, msg.code, msg.p1, 1,
                                 msg.p3) != 0)
            AppLog(
                begin
                    ? "PbcEngineTask: PBCENGINE_MSGTYPE_BEG_STREAM: pbcEngineSendMessage FAILED.  FIX ME!!"
                    : "PbcEngineTask: PBCENGINE_MSGTYPE_END_STREAM: pbcEngineSendMessage FAILED.  FIX ME!!");
        (void)OS_SemGive(handle->abortSafe);
        (void)OS_TaskDelay(OS_GetTickRate() / (begin ? kBegStreamRetryDivisor : kEndStreamRetryDivisor));
        return 0;
    }
    (void)OS_SemGive(handle->abortSafe);
    return -1;
}

int RunMessage(PbcEngine* engine, tagPBC_HANDLE* handle, const tagPBCENGINE_MSG& msg) {
    switch (msg.type) {
        case PBCENGINE_MSGTYPE_QUIT:
            return 0;
        case PBCENGINE_MSGTYPE_COMMAND:
            return RunCommand(engine, msg);
        case PBCENGINE_MSGTYPE_BEG_STREAM:
        case PBCENGINE_MSGTYPE_END_STREAM:
            return RunStreamMessage(handle, msg);
        // The transition flags are cleared before abortPending, so a task that sees this store of
        // 0 does not find flags left from before the abort.
        case PBCENGINE_MSGTYPE_ABORT_COMPLETE:
            AppLog("\nPbcEngineTask: PBCENGINE_MSGTYPE_ABORT_COMPLETE\n");
            handle->itemTransitionFlags = 0;
            handle->abortPending = 0;
            return 0;
        case PBCENGINE_MSGTYPE_PLAYLIST_COMPLETE:
            (void)PbcPLCtrlPlaylistComplete(msg.handle, static_cast<u32>(msg.code),
                                            static_cast<u16>(msg.p1 & 0xFFFF), static_cast<u32>(msg.p2));
            return 0;
        case PBCENGINE_MSGTYPE_NAV_TICK:
            pbcEngineNavTick(handle);
            return 0;
        // Any nonzero result is reduced to -1 for the sender.
        case PBCENGINE_MSGTYPE_PREFILL_COMPLETE:
            return PbcPLCtrlPrefillComplete(msg.handle, static_cast<u32>(msg.code)) == 0 ? 0 : -1;
        case PBCENGINE_MSGTYPE_BUTTON_SOUND:
            return pbcEngineButtonSound(engine, msg);
        case PBCENGINE_MSGTYPE_POPUP_RESTORE:
            (void)PbcIGPopUpRestoreSSSettings(handle);
            return 0;
        default:
            AppLog("PbcEngineTask: unknown message type %lu", static_cast<unsigned long>(msg.type));
            return -1;
    }
}

}  // namespace

u32 PbcEngineTask(void* argument) {
    auto* handle = static_cast<tagPBC_HANDLE*>(argument);
    PbcEngine* engine = pbcEngineGet();
    TaskLoop<tagPBCENGINE_MSG> loop(
        engine->queue,
        {.name = "PbcEngineTask",
         .onFailure = ReceiveFailure::End,
         .logFailure = [](int) { AppLog("PbcEngineTask: Failure receiving message!"); }},
        [](const tagPBCENGINE_MSG& msg) { return msg.replySemaphore; });
    const LoopEnd end = loop.Run(
        [engine, handle](const tagPBCENGINE_MSG& msg) {
            // Must stay ahead of RunMessage: an abort may then proceed while an ordinary message
            // runs.
            if (msg.type != PBCENGINE_MSGTYPE_BEG_STREAM && msg.type != PBCENGINE_MSGTYPE_END_STREAM)
                (void)OS_SemGive(handle->abortSafe);
            const int result = RunMessage(engine, handle, msg);
            if (msg.result) *msg.result = result;
            return msg.type == PBCENGINE_MSGTYPE_QUIT ? LoopStep::End : LoopStep::Next;
        },
        // An abort waits on abortSafe for the task to be between messages, and
        // a stream message keeps it for the whole of its run.
        [handle] {
            (void)OS_SemTakeTrack(handle->abortSafe, OS_WAIT_FOREVER, __FILE__, __LINE__);
            return ReceiveStep{};
        });
    // A quit message has had its semaphore given by the handler; on another end the last take is
    // still outstanding and would block the next abort.
    if (end != LoopEnd::Handler) (void)OS_SemGive(handle->abortSafe);
    pbcEngineCloseButtonSound(handle);
    return 0;
}
