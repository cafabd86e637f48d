// How PG/TextST and IG streams are presented: flat in 2D output, and in
// stereoscopic output by the playlist's stereoscopic STN table, the player's
// capabilities and the subtitle alignment.
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

using cfgfix::ConfigTest;
using mplsfix::graphics;

using cfgfix::kPsrStereoCapability;
using cfgfix::kPsrStereoStatus;
using cfgfix::kStereoOutput;
// The tests load a playlist, set player registers 22 and 24, ask for the presentation of one
// stream and compare the chosen kind, PIDs and offset id. These masks are the PSR 24 bits that let
// a stereoscopic pair be used, one for subtitles and one for interactive graphics. The playlist
// and registers must be set before the query, and the table loops set both again for each case
// because they outlast a single query. The expected PIDs and offsets come from StereoGraphicsFile.
constexpr u32 kStereoPg = 1u << 2, kStereoIg = 1u << 3;
// The alignment sits in PSR 22 just above the output bit: top is 2 << 1 = 4 and bottom is 3 << 1 =
// 6. Combined with kStereoOutput they give 5 and 7.
constexpr u32 kTopAlignment = 2u << 1, kBottomAlignment = 3u << 1;

class PresentationTest : public ConfigTest {
protected:
    void LoadStereo(bool fixedOffsetDuringPopUp, u8 appFlags = 0) {
        Load(cfgfix::StereoGraphicsFile(fixedOffsetDuringPopUp, appFlags));
    }

    // Always asks about play item 0. The default mode 4 leaves the alignment to PSR 22, while
    // another value such as 2 states it directly. The check is an EXPECT because gtest's ASSERT
    // cannot be used in a function that returns a value.
    tagPBC_GRAPHICS_PRESENTATION Get(u32 kind, u32 stream, u32 mode = 4) {
        tagPBC_GRAPHICS_PRESENTATION gp{};
        EXPECT_EQ(PbcPLCtrlGetGraphicsPresentation(h(), kind, 0, stream, &gp, mode), 0);
        return gp;
    }
};

// Turns an absent entry into PID 0, so the tables can state "no second stream" as a plain number.
u32 Pid(const tagSTREAM_ENTRY_db* e) { return e ? e->stream_PID : 0; }

// Presentation values as the cases use them: 0 flat, 1 left and right pair, 2 one stream with an
// offset, 3 top and 4 bottom alternative, 5 no stream. Offset id 255 means that none applies.
struct Expected {
    u32 presentation;
    u32 first, second;  // PIDs, 0 none
    u8 offsetId;
};

void ExpectPresentation(const tagPBC_GRAPHICS_PRESENTATION& gp, const Expected& e) {
    EXPECT_EQ(gp.presentation, e.presentation);
    EXPECT_EQ(Pid(gp.first), e.first);
    EXPECT_EQ(Pid(gp.second), e.second);
    EXPECT_EQ(gp.offsetId, e.offsetId);
}

// Both capability bits are set but PSR 22 is left alone, which shows that a capable player alone
// does not bring about a stereoscopic presentation.
TEST_F(PresentationTest, FlatOutputPresentsTheStnEntry) {
    LoadStereo(false);
    SetPsr(kPsrStereoCapability, kStereoPg | kStereoIg);
    ExpectPresentation(Get(PBC_KIND_PG_TEXTST, 1), {0, 0x1200, 0, 255});
    ExpectPresentation(Get(PBC_KIND_IG, 1), {0, 0x1400, 0, 255});
}

TEST_F(PresentationTest, SubtitleInStereoscopicOutput) {
    struct Case {
        const char* what;
        u32 psr22, psr24, stream, mode;
        u8 bbFlags;
        bool fixedOffset, rightEyeBase;
        Expected expected;
    };
    // Alignment is looked at before the pair: top alignment yields 0x1220 even with PSR 24 at 0.
    // Stream 2 has no alternatives, so the same request falls back to offset 7. Base view to both
    // eyes gives up the pair only together with a fixed offset. Streams 0 and 3 are no errors; the
    // call answers 0 and reports presentation 5.
    const Case cases[] = {
        {"pair, left first", kStereoOutput, kStereoPg, 1, 4, 0, false, false, {1, 0x1210, 0x1211, 4}},
        {"pair, right eye carries the base view",
         kStereoOutput,
         kStereoPg,
         1,
         4,
         0,
         false,
         true,
         {1, 0x1211, 0x1210, 4}},
        {"no stereoscopic PG: offset", kStereoOutput, 0, 1, 4, 0, false, false, {2, 0x1200, 0, 3}},
        {"base view to both eyes with a fixed offset",
         kStereoOutput,
         kStereoPg,
         1,
         4,
         1,
         true,
         false,
         {2, 0x1200, 0, 3}},
        {"base view to both eyes without a fixed offset",
         kStereoOutput,
         kStereoPg,
         1,
         4,
         1,
         false,
         false,
         {1, 0x1210, 0x1211, 4}},
        {"top alignment given", kStereoOutput, kStereoPg, 1, 2, 0, false, false, {3, 0x1220, 0, 5}},
        {"bottom alignment from PSR 22",
         kStereoOutput | kBottomAlignment,
         kStereoPg,
         1,
         4,
         0,
         false,
         false,
         {4, 0x1230, 0, 6}},
        {"top alignment from PSR 22",
         kStereoOutput | kTopAlignment,
         0,
         1,
         4,
         0,
         false,
         false,
         {3, 0x1220, 0, 5}},
        {"stream without pair or alternatives",
         kStereoOutput | kTopAlignment,
         kStereoPg,
         2,
         4,
         0,
         false,
         false,
         {2, 0x1201, 0, 7}},
        {"no such stream", kStereoOutput, kStereoPg, 3, 4, 0, false, false, {5, 0, 0, 255}},
        {"stream 0", kStereoOutput, kStereoPg, 0, 4, 0, false, false, {5, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flag 0x10 marks the right eye as carrying the base view, which swaps the pair: 0x1211
        // comes first and 0x1210 second.
        LoadStereo(c.fixedOffset, c.rightEyeBase ? 0x10 : 0);
        SetPsr(kPsrStereoStatus, c.psr22);
        SetPsr(kPsrStereoCapability, c.psr24);
        // Lives in the handle, not in the playlist, so reloading does not clear it and each case
        // must write it.
        h()->videoBBFlags = c.bbFlags;
        const tagPBC_GRAPHICS_PRESENTATION gp = Get(PBC_KIND_PG_TEXTST, c.stream, c.mode);
        ExpectPresentation(gp, c.expected);
        // Only the first PG stream has flag b set in the table. flagB must then be 1 whichever
        // presentation was chosen, and flagA repeats the table's fixed-offset setting.
        if (c.stream == 1) {
            EXPECT_EQ(gp.flagB, 1);
            EXPECT_EQ(gp.flagA, c.fixedOffset ? 1 : 0);
        }
    }
}

TEST_F(PresentationTest, InteractiveGraphicsInStereoscopicOutput) {
    struct Case {
        const char* what;
        u32 psr24;
        bool fixedOffset;
        Expected expected;
        u8 flagC, flagD;
    };
    // A fixed offset replaces the offset id by 255 in both presentations. Only the single stream
    // then takes its own offset from the entry: direction 0 becomes flagC 1, and value 9 becomes
    // flagD 9. The pair leaves both at 0.
    const Case cases[] = {
        {"pair", kStereoIg, false, {1, 0x1410, 0x1411, 10}, 0, 0},
        {"pair with a fixed offset during pop-ups", kStereoIg, true, {1, 0x1410, 0x1411, 255}, 0, 0},
        {"offset sequence", 0, false, {2, 0x1400, 0, 8}, 0, 0},
        {"fixed offset: direction 0 and value from the entry", 0, true, {2, 0x1400, 0, 255}, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadStereo(c.fixedOffset);
        SetPsr(kPsrStereoStatus, kStereoOutput);
        SetPsr(kPsrStereoCapability, c.psr24);
        const tagPBC_GRAPHICS_PRESENTATION gp = Get(PBC_KIND_IG, 1);
        ExpectPresentation(gp, c.expected);
        EXPECT_EQ(gp.flagA, c.fixedOffset ? 1 : 0);
        EXPECT_EQ(gp.flagC, c.flagC);
        EXPECT_EQ(gp.flagD, c.flagD);
    }
}

TEST_F(PresentationTest, Refusals) {
    tagPBC_GRAPHICS_PRESENTATION gp{};
    LoadStereo(false);
    // Playlist, item and stream number are all valid here, so only the audio kind can cause the
    // refusal.
    EXPECT_EQ(PbcPLCtrlGetGraphicsPresentation(h(), PBC_KIND_AUDIO, 0, 1, &gp, 4), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetGraphicsPresentation: invalid stream type"));
    // The playlist has just play item 0, so item 1 is the first one missing.
    EXPECT_EQ(PbcPLCtrlGetGraphicsPresentation(h(), PBC_KIND_PG_TEXTST, 1, 1, &gp, 4), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetGraphicsPresentation: MPLSGetPlayItem() FAILED!"));

    // Stereoscopic output of a playlist without a stereoscopic table.
    mplsfix::File flat;
    // Stream 1 exists in the STN table, which leaves the absent stereoscopic table as the only
    // reason for the refusal.
    flat.items[0].stn.pg = {graphics(0x1200, 0x90, "eng")};
    Load(flat);
    SetPsr(kPsrStereoStatus, kStereoOutput);
    EXPECT_EQ(PbcPLCtrlGetGraphicsPresentation(h(), PBC_KIND_PG_TEXTST, 0, 1, &gp, 4), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetGraphicsPresentation: STNTableSS not valid!"));
}

// The stereoscopic table is read apart from the STN table: a stream the STN
// table has but the stereoscopic table lacks is refused, not read past it.
TEST_F(PresentationTest, StreamMissingFromTheStereoscopicTableIsRefused) {
    mplsfix::SsTable ss;
    ss.video = {{mplsfix::video(0x1012, 6, 1), 1}};
    // One PG entry without a pair or alternatives, so stream 1 can only be shown with offset 3.
    ss.pg = {mplsfix::SsPg{.offsetRef = 3}};
    mplsfix::File f;
    f.items[0].stn.pv = {mplsfix::video(0x1011, 6, 1)};
    f.items[0].stn.pg = {graphics(0x1200, 0x90, "eng")};
    f.items[0].stn.pip = {graphics(0x1300, 0x90, "eng")};  // counted with PG, absent from the table
    f.ext = std::vector<mplsfix::ExtEntry>{cfgfix::StereoTables({ss})};
    Load(f);
    SetPsr(kPsrStereoStatus, kStereoOutput);
    ExpectPresentation(Get(PBC_KIND_PG_TEXTST, 1), {2, 0x1200, 0, 3});
    tagPBC_GRAPHICS_PRESENTATION gp{};
    // Stream 2 is the 0x1300 entry counted after the single PG stream. It exists, so the call
    // fails with -1, unlike a number beyond all streams, which succeeds with presentation 5.
    EXPECT_EQ(PbcPLCtrlGetGraphicsPresentation(h(), PBC_KIND_PG_TEXTST, 0, 2, &gp, 4), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetGraphicsPresentation: STNTableSS not valid!"));
}

}  // namespace
