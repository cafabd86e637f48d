// A program whose second VOB joins the first seamlessly: the fixture disc's
// VR_MOVIE.VRO under management information of the test's own, whose VOB 2
// carries the seamless flag and its block times (its first SCR, then VOB 1's
// last). The second cell is asked for as a continuation with the gap
// between the two, and every engine event still names the play whose clip
// it concerns across the join.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vr_writer.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::Play;

// The 90 kHz system clock reference of the pack at `sector` of a VRO file.
u32 ScrOf(const std::string& vro, u32 sector) {
    const std::vector<u8> pack = dvdvr_layout::Dd(vro, sector, sector);
    EXPECT_GE(pack.size(), 10u);
    if (pack.size() < 10) return 0;
    const u64 high = (pack[4] >> 3) & 7;
    const u64 middle = static_cast<u64>(pack[4] & 3) << 13 | static_cast<u64>(pack[5]) << 5 | pack[6] >> 3;
    const u64 low = static_cast<u64>(pack[6] & 3) << 13 | static_cast<u64>(pack[7]) << 5 | pack[8] >> 3;
    return static_cast<u32>(high << 30 | middle << 15 | low);
}

class SeamlessJoin : public vrmnav::VrmNavRig {
protected:
    SeamlessJoin() {
        layout_ = dvdvr_layout::Read(disc_);
        const std::string vro = dvdvr_layout::File(disc_, "VR_MOVIE.VRO");
        firstScr_ = ScrOf(vro, layout_.vobs.at(1).first);
        lastScr_ = ScrOf(vro, layout_.vobs.at(1).first - 1);
        const std::string tree = Scratch() + "/seamless";
        std::filesystem::create_directories(tree + "/DVD_RTAV");
        std::filesystem::copy_file(vro, tree + "/DVD_RTAV/VR_MOVIE.VRO");
        const std::vector<u8> ifo = dvdvr::writeIfo(Records()).bytes;
        TempRoot::Write(tree + "/DVD_RTAV/VR_MANGR.IFO", ifo);
        TempRoot::Write(tree + "/DVD_RTAV/VR_MANGR.BUP", ifo);
        discPath_ = tree;
    }

    // The recording's first two VOBs as the description file lists them
    // (their STIs as its description gives them), one program of both
    // whole, VOB 2 marked seamless.
    dvdvr::Ifo Records() const {
        dvdvr::Ifo ifo;
        ifo.characterSet = 0x11;
        dvdvr::MovieSti a{}, b{};
        const u8 first[] = {0x40, 0, 1, 0, 0x00, 0x01, 0x00};
        const u8 second[] = {0x4C, 0, 2, 1, 0x40, 0x09, 0x00, 0x00, 0x01, 0x00};
        std::copy(std::begin(first), std::end(first), a.begin());
        std::copy(std::begin(second), std::end(second), b.begin());
        ifo.movieStis = {a, b};
        dvdvr::Program program;
        for (u32 n = 1; n <= 2; ++n) {
            const dvdvr_layout::Vob& vob = layout_.vobs.at(n - 1);
            dvdvr::MovieVob v;
            v.sti = static_cast<u8>(n);
            v.start = static_cast<u32>(vob.startPtm);
            v.end = static_cast<u32>(vob.endPtm);
            v.address = vob.first;
            v.timeOffset = 600;  // ten seconds of 525/60 fields
            for (const dvdvr_layout::Vobu& u : layout_.vobusOf(n))
                v.vobus.push_back(
                    {static_cast<u8>(u.firstRef), static_cast<u8>(u.fields), static_cast<u16>(u.sectors)});
            for (const dvdvr_layout::TimeEntry& t : layout_.timeEntries)
                if (t.vob == n)
                    v.timeEntries.push_back({static_cast<u16>(t.vobu), static_cast<u8>(t.difference), t.address});
            if (n == 2) {
                v.type = 0x0080;
                v.extra[0] = firstScr_;
                v.extra[1] = lastScr_;
            }
            ifo.movieVobs.push_back(v);
            dvdvr::Cell cell;
            cell.vob = static_cast<u16>(n);
            cell.start = v.start;
            cell.end = v.end;
            program.cells.push_back(cell);
        }
        ifo.programs = {program};
        return ifo;
    }

    u32 firstScr_ = 0, lastScr_ = 0;
};

TEST_F(SeamlessJoin, TheSecondVobIsAContinuationAndEveryEventNamesItsPlay) {
    ASSERT_LT(lastScr_, 0xFFFFFFFFu);
    const vrmnav::Range first = SearchCell(0, 1, 1);
    const vrmnav::Range second = SearchCell(0, 1, 2);
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000)) << ::testing::PrintToString(NavigatorEvents());
    const std::vector<Play> plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    // VOB 1 as searched; VOB 2 from its first SCR, queued behind VOB 1 with
    // the gap between the clocks of the two.
    EXPECT_EQ(plays[0].range(), first);
    EXPECT_EQ(plays[0].seamlessGap, 0u);
    EXPECT_EQ(plays[1].startSector, second.first);
    EXPECT_EQ(plays[1].sectorExtent, second.last);
    EXPECT_EQ(plays[1].startTime, firstScr_);
    EXPECT_EQ(plays[1].endTime, second.end);
    EXPECT_EQ(plays[1].seamlessGap, firstScr_ - lastScr_);
    EXPECT_NE(plays[0].context, plays[1].context);

    // One decode done and one presentation start per play, each naming it,
    // and the vsync records go from the first play to the second once.
    std::vector<uintptr_t> contexts{plays[0].context, plays[1].context};
    std::vector<uintptr_t> decoded, started;
    for (const EngineEvent& e : EngineEvents()) {
        if (e.input != 0) continue;
        if (e.event == PE_EVENT_DECODE_DONE) decoded.push_back(reinterpret_cast<uintptr_t>(e.context));
        if (e.event == PE_EVENT_PRES_START) started.push_back(reinterpret_cast<uintptr_t>(e.context));
    }
    EXPECT_EQ(decoded, contexts);
    EXPECT_EQ(started, contexts);
    size_t play = 0, switches = 0, timed = 0;
    for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS)) {
        if (e.pts == 0 || e.pts == 0xFFFFFFFFu) continue;
        const auto context = reinterpret_cast<uintptr_t>(e.context);
        if (play == 0 && context == plays[1].context) {
            play = 1;
            ++switches;
        }
        EXPECT_EQ(context, plays[play].context) << "record " << timed;
        const u64 t = u64{e.pts} * 2;
        EXPECT_TRUE(t + 3003 >= plays[play].startTime && t <= plays[play].endTime + 3003)
            << "record " << timed << " at " << t << " names play " << play + 1;
        ++timed;
    }
    EXPECT_EQ(switches, 1u);
    EXPECT_GT(timed, 500u);
}

}  // namespace
