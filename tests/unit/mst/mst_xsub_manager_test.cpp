// XSUB streams through the real manager on the virtual clock: each packet
// inside a PES packet, shown from its time text's start through its end,
// whatever the PES time stamp says; packets the plug-in refuses never show.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/xsub_packet_writer.h"
#include "mst/mst_xsub.h"
#include "recorders/log_capture.h"
#include "unit/mst/mst_rig.h"

namespace msttest {
namespace {

constexpr u32 kBlue = 0xFF0000FF, kClear = 0;

// An 8 x 4 bitmap all of colour 1, blue. With no video size the stream is
// placed as 1920 x 1080 video: 8 x 4 in the 1440 x 1080 frame is 10 x 4 on
// the layer, at top 100 and x 955.
Bytes BluePacket(u32 startMs, u32 endMs) {
    const std::vector<xsub::Line> lines(2, xsub::Line{{8, 1, 0}});
    xsub::Packet p = xsub::FromLines(8, 4, lines, lines, 0, 100);
    p.duration = xsub::DurationText(startMs, endMs);
    p.colours[1] = {0, 0, 255};
    return p.Bytes();
}

u32 ShownAtBitmap() {
    standin::graphics::LayerPixels px;
    if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &px) || px.width == 0)
        return 0xDEAD;
    return px.at(960, 102);
}

class MstXsubManager : public ::testing::Test {
protected:
    void feed(int pts, const Bytes& payload) {
        packets_.push_back(Pes(kStreamA, pts, payload));
        rig_.feed(packets_.back());
    }
    u32 at(u32 time) {
        EXPECT_EQ(MSTUpdateTimeStamp(rig_.manager(), time), MST_STATUS_OK);
        MstRig::Passes(3);
        return ShownAtBitmap();
    }
    MstRig rig_;
    LogCapture log_;
    std::vector<Bytes> packets_;
};

TEST_F(MstXsubManager, ShownFromItsTimeTextsStartThroughItsEnd) {
    void* m = rig_.start({{kStreamA, kMstXsubWithoutAlpha}});
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    // The PES stamps say 10 and nothing: the time text wins.
    feed(10, BluePacket(1500, 3000));
    feed(-1, BluePacket(4000, 5000));
    EXPECT_EQ(at(67499), kClear);
    EXPECT_EQ(at(67500), kBlue);
    EXPECT_EQ(at(135000), kBlue);
    EXPECT_EQ(at(135001), kClear);
    EXPECT_EQ(at(180000), kBlue);
    EXPECT_EQ(at(225001), kClear);
    EXPECT_TRUE(WaitUntil([&] { return rig_.releases.given().size() == 2; }, 10))
        << "both packets given back";
    EXPECT_EQ(log_.errorLines(), std::vector<std::string>{});
}

TEST_F(MstXsubManager, RefusedPacketsNeverShow) {
    struct Row {
        const char* name;
        Bytes payload;
        const char* line;
    };
    Bytes wide = BluePacket(1000, 2000);
    wide[27] = 0x81, wide[28] = 0x07;  // width 1921
    Bytes pastTheLine = BluePacket(1000, 2000);
    pastTheLine[53] = 0x25;  // a run of 9 in a line of 8
    Bytes short53 = BluePacket(1000, 2000);
    short53.resize(52);
    const Row rows[] = {
        {"width 1921", wide, "MST Subtitle invalid width 1921"},
        {"a run past the line end", pastTheLine, "Failed to decode RLE image!"},
        {"shorter than its header", short53, "is shorter than its header"},
    };
    void* m = rig_.start({{kStreamA, kMstXsubWithoutAlpha}});
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log_.clear();
        feed(0, row.payload);
        EXPECT_EQ(at(67500), kClear);
        EXPECT_TRUE(log_.contains(row.line)) << log_.text();
        ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
    }
    // A good packet after them shows.
    feed(0, BluePacket(1000, 2000));
    EXPECT_EQ(at(67500), kBlue);
}

}  // namespace
}  // namespace msttest
