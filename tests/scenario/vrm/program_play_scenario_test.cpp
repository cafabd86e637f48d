// Programs and playlists played whole on the fixture disc: the reader is
// asked for each cell as the cell searches give it, the stand-in decoder is
// fed what ffprobe finds in those sectors of VR_MOVIE.VRO, and the host
// hears the play start, stop and end in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;
using vrmnav::Play;
using vrmnav::Range;
namespace sd = standin::decode;

// The times the decoder was given are every audio PES time of the plays, in
// order: empty when so, else where they part. The PES times are those of the
// headers; the LPCM muxer times every other packet only.
std::string FedAsProbed(const std::vector<u64>& fed, const std::vector<std::vector<i64>>& plays) {
    size_t at = 0;
    for (size_t p = 0; p < plays.size(); ++p) {
        for (const i64 time : plays[p]) {
            if (at < fed.size() && static_cast<i64>(fed[at]) == time) {
                ++at;
                continue;
            }
            return "play " + std::to_string(p + 1) + ": time " + std::to_string(time) + " not given (the decoder's " +
                   std::to_string(at) + "th is " +
                   (at < fed.size() ? std::to_string(fed[at]) : std::string("missing")) + ")";
        }
    }
    if (at != fed.size()) return "the decoder was given " + std::to_string(fed.size() - at) + " times more";
    return "";
}

// A play from the start of programs ("P") or a playlist ("U"), and the
// programs or playlist whose cells it plays, in order.
struct WholePlay {
    const char* name;
    u32 message;
    u8 number;
    const char* kind;
    std::vector<u8> numbers;
};
void PrintTo(const WholePlay& w, std::ostream* os) { *os << w.name; }

class WholePlays : public vrmnav::VrmNavRig, public ::testing::WithParamInterface<WholePlay> {
protected:
    // The ffprobe id of a VOB's first audio stream (the one a play starts with).
    std::string FirstAudioId(u32 vob) const {
        for (const auto& a : layout_.audio)
            if (a.vob == vob && a.number == 0)
                return a.coding == 0 ? "0x80" : a.coding == 2 ? "0x1c0" : "0xa0";
        return "";
    }
};

TEST_P(WholePlays, EveryCellIsReadAsSearchedAndFeedsWhatFfprobeFinds) {
    const WholePlay& w = GetParam();
    const u32 kind = std::string(w.kind) == "U" ? 1 : 0;
    // Every cell, searched before the play, and the VOB it lies in.
    std::vector<Range> cells;
    std::vector<u32> vobs;
    for (u8 n : w.numbers) {
        const auto described = CellsOf(w.kind, n);
        for (u16 cell = 1; cell <= described.size(); ++cell) {
            cells.push_back(SearchCell(kind, n, cell));
            vobs.push_back(static_cast<u32>(std::stoul(described[cell - 1].at(4))));
        }
    }
    ASSERT_FALSE(cells.empty());

    Send(w.message, w.number);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000)) << ::testing::PrintToString(HostEvents());
    ASSERT_TRUE(WaitFor([] { return PoolFull(); }));

    const std::vector<Play> plays = Plays();
    ASSERT_EQ(plays.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Play& p = plays[i];
        SCOPED_TRACE("cell " + std::to_string(i + 1));
        // The main stream, a movie, of the searched sectors and times; none
        // of the disc's VOBs is seamless, so no play is a continuation.
        EXPECT_EQ(p.stream, 0u);
        EXPECT_EQ(p.playType, 0u);
        EXPECT_EQ(p.range(), cells[i]);
        EXPECT_EQ(p.seamlessGap, 0u);
        EXPECT_EQ(p.vobuSkip, 0u);
        EXPECT_EQ(p.trickRead, 0u);
        // The two play contexts take turns, so the next cell's streams are
        // set up while this one plays.
        EXPECT_EQ(p.context, Context(static_cast<u32>(i % 2)));
        // Inside the cell's VOB.
        const dvdvr_layout::Vob& vob = layout_.vobs.at(vobs[i] - 1);
        EXPECT_GE(p.startSector, vob.first);
        EXPECT_LT(p.sectorExtent, vob.first + vob.sectors);
        EXPECT_LE(p.startSector, p.sectorExtent);
    }

    // What the stand-in decoder was fed equals what ffprobe finds in the
    // same sectors, play after play: every audio PES time of the stream
    // played, every picture in order (its I pictures where ffprobe has key
    // frames), and the times of those whose PES gave one.
    std::vector<std::vector<i64>> audio;
    std::vector<i64> pictures;
    std::vector<bool> keys;
    for (size_t i = 0; i < plays.size(); ++i) {
        const Probed probed = ProbeVro("VR_MOVIE.VRO", plays[i].startSector, plays[i].sectorExtent);
        audio.push_back(probed.PesTimes(FirstAudioId(vobs[i])));
        ASSERT_FALSE(audio.back().empty()) << "cell " << i + 1;
        const std::vector<i64> v = probed.FrameTimes("0x1e0");
        pictures.insert(pictures.end(), v.begin(), v.end());
        const std::vector<bool> k = probed.FrameKeys("0x1e0");
        keys.insert(keys.end(), k.begin(), k.end());
    }
    const sd::DecoderRecord d = sd::Decoder(1);
    EXPECT_EQ(FedAsProbed(d.audio_feed.pes_pts, audio), "");
    std::vector<i64> timedPictures;
    std::vector<bool> fedKeys;
    for (const sd::UnitRecord& u : d.video_feed.units) {
        if (u.pts_from_pes) timedPictures.push_back(static_cast<i64>(u.pts));
        fedKeys.push_back(u.picture == 1);
    }
    EXPECT_EQ(fedKeys.size(), keys.size()) << "pictures";
    EXPECT_EQ(fedKeys, keys) << "I pictures where ffprobe has its key frames";
    EXPECT_EQ(timedPictures, pictures);

    // Presentation started, stopped, end of play; the play ends in STOP
    // with the resume information marked as ended.
    EXPECT_EQ(NavigatorEvents(),
              (std::vector<HostEvent>{
                  {USR_EVENT_PLAYING, 0}, {USR_EVENT_STOPPED, 0}, {USR_EVENT_SPLASH_SCREEN, 1}}));
    EXPECT_EQ(gsSmmHandle.sResume.ulEndFlag, 1u);
}

// Playlist 1 crosses programs 1 and 2: a cell of VOB 1, then one of VOB 2.
INSTANTIATE_TEST_SUITE_P(Disc, WholePlays,
                         ::testing::Values(WholePlay{"AllPrograms", VRM_MSG_PG_SET_PLAY, 0, "P", {1, 2, 3}},
                                           WholePlay{"Program1", VRM_MSG_PG_PLAY, 1, "P", {1}},
                                           WholePlay{"Program2", VRM_MSG_PG_PLAY, 2, "P", {2}},
                                           WholePlay{"Program3", VRM_MSG_PG_PLAY, 3, "P", {3}},
                                           WholePlay{"Playlist1", VRM_MSG_PL_PLAY, 1, "U", {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
