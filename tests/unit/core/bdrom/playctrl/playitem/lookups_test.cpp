// The reader stream of each kind of stream, the same-clip test, and whether
// picture-in-picture subtitles are the ones to present.
#include <gtest/gtest.h>

#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "playitem_fixture.h"

namespace {

using pifix::PlaylistTest;

// The tables below count items from 0 to 2, the three items loaded here, but count streams from 1.
class Lookups : public PlaylistTest {
protected:
    void SetUp() override {
        PlaylistTest::SetUp();
        // This comes after the base set-up, which creates the playlist database that the bytes are
        // loaded into.
        Load(pifix::ThreeItems());
    }
};

TEST_F(Lookups, TheReaderStreamOfEachKind) {
    struct Case {
        u32 kind;
        u16 item;
        u32 stream;
        u32 expected;
    };
    // The answer depends on where the stream's entry is read, not on the kind alone. Item 2's
    // audio 2 lies on a sub path and gives the sub-path stream, while audio 5 is past its four
    // entries and gives none. Video answers main even for stream 7, although item 0 lists one
    // primary video.
    const Case cases[] = {
        {PBC_KIND_VIDEO, 0, 7, PBC_DR_STREAM_MAIN},
        {PBC_KIND_AUDIO, 0, 1, PBC_DR_STREAM_MAIN},
        {PBC_KIND_AUDIO, 2, 2, PBC_DR_STREAM_SUBPATH},
        {PBC_KIND_AUDIO, 2, 0, PBC_DR_STREAM_NONE},
        {PBC_KIND_AUDIO, 2, 5, PBC_DR_STREAM_NONE},
        {PBC_KIND_PG_TEXTST, 0, 1, PBC_DR_STREAM_MAIN},
        {PBC_KIND_PG_TEXTST, 0, 2, PBC_DR_STREAM_TEXTST},
        {PBC_KIND_PG_TEXTST, 0, 3, PBC_DR_STREAM_MAIN},  // the PiP PG entry follows the PG entries
        {PBC_KIND_PG_TEXTST, 0, 4, PBC_DR_STREAM_NONE},
        {PBC_KIND_PG_SECOND, 0, 2, PBC_DR_STREAM_TEXTST},
        {PBC_KIND_IG, 0, 1, PBC_DR_STREAM_IG},
        {PBC_KIND_IG_SECOND, 2, 1, PBC_DR_STREAM_IG},
        {PBC_KIND_IG, 0, 2, PBC_DR_STREAM_NONE},
        {PBC_KIND_SECONDARY_VIDEO, 0, 1, PBC_DR_STREAM_SUBPATH},
        {PBC_KIND_SECONDARY_VIDEO, 0, 2, PBC_DR_STREAM_NONE},  // in the play item's clip
        {PBC_KIND_SECONDARY_VIDEO, 1, 1, PBC_DR_STREAM_MAIN},  // muxed into the play item's clip
        {PBC_KIND_SECONDARY_AUDIO, 1, 1, PBC_DR_STREAM_SUBPATH},
        {PBC_KIND_SECONDARY_AUDIO, 1, 2, PBC_DR_STREAM_MAIN},
        {PBC_KIND_SECONDARY_AUDIO, 0, 1, PBC_DR_STREAM_NONE},
        {PBC_KIND_DEPENDENT_VIEW, 0, 1, PBC_DR_STREAM_NONE},
        {9, 0, 1, PBC_DR_STREAM_NONE},
        {PBC_KIND_VIDEO, 3, 1, PBC_DR_STREAM_NONE},  // no such item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " item " << c.item << " stream " << c.stream);
        EXPECT_EQ(PbcPLCtrlGetDRStreamType(&*handle_, c.kind, c.item, c.stream), c.expected);
    }
    // The last row asks for item 3 of a playlist that ends at 2. The loop doesn't clear the log,
    // so the message can still be checked here.
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetDRStreamType: MPLSGetPlayItem() failed!"));
}

TEST_F(Lookups, AGraphicsPresentationThatFailsLeavesNoStream) {
    pidoubles::script().graphics = -1;
    EXPECT_EQ(PbcPLCtrlGetDRStreamType(&*handle_, PBC_KIND_PG_TEXTST, 0, 2), PBC_DR_STREAM_NONE);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetDRStreamType: PbcPLCtrlGetGraphicsPresentation() FAILED!"));
    EXPECT_EQ(PbcPLCtrlGetDRStreamType(&*handle_, PBC_KIND_IG, 0, 1), PBC_DR_STREAM_NONE);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigIG: PbcPLCtrlGetGraphicsPresentation() FAILED!"));
}

TEST_F(Lookups, SameClipComparesWhereTheEntriesAreRead) {
    struct Case {
        const char* name;
        u32 kind;
        u16 item;
        u32 stream;
        u16 other;
        u32 otherStream;
        int expected;
        const char* log = nullptr;
    };
    // IG 1 of items 0 and 1 both use sub path 0 and give 1, while audio 2 and 3 of item 2 share
    // sub path 4 but name different clip entries and give 0. Invalid input gives 0 as well, so the
    // log text is what tells a refusal from a plain mismatch.
    const Case cases[] = {
        {"IG on the same sub path", PBC_KIND_IG, 1, 1, 0, 1, 1},
        {"IG on another sub path", PBC_KIND_IG, 2, 1, 1, 1, 0},
        {"text on the same sub path", PBC_KIND_PG_TEXTST, 1, 2, 0, 2, 1},
        {"PG in the clip and text on a sub path", PBC_KIND_PG_TEXTST, 0, 1, 0, 2, 0},
        {"another clip entry of the sub-play-item", PBC_KIND_AUDIO, 2, 2, 2, 3, 0},
        {"video of two items (PIDs are not compared)", PBC_KIND_VIDEO, 0, 1, 1, 1, 1},
        {"stream beyond the entries", PBC_KIND_IG, 0, 1, 1, 2, 0},
        {"stream 0", PBC_KIND_IG, 0, 0, 1, 1, 0, "pbcPLCtrlIsSameClip: Stream number 0 is not valid!"},
        {"other stream 0", PBC_KIND_IG, 0, 1, 1, 0, 0, "pbcPLCtrlIsSameClip: Stream number 0 is not valid!"},
        {"dependent view", PBC_KIND_DEPENDENT_VIEW, 0, 1, 1, 1, 0,
         "pbcPLCtrlIsSameClip(): Invalid stream entry type!"},
        {"no previous item", PBC_KIND_IG, 1, 1, 65535, 1, 0,
         "pbcPLCtrlIsSameClip: MPLSGetPlayItem - Failed to get playitem!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows expect the same message about stream 0, so a text left by one row must not
        // satisfy the next.
        log_.clear();
        EXPECT_EQ(pbcPLCtrlIsSameClip(&*handle_, c.kind, c.item, c.stream, c.other, c.otherStream),
                  c.expected);
        if (c.log) {
            EXPECT_TRUE(log_.contains(c.log)) << log_.text();
        }
    }
}

TEST_F(Lookups, PictureInPictureSubtitlesNeedBothSwitchesAndAVideoThatHasThem) {
    struct Case {
        const char* name;
        u32 psr2, psr14, psr7;
        u32 expected;
    };
    // These bits are the two switches. The secondary video number sits in PSR 14 from bit 8 up, so
    // 2u << 8 selects video 2.
    const u32 on2 = 1u << 30, on14 = 1u << 31;
    // Item 0: secondary video 1 has a PiP PG stream, 2 has none.
    const Case cases[] = {
        {"shown", on2, on14 | 1u << 8, 0, 1},
        {"item in the low half of PSR 7", on2 | 0xFFF, on14 | 1u << 8 | 0xFF, 0xABCD0000, 1},
        {"PiP subtitles off", 0, on14 | 1u << 8, 0, 0},
        {"secondary video hidden", on2, 1u << 8, 0, 0},
        {"a video without PiP subtitles", on2, on14 | 2u << 8, 0, 0},
        {"a video beyond the table", on2, on14 | 3u << 8, 0, 0},
        {"no video", on2, on14 | 0xFFu << 8, 0, 0},
        {"an item without secondary video", on2, on14 | 1u << 8, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PbcRegSetPSR(2, c.psr2), 0);
        ASSERT_EQ(PbcRegSetPSR(14, c.psr14), 0);
        ASSERT_EQ(PbcRegSetPSR(7, c.psr7), 0);
        EXPECT_EQ(PbcAvPresIsPipSTValid(&*handle_), c.expected);
    }
    // Both switches and video 1 are still set from the last row, so the missing item 9 alone
    // brings the 0.
    ASSERT_EQ(PbcRegSetPSR(7, 9), 0);
    EXPECT_EQ(PbcAvPresIsPipSTValid(&*handle_), 0u);
    EXPECT_TRUE(log_.contains("PbcAvPresIsPipSTValid: Failed to get playitem info"));
}

}  // namespace
