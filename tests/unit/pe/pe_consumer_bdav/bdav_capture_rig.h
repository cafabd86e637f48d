// The capture tests' additions to the BDAV consumer rig: the writer's
// recorded clips, the section of a clip the reader sends for a thumbnail, the graphics library open for the
// image decoder with a count of the data buffers it is asked for, and ffmpeg's decode of one picture of a
// clip at a size.
#pragma once

#include <directfb.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bdav_consumer_rig.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/ffmpeg_psnr.h"
#include "oracles/ffprobe_key_frames.h"
#include "pe/pe_app/pe_app.h"

namespace bdavrig {

inline constexpr u16 kCaptureVideoPid = 0x1011;
inline constexpr u64 kThreeThousandTicks90 = 6000;  // 3,000 ticks of 45 kHz

inline std::string TestFile(const std::string& name) {
    return ::testing::TempDir() + "/bdav_capture_" + std::to_string(getpid()) + "_" + name;
}

// The writer's recorded clips: 01001 is MPEG-2 720 x 480 video (0x1011)
// with AC-3 (0x1100) and a PG caption (0x1200), 01005 an audio-only AC-3
// recording (0x1100).
inline std::string RecordedClip(const std::string& clip = "01001") {
    return std::string(METANAV_FIXTURES_DIR) + "/bdav/rec/BDAV/STREAM/" + clip + ".m2ts";
}

// What the reader sends of a clip for a thumbnail at its key frame `key`
// (0 the first): from that key frame's source packet to the source packet
// of the first picture 3,000 ticks (45 kHz) after it. Also the index of the
// key frame's picture in the clip's presentation order.
struct Section {
    std::vector<u8> bytes;
    size_t picture = 0;
};
inline Section KeyFrameSection(const std::string& file, size_t key) {
    Section s;
    const auto packets = ffprobe::VideoPackets(file);
    EXPECT_TRUE(packets.has_value()) << "ffprobe " << file;
    if (!packets) return s;
    std::vector<size_t> keys;
    for (size_t i = 0; i < packets->size(); ++i)
        if ((*packets)[i].key) keys.push_back(i);
    EXPECT_LT(key, keys.size());
    if (key >= keys.size()) return s;
    const ffprobe::Packet& at = (*packets)[keys[key]];
    u64 end = at.pos;
    for (const ffprobe::Packet& p : *packets)
        if (p.pos > at.pos && p.pts >= at.pts + kThreeThousandTicks90) {
            end = p.pos;
            break;
        }
    const std::vector<u8> all = pectest::ReadFileBytes(file);
    const u64 first = at.pos / kSourcePacket * kSourcePacket;
    end = end / kSourcePacket * kSourcePacket + kSourcePacket;
    EXPECT_LT(first, end);
    EXPECT_LE(end, all.size());
    s.bytes.assign(all.begin() + static_cast<std::ptrdiff_t>(first),
                   all.begin() + static_cast<std::ptrdiff_t>(end));
    for (const ffprobe::Packet& p : *packets) s.picture += p.pts < at.pts ? 1 : 0;
    return s;
}

// ffmpeg's own decode of picture `picture` of `file`, scaled to width x height, as a PNG.
inline std::string ReferencePicture(const std::string& file, size_t picture, u16 width, u16 height) {
    const std::string png = TestFile("reference.png");
    (void)ffdecode::FfmpegTo("-i '" + file + "' -vf 'select=eq(n\\," + std::to_string(picture) +
                                 "),scale=" + std::to_string(width) + ":" + std::to_string(height) +
                                 "' -frames:v 1 -pix_fmt rgb24",
                             png);
    return png;
}

// The PSNR of a decoded ARGB picture against a reference PNG of its size.
inline double PsnrAgainst(const std::vector<u32>& argb, u16 width, u16 height, const std::string& reference) {
    const std::string ours = TestFile("ours.png");
    std::string why;
    EXPECT_TRUE(standin::graphics::WriteArgbPng(ours, width, height, argb.data(), why)) << why;
    return ffpsnr::AveragePsnr(ours, reference);
}

// The graphics library open as the engine opens it, counting the data
// buffers the image decoder asks it for (one per picture decoded).
class ImageDecoder {
public:
    ImageDecoder() {
        pDfb = bdvd_dfb_ext_open(256);
        EXPECT_NE(pDfb, nullptr);
        if (!pDfb) return;
        real_ = pDfb->CreateDataBuffer;
        pDfb->CreateDataBuffer = &Count;
        made_ = 0;
    }
    ~ImageDecoder() {
        if (!pDfb) return;
        pDfb->CreateDataBuffer = real_;
        bdvd_dfb_ext_close();
        pDfb = nullptr;
    }
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    static int Made() { return made_; }

private:
    static DFBResult Count(IDirectFB* dfb, const DFBDataBufferDescription* d, IDirectFBDataBuffer** out) {
        ++made_;
        return real_(dfb, d, out);
    }
    static inline DFBResult (*real_)(IDirectFB*, const DFBDataBufferDescription*,
                                     IDirectFBDataBuffer**) = nullptr;
    static inline std::atomic<int> made_{0};
};

// A caller's picture buffer and its request.
struct Thumbnail {
    Thumbnail(u16 w, u16 h) : width(w), height(h), argb(size_t{w} * h, 0) {
        request = {argb.data(), static_cast<u32>(argb.size() * 4), w, h};
    }
    u16 width, height;
    std::vector<u32> argb;
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE request{};
};

// The thumbnail answers an input raised, in order.
inline std::vector<Raised> Answers(const EventLog& log) {
    std::vector<Raised> out;
    for (const Raised& r : log.All())
        if (r.event == PE_EVENT_THUMBNAIL_DONE || r.event == PE_EVENT_THUMBNAIL_FAILED) out.push_back(r);
    return out;
}

}  // namespace bdavrig
