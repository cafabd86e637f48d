// An AVI's XSUB track through the stand-in repackager: one PES packet per
// subtitle packet, the packet's bytes unchanged as its payload, stamped with
// the packet's time; the header says which form (with or without alpha) and
// the video size the bitmaps are placed against. ffprobe's packets are the
// oracle for the fixture, the test writer's packets for the alpha form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/xsub_packet_writer.h"
#include "oracles/ffmpeg_xsub_oracle.h"
#include "recorders/log_capture.h"
#include "repackage_rig.h"
#include "runtime/temp_root.h"

namespace {

using repackage_rig::Pes;
using repackage_rig::Session;

const bdvd_repackage_sub_stream_info* TheSubtitleStream(const bdvd_repackage_header& h) {
    const bdvd_repackage_sub_stream_info* found = nullptr;
    for (u32 i = 0; i < h.stream_count; ++i)
        if (h.streams[i].kind == bdvd_repackage_stream_subtitle) {
            EXPECT_EQ(found, nullptr) << "more than one subtitle stream";
            found = &h.streams[i];
        }
    return found;
}

// The PES packets of `id` in what the repackager played of `path`.
std::vector<Pes> Played(Session& s, const std::string& path, u8 id) {
    EXPECT_EQ(s.api->start(s.api), 0);
    EXPECT_TRUE(s.player.Play(s.api, path)) << "the repackager did not reach the end of " << path;
    EXPECT_EQ(s.player.inputErrors, 0);
    std::vector<Pes> all, out;
    EXPECT_TRUE(repackage_rig::SplitPes(s.player.output, &all)) << "the output is not a run of PES packets";
    for (Pes& p : all)
        if (p.id == id) out.push_back(std::move(p));
    return out;
}

TEST(RepackageXsub, TheFixturesPacketsOnePesEachBytesUnchanged) {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/subtitles/xsub.avi";
    const ffxsub::Track track = ffxsub::ReadTrack(path);
    ASSERT_FALSE(track.packets.empty());
    Session s(path);
    ASSERT_EQ(s.parseResult, 0);
    ASSERT_NE(s.api, nullptr);
    const bdvd_repackage_sub_stream_info* sub = TheSubtitleStream(s.header);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->u.subtitle.format, bdvd_repackage_subtitle_xsub) << "DXSB: the engine's subtitle type 1";
    EXPECT_EQ(sub->u.subtitle.value_a, 720);
    EXPECT_EQ(sub->u.subtitle.value_b, 576);
    EXPECT_EQ(sub->pes_id, 0xD0u + sub->stream_number);

    const std::vector<Pes> pes = Played(s, path, static_cast<u8>(sub->pes_id));
    ASSERT_EQ(pes.size(), track.packets.size());
    for (size_t i = 0; i < pes.size(); ++i) {
        SCOPED_TRACE("packet " + std::to_string(i));
        EXPECT_TRUE(pes[i].payload == track.packets[i].data) << "payload differs from ffprobe's packet";
        ASSERT_TRUE(pes[i].hasPts);
        // The AVI counts its packets as frames of 1/25 s.
        EXPECT_EQ(pes[i].pts, static_cast<u64>(track.packets[i].pts) * 3600);
    }
}

// The alpha form (which ffmpeg's encoder never writes) from the test writer,
// in an AVI without video: a packet too long for one PES packet is left out,
// with a line, and the ones around it pass whole.
TEST(RepackageXsub, AlphaFormAndAPacketTooLongForOnePes) {
    TempRoot dir("repackage_xsub");
    const std::array<u8, 4> alpha = {0, 255, 128, 255};
    xsub::Packet first = xsub::FromBitmap(xsub::SampleBitmap(300, 7), 10, 20);
    first.alpha = alpha;
    // 1920 columns of single pixels: 960 bytes a line, 70 lines.
    xsub::Bitmap stripes(1920, 70);
    for (u32 y = 0; y < 70; ++y)
        for (u32 x = 0; x < 1920; ++x) stripes.at(x, y) = static_cast<u8>((x + y) % 4);
    xsub::Packet huge = xsub::FromBitmap(stripes);
    huge.alpha = alpha;
    xsub::Packet last = xsub::FromBitmap(xsub::Bitmap(64, 2, 3), 0, 400);
    last.alpha = alpha;
    const std::vector<std::vector<u8>> packets = {first.Bytes(), huge.Bytes(), last.Bytes()};
    ASSERT_GT(packets[1].size(), 65535u);
    const std::string path = dir.dir() + "/alpha.avi";
    TempRoot::Write(path, xsub::AviOf(packets, 1280, 720, true));

    LogCapture log;
    Session s(path);
    ASSERT_EQ(s.parseResult, 0);
    ASSERT_NE(s.api, nullptr);
    const bdvd_repackage_sub_stream_info* sub = TheSubtitleStream(s.header);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->u.subtitle.format, bdvd_repackage_subtitle_xsub_alpha)
        << "DXSA: the engine's subtitle type 0";
    EXPECT_EQ(sub->u.subtitle.value_a, 1280) << "no video: the track's own size";
    EXPECT_EQ(sub->u.subtitle.value_b, 720);
    const std::vector<Pes> pes = Played(s, path, static_cast<u8>(sub->pes_id));
    ASSERT_EQ(pes.size(), 2u);
    EXPECT_TRUE(pes[0].payload == packets[0]);
    EXPECT_TRUE(pes[1].payload == packets[2]);
    EXPECT_TRUE(log.contains("XSUB packet of " + std::to_string(packets[1].size()) +
                             " bytes does not fit one PES packet; left out"))
        << log.text();
}

}  // namespace
