// The graphics planes of data played through the main BD-ROM consumer: the
// clip goes to the playback as the disc reader hands it over, the packet
// channels filter the PG and IG PIDs out of it and the decoders draw. The PG
// plane shows the clip's caption only between its two time stamps; the IG
// plane shows the menu as the decoder fed with the unsplit stream draws it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bdrom_channels_rig.h"
#include "bdrom_consumer_rig.h"
#include "fixtures/igs_description.h"
#include "fixtures/media_files.h"
#include "plane_readback.h"
#include "oracles/outside_programs.h"

namespace bdromrig {
namespace {

constexpr u16 kPgPid = 0x1200;
constexpr u16 kIgPid = 0x1400;

std::string HdmvClip() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/STREAM/00001.m2ts"; }

// The 90 kHz PTS of the PES packets of a PID, as ffprobe lists them.
std::vector<u64> ProbePts(const std::string& file, u16 pid) {
    char select[32];
    std::snprintf(select, sizeof select, "i:0x%x", pid);
    const std::string out =
        outside::Run(std::string("ffprobe -v error -select_streams ") + select +
                     " -show_packets -show_entries packet=pts -of csv=p=0 '" + file + "' 2>/dev/null");
    std::vector<u64> pts;
    for (const std::string& line : outside::Lines(out))
        if (!line.empty() && line != "N/A") pts.push_back(std::stoull(line));
    return pts;
}

// Plays the bytes through input 0 and waits until the channels gave back all they took.
void Play(BdromConsumerRig& rig, std::span<const u8> bytes) {
    const u64 before = rig.PlaybackRecord().bytes;
    rig.SendStream(0, bytes);
    ASSERT_TRUE(rig.WaitFor([&] { return rig.PlaybackRecord().bytes >= before + bytes.size(); }, 60000));
    ASSERT_TRUE(bdch::ChannelRig::AllReleased());
}

TEST_F(BdromConsumerTest, PgPlaneShowsTheClipsCaptionBetweenItsTimeStamps) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    const std::vector<u8> clip = media::ReadFile(HdmvClip());
    ASSERT_FALSE(clip.empty()) << HdmvClip() << ": build the 'fixtures' target";
    // The caption's display set, then the empty one that takes it away.
    const std::vector<u64> pts = ProbePts(HdmvClip(), kPgPid);
    ASSERT_GE(pts.size(), 2u);
    const u32 show = static_cast<u32>(pts.front() / 2), hide = static_cast<u32>(pts.back() / 2);
    ASSERT_LT(show, hide);

    Make({.payloads = 32});
    PgRig layer;
    tag_PGInfo* pg = nullptr;
    ASSERT_EQ(layer.create(&pg), PG_STATUS_OK);
    ASSERT_EQ(PGShowHide(pg, PG_SHOW), PG_STATUS_OK);
    cPEConsumer_BDROM& c = rig->Consumer();
    ASSERT_EQ(c.DemuxAddPGTS(kPgPid, pg), PE_SUCCESS);
    ASSERT_EQ(c.Run(), PE_SUCCESS);
    Play(*rig, clip);

    struct Step {
        const char* name;
        u32 time;
        size_t inked;
    };
    // The caption: a 320x40 bar.
    for (const Step& s : {Step{"before", show - 4500, 0}, Step{"shown", show + 450, 320 * 40},
                          Step{"still shown", hide - 450, 320 * 40}, Step{"hidden", hide + 450, 0}}) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(PGUpdateTimeStamp(pg, s.time, 0), PG_STATUS_OK);
        EXPECT_EQ(Inked(Plane(bdvd_dfb_ext_layer_pg, s.name)), s.inked);
    }
    EXPECT_EQ(c.DemuxRemovePGTS(), PE_SUCCESS);
    EXPECT_EQ(PGGetState(pg), PG_STATE_STOPPED);
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
}

TEST_F(BdromConsumerTest, IgPlaneShowsTheMenuAsTheUnsplitStreamDrawsIt) {
    const std::vector<u8> pes = media::ReadFile(igs_description::Folder(METANAV_FIXTURES_DIR) + "/menu.pes");
    ASSERT_FALSE(pes.empty()) << "no IG fixture stream";
    // After the first display set (PTS 90000 at 90 kHz), before the second.
    constexpr u32 kShown = 60000;
    Make({.payloads = 32});
    IgRig layer;

    tag_IGInfo* reference = nullptr;
    ASSERT_EQ(layer.create(&reference), IG_STATUS_OK);
    ASSERT_EQ(IGRun(reference, false), IG_STATUS_OK);
    ASSERT_EQ(IGAddData(reference, pes.data(), static_cast<u32>(pes.size()), false), IG_STATUS_OK);
    ASSERT_EQ(IGUpdateTimeStamp(reference, kShown), IG_STATUS_OK);
    const pngfile::Rgba want = Plane(bdvd_dfb_ext_layer_ig, "reference");
    EXPECT_EQ(IGStop(reference), IG_STATUS_OK);
    EXPECT_EQ(IGDelete(reference), IG_STATUS_OK);
    ASSERT_GT(Inked(want), 0u) << "the menu draws something";

    tag_IGInfo* ig = layer.make();
    ASSERT_NE(ig, nullptr);
    cPEConsumer_BDROM& c = rig->Consumer();
    ASSERT_EQ(c.DemuxAddIGTS(kIgPid, ig), PE_SUCCESS);
    ASSERT_EQ(c.Run(), PE_SUCCESS);
    Play(*rig, bdch::SourcePackets(pes, kIgPid));
    ASSERT_EQ(IGUpdateTimeStamp(ig, kShown), IG_STATUS_OK);
    const pngfile::Rgba got = Plane(bdvd_dfb_ext_layer_ig, "consumer");
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    size_t differing = 0;
    for (size_t p = 0; p < got.pixels.size(); ++p) differing += got.pixels[p] != want.pixels[p] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(c.DemuxRemoveIGTS(), PE_SUCCESS);
}

}  // namespace
}  // namespace bdromrig
