// "PCKTZR::HeaderParsingTask": shows the first data flagged for the parser
// to the platform's header parser, reports the parsed header once as a
// presentation-engine event, then stays as the one-second flusher of a
// partly filled buffer until the delete stops it.
#include <cstring>

#include "decoder/bdvd_repackage.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "pcktzr/pcktzr_handle.h"
#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "util/log.h"

namespace {

constexpr const char* kTaskName = "PCKTZR::HeaderParsingTask";
constexpr u32 kRetryMsec = 100;

PcktzrHandle* HandleOf(void* handle) { return static_cast<PcktzrHandle*>(handle); }

void LogReceiveFailure(int) { AppLog("%s: OS_MsgQReceive failed, re-trying!\n", kTaskName); }

TaskLoop<PcktzrParserEntry> ParserQueueLoop(const PcktzrHandle* h) {
    TaskLoopPolicy policy;
    policy.name = kTaskName;
    policy.onFailure = ReceiveFailure::Retry;
    policy.logFailure = &LogReceiveFailure;
    policy.retryMsec = kRetryMsec;
    return TaskLoop<PcktzrParserEntry>(h->queue, policy);
}

// The reader's wait for more data (the mutex is given meanwhile): true when
// an entry says data or the end was linked, false to stop.
bool WaitForLinked(void* handle) {
    PcktzrHandle* h = HandleOf(handle);
    PcktzrUnlock(h);
    bool more = false;
    auto loop = ParserQueueLoop(h);
    (void)loop.Run([&](const PcktzrParserEntry& e) {
        if (e.word0 == kPcktzrEntryLinked) {
            more = true;
        } else if (e.word0 == kPcktzrEntryStop) {
            h->state = kPcktzrParserEnding;
        } else {
            AppLog("%s: Failure receiving message!\n", kTaskName);
        }
        return LoopStep::End;
    });
    PcktzrLock(h);
    return more;
}

u32 ParserRead(void* buffer, u32 size, void* handle) {
    return HandleOf(handle)->parser.Read(buffer, size, &WaitForLinked, handle);
}
i64 ParserSeek(i64 offset, int origin, void* handle) { return HandleOf(handle)->parser.Seek(offset, origin); }
int ParserBounds(i64* first, i64* last, void* handle) { return HandleOf(handle)->parser.Bounds(first, last); }

// Mutex held. false when the task is to end.
bool ReportHeader(PcktzrHandle* h, bdvd_repackage_header& header) {
    const PE_EVENT_CALLBACK report = h->eventCallback.load();
    if (!report || !h->callbacksEnabled) return true;
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO info{};
    if (cPEConsumer_REPACKAGED_MEDIA::bdvd2pe_media_info(&header, &info) != PE_SUCCESS) {
        AppLog("%s: bdvd2pe_media_info failed!\n", kTaskName);
        AppLog("%s: pcktzrPushMediaHeader failed\n", kTaskName);
        return false;
    }
    PcktzrUnlock(h);
    const u32 result = report(h->context, PE_EVENT_MEDIA_HEADER, &info);
    PcktzrLock(h);
    if (result != 0) {
        AppLog("%s: PE_EVENT_CALLBACK failed!\n", kTaskName);
        AppLog("%s: pcktzrPushMediaHeader failed\n", kTaskName);
        return false;
    }
    return true;
}

// A buffer that was already the current one at the previous time-out has
// waited a second: send it.
void OneSecondCheck(PcktzrHandle* h) {
    PcktzrLock(h);
    if (h->current && h->currentSerial == h->lastSeenSerial && PcktzrSendStream(h, true) != 0)
        AppLog("%s: system out of messages\n", "pcktzrMsgQRReceive");
    h->lastSeenSerial = h->current ? h->currentSerial : 0;
    PcktzrUnlock(h);
}

}  // namespace

u32 PcktzrHeaderParsingTask(void* handle) {
    PcktzrHandle* h = HandleOf(handle);
    bdvd_repackage_io io{&ParserRead, &ParserSeek, &ParserBounds, h};
    bdvd_repackage_parse_params params;
    bdvd_repackage_init_parse_params(&params);
    params.io = &io;
    bdvd_repackage_header header;
    std::memset(&header, 0, sizeof header);

    PcktzrLock(h);
    const bool parsed = bdvd_repackage_parse_header(&params, &header) == 0;
    if (!parsed) AppLog("%s: bdvd_repackage_parse_header failed!\n", kTaskName);
    h->parser.ReleaseAll();
    if (h->state == kPcktzrCollecting) {
        h->state = kPcktzrHeaderPushed;
        // A header the parser could not make is not reported: its fields
        // would all be zero.
        if (parsed && !ReportHeader(h, header)) {
            PcktzrUnlock(h);
            return 0;
        }
    }
    PcktzrUnlock(h);

    if (h->state == kPcktzrParserEnding) return 0;
    auto loop = ParserQueueLoop(h);
    (void)loop.Run(
        [&](const PcktzrParserEntry& e) {
            if (e.word0 == kPcktzrEntryStop) {
                h->state = kPcktzrParserEnding;
                return LoopStep::End;
            }
            if (e.word0 == kPcktzrEntryLinked) return LoopStep::Next;
            AppLog("%s: Failure receiving message!\n", kTaskName);
            return LoopStep::End;
        },
        [] { return ReceiveStep{static_cast<i32>(OS_GetTickRate())}; },
        [&] {
            OneSecondCheck(h);
            return LoopStep::Next;
        });
    return 0;
}
