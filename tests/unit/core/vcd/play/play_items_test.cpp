// Tracks, entry points and segment play items as reader ranges: what the
// disc data says, cut where the disc ends with audio tracks or a playing
// time says so, and refused where the disc does not hold the item.
#include "play_rig.h"

namespace vcd_play_test {
namespace {

// Builds the line the recorder writes for a reader request. The end is the last sector played, not
// the one after it; kind is 5 for MPEG tracks, entries and segments here and 1 for audio tracks.
std::string Play(u32 start, u32 end, u32 kind = 5) {
    return "DRPlay 1 0 " + std::to_string(start) + " " + std::to_string(end) + " " + std::to_string(kind) +
           " 1";
}

// A track ends 151 frames before the next one starts.
struct TrackCase {
    u16 track;
    // In fifteenths of a second: 30 is 2 s and 15 is 1 s. 0 plays to the end of the track.
    u16 playingTime;
    std::string play;
};

TEST_F(PlayTest, ATrackPlaysFromItsStartToItsEndOrForItsPlayingTime) {
    // Track 3 loses a further 375 frames, 5 s at 75 frames a second, because track 4 is audio.
    // With a playing time the end comes from the start alone: 2 s from Sector(10) ends one frame
    // before Sector(12).
    const TrackCase cases[] = {
        {2, 0, Play(Sector(10), Sector(20) - 151)},
        {2, 30, Play(Sector(10), Sector(12) - 1)},         // 2 s
        {3, 0, Play(Sector(20), Sector(30) - 151 - 375)},  // the last MPEG track before audio
        {3, 15, Play(Sector(20), Sector(21) - 1)},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.track) + " " + std::to_string(c.playingTime));
        navcd::Clear();
        // Starting from paused makes the change to KIND_NORMAL visible and brings the playing
        // event; the audio test starts from KIND_NORMAL and gets none.
        vcd::g_play_kind = vcd::KIND_PAUSED;
        EXPECT_EQ(vcd::pbc_track_play(c.track, c.playingTime), 0);
        EXPECT_EQ(ReaderPlays(), Lines{c.play});
        EXPECT_EQ(navcd::Starting("AddVideo"), Lines{VideoLine(0xE0)});
        EXPECT_EQ(Events(), Lines{"event 2 0 0"});
        EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
        EXPECT_EQ(vcd::cdda_track.load(), 0);
    }
}

TEST_F(PlayTest, AnAudioTrackPlaysAsAudioCdWithTheSplashScreen) {
    vcd::g_play_kind = vcd::KIND_NORMAL;
    EXPECT_EQ(vcd::pbc_track_play(4, 0), 0);
    const Lines calls = Calls();
    ASSERT_FALSE(calls.empty());
    // The splash comes before any other call, ahead of the reader request.
    EXPECT_EQ(calls.front(), "splash 3");
    EXPECT_EQ(ReaderPlays(), Lines{Play(Sector(30), Sector(40) - 151, 1)});
    EXPECT_EQ(navcd::Starting("AddVideo"), Lines{});
    EXPECT_EQ(Events(), Lines{});  // it was playing already
    EXPECT_EQ(vcd::cdda_track.load(), 1);

    // The disc's last track is not cut: it is not the one before the audio tracks.
    navcd::Clear();
    EXPECT_EQ(vcd::pbc_track_play(5, 0), 0);
    EXPECT_EQ(ReaderPlays(), Lines{Play(Sector(40), Sector(50) - 151, 1)});
}

TEST_F(PlayTest, ATrackNotOnTheDiscPlaysNothing) {
    // 0x102 has 2, a track on this disc, as its low byte, so a number cut to eight bits would
    // wrongly play track 2.
    for (u16 track : {0, 6, 99, 100, 0x102}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(vcd::pbc_track_play(track, 0), 0xFFFF);
    }
    // Checked once after the loop: none of the numbers may have reached the reader or changed the
    // mode.
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_NOT_STARTED);
}

TEST_F(PlayTest, AnEntryPointPlaysFromItsTimeToItsTracksEnd) {
    // Entries count from 1. The track comes from the entry's record, and without a playing time
    // the range ends where track 2 itself ends, 151 frames before Sector(20).
    EXPECT_EQ(vcd::pbc_entry_play(1, 0), 0);
    EXPECT_EQ(ReaderPlays(), Lines{Play(Sector(12), Sector(20) - 151)});
    EXPECT_EQ(vcd::g_track.load(), 2);
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);

    navcd::Clear();
    EXPECT_EQ(vcd::pbc_entry_play(2, 30), 0);
    // A playing time of 30 is 2 s here too, counted from the entry and not from the start of its
    // track.
    EXPECT_EQ(ReaderPlays(), Lines{Play(Sector(21), Sector(23) - 1)});
    EXPECT_EQ(vcd::g_track.load(), 3);
}

struct BadEntryCase {
    u16 count;
    u16 entry;
    u8 record[4];
    const char* log;
};

TEST_F(PlayTest, AnEntryTheDiscDoesNotHoldIsRefused) {
    // Entry 510 is refused although the count says 600, so the count from the disc is not the only
    // limit. The BCD cases put a digit above 9 into each of the four bytes in turn, in the low
    // half for track and second and in the high half for minute and frame.
    const BadEntryCase cases[] = {
        {2, 0, {0x02, 0x00, 0x12, 0x00}, "entry 0 is beyond the ENTRIES count 2"},
        {2, 3, {0x02, 0x00, 0x12, 0x00}, "entry 3 is beyond the ENTRIES count 2"},
        {600, 510, {0x02, 0x00, 0x12, 0x00}, "entry 510 is beyond the ENTRIES count 600"},
        {2, 1, {0x0A, 0x00, 0x12, 0x00}, "entry 1 is not BCD"},
        {2, 1, {0x02, 0x00, 0x1A, 0x00}, "entry 1 is not BCD"},
        {2, 1, {0x02, 0xA0, 0x12, 0x00}, "entry 1 is not BCD"},
        {2, 1, {0x02, 0x00, 0x12, 0xF0}, "entry 1 is not BCD"},
    };
    for (const BadEntryCase& c : cases) {
        SCOPED_TRACE(c.log);
        LogCapture log;
        PutU16(vcd::g_entry_vcd + vcd::ENTRIES_COUNT, c.count);
        // Only the first record is replaced, which is why the BCD cases all ask for entry 1.
        std::memcpy(vcd::g_entry_vcd + vcd::ENTRIES_FIRST, c.record, sizeof c.record);
        EXPECT_EQ(vcd::pbc_entry_play(c.entry, 0), 0xFFFF);
        EXPECT_TRUE(log.contains(c.log));
    }
    EXPECT_EQ(Calls(), Lines{});
    // g_track still holds kNoTrack, so an entry must pass its checks before its track is stored.
    EXPECT_EQ(vcd::g_track.load(), vcd::kNoTrack);
}

struct SegmentCase {
    u16 maxSegment;
    u16 segment;
    u32 first;  // frames after the first segment's start
    u32 frames;
};

TEST_F(PlayTest, ASegmentTakesInTheContinuationsThatFollowIt) {
    // A segment is 150 frames, and segment n starts (n - 1) * 150 frames after the first, so 4
    // starts at 450. Segment 1 with continuations 2 and 3 takes 3 * 150 = 450 frames; with a
    // maximum of 2 the walk stops after 300.
    const SegmentCase cases[] = {
        {5, 1, 0, 450},    // two continuations
        {5, 2, 150, 300},  // a continuation played on its own goes on to the next
        {5, 4, 450, 300}, {5, 5, 600, 150},
        {4, 4, 450, 150},  // the continuation beyond the maximum segment is not on the disc
        {2, 1, 0, 300},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxSegment) + " " + std::to_string(c.segment));
        PutU16(vcd::g_info_vcd + vcd::INFO_MAX_SEGMENT, c.maxSegment);
        u32 first = 0;
        u32 last = 0;
        ASSERT_TRUE(vcd::segment_range(c.segment, &first, &last));
        EXPECT_EQ(first, kFirstSegmentFrames + c.first);
        EXPECT_EQ(last - first + 1, c.frames);
    }
}

TEST_F(PlayTest, TheSegmentWalkEndsAtTheLastContentByte) {
    // A maximum beyond the content bytes INFO holds counts as 1980; every byte
    // after the last one would say "continuation".
    PutU16(vcd::g_info_vcd + vcd::INFO_MAX_SEGMENT, 0xFFFF);
    // Filling up to the end of the image makes an overrun visible: a walk past the last content
    // byte would find more continuations and return too many frames.
    std::memset(vcd::g_info_vcd + vcd::INFO_SEGMENT_CONTENT, 0x21,
                vcd::kImageBytes - vcd::INFO_SEGMENT_CONTENT);
    u32 first = 0;
    u32 last = 0;
    ASSERT_TRUE(vcd::segment_range(1979, &first, &last));
    EXPECT_EQ(first, kFirstSegmentFrames + 1978 * 150);
    // Segment 1979 takes in 1980 and stops there, 2 * 150 = 300 frames. Segment 1980 has nothing
    // left to take in.
    EXPECT_EQ(last - first + 1, 300u);
    ASSERT_TRUE(vcd::segment_range(1980, &first, &last));
    EXPECT_EQ(last - first + 1, 150u);
    EXPECT_FALSE(vcd::segment_range(1981, &first, &last));
}

TEST_F(PlayTest, ASegmentTheDiscDoesNotHoldIsRefused) {
    LogCapture log;
    for (u16 segment : {0, 6, 1981}) {
        SCOPED_TRACE(segment);
        EXPECT_EQ(vcd::pbc_seg_play(segment), 0xFFFF);
        EXPECT_TRUE(log.contains("segment " + std::to_string(segment) + " is not on the disc"));
    }
    // This is the seconds byte of the first segment's address. It is spoiled only after the loop,
    // so the refusals above come from the segment number alone.
    vcd::g_info_vcd[vcd::INFO_FIRST_SEGMENT + 1] = 0x4A;
    EXPECT_EQ(vcd::pbc_seg_play(1), 0xFFFF);
    EXPECT_TRUE(log.contains("the first segment address 00:4A:00 is not BCD"));
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(vcd::g_track.load(), vcd::kNoTrack);
}

TEST_F(PlayTest, ASegmentPlaysWithItsContinuationsAsItsContentSays) {
    EXPECT_EQ(vcd::pbc_seg_play(1), 0);
    // segment_range counts frames from 00:00:00 while the reader counts sectors from 00:02:00, so
    // 150 is taken off. The 450 frames end at start + 449.
    EXPECT_EQ(ReaderPlays(), Lines{Play(kFirstSegmentFrames - 150, kFirstSegmentFrames - 150 + 449)});
    EXPECT_EQ(navcd::Starting("AddVideo"), Lines{VideoLine(0xE2)});
    // Both flags come from the segment's content byte, as does the choice of video stream 0xE2
    // where a track uses 0xE0.
    EXPECT_EQ(vcd::fIsStillPic.load(), 1u);
    EXPECT_EQ(vcd::fTrackNoAudio.load(), 1u);
    EXPECT_EQ(vcd::g_track.load(), 1);
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
}

TEST_F(PlayTest, ARefusedPlayEndsPlaybackAndIsNotReportedAsPlaying) {
    navcd::Answer("DRPlay", -2);
    vcd::g_play_kind = vcd::KIND_PAUSED;
    // The call returns 0 even when the reader refuses, so a caller cannot tell from the result.
    // The refusal shows as event 3 in place of the playing event 2, and in the mode and play kind,
    // which must not say playing.
    EXPECT_EQ(vcd::pbc_track_play(2, 0), 0);
    EXPECT_EQ(Events(), Lines{"event 3 2 0"});
    EXPECT_NE(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_NE(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
}

}  // namespace
}  // namespace vcd_play_test
