// The BDAV consumer's frame capture: opening and closing the capture channel
// of one video PID, the event task's collection of its batches, the begin and
// end of stream of the captured section (the end decodes the picture and
// answers with a thumbnail event), the capture buffer, and the decoding of a
// stored picture.
#include <cstdint>

#include "pe/pe_consumer/pe_capture_check.h"
#include "pe/pe_consumer_bdav/cPEConsumer_BDAV.h"
#include "util/log.h"

namespace {

constexpr u32 kChannelBytes = 0x80000;
constexpr u32 kPidChannelMode = 2;
constexpr _tagPE_ISTREAMCTRL_INPUT kHighestIndexedInput = 199;
constexpr u32 kLastBatchesMsec = 200;

bool Running(i32 state) { return state == 3 || state == 4; }

void* TagWord(u32 tag) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(tag)); }

}  // namespace

// Holds the consumer's capture lock for a scope.
class CaptureLock {
public:
    explicit CaptureLock(const cPEConsumer_BDAV& consumer) : lock_(consumer.captureLock_) {
        if (lock_) (void)OS_SemTakeTrack(lock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    ~CaptureLock() {
        if (lock_) OS_SemGive(lock_);
    }
    CaptureLock(const CaptureLock&) = delete;
    CaptureLock& operator=(const CaptureLock&) = delete;

private:
    u32 lock_;
};

// ---- the buffer ----------------------------------------------------------------------------

u32 cPEConsumer_BDAV::allocateVideoCaptureBuffer() {
    if (m_pCaptureBuffer) {
        AppLog("cPEConsumer_BDAV::%s() - Warning: Video Capture buffer already allocated.\n",
               "allocateVideoCaptureBuffer");
        return PE_SUCCESS;
    }
    m_pCaptureBuffer = static_cast<u8*>(OS_MemAlloc(m_CaptureBufferSize));
    if (!m_pCaptureBuffer) {
        AppLog("cPEConsumer_BDAV::%s() - Failed to allocate video capture buffer\n",
               "allocateVideoCaptureBuffer");
        (void)releaseVideoCaptureBuffer();
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_BDAV::releaseVideoCaptureBuffer() {
    const CaptureLock hold(*this);
    if (m_pCaptureBuffer) OS_MemFree(m_pCaptureBuffer);
    m_pCaptureBuffer = nullptr;
    m_CaptureFill = 0;
    m_CapturePesRemaining = 0;
    m_CaptureSkip = 0;
    return PE_SUCCESS;
}

// ---- opening and closing ---------------------------------------------------------------------

u32 cPEConsumer_BDAV::OpenCaptureVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE,
                                         _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request) {
    if (!request) return PE_NULL_POINTER;
    if (m_bCaptureMode.load() == 0) {
        m_bCaptureMode = 1;
        // The captured stream must not reach the video decoder.
        if (m_hVideoDecoder.load()) (void)DemuxRemoveVideoTS();
    }
    {
        const CaptureLock hold(*this);
        m_CaptureRequest = *request;
    }

    bdvd_packet* channel = m_pCapturePacket.load();
    if (channel) {
        (void)bdvd_packet_stop(channel);
    } else {
        const bdvd_playback_index index = m_Input >= 0 && m_Input <= kHighestIndexedInput
                                              ? static_cast<bdvd_playback_index>(m_Input + 1)
                                              : 0;
        const bdvd_packet_settings settings{kChannelBytes, &cPEConsumer_PacketReadyCb,
                                            &cPEConsumer_PacketOverflowCb, &m_CapturePacketContext};
        channel = bdvd_packet_open(index, &settings);
        if (!channel) {
            AppLog("cPEConsumer_BDAV::OpenCaptureVideo - bdvd_packet_open failed!");
            (void)closeCaptureChannel();
            return PE_FAILURE;
        }
        m_pCapturePacket = channel;
    }
    if (m_CaptureTag.load() == 0) m_CaptureTag = kBdavCaptureTag;

    const bdvd_packet_pid_channel binding{static_cast<u16>(pid), 0, 0};
    if (bdvd_packet_add_pid_channel(channel, &binding, kPidChannelMode) != bdvd_ok) {
        AppLog("cPEConsumer_BDAV::OpenCaptureVideo - bdvd_packet_add_pid_channel failed!");
        (void)closeCaptureChannel();
        return PE_FAILURE;
    }
    {
        const CaptureLock hold(*this);
        m_CapturePacketContext = {channel, TagWord(m_CaptureTag.load()), m_hBdvdEventQueue};
    }
    if (bdvd_packet_start(channel) != bdvd_ok) {
        AppLog("cPEConsumer_BDAV::OpenCaptureVideo - bdvd_packet_start failed!");
        (void)closeCaptureChannel();
        return PE_FAILURE;
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_BDAV::CloseCaptureVideoTS() {
    if (m_ConsumerState.load() == 0) return PE_INVALID_STATE;
    if (m_bCaptureMode.load() == 0) return PE_SUCCESS;
    m_bCaptureMode = 0;
    return closeCaptureChannel();
}

// Stops and closes the capture channel when open. Once the field is clear
// (under the lock, so never while a batch of it is being collected) the
// event task no longer takes its batches; the close itself waits for the
// channel's own task, which may wait for room in the event queue, and is
// made without the lock.
u32 cPEConsumer_BDAV::closeCaptureChannel() {
    bdvd_packet* channel = nullptr;
    {
        const CaptureLock hold(*this);
        channel = m_pCapturePacket.exchange(nullptr);
        m_CaptureTag = 0;
        m_CapturePacketContext = {};
    }
    if (!channel) return PE_SUCCESS;
    u32 result = PE_SUCCESS;
    if (bdvd_packet_stop(channel) != bdvd_ok) {
        AppLog("bdvd_packet_stop failed");
        result = PE_FAILURE;
    }
    if (bdvd_packet_close(channel) != bdvd_ok) {
        AppLog("bdvd_packet_close failed");
        result = PE_FAILURE;
    }
    return result;
}

// ---- collecting ----------------------------------------------------------------------------

BdavCaptureWalk cPEConsumer_BDAV::captureWalk() const {
    BdavCaptureWalk walk;
    walk.buffer = m_pCaptureBuffer;
    walk.capacity = m_CaptureBufferSize;
    walk.fill = m_CaptureFill.load();
    walk.pesRemaining = m_CapturePesRemaining.load();
    walk.skip = m_CaptureSkip.load();
    walk.unbounded = m_bCaptureUnbounded.load() != 0;
    walk.overflow = m_bCaptureOverflow.load() != 0;
    return walk;
}

void cPEConsumer_BDAV::keepCaptureWalk(const BdavCaptureWalk& walk) {
    m_CaptureFill = walk.fill;
    m_CapturePesRemaining = walk.pesRemaining;
    m_CaptureSkip = walk.skip;
    m_bCaptureUnbounded = walk.unbounded ? 1 : 0;
    m_bCaptureOverflow = walk.overflow ? 1 : 0;
}

// Under the capture lock.
void cPEConsumer_BDAV::CaptureLoad(const u8* data, u32 length) {
    if (!data || !Running(m_ConsumerState.load()) || m_bFlushing.load() != 0 ||
        m_bCaptureOverflow.load() != 0 || !m_pCaptureBuffer)
        return;
    BdavCaptureWalk walk = captureWalk();
    BdavCaptureLoad(walk, data, length);
    keepCaptureWalk(walk);
}

bool cPEConsumer_BDAV::VideoCaptured(const tagPE_CONSUMER_BDVD_PACKET_CONTEXT* context, const u8* data,
                                     u32 length) {
    if (m_bCaptureMode.load() == 0 || context->decoder != TagWord(m_CaptureTag.load())) return false;
    CaptureLoad(data, length);
    return true;
}

u32 cPEConsumer_BDAV::bdvdPacketReady(void* context) {
    if (context != &m_CapturePacketContext) return cPEConsumer_BDROM::bdvdPacketReady(context);
    bool nap = false;
    {
        const CaptureLock hold(*this);
        bdvd_packet* channel = m_CapturePacketContext.packet;
        // A notice posted before the channel was closed names a channel that no longer exists.
        if (!channel || channel != m_pCapturePacket.load()) return PE_SUCCESS;
        u8* data = nullptr;
        u32 length = 0;
        if (bdvd_packet_recv(channel, &data, &length) != bdvd_ok) {
            nap = true;
        } else {
            if (length != 0) (void)VideoCaptured(&m_CapturePacketContext, data, length);
            (void)bdvd_packet_done(channel, length);
        }
    }
    if (nap) OS_TaskDelay(OS_GetTickRate() / 20);
    return PE_SUCCESS;
}

// ---- the captured section's begin and end ------------------------------------------------

u32 cPEConsumer_BDAV::ProcessBegOfStream(void* context) {
    if (m_bCaptureMode.load() == 0) return cPEConsumer::ProcessBegOfStream(context);
    const CaptureLock hold(*this);
    m_bCaptureOverflow = 0;
    m_CaptureFill = 0;
    m_CapturePesRemaining = 0;
    m_CaptureSkip = 0;
    m_bCaptureUnbounded = 0;
    return PE_SUCCESS;
}

u32 cPEConsumer_BDAV::ProcessEndOfStream(void* context) {
    if (m_bCaptureMode.load() == 0) return cPEConsumer::ProcessEndOfStream(context);
    tagPE_CONSUMER_EVENT_THUMBNAIL event{context, static_cast<u32>(m_Input)};
    if (m_bCaptureOverflow.load() != 0) {
        (void)SendEvent(PE_EVENT_THUMBNAIL_FAILED, &event);
        return PE_SUCCESS;
    }
    // The last batches of the section may still be on their way through the channel.
    OS_TaskDelayMsec(kLastBatchesMsec);
    bool decoded = false;
    {
        const CaptureLock hold(*this);
        // The tail of the section before may come first.
        const BdavCaptureWalk walk = captureWalk();
        const u32 at = BdavCapturePictureAt(walk);
        u8* picture = m_pCaptureBuffer ? m_pCaptureBuffer + at : nullptr;
        const u32 size = walk.fill - at;
        if (!walk.overflow &&
            PeCapturedPictureAcceptable("cPEConsumer_BDAV::ProcessEndOfStream()", picture, size)) {
            decoded = DecodeImage(picture, size, &m_CaptureRequest) == PE_SUCCESS;
            if (!decoded)
                AppLog("cPEConsumerVideoCaptureTS::%s() - Failed to decode Iframe\n", "ProcessEndOfStream");
        }
    }
    (void)SendEvent(decoded ? PE_EVENT_THUMBNAIL_DONE : PE_EVENT_THUMBNAIL_FAILED, &event);
    return PE_SUCCESS;
}

// ---- a stored picture ----------------------------------------------------------------------

u32 cPEConsumer_BDAV::DecodeThumbnailImage(void* data, unsigned length,
                                           _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request, void* context) {
    if (!data || !request) return PE_NULL_POINTER;
    return cPEConsumer::DecodeThumbnailImage(data, length, request, context);
}
