/*
 * Plays a file by alternating between the repackager and plain file reads. Open, DataLoop and
 * Finish are handed to RetrieveFile as the stages of a command: the first sets up the repackager
 * and then the file handle, the second pumps the repackager, takes the range it has asked for and
 * feeds that range back in pieces, the last closes both. Subtitle events take a side path: a whole
 * subtitle is sent at once, while parts are gathered by stream number until the last one arrives.
 * Both kinds end in the same block sender.
 */
#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_divx.h"

#include <algorithm>
#include <cstring>

#include "util/log.h"

std::atomic<void*> g_divx_plycmd{nullptr};

namespace {

constexpr const char* kRetrieve = "dataRetrieve";
constexpr const char* kSubtitle = "ReceiveSubtitleData";
// Events from this type up that nothing has handled are logged; lower ones are passed over without
// a message.
constexpr u32 kFirstUnhandledEvent = 7;
// Bits of the repackager's stream word that carry no number.
constexpr u32 kStreamFlagBits = 0x10 | 0x40 | 0x80;

void repackager_event_callback(bdvd_repackage_api*, bdvd_repackage_callback_params* params, void* context) {
    if (context && params) static_cast<DRPrefetch_DIVX*>(context)->Event(params);
}

// The three words before a subtitle block's stream byte.
struct SubtitleBlockWords {
    u32 type;
    u32 length;
    u32 reserved;
};
// The stream byte is written directly behind these words, at offset 12, so padding or a wider
// member would shift it and the data after it.
static_assert(sizeof(SubtitleBlockWords) == 12);

}  // namespace

DRPrefetch_DIVX::DRPrefetch_DIVX() { ResetParams(); }

// Stopping comes first: a command still running would use the file handle and the subtitle slots,
// which are destroyed after this body.
DRPrefetch_DIVX::~DRPrefetch_DIVX() { Stop(1); }

u32 DRPrefetch_DIVX::GetBufferingLevel() {
    // Set on each call because the member starts at 0 and ResetParams leaves it alone.
    bufferSize_ = kDivxBufferSize;
    // The integer division drops the remainder: 5242880 / 98304 is 53.3, so the level is 53.
    return bufferSize_ / 98304;
}

void DRPrefetch_DIVX::ResetParams() {
    ResetPlumbing();
    startPosition_ = 0;
    readInterval_ = 0;
    // Parts gathered so far are freed; if kept, they would be put in front of the next parts with
    // the same stream number.
    subtitles_.Clear();
}

i32 DRPrefetch_DIVX::dataRetrieve(tagPlayCmd command) {
    // Stored before the command runs, since CommandContext reads it for the messages sent on the
    // way.
    g_divx_plycmd = command.context;
    return RetrieveFile(this, "DR_DIVX_PLAY", command.divx, startPosition_, readInterval_,
                        &DRPrefetch_DIVX::Open, &DRPrefetch_DIVX::DataLoop, &DRPrefetch_DIVX::Finish);
}

// Interval and position are taken from the members, not from the argument. A failing step closes
// nothing itself: repackager_ and fileOpen_ record what has been opened, and Finish goes by them.
i32 DRPrefetch_DIVX::Open(const tagPlayCmd_DIVX& c) {
    if (!c.fileName) {
        AppLog("%s: bdvd_repackage_open failed!\n", kRetrieve);
        return -1;
    }
    bdvd_repackage_bmedia_open_params open;
    bdvd_repackage_init_bmedia_open_params(&open);
    open.callback = &repackager_event_callback;
    open.callback_context = this;
    open.media_type = bdvd_repackage_media_avi;
    open.file_name = c.fileName;
    repackager_ = bdvd_repackage_api_bmedia_open(&open);
    if (!repackager_) {
        AppLog("%s: bdvd_repackage_open failed!\n", kRetrieve);
        return -1;
    }
    if (repackager_->set_read_interval(repackager_, static_cast<i32>(readInterval_)) != 0) {
        AppLog("%s: m_repack->set_read_interval failed!\n", kRetrieve);
        return -1;
    }
    if (repackager_->set_position(repackager_, startPosition_) != 0) {
        AppLog("%s: m_repack->set_position failed!\n", kRetrieve);
        return -1;
    }
    if (repackager_->start(repackager_) != 0) {
        AppLog("%s: m_repack->start failed!\n", kRetrieve);
        return -1;
    }
    // The repackager was given only the name; this handle is for the reads in ServePiece.
    if (OS_FileOpen(c.fileName, &file_) != 0) {
        AppLog("dataRetrieve() -- Error Opening File>%s< \n", c.fileName);
        return -1;
    }
    // Finish tests this flag and not file_, so it is set only once the open has succeeded.
    fileOpen_ = true;
    return 0;
}

i32 DRPrefetch_DIVX::DataLoop(const tagPlayCmd_DIVX& c) {
    const auto* header = static_cast<const bdvd_repackage_header*>(c.mediaHeader);
    // Without a header the end of the clip is unknown, and 0xFFFFFFFF goes out as the stop time.
    const u32 stop = header ? ClipTicks(header->duration) : 0xFFFFFFFF;
    (void)drSendTimingInfo(1, 1, 0, stop, CommandContext(), nullptr);
    // The first process call comes after the clip's times: what it hands
    // out must not go before them.
    (void)repackager_->process(repackager_, false);
    i64 remaining = 0;
    i64 position = 0;
    for (;;) {
        if (Aborted() || allDataReceived_) return 0;
        Pump(false);
        // Tested again because either condition can become true while Pump runs, and no request is
        // to be served after that.
        if (Aborted() || allDataReceived_) return 0;
        if (!requestPending_) {
            OS_TaskDelay(TenMs());
            continue;
        }
        // Cleared before any piece is served: ServePiece pumps too, and a request raised there
        // must stay pending for the next round.
        requestPending_ = false;
        if (OS_FileSeek(file_, OS_SEEK_SET, static_cast<u64>(requestOffset_)) != 0) {
            AppLog("%s: OS_FileSeek Error, byte offset = %llu\n", kRetrieve,
                   static_cast<unsigned long long>(requestOffset_));
            return -1;
        }
        // The range is copied into locals so that a request arriving during the pieces cannot
        // change the one being served.
        remaining = requestSize_;
        position = requestOffset_;
        requestSize_ = 0;
        i32 result = 0;
        while (remaining > 0 && !Aborted() && !allDataReceived_) {
            if (!ServePiece(remaining, position, result)) return result;
        }
    }
}

bool DRPrefetch_DIVX::ServePiece(i64& remaining, i64& position, i32& result) {
    // A request of 100000 bytes is served as pieces of 49152, 49152 and 1696 bytes.
    const u32 want = static_cast<u32>(std::min<i64>(kDivxPieceBytes, remaining));
    auto* buffer = static_cast<u8*>(OS_MemAlloc(want));
    if (!buffer) {
        AppLog("%s: no memory for a piece of %u bytes\n", kRetrieve, want);
        result = -1;
        return false;
    }
    u32 got = 0;
    const int read = OS_FileRead(file_, buffer, want, &got);
    // The reported count is limited to the buffer's size, so FeedPiece never gets a length beyond
    // the allocation.
    got = std::min(got, want);
    if (read == OS_FILE_ERROR) {
        AppLog("%s: Loader file read error - likely due to damaged content.\n\n", kRetrieve);
        OS_MemFree(buffer);
        (void)drNotify(DR_EVENT_ERROR, 0);
        // The damaged piece counts as served: going on with the same piece
        // would meet the same error for ever.
        remaining -= want;
        position += want;
        if (remaining > 0 && OS_FileSeek(file_, OS_SEEK_SET, static_cast<u64>(position)) != 0) {
            AppLog("%s: OS_FileSeek Error, byte offset = %llu\n", kRetrieve,
                   static_cast<unsigned long long>(position));
            result = -1;
            return false;
        }
        return true;
    }
    // The end of the file inside a request ends the command, unlike damage, which costs a single
    // piece.
    if (read == OS_FILE_EOF) {
        AppLog("%s: EOF reached unexpectedly\n\n", kRetrieve);
        OS_MemFree(buffer);
        (void)drNotify(DR_EVENT_ERROR, 0);
        result = -1;
        return false;
    }
    if (read != 0) {
        AppLog("%s: OS_FileRead Error, byte offset = %llu\n", kRetrieve,
               static_cast<unsigned long long>(position));
        OS_MemFree(buffer);
        (void)drNotify(DR_EVENT_ERROR, 0);
        result = -1;
        return false;
    }
    if (got < want)
        AppLog("%s: Loader returned success, but with the wrong amount of data (SHOULD NEVER HAPPEN)\n\n",
               kRetrieve);
    remaining -= want;
    position += want;
    if (got == 0) {
        OS_MemFree(buffer);
    } else {
        // From here on the buffer is neither used nor freed by this method; the paths that feed
        // nothing free it themselves.
        FeedPiece(buffer, got, kDivxFeedTag, false);
    }
    // Pumping after each piece lets the repackager work on it before the next one is read, so a
    // large request does not pile up.
    Pump(false);
    return true;
}

void DRPrefetch_DIVX::Event(bdvd_repackage_callback_params* params) {
    if (params->type == BDVD_REPACKAGE_SUBTITLE_DATA) {
        // The answer travels back inside the event record, as the callback itself returns nothing.
        params->u.subtitle.consumed = ReceiveSubtitleData(params->u.subtitle.data, params->u.subtitle.length,
                                                          params->u.subtitle.stream, params->u.subtitle.part);
        return;
    }
    if (HandleCommonEvent(params, false)) return;
    if (params->type >= kFirstUnhandledEvent)
        AppLog("%s: Unhandled repackager callback %d\n", "repackager_event_callback",
               static_cast<int>(params->type));
}

// Lays out one pool buffer as 12 bytes of words, the stream byte and the data. A subtitle of 1000
// bytes takes 1013, while the length word stays 1000: the stream byte is not counted in it.
i32 DRPrefetch_DIVX::SendSubtitleBlock(const u8* data, u32 length, u32 stream) {
    cPayload* payload = TakePayload();
    if (!payload) return -1;
    tPayloadBases* base = payload->buffer();
    const SubtitleBlockWords words{kInfoSubtitlePacket, length, 0};
    // A block the pool buffer cannot hold goes nowhere: half a bitmap would
    // not decode.
    if (!base->data || static_cast<u64>(base->size) < sizeof words + 1 + static_cast<u64>(length)) {
        AppLog("%s: subtitle of %u bytes does not fit a buffer\n", kSubtitle, length);
        ReleasePayloadLocked(payload);
        // The dropped subtitle counts as taken, because -1 would tell the caller that the command
        // was aborted.
        return static_cast<i32>(length);
    }
    u8* at = payload->wr_ptr();
    std::memcpy(at, &words, sizeof words);
    at[sizeof words] = static_cast<u8>(stream);
    if (length) std::memcpy(at + sizeof words + 1, data, length);
    (void)payload->advance_wr_ptr(static_cast<u32>(sizeof words + 1 + length));
    cPEStreamMessage message{};
    message.infoFlag = 1;
    message.context = CommandContext();
    (void)drSendStream(message, payload, nullptr);
    ReleasePayloadLocked(payload);
    return static_cast<i32>(length);
}

i32 DRPrefetch_DIVX::SendBlock(void* self, const u8* data, u32 length, u32 stream) {
    return static_cast<DRPrefetch_DIVX*>(self)->SendSubtitleBlock(data, length, stream);
}

i32 DRPrefetch_DIVX::ReceiveSubtitleData(const u8* data, u32 length, u32 stream,
                                         bdvd_repackage_st_state part) {
    return subtitles_.Receive(data, length, stream, part, &SendBlock, this);
}

void DivxSubtitleAssembly::Free(Slot& slot) {
    if (slot.buffer) OS_MemFree(slot.buffer);
    // Resetting the whole slot also nulls the buffer pointer, so freeing the same slot again does
    // nothing.
    slot = Slot{};
}

void DivxSubtitleAssembly::Clear() {
    for (Slot& slot : slots_) Free(slot);
}

u32 DivxSubtitleAssembly::Open() const {
    u32 n = 0;
    for (const Slot& slot : slots_) n += slot.used;
    return n;
}

// A dropped part still returns its length, so the caller sees it as consumed; for parts, -1 comes
// only from a failed send. Parts of 20000, 20000 and 10000 bytes on one stream lead to a single
// send of 50000.
i32 DivxSubtitleAssembly::Receive(const u8* data, u32 length, u32 stream, bdvd_repackage_st_state part,
                                  Send send, void* context) {
    // Masked before the slots are searched, so that 0x13 and 0x03 both mean stream 3.
    stream &= ~kStreamFlagBits;
    // Null data counts as an empty part: nothing is copied, but it can still complete a subtitle.
    if (!data) length = 0;
    if (part == bdvd_repackage_st_whole) return send(context, data, length, stream);

    // A slot in use is marked so, not by a stream number other than 0: the
    // pieces of stream 0 would otherwise sit in a slot that looks free, and
    // another stream's would be appended to them.
    Slot* slot = nullptr;
    // All slots are searched for the stream's own one before a free one is taken; otherwise a free
    // slot in front of it would split the subtitle in two.
    for (Slot& s : slots_)
        if (s.used && s.stream == stream) {
            slot = &s;
            break;
        }
    if (!slot)
        for (Slot& s : slots_)
            if (!s.used) {
                slot = &s;
                break;
            }
    if (!slot) {
        AppLog("%s: NO free index for multipart subtitle (stream=%d) \n", kSubtitle,
               static_cast<int>(stream));
        return static_cast<i32>(length);
    }
    // The piece's length comes from the file: added in 64 bits, so that a
    // huge one cannot wrap below the limit.
    if (static_cast<u64>(slot->length) + length > kDivxMultipartBytes) {
        AppLog("%s: Multipart Subtitle (stream=%d) too large!!! \n", kSubtitle, static_cast<int>(stream));
        if (part == bdvd_repackage_st_last) {
            Free(*slot);
        } else {
            slot->used = true;
            slot->stream = stream;
            // With the length at the limit, every later part that has data fails the same test. If
            // 50000 bytes are held and 5000 arrive, the sum 55000 exceeds 54272, and after that
            // even one more byte is refused.
            slot->length = kDivxMultipartBytes;
        }
        return static_cast<i32>(length);
    }
    if (!slot->buffer) {
        // Allocated at the full limit once, so later parts never need a larger buffer. A newly
        // taken slot is not yet marked used here, so a failed allocation leaves it free.
        slot->buffer = static_cast<u8*>(OS_MemAlloc(kDivxMultipartBytes));
        if (!slot->buffer) {
            AppLog("%s: Malloc Failed for multipart subtitle (stream=%d) \n", kSubtitle,
                   static_cast<int>(stream));
            return static_cast<i32>(length);
        }
    }
    if (length) std::memcpy(slot->buffer + slot->length, data, length);
    slot->length += length;
    slot->used = true;
    slot->stream = stream;
    if (part == bdvd_repackage_st_last) {
        const i32 sent = send(context, slot->buffer, slot->length, stream);
        // Freed whether or not the send worked, so the stream's next subtitle starts empty.
        Free(*slot);
        if (sent < 0) return -1;
    }
    return static_cast<i32>(length);
}

// Also suits an Open that stopped half-way, as the flag tells whether there is a file to close. A
// failing close is only logged and does not reach the command's result.
void DRPrefetch_DIVX::Finish() {
    if (fileOpen_ && OS_FileClose(file_) != 0) AppLog("\n%s: ERROR Closing File: 0x%x\n\n", kRetrieve, file_);
    fileOpen_ = false;
    file_ = 0;
    CloseRepackager();
}
