// A consumer of the media-file classes (the repackaged-media one by default,
// the DivX and ASF ones) on the stand-in platform with its input stream fed
// directly, as the reader would feed it, and the events it raised; and the
// info messages a reader sends it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "pe/pe_consumer_repackaged_pes/cPEConsumer_REPACKAGED_MEDIA.h"
#include "unit/pe/pe_consumer/consumer/consumer_fixture.h"

namespace mediatest {

using pectest::ConsumerPlatform;
using pectest::WaitFor;
using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

inline constexpr u32 kPayloadBytes = 16384;  // holds a header message

// What the consumer raised, with the records it handed over.
struct Seen {
    // The event number the consumer passed to the hook; the two records below stay zero unless
    // this event is the one that fills them.
    u64 event;
    Info header{};  // PE_EVENT_MEDIA_HEADER
    tagPE_EVENT_STREAM_NOTICE notice{};
};

// The constructor builds what the consumer is configured with, Start hooks up and runs it, Post
// and Send feed it, and Of reads back what Hook stored.
template <class Consumer>
class ConsumerRigOf : public ConsumerPlatform {
public:
    // Slots in the input stream: with all 16 taken, Post blocks until one is released.
    static constexpr i32 kInputDepth = 16;

    explicit ConsumerRigOf(_tagPE_ISTREAMCTRL_INPUT inputNumber = PE_ISTREAMCTRL_INPUT_MAIN)
        : ConsumerPlatform(standin::decode::Pacing::Free, 16, kPayloadBytes), inputNumber_(inputNumber) {
        payloadComplete = OS_SemBCreateNamed(0, 0, "test payload done");
        eventQueue = OS_MsgQCreate(50, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
        const bdvd_playback_open_settings s{{0, 0}, 32, bdvd_playback_stream_type_program};
        // The playback index is one above the input number, so input 0 would open index 1.
        playback = bdvd_playback_open(static_cast<bdvd_playback_index>(inputNumber + 1), &s);
        // Four pointer-sized slots, the same count and size that Initialize gets below; 32 bytes
        // where a pointer takes 8.
        bufferMemory_ = static_cast<u8*>(OS_MemAlloc(4 * sizeof(void*)));
        bufferStream = new cStream;
        EXPECT_EQ(bufferStream->Initialize(bufferMemory_, sizeof(void*), 4, "PE_BUFFERS"), 0);
        inputMemory_ = static_cast<u8*>(OS_MemAlloc(kInputDepth * kStreamMessageSize));
        input = new cStream;
        EXPECT_EQ(input->Initialize(inputMemory_, kStreamMessageSize, kInputDepth, "PE_INPUT"), 0);
        consumer = new Consumer;
        // The consumer gets handles and pointers that the rig still owns, so they have to outlive
        // it.
        config = {inputNumber, playback, mutex, bufferStream, bufferMemory_, eventQueue, payloadComplete};
    }
    // The consumer goes first, reset if its state is not 0, because the playback, streams, queue
    // and semaphore released after it are the ones its configuration names.
    ~ConsumerRigOf() {
        if (consumer->m_ConsumerState.load() != 0) consumer->Reset();
        delete consumer;
        if (playback) bdvd_playback_close(playback);
        StreamTearDown(input, inputMemory_);
        StreamTearDown(bufferStream, bufferMemory_);
        OS_MsgQDelete(eventQueue);
        OS_SemDelete(payloadComplete);
    }
    ConsumerRigOf(const ConsumerRigOf&) = delete;
    ConsumerRigOf& operator=(const ConsumerRigOf&) = delete;

    // The hook and the input are attached before Run, so that events of the running consumer are
    // recorded from the first. A failed ASSERT leaves only this function; the calling test goes on
    // unless it checks for the failure.
    void Start() {
        ASSERT_EQ(consumer->Configure(&config), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachEvent(&Hook, this), PE_SUCCESS);
        ASSERT_EQ(consumer->AttachInputStream(input, inputNumber_), PE_SUCCESS);
        ASSERT_EQ(consumer->Run(), PE_SUCCESS);
    }

    // Queues the message (waiting for room).
    void Post(cPEStreamMessage message, const std::vector<u8>& bytes = {}, bool withPayload = false) {
        // withPayload gives the message a payload even when bytes is empty; with neither,
        // message.payload stays as the caller set it.
        if (withPayload || !bytes.empty()) message.payload = MakePayload(bytes);
        u8* slot = input->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(input->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }
    // Sends the message and waits until the data task has handed it back.
    void Send(cPEStreamMessage message, const std::vector<u8>& bytes = {}, bool withPayload = false) {
        Post(message, bytes, withPayload);
        // An empty input only shows that the slot was taken, so the payload count is checked too.
        // It covers every payload in use, including those of earlier Posts.
        ASSERT_TRUE(WaitFor([&] { return input->NumFull() == 0 && PayloadsInUse() == 0; }));
        OS_TaskDelayMsec(50);  // the message's last steps after its payload returned
    }

    // Returns copies in the order the events came, so the caller can go through them while the
    // consumer raises more.
    std::vector<Seen> Of(u64 event) const {
        std::lock_guard lock(m_);
        std::vector<Seen> out;
        for (const Seen& s : seen_)
            if (s.event == event) out.push_back(s);
        return out;
    }

    u32 payloadComplete = 0;
    u32 eventQueue = 0;
    bdvd_playback* playback = nullptr;
    cStream* bufferStream = nullptr;
    cStream* input = nullptr;
    Consumer* consumer = nullptr;
    _tagPE_CONSUMER_CONFIG_INFO config{};

private:
    // The context is the rig that Start passed. Records are copied during the call and the lock is
    // held only to append; every event is answered with 0.
    static u32 Hook(void* context, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT) {
        auto* self = static_cast<ConsumerRigOf*>(context);
        Seen s{event};
        if (event == PE_EVENT_MEDIA_HEADER && data) std::memcpy(&s.header, data, sizeof s.header);
        if (event == PE_EVENT_STREAM_NOTICE && data)
            s.notice = *static_cast<const tagPE_EVENT_STREAM_NOTICE*>(data);
        std::lock_guard lock(self->m_);
        self->seen_.push_back(s);
        return 0;
    }
    _tagPE_ISTREAMCTRL_INPUT inputNumber_;
    u8* bufferMemory_ = nullptr;
    u8* inputMemory_ = nullptr;
    // Mutable so that the const Of can lock it.
    mutable std::mutex m_;
    std::vector<Seen> seen_;
};

using MediaConsumerRig = ConsumerRigOf<cPEConsumer_REPACKAGED_MEDIA>;

// A Matroska file with a video track and `subtitles` text tracks.
inline Info FileRecord(u32 subtitles) {
    Info i{};
    i.mediaFormat = ZEBU_REPACKAGED_MEDIA_MKV;
    i.streamType = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
    i.duration = 3000;
    // The old count is the index: FileRecord(2) puts the video at 0, the subtitles at 1 and 2, and
    // ends with a count of 3.
    auto& v = i.subStreams[i.subStreamCount++];
    v.pesId = 0xE0;
    v.kind = PE_MEDIA_SUB_STREAM_VIDEO;
    v.video.videoType = PE_ISTREAMCTRL_VIDEO_TYPE_AVC;
    v.video.frameRateCode = PE_VIDEO_FRAME_RATE_25;
    for (u32 n = 0; n < subtitles; ++n) {
        auto& s = i.subStreams[i.subStreamCount++];
        // Ids run up from 0xBD, so two tracks get 0xBD and 0xBE; up to 35 tracks stay below the
        // video's 0xE0.
        s.pesId = 0xBD + n;
        s.kind = PE_MEDIA_SUB_STREAM_SUBTITLE;
        s.subtitle.subtitleType = 3;
    }
    return i;
}

// An info message's payload: code, byte count, a code word, then the data.
inline std::vector<u8> InfoRecord(u32 code, u32 count, const void* data = nullptr, u32 dataBytes = 0,
                                  u32 word2 = 0) {
    // Three 4-byte words come before the data. The size follows dataBytes, not count, so a test
    // can announce a length other than the one it sends.
    std::vector<u8> bytes(12 + dataBytes);
    std::memcpy(bytes.data(), &code, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    std::memcpy(bytes.data() + 8, &word2, 4);
    if (dataBytes) std::memcpy(bytes.data() + 12, data, dataBytes);
    return bytes;
}

// count is what the message announces and bytes what it carries: bytes = 100 makes a 112-byte
// payload. bytes must not exceed the header's size, since that many are copied from it.
inline std::vector<u8> HeaderMessage(const Info& record, u32 count = BDVD_REPACKAGE_HEADER_BYTES,
                                     u32 bytes = BDVD_REPACKAGE_HEADER_BYTES) {
    bdvd_repackage_header header{};
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(cPEConsumer_REPACKAGED_MEDIA::pe2bdvd_media_info(&record, &header), PE_SUCCESS);
    return InfoRecord(8, count, &header, bytes);
}

// Carries no payload itself; Post attaches one from the bytes given with it. It also marks the end
// of the stream unless 0 is passed.
inline cPEStreamMessage Info_(u32 endOfStream = 1) {
    cPEStreamMessage m{};
    m.infoFlag = 1;
    m.endOfStream = endOfStream;
    return m;
}

}  // namespace mediatest
