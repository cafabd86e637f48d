// Programs played whole on the fixture disc: the reader is asked for each
// cell as the cell searches give it, the stand-in decoder is fed what ffprobe
// finds in those sectors of VR_MOVIE.VRO, and the host hears the play start,
// stop and end in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;
using vrmnav::Play;
namespace sd = standin::decode;

// One play's audio PES times as ffprobe lists them; `whole`: the decoder is
// given every one of them, else only some, in order (of LPCM the decoder
// is told every other PES time, as the engine joins its packets).
struct AudioTimes {
    std::vector<i64> times;
    bool whole = true;
};
// Empty when the times the decoder was given are those of the plays in
// order; otherwise where they part.
std::string FedAsProbed(const std::vector<u64>& fed, const std::vector<AudioTimes>& plays) {
    size_t at = 0;
    for (size_t p = 0; p < plays.size(); ++p) {
        const AudioTimes& play = plays[p];
        for (size_t i = 0; i < play.times.size(); ++i) {
            const bool given = at < fed.size() && static_cast<i64>(fed[at]) == play.times[i];
            if (given) {
                ++at;
            } else if (play.whole || i == 0) {
                return "play " + std::to_string(p + 1) + ": time " + std::to_string(play.times[i]) +
                       " not given (the decoder's " + std::to_string(at) + "th is " +
                       (at < fed.size() ? std::to_string(fed[at]) : std::string("missing")) + ")";
            }
        }
    }
    if (at != fed.size()) return "the decoder was given " + std::to_string(fed.size() - at) + " times more";
    return "";
}

// A movie cell as the navigator's cell searches give it.
struct CellRange {
    u64 first = 0, last = 0, start = 0, end = 0;
    u16 vob = 0;
};

class ProgramPlay : public vrmnav::VrmNavRig {
protected:
    // Run while the navigator waits in INIT: the searches it will run itself.
    static CellRange Search(u32 kind, u8 number, u16 cell) {
        CellRange out;
        EXPECT_EQ(VRM_IFO_UpdateCellInfo(kind, number, cell), 0u);
        const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
        if (!c) return out;
        out.vob = c->usMVobiNo;
        EXPECT_EQ(VRM_IFO_UpdateMVobi(c->usMVobiNo), 0u);
        VRM_CELL_TIME_RANGE r{};
        EXPECT_EQ(VRM_SRU_CellTimeSearch(&r), 0u);
        return {r.ulStartAddr, r.ulEndAddr, r.ullStartTm, r.ullEndTm, out.vob};
    }
    // The disc's description of the cells of program (P) or playlist (U) n.
    std::vector<std::vector<std::string>> CellsOf(const std::string& kind, u32 n) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& c : layout_.cells)
            if (c.at(0) == kind && std::stoul(c.at(1)) == n) out.push_back(c);
        return out;
    }
    const dvdvr_layout::Vob& VobOf(u32 number) const { return layout_.vobs.at(number - 1); }
    // The ffprobe id of a VOB's first audio stream (the one a play starts with).
    std::string FirstAudioId(u32 vob) const {
        for (const auto& a : layout_.audio)
            if (a.vob == vob && a.number == 0) return a.coding == 0 ? "0x80" : a.coding == 2 ? "0x1c0" : "0xa0";
        return "";
    }
    // The navigator's own host events: the engine's splash-off at each first
    // picture ({61, 0}) left out.
    std::vector<HostEvent> NavigatorEvents() const {
        std::vector<HostEvent> out;
        for (const HostEvent& e : HostEvents())
            if (!(e.type == USR_EVENT_SPLASH_SCREEN && e.p1 == 0)) out.push_back(e);
        return out;
    }
};

TEST_F(ProgramPlay, AllProgramsFromTheStartPlayEveryCellAsSearchedAndFeedWhatFfprobeFinds) {
    // Every cell of programs 1, 2 and 3, in order, searched before the play.
    std::vector<CellRange> cells;
    for (u8 pg = 1; pg <= 3; ++pg)
        for (u16 cell = 1; cell <= CellsOf("P", pg).size(); ++cell) cells.push_back(Search(0, pg, cell));
    ASSERT_EQ(cells.size(), 5u);

    Send(VRM_MSG_PG_SET_PLAY);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000)) << ::testing::PrintToString(HostEvents());
    ASSERT_TRUE(WaitFor([] { return PoolFull(); }));

    const std::vector<Play> plays = Plays();
    ASSERT_EQ(plays.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Play& p = plays[i];
        const CellRange& c = cells[i];
        SCOPED_TRACE("cell " + std::to_string(i + 1));
        // The main stream, a movie, of the searched sectors and times; the
        // fixture's VOBs are not seamless, so no play is a continuation.
        EXPECT_EQ(p.stream, 0u);
        EXPECT_EQ(p.playType, 0u);
        EXPECT_EQ(p.startSector, c.first);
        EXPECT_EQ(p.sectorExtent, c.last);
        EXPECT_EQ(p.startTime, c.start);
        EXPECT_EQ(p.endTime, c.end);
        EXPECT_EQ(p.seamlessGap, 0u);
        EXPECT_EQ(p.vobuSkip, 0u);
        EXPECT_EQ(p.trickRead, 0u);
        // The two play contexts take turns, so the next cell's streams are
        // set up while this one plays.
        EXPECT_EQ(p.context, Context(static_cast<u32>(i % 2)));
        // The searches start within the cell's VOB, at the cell's time.
        const dvdvr_layout::Vob& vob = VobOf(c.vob);
        EXPECT_GE(c.first, vob.first);
        EXPECT_LT(c.last, vob.first + vob.sectors);
        EXPECT_LE(c.first, c.last);
    }
    // The description file's cell times.
    EXPECT_EQ(cells[0].start, 48003u);
    EXPECT_EQ(cells[0].end, 588003u);
    EXPECT_EQ(cells[1].first, cells[0].last + 1) << "cells 1 and 2 of VOB 1 meet";

    // What the stand-in decoder was fed equals what ffprobe finds in the
    // same sectors, play after play: every audio PES time of the stream
    // played, every picture, and the times of those whose PES gave one.
    std::vector<AudioTimes> audio;
    std::vector<i64> pictures;
    u64 pictureCount = 0;
    for (size_t i = 0; i < plays.size(); ++i) {
        const Probed probed = ProbeVro("VR_MOVIE.VRO", plays[i].startSector, plays[i].sectorExtent);
        const std::string id = FirstAudioId(cells[i].vob);
        audio.push_back({probed.PesTimes(id), id != "0xa0"});
        ASSERT_FALSE(audio.back().times.empty()) << "cell " << i + 1;
        const std::vector<i64> v = probed.FrameTimes("0x1e0");
        pictures.insert(pictures.end(), v.begin(), v.end());
        pictureCount += probed.FrameCount("0x1e0");
    }
    const sd::DecoderRecord d = sd::Decoder(1);
    EXPECT_EQ(FedAsProbed(d.audio_feed.pes_pts, audio), "");
    std::vector<i64> timedPictures;
    for (const sd::UnitRecord& u : d.video_feed.units)
        if (u.pts_from_pes) timedPictures.push_back(static_cast<i64>(u.pts));
    EXPECT_EQ(d.video_feed.units.size(), pictureCount);
    EXPECT_EQ(timedPictures, pictures);

    // Presentation started, stopped, end of play; the play ends in STOP
    // with the resume information marked as ended.
    EXPECT_EQ(NavigatorEvents(), (std::vector<HostEvent>{{USR_EVENT_PLAYING, 0}, {USR_EVENT_STOPPED, 0},
                                                         {USR_EVENT_SPLASH_SCREEN, 1}}));
    EXPECT_EQ(gsSmmHandle.sResume.ulEndFlag, 1u);
}

}  // namespace
