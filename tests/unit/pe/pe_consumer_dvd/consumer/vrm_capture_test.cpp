// DVD-VR video capture: the gathering of one picture apart from its consumer
// (a recording double in place of the decoder), then the running consumer:
// the capture output takes the video from playback, a recorded picture of the
// DVD-VR fixture decodes into the caller's buffer, every request is answered
// once, and playback gets its stream back at the close.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dvd_path_fixture.h"
#include "pe/pe_consumer_vrm/pe_consumer_vrm_capture_gather.h"
#include "decoder/standin_graphics.h"
#include "oracles/ffmpeg_psnr.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"

namespace {

using dvdpath::PathTest;
using pectest::WaitFor;

// ---- the gathering ------------------------------------------------------------

struct DecodeRecorder {
    std::vector<u32> sizes;
    bool result = true;
    static bool Decode(void* self, u8*, u32 size) {
        auto* r = static_cast<DecodeRecorder*>(self);
        r->sizes.push_back(size);
        return r->result;
    }
};

// A sequence header naming width x height, then `extra` bytes.
std::vector<u8> SequenceHeader(u32 width, u32 height, size_t extra = 0) {
    std::vector<u8> b = {0x00,
                         0x00,
                         0x01,
                         0xB3,
                         static_cast<u8>(width >> 4),
                         static_cast<u8>((width & 0xF) << 4 | (height >> 8)),
                         static_cast<u8>(height),
                         0x13};
    b.resize(b.size() + extra, 0x55);
    return b;
}

class Gathering : public ::testing::Test {
protected:
    VrCaptureAnswer Take(VrCaptureMessage m) {
        m.mayGather = m.mayGather || gatherAll;
        return VrCaptureTake(gather, m, &DecodeRecorder::Decode, &decoder);
    }
    VrCaptureAnswer Payload(const std::vector<u8>& bytes, bool begin = false, bool end = false) {
        return Take({.beginOfStream = begin,
                     .endOfStream = end,
                     .payload = bytes.data(),
                     .length = static_cast<u32>(bytes.size())});
    }
    VrCaptureAnswer End() { return Take({.endOfStream = true}); }
    VrCaptureAnswer Begin() { return Take({.beginOfStream = true}); }

    std::vector<u8> buffer = std::vector<u8>(kVrCaptureBufferBytes);
    u32 fill = 0;
    VrCaptureGather gather{buffer.data(), kVrCaptureBufferBytes, fill};
    DecodeRecorder decoder;
    bool gatherAll = true;
};

// A picture gathered from several payloads reaches the decoder whole, once.
TEST_F(Gathering, PictureBetweenBeginAndEndIsDecodedOnce) {
    EXPECT_EQ(Begin(), VrCaptureAnswer::None);
    EXPECT_EQ(Payload(SequenceHeader(720, 480, 100)), VrCaptureAnswer::None);
    EXPECT_EQ(Payload(std::vector<u8>(3000, 1)), VrCaptureAnswer::None);
    EXPECT_EQ(End(), VrCaptureAnswer::Done);
    EXPECT_EQ(decoder.sizes, std::vector<u32>{108 + 3000});
    EXPECT_EQ(std::vector<u8>(buffer.begin(), buffer.begin() + 8), SequenceHeader(720, 480));
    decoder.result = false;
    EXPECT_EQ(End(), VrCaptureAnswer::Failed) << "a failing decoder";
}

// The buffer holds exactly 1 MiB; a byte more fails the picture once at its
// end and drops the rest, until the next begin of stream starts afresh.
TEST_F(Gathering, OverflowFailsThePictureUntilTheNextBegin) {
    const std::vector<u8> head = SequenceHeader(720, 480, kVrCaptureBufferBytes / 2 - 8);
    const std::vector<u8> rest(kVrCaptureBufferBytes / 2, 2);
    Begin();
    Payload(head);
    Payload(rest);
    EXPECT_EQ(fill, kVrCaptureBufferBytes);
    EXPECT_EQ(End(), VrCaptureAnswer::Done) << "exactly 1 MiB";
    Begin();
    Payload(head);
    Payload(rest);
    {
        LogCapture log;
        Payload({9});
        EXPECT_TRUE(log.contains(">>> cPEConsumer_VRM::VideoCaptureTask() - Buffer overflow <<<"));
    }
    Payload(SequenceHeader(720, 480));
    EXPECT_EQ(fill, kVrCaptureBufferBytes) << "nothing is gathered after the overflow";
    EXPECT_EQ(End(), VrCaptureAnswer::Failed);
    EXPECT_EQ(decoder.sizes.size(), 1u) << "the overflowed picture never reached the decoder";
    Payload(SequenceHeader(352, 240, 10), true);
    EXPECT_EQ(fill, 18u);
    EXPECT_EQ(End(), VrCaptureAnswer::Done);
}

// Disc bytes reach the decoder only when they begin with a sequence header
// of a picture from 1 x 1 to 1920 x 1080.
TEST_F(Gathering, OnlyASequenceHeaderWithinLimitsReachesTheDecoder) {
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        VrCaptureAnswer answer;
    };
    std::vector<u8> picture = SequenceHeader(720, 480, 20);
    picture[3] = 0x00;  // a picture start code first
    std::vector<u8> seven = SequenceHeader(720, 480);
    seven.pop_back();
    const Case cases[] = {
        {"1920 x 1080", SequenceHeader(1920, 1080, 4), VrCaptureAnswer::Done},
        {"1 x 1", SequenceHeader(1, 1), VrCaptureAnswer::Done},
        {"1921 wide", SequenceHeader(1921, 1080), VrCaptureAnswer::Failed},
        {"1088 high", SequenceHeader(1920, 1088), VrCaptureAnswer::Failed},
        {"4095 x 4095", SequenceHeader(4095, 4095), VrCaptureAnswer::Failed},
        {"0 wide", SequenceHeader(0, 480), VrCaptureAnswer::Failed},
        {"a picture start code", picture, VrCaptureAnswer::Failed},
        {"seven bytes", seven, VrCaptureAnswer::Failed},
        {"nothing", {}, VrCaptureAnswer::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decoder.sizes.clear();
        Begin();
        if (!c.bytes.empty()) Payload(c.bytes);
        EXPECT_EQ(End(), c.answer);
        EXPECT_EQ(decoder.sizes.size(), c.answer == VrCaptureAnswer::Done ? 1u : 0u);
    }
}

// How each kind of message ends or feeds a picture.
TEST_F(Gathering, MessageKinds) {
    const std::vector<u8> header = SequenceHeader(720, 480, 2);
    {
        SCOPED_TRACE("begin and end in one message: the fill is reset, then the empty buffer refused");
        Payload(header, true);
        EXPECT_EQ(Take({.beginOfStream = true, .endOfStream = true}), VrCaptureAnswer::Failed);
        EXPECT_TRUE(decoder.sizes.empty());
    }
    {
        SCOPED_TRACE("an end's own payload belongs to the next picture");
        Begin();
        Payload(header);
        EXPECT_EQ(Payload(header, false, true), VrCaptureAnswer::Done);
        EXPECT_EQ(decoder.sizes.back(), header.size());
        EXPECT_EQ(fill, 2 * header.size());
    }
    {
        SCOPED_TRACE("a stop fails the picture, with or without an end");
        LogCapture log;
        EXPECT_EQ(Take({.endOfStream = true, .stop = true}), VrCaptureAnswer::Stopped);
        EXPECT_TRUE(log.contains("cPEConsumer_VRM::VideoCaptureTask() STOP CAPTURE MESSAGE "));
        EXPECT_EQ(Take({.stop = true, .payload = header.data(), .length = 10}), VrCaptureAnswer::Stopped);
        EXPECT_EQ(fill, 2 * header.size()) << "a stop's payload is not gathered";
    }
    {
        SCOPED_TRACE("an overflowed picture fails at its end even when the end is a stop");
        Begin();
        Payload(std::vector<u8>(kVrCaptureBufferBytes + 1));
        EXPECT_EQ(Take({.endOfStream = true, .stop = true}), VrCaptureAnswer::Failed);
    }
    {
        SCOPED_TRACE("a consumer that does not run or flushes gathers nothing");
        gatherAll = false;
        Begin();
        EXPECT_EQ(Take({.payload = header.data(), .length = 10, .mayGather = false}), VrCaptureAnswer::None);
        EXPECT_EQ(fill, 0u);
    }
}

// A stop names the request of the capture it ends, which the messages before
// it named: the one gathered for, even when a later message of it carried no
// context, and none for a capture that got no message before its stop.
TEST_F(Gathering, AStopNamesTheCaptureItEnds) {
    int first = 0, second = 0;
    const std::vector<u8> header = SequenceHeader(720, 480, 2);
    Take({.beginOfStream = true, .context = &first});
    Payload(header);
    EXPECT_EQ(Take({.endOfStream = true, .context = &first}), VrCaptureAnswer::Done);
    EXPECT_EQ(gather.context, &first);
    EXPECT_EQ(Take({.stop = true}), VrCaptureAnswer::Stopped);
    EXPECT_EQ(gather.context, &first) << "the stop's answer goes with the first request";

    gather.context = nullptr;  // taken by the answer
    EXPECT_EQ(Take({.stop = true, .context = &second}), VrCaptureAnswer::Stopped);
    EXPECT_EQ(gather.context, nullptr) << "a stop names nothing of its own";
    Take({.beginOfStream = true, .context = &second});
    EXPECT_EQ(gather.context, &second);
}

// ---- the consumer --------------------------------------------------------------

using CaptureTest = PathTest<cPEConsumer_VRM>;

constexpr u32 kSector = 2048;

// The sectors of the fixture's first VOBU up to the end of its first
// reference picture (its end address, 13, is inclusive), as the reader reads
// a thumbnail.
std::vector<std::vector<u8>> FirstPictureSectors() {
    std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/dvdvr/ntsc/DVD_RTAV/VR_MOVIE.VRO",
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << "the DVD-VR fixture is built with the tests";
    std::vector<std::vector<u8>> sectors;
    for (int i = 0; i <= 13 && in; ++i) {
        std::vector<u8> s(kSector);
        in.read(reinterpret_cast<char*>(s.data()), kSector);
        if (in.gcount() == kSector) sectors.push_back(std::move(s));
    }
    EXPECT_EQ(sectors.size(), 14u);
    return sectors;
}

class Capture : public CaptureTest {
protected:
    void SetUp() override {
        Make();
        pDfb = bdvd_dfb_ext_open(256);
        ASSERT_NE(pDfb, nullptr);
    }
    void TearDown() override {
        rig.reset();
        if (pDfb) bdvd_dfb_ext_close();
        pDfb = nullptr;
        CaptureTest::TearDown();
    }
    cPEConsumer_VRM& vrm() { return *rig->consumer; }
    void SendPicture(void* context) {
        rig->f.Send(Marker(true, context));
        for (const auto& s : FirstPictureSectors()) {
            cPEStreamMessage m{};
            m.payload = rig->f.MakePayload(s);
            rig->Send(m);
        }
        rig->f.Send(Marker(false, context));
    }
    static cPEStreamMessage Marker(bool begin, void* context) {
        cPEStreamMessage m{};
        (begin ? m.beginOfStream : m.endOfStream) = 1;
        m.context = context;
        return m;
    }
    std::vector<pectest::Raised> Answers() const {
        std::vector<pectest::Raised> out;
        for (const auto& r : rig->f.events.All())
            if (r.event == PE_EVENT_THUMBNAIL_DONE || r.event == PE_EVENT_THUMBNAIL_FAILED) out.push_back(r);
        return out;
    }

    TempRoot dir_{"vrm_capture"};
    std::vector<u32> picture = std::vector<u32>(160 * 90, 0);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{picture.data(), 160 * 90 * 4, 160, 90};
};

// A recorded picture goes to the capture, not to playback, decodes into the
// caller's buffer at each size close to ffmpeg's decode of the same I-frame
// scaled alike, and is answered with its play's context; after the close
// playback takes the stream again.
TEST_F(Capture, RecordedPictureIsCapturedAndPlaybackResumesAfterTheClose) {
    const std::string movie = std::string(METANAV_FIXTURES_DIR) + "/dvdvr/ntsc/DVD_RTAV/VR_MOVIE.VRO";
    const u64 before = rig->Submitted();
    const std::pair<u16, u16> sizes[] = {{160, 90}, {720, 480}};
    int contexts[std::size(sizes)] = {};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const auto [width, height] = sizes[i];
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        std::vector<u32> argb(size_t{width} * height, 0);
        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE request{argb.data(), static_cast<u32>(argb.size() * 4), width, height};
        const size_t answered = Answers().size();
        ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, &request), PE_SUCCESS);
        EXPECT_EQ(vrm().m_bVideoCaptureOpen.load(), 1u);
        SendPicture(&contexts[i]);
        ASSERT_TRUE(WaitFor([&] { return Answers().size() > answered; }));
        const auto answer = Answers()[answered];
        EXPECT_EQ(answer.event, PE_EVENT_THUMBNAIL_DONE);
        EXPECT_EQ(answer.context, &contexts[i]);
        EXPECT_EQ(rig->Submitted(), before) << "playback got nothing while the capture was open";

        const std::string ours = dir_.dir() + "/ours.png", theirs = dir_.dir() + "/theirs.png";
        std::string why;
        ASSERT_TRUE(standin::graphics::WriteArgbPng(ours, width, height, argb.data(), why)) << why;
        ffpsnr::ScaledReference(movie, "", width, height, theirs);
        EXPECT_GE(ffpsnr::AveragePsnr(ours, theirs), 20.0);

        EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
        EXPECT_EQ(vrm().m_bVideoCaptureOpen.load(), 0u);
        ASSERT_TRUE(WaitFor([&] { return Answers().size() == answered + 2; }));
        EXPECT_EQ(Answers()[answered + 1].event, PE_EVENT_THUMBNAIL_FAILED) << "the close's stop";
        EXPECT_EQ(Answers()[answered + 1].context, &contexts[i]) << "the stop names the request it ends";
    }
    rig->Send(rig->Data());
    EXPECT_TRUE(rig->Settle([&] { return rig->Submitted() > before; })) << "playback resumed";
}

// A capture closed before its end of stream is answered once; one never
// opened posts nothing; a null request changes nothing.
TEST_F(Capture, OpenAndCloseEdges) {
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    EXPECT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(vrm().m_bVideoCaptureOpen.load(), 0u);
    OS_TaskDelayMsec(50);
    EXPECT_TRUE(Answers().empty());

    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    // A second open only takes the new request.
    std::vector<u32> other(320 * 180);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE second{other.data(), 320 * 180 * 4, 320, 180};
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &second), PE_SUCCESS);
    EXPECT_EQ(vrm().m_CaptureImage.buffer, other.data());
    int context = 0;
    rig->f.Send(Marker(true, &context));
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    EXPECT_EQ(vrm().m_CaptureImage.buffer, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Answers().size() == 1; }));
    OS_TaskDelayMsec(50);
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_FAILED);
    // The begin may reach the task before the stop or not at all (the close
    // detaches the capture), so the answer names its request or nothing.
    EXPECT_TRUE(Answers()[0].context == &context || Answers()[0].context == nullptr);
}

// A stop names the request its capture gathered for, never a later one,
// which its own picture answers; a capture that got nothing before its close
// stops with no context.
TEST_F(Capture, AStopTakenAfterTheNextOpenNamesTheFirstRequest) {
    int first = 0, second = 0;
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    SendPicture(&first);
    ASSERT_TRUE(WaitFor([&] { return Answers().size() == 1; }));
    // Whether the task takes the stop before or after the open, the answer
    // is the same: the stop's own capture decides it, not the timing.
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    SendPicture(&second);
    ASSERT_TRUE(WaitFor([&] { return Answers().size() == 3; }));
    EXPECT_EQ(Answers()[1].event, PE_EVENT_THUMBNAIL_FAILED);
    EXPECT_EQ(Answers()[1].context, &first) << "the late stop";
    EXPECT_EQ(Answers()[2].event, PE_EVENT_THUMBNAIL_DONE);
    EXPECT_EQ(Answers()[2].context, &second);

    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return Answers().size() == 5; }));
    EXPECT_EQ(Answers()[3].context, &second);
    EXPECT_EQ(Answers()[4].context, nullptr) << "cancelled before any data";
}

// The navigator gives a stop that names no request to its current one, so
// the close returns only once its stop is answered: a capture cancelled
// before any of its data is failed before the next request can open, even
// when the answer takes its time.
TEST_F(Capture, ACloseReturnsOnceItsStopIsAnswered) {
    struct SlowAnswer {
        static u32 Hook(void* log, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT input) {
            OS_TaskDelayMsec(200);
            return pectest::EventLog::Hook(log, event, data, input);
        }
    };
    ASSERT_EQ(vrm().AttachEvent(&SlowAnswer::Hook, &rig->f.events), PE_SUCCESS);
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    ASSERT_EQ(Answers().size(), 1u) << "answered before the close returned";
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_FAILED);
    EXPECT_EQ(Answers()[0].context, nullptr);

    int next = 0;
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    SendPicture(&next);
    ASSERT_TRUE(WaitFor([&] { return Answers().size() == 2; }));
    EXPECT_EQ(Answers()[1].event, PE_EVENT_THUMBNAIL_DONE);
    EXPECT_EQ(Answers()[1].context, &next);
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    ASSERT_EQ(Answers().size(), 3u);
    EXPECT_EQ(Answers()[2].context, &next);
}

// With the capture stream's one message taken, the close cannot post its
// stop within a second: it fails the capture itself.
TEST_F(Capture, CloseWithoutAStopMessageAnswersItself) {
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    u8* held = vrm().m_pVideoCaptureStream->GetMsg(OS_NO_WAIT);
    ASSERT_NE(held, nullptr);
    LogCapture log;
    EXPECT_EQ(vrm().CloseCaptureVideoPS(), PE_SUCCESS);
    ASSERT_EQ(Answers().size(), 1u) << "raised by the close, at once";
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_FAILED);
    EXPECT_EQ(Answers()[0].context, nullptr);
    vrm().m_pVideoCaptureStream->ReleaseMsg(held);
}

// The stop takes the consumer's Stop path too: an open capture is closed.
TEST_F(Capture, StopClosesAnOpenCapture) {
    ASSERT_EQ(vrm().OpenCaptureVideoPS(0xE0, -1, 0, &image), PE_SUCCESS);
    EXPECT_EQ(vrm().Stop(), PE_SUCCESS);
    EXPECT_EQ(vrm().m_bVideoCaptureOpen.load(), 0u);
    ASSERT_TRUE(WaitFor([&] { return Answers().size() == 1; }));
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_FAILED);
}

}  // namespace
