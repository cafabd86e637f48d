/*
 * Carries DivX stream messages to the playback and the subtitle decoder. Configure makes the
 * streams, and CreateStreams then publishes the address of this consumer's decoder handle in a
 * file-wide slot. processInfo looks the decoder up through that slot for a selected subtitle
 * packet, until DeleteStreams, which Reset calls, clears it. OpenSubtitleDecoder stores the handle
 * and registers a callback that leads back to SubtitleSyncCallback for the clock. The description
 * table stands apart from this path, under a lock of its own.
 */
#include <cstring>
#include <mutex>

#include "decoder/bdvd_decode.h"
#include "dst/dst.h"
#include "pe/pe_consumer_divx/cPEConsumer_DIVX.h"
#include "util/log.h"

namespace {

constexpr u32 kInfoClipStart = 2;
constexpr u32 kInfoSubtitlePacket = 7;
// Four words: the last one read is Word(data, 3), bytes 12 to 15.
constexpr u32 kClipStartBytes = 16;
constexpr u32 kSubtitleRecordBytes = 13;  // three words and the stream byte

// The index counts words, not bytes, and the caller must have checked the size. The copy is needed
// because a payload pointer need not be aligned for a u32; the bytes are taken in the machine's
// own order.
u32 Word(const u8* data, u32 index) {
    u32 value;
    std::memcpy(&value, data + index * 4, sizeof value);
    return value;
}

// The subtitle-decoder field of the DivX consumer that last made its
// streams; the data task reaches the decoder through it.
std::atomic<std::atomic<void*>*> gSubtitleDecoderSlot{nullptr};

// Written on the command task, read by the tests; one lock keeps an entry
// whole.
std::mutex gDescriptionsLock;
// Static storage starts zeroed, so each entry begins with id 0, which means free.
cPEConsumer_DIVX::Description gDescriptions[kDivxSubtitleDescriptions];

// Turns the consumer's status into the decoder's 0 or -1. The context is the consumer that
// OpenSubtitleDecoder registered. When the consumer has no clock to give, the caller's word is
// still written, as 0.
int SyncCallback(void* context, u32* stc) {
    auto* consumer = static_cast<cPEConsumer_DIVX*>(context);
    if (!consumer || !stc) return -1;
    unsigned int clock = 0;
    const u32 result = consumer->SubtitleSyncCallback(&clock);
    *stc = clock;
    return result != PE_SUCCESS ? -1 : 0;
}

}  // namespace

u32 cPEConsumer_DIVX::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    const u32 result = cPEConsumer::Configure(config);
    if (result != PE_SUCCESS) return result;
    if (CreateStreams() != PE_SUCCESS) {
        AppLog("cPEConsumer_DIVX::Configure() - Could not create cStreams");
        return PE_FAILURE;
    }
    return result;
}

u32 cPEConsumer_DIVX::CreateStreams() {
    const u32 result = cPEConsumer_PrivateStream::CreateStreams();
    // The slot holds the address of the handle, not its value, so a decoder opened after this
    // point is found without publishing again.
    if (result == PE_SUCCESS) gSubtitleDecoderSlot = &m_hSubtitleDecoder;
    return result;
}

u32 cPEConsumer_DIVX::DeleteStreams() {
    AppLog("cPEConsumer_DIVX::DeleteStreams() Start ");
    (void)cPEConsumer_PrivateStream::DeleteStreams();
    // From here processInfo finds no slot and drops subtitle packets quietly.
    gSubtitleDecoderSlot = nullptr;
    return PE_SUCCESS;
}

u32 cPEConsumer_DIVX::Stop() {
    m_bHoldAfterBOS = 0;
    (void)cPEConsumer::Stop();
    return PE_SUCCESS;
}

u32 cPEConsumer_DIVX::Reset() {
    if (m_ConsumerState.load() == 0) {
        AppLog("%s: PE_INVALID_STATE (%d)\n", "Reset", static_cast<int>(m_ConsumerState.load()));
        return PE_INVALID_STATE;
    }
    // The base result is kept for the caller, but the streams are taken down whatever it says.
    const u32 result = cPEConsumer::Reset();
    // No task reads the stream: the message stays queued until the stream
    // goes, just below.
    (void)SendTermination(nullptr);
    (void)DeleteStreams();
    return result;
}

u32 cPEConsumer_DIVX::Run() {
    ChooseTimestampMode("cPEConsumer_DIVX::Run() - bdvd_vbi_cc_mute unsupported ", false);
    return cPEConsumer::Run();
}

u32 cPEConsumer_DIVX::SetVideoDecodeRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!rate) {
        AppLog("%s(%d): - ERROR - NULL message!\n", "SetVideoDecodeRate", m_Input);
        return PE_FAILURE;
    }
    // Asking for rate 1 forward while the current rate is already 1 succeeds without reaching the
    // base class.
    if (rate->rate == 1 && rate->direction == 1 && PlayRate().rate == 1) return PE_SUCCESS;
    return cPEConsumer::SetVideoDecodeRate(rate);
}

u32 cPEConsumer_DIVX::processData(cPEStreamMessage* message) {
    if (!message) {
        AppLog("cPEConsumer_DIVX::processData(%d) - ERROR - NULL message!\n", m_Input);
        return PE_FAILURE;
    }
    // Noted before the payload is looked at, so a marker without data can report a discontinuity
    // too.
    if (message->errorFlag == 1) m_bDiscontinuity = 1;
    // A message without a payload is a marker. A picture kind in the low byte plunges at once;
    // otherwise trick flags on both the message and the current rate are needed, and the end of
    // the stream rules that second case out.
    if (!message->payload) {
        if (message->pictureKind & 0xFF)
            (void)Plunge();
        else if (message->endOfStream != 1 && message->trickFlag == 1 && PlayRate().trickFlag == 1)
            (void)Plunge();
        if (message->endOfStream == 1) {
            AppLog("%s:%d Calling ProcessEndOfStream\n", "processData", __LINE__);
            (void)ProcessEndOfStream(message->context);
        }
        return PE_SUCCESS;
    }
    const i32 state = m_ConsumerState.load();
    // Data arriving in another state or during a flush is dropped, yet reported as success.
    if ((state != 3 && state != 4) || m_bFlushing.load()) return PE_SUCCESS;
    (void)SendPayloadToPlayback(message->payload, 0);
    return PE_SUCCESS;
}

u32 cPEConsumer_DIVX::processInfo(cPEStreamMessage* message) {
    if (!message || !message->payload) return PE_SUCCESS;
    const u8* data = message->payload->rd_ptr();
    // Only the bytes between the read and write pointers count as the record.
    const u32 size = static_cast<u32>(message->payload->wr_ptr() - data);
    if (size < 4) {
        AppLog("%s: info record of %u bytes dropped\n", "processInfo", size);
        return PE_SUCCESS;
    }
    const u32 code = Word(data, 0);
    if (code == kInfoClipStart) {
        if (size < kClipStartBytes) {
            AppLog("%s: info record of %u bytes dropped\n", "processInfo", size);
            return PE_SUCCESS;
        }
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (bdvd_decode* video = m_hVideoDecoder.load())
            (void)bdvd_decode_set_tsm_mode(video, true, true, 1, 1);
        OS_SemGive(m_bdvdMutex);
        (void)SendPreClipInfo(Word(data, 2), Word(data, 3), message->context);
    } else if (code == kInfoSubtitlePacket) {
        // This check must come before the count is compared: with fewer than 13 bytes the unsigned
        // subtraction below would wrap to a huge limit. A record of 20 bytes allows a count of up
        // to 7.
        if (size < kSubtitleRecordBytes) {
            AppLog("%s: info record of %u bytes dropped\n", "processInfo", size);
            return PE_SUCCESS;
        }
        const u32 count = Word(data, 1);
        // The count comes from the file: a packet that claims more bytes
        // than the record holds would be read past its buffer.
        if (count > size - kSubtitleRecordBytes) {
            AppLog("%s: subtitle packet of %u bytes in a record of %u dropped\n", "processInfo", count, size);
            return PE_SUCCESS;
        }
        // The record names its stream in one byte, so only the low byte of the selection is
        // compared: a selection of 0x102 matches stream byte 2.
        if (data[12] != (m_SelectedSubtitle.load() & 0xFF)) return PE_SUCCESS;
        std::atomic<void*>* slot = gSubtitleDecoderSlot.load();
        void* decoder = slot ? slot->load() : nullptr;
        if (!decoder) return PE_SUCCESS;
        // The packet points into the message's payload; nothing is copied here.
        DST_CDB_DATA packet{data + kSubtitleRecordBytes, count};
        (void)DSTAddBuffer(decoder, &packet);
    } else {
        AppLog("%s: Unsupported command =%d\n", "processInfo", static_cast<int>(code));
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_DIVX::SetDivxSubtitle(unsigned int id, divx_vids_bitmapinfo* info) {
    if (!info) return PE_FAILURE;
    std::lock_guard lock(gDescriptionsLock);
    for (Description& d : gDescriptions) {
        // Entries fill from the front and are freed all together, so a known nonzero id is met
        // before the first free entry. With ids 5 and 9 stored, 9 overwrites the second entry and
        // 7 takes the third; a ninth distinct id fails.
        if (d.id == id || d.id == 0) {
            d.id = id;
            d.info = *info;
            return PE_SUCCESS;
        }
    }
    return PE_FAILURE;
}

cPEConsumer_DIVX::Description cPEConsumer_DIVX::DescriptionAt(u32 index) {
    std::lock_guard lock(gDescriptionsLock);
    // Returns a copy made under the lock. An index past the table gives a zeroed description,
    // which looks the same as a free entry.
    return index < kDivxSubtitleDescriptions ? gDescriptions[index] : Description{};
}

u32 cPEConsumer_DIVX::SetDivxSubtitleCntl(unsigned int stream, int show) {
    // The selection is stored first and stays in force even when the show call fails.
    m_SelectedSubtitle = stream;
    if (DSTShow(m_hSubtitleDecoder.load(), show) == -1) {
        AppLog("%s:DSTShow Returned Failure\n", "SetDivxSubtitleCntl");
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_DIVX::OpenSubtitleDecoder(void* dst, divx_subtitle_open_settings* settings) {
    // Stored before the checks, so a null handle also clears the one held until now.
    m_hSubtitleDecoder = dst;
    if (!dst) return PE_NULL_POINTER;
    if (!settings) return PE_FAILURE;
    DST_OPEN_SETTINGS open{};
    open.immediateMode = settings->immediateMode;
    open.initialShow = 1;
    open.pSTCFuncCB = &SyncCallback;
    // The decoder keeps this raw pointer for its clock callback, so the consumer must outlive the
    // decoder's use of it.
    open.pSTCContext = this;
    open.alphaForm = settings->alphaPresent;
    open.videoWidth = settings->videoWidth;
    open.videoHeight = settings->videoHeight;
    return DSTOpen(dst, &open) != 0 ? PE_FAILURE : PE_SUCCESS;
}

u32 cPEConsumer_DIVX::CloseSubtitleDecoder() {
    void* decoder = m_hSubtitleDecoder.load();
    if (!decoder) return PE_NULL_POINTER;
    {
        // The inner block gives the lock back before the decoder is closed. The whole table is
        // emptied, for other DivX consumers as well, and this happens even if the close then
        // fails.
        std::lock_guard lock(gDescriptionsLock);
        for (Description& d : gDescriptions) d = Description{};
    }
    return DSTClose(decoder) != 0 ? PE_FAILURE : PE_SUCCESS;
}

u32 cPEConsumer_DIVX::SubtitleSyncCallback(unsigned int* stc) {
    if (!stc) return PE_FAILURE;
    *stc = 0;
    u32 pts = 0;
    u32 clock = 0;
    if (GetVidPTS(&pts, &clock) != PE_SUCCESS) return PE_FAILURE;
    // Having no valid time is not an error: the decoder gets success with a clock of 0. A valid
    // time stamp of 45000 gives 90000.
    if (pts == 0 || pts == 0xFFFFFFFF) return PE_SUCCESS;
    *stc = pts * 2;
    return PE_SUCCESS;
}

cPEConsumer* peMakeConsumerDIVX(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_DIVX;
}
