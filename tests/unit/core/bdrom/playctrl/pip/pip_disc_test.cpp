// Picture-in-picture on the disc the fixture writer made for it (pip/):
// the secondary streams of its STN tables and its PiP metadata as the
// playlist database reads them, the windows placed from that metadata over
// the clips' real attributes, and the availability events along item 0.
#include "pip_fixture.h"

using namespace pipfix;
using pipdoubles::Rect;

namespace {

// Times in these tests count 45000 ticks to the second, so kIn + 45000 is one second into the item
// and kIn + 135000 three seconds.
constexpr u32 kIn = 63240;  // clip 00051's first picture, 45 kHz

class PipDisc : public PipTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it creates the playlist and clip databases that the
        // two loads below fill.
        PipTest::SetUp();
        LoadPipDisc();
        LoadPipClips();
        SetPsr(7, 0);
    }
};

TEST_F(PipDisc, TheWriterPutsTheSecondaryStreamsAndTheMetadataWhereTheReaderFindsThem) {
    // Both items are held to the same expectations, so the secondary streams stay selectable when
    // playback passes from item 0 to item 1.
    for (u16 n : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "item " << n);
        tagPLAYITEM_db* item = nullptr;
        ASSERT_EQ(MPLSGetPlayItem(n, &item), 0);
        const tagSTN_TABLE_db& stn = item->STN_table;
        ASSERT_EQ(stn.number_of_secondary_audio_stream_entries, 1);
        ASSERT_EQ(stn.number_of_secondary_video_stream_entries, 2);
        EXPECT_EQ(stn.secondary_audio[0].stream_entry.stream_type, 2);
        EXPECT_EQ(stn.secondary_audio[0].stream_entry.stream_PID, 0x1A00);
        EXPECT_EQ(stn.secondary_audio[0].stream_attributes.stream_coding_type, 0x81);
        ASSERT_EQ(stn.secondary_audio[0].number_of_primary_audio_ref_entries, 1);
        EXPECT_EQ(stn.secondary_audio[0].primary_audio_stream_id_ref[0], 0);
        // Index 0 here is stream 1 in PSR 14, because the register counts secondary videos from
        // one while the table and the metadata headers count from zero.
        const tagSEC_VIDEO_ENTRY_db& sync = stn.secondary_video[0];
        EXPECT_EQ(sync.stream_entry.ref_to_SubPath_id, 0);
        EXPECT_EQ(sync.stream_entry.stream_PID, 0x1B00);
        EXPECT_EQ(sync.stream_attributes.attr.video.video_format, 3);
        ASSERT_EQ(sync.number_of_secondary_audio_ref_entries, 1);
        EXPECT_EQ(sync.secondary_audio_stream_id_ref[0], 0);
        EXPECT_EQ(sync.number_of_PiP_PG_textST_ref_entries, 0);
        EXPECT_EQ(stn.secondary_video[1].stream_entry.ref_to_SubPath_id, 1);
        EXPECT_EQ(stn.secondary_video[1].stream_attributes.attr.video.video_format, 6);
        // The second video names no secondary audio. The one secondary audio entry is referred to
        // by the first video only.
        EXPECT_EQ(stn.secondary_video[1].number_of_secondary_audio_ref_entries, 0);
    }
    tagSUBPATH_db* path = nullptr;
    ASSERT_EQ(MPLSGetSubPath(0, &path), 0);
    EXPECT_EQ(path->SubPath_type, 5);
    ASSERT_EQ(MPLSGetSubPath(1, &path), 0);
    EXPECT_EQ(path->SubPath_type, 6);

    tagPIP_METADATA_db* pip = nullptr;
    ASSERT_EQ(MPLSGetPipMetadata(&pip), 0);
    ASSERT_EQ(pip->number_of_metadata_block_entries, 2);
    EXPECT_EQ(pip->header[0].ref_to_PlayItem_id, 0);
    EXPECT_EQ(pip->header[0].ref_to_secondary_video_stream_id, 0);
    // Type 1 stamps its entries with the playlist's time and type 2 with the PiP's own. That is
    // why the same one-second step reads kIn + 45000 in block 0 and plain 45000 in block 1.
    EXPECT_EQ(pip->header[0].pip_timeline_type, 1);
    EXPECT_EQ(pip->header[0].is_luma_key, 1u);
    EXPECT_EQ(pip->header[0].upper_limit_luma_key, 16);
    ASSERT_EQ(pip->block[0].number_of_pip_metadata_entries, 2);
    EXPECT_EQ(pip->block[0].entry[1].pip_metadata_time_stamp, kIn + 45000);
    EXPECT_EQ(pip->block[0].entry[1].pip_horizontal_position, 1440);
    EXPECT_EQ(pip->block[0].entry[1].pip_vertical_position, 810);
    EXPECT_EQ(pip->block[0].entry[1].pip_scale, 3);
    EXPECT_EQ(pip->header[1].ref_to_secondary_video_stream_id, 1);
    EXPECT_EQ(pip->header[1].pip_timeline_type, 2);
    EXPECT_EQ(pip->header[1].is_luma_key, 0u);
    ASSERT_EQ(pip->block[1].number_of_pip_metadata_entries, 2);
    EXPECT_EQ(pip->block[1].entry[1].pip_metadata_time_stamp, 45000u);
    EXPECT_EQ(pip->block[1].entry[1].pip_horizontal_position, 960);
}

TEST_F(PipDisc, WindowsFromTheMetadataOverTheClipsAttributes) {
    struct Case {
        const char* what;
        u32 stream;
        u16 item;
        u32 time, asyncTime;
        Rect expected;
        u32 lumaKey;
    };
    // Each time falls on one side of the second entry's stamp. For stream 1, kIn + 22500 lies
    // before kIn + 45000 and takes entry 0, while kIn + 67500 takes entry 1 at (1440, 810) with
    // scale code 3, a quarter: 640 x 480 becomes 160 x 120.
    for (const Case& c : {
             // The 4:3 480p clip over the 16:9 feature: 640 x 480 unscaled.
             Case{"synchronous, half", 1, 0, kIn + 22500, 0, {64, 48, 320, 240}, 1},
             Case{"synchronous, quarter", 1, 0, kIn + 67500, 0, {1440, 810, 160, 120}, 1},
             Case{"synchronous, the block of item 0 on item 1", 1, 1, kIn, 0, {64, 48, 320, 240}, 1},
             Case{"asynchronous, full size", 2, 0, kIn + 67500, 22500, {0, 0, 1920, 1080}, 0},
             Case{"asynchronous, half", 2, 0, kIn, 67500, {960, 0, 960, 540}, 0},
         }) {
        SCOPED_TRACE(c.what);
        pipdoubles::Reset();
        // Stream 2 is placed by this time and not by the one passed in: in the last case the item
        // is still at kIn, yet 67500 is past the stamp 45000 and picks the half-size entry at x
        // 960.
        h_->asyncPipTime = c.asyncTime;
        SetPsr(kPsr14, Psr14(c.stream));
        pbcplctrlConfigPiPWindow(&*h_, c.item, 0, c.time, 1);
        ASSERT_EQ(record().scalings.size(), 1u);
        EXPECT_EQ(record().scalings[0].destination, c.expected);
        ASSERT_EQ(record().lumaKeys.size(), 1u);
        // The first member is the enable word, which follows is_luma_key of the block that
        // applied: 1 for stream 1 and 0 for stream 2.
        EXPECT_EQ(record().lumaKeys[0].first, c.lumaKey);
    }
}

TEST_F(PipDisc, AvailabilityAlongTheFirstItem) {
    SetPsr(kPsr14, Psr14(1, 1));
    pbcplctrlNotifySecondaryAudioVideo(&*h_, 0, kIn + 45000);
    // The comparison covers the whole list, so the order of the two events counts and a third one
    // would fail.
    EXPECT_EQ(record().statusEvents, (std::vector<u32>{70, 72}));
    // Past the synchronous clip: the asynchronous video remains, the
    // secondary audio (on the synchronous sub path only) goes.
    pipdoubles::Reset();
    pbcplctrlNotifySecondaryAudioVideo(&*h_, 0, kIn + 135000);
    EXPECT_EQ(record().statusEvents, (std::vector<u32>{73}));
}

TEST_F(PipDisc, TheAsynchronousPipShowsWhileTheSecondaryAudioEndsWithItsClip) {
    SetPsr(kPsr14, Psr14(2, 1));
    // PbcPLCtrlUpdatePIP is given no time, so the test sets the playback position through PSR 8
    // before each update.
    SetPsr(8, kIn + 45000);
    ASSERT_EQ(PbcPLCtrlUpdatePIP(&*h_, 1), 0);
    ASSERT_FALSE(record().planeVisible.empty());
    EXPECT_EQ(record().planeVisible.back(), (std::pair<u32, u32>{0, 1}));
    ASSERT_EQ(record().mute.size(), 1u);
    EXPECT_EQ(record().mute[0], (std::pair<u32, u32>{1, 0}));

    // Only the record is emptied. The script and the handle keep their state, so the second update
    // continues from the first, as it would during playback.
    pipdoubles::record() = {};
    SetPsr(8, kIn + 135000);
    ASSERT_EQ(PbcPLCtrlUpdatePIP(&*h_, 1), 0);
    ASSERT_FALSE(record().planeVisible.empty());
    EXPECT_EQ(record().planeVisible.back(), (std::pair<u32, u32>{0, 1}));
    ASSERT_EQ(record().mute.size(), 1u);
    // The window is still visible three seconds in, but mixer stream 1 is now muted, where the
    // first update had unmuted it.
    EXPECT_EQ(record().mute[0], (std::pair<u32, u32>{1, 1}));
}

}  // namespace
