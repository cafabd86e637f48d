// VOBs that join seamlessly: the fixture disc's VR_MOVIE.VRO under
// management information of the test's own, whose VOB 2 carries the
// seamless flag and its block times (its first SCR, then VOB 1's last) and
// whose times go on from VOB 1's end, as a recording's do. Program 1 is VOB
// 1, program 2 VOB 2; playlist 1 crosses them where they meet, playlist 2
// leaves VOB 1 early. Where a play's cell joins the one before it, it is
// asked for as a continuation with the gap between the two clocks, and
// every engine event still names the play whose clip it concerns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vr_writer.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::Play;
namespace sd = standin::decode;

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

// The plays of a play that crosses from one cell into the next: the first
// as searched, the second from its searched sectors to its end, asked for
// from `start` with the gap `gap` between the clocks.
void ExpectTwoPlays(const std::vector<Play>& plays, const vrmnav::Range& first, const vrmnav::Range& second,
                    u64 start, u64 gap) {
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].range(), first);
    EXPECT_EQ(plays[0].seamlessGap, 0u);
    EXPECT_EQ(plays[1].startSector, second.first);
    EXPECT_EQ(plays[1].sectorExtent, second.last);
    EXPECT_EQ(plays[1].endTime, second.end);
    EXPECT_EQ(plays[1].startTime, start);
    EXPECT_EQ(plays[1].seamlessGap, gap);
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
    // (their STIs as its description gives them), VOB 2 marked seamless and
    // its times moved to follow VOB 1's (its maps count from its start).
    dvdvr::Ifo Records() const {
        dvdvr::Ifo ifo;
        ifo.characterSet = 0x11;
        dvdvr::MovieSti a{}, b{};
        const u8 first[] = {0x40, 0, 1, 0, 0x00, 0x01, 0x00};
        const u8 second[] = {0x4C, 0, 2, 1, 0x40, 0x09, 0x00, 0x00, 0x01, 0x00};
        std::copy(std::begin(first), std::end(first), a.begin());
        std::copy(std::begin(second), std::end(second), b.begin());
        ifo.movieStis = {a, b};
        const u64 shift = layout_.vobs.at(0).endPtm - layout_.vobs.at(1).startPtm;
        for (u32 n = 1; n <= 2; ++n) {
            const dvdvr_layout::Vob& vob = layout_.vobs.at(n - 1);
            dvdvr::MovieVob v;
            v.sti = static_cast<u8>(n);
            v.start = static_cast<u32>(vob.startPtm + (n == 2 ? shift : 0));
            v.end = static_cast<u32>(vob.endPtm + (n == 2 ? shift : 0));
            v.address = vob.first;
            v.timeOffset = 600;  // ten seconds of 525/60 fields
            for (const dvdvr_layout::Vobu& u : layout_.vobusOf(n))
                v.vobus.push_back(
                    {static_cast<u8>(u.firstRef), static_cast<u8>(u.fields), static_cast<u16>(u.sectors)});
            for (const dvdvr_layout::TimeEntry& t : layout_.timeEntries)
                if (t.vob == n)
                    v.timeEntries.push_back(
                        {static_cast<u16>(t.vobu), static_cast<u8>(t.difference), t.address});
            if (n == 2) {
                v.type = 0x0080;
                v.extra[0] = firstScr_;
                v.extra[1] = lastScr_;
            }
            ifo.movieVobs.push_back(v);
        }
        const auto cell = [&](u16 vob, u32 from = 0, u32 to = 0) {
            dvdvr::Cell c;
            c.vob = vob;
            c.start = from ? from : ifo.movieVobs.at(vob - 1).start;
            c.end = to ? to : ifo.movieVobs.at(vob - 1).end;
            return c;
        };
        ifo.programs.resize(2);
        ifo.programs[0].cells = {cell(1)};
        ifo.programs[1].cells = {cell(2)};
        const u32 twoSeconds = ifo.movieVobs[0].start + 2 * 90000;
        ifo.udPgcs.resize(2);
        ifo.udPgcs[0].cells = {cell(1, twoSeconds), cell(2)};
        ifo.udPgcs[1].cells = {cell(1, twoSeconds, twoSeconds + 4 * 90000), cell(2)};
        ifo.playlists.resize(2);
        ifo.playlists[0].udPgc = 1;
        ifo.playlists[1].udPgc = 2;
        return ifo;
    }

    // A play (`message`, of playlist `playlist` or else of all programs)
    // that crosses from VOB 1 into VOB 2; `joins`: the second is a
    // continuation, whose events are then followed. (A fresh start of VOB 2
    // is only read: the disc's times for it are moved, its pictures' are
    // not, so its clip window holds none of them.)
    void PlayAcrossTheJoin(u32 message, u8 playlist, bool joins) {
        const vrmnav::Range first = SearchCell(playlist ? 1 : 0, playlist ? playlist : 1, 1);
        const vrmnav::Range second = SearchCell(playlist ? 1 : 0, playlist ? playlist : 2, playlist ? 2 : 1);
        Send(message, playlist);
        ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000)) << ::testing::PrintToString(NavigatorEvents());
        const std::vector<Play> plays = Plays();
        // Joined: from VOB 2's first SCR, queued behind VOB 1 with the gap
        // between the clocks of the two.
        ASSERT_EQ(plays.size(), 2u);
        ExpectTwoPlays(plays, first, second, joins ? firstScr_ : second.start, joins ? firstScr_ - lastScr_ : 0u);
        EXPECT_NE(plays[0].context, plays[1].context);
        if (joins) ExpectEventsNameTheirPlays(plays);
    }

    // One decode done and one presentation start per play, each naming it;
    // the vsync records go from the first play to the second once, each
    // timed inside the play it names (the times of VOB 2's pictures are its
    // own, the disc's times for it are moved).
    void ExpectEventsNameTheirPlays(const std::vector<Play>& plays) {
        const std::vector<uintptr_t> contexts{plays[0].context, plays[1].context};
        std::vector<uintptr_t> decoded, started;
        for (const EngineEvent& e : EngineEvents()) {
            if (e.input != 0) continue;
            if (e.event == PE_EVENT_DECODE_DONE) decoded.push_back(reinterpret_cast<uintptr_t>(e.context));
            if (e.event == PE_EVENT_PRES_START) started.push_back(reinterpret_cast<uintptr_t>(e.context));
        }
        EXPECT_EQ(decoded, contexts);
        EXPECT_EQ(started, contexts);
        const dvdvr_layout::Vob& vob2 = layout_.vobs.at(1);
        const u64 window[2][2] = {{plays[0].startTime, plays[0].endTime}, {vob2.startPtm, vob2.endPtm}};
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
            EXPECT_TRUE(t + 3003 >= window[play][0] && t <= window[play][1] + 3003)
                << "record " << timed << " at " << t << " names play " << play + 1;
            ++timed;
        }
        EXPECT_EQ(switches, 1u);
        EXPECT_GT(timed, 300u);
    }

    u32 firstScr_ = 0, lastScr_ = 0;
};

TEST_F(SeamlessJoin, AllProgramsContinueFromVob1IntoVob2) { PlayAcrossTheJoin(VRM_MSG_PG_SET_PLAY, 0, true); }

TEST_F(SeamlessJoin, APlaylistContinuesWhereItsCellsMeet) { PlayAcrossTheJoin(VRM_MSG_PL_PLAY, 1, true); }

TEST_F(SeamlessJoin, APlaylistWhoseCellsDoNotMeetStartsItsSecondCellAfresh) {
    PlayAcrossTheJoin(VRM_MSG_PL_PLAY, 2, false);
}

// pal_seamless: one recording that the fixture writer cut in two VOBs at a
// VOBU, the second joined seamlessly (its block times in the listing).
// Program 1 plays them as two cells; playlist 1 from VOB 1's second second
// on, then VOB 2. Across the join the second play is asked for as a
// continuation from the joined VOB's first SCR with the gap between the
// clocks, the main input is not flushed, every picture is shown one frame
// after the one before it, and the events name the play they concern.
class FixtureJoin : public vrmnav::VrmNavRig {
protected:
    FixtureJoin() { disc_ = "pal_seamless"; }

    void PlaysAcrossTheJoin(u32 message, u8 number, u32 kind) {
        ASSERT_EQ(layout_.joins.size(), 1u);
        const dvdvr_layout::Join& join = layout_.joins[0];
        ASSERT_EQ(join.vob, 2u);
        const vrmnav::Range first = SearchCell(kind, number, 1);
        const vrmnav::Range second = SearchCell(kind, number, 2);
        Send(message, number);
        ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 60000)) << ::testing::PrintToString(NavigatorEvents());
        const std::vector<Play> plays = Plays();
        ASSERT_EQ(plays.size(), 2u);
        ExpectTwoPlays(plays, first, second, join.firstScr, join.firstScr - join.lastScr);

        // From the second play on, nothing flushes the main input.
        const std::vector<navcalls::Call> calls = navcalls::Calls();
        size_t from = 0, seen = 0;
        for (size_t i = 0; i < calls.size() && seen < 2; ++i)
            if (calls[i].name == "DRPlay" && ++seen == 2) from = i;
        ASSERT_GT(from, 0u);
        for (size_t i = from; i < calls.size(); ++i)
            EXPECT_FALSE(calls[i].name == "PEiStreamCtrlFlush" && calls[i].args.at(0) == 0) << "call " << i;

        // Each picture of both plays shown one frame after the one before it.
        const u32 frame45 = 45000 / 25;
        const std::vector<u32> shown = sd::Decoder(1).video_feed.presented;
        ASSERT_GT(shown.size(), 2u);
        for (size_t i = 1; i < shown.size(); ++i) ASSERT_EQ(shown[i] - shown[i - 1], frame45) << "picture " << i;
        const u64 expected = (plays[0].endTime - plays[0].startTime + second.end - second.start) / 3600;
        EXPECT_EQ(shown.size(), expected);

        std::vector<uintptr_t> decoded, started;
        for (const EngineEvent& e : EngineEvents()) {
            if (e.input != 0) continue;
            if (e.event == PE_EVENT_DECODE_DONE) decoded.push_back(reinterpret_cast<uintptr_t>(e.context));
            if (e.event == PE_EVENT_PRES_START) started.push_back(reinterpret_cast<uintptr_t>(e.context));
        }
        EXPECT_EQ(decoded, (std::vector<uintptr_t>{plays[0].context, plays[1].context}));
        EXPECT_EQ(started, (std::vector<uintptr_t>{plays[0].context, plays[1].context}));
    }
};

TEST_F(FixtureJoin, ProgramOnePlaysAcrossTheJoinWithoutAFlushOrAGap) { PlaysAcrossTheJoin(VRM_MSG_PG_PLAY, 1, 0); }

TEST_F(FixtureJoin, PlaylistOnePlaysAcrossTheJoinWithoutAFlushOrAGap) { PlaysAcrossTheJoin(VRM_MSG_PL_PLAY, 1, 1); }

}  // namespace
