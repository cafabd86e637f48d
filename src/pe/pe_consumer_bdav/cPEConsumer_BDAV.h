// The BDAV consumer (stream type 17, recorded Blu-ray discs): two instances,
// input 0 for the main path's transport stream and input 1 for the second
// path's (an auxiliary audio stream). It plays like the BD-ROM consumer, whose
// selections, PG packet channel, data messages and graphics restarts it takes
// as they are, and adds the capture of single video frames for thumbnails:
// while a capture is open, the video PES packets of one PID come through a
// packet channel of their own, their payload is collected into a 4 MiB buffer
// between a begin and an end of stream and decoded into the caller's picture.
//
// Decisions recorded here:
// - The capture words the event task writes while it collects and the data
//   task resets at begin of stream are atomics, and both take the capture
//   lock around them, so that a reset is never lost under a batch still being
//   collected; the end of stream decodes under the same lock, so a close
//   returns only once nothing writes into the caller's buffer any more.
// - Reset closes a capture channel still open as CloseCaptureVideoTS does:
//   stream control deletes the consumer right after it.
// - The collected bytes must begin with an MPEG-2 sequence header of a picture
//   no larger than 1920 x 1080 before any decoder is made (the DVD-VR
//   capture's check): an H.264 capture fails with PE_EVENT_THUMBNAIL_FAILED.
#pragma once

#include <atomic>

#include "pe/pe_consumer_bdav/pe_consumer_bdav_capture_walk.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"

class cPEConsumer_BDAV : public cPEConsumer_BDROM {
public:
    cPEConsumer_BDAV();
    ~cPEConsumer_BDAV() override;

    // ---- overridden operations -----------------------------------------------------
    [[nodiscard]] u32 Configure(_tagPE_CONSUMER_CONFIG_INFO* config) override;
    u32 Reset() override;
    u32 DemuxRemoveVideoTS() override;
    u32 DemuxAddPGTS(int pid, void* decoder) override;
    u32 OpenCaptureVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                           _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request) override;
    u32 CloseCaptureVideoTS() override;
    u32 DecodeThumbnailImage(void* data, unsigned length, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* request,
                             void* context) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 ProcessBegOfStream(void* context) override;
    u32 ProcessEndOfStream(void* context) override;
    u32 bdvdPacketReady(void* context) override;
    u32 bdvdPacketOverflow(void* context) override;

    // ---- non-virtual members ---------------------------------------------------------
    // True when the batch came through the capture channel of an open
    // capture, which then collects it.
    bool VideoCaptured(const tagPE_CONSUMER_BDVD_PACKET_CONTEXT* context, const u8* data, u32 length);
    void CaptureLoad(const u8* data, u32 length);
    u32 allocateVideoCaptureBuffer();
    u32 releaseVideoCaptureBuffer();

    // ---- fields (after the BD-ROM consumer's) --------------------------------------------
    std::atomic<u8> m_bCaptureMode{0};
    u32 m_CaptureBufferSize = kBdavCaptureBufferBytes;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE m_CaptureRequest{};  // under the capture lock
    u8* m_pCaptureBuffer = nullptr;                         // from Configure to Reset
    std::atomic<u32> m_CaptureFill{0};
    std::atomic<u32> m_CapturePesRemaining{0};
    std::atomic<u32> m_CaptureSkip{0};  // header bytes of a PES packet cut by its batch's end
    std::atomic<u8> m_bCaptureUnbounded{0};
    std::atomic<u32> m_CaptureTag{0};  // kBdavCaptureTag while a capture channel is set up
    std::atomic<bdvd_packet*> m_pCapturePacket{nullptr};
    tagPE_CONSUMER_BDVD_PACKET_CONTEXT m_CapturePacketContext{};
    std::atomic<u8> m_bCaptureOverflow{0};

private:
    u32 closeCaptureChannel();
    // The walk's state from the capture words, and back.
    BdavCaptureWalk captureWalk() const;
    void keepCaptureWalk(const BdavCaptureWalk& walk);

    // Held by the event task while it takes and collects a capture batch, by
    // the data task while it resets or decodes the collected picture, and by
    // stream control while it changes the request or the capture channel.
    u32 captureLock_ = 0;
    friend class CaptureLock;
};

// The value that stands in the capture channel context's decoder word.
inline constexpr u32 kBdavCaptureTag = 0x0F0F0F0F;

// The factory's maker for stream type 17.
cPEConsumer* peMakeConsumerBDAV(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
