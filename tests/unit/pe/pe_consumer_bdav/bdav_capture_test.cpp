// The BDAV consumer's frame capture on the stand-in decoders: a capture
// opened on the main consumer takes the video PID from the decoder, the
// section the reader sends for a thumbnail (from a key frame, 3,000 ticks
// long) decodes into the caller's picture close to ffmpeg's decode of that
// frame and is answered with its context; more than 4 MiB fail until the
// next begin of stream; an H.264 capture fails before any image decoder is
// made; the close and the reset close the capture channel; and a stored
// picture decodes into ffmpeg's pixels.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bdav_capture_rig.h"
#include "fixtures/bdav_layout.h"
#include "fixtures/png_file.h"
#include "recorders/log_capture.h"
#include "unit/pe/pe_consumer_bdrom/bdrom_channels_rig.h"

namespace bdavrig {
namespace {

using Bytes = std::vector<u8>;

bool CaptureChannelOpen() {
    for (const auto& p : standin::decode::Packets())
        if (p.open) return true;
    return false;
}

// A bounded video PES packet of the payload, with a 5-byte time stamp.
Bytes VideoPes(const Bytes& payload) {
    const u32 length = 3 + 5 + static_cast<u32>(payload.size());
    Bytes b = {
        0x00, 0x00, 0x01, 0xE0, static_cast<u8>(length >> 8), static_cast<u8>(length), 0x80, 0x80, 5, 0x21,
        0x00, 0x01, 0x00, 0x01};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// One MPEG-2 picture of ffmpeg's test pattern, as an elementary stream.
Bytes StillPicture(const std::string& size) {
    return ffdecode::FfmpegTo(
        "-f lavfi -i testsrc=size=" + size + ":rate=25 -frames:v 1 -c:v mpeg2video -q:v 2 -f mpeg2video",
        TestFile(size + ".m2v"));
}

class BdavCapture : public BdavConsumerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(outside::Missing("ffmpeg"), "");
        Make();
        images = std::make_unique<ImageDecoder>();
        decoder = rig->OpenDecoder(bdvd_decode_primary);
        cPEConsumer_BDAV& c = rig->Consumer();
        ASSERT_EQ(c.DemuxAddVideoTS(kCaptureVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, decoder, 0, 0,
                                    &kVideoAttributes),
                  PE_SUCCESS);
        ASSERT_EQ(bdvd_decode_start(decoder, rig->window), bdvd_ok);
        ASSERT_EQ(c.Run(), PE_SUCCESS);
    }
    void TearDown() override {
        // The graphics library goes before the platform under it.
        images.reset();
        BdavConsumerTest::TearDown();
    }
    // A begin or end of stream without data, taken by the data task.
    void Marker(bool begin, void* context = nullptr) {
        cPEStreamMessage m{};
        (begin ? m.beginOfStream : m.endOfStream) = 1;
        m.context = context;
        rig->Send(0, m);
    }
    std::vector<Raised> Answers() const { return bdavrig::Answers(rig->Events()); }
    // Command 64's operation on the main consumer.
    u32 Open(Thumbnail& t, _tagPE_ISTREAMCTRL_VIDEO_TYPE type = PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2) {
        return rig->Consumer().OpenCaptureVideoTS(kCaptureVideoPid, type, &t.request);
    }
    bool Answered(size_t n) const {
        return pectest::WaitFor([&] { return Answers().size() >= n; });
    }

    std::unique_ptr<ImageDecoder> images;
    bdvd_decode* decoder = nullptr;
};

// Command 64's operation and a thumbnail's play at the second key frame, at
// two sizes: the decoder loses the PID, each section is answered done with
// its context and input 0, and the picture is ffmpeg's decode of that frame.
TEST_F(BdavCapture, KeyFrameSectionDecodesIntoTheRequestsPicture) {
    const std::string clip = RecordedClip();
    const Section section = KeyFrameSection(clip, 1);
    ASSERT_FALSE(section.bytes.empty()) << clip << ": build the 'fixtures' target";
    cPEConsumer_BDAV& c = rig->Consumer();
    const std::pair<u16, u16> sizes[] = {{160, 90}, {720, 480}};
    int contexts[std::size(sizes)] = {};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(testing::Message() << sizes[i].first << " x " << sizes[i].second);
        Thumbnail t(sizes[i].first, sizes[i].second);
        ASSERT_EQ(Open(t), PE_SUCCESS);
        EXPECT_EQ(c.m_bCaptureMode.load(), 1);
        EXPECT_EQ(c.m_hVideoDecoder.load(), nullptr) << "the capture took the PID from the decoder";
        EXPECT_EQ(standin::decode::Decoder(1).video.pid, 0x1FFF);
        EXPECT_TRUE(CaptureChannelOpen());
        const size_t answered = Answers().size();
        const int madeBefore = ImageDecoder::Made();
        rig->Play(0, section.bytes, &contexts[i]);
        ASSERT_TRUE(Answered(answered + 1));
        const Raised answer = Answers()[answered];
        EXPECT_EQ(answer.event, PE_EVENT_THUMBNAIL_DONE);
        EXPECT_EQ(answer.context, &contexts[i]);
        EXPECT_EQ(answer.input, 0u);
        EXPECT_EQ(ImageDecoder::Made(), madeBefore + 1);
        EXPECT_TRUE(rig->Events().Of(PE_EVENT_END_OF_STREAM).empty()) << "the capture's end is its own";
        EXPECT_GE(PsnrAgainst(t.argb, t.width, t.height,
                              ReferencePicture(clip, section.picture, t.width, t.height)),
                  20.0);
        EXPECT_EQ(c.CloseCaptureVideoTS(), PE_SUCCESS);
        EXPECT_EQ(c.m_bCaptureMode.load(), 0);
        EXPECT_FALSE(CaptureChannelOpen());
    }
    EXPECT_EQ(c.CloseCaptureVideoTS(), PE_SUCCESS) << "none open";
}

// The capture's data stay within 4 MiB: a batch past them fails the picture
// at its end of stream and nothing more is collected until the next begin of
// stream, after which a picture succeeds again.
TEST_F(BdavCapture, PastFourMebibytesFailsUntilTheNextBeginOfStream) {
    cPEConsumer_BDAV& c = rig->Consumer();
    Thumbnail t(160, 90);
    ASSERT_EQ(Open(t), PE_SUCCESS);
    const Bytes picture = StillPicture("720x480");
    const Bytes filler = VideoPes(Bytes(0xFFF0, 0x00));
    int context = 0;
    Marker(true);
    ASSERT_TRUE(pectest::WaitFor([&] { return rig->InputIdle(0); }));
    // The event task's entry, as the capture channel's batches reach it.
    const tagPE_CONSUMER_BDVD_PACKET_CONTEXT* channel = &c.m_CapturePacketContext;
    ASSERT_TRUE(
        c.VideoCaptured(channel, VideoPes(picture).data(), static_cast<u32>(VideoPes(picture).size())));
    while (c.m_bCaptureOverflow.load() == 0) {
        ASSERT_LE(c.m_CaptureFill.load(), kBdavCaptureBufferBytes);
        LogCapture log;
        ASSERT_TRUE(c.VideoCaptured(channel, filler.data(), static_cast<u32>(filler.size())));
        if (c.m_bCaptureOverflow.load() != 0) {
            EXPECT_TRUE(log.contains(">>> cPEConsumer_BDAV::VideoCaptureTask() - Buffer overflow <<<"));
        }
    }
    const u32 fill = c.m_CaptureFill.load();
    EXPECT_GT(fill + filler.size(), kBdavCaptureBufferBytes);
    ASSERT_TRUE(
        c.VideoCaptured(channel, VideoPes(picture).data(), static_cast<u32>(VideoPes(picture).size())));
    EXPECT_EQ(c.m_CaptureFill.load(), fill) << "nothing more after the overflow";
    Marker(false, &context);
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_FAILED);
    EXPECT_EQ(Answers()[0].context, &context);
    EXPECT_EQ(ImageDecoder::Made(), 0) << "an overflowed picture reaches no decoder";

    Marker(true);
    ASSERT_TRUE(pectest::WaitFor([&] { return rig->InputIdle(0); }));
    EXPECT_EQ(c.m_CaptureFill.load(), 0u);
    EXPECT_EQ(c.m_bCaptureOverflow.load(), 0);
    ASSERT_TRUE(
        c.VideoCaptured(channel, VideoPes(picture).data(), static_cast<u32>(VideoPes(picture).size())));
    Marker(false, &context);
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(Answers()[1].event, PE_EVENT_THUMBNAIL_DONE);
    EXPECT_EQ(ImageDecoder::Made(), 1);
}

// Video PES packets split over transport packets and of unbounded length
// reach the buffer as the elementary stream they carry.
TEST_F(BdavCapture, SplitAndUnboundedPacketsCollectTheElementaryStream) {
    cPEConsumer_BDAV& c = rig->Consumer();
    Thumbnail t(160, 90);
    ASSERT_EQ(Open(t), PE_SUCCESS);
    const Bytes es = StillPicture("352x240");
    ASSERT_GT(es.size(), 3000u);
    // Three bounded packets of the first part, each over many transport packets.
    Bytes pes;
    const size_t third = 1000;
    for (size_t at = 0; at < 3 * third; at += third)
        bdpes::Append(pes, VideoPes(Bytes(es.begin() + static_cast<std::ptrdiff_t>(at),
                                          es.begin() + static_cast<std::ptrdiff_t>(at + third))));
    Bytes stream = bdch::SourcePackets(pes, kCaptureVideoPid);
    // The rest in one unbounded packet, closed by the header of a next one.
    Bytes unbounded = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x00, 0x00};
    unbounded.insert(unbounded.end(), es.begin() + 3 * third, es.end());
    for (size_t at = 0; at < unbounded.size(); at += 184) {
        const size_t n = std::min<size_t>(184, unbounded.size() - at);
        Bytes one = {0,
                     0,
                     0,
                     0,
                     0x47,
                     static_cast<u8>((at == 0 ? 0x40 : 0) | kCaptureVideoPid >> 8),
                     static_cast<u8>(kCaptureVideoPid),
                     static_cast<u8>(0x10 | ((at / 184 + 3) & 0x0F))};
        one.insert(one.end(), unbounded.begin() + static_cast<std::ptrdiff_t>(at),
                   unbounded.begin() + static_cast<std::ptrdiff_t>(at + n));
        one.resize(kSourcePacket, 0xFF);
        bdpes::Append(stream, one);
    }
    bdpes::Append(stream, bdch::SourcePackets(VideoPes({0x00, 0x00, 0x01, 0xB7}), kCaptureVideoPid));
    stream.resize((stream.size() + 32 * kSourcePacket - 1) / (32 * kSourcePacket) * (32 * kSourcePacket), 0);
    int context = 0;
    rig->Play(0, stream, &context);
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_DONE);
    const u32 fill = c.m_CaptureFill.load();
    ASSERT_GE(fill, es.size());
    EXPECT_EQ(Bytes(c.m_pCaptureBuffer, c.m_pCaptureBuffer + es.size()), es);
}

// An H.264 section is refused before any image decoder is made.
TEST_F(BdavCapture, H264CaptureFailsWithoutAnImageDecoder) {
    const std::string clip = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/STREAM/00001.m2ts";
    const Section section = KeyFrameSection(clip, 1);
    ASSERT_FALSE(section.bytes.empty()) << clip << ": build the 'fixtures' target";
    cPEConsumer_BDAV& c = rig->Consumer();
    Thumbnail t(160, 90);
    ASSERT_EQ(Open(t, PE_ISTREAMCTRL_VIDEO_TYPE_AVC), PE_SUCCESS);
    int context = 0;
    LogCapture log;
    rig->Play(0, section.bytes, &context);
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_FAILED);
    EXPECT_EQ(Answers()[0].context, &context);
    EXPECT_GT(c.m_CaptureFill.load(), 0u) << "the H.264 stream was collected";
    EXPECT_EQ(ImageDecoder::Made(), 0);
    EXPECT_TRUE(log.contains("captured data does not begin with a sequence header"));
}

// A null request opens nothing; a second open keeps the one channel and
// takes the new request; the reset closes a capture still open.
TEST_F(BdavCapture, OpenAgainAndResetWithACaptureOpen) {
    cPEConsumer_BDAV& c = rig->Consumer();
    EXPECT_EQ(c.OpenCaptureVideoTS(kCaptureVideoPid, 0, nullptr), PE_NULL_POINTER);
    EXPECT_FALSE(CaptureChannelOpen());
    EXPECT_EQ(c.m_bCaptureMode.load(), 0);
    Thumbnail first(160, 90), second(320, 180);
    ASSERT_EQ(Open(first), PE_SUCCESS);
    bdvd_packet* channel = c.m_pCapturePacket.load();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(c.m_CaptureTag.load(), kBdavCaptureTag);
    ASSERT_EQ(Open(second), PE_SUCCESS);
    EXPECT_EQ(c.m_pCapturePacket.load(), channel) << "the same channel, rebound";
    EXPECT_EQ(c.m_CaptureRequest.buffer, second.argb.data());
    EXPECT_EQ(c.m_CaptureRequest.width, 320);
    u32 open = 0;
    for (const auto& p : standin::decode::Packets()) open += p.open ? 1 : 0;
    EXPECT_EQ(open, 1u);
    c.Reset();
    EXPECT_FALSE(CaptureChannelOpen());
    EXPECT_EQ(c.m_pCapturePacket.load(), nullptr);
    EXPECT_EQ(c.m_pCaptureBuffer, nullptr);
    EXPECT_EQ(c.m_CaptureTag.load(), 0u);
    EXPECT_EQ(c.CloseCaptureVideoTS(), PE_INVALID_STATE);
}

// Command 66's operation: the writer's first menu thumbnail (a JPEG in the
// first 16 KiB block of menu.tdt1) decodes into ffmpeg's pixels of it and is
// answered done with the caller's context; a null block or request is
// refused, a block that is not a picture answered failed.
TEST_F(BdavCapture, StoredPictureDecodesIntoFfmpegsPixels) {
    cPEConsumer_BDAV& c = rig->Consumer();
    const bdav_layout::Layout rec = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
    const std::vector<bdav_layout::Record> menu = rec.All("thumbnail", {"0", "menu"});
    ASSERT_FALSE(menu.empty());
    const bdav_layout::Record& first = menu.front();
    ASSERT_EQ(first.U("index"), 0u);
    ASSERT_EQ(first.U("data"), 1u);
    const Bytes tdt1 =
        pectest::ReadFileBytes(bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec") + "/BDAV/menu.tdt1");
    const u64 at = first.U("block") * 16384, size = first.U("size");
    ASSERT_LE(at + size, tdt1.size());
    Bytes bytes(tdt1.begin() + static_cast<std::ptrdiff_t>(at),
                tdt1.begin() + static_cast<std::ptrdiff_t>(at + size));
    const std::string jpeg = TestFile("stored.jpg");
    std::ofstream(jpeg, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string theirs = TestFile("stored.png");
    const std::vector<u8> png = ffdecode::FfmpegTo("-i '" + jpeg + "' -pix_fmt rgb24", theirs);
    ASSERT_FALSE(png.empty());
    const pngfile::Rgba reference = pngfile::Read(theirs);
    Thumbnail t(static_cast<u16>(reference.width), static_cast<u16>(reference.height));
    int context = 0;
    EXPECT_EQ(c.DecodeThumbnailImage(nullptr, 10, &t.request, &context), PE_NULL_POINTER);
    EXPECT_EQ(c.DecodeThumbnailImage(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr, &context),
              PE_NULL_POINTER);
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(c.DecodeThumbnailImage(bytes.data(), static_cast<unsigned>(bytes.size()), &t.request, &context),
              PE_SUCCESS);
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].event, PE_EVENT_THUMBNAIL_DONE);
    EXPECT_EQ(Answers()[0].context, &context);
    EXPECT_GE(PsnrAgainst(t.argb, t.width, t.height, theirs), 30.0);

    Bytes broken(bytes.begin(), bytes.begin() + 40);
    EXPECT_EQ(
        c.DecodeThumbnailImage(broken.data(), static_cast<unsigned>(broken.size()), &t.request, &context),
        PE_SUCCESS);
    ASSERT_EQ(Answers().size(), 2u);
    EXPECT_EQ(Answers()[1].event, PE_EVENT_THUMBNAIL_FAILED);
}

}  // namespace
}  // namespace bdavrig
