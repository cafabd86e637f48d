// The carrying-out of one media-file command: opening the file and the
// repackager, the header, and the data loop that serves the repackager's
// input requests.
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_repackaged_pes.h"

#include <algorithm>
#include <cstring>

#include "util/log.h"

namespace {

constexpr const char* kRetrieve = "dataRetrieve";

// The three I/O forwarders rely on io_.context being this very class, which the constructor sets;
// the cast checks nothing.
u32 dr_prefetch_asynchronous_read(void* buffer, u32 size, void* context) {
    return static_cast<DRPrefetch_REPACKAGED_MEDIA*>(context)->drAsyncRead(buffer, size);
}

i64 dr_prefetch_asynchronous_seek(i64 offset, int origin, void* context) {
    return static_cast<DRPrefetch_REPACKAGED_MEDIA*>(context)->drAsyncSeek(offset, origin);
}

int dr_prefetch_asynchronous_bounds(i64* first, i64* last, void* context) {
    return static_cast<DRPrefetch_REPACKAGED_MEDIA*>(context)->drAsyncBounds(first, last);
}

void RepackagerEventCallback(bdvd_repackage_api*, bdvd_repackage_callback_params* params, void* context) {
    if (!context) {
        AppLog("%s: No DR pointer provided!!\n", "RepackagerEventCallback");
        return;
    }
    static_cast<DRPrefetch_REPACKAGED_MEDIA*>(context)->drEvent(params);
}

}  // namespace

// Format 7 becomes stream type 10, and 8, 9 and 10 move down to 7, 8 and 9; the others keep their
// number. The range is tested before the table is indexed.
i32 RepackagedStreamType(u32 mediaFormat) {
    // The formats the platform numbers differently: 7 to 10.
    static constexpr i32 kTypes[kRepackagedMediaFormats] = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 9, 11, 12};
    return mediaFormat < kRepackagedMediaFormats ? kTypes[mediaFormat] : -1;
}

// Groups are counted from the first byte of the piece. With width 32 and 10 bytes, bytes 0 to 3
// and 4 to 7 are reversed, and bytes 8 and 9 stay.
void RepackagedSwap(u8* bytes, u32 size, u32 width) {
    if (width == 16) {
        for (u32 i = 0; i + 2 <= size; i += 2) std::swap(bytes[i], bytes[i + 1]);
    } else if (width == 32) {
        for (u32 i = 0; i + 4 <= size; i += 4) std::reverse(bytes + i, bytes + i + 4);
    }
}

DRPrefetch_REPACKAGED_MEDIA::DRPrefetch_REPACKAGED_MEDIA() {
    ResetParams();
    io_.read = &dr_prefetch_asynchronous_read;
    io_.seek = &dr_prefetch_asynchronous_seek;
    io_.bounds = &dr_prefetch_asynchronous_bounds;
    // The callbacks come back through this pointer, so io_ is tied to this object's address.
    io_.context = this;
    // ResetParams does not touch the semaphores: they are made once and last as long as the
    // object.
    timestampRequest_ = OS_SemBCreate(0, 1);
    timestampReply_ = OS_SemBCreate(0, 1);
    timestampCallers_ = OS_SemBCreate(0, 1);
}

DRPrefetch_REPACKAGED_MEDIA::~DRPrefetch_REPACKAGED_MEDIA() {
    // The command under way still answers getTimestamp through the two
    // semaphores: it ends before they go.
    Stop(1);
    for (u32* sem : {&timestampRequest_, &timestampReply_, &timestampCallers_}) {
        if (*sem) OS_SemDelete(*sem);
        *sem = 0;
    }
}

void DRPrefetch_REPACKAGED_MEDIA::ResetParams() {
    ResetPlumbing();
    blockSize_ = kRepackagedDefaultBlockSize;
    headerSent_ = 0;
    // The handles are forgotten here, not closed, so a reset must not come while a command still
    // has them open.
    callbackFile_ = nullptr;
    readFile_ = nullptr;
    inputTimestamp_ = 0;
    previousInput_ = 0;
    lastOutput_ = 0;
    outputTimestamp_ = 0;
    notRunning_ = 1;
}

// Each failure after the file name check leaves through the same exit: the result is reported
// through drAllDataReceived, then Finish closes whatever was opened.
i32 DRPrefetch_REPACKAGED_MEDIA::dataRetrieve(tagPlayCmd command) {
    OpenQueueGate();
    headerSent_ = 0;
    // The command is copied because DataLoop and CommandContext read it from the member; c below
    // refers to that copy.
    current_ = command;
    const tagPlayCmd_REPACKAGED& c = current_.repackaged;
    blockSize_ = c.blockSize ? c.blockSize : kRepackagedDefaultBlockSize;
    // Nothing has been opened or sent yet, so a missing name returns without the reporting and
    // closing below.
    if (!c.fileName) return 0;
    // A header left from the command before would go out as this file's
    // when this one fails early.
    std::memset(&mediaHeader_, 0, sizeof mediaHeader_);
    mediaFormat_ = c.mediaFormat;

    i32 result = 0;
    const i32 streamType = RepackagedStreamType(c.mediaFormat);
    if (streamType < 0) {
        AppLog("dataRetrieve() -- Error unknown media type %d \n", static_cast<int>(c.mediaFormat));
        result = -4;
    } else if (DRDIFileOpen(const_cast<char*>(c.fileName), 0, &callbackFile_) != DRDI_SUCCESS) {
        AppLog("dataRetrieve() -- Error Opening File>%s< for DR operations\n", c.fileName);
        // Nulled so that Finish does not try to close a handle the failed open may have left.
        callbackFile_ = nullptr;
        result = -4;
    } else {
        // A null header from the caller makes Open parse the file itself.
        const auto* given = static_cast<const bdvd_repackage_header*>(c.mediaHeader);
        result = Open(c, static_cast<u32>(streamType), given);
    }
    // An information-only command is complete once Open has sent the header, so no media data is
    // read for it.
    if (result == 0 && !c.informationOnly) result = DataLoop();
    // Reported before Finish, and only for failures; DataLoop makes its own call when the
    // repackager goes idle after the end of the input.
    if (result != 0) drAllDataReceived(result);
    Finish();
    return result;
}

// Gets the header, from the caller or by parsing, opens a single repackager or a multiplexer,
// positions and starts it, then sends the header message. The header goes out before DataLoop
// begins, and so ahead of the data.
i32 DRPrefetch_REPACKAGED_MEDIA::Open(const tagPlayCmd_REPACKAGED& c, u32 streamType,
                                      const bdvd_repackage_header* header) {
    if (!header) {
        bdvd_repackage_parse_params parse;
        bdvd_repackage_init_parse_params(&parse);
        parse.file_name = c.fileName;
        // The parser reads through this object's own callbacks, which is why callbackFile_ has to
        // be open by now.
        parse.io = &io_;
        parse.stream_type = static_cast<bdvd_repackage_media_type>(streamType);
        if (bdvd_repackage_parse_header(&parse, &mediaHeader_) != bdvd_ok) {
            AppLog("%s: bdvd_parse_header failed!\n", kRetrieve);
            // A failed parse may have filled part of the record, and the failure path would send
            // that out as the header.
            std::memset(&mediaHeader_, 0, sizeof mediaHeader_);
            return -1;
        }
        header = &mediaHeader_;
    }

    bdvd_repackage_bmedia_open_params open;
    bdvd_repackage_init_bmedia_open_params(&open);
    open.callback = &RepackagerEventCallback;
    open.callback_context = this;
    // Format 0 leaves the container to the header; the header handed over is
    // the one that names it (the object's own is cleared for every command).
    open.media_type = static_cast<bdvd_repackage_media_type>(
        streamType ? streamType : static_cast<u32>(header->media_type));
    open.io = io_;
    open.header = header;
    open.no_seek = c.noSeek ? 1 : 0;
    open.extra = c.extraValue;
    if (!c.multiplex) {
        repackager_ = bdvd_repackage_api_bmedia_open(&open);
        if (!repackager_) {
            AppLog("%s: bdvd_repackage_api_bmedia_open failed!\n", kRetrieve);
            return -1;
        }
    } else if (const i32 result = OpenMultiplex(open, *header); result != 0) {
        return result;
    }

    // With noSeek set, the command's read interval and start position are left unapplied.
    // Otherwise both are set before the start.
    if (!c.noSeek) {
        if (repackager_->set_read_interval(repackager_, c.readInterval) != 0) {
            AppLog("%s: set_read_interval failed!\n", kRetrieve);
            return -1;
        }
        if (repackager_->set_position(repackager_, c.startPosition) != 0) {
            AppLog("%s: set_position failed!\n", kRetrieve);
            return -1;
        }
    }
    if (repackager_->start(repackager_) != 0) {
        AppLog("%s: start failed!\n", kRetrieve);
        return -1;
    }
    // A failure here is not fatal: it is logged, and the header message is still sent.
    if (repackager_->get_header(repackager_, &mediaHeader_) != 0)
        AppLog("%s: get_header failed!\n", kRetrieve);
    if (drSendHeaderInfo() != 0) {
        AppLog("%s: drSendHeaderInfo failed!\n", kRetrieve);
        return -1;
    }
    return 0;
}

// Opens one repackager for each audio or video track, each from its own copy of the base
// parameters, and joins them under a multiplexer. Subtitle tracks get none of their own but ride
// with the video: with video 1, audio 2 and subtitles 3 and 4, the video repackager gets the ids
// 1, 3, 4 and the audio one gets 2.
i32 DRPrefetch_REPACKAGED_MEDIA::OpenMultiplex(const bdvd_repackage_bmedia_open_params& base,
                                               const bdvd_repackage_header& header) {
    bdvd_repackage_multiplex_open_params mux;
    bdvd_repackage_init_multiplex_open_params(&mux);
    mux.callback = &RepackagerEventCallback;
    mux.callback_context = this;
    // Kept in the member straight away, so that after a later failure Finish still closes the
    // multiplexer.
    repackager_ = bdvd_repackage_api_multiplex_open(&mux);
    if (!repackager_) {
        AppLog("%s: bdvd_repackage_api_multiplex_open failed!\n", kRetrieve);
        return -1;
    }
    // The count comes from the file: never more tracks than the record holds.
    const u32 tracks = std::min<u32>(header.stream_count, BDVD_REPACKAGE_MAX_STREAMS);
    u32 added = 0;
    for (u32 i = 0; i < tracks; ++i) {
        const bdvd_repackage_sub_stream_info& track = header.streams[i];
        if (track.kind != bdvd_repackage_stream_audio && track.kind != bdvd_repackage_stream_video) continue;
        bdvd_repackage_bmedia_open_params open = base;
        open.track_kind = track.kind == bdvd_repackage_stream_audio ? 1 : 0;
        open.track_count = 0;
        open.track_ids[open.track_count++] = track.stream_number;
        if (track.kind == bdvd_repackage_stream_video) {
            // The video's own id already fills the first entry, so the limit leaves room for one
            // subtitle fewer than the array holds.
            for (u32 j = 0; j < tracks && open.track_count < kRepackagedMaxTrackIds; ++j)
                if (header.streams[j].kind == bdvd_repackage_stream_subtitle)
                    open.track_ids[open.track_count++] = header.streams[j].stream_number;
        }
        bdvd_repackage_api* stream = bdvd_repackage_api_bmedia_open(&open);
        if (!stream) {
            AppLog("%s: bdvd_repackage_api_bmedia_open failed!\n", kRetrieve);
            return -1;
        }
        if (repackager_->add_stream(repackager_, stream) != 0) {
            // Not the multiplexer's: closed here.
            AppLog("%s: add_stream failed!\n", kRetrieve);
            (void)stream->close(stream);
            return -1;
        }
        ++added;
    }
    // A multiplexer with no stream reads nothing and never finishes: the
    // command would wait for data until it is stopped.
    if (added == 0) {
        AppLog("%s: no audio or video track to multiplex\n", kRetrieve);
        return -1;
    }
    return 0;
}

// Each round pumps the repackager, accepts at most one request and serves it piece by piece. It
// returns 0 on an abort, once all data is received, or when the repackager has gone idle after the
// end of the input.
i32 DRPrefetch_REPACKAGED_MEDIA::DataLoop() {
    // Stays 0 until Finish sets it again, also when the loop returns with an error.
    notRunning_ = 0;
    (void)drSendTimingInfo(1, 1, 0, 0xFFFFFFFF, CommandContext(), nullptr);
    // A separate handle with its own file position, so seeks made through callbackFile_ do not
    // disturb the reads here.
    if (DRDIFileOpen(const_cast<char*>(current_.repackaged.fileName), 0, &readFile_) != DRDI_SUCCESS) {
        AppLog("dataRetrieve() -- Error Opening File>%s< for DR operations\n", current_.repackaged.fileName);
        readFile_ = nullptr;
        return -1;
    }
    bool endOfInput = false;
    i64 remaining = 0;
    i64 position = 0;
    for (;;) {
        if (Aborted() || allDataReceived_) return 0;
        Pump(endOfInput);
        if (Aborted() || allDataReceived_) return 0;
        // Remembers whether this round accepted a request: a request with nothing to serve leads
        // back to Pump, while a round without one sleeps or ends the command.
        const bool took = requestPending_;
        if (took) {
            // Cleared before serving, because the pump inside ServePiece may bring the next
            // request, which must stay pending.
            requestPending_ = false;
            if (DRDIFileSeek(readFile_, DRDI_SEEK_SET, requestOffset_) != DRDI_SUCCESS) {
                AppLog("%s: DRDIFileSeek failed!\n", kRetrieve);
                return -8;
            }
            remaining = requestSize_;
            position = requestOffset_;
            // The width is held for the whole request, so a change of swapWidth_ during the pieces
            // cannot affect the ones still to come.
            servedSwap_ = swapWidth_;
            requestSize_ = 0;
        }
        // After the end of the file no request is served; one that keeps
        // asking is not asked again at once.
        if (endOfInput) remaining = 0;
        if (remaining <= 0) {
            remaining = 0;
            if (took) {
                if (endOfInput) OS_TaskDelay(TenMs());
                continue;
            }
            // Idle with nothing asked for: once the input has ended nothing
            // more can come, and before that the repackager is waited for
            // without spinning.
            if (endOfInput) {
                AppLog("%s: repackager idle after the end of input\n", kRetrieve);
                drAllDataReceived(0);
                return 0;
            }
            OS_TaskDelay(TenMs());
            continue;
        }
        i32 result = 0;
        while (remaining > 0 && !endOfInput && !Aborted() && !allDataReceived_) {
            if (!ServePiece(remaining, position, endOfInput, result)) return result;
        }
    }
}

bool DRPrefetch_REPACKAGED_MEDIA::ServePiece(i64& remaining, i64& position, bool& endOfInput, i32& result) {
    // With the default block size, a request of 70000 bytes is read as 32768, 32768 and 4464.
    const u32 want = static_cast<u32>(std::min<i64>(blockSize_, remaining));
    auto* buffer = static_cast<u8*>(OS_MemAlloc(want));
    if (!buffer) {
        AppLog("%s: no memory for a piece of %u bytes\n", kRetrieve, want);
        result = -1;
        return false;
    }
    u32 got = 0;
    const i32 read = DRDIFileRead(readFile_, want, buffer, &got);
    // Limits the count to the allocation, since both the swap and the feed below trust it as the
    // buffer's length.
    got = std::min(got, want);
    switch (read) {
        case DRDI_SUCCESS:
            // The cache answers a piece it does not hold yet with success and
            // no bytes: that is the end of what can be read.
            if (got == 0) {
                AppLog("%s: EOF reached\n\n", kRetrieve);
                // The remaining count is left as it is; the flag alone stops the loop over the
                // pieces.
                endOfInput = true;
                break;
            }
            // Moves on by what was really read, so a short read is made up by the next piece:
            // 20000 of 32768 bytes leave 12768 still to be asked for.
            remaining -= got;
            position += got;
            if (got < want)
                AppLog(
                    "%s: DRDI returned success, but with the wrong amount of data (SHOULD NEVER HAPPEN)\n\n",
                    kRetrieve);
            break;
        case DRDI_END_OF_FILE:
            AppLog("%s: EOF reached\n\n", kRetrieve);
            // Bytes that came along with the end of the file are not lost: they are still swapped
            // and fed below.
            endOfInput = true;
            break;
        case DRDI_READ_ERROR:
            AppLog("%s: DRDI file read error - likely due to damaged content.\n\n", kRetrieve);
            OS_MemFree(buffer);
            (void)drNotify(DR_EVENT_ERROR, -8);
            // The damaged piece counts as served: the next read starts behind
            // it, or the same error would come back for ever.
            remaining -= want;
            position += want;
            // The seek puts the file behind the damaged piece, and is left out when that piece was
            // the last of the request.
            if (remaining > 0 && DRDIFileSeek(readFile_, DRDI_SEEK_SET, position) != DRDI_SUCCESS) {
                AppLog("%s: DRDIFileSeek failed!\n", kRetrieve);
                result = -8;
                return false;
            }
            return true;
        default:
            AppLog("%s: DRDIFileRead Error, byte offset = %llu\n", kRetrieve,
                   static_cast<unsigned long long>(requestOffset_));
            OS_MemFree(buffer);
            result = -1;
            return false;
    }
    if (got == 0) {
        OS_MemFree(buffer);
    } else {
        // Swapped in place before feeding, over the bytes actually read and not the whole buffer.
        RepackagedSwap(buffer, got, servedSwap_);
        FeedPiece(buffer, got, 0, endOfInput);
    }
    // Pumped even when no bytes came, so that the end of the input is passed on at once.
    Pump(endOfInput);
    return true;
}

// Runs after every outcome, including a failed first open, so null handles are skipped. Closing
// errors are only logged.
void DRPrefetch_REPACKAGED_MEDIA::Finish() {
    for (DRDI_FILE_HANDLE** file : {&readFile_, &callbackFile_}) {
        if (*file && DRDIFileClose(*file) != DRDI_SUCCESS)
            AppLog("%s: ERROR Closing File: 0x%x for DR operations\n\n", kRetrieve,
                   static_cast<u32>(reinterpret_cast<uintptr_t>(*file)));
        *file = nullptr;
    }
    notRunning_ = 1;
    // No further process call will answer a waiting getTimestamp, so a last answer is given here,
    // with notRunning_ already set and before the repackager is closed.
    ProcessOutputTimestamp();
    CloseRepackager();
}
