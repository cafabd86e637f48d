/*
 * Plays an ASF file by feeding it to the repackager library on demand. Open connects the two,
 * DataLoop pumps the library and answers its read requests piece by piece, and Finish closes both.
 * The library can also reach the file directly through the read, seek and bounds callbacks, which
 * share the one file handle, and so its position, with the loop. Events come back through a static
 * callback that forwards to the object.
 */
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_asf.h"

#include <algorithm>

#include "util/log.h"

std::atomic<void*> g_asf_plycmd{nullptr};

namespace {

constexpr const char* kRetrieve = "dataRetrieve";

// The library takes plain function pointers, so these three functions turn the context back into
// the object whose constructor registered it.
u32 dr_prefetch_asynchronous_read(void* buffer, u32 size, void* context) {
    return static_cast<DRPrefetch_ASF*>(context)->AsyncRead(buffer, size);
}

i64 dr_prefetch_asynchronous_seek(i64 offset, int origin, void* context) {
    return static_cast<DRPrefetch_ASF*>(context)->AsyncSeek(offset, origin);
}

int dr_prefetch_asynchronous_bounds(i64* first, i64* last, void* context) {
    return static_cast<DRPrefetch_ASF*>(context)->AsyncBounds(first, last);
}

}  // namespace

DRPrefetch_ASF::DRPrefetch_ASF() {
    ResetParams();
    io_.read = &dr_prefetch_asynchronous_read;
    io_.seek = &dr_prefetch_asynchronous_seek;
    io_.bounds = &dr_prefetch_asynchronous_bounds;
    // The callbacks keep this address, so the object must stay where it was built for as long as
    // the library may call them.
    io_.context = this;
}

// Stops while this class's members and overrides still exist, since the callbacks and the loop use
// them.
DRPrefetch_ASF::~DRPrefetch_ASF() { Stop(1); }

// Half the buffer memory counted in units of 98,304 bytes: 6,291,456 bytes give a level of 32.
u32 DRPrefetch_ASF::GetBufferingLevel() { return static_cast<u32>(bufferSize_ * 0.5 / 98304); }

void DRPrefetch_ASF::ResetParams() {
    ResetPlumbing();
    startPosition_ = 0;
    readInterval_ = 0;
    endIsNormal_ = false;
}

void DRPrefetch_ASF::repackager_event_callback(bdvd_repackage_api*, bdvd_repackage_callback_params* params,
                                               void* context) {
    if (context && params) static_cast<DRPrefetch_ASF*>(context)->Event(params);
}

void DRPrefetch_ASF::Event(bdvd_repackage_callback_params* params) {
    // Subtitle data skips the common handler and is only logged. Other types go there first; of
    // those it leaves unhandled, input errors and types from 11 up are logged and the rest pass
    // silently.
    if (params->type != BDVD_REPACKAGE_SUBTITLE_DATA && HandleCommonEvent(params, false)) return;
    if (params->type == BDVD_REPACKAGE_SUBTITLE_DATA || params->type == BDVD_REPACKAGE_INPUT_ERROR ||
        params->type >= 11)
        AppLog("\n\nERROR: %s:%u - Unhandled repackager callback %d\n", __FILE__, static_cast<u32>(__LINE__),
               static_cast<int>(params->type));
}

u32 DRPrefetch_ASF::AsyncRead(void* buffer, u32 size) {
    if (!buffer || !file_) return 0;
    u32 got = 0;
    // The end of the file is no failure: the bytes before it count.
    const i32 read = DRDIFileRead(file_, size, buffer, &got);
    // A failure is only logged; the library learns of it through the count, which may be 0.
    if (read != DRDI_SUCCESS && read != DRDI_END_OF_FILE)
        AppLog("%s: DRDIFileRead failed!\n", "dr_prefetch_asynchronous_read");
    return std::min(got, size);
}

// Returns the new absolute position, read back from the file layer because the offset may be
// relative to another origin; -1 means failure.
i64 DRPrefetch_ASF::AsyncSeek(i64 offset, int origin) {
    u64 position = 0;
    if (!file_ || DRDIFileSeek(file_, origin, offset) != DRDI_SUCCESS) return -1;
    if (DRDIFileTell(file_, &position) != DRDI_SUCCESS) return -1;
    return static_cast<i64>(position);
}

int DRPrefetch_ASF::AsyncBounds(i64* first, i64* last) {
    if (!first || !last || !file_) return -1;
    *first = 0;
    *last = 0;
    // The size is found by seeking to the end, so the current position is saved first and put back
    // afterwards; otherwise the next sequential read would start at the end. `last` receives the
    // file size, one past the final byte.
    u64 here = 0;
    u64 end = 0;
    if (DRDIFileTell(file_, &here) != DRDI_SUCCESS) return -1;
    if (DRDIFileSeek(file_, DRDI_SEEK_END, 0) != DRDI_SUCCESS) return -1;
    if (DRDIFileTell(file_, &end) != DRDI_SUCCESS) return -1;
    if (DRDIFileSeek(file_, DRDI_SEEK_SET, static_cast<i64>(here)) != DRDI_SUCCESS) return -1;
    if (static_cast<i64>(end) < 0) return -1;
    *last = static_cast<i64>(end);
    return 0;
}

i32 DRPrefetch_ASF::dataRetrieve(tagPlayCmd command) {
    g_asf_plycmd = command.context;
    return RetrieveFile(this, "DR_ASF_PLAY", command.asf, startPosition_, readInterval_,
                        &DRPrefetch_ASF::Open, &DRPrefetch_ASF::DataLoop, &DRPrefetch_ASF::Finish);
}

// A failure after the file has opened returns -1 with the handle still held; closing it, and the
// repackager, is left to Finish.
i32 DRPrefetch_ASF::Open(const tagPlayCmd_ASF& c) {
    if (!c.fileName || DRDIFileOpen(const_cast<char*>(c.fileName), 0, &file_) != DRDI_SUCCESS) {
        AppLog("dataRetrieve() -- Error Opening File>%s< for DR operations\n",
               c.fileName ? c.fileName : "(null)");
        file_ = nullptr;
        return -1;
    }
    bdvd_repackage_bmedia_open_params open;
    // Must come before the assignments below, which override the defaults it fills in.
    bdvd_repackage_init_bmedia_open_params(&open);
    open.callback = &DRPrefetch_ASF::repackager_event_callback;
    open.callback_context = this;
    open.media_type = bdvd_repackage_media_asf;
    open.io = io_;
    open.header = static_cast<const bdvd_repackage_header*>(c.mediaHeader);
    open.no_seek = 0;
    repackager_ = bdvd_repackage_api_bmedia_open(&open);
    if (!repackager_) {
        AppLog("%s: bdvd_repackage_open failed!\n", kRetrieve);
        return -1;
    }
    // This field is read back after the open call, which was given 0 and may have changed it.
    // Nonzero means the input cannot be positioned, so interval and start position are skipped and
    // reaching the end of the file counts as a normal finish.
    endIsNormal_ = open.no_seek != 0;
    if (!endIsNormal_) {
        if (repackager_->set_read_interval(repackager_, static_cast<i32>(readInterval_)) != 0) {
            AppLog("%s: set_read_interval failed!\n", kRetrieve);
            return -1;
        }
        if (repackager_->set_position(repackager_, startPosition_) != 0) {
            AppLog("%s: set_position failed!\n", kRetrieve);
            return -1;
        }
    }
    // Started last, so that the interval and position are in place before any data is processed.
    if (repackager_->start(repackager_) != 0) {
        AppLog("%s: start failed!\n", kRetrieve);
        return -1;
    }
    return 0;
}

// Serves requests until an abort or the end of the data, both of which return 0; a failed seek or
// piece returns -1. Without a media header the stop time is the largest 32-bit value, logged as
// 95,443 seconds.
i32 DRPrefetch_ASF::DataLoop(const tagPlayCmd_ASF& c) {
    const auto* header = static_cast<const bdvd_repackage_header*>(c.mediaHeader);
    const u32 stop = header ? ClipTicks(header->duration) : 0xFFFFFFFF;
    const u32 start = ClipTicks(startPosition_);
    AppLog("%s: Send timing info Start=%u Stop=%u\n", kRetrieve, start / 45000, stop / 45000);
    (void)drSendTimingInfo(1, 1, start, stop, CommandContext(), nullptr);
    i64 remaining = 0;
    for (;;) {
        if (Aborted() || allDataReceived_) return 0;
        Pump(false);
        // Checked again because pumping can itself bring the end of the data or take long enough
        // for an abort to arrive.
        if (Aborted() || allDataReceived_) return 0;
        if (!requestPending_) {
            OS_TaskDelay(TenMs());
            continue;
        }
        // Cleared before the pieces are served: ServePiece pumps the library, and a request raised
        // there must survive until the next turn of the loop.
        requestPending_ = false;
        if (DRDIFileSeek(file_, DRDI_SEEK_SET, requestOffset_) != DRDI_SUCCESS) {
            AppLog("%s: DRDIFileSeek failed!\n", kRetrieve);
            FlushAllData(false);
            return -1;
        }
        remaining = requestSize_;
        requestSize_ = 0;
        i32 result = 0;
        while (remaining > 0 && !Aborted() && !allDataReceived_) {
            if (!ServePiece(remaining, result)) return result;
        }
    }
}

// Reads one piece from the current file position and hands it to the repackager. True means carry
// on while bytes remain; false ends the command with `result`. The buffer is freed here on the
// paths that feed nothing, and otherwise goes to FeedPiece.
bool DRPrefetch_ASF::ServePiece(i64& remaining, i32& result) {
    const u32 want = static_cast<u32>(std::min<i64>(kAsfPieceBytes, remaining));
    auto* buffer = static_cast<u8*>(OS_MemAlloc(want));
    if (!buffer) {
        AppLog("%s: no memory for a piece of %u bytes\n", kRetrieve, want);
        result = -1;
        return false;
    }
    u32 got = 0;
    const i32 read = DRDIFileRead(file_, want, buffer, &got);
    got = std::min(got, want);
    bool endCommand = false;
    switch (read) {
        case DRDI_SUCCESS:
            if (got == 0) {
                // Success without bytes: the end of what can be read.
                OS_MemFree(buffer);
                if (endIsNormal_) {
                    remaining = 0;
                    return true;
                }
                AppLog("%s: EOF reached unexpectedly\n\n", kRetrieve);
                (void)drNotify(DR_EVENT_ERROR, 0);
                result = -1;
                return false;
            }
            if (got < want)
                AppLog(
                    "%s: DRDI returned success, but with the wrong amount of data (SHOULD NEVER HAPPEN)\n\n",
                    kRetrieve);
            break;
        case DRDI_END_OF_FILE:
            if (!endIsNormal_) {
                AppLog("%s: EOF reached unexpectedly\n\n", kRetrieve);
                (void)drNotify(DR_EVENT_ERROR, 0);
                OS_MemFree(buffer);
                result = -1;
                return false;
            }
            // Ends the request but not the function: bytes read before the end are still fed
            // below.
            remaining = 0;
            break;
        case DRDI_READ_ERROR:
            AppLog("%s: DRDI file read error - likely due to damaged content.\n\n", kRetrieve);
            (void)drNotify(DR_EVENT_ERROR, 0);
            // The command ends only after the bytes that arrived before the error have been fed
            // and pumped.
            endCommand = true;
            break;
        default:
            AppLog("%s: DRDIFileRead Error, byte offset = %llu\n", kRetrieve,
                   static_cast<unsigned long long>(requestOffset_));
            (void)drNotify(DR_EVENT_ERROR, 0);
            OS_MemFree(buffer);
            result = -1;
            return false;
    }
    // After a normal end of file this goes below zero, which is why the count is signed and the
    // caller's loop tests for more than zero.
    remaining -= want;
    if (got == 0) {
        OS_MemFree(buffer);
    } else {
        FeedPiece(buffer, got, 0, false);
    }
    Pump(false);
    if (endCommand) {
        result = -1;
        return false;
    }
    return true;
}

void DRPrefetch_ASF::Finish() {
    if (file_ && DRDIFileClose(file_) != DRDI_SUCCESS)
        AppLog("%s: ERROR Closing File: 0x%x for DR operations\n\n", kRetrieve,
               static_cast<u32>(reinterpret_cast<uintptr_t>(file_)));
    // Cleared before the repackager closes, so a callback made during that close finds no file and
    // returns 0 or -1 instead of using the closed handle.
    file_ = nullptr;
    CloseRepackager();
}
