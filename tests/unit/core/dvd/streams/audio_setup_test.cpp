// The audio stream given to the demultiplexer, by the VOB start and by the
// user's change alike, and the format the host is told.
#include "streams_rig.h"

namespace streams_test {
namespace {

using AudioSetupTest = StreamsTest;

// Drives update_audio_stream, start_dvd, check_audio_changed and get_audio_attributes against
// recorded engine calls. Each test describes the title set's audio with SetAudio, runs one of
// these entry points, then reads the demultiplexer calls from navcalls and the format reports from
// events(). The table built from this struct is run through both the user's change and the VOB
// start, which must agree on the ids. State such as audio_mode and the call record carries over
// between steps, so loops call reset() for each row and clearAll() between two halves of a row.
struct Coding {
    const char* what;
    u8 coding;
    // Added to a base that depends on the coding: AC-3 number 5 gives sub-stream 0x80 + 5 = 0x85,
    // DTS number 7 gives 0x88 + 7 = 0x8F, and MPEG-1 number 3 gives stream id 0xC0 + 3 = 0xC3.
    u8 number;
    std::vector<u64> ids;  // stream id, sub-stream id, input, type; empty: not added
    u32 format;            // event 17's parameter
};
// The MPEG rows carry the number in the stream id itself and have 0xFF as sub-stream; the others
// share stream id 0xBD and differ in the sub-stream. Codings 1 and 7 add no stream but still
// report a format, 14.
const Coding kCodings[] = {
    {"AC-3", 0, 5, {0xBD, 0x85, 0, 5}, 0},
    {"MPEG-1", 2, 3, {0xC3, 0xFF, 0, 0}, 1},
    {"MPEG-2", 3, 2, {0xD2, 0xFF, 0, 1}, 1},
    {"LPCM", 4, 1, {0xBD, 0xA1, 0, 2}, 2},
    {"DTS", 6, 7, {0xBD, 0x8F, 0, 8}, 3},
    {"coding 1", 1, 0, {}, 14},
    {"coding 7", 7, 0, {}, 14},
};

// Returns the first four arguments of each add. Arguments 4 and 5, sampling and channels, are left
// out here and checked in a test of their own.
std::vector<std::vector<u64>> AddedIds() {
    std::vector<std::vector<u64>> out;
    for (const navcalls::Call& c : navcalls::Named("PEiStreamCtrlDemuxAddAudioPS")) {
        EXPECT_EQ(std::vector<u64>(c.args.begin() + 6, c.args.end()), (std::vector<u64>{1, 0}))
            << "sync mode, value";
        out.emplace_back(c.args.begin(), c.args.begin() + 4);
    }
    return out;
}

TEST_F(AudioSetupTest, EachCodingHasItsIdsOnTheUsersChangeAndAtTheVobStart) {
    for (const Coding& c : kCodings) {
        SCOPED_TRACE(c.what);
        reset();
        SetAudio({{"en", c.coding, 0, false, c.number}});
        sprm[1] = 0;
        update_audio_stream(0, 3);
        // A coding without ids expects no call at all, which is not the same as one call with an
        // empty list.
        const auto expected =
            c.ids.empty() ? std::vector<std::vector<u64>>{} : std::vector<std::vector<u64>>{c.ids};
        EXPECT_EQ(AddedIds(), expected) << "update_audio_stream";
        EXPECT_EQ(events(), (std::vector<Event>{{17, c.format}}));

        // Drops the first half's calls, so that the adds seen next are start_dvd's alone.
        clearAll();
        const u8 video[2] = {0x40, 0x00};
        navcalls::Answer("PEiStreamCtrlPrefill", 7);
        EXPECT_EQ(start_dvd(0, 0, nullptr, c.number, vtsi_mat.vts_audio_attr[0].attr, video), 7)
            << "playback starts in every case, with play_ni's result";
        EXPECT_EQ(AddedIds(), expected) << "start_dvd";
        EXPECT_EQ(log_.contains("start_dvd: ERROR: Audio decoding mode is not supported."), c.ids.empty());
    }
}

TEST_F(AudioSetupTest, TheFormatIsReportedOnlyWhenTheCodingChanges) {
    struct Case {
        const char* what;
        u8 coding;
        // The second attribute byte: quantisation in bits 7 and 6, sampling frequency in bits 5
        // and 4, channels in bits 2 to 0. Which of these counts as a change depends on the coding:
        // quantisation for LPCM, channels for MPEG, and the frequency in no row here.
        u8 firstSecond, secondSecond;
        bool reported;
    };
    const Case cases[] = {
        {"AC-3, another frequency", 0, 0x00, 0x10, false},
        {"LPCM, another quantisation", 4, 0x00, 0x40, true},
        {"LPCM, other channels", 4, 0x01, 0x05, false},
        {"MPEG-1, other channels", 2, 0x01, 0x05, true},
        {"MPEG-2, other channels", 3, 0x01, 0x05, true},
        {"MPEG-2, another frequency", 3, 0x01, 0x11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SetAudio(
            {{"en", c.coding, 0, false, 0, c.firstSecond}, {"fr", c.coding, 0, false, 1, c.secondSecond}});
        update_audio_stream(0, 3);
        EXPECT_EQ(events().size(), 1u) << "audio_mode 0xFF: the first always counts";
        EXPECT_EQ(audio_mode[0], c.coding);
        EXPECT_EQ(a_drc_fs, c.firstSecond);
        clearAll();
        update_audio_stream(1, 3);
        EXPECT_EQ(events().size(), c.reported ? 1u : 0u);
        // The new byte is stored even when nothing is reported, so the next change is compared
        // with the latest stream.
        EXPECT_EQ(audio_mode[1], c.secondSecond);
    }
}

TEST_F(AudioSetupTest, AttributeRecordFromTheDomainsAudio) {
    struct Case {
        u8 second;
        u64 sampling, channels;
    };
    // 0x15 splits into frequency 1, passed on as 8, and channel field 5, passed on as 5 + 1 = 6. A
    // channel field of 0 is the exception: it gives 0, not 1.
    for (const Case c : {Case{0x00, 7, 0}, Case{0x15, 8, 6}, Case{0x27, 6, 8}, Case{0x31, 6, 2}}) {
        SCOPED_TRACE(c.second);
        reset();
        SetAudio({{"en", 0, 0, false, 0, c.second}});
        sprm[1] = 0;
        update_audio_stream(0, 3);
        const auto added = navcalls::Named("PEiStreamCtrlDemuxAddAudioPS");
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].args[4], c.sampling);
        EXPECT_EQ(added[0].args[5], c.channels);
    }
    // A menu's audio is its own attribute set.
    reset();
    pgc_domain = DOMAIN_VMG_MENU;
    vmgi_mat.vmgm_audio_attr[1] = 0x15;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES a{};
    // Filled with 9 to show that the call clears the reserved fields.
    a.reserved2 = a.reserved3 = 9;
    get_audio_attributes(&a);
    EXPECT_EQ(a.samplingFrequency, 8u);
    EXPECT_EQ(a.channels, 6u);
    EXPECT_EQ(a.reserved2 + a.reserved3, 0u);
}

TEST_F(AudioSetupTest, AStreamNumberOutsideTheTitleSetIsRefused) {
    SetAudio({{"en"}, {"fr"}});
    // With two streams, 0 and 1, the number 2 is the first one outside. Both ways in are tried:
    // the direct call, and the register read by check_audio_changed.
    for (u32 stream : {2u, 8u, 14u, 15u, 0xFFFFu}) {
        update_audio_stream(stream, 3);
        sprm[1] = static_cast<u16>(stream);
        check_audio_changed();
    }
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddAudioPS").empty());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(log_.contains("update_audio_stream: the title set has no audio stream 8")) << log_.text();
}

TEST_F(AudioSetupTest, AFailedAddIsLoggedAndTheSubpictureFollowsTheAudiosLanguage) {
    SetAudio({{"en", 0, 0, false, 0}, {"fr", 0, 0, false, 1}});
    SetSubpictures({{"en", 0, false, {3}}, {"fr", 0, false, {4}}});
    dvd_system_params.subpicture_lang = 0;  // as the audio
    // Negative as a signed result, so the add counts as failed; the sub-picture must follow the
    // new language all the same.
    navcalls::Answer("PEiStreamCtrlDemuxAddAudioPS", static_cast<i32>(0x80000001));
    sprm[1] = 1;
    // Bit 6 of SPRM 2 is the display flag and the low bits are the stream, so 64 | 0 is stream 0
    // shown. The change to French must give 64 | 1.
    sprm[2] = 64 | 0;
    gSPUSubStreamID = 0x23;  // the English stream decoding
    gSPUStateInfo = SPU_STATE_DECODING;
    update_audio_stream(1, 3);
    EXPECT_TRUE(log_.contains("src/core/dvd/pgc_play:")) << log_.text();
    EXPECT_TRUE(log_.contains("PEiStreamCtrlDemuxAddAudioPS FAILED")) << log_.text();
    EXPECT_EQ(get_sprm(2), 64 | 1);
    // The French stream is decoded at once, not at the next VOB start.
    EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), (std::vector<std::vector<u64>>{{0xBD, 0x24}}));
    EXPECT_EQ(spu_is_decode_on(), 1u);

    reset();
    SetAudio({{"en"}, {"fr"}});
    SetSubpictures({{"en"}, {"fr"}});
    dvd_system_params.subpicture_lang = 1;  // a language of its own
    update_audio_stream(1, 3);
    // 62 means no sub-picture stream, with the display flag clear: the French stream is not picked
    // merely because the audio is French.
    EXPECT_EQ(get_sprm(2), 62u);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddSubpicPS").empty());
}

TEST_F(AudioSetupTest, ResumeSetsTheAudioUpOnlyWhenItChangedSinceTheStop) {
    SetAudio({{"en"}, {"fr", 0, 0, false, 1}});
    // The stream number held from before the stop. An equal SPRM 1 needs no new add; a different
    // one does.
    astn_in_pre_stop = 1;
    sprm[1] = 1;
    check_audio_changed();
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddAudioPS").empty());
    sprm[1] = 0;
    check_audio_changed();
    EXPECT_EQ(AddedIds(), (std::vector<std::vector<u64>>{{0xBD, 0x80, 0, 5}}));
}

}  // namespace
}  // namespace streams_test
