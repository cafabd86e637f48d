// The user's audio and sub-picture choices, stepping through the streams and
// what the host's queries read of the choice.
#include "streams_rig.h"

namespace streams_test {
namespace {

using StreamChangeTest = StreamsTest;

// Comparing a whole event list with one kProhibited checks three things at once: the type, a first
// parameter of 0, and that the refusal was reported exactly once.
const Event kProhibited{USR_EVENT_PROHIBITED, 0};

// SPRM 1 starts at 7, a number no case can end on: the longest table has eight streams and its
// stream 7 is absent. A 7 afterwards therefore proves that nothing was stored.
TEST_F(StreamChangeTest, AudioChangeTakesTheOrdinalOrTheNumberAndSkipsStreamsWithoutLanguage) {
    struct Case {
        const char* what;
        std::vector<Audio> streams;
        u32 n;
        u32 sprm1;  // 7 when nothing changes
    };
    const Audio en{"en"}, fr{"fr"}, de{"de"}, absent{"it", 0, 0, true}, nolang{""};
    // The argument is first an ordinal among the available streams. With {en, fr, absent, de}, 2
    // means the third available, which is stream 3. When fewer are available it is a stream number
    // instead: in the eight-stream case only 0, 1 and 6 are available, so 5 names missing stream 5
    // and the search moves on to 6.
    const Case cases[] = {
        {"the second available", {en, fr, de}, 1, 1},
        {"5 of 3 streams: beyond the count, stream 0", {en, fr, de}, 5, 0},
        {"5 with three available of 8: stream 5 missing, the next that qualifies",
         {en, fr, absent, absent, absent, absent, de, absent},
         5,
         6},
        {"a stream without language passes on, wrapping", {en, fr, nolang}, 2, 0},
        {"the ordinal counts available streams only", {en, fr, absent, de}, 2, 3},
        {"one stream: nothing changes", {en}, 0, 7},
        {"stream 1 missing: nothing changes", {en, absent, de}, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetAudio(c.streams);
        sprm[1] = 7;
        // The return value is 0 whether or not the stream changed, so only the register and
        // audio_selected tell the two outcomes apart.
        EXPECT_EQ(audio_stream_change(c.n), 0u);
        EXPECT_EQ(get_sprm(1), c.sprm1);
        EXPECT_EQ(dvd_system_params.audio_selected, c.sprm1 == 7 ? 0u : 1u);
    }
    // In the title domain these two streams and argument 1 would select stream 1, as in the first
    // case, so an SPRM 1 still at 0 shows that the menu domain blocked the change.
    SetAudio({en, fr});
    pgc_domain = DOMAIN_VTS_MENU;
    sprm[1] = 0;
    EXPECT_EQ(audio_stream_change(1), 3u) << "outside the title domain";
    EXPECT_EQ(get_sprm(1), 0u);
}

// Mode 100 makes the call choose by language index. The smaller modes here are zero-based
// positions, and the index passed with them is 0.
TEST_F(StreamChangeTest, SubpictureByLanguageIndexOrPosition) {
    struct Case {
        const char* what;
        std::vector<Subpicture> streams;
        u32 index, mode;
        // 62 is also what reset() leaves in SPRM 2, so a refused call must leave the register as
        // it found it.
        u32 sprm2;  // 62 when refused
    };
    const Subpicture en{"en", 0, false, {1}}, am{"am", 0, false, {2}}, fr{"fr", 0, false, {3}},
        absent{"am", 0, true, {4}}, nolang{"", 0, false, {5}};
    // A stream that is not available never matches by language: in the first case stream 1 is also
    // am but absent, so stream 2 is taken. Positions count available streams first. Position 3 of
    // {en, absent, fr, am} exceeds the ordinals 0 to 2 and falls back to stream 3, while position
    // 1 of {en, absent, absent} falls back to a missing stream and is refused.
    const Case cases[] = {
        {"index 20 is am", {en, absent, am, am}, 20, 100, 64 | 2},
        {"index 16 is the code 0", {en, nolang}, 16, 100, 64 | 1},
        {"index 0 refused", {en, nolang}, 0, 100, 62},
        {"index 139 refused", {en}, 139, 100, 62},
        {"no stream of that language", {en, fr}, 20, 100, 62},
        {"no streams", {}, 1, 100, 62},
        {"position 1 among the available", {en, absent, fr}, 0, 1, 64 | 2},
        {"fewer available: the stream numbered by the position", {en, absent, fr, am}, 0, 3, 64 | 3},
        {"fewer available and that stream missing", {en, absent, absent}, 0, 1, 62},
        {"a position beyond the streams", {en, fr}, 0, 5, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetSubpictures(c.streams);
        EXPECT_EQ(spu_on_set_lang(c.index, c.mode), c.sprm2 != 62);
        EXPECT_EQ(get_sprm(2), c.sprm2);
        // A refusal has to be complete: one prohibited event, no engine call that changes
        // anything, and no mark that the user has chosen a sub-picture.
        if (c.sprm2 == 62) {
            EXPECT_EQ(prohibited(), std::vector<Event>{kProhibited});
            EXPECT_TRUE(Actions().empty());
            EXPECT_EQ(dvd_system_params.subpicture_selected, 0u);
        } else {
            EXPECT_TRUE(prohibited().empty());
            EXPECT_EQ(dvd_system_params.subpicture_selected, 1u);
            // The control word's number for a 4:3 picture, decoded at once.
            const u64 number = c.streams[c.sprm2 & 63].numbers[0];
            // The sub-stream id is 0x20 with the decoder number from the control word, not the
            // stream's index: stream 2 in the first case carries number 2 and gives 0x22, while fr
            // at stream 2 carries 3 and gives 0x23.
            EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"),
                      (std::vector<std::vector<u64>>{{0xBD, 0x20 | number}}));
        }
    }
}

TEST_F(StreamChangeTest, StreamStepCyclesThroughTheQualifyingStreams) {
    // A stream must be available and have a usable language to qualify. The code 0xFFFF rules out
    // the last one although its control word is available.
    const Subpicture en{"en", 0, false, {1}}, fr{"fr", 0, false, {2}}, absent{"it", 0, true, {3}},
        de{"de", 0, false, {4}}, unnamed{"", 0, false, {5}, 0, 0xFFFF};
    struct Case {
        u32 from;
        u32 to;
    };
    // The step from 1 passes over absent stream 2 to reach 3, and the step from 3 passes over
    // unnamed stream 4 and wraps to 0.
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{3, 0}}) {
        SCOPED_TRACE(c.from);
        reset();
        SetSubpictures({en, fr, absent, de, unnamed});
        // The register starts without the display bit, so the 64 expected below shows that
        // stepping also turns the display on.
        sprm[2] = static_cast<u16>(c.from);
        EXPECT_EQ(update_spu_stream(c.from), 0u);
        EXPECT_EQ(get_sprm(2), 64 | c.to);
        // The numbers 1, 2 and 4 belong to streams 0, 1 and 3, so a decoder given the index in
        // place of the number would fail here.
        EXPECT_EQ(spu_get_id() & 0x3F, 0x20 | (c.to == 0 ? 1 : c.to == 1 ? 2 : 4));
    }
}

TEST_F(StreamChangeTest, StreamStepWithoutAnyQualifyingStreamKeepsTheStream) {
    const Subpicture unnamed{"", 0, false, {5}, 0, 0xFFFF};
    SetSubpictures({unnamed, unnamed, unnamed});
    sprm[2] = 1;
    // 0x25 is the id for decoder number 5, which these streams carry, so the decoder starts out
    // running and any restart would show up as an engine call.
    gSPUSubStreamID = 0x25;
    gSPUStateInfo = SPU_STATE_DECODING;
    EXPECT_EQ(update_spu_stream(1), 0u);  // it returns: one turn, not for ever
    EXPECT_EQ(get_sprm(2), 1u);
    EXPECT_EQ(gSPUSubStreamID, 0x25);
    EXPECT_TRUE(Actions().empty());
    EXPECT_TRUE(log_.contains("update_spu_stream: no sub-picture stream to change to")) << log_.text();
}

TEST_F(StreamChangeTest, StreamStepDecodesTheNewStreamAtOnce) {
    SetSubpictures({{"en", 0, false, {1}}, {"fr", 0, false, {2}}});
    sprm[2] = 64;
    spu_set_id(0x21);  // stream 0 decoding
    ASSERT_EQ(spu_is_decode_on(), 1u);
    // Starting stream 0 may itself record calls. They are dropped so that the list below holds
    // only what the step does.
    clearAll();
    (void)update_spu_stream(0);
    // The order matters: the old sub-stream leaves the demultiplexer before the new one is added,
    // and the display is configured last.
    EXPECT_EQ(Actions(),
              (std::vector<std::string>{"PEiStreamCtrlDemuxRemoveSubpic", "PEiStreamCtrlDemuxAddSubpicPS",
                                        "PEiConfigureShowSubPic"}));
    EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), (std::vector<std::vector<u64>>{{0xBD, 0x22}}));
    EXPECT_EQ(spu_is_decode_on(), 1u);
}

TEST_F(StreamChangeTest, StreamStepFromNoneOrForcedAndItsRefusals) {
    const Subpicture en{"en", 0, false, {1}}, fr{"fr", 0, false, {2}};
    SetSubpictures({en, fr});
    // reset() in SetUp left SPRM 2 at 62, so the step has no current stream to count from and goes
    // by the language in SPRM 18.
    sprm[18] = Lang("fr");
    (void)update_spu_stream(62);
    EXPECT_EQ(get_sprm(2), 64 | 1) << "the preferred stream";

    reset();
    SetSubpictures({en, fr});
    // No sub-picture stream is German, so matching the audio language fails and the first
    // available stream is used.
    SetAudio({{"de"}});
    sprm[1] = 0;
    (void)update_spu_stream(63);
    EXPECT_EQ(get_sprm(2), 64 | 0) << "forced captions for German: the first available";

    reset();
    // With only one available stream there is nothing to step to. That is silent, unlike the case
    // below with no streams at all, which raises the prohibited event.
    SetSubpictures({en, {"fr", 0, true}});
    sprm[2] = 0;
    (void)update_spu_stream(0);
    EXPECT_EQ(get_sprm(2), 0u) << "stream 1 missing: nothing";
    EXPECT_TRUE(prohibited().empty());

    reset();
    (void)update_spu_stream(0);
    EXPECT_EQ(prohibited(), std::vector<Event>{kProhibited}) << "no streams";

    struct Domain {
        u16 domain;
        u8 menuStreams;
        bool refused;
    };
    // First Play is refused even with a menu stream present. In the two menu domains the outcome
    // depends on the menu's own count.
    for (const Domain d : {Domain{DOMAIN_FIRST_PLAY, 1, true}, Domain{DOMAIN_VMG_MENU, 0, true},
                           Domain{DOMAIN_VMG_MENU, 1, false}, Domain{DOMAIN_VTS_MENU, 0, true},
                           Domain{DOMAIN_VTS_MENU, 1, false}}) {
        SCOPED_TRACE(d.domain);
        reset();
        SetSubpictures({en, fr});
        // Both menu counts get the same value, so a case does not depend on which table its domain
        // reads.
        vmgi_mat.vmgm_subp_count[1] = vtsi_mat.vtsm_subp_count[1] = d.menuStreams;
        pgc_domain = d.domain;
        spu_stream_change();
        EXPECT_EQ(prohibited().size(), d.refused ? 1u : 0u);
        EXPECT_EQ(get_sprm(2), 62u) << "a menu steps no title stream";
    }
}

TEST_F(StreamChangeTest, DisplaySwitchAndTheQueries) {
    const Subpicture en{"en"}, absent{"fr", 0, true}, de{"de"};
    SetSubpictures({en, absent, de});
    struct Case {
        u16 sprm2;
        u32 position;  // get_current_subtitle_stream
        u32 state;     // get_spu_on_off_state
    };
    // Positions count from 1 and skip absent streams, so stream 2 is position 2, and 0 means no
    // position. The state is 1 for displayed, 0 for hidden and 2 for no stream chosen. Number 5
    // lies beyond the three streams, yet it still reads as hidden, not as none.
    for (const Case c : {Case{64 | 0, 1, 1}, Case{2, 2, 0}, Case{64 | 2, 2, 1}, Case{5, 0, 0}, Case{62, 0, 2},
                         Case{64 | 63, 0, 2}}) {
        SCOPED_TRACE(c.sprm2);
        sprm[2] = c.sprm2;
        EXPECT_EQ(get_current_subtitle_stream(), c.position);
        EXPECT_EQ(get_spu_on_off_state(), c.state);
    }
    // The switch flips only the display bit, taking 2 to 66 and back, so the chosen stream
    // survives being hidden.
    sprm[2] = 2;
    spu_on_off();
    EXPECT_EQ(get_sprm(2), 64 | 2);
    spu_on_off();
    EXPECT_EQ(get_sprm(2), 2u);
    // The user's switch holds at the next VOB start, also against a "none"
    // preference, which would otherwise clear SPRM 2.
    spu_on_off();
    sprm_init_from_system_params();
    EXPECT_EQ(get_sprm(2), 64 | 2);

    reset();
    // The display bit is set on purpose: without streams it must neither count as displayed nor be
    // toggled.
    sprm[2] = 64;
    EXPECT_EQ(get_spu_on_off_state(), 2u) << "no streams";
    spu_on_off();
    EXPECT_EQ(get_sprm(2), 64u);
    EXPECT_EQ(prohibited(), std::vector<Event>{kProhibited});
}

TEST_F(StreamChangeTest, DecoderFollowsTheRegisterWhenItsNumberDiffers) {
    SetSubpictures({{"en", 0, false, {1}}, {"fr", 0, false, {2}}});
    // 0x21 matches decoder number 1 of stream 0, so the first check finds nothing to change.
    gSPUSubStreamID = 0x21;
    sprm[2] = 64 | 0;
    check_spu_changed();
    EXPECT_TRUE(Actions().empty()) << "same number";
    sprm[2] = 64 | 1;
    check_spu_changed();
    EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), (std::vector<std::vector<u64>>{{0xBD, 0x22}}));
    clearAll();
    // 62 and 63 name no stream and 9 lies beyond the two set up. None of them may disturb the
    // decoder, which is still on stream 1.
    for (u16 value : {u16{62}, u16{63}, u16{64 | 9}}) {
        sprm[2] = value;
        check_spu_changed();
    }
    EXPECT_TRUE(Actions().empty()) << "no stream of the title set";
}

}  // namespace
}  // namespace streams_test
