// Recordings whose program changes inside one clip, played through the real
// reader, consumer and stand-in decoder: 00003.rpls (01004, the change with
// a new STC sequence) restarts once at the change and reaches its end with
// the media time running on; 00007.rpls (01008, the change inside one STC
// sequence) plays through without a restart.
#include "bdav_nav_rig.h"
#include "recorders/log_capture.h"

namespace {

class BdavProgramChange : public bdavnav::BdavNavRig {
protected:
    static std::string Plays() {
        std::string s;
        for (const auto& p : bdavplays::OnStream(0))
            s += p.clip + " connection " + std::to_string(p.connection) + " " + std::to_string(p.in) + ".." +
                 std::to_string(p.out) + " stc " + std::to_string(p.stcId) + "\n";
        return s;
    }
    LogCapture log_;
};

TEST_F(BdavProgramChange, NewSTCSequenceRestartsOnceAtTheChangeOfProgram) {
    ASSERT_EQ(StartPlaylist(0, "00003.rpls"), 0);
    const std::vector<unsigned int> times = MediaTimesToEnd(20000);
    ASSERT_EQ(listener_.completed.load(), 1) << Plays();
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u) << "the start and one restart\n" << Plays();
    EXPECT_EQ(plays[0].clip, "01004");
    EXPECT_EQ(plays[0].connection, 0u);
    EXPECT_EQ(plays[0].stcId, 0u);
    EXPECT_EQ(plays[1].clip, "01004");
    EXPECT_EQ(plays[1].connection, 0u) << "a restart is a fresh start";
    EXPECT_EQ(plays[1].stcId, 1u) << "the restart names the STC sequence of its point";
    EXPECT_GT(plays[1].in, plays[0].in) << "the restart begins at the change";
    EXPECT_EQ(plays[1].out, plays[0].out);
    EXPECT_FALSE(log_.contains("larger than spnLast")) << "an inverted window reached the reader";

    ASSERT_FALSE(times.empty());
    for (size_t k = 1; k < times.size(); ++k)
        EXPECT_GE(times[k], times[k - 1]) << "the media time ran back at sample " << k;
    EXPECT_GE(times.back(), plays[1].in - plays[0].in) << "the media time never reached the second program";
    // The restart selected the second program's video.
    const bdav_layout::Layout listing = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
    EXPECT_EQ(standin::decode::Decoder(1).video.pid, listing.One("stream", {"0", "01004", "1", "0"}).U("pid"));
}

// The second program's sectors cannot be read: the restart there presents
// nothing, and the clip ends rather than restarting again and again.
TEST_F(BdavProgramChange, ARestartThatPresentsNothingEndsThePlaylist) {
    constexpr u32 kSector = 2048;
    const bdav_layout::Layout listing = bdav_layout::Listing(METANAV_FIXTURES_DIR, "rec");
    const u64 change = listing.One("stc", {"0", "01004", "0", "1"}).U("spn") * bdav_layout::kSourcePacket;
    const u64 end = listing.One("clip", {"0", "01004"}).U("packets") * bdav_layout::kSourcePacket;
    ASSERT_EQ(change % kSector, 0u) << "the second STC sequence begins inside a sector";
    ASSERT_NO_FATAL_FAILURE(FailSectorsOf("/mnt/cdrom/BDAV/STREAM/01004.m2ts", static_cast<u32>(change / kSector),
                                          static_cast<u32>((end - change + kSector - 1) / kSector)));
    ASSERT_EQ(StartPlaylist(0, "00003.rpls"), 0);
    ASSERT_TRUE(WaitForEnd(1, 20000)) << "playback hung on the restart\n" << Plays();
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u) << "the start and one restart\n" << Plays();
    EXPECT_EQ(plays[1].stcId, 1u);
    EXPECT_TRUE(log_.contains("Loader file read error"));
}

TEST_F(BdavProgramChange, ChangeInsideOneSTCSequencePlaysThroughWithoutARestart) {
    ASSERT_EQ(StartPlaylist(0, "00007.rpls"), 0);
    ASSERT_TRUE(WaitForEnd(1, 20000)) << "the listener never heard the end of playback\n" << Plays();
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 1u) << Plays();
    EXPECT_EQ(plays[0].clip, "01008");
    EXPECT_EQ(plays[0].stcId, 0u);
    EXPECT_FALSE(log_.contains("Detect Program Sequence change")) << "the video stays on its PID";
    EXPECT_FALSE(log_.contains("does not move playback on"));
}

}  // namespace
