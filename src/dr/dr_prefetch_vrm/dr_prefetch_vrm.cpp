// The carrying-out of one DVD-VR play command: the file and times of its
// play type, the straight range or the walk over the trick table, the reads
// with their checks, and the messages around the data.
#include "dr/dr_prefetch_vrm/dr_prefetch_vrm.h"

#include <algorithm>

#include "util/log.h"

namespace {

constexpr const char* kSource = "src/dr/dr_prefetch_vrm/dr_prefetch_vrm";
constexpr u8 kTimingMovie = 1;
constexpr u8 kTimingStill = 2;
constexpr u8 kTimingFlush = 1;
constexpr u8 kTimingNoFlush = 5;

// 90 kHz to the 45 kHz of the timing information: a signed halving of the
// 64-bit time, its low 32 bits kept.
u32 Half(u64 time) { return static_cast<u32>(static_cast<i64>(time) / 2); }

}  // namespace

// Stopping here, while the object is still a DRPrefetch_VRM, matters because virtual calls no
// longer reach this class's dataRetrieve once the base destructor runs.
DRPrefetch_VRM::~DRPrefetch_VRM() { Stop(1); }

void DRPrefetch_VRM::SendBare(void* context, u32 flush, u32 error, u32 begin, u32 end) {
    cPEStreamMessage message{};
    message.flushFlag = flush;
    message.errorFlag = error;
    message.beginOfStream = begin;
    message.endOfStream = end;
    message.context = context;
    (void)drSendStream(message, nullptr, nullptr);
}

// Posts begin of stream, timing, data and end of stream in that order. An invalid play type or an
// early stop returns -1 with nothing posted, while a failed open returns -1 after the begin of
// stream. Once the file is open the result is 0, even when reads or the close fail; read errors
// travel as events and message flags instead.
i32 DRPrefetch_VRM::dataRetrieve(tagPlayCmd command) {
    const tagPlayCmd_VRM& c = command.vrm;
    void* const context = command.context;
    const bool mainStream = c.stream == 0;
    const bool movie = mainStream && c.playType == 0;
    const char* name = nullptr;
    if (mainStream) {
        if (c.playType == 0) {
            name = kVrmMovieFile;
        } else if (c.playType <= 3) {
            name = kVrmStillFile;
        } else {
            AppLog("*** ERROR: dataRetrieve() - Invalid main stream play type (%d)!\n", c.playType);
        }
    } else if (c.playType == 2) {
        name = kVrmStillFile;
    } else if (c.playType == 3) {
        name = kVrmAudioFile;
    } else {
        AppLog("*** ERROR: dataRetrieve() - Invalid secondary stream play type (%d)!\n", c.playType);
    }
    OS_TaskYield();
    // The gate opens before the refusal below, so a command with an invalid play type opens it as
    // well.
    OpenQueueGate();
    if (!name || abort_) return -1;

    SendBare(context, 0, 0, 1, 0);
    u32 file = 0;
    if (OS_FileOpenAV(name, &file) != 0) {
        AppLog("dataRetrieve() -- Error Opening File ");
        return -1;
    }

    // Starts as the mode's flush point. readRange clears it once an error message has carried the
    // flush, so the end of stream does not ask for a second one.
    bool flush = c.mode == 0 || c.mode == 2;
    // For a movie sectorExtent is the last sector, for anything else a count: start 100 with
    // extent 119 reads 100 to 119 as a movie, but 100 to 218 as a still.
    VrmRange range{c.startSector, c.sectorExtent};
    u32 start = Half(c.startTime);
    u32 end = Half(c.endTime);
    if (!movie) {
        // A count of 0 holds no sector; first + count - 1 would name the one
        // before the first (or wrap at sector 0).
        range = c.sectorExtent == 0
                    ? VrmRange{1, 0}
                    : VrmRange{c.startSector, static_cast<u64>(c.startSector) + c.sectorExtent - 1};
        if (mainStream) {
            start = 0;
            end = 0xFFFFFFFF;
        }
    }
    (void)drSendTimingInfo(movie ? kTimingMovie : kTimingStill, flush ? kTimingFlush : kTimingNoFlush, start,
                           end, context, nullptr);

    // An empty range returns before the error check, so it raises no event. A result below 1
    // covers a failed seek, nothing sent and a failed read after some buffers; a stop is not
    // reported as an error.
    const auto readRange = [&](VrmRange r) {
        if (r.empty()) return;
        if (GetAndSend(file, r, context) >= 1 || abort_) return;
        drNotify(DR_EVENT_ERROR, kVrmRangeFailed);
        SendBare(context, 1, 1, 0, 0);
        flush = false;
    };

    bool ended = true;
    if (c.trickRead != 1) {
        readRange(range);
    } else {
        const bool backward = c.backward == 1;
        const u32 count = VrmTrickCount(c.trickTable);
        // The range only chooses the starting entry; after that the walk ends at the table's edge
        // or on a stop.
        i32 index = VrmTrickStart(c.trickTable, backward, range.first, range.last);
        // A walk with no entry to start from ends without its end of stream:
        // the navigator moves on to the next cell.
        ended = index >= 0;
        // An index of 0 or more implies a non-null table and entry array, because VrmTrickStart
        // finds nothing in a null one. A failed range does not end the walk; the next entry is
        // still tried.
        while (index >= 0 && !abort_) {
            readRange(VrmTrickRange(c.trickTable->psEntry[index]));
            index = VrmTrickNext(index, count, backward, c.vobuSkip);
        }
    }
    if (ended && !abort_) SendBare(context, flush ? 1 : 0, 0, 0, 1);

    const int closed = OS_FileClose(file);
    if (closed != 0) AppLog("\ndataRetrieve() -- ERROR Closing File: 0x%x\n\n", static_cast<u32>(closed));
    return 0;
}

// Seeks once and then relies on consecutive reads moving the file position. A failure after three
// sent buffers gives -3; a failure before any gives 0, the same as a failed seek.
i32 DRPrefetch_VRM::GetAndSend(u32 file, VrmRange range, void* context) {
    if (OS_FileSeek(file, OS_SEEK_SET, range.first * kVrmSectorBytes) != 0) {
        AppLog("dataRetrieve() -- Error Seeking in File");
        return 0;
    }
    u64 current = range.first;
    i32 sent = 0;
    bool failed = false;
    while (!abort_) {
        cPayload* payload = TakePayload();
        if (!payload) break;
        const bool more = ReadInto(file, payload, range, current, failed);
        // Tested apart from `more`, because a read that ends the range can still have delivered
        // bytes worth sending. The message carries the error flag left by an earlier range, which
        // is then cleared so that one message reports it.
        if (payload->wr_ptr() != payload->rd_ptr() && !abort_) {
            cPEStreamMessage message{};
            message.errorFlag = errorFlag_;
            message.context = context;
            errorFlag_ = 0;
            if (drSendStream(message, payload, nullptr) == 0) ++sent;
        }
        // Reached whether or not the payload was sent, and before the loop can break, so each
        // payload taken is given back.
        ReleasePayloadLocked(payload);
        if (!more) break;
    }
    if (failed) errorFlag_ = 1;
    return failed ? -sent : sent;
}

bool DRPrefetch_VRM::ReadInto(u32 file, cPayload* payload, VrmRange range, u64& current, bool& failed) {
    const tPayloadBases* buffer = payload->buffer();
    const u32 room = static_cast<u32>(buffer->data + buffer->size - payload->wr_ptr());
    // Needs current <= range.last, or the unsigned difference wraps; readRange rejects empty
    // ranges and the final return keeps this true for later calls. With room for 32 sectors, range
    // 10 to 50 is read as 10 to 41, then as the 9 sectors 42 to 50.
    const u64 sectors = std::min<u64>(room / kVrmSectorBytes, range.last + 1 - current);
    if (sectors == 0) {
        AppLog("DRPrefetch_VRM: a pool buffer of %u bytes holds no sector\n", buffer->size);
        failed = true;
        return false;
    }
    const u32 asked = static_cast<u32>(sectors * kVrmSectorBytes);
    u32 got = 0;
    const int result = OS_FileRead(file, payload->wr_ptr(), asked, &got);
    // The clamp keeps the pack check and the write pointer inside the room that was measured.
    got = std::min(got, asked);
    bool more = true;
    switch (result) {
        case 0:
            current += sectors;
            if (got < asked)
                AppLog(
                    "\n\nERROR:  %s:%u - Loader returned success, but with the wrong amount of data (SHOULD "
                    "NEVER HAPPEN)\n\n",
                    kSource, __LINE__);
            break;
        // A read error or end of file ends the range but falls through to the checks below, so
        // bytes that did arrive can still be sent. The default case returns at once and drops
        // them.
        case OS_FILE_ERROR:
            AppLog("\n\nERROR:  %s:%u - Loader file read error - likely due to damaged content.\n\n", kSource,
                   __LINE__);
            drNotify(DR_EVENT_ERROR, 0);
            failed = true;
            more = false;
            break;
        case OS_FILE_EOF:
            AppLog("\n\nERROR: %s:%u - EOF reached unexpectedly\n\n", kSource, __LINE__);
            drNotify(DR_EVENT_ERROR, 0);
            failed = true;
            more = false;
            break;
        default:
            AppLog("\n\nDR: OS_FileRead Error, sector offset = 0x%x\n", static_cast<u32>(current));
            drNotify(DR_EVENT_ERROR, 0);
            failed = true;
            return false;
    }
    if (abort_) return false;
    if (got > 0) {
        // One bad sector rejects the whole read. The write pointer has not moved yet, so
        // GetAndSend sees an empty payload and sends nothing.
        if (!VrmReadIsPacks(payload->wr_ptr(), got)) {
            drNotify(DR_EVENT_ERROR, 0);
            failed = true;
            return false;
        }
        // Never past the buffer's end: the read asked for no more than its room.
        (void)payload->advance_wr_ptr(got);
    }
    return more && current <= range.last && current >= range.first;
}
