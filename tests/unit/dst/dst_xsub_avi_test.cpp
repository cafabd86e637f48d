// Every packet of the fixture AVI's DXSB track through the decoder, against
// ffmpeg's xsub decoder: at the centre of each bitmap pixel's scaled cell the
// plane has the colour ffmpeg draws that pixel in over black, and colour 0
// (black there) is transparent on the plane. Positions are not compared:
// ffmpeg takes the header's coordinates as video pixels, the decoder as the
// reference frame of the video's size. At the AVI's own 720 x 576 that frame
// is 640 x 480, so a packet whose top lies below row 480 lands below the
// layer; so each packet goes through a second time with its top and bottom
// words moved to the first row, its bitmap bytes unchanged, and lands whole
// on it. Other sizes are no better: at 1440 x 1080 the single-precision scale
// comes out a pixel short of 1 for most widths, and at a scale of 1.5
// DirectFB's stretch steps through the source in truncated fixed point, so
// a pixel on a cell's first row can take the row above.
#include <gtest/gtest.h>

#include <string>

#include "dst_rig.h"
#include "oracles/ffmpeg_xsub_oracle.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"
#include "xsub/xsub_packet.h"

namespace {

const std::string kAvi = std::string(METANAV_FIXTURES_DIR) + "/subtitles/xsub.avi";
constexpr u32 kVideoWidth = 720, kVideoHeight = 576;  // the AVI's, and ffmpeg's overlay

TEST(DstXsubAvi, EveryPacketsBitmapIsFfmpegsAtEachCellCentre) {
    TempRoot scratch("dst_xsub_avi");
    const ffxsub::Track track = ffxsub::ReadTrack(kAvi);
    const std::vector<pngfile::Rgba> expected =
        ffxsub::Bitmaps(kAvi, track, kVideoWidth, kVideoHeight, scratch.dir() + "/overlay.rgb");
    ASSERT_EQ(track.packets.size(), 8u);
    ASSERT_EQ(expected.size(), track.packets.size());

    for (const bool wholeOnLayer : {true, false}) {
        SCOPED_TRACE(wholeOnLayer ? "moved to the first row" : "where the packet puts it");
        dst_test::DstRig rig(true, kVideoWidth, kVideoHeight, true);
        u32 onLayer = 0;
        for (size_t i = 0; i < track.packets.size(); ++i) {
            SCOPED_TRACE("packet " + std::to_string(i));
            const ffxsub::Packet& p = track.packets[i];
            LogCapture log;
            std::vector<u8> bytes = p.data;
            const u32 top = wholeOnLayer ? 0 : p.Top();
            if (wholeOnLayer) {
                const u32 bottom = p.Height() - 1;
                bytes[33] = 0, bytes[34] = 0;
                bytes[37] = static_cast<u8>(bottom), bytes[38] = static_cast<u8>(bottom >> 8);
            }
            ASSERT_EQ(rig.Add(bytes), 0);
            dst_test::DstRig::WaitMs(12);
            EXPECT_FALSE(log.contains("validation failed")) << log.text();
            const standin::graphics::LayerPixels plane = dst_test::DstRig::Shown();
            const u32 w = p.Width(), h = p.Height();
            const xsub::Placement at = xsub::Place(kVideoWidth, kVideoHeight, w, h, top);
            u32 sampled = 0, coloured = 0, wrong = 0;
            for (u32 y = 0; y < h; ++y)
                for (u32 x = 0; x < w; ++x) {
                    const i64 lx = at.x + (2 * i64{x} + 1) * at.w / (2 * i64{w});
                    const i64 ly = at.y + (2 * i64{y} + 1) * at.h / (2 * i64{h});
                    if (lx < 0 || ly < 0 || lx >= 1920 || ly >= 1080) continue;
                    ++sampled;
                    const u32 ff = expected[i].pixels[size_t{y} * w + x];
                    // ffmpeg's 0xRRGGBBAA over black; black is colour 0.
                    const u32 want = (ff >> 8) == 0 ? 0u : 0xFF000000u | ff >> 8;
                    coloured += want != 0;
                    const u32 got = plane.at(static_cast<u32>(lx), static_cast<u32>(ly));
                    if (got != want && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " at " << lx << "," << ly << ": plane "
                                      << std::hex << got << ", ffmpeg " << want;
                }
            EXPECT_EQ(wrong, 0u);
            if (wholeOnLayer) {
                EXPECT_EQ(sampled, w * h);
                EXPECT_GT(coloured, 0u) << "the packet draws something on the plane";
            }
            onLayer += sampled > 0;
        }
        EXPECT_GT(onLayer, 0u);
    }
}

}  // namespace
