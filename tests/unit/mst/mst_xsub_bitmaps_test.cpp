// Every packet of the fixture AVI's XSUB track through the real manager as a
// type-1 stream, each inside a PES packet: on the plane,
// at the centre of each bitmap pixel's scaled cell, the colour ffmpeg's xsub
// decoder gives that pixel in its RGB overlay onto black, and colour 0
// transparent. Only the bitmaps are compared: ffmpeg places them in video
// pixels, the manager in the reference frame on the 1920 x 1080 layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mst/mst_xsub.h"
#include "oracles/ffmpeg_xsub_oracle.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"
#include "unit/mst/mst_rig.h"
#include "xsub/xsub_packet.h"

namespace msttest {
namespace {

const std::string kAvi = std::string(METANAV_FIXTURES_DIR) + "/subtitles/xsub.avi";
constexpr u32 kVideoWidth = 720, kVideoHeight = 576;  // the AVI's, for ffmpeg
// The AVI's coordinates are 720 x 576 video pixels. A stream of that size
// takes them in the 640 x 480 frame, which puts the cues (top 505) below the
// layer's bottom; in the 960 x 720 frame of a 1280 x 720 stream every bitmap
// stays on the layer, each pixel a cell of 2 x 1.5.
constexpr u32 kStreamWidth = 1280, kStreamHeight = 720;
constexpr u32 kOpaqueBlack = 0x000000FF;  // ffmpeg's colour 0 over black

TEST(MstXsubBitmaps, EveryPacketOfTheAviShowsFfmpegsColours) {
    TempRoot dir("mst_xsub_bitmaps");
    const ffxsub::Track track = ffxsub::ReadTrack(kAvi);
    const std::vector<pngfile::Rgba> oracle =
        ffxsub::Bitmaps(kAvi, track, kVideoWidth, kVideoHeight, dir.dir() + "/overlay.rgb");
    ASSERT_FALSE(track.packets.empty());
    ASSERT_EQ(oracle.size(), track.packets.size());

    MstRig rig;
    LogCapture log;
    void* m = nullptr;
    ASSERT_EQ(MSTCreate(&m, 1920, 1080, pDfb), MST_STATUS_OK);
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES stream{};
    stream.subtitleType = kMstXsubWithoutAlpha;
    stream.subtitleValueA = kStreamWidth;
    stream.subtitleValueB = kStreamHeight;
    ASSERT_EQ(MSTStreamInitialize(m, kStreamA, &stream), MST_STATUS_OK);
    ASSERT_EQ(MSTRun(m, 512000), MST_STATUS_OK);
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);

    std::vector<Bytes> pes;
    for (const ffxsub::Packet& p : track.packets) {
        ASSERT_LT(p.data.size(), 65000u) << "one PES packet holds it";
        pes.push_back(Pes(kStreamA, static_cast<int>(p.pts), p.data));
    }
    for (const Bytes& b : pes) {
        const MST_DATA_ITEM item{b.data(), static_cast<u32>(b.size()), &rig.releases, nullptr,
                                 &ReleaseLog::Release};
        ASSERT_EQ(MSTAddData(m, &item), MST_STATUS_OK);
    }

    u32 previousEnd = 0;
    for (std::size_t k = 0; k < track.packets.size(); ++k) {
        SCOPED_TRACE("packet " + std::to_string(k));
        const ffxsub::Packet& p = track.packets[k];
        const pngfile::Rgba& want = oracle[k];
        const u32 w = p.Width(), h = p.Height();
        ASSERT_EQ(want.width, w);
        ASSERT_EQ(want.height, h);
        // The frame before ends first: a time past its end and inside this one's.
        const u32 start = static_cast<u32>(track.shown[k].startMs) * xsub::kTicksPerMs;
        const u32 end = static_cast<u32>(track.shown[k].endMs) * xsub::kTicksPerMs;
        const u32 time = std::max(start, previousEnd + 1);
        ASSERT_LE(time, end);
        previousEnd = end;
        ASSERT_EQ(MSTUpdateTimeStamp(m, time), MST_STATUS_OK);

        const xsub::Placement at = xsub::Place(kStreamWidth, kStreamHeight, w, h, p.Top());
        ASSERT_GT(at.w, 0u);
        ASSERT_GT(at.h, 0u);
        ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x + at.w <= 1920 && at.y + at.h <= 1080) << "on the layer";
        // A cell's centre on the layer lies (2i + 1) / 2 cells of DW / w
        // pixels in. DirectFB's stretch samples each destination pixel at its
        // corner, so the pixel standing for the centre is the nearest one.
        const auto cell = [](i32 origin, u32 i, u32 scaled, u32 n) {
            return static_cast<u32>(origin + static_cast<i32>(((2 * i + 1) * scaled + n) / (2 * n)));
        };
        const auto cellX = [&](u32 i) { return cell(at.x, i, at.w, w); };
        const auto cellY = [&](u32 j) { return cell(at.y, j, at.h, h); };
        // The cells that differ from ffmpeg's; `report` names the first few.
        standin::graphics::LayerPixels plane;
        const auto mismatches = [&](bool report) {
            int wrong = 0;
            for (u32 j = 0; j < h; ++j)
                for (u32 i = 0; i < w; ++i) {
                    const u32 expected = want.pixels[std::size_t{j} * w + i];
                    const u32 shown = plane.at(cellX(i), cellY(j));
                    const bool ok =
                        expected == kOpaqueBlack ? shown >> 24 == 0 : shown == (0xFF000000u | expected >> 8);
                    if (!ok && ++wrong <= 5 && report)
                        ADD_FAILURE() << "pixel " << i << "," << j << ": the plane has " << std::hex << shown
                                      << ", ffmpeg " << expected;
                }
            return wrong;
        };
        // The frame before may still be on the plane for a pass.
        (void)WaitUntil(
            [&] {
                return standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &plane) &&
                       plane.width == 1920 && mismatches(false) == 0;
            },
            2000);
        ASSERT_EQ(plane.width, 1920u);
        const int wrong = mismatches(true);
        EXPECT_EQ(wrong, 0) << "of " << w * h << " cells";
        if (wrong) {
            const std::string png = ::testing::TempDir() + "mst_xsub_packet" + std::to_string(k) + ".png";
            if (standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, png))
                ADD_FAILURE() << "the plane is in " << png;
        }
    }
    ASSERT_EQ(MSTUpdateTimeStamp(m, previousEnd + 1), MST_STATUS_OK);
    EXPECT_TRUE(WaitUntil([&] { return rig.releases.given().size() == pes.size(); }))
        << "every packet given back";
    EXPECT_EQ(MSTDelete(m), MST_STATUS_OK);
    EXPECT_EQ(log.errorLines(), std::vector<std::string>{});
    EXPECT_FALSE(log.contains("Failed to decode RLE image")) << log.text();
}

}  // namespace
}  // namespace msttest
