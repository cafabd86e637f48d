// The consumer's still-image decoder on the stand-in's DirectFB (dummy
// system) with the graphics library's own image providers: PNG, JPEG and
// MPEG-2 pictures made by ffmpeg, scaled into the caller's ARGB buffer and
// judged against ffmpeg's own scaling by its psnr filter; and the refusals,
// each of which leaves no graphics object behind and writes nothing outside
// the caller's buffer.
#include <directfb.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/ffmpeg_psnr.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"

namespace {

// Counts the data buffers and image providers alive, by wrapping the
// functions of each one the decoder makes (the surfaces the stand-in counts).
struct LiveCounts {
    int buffers = 0;
    int providers = 0;
};
LiveCounts gLive;

DFBResult (*gCreateDataBuffer)(IDirectFB*, const DFBDataBufferDescription*, IDirectFBDataBuffer**);
DirectResult (*gBufferAddRef)(IDirectFBDataBuffer*);
DirectResult (*gBufferRelease)(IDirectFBDataBuffer*);
DFBResult (*gCreateProvider)(IDirectFBDataBuffer*, IDirectFBImageProvider**);
DirectResult (*gProviderRelease)(IDirectFBImageProvider*);

DirectResult ProviderRelease(IDirectFBImageProvider* p) {
    --gLive.providers;
    return gProviderRelease(p);
}
DFBResult CreateProvider(IDirectFBDataBuffer* b, IDirectFBImageProvider** out) {
    const DFBResult r = gCreateProvider(b, out);
    if (r == DFB_OK && *out) {
        ++gLive.providers;
        gProviderRelease = (*out)->Release;
        (*out)->Release = ProviderRelease;
    }
    return r;
}
DirectResult BufferAddRef(IDirectFBDataBuffer* b) {
    ++gLive.buffers;
    return gBufferAddRef(b);
}
DirectResult BufferRelease(IDirectFBDataBuffer* b) {
    --gLive.buffers;
    return gBufferRelease(b);
}
DFBResult CreateDataBuffer(IDirectFB* dfb, const DFBDataBufferDescription* d, IDirectFBDataBuffer** out) {
    const DFBResult r = gCreateDataBuffer(dfb, d, out);
    if (r == DFB_OK && *out) {
        ++gLive.buffers;
        IDirectFBDataBuffer* b = *out;
        gBufferAddRef = b->AddRef, gBufferRelease = b->Release, gCreateProvider = b->CreateImageProvider;
        b->AddRef = BufferAddRef, b->Release = BufferRelease, b->CreateImageProvider = CreateProvider;
    }
    return r;
}

struct Picture {
    std::vector<u8> bytes;
    std::string path;
};

class DecodeImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        pDfb = bdvd_dfb_ext_open(256);
        ASSERT_NE(pDfb, nullptr);
        gCreateDataBuffer = pDfb->CreateDataBuffer;
        pDfb->CreateDataBuffer = CreateDataBuffer;
        gLive = {};
        surfacesBefore_ = standin::graphics::LiveObjects().surfaces;
    }
    void TearDown() override {
        EXPECT_EQ(gLive.buffers, 0) << "data buffers left";
        EXPECT_EQ(gLive.providers, 0) << "image providers left";
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore_) << "surfaces left";
        if (pDfb) bdvd_dfb_ext_close();
        pDfb = nullptr;
    }

    // A picture of ffmpeg's test pattern, `width` x `height`, in the format
    // that `extension` and `codec` name.
    Picture Make(const std::string& name, u32 width, u32 height, const std::string& codec) {
        Picture p;
        p.path = dir_.dir() + "/" + name;
        p.bytes = ffdecode::FfmpegTo("-f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                                         std::to_string(height) + ":rate=25 -frames:v 1 " + codec,
                                     p.path);
        EXPECT_FALSE(p.bytes.empty()) << name;
        return p;
    }

    // The decoded picture against ffmpeg's scaling of the same source.
    double Psnr(const Picture& source, const std::vector<u32>& argb, u32 width, u32 height) {
        const std::string ours = dir_.dir() + "/ours.png", theirs = dir_.dir() + "/theirs.png";
        std::string why;
        EXPECT_TRUE(standin::graphics::WriteArgbPng(ours, width, height, argb.data(), why)) << why;
        ffpsnr::ScaledReference(source.path, "", width, height, theirs);
        return ffpsnr::AveragePsnr(ours, theirs);
    }

    cPEConsumer consumer_;
    TempRoot dir_{"decode_image"};
    u32 surfacesBefore_ = 0;
};

// Every format the providers read, each needing scaling, lands in the
// caller's buffer close to ffmpeg's own scaling of it.
TEST_F(DecodeImageTest, PicturesAreDecodedAndScaledIntoTheBuffer) {
    struct Case {
        const char* name;
        u32 sourceWidth, sourceHeight;
        const char* codec;
        u16 width, height;
    };
    const Case cases[] = {
        {"png.png", 320, 180, "-c:v png", 160, 90},
        {"jpeg.jpg", 640, 360, "-c:v mjpeg -q:v 2", 160, 90},
        {"full-hd.m2v", 1920, 1080, "-c:v mpeg2video -q:v 2 -f mpeg2video", 160, 90},
        {"ntsc.m2v", 720, 480, "-c:v mpeg2video -q:v 2 -f mpeg2video", 720, 480},
        {"upscaled.m2v", 352, 240, "-c:v mpeg2video -q:v 2 -f mpeg2video", 720, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = Make(c.name, c.sourceWidth, c.sourceHeight, c.codec);
        std::vector<u32> argb(static_cast<size_t>(c.width) * c.height, 0);
        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{argb.data(), static_cast<u32>(argb.size() * 4), c.width,
                                                 c.height};
        ASSERT_EQ(
            consumer_.DecodeImage(source.bytes.data(), static_cast<unsigned>(source.bytes.size()), &image),
            PE_SUCCESS);
        EXPECT_GE(Psnr(source, argb, c.width, c.height), 20.0);
        EXPECT_EQ(gLive.buffers + gLive.providers, 0);
    }
}

// A row of the surface may be wider than the caller's row: the copy takes
// width x 4 bytes a row and stops at the picture's end, so the bytes after
// it in the caller's buffer stay as they were.
TEST_F(DecodeImageTest, NothingIsWrittenPastThePicture) {
    Picture source = Make("odd.png", 200, 100, "-c:v png");
    constexpr u16 kWidth = 157, kHeight = 33;
    constexpr size_t kPicture = size_t{kWidth} * kHeight, kGuard = 4096;
    std::vector<u32> argb(kPicture + kGuard, 0xA5A5A5A5u);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{argb.data(), static_cast<u32>(kPicture * 4), kWidth, kHeight};
    ASSERT_EQ(consumer_.DecodeImage(source.bytes.data(), static_cast<unsigned>(source.bytes.size()), &image),
              PE_SUCCESS);
    for (size_t i = kPicture; i < argb.size(); ++i) ASSERT_EQ(argb[i], 0xA5A5A5A5u) << "word " << i;
    EXPECT_NE(argb[kPicture - 1], 0xA5A5A5A5u) << "the last pixel was written";
    EXPECT_EQ(argb[kPicture - 1] >> 24, 0xFFu) << "an opaque picture";
}

// Each refusal fails with 0x80000001 and its line, before or after the
// graphics objects were made, and leaves none of them behind.
TEST_F(DecodeImageTest, RefusalsFailCleanly) {
    Picture source = Make("ok.png", 64, 36, "-c:v png");
    std::vector<u8> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<u8>(i * 37 + 11);
    std::vector<u32> argb(160 * 90 + 16, 0x5A5A5A5Au);
    struct Case {
        const char* what;
        const std::vector<u8>* bytes;
        u32 size;
        void* buffer;
        u32 bufferSize;
        u16 width, height;
        const char* line;
    };
    const u32 full = 160 * 90 * 4;
    const u32 size = static_cast<u32>(source.bytes.size());
    const Case cases[] = {
        {"size 0", &source.bytes, 0, argb.data(), full, 160, 90, "No data to decode"},
        {"width 0", &source.bytes, size, argb.data(), full, 0, 90, "Invalid image dimensions"},
        {"height 0", &source.bytes, size, argb.data(), full, 160, 0, "Invalid image dimensions"},
        {"no buffer", &source.bytes, size, nullptr, full, 160, 90, "Destination buffer too small"},
        {"one byte short", &source.bytes, size, argb.data(), full - 1, 160, 90,
         "Destination buffer too small"},
        {"sides whose product wraps in 32 bits", &source.bytes, size, argb.data(), full, 0xFFFF, 0xFFFF,
         "Destination buffer too small"},
        {"undecodable bytes", &garbage, static_cast<u32>(garbage.size()), argb.data(), full, 160, 90,
         "Failed to create DFB image provider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::vector<u8> bytes = *c.bytes;
        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{c.buffer, c.bufferSize, c.width, c.height};
        EXPECT_EQ(consumer_.DecodeImage(bytes.data(), c.size, &image), PE_FAILURE);
        EXPECT_TRUE(log.contains(std::string("cPEConsumer::DecodeImage() - ") + c.line));
        EXPECT_EQ(gLive.buffers, 0);
        EXPECT_EQ(gLive.providers, 0);
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore_);
    }
    for (u32 word : argb) ASSERT_EQ(word, 0x5A5A5A5Au) << "a refused decode wrote into the buffer";
}

// The decode-image command's operation reports through the events, and
// answers 0 whatever the outcome.
TEST_F(DecodeImageTest, ThumbnailDecodeAnswersWithAnEvent) {
    struct Recorder {
        std::vector<std::pair<u64, void*>> events;
        static u32 Hook(void* self, u64 event, void* data, _tagPE_ISTREAMCTRL_INPUT) {
            static_cast<Recorder*>(self)->events.emplace_back(
                event, static_cast<tagPE_CONSUMER_EVENT_THUMBNAIL*>(data)->context);
            return 0;
        }
    } recorder;
    ASSERT_EQ(consumer_.AttachEvent(&Recorder::Hook, &recorder), PE_SUCCESS);
    Picture source = Make("event.jpg", 320, 180, "-c:v mjpeg");
    std::vector<u32> argb(160 * 90);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{argb.data(), 160 * 90 * 4, 160, 90};
    int context = 0;
    EXPECT_EQ(consumer_.DecodeThumbnailImage(source.bytes.data(), static_cast<unsigned>(source.bytes.size()),
                                             &image, &context),
              PE_SUCCESS);
    u8 junk[64] = {1, 2, 3};
    EXPECT_EQ(consumer_.DecodeThumbnailImage(junk, sizeof junk, &image, &recorder), PE_SUCCESS);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0], std::make_pair(u64{PE_EVENT_THUMBNAIL_DONE}, static_cast<void*>(&context)));
    EXPECT_EQ(recorder.events[1],
              std::make_pair(u64{PE_EVENT_THUMBNAIL_FAILED}, static_cast<void*>(&recorder)));
}

}  // namespace
