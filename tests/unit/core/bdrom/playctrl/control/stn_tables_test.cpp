// The subtitle language capability table and its bit order, and selections
// over tables whose counts and reference lists disagree with what they hold.
#include <gtest/gtest.h>

#include <set>

#include "core/bdrom/playctrl/streamselect/pbc_stn_languages.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "recorders/log_capture.h"

namespace {

// Checks the language table's index arithmetic and then calls the selections with hand-built
// tables that no parser has checked. An index is 32 times the register's distance from PSR 48 plus
// the bit counted from the top, and register and mask are derived back from it. The later tests
// pass counts without arrays, reference counts larger than their lists, and null pointers, and
// expect a defined answer in each case.
TEST(StnLanguages, TellingPositionsCountFromTheTopOfEachRegister) {
    struct Position {
        const char* code;
        u32 psr, bit;
    };
    const Position positions[] = {{"abk", 48, 0},  {"zho", 50, 9},  {"eng", 51, 14},
                                  {"fra", 51, 28}, {"deu", 52, 10}, {"jpn", 53, 23},
                                  {"kor", 54, 17}, {"spa", 59, 7},  {"zun", 61, 13}};
    for (const Position& p : positions) {
        SCOPED_TRACE(p.code);
        const int index = PbcStnLanguageIndex(p.code);
        // For "eng" this is (51 - 48) * 32 + 14 = 110, and its mask is 1 << (31 - 14) = 0x20000.
        ASSERT_EQ(index, static_cast<int>((p.psr - 48) * 32 + p.bit));
        EXPECT_EQ(PbcStnLanguagePsr(static_cast<u32>(index)), p.psr);
        EXPECT_EQ(PbcStnLanguageMask(static_cast<u32>(index)), 1u << (31 - p.bit));
    }
    // The value the application writes into PSR 51 is English.
    EXPECT_EQ(PbcStnLanguageMask(static_cast<u32>(PbcStnLanguageIndex("eng"))), 0x20000u);
    // "zun" is the last code, at 13 * 32 + 13 = 429, so adding a code to the table or removing one
    // breaks this line.
    EXPECT_EQ(PbcStnLanguageIndex("zun"), static_cast<int>(kPbcStnLanguageCount) - 1);
    EXPECT_EQ(PbcStnLanguageIndex("xyz"), -1);
    // Bytes outside ASCII must end in the ordinary not-found answer.
    EXPECT_EQ(PbcStnLanguageIndex("\xFF\xFF\xFF"), -1);
}

TEST(StnLanguages, OnlyTheLanguagesBitAnswers) {
    tagPBC_STN_PSRS psrs{};
    psrs.textLanguages[51 - 48] = 0x20000;
    EXPECT_EQ(pbcstnselectCheckLanguageCapability(psrs, "eng"), 1);
    EXPECT_EQ(pbcstnselectCheckLanguageCapability(psrs, "fra"), 0);
    // Codes that exist answer through their own bit, but "qqq" has no index and stays 0 however
    // many bits are set.
    psrs.textLanguages[61 - 48] = 0xFFFFFFFF;  // the slots after the last code as well
    EXPECT_EQ(pbcstnselectCheckLanguageCapability(psrs, "zun"), 1);
    EXPECT_EQ(pbcstnselectCheckLanguageCapability(psrs, "zul"), 1);
    EXPECT_EQ(pbcstnselectCheckLanguageCapability(psrs, "qqq"), 0);
}

// A table handed in by a caller rather than the database: a count without
// its array and a reference count beyond the list's room are read only as
// far as the table holds.
TEST(StnBounds, CountsAreCheckedAgainstTheTable) {
    tagPBC_STN_PSRS psrs{};
    psrs.profile = 1u << 16;
    // Value initialisation leaves every array pointer null, so each count set below promises
    // entries that are not there.
    tagSTN_TABLE_db t{};
    t.number_of_primary_audio_stream_entries = 3;
    t.number_of_PG_textST_stream_entries = 2;
    t.number_of_PiP_PG_textST_stream_entries = 2;
    t.number_of_IG_stream_entries = 4;
    t.number_of_secondary_video_stream_entries = 5;
    t.number_of_secondary_audio_stream_entries = 6;
    u32 result = 0;
    EXPECT_EQ(PbcStnSelectAudioFrom(psrs, 2, &t, &result), 0);
    EXPECT_EQ(result, 2u);  // no entries: the number in force stays
    EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, 3, &t, &result, 1, 1), 0);
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(PbcStnSelectIG(9, &t, &result), 0);
    EXPECT_EQ(result, 9u);
    EXPECT_EQ(PbcStnSelectSecondaryVideoFrom(psrs, 4, &t, &result, 1, 0), 0);
    EXPECT_EQ(result, 4u);
    EXPECT_EQ(PbcStnSelectSecondaryAudioFrom(psrs, 5, &t, &result, 1, 1), 0);
    EXPECT_EQ(result, 5u);
    // The capability checks take a stream number from 1 and answer 0 when the array behind it is
    // null.
    EXPECT_EQ(pbcstnselectCheckAudioCapability(psrs, 1, &t, 0), 0);
    EXPECT_EQ(pbcstnselectCheckTextSTCapability(psrs, 1, &t), 0);
    EXPECT_EQ(pbcstnselectCheckSecondaryVideoCapability(psrs, 1, &t), 0);

    // Reference counts of 255 over lists of 32: an id past the room is never listed.
    tagSTN_ENTRY_db audio{};
    audio.stream_attributes.stream_coding_type = 0x81;
    // The entry's reference list stays zeroed, so each slot names primary audio id 0; the last
    // selection below depends on that.
    tagSEC_AUDIO_ENTRY_db secondary{};
    secondary.number_of_primary_audio_ref_entries = 255;
    tagSEC_VIDEO_ENTRY_db video{};
    video.number_of_secondary_audio_ref_entries = 255;
    video.number_of_PiP_PG_textST_ref_entries = 255;
    // Id 40 belongs to no stream in this table, so a match could only come from reading wrongly or
    // past the list.
    for (u8& r : video.secondary_audio_stream_id_ref) r = 40;
    for (u8& r : video.PiP_PG_textST_stream_id_ref) r = 40;
    tagSTN_ENTRY_db subtitles[2] = {};
    for (tagSTN_ENTRY_db& s : subtitles) s.stream_attributes.stream_coding_type = 0x90;
    tagSTN_TABLE_db refs{};
    refs.number_of_primary_audio_stream_entries = 1;
    refs.primary_audio = &audio;
    refs.number_of_secondary_audio_stream_entries = 1;
    refs.secondary_audio = &secondary;
    refs.number_of_secondary_video_stream_entries = 1;
    refs.secondary_video = &video;
    // Main and PiP subtitles share one array, main first, so counts of 1 and 1 need the two
    // elements of subtitles.
    refs.number_of_PG_textST_stream_entries = 1;
    refs.number_of_PiP_PG_textST_stream_entries = 1;
    refs.PG_textST = subtitles;
    // Here the secondary video's list is consulted and holds only 40, so nothing is admitted and
    // 255 comes back. The call with 0 in that place leaves this list out.
    EXPECT_EQ(PbcStnSelectSecondaryAudioFrom(psrs, 255, &refs, &result, 1, 1), 0);
    EXPECT_EQ(result, 255u);
    EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, 0, &refs, &result, 1, 1), 0);
    EXPECT_EQ(result, 4095u);
    EXPECT_EQ(PbcStnSelectSecondaryAudioFrom(psrs, 255, &refs, &result, 0, 1), 0);
    EXPECT_EQ(result, 1u);  // primary audio id 0 is in the first slot of the entry's list
}

TEST(StnBounds, NullTableOrResultIsRefusedBeforeAnyRegisterIsRead) {
    tagSTN_TABLE_db t{};
    u32 result = 0xDEAD;
    // The lambdas capture nothing and so convert to plain function pointers, which gives five
    // different signatures one shape.
    struct Call {
        const char* message;
        int (*call)(const tagSTN_TABLE_db*, u32*);
    };
    const Call calls[] = {
        {"PbcStnSelectAudio: NULL pointer!",
         [](const tagSTN_TABLE_db* t, u32* r) { return PbcStnSelectAudio(1, t, r); }},
        {"PbcStnSelectPGandST: NULL pointer!",
         [](const tagSTN_TABLE_db* t, u32* r) { return PbcStnSelectPGandST(1, t, r, 0, 0); }},
        {"PbcStnSelectIG: NULL pointer!",
         [](const tagSTN_TABLE_db* t, u32* r) { return PbcStnSelectIG(1, t, r); }},
        {"PbcStnSelectSecondaryVideo: NULL Pointer",
         [](const tagSTN_TABLE_db* t, u32* r) { return PbcStnSelectSecondaryVideo(1, t, r, 1, 0); }},
        {"PbcStnSelectSecondaryAudio: NULL Pointer",
         [](const tagSTN_TABLE_db* t, u32* r) { return PbcStnSelectSecondaryAudio(1, t, r, 0, 1); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        EXPECT_EQ(c.call(nullptr, &result), -2);
        EXPECT_EQ(c.call(&t, nullptr), -2);
        EXPECT_TRUE(log.contains(c.message));
        // The absence of this text is taken as the sign that the null check came before any
        // register access.
        EXPECT_FALSE(log.contains("not built"));
    }
    EXPECT_EQ(result, 0xDEADu);
}

}  // namespace
