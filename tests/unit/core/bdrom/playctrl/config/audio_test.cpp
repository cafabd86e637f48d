// Primary and secondary audio into the demultiplexer: where each entry type
// is read from, the coding and attribute tables, removal and failures.
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using mplsfix::audio;
using mplsfix::onSubPath;
using mplsfix::Stream;

// These tests turn one audio entry at a time into a playlist, run the real configuration call on
// it, and compare what the recording doubles saw. Each expected record reads PID, input, type,
// sampling frequency, channels, fifth word, sync mode, value. The parameterized cases vary the
// entry type and sub path type, while the plain tests vary codes, numbers and failures. The
// playlist has to be loaded before the call, and the records are compared whole, so an extra or
// missing demultiplexer call fails a test.
constexpr u8 kAc3 = 0x81;

struct AudioCase {
    const char* what;
    bool secondary;
    u8 entryType;
    u8 subPathType;  // of sub path 0, for entry type 2
    Call expected;   // empty name: nothing is added
};

// gtest builds a fresh fixture for each case, so playlist database, handle and recorded calls
// start anew and no case sees another's sub path.
class AudioTest : public ConfigTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioTest, EntryTypeChoosesInputAndSyncMode) {
    const AudioCase& c = GetParam();
    // 5.1 AC-3 at 48 kHz: type 5, sampling frequency 7, channels 9.
    Stream s = audio(0x1100, kAc3, 6, 1, "eng");
    // Entry type 1 keeps the stream as audio() builds it; types 2 and 3 are made to point at sub
    // path 0.
    if (c.entryType != 1) s = onSubPath(s, c.entryType, 0);
    mplsfix::Stn stn;
    if (c.secondary)
        stn.sa = {{s, {}}};
    else
        stn.pa = {s};
    // The sub path is loaded for main clip cases too. Its single sub play item gives entry types 2
    // and 3 something to resolve; without it they would end in the sub path failure that
    // AudioFailures checks.
    LoadStn(stn, {mplsfix::SubPath{.type = c.subPathType, .items = {mplsfix::SubPlayItem{}}}});
    const int result =
        c.secondary ? PbcPLCtrlConfigSecondaryAudio(h(), 0, 1) : PbcPLCtrlConfigPrimaryAudio(h(), 1, 0, 1);
    // Skipping a stream still counts as success: the primary entry of type 3 answers 0 although
    // nothing reaches the demultiplexer.
    EXPECT_EQ(result, 0);
    // An empty name demands complete silence, so a removal call in place of the add would fail the
    // case as well.
    if (c.expected.name.empty())
        EXPECT_TRUE(Calls().empty());
    else
        EXPECT_EQ(Calls(), std::vector<Call>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AudioTest,
    ::testing::Values(
        AudioCase{"primary in the main clip", false, 1, 5, {"AddAudioTS", {0x1100, 0, 5, 7, 9, 0, 1, 0}}},
        AudioCase{
            "primary on a synchronous sub path", false, 2, 5, {"AddAudioTS", {0x1100, 1, 5, 7, 9, 0, 2, 0}}},
        AudioCase{
            "primary on a slideshow sub path", false, 2, 2, {"AddAudioTS", {0x1100, 1, 5, 7, 9, 0, 0, 0}}},
        AudioCase{"primary muxed from a sub path is not added", false, 3, 5, {}},
        AudioCase{
            "secondary in the main clip", true, 1, 5, {"AddSecondaryAudioTS", {0x1100, 0, 5, 7, 9, 0, 2, 0}}},
        AudioCase{"secondary muxed with the main clip",
                  true,
                  3,
                  5,
                  {"AddSecondaryAudioTS", {0x1100, 0, 5, 7, 9, 0, 2, 0}}},
        AudioCase{"secondary on a synchronous sub path",
                  true,
                  2,
                  5,
                  {"AddSecondaryAudioTS", {0x1100, 1, 5, 7, 9, 0, 2, 0}}},
        AudioCase{"secondary on an asynchronous sub path",
                  true,
                  2,
                  6,
                  {"AddSecondaryAudioTS", {0x1100, 1, 5, 7, 9, 0, 1, 0}}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a parameter name, and the names
        // must differ. "primary in the main clip" becomes "primary_in_the_main_clip".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Coding type, presentation type and sampling frequency as the engine numbers them.
TEST_F(ConfigTest, AudioCodesAreTranslated) {
    struct Row {
        u8 coding, presentation, frequency;
        i64 type, frequencyCode, channels;
    };
    // Several inputs share a code: frequencies 4 and 14 both give 8, 5 and 12 both give 9, and
    // codings 0x84 and 0xA1 both give type 6. For example {0x83, 12, 5} must arrive as type 7,
    // frequency 9, channels 10.
    const Row rows[] = {
        {0x80, 1, 1, 3, 7, 0},  {0x82, 3, 4, 8, 8, 2},  {0x83, 12, 5, 7, 9, 10},
        {0x84, 6, 14, 6, 8, 9}, {0xA1, 3, 12, 6, 9, 2}, {0x85, 3, 1, 9, 7, 2},
        {0x86, 3, 1, 12, 7, 2}, {0xA2, 3, 1, 14, 7, 2}, {0x20, 2, 3, 26, 11, 11},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "coding 0x" << std::hex << int{r.coding});
        mplsfix::Stn stn;
        stn.pa = {audio(0x1100, r.coding, r.presentation, r.frequency, "eng")};
        LoadStn(stn);
        // Forgets the previous row's record, so the comparison below sees exactly one call.
        cfgdoubles::Reset();
        ASSERT_EQ(PbcPLCtrlConfigPrimaryAudio(h(), 1, 0, 1), 0);
        EXPECT_EQ(
            Calls(),
            (std::vector<Call>{{"AddAudioTS", {0x1100, 0, r.type, r.frequencyCode, r.channels, 0, 1, 0}}}));
    }
}

// Numbers outside the table remove the stream instead of failing.
TEST_F(ConfigTest, AudioNumberOutsideTheTableRemoves) {
    mplsfix::Stn stn;
    stn.pa = {audio(0x1100, kAc3, 6, 1, "eng"), audio(0x1101, kAc3, 6, 1, "fra")};
    stn.sa = {{audio(0x1A00, 0xA1, 3, 1, "eng"), {}}};
    LoadStn(stn);
    // Numbers count from 1. With two primary entries, 0 lies below the table and 3 is the first
    // beyond it; the single secondary entry makes 2 the first beyond its own.
    for (u32 number : {0u, 3u, 255u}) {
        cfgdoubles::Reset();
        EXPECT_EQ(PbcPLCtrlConfigPrimaryAudio(h(), 1, 0, number), 0);
        EXPECT_EQ(Names(), std::vector<std::string>{"RemoveAudio"}) << number;
    }
    for (u32 number : {0u, 2u}) {
        cfgdoubles::Reset();
        EXPECT_EQ(PbcPLCtrlConfigSecondaryAudio(h(), 0, number), 0);
        EXPECT_EQ(Names(), std::vector<std::string>{"RemoveSecondaryAudio"}) << number;
    }
}

// The fixture is loaded without sub paths, so the second primary entry and the secondary entry,
// both naming sub path 7, cannot be resolved.
TEST_F(ConfigTest, AudioFailures) {
    mplsfix::Stn stn;
    stn.pa = {audio(0x1100, kAc3, 6, 1, "eng"), onSubPath(audio(0x1101, kAc3, 6, 1, "fra"), 2, 7)};
    stn.sa = {{onSubPath(audio(0x1A00, 0xA1, 3, 1, "eng"), 2, 7), {}}};
    LoadStn(stn);
    // A play item the playlist does not have.
    EXPECT_EQ(PbcPLCtrlConfigPrimaryAudio(h(), 1, 4, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigPrimaryAudio: MPLSGetPlayItem() FAILED!"));
    // An entry naming a sub path the playlist does not have.
    EXPECT_EQ(PbcPLCtrlConfigPrimaryAudio(h(), 1, 0, 2), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigPrimaryAudio: MPLSGetSubPath() FAILED!"));
    EXPECT_EQ(PbcPLCtrlConfigSecondaryAudio(h(), 0, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigSecondaryAudio: Failed to get subpath!"));
    // The three refusals above all happen before the demultiplexer is reached. This has to be
    // checked before the scripted failure below, because a failing double still records its call.
    EXPECT_TRUE(Calls().empty());
    // The demultiplexer refuses.
    Script().failing = {"AddAudioTS"};
    // Entry 1 is valid by itself, so the -1 can only come from the scripted refusal.
    EXPECT_EQ(PbcPLCtrlConfigPrimaryAudio(h(), 1, 0, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigPrimaryAudio: PEiStreamCtrlDemuxAddAudioTS() FAILED!"));
}

}  // namespace
