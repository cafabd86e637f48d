// The decoders' set-up for the VOB about to play: which sub-picture variant
// the display takes, the streams of each domain and the PGC's colours.
#include "core/dvd/navpack/parstask.h"
#include "streams_rig.h"

namespace streams_test {
namespace {

using VobInitTest = StreamsTest;

// Aspect ratio in bits 3-2, permitted display modes in bits 1-0.
constexpr u8 k4x3 = 0x00, kWideBoth = 0x0C, kWidePanScan = 0x0D, kWideLetterbox = 0x0E, kWideNeither = 0x0F;
// SPRM 14 as the display aspect settings give it.
constexpr u16 kPanScanDisplay = 0x0100, kLetterboxDisplay = 0x0200, kWideDisplay = 0x0C00;

// which_sp picks one of the four decoder numbers in a stream's control word: 0 for 4:3, 1 for
// wide, 2 for letterbox and 3 for pan-scan.
TEST_F(VobInitTest, TheSubpictureVariantFollowsPictureAndDisplay) {
    struct Case {
        const char* what;
        u8 video;
        u16 display;
        u8 variant;  // which_sp, starting from 1
    };
    const Case cases[] = {
        {"4:3 picture", k4x3, kWideDisplay, 0},
        {"16:9 on a wide display", kWideBoth, kWideDisplay, 1},
        {"16:9 on 4:3 asking for pan-scan", kWideBoth, kPanScanDisplay, 3},
        {"16:9 on 4:3 asking for letterbox", kWideBoth, kLetterboxDisplay, 2},
        {"16:9 pan-scan only", kWidePanScan, kLetterboxDisplay, 3},
        {"16:9 letterbox only", kWideLetterbox, kPanScanDisplay, 2},
        {"16:9 neither: unchanged", kWideNeither, kPanScanDisplay, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // A picture that permits neither mode keeps the previous variant, so each case needs a
        // known starting value.
        which_sp = 1;
        SetAudio({{"en"}});
        // The four numbers differ, so the sub-stream id reveals the variant used: letterbox,
        // variant 2, has number 3 and gives 0x23.
        SetSubpictures({{"en", 0, false, {1, 2, 3, 4}}});
        vtsi_mat.vts_video_attr[0] = c.video;
        sprm[14] = c.display;
        sprm[2] = 64 | 0;
        vob_init();
        EXPECT_EQ(which_sp, c.variant);
        EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"),
                  (std::vector<std::vector<u64>>{{0xBD, 0x20 | (c.variant + 1u)}}));
    }
}

TEST_F(VobInitTest, TitleStartsWithThePreferredStreamsAndThePgcsColours) {
    SetAudio({{"en", 0, 0, false, 0}, {"fr", 0, 0, false, 1}});
    SetSubpictures({{"en", 0, false, {2}}, {"fr", 0, false, {3}}});
    // The three bytes of each entry come from separate ranges, so a swapped component or a shifted
    // entry changes the palette compared below.
    for (u32 i = 0; i < 16; ++i)
        pgc_gi.colour[i] = {static_cast<u8>(i), static_cast<u8>(0x80 + i), static_cast<u8>(0xF0 | i)};
    dvd_system_params.audio_lang = 2;  // fr
    dvd_system_params.subpicture_lang = 2;
    // 15 and 62 name no streams, which leaves the choice to the preferred languages.
    sprm[1] = 15;
    sprm[2] = 62;
    vob_init();
    EXPECT_EQ(get_sprm(1), 1u);
    EXPECT_EQ(get_sprm(2), 64 | 1);
    const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
    // An ASSERT is needed because the next check indexes the first call.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(std::vector<u64>(added[0].args.begin(), added[0].args.begin() + 4),
              (std::vector<u64>{0xBD, 0x81, 0, 5}));
    EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), (std::vector<std::vector<u64>>{{0xBD, 0x23}}));
    // The call takes the byte count first, 16 entries of 3 bytes, and then the bytes in table
    // order. Entry 1 contributes 1, 0x81 and 0xF1.
    std::vector<u64> palette{48};
    for (u32 i = 0; i < 16; ++i) palette.insert(palette.end(), {i, 0x80 + i, 0xF0 | i});
    EXPECT_EQ(Args("PEiConfigureSetSubPicPalette"), std::vector<std::vector<u64>>{palette});
    EXPECT_EQ(events(), (std::vector<Event>{{17, 0}}));
    EXPECT_EQ(nv_pck_ready.load(), 0);
}

TEST_F(VobInitTest, TitleRegistersThatNameNoUsableStream) {
    struct Case {
        const char* what;
        u16 sprm1, sprm2;
        u64 audioSubStream;
        std::vector<std::vector<u64>> subpictures;
        u16 sprm2After;
    };
    // Audio 9 and sub-picture 20 lie beyond the tables, so both fall back to fr: number 1 gives
    // 0x81 and number 3 gives 0x23. A usable sub-picture choice is kept although fr is preferred.
    // With 63 the decoder gets the English stream to match audio 0, but the register stays 63, so
    // the choice can follow a later audio language.
    const Case cases[] = {
        {"audio 9 and sub-picture 20: the choices by language", 9, 20, 0x81, {{0xBD, 0x23}}, 64 | 1},
        {"audio 2 missing in the PGC", 2, 64 | 0, 0x81, {{0xBD, 0x22}}, 64 | 0},
        {"sub-picture 63: forced captions of the audio's language", 0, 63, 0x80, {{0xBD, 0x22}}, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetAudio({{"en", 0, 0, false, 0}, {"fr", 0, 0, false, 1}, {"de", 0, 0, true, 2}});
        SetSubpictures({{"en", 0, false, {2}}, {"fr", 0, false, {3}}});
        dvd_system_params.audio_lang = dvd_system_params.subpicture_lang = 2;
        sprm[1] = c.sprm1;
        sprm[2] = c.sprm2;
        vob_init();
        const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].args[1], c.audioSubStream);
        EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), c.subpictures);
        EXPECT_EQ(get_sprm(2), c.sprm2After);
    }
}

TEST_F(VobInitTest, TitleWithoutSubpictureStreamsDecodesNone) {
    SetAudio({{"en"}});
    // The second pass runs on the state the first one left, without a reset, so it shows that
    // repeated VOB starts do not drift away from 62.
    for (int vob = 0; vob < 2; ++vob) {
        vob_init();
        EXPECT_EQ(get_sprm(2), 62u);
    }
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddSubpicPS").empty());
}

TEST_F(VobInitTest, MenusUseTheirCountsCheckedAgainstTheTables) {
    struct Case {
        const char* what;
        u16 domain;
        u8 audioCount, subpCount;
        u64 audioSubStream;
        std::vector<std::vector<u64>> subpictures;
    };
    // A DVD has at most 8 audio and 32 sub-picture streams, so 9 and 33 are the first counts past
    // the limit. They are treated like a count of 0: audio falls back to number 0, giving 0x80,
    // and no sub-picture is added. With valid counts, control word numbers 3 and 5 give 0x83 and
    // 0x25.
    const Case cases[] = {
        {"VMG menu, one of each", DOMAIN_VMG_MENU, 1, 1, 0x83, {{0xBD, 0x25}}},
        {"VTS menu, one of each", DOMAIN_VTS_MENU, 1, 1, 0x83, {{0xBD, 0x25}}},
        {"counts of 15 and 63: beyond the control words", DOMAIN_VMG_MENU, 15, 63, 0x80, {}},
        {"counts of 9 and 33", DOMAIN_VTS_MENU, 9, 33, 0x80, {}},
        {"no streams", DOMAIN_VTS_MENU, 0, 0, 0x80, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        pgc_domain = c.domain;
        pgc_gi.audio_control[0][0] = 0x80 | 3;
        pgc_gi.subp_control[0][0] = 0x80 | 5;
        // The same counts go into both menu tables, so only the domain decides which one is read.
        vmgi_mat.vmgm_audio_count[1] = vtsi_mat.vtsm_audio_count[1] = c.audioCount;
        vmgi_mat.vmgm_subp_count[1] = vtsi_mat.vtsm_subp_count[1] = c.subpCount;
        vmgi_mat.vmgm_audio_attr[1] = vtsi_mat.vtsm_audio_attr[1] = 0x21;
        vob_init();
        const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
        // An audio stream is added even when the menu has none, so exactly one call is expected in
        // every case.
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].args[1], c.audioSubStream);
        EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), c.subpictures);
        // The second audio attribute byte is passed on whatever the count is, including 0.
        EXPECT_EQ(a_drc_fs, 0x21);
    }
}

TEST_F(VobInitTest, FirstPlayGivesTheEngineNothing) {
    pgc_domain = DOMAIN_FIRST_PLAY;
    // A title stream is present, so the missing audio call comes from the domain and not from an
    // empty table.
    SetAudio({{"en"}});
    vob_init();
    for (const char* call : {"PEiConfigureSetSubPicPalette", "PEiStreamCtrlDemuxAddAudioPS",
                             "PEiStreamCtrlDemuxAddVideoPS", "PEiStreamCtrlDemuxAddSubpicPS"})
        EXPECT_TRUE(navcalls::Named(call).empty()) << call;
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace streams_test
