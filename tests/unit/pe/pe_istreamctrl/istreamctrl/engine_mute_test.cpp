// The audio mute reasons with which the command task brackets trick play,
// pauses, steps, stops, rate changes, flushes and audio changes: which reason
// is set, and which is lifted again on success and on failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_journal.h"
#include "handle_fixture.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace {

using strm_test::RecordingConsumer;

// A non-null address with no decoder behind it. The cases only need the consumer's decoder fields
// to differ from null, so no code on these paths may dereference it.
bdvd_decode* const kSomeDecoder = reinterpret_cast<bdvd_decode*>(uintptr_t{0x1000});

// One row is a command, the engine state it meets and the exact mute calls expected in answer. The
// defaults let a row name only the fields that matter to it. Designated initializers must follow
// the declaration order, so a new field's place here decides where the rows may set it.
struct MuteCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // characters that GoogleTest accepts in a name.
    const char* name;
    // Codes 45, 10, 12 and 13 get argument lists of their own in the test body; every other code
    // is sent with a1 alone.
    u32 code;
    // Written to StreamType. Going by the row names, 4 is BD-ROM, 5 DVD, 17 BDAV and 2 CD audio.
    i32 type;
    i32 state;
    u32 consumers;  // bit n: a consumer on input n
    // The first argument of the plain commands and the second one of 45. It also picks the input
    // whose consumer receives the decoders below.
    uintptr_t a1 = 0;
    u32 rate = 0;  // 45: the block's rate and direction
    u32 direction = 0;
    bool fails = false;  // the consumers answer PE_FAILURE
    u32 cddaSwitch = 0;  // fMuteCDDATrickPlay
    u32 decoders = 0;    // main consumer: bit 0 primary audio, bit 1 secondary audio decoder
    bool stillToNormal = false;
    // The expected journal in call order: a plus sets a reason, a minus lifts it, and an empty
    // list means that no mute call may happen at all. Reasons combine as bits: a flush with both
    // audio decoders gives 768, with the secondary one alone 512, which leaves 256 for the
    // primary.
    std::vector<std::string> mutes = {};
};

class MuteTest : public strm_test::EngineFixture, public ::testing::WithParamInterface<MuteCase> {
protected:
    // The switch is a global that outlives the fixture. Without this reset, a row that turns it on
    // would leave it on for later tests that never write it, such as the resume test below.
    void TearDown() override {
        fMuteCDDATrickPlay = 0;
        strm_test::EngineFixture::TearDown();
    }
};

// Builds the state that the row describes, sends one command and compares the mute calls made
// meanwhile. The command's own result is dropped in every branch, so a row says nothing about the
// return code, only about the muting.
TEST_P(MuteTest, BracketsTheCommand) {
    const MuteCase& c = GetParam();
    // Type and state are written straight into the handle, so no configure or play command has to
    // run first and leave mute calls of its own.
    h->StreamType = c.type;
    h->EngineState = c.state;
    fMuteCDDATrickPlay = c.cddaSwitch;
    for (u32 i = 0; i < PE_ISTREAMCTRL_INPUT_COUNT; ++i) {
        // A mask of 0x3 fills inputs 0 and 1, and 0xF fills inputs 0 to 3; the inputs left out get
        // no consumer.
        if (!(c.consumers & (1u << i))) continue;
        RecordingConsumer* consumer = AddConsumer(i);
        consumer->result = c.fails ? u32{PE_FAILURE} : 0u;
        // The decoders go to the consumer on input a1, which need not be input 0:
        // FlushBdromSecondaryAudio has a1 = 1 and decoders = 2, so input 1 gets a secondary audio
        // decoder. With a1 = 4, as in FlushBdromInputOutOfRange, no consumer in the mask matches.
        if (i == static_cast<u32>(c.a1)) {
            if (c.decoders & 1) consumer->m_hAudioDecoder = kSomeDecoder;
            if (c.decoders & 2) consumer->m_hSecondaryAudioDecoder = kSomeDecoder;
        }
        // Only the consumer on input 0 is prepared for the still. It starts from a zeroed rate,
        // and the rate after the still is set to 1000, the same value that the normal-rate rows
        // send with command 45.
        if (i == 0 && c.stillToNormal) {
            consumer->SetPlayRate(_tagPE_ISTREAMCTRL_PLAYRATE{});  // held in a still
            consumer->stillChangesRate = true;
            consumer->rateAfterStill.rate = 1000;
        }
    }
    // Zeroed first, so that for command 45 only the rate and the direction vary between rows.
    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    block.rate = c.rate;
    block.direction = c.direction;
    // Fixed records for the audio commands. Their rows check only the mute bracket around the
    // command, so the contents do not vary by row.
    _tagPE_ISTREAMCTRL_SYNC sync{1, 0};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{7, 2, 0, 0, 0, 0, 0, 0, 0};
    tagPE_ISTREAMCTRL_STREAM_ID ids{0xBD, 0x80};
    // Send takes its arguments as integers, so records travel as addresses. They are locals of
    // this test and must stay alive until Send returns.
    const auto p = [](const void* record) { return reinterpret_cast<uintptr_t>(record); };

    // Recording starts only after the consumers and records are in place, so that set-up cannot
    // add entries to the list being compared.
    config_journal::Start();
    switch (c.code) {
        case 45:
            (void)Send(45, p(&block), c.a1);
            break;
        case 10:
            (void)Send(10, p(&ids), 0x80, 0, 3, p(&audio), p(&sync));
            break;
        case 12:
        case 13:
            (void)Send(c.code, 0x1100, 0, 3, p(&audio), p(&sync));
            break;
        // Covers stop, pause, step, resume, still off and flush. Rows that leave a1 out send 0.
        default:
            (void)Send(c.code, c.a1);
            break;
    }
    // Compares the whole list, so a missing, extra or reordered call fails. For
    // NormalRateFailedMutesAgain, "-1" must come before "+1": the mute is lifted ahead of the rate
    // change and set again once the consumer refuses it.
    EXPECT_EQ(config_journal::Stop(), c.mutes);
}

// The rows are best read in pairs, success beside failure. Stream commands use 2 for input 0 and 4
// for input 1; the commands on the whole engine use both bits, 6, on BD-ROM, and 1 on DVD. The two
// audible CD rows expect the same "-1", because a failed trick rate that was never muted leaves
// nothing to take back. A failed stream resume expects an empty list, so its mute may be lifted
// only after success.
INSTANTIATE_TEST_SUITE_P(
    Engine, MuteTest,
    ::testing::Values(
        // A successful stop leaves its trick-play mute set; a failed one lifts it.
        MuteCase{.name = "StopBdromKeepsMute",
                 .code = 31,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .mutes = {"+6"}},
        MuteCase{.name = "StopFailedUndoes",
                 .code = 31,
                 .type = 5,
                 .state = 1,
                 .consumers = 0x1,
                 .mutes = {"+1", "-1"}},
        MuteCase{.name = "PauseBdrom", .code = 33, .type = 4, .state = 3, .consumers = 0xF, .mutes = {"+6"}},
        MuteCase{.name = "PauseFailed",
                 .code = 33,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .fails = true,
                 .mutes = {"+1", "-1"}},
        MuteCase{.name = "PauseSecondStream",
                 .code = 34,
                 .type = 17,
                 .state = 3,
                 .consumers = 0x3,
                 .a1 = 1,
                 .mutes = {"+4"}},
        MuteCase{.name = "PauseMainStreamFailed",
                 .code = 34,
                 .type = 17,
                 .state = 3,
                 .consumers = 0x3,
                 .a1 = 0,
                 .fails = true,
                 .mutes = {"+2", "-2"}},
        MuteCase{.name = "Step", .code = 41, .type = 5, .state = 3, .consumers = 0x1, .mutes = {"+1"}},
        MuteCase{.name = "StepFailed",
                 .code = 41,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .fails = true,
                 .mutes = {"+6", "-6"}},
        MuteCase{.name = "NormalRateUnmutes",
                 .code = 45,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 1000,
                 .mutes = {"-1"}},
        MuteCase{.name = "NormalRateFailedMutesAgain",
                 .code = 45,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 1000,
                 .fails = true,
                 .mutes = {"-1", "+1"}},
        MuteCase{.name = "TrickRateMutes",
                 .code = 45,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .rate = 2000,
                 .mutes = {"+6"}},
        MuteCase{.name = "BackwardAtNormalSpeedIsTrick",
                 .code = 45,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .rate = 1000,
                 .direction = 1,
                 .mutes = {"+6"}},
        MuteCase{.name = "TrickRateFailedUnmutes",
                 .code = 45,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 2000,
                 .fails = true,
                 .mutes = {"+1", "-1"}},
        // CD audio plays trick modes audibly unless the switch is on.
        MuteCase{.name = "CddaTrickAudible",
                 .code = 45,
                 .type = 2,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 2000,
                 .mutes = {"-1"}},
        MuteCase{.name = "CddaTrickAudibleFailed",
                 .code = 45,
                 .type = 2,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 2000,
                 .fails = true,
                 .mutes = {"-1"}},
        MuteCase{.name = "CddaTrickMutedBySwitch",
                 .code = 45,
                 .type = 2,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 2000,
                 .cddaSwitch = 1,
                 .mutes = {"+1"}},
        MuteCase{.name = "CddaTrickMutedFailed",
                 .code = 45,
                 .type = 2,
                 .state = 3,
                 .consumers = 0x1,
                 .rate = 2000,
                 .fails = true,
                 .cddaSwitch = 1,
                 .mutes = {"+1", "-1"}},
        MuteCase{.name = "ResumeSecondStream",
                 .code = 38,
                 .type = 17,
                 .state = 3,
                 .consumers = 0x3,
                 .a1 = 1,
                 .mutes = {"-4"}},
        MuteCase{.name = "ResumeMainStream",
                 .code = 38,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .a1 = 0,
                 .mutes = {"-2"}},
        MuteCase{.name = "ResumeOtherStream",
                 .code = 38,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .a1 = 2,
                 .mutes = {}},
        MuteCase{.name = "ResumeStreamFailed",
                 .code = 38,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .a1 = 0,
                 .fails = true,
                 .mutes = {}},
        // Flushes: the reason follows the consumer's audio decoders on BD-ROM.
        MuteCase{.name = "FlushDvd",
                 .code = 39,
                 .type = 5,
                 .state = 1,
                 .consumers = 0x1,
                 .mutes = {"+128", "-128"}},
        MuteCase{.name = "FlushBdromBothAudio",
                 .code = 39,
                 .type = 4,
                 .state = 1,
                 .consumers = 0xF,
                 .a1 = 0,
                 .decoders = 3,
                 .mutes = {"+768", "-768"}},
        MuteCase{.name = "FlushBdromSecondaryAudio",
                 .code = 39,
                 .type = 4,
                 .state = 1,
                 .consumers = 0xF,
                 .a1 = 1,
                 .decoders = 2,
                 .mutes = {"+512", "-512"}},
        MuteCase{.name = "FlushBdromNoAudio",
                 .code = 39,
                 .type = 4,
                 .state = 1,
                 .consumers = 0xF,
                 .a1 = 2,
                 .mutes = {}},
        MuteCase{.name = "FlushBdromInputOutOfRange",
                 .code = 39,
                 .type = 4,
                 .state = 1,
                 .consumers = 0xF,
                 .a1 = 4,
                 .mutes = {}},
        // Audio additions, whatever their handler answers.
        MuteCase{.name = "AudioTsBdrom",
                 .code = 12,
                 .type = 4,
                 .state = 1,
                 .consumers = 0xF,
                 .mutes = {"+768", "-768"}},
        MuteCase{.name = "SecondaryAudioTsBdrom",
                 .code = 13,
                 .type = 4,
                 .state = 1,
                 .consumers = 0xF,
                 .mutes = {"+512", "-512"}},
        MuteCase{.name = "SecondaryAudioTsBdav",
                 .code = 13,
                 .type = 17,
                 .state = 1,
                 .consumers = 0x3,
                 .mutes = {"+128", "-128"}},
        MuteCase{.name = "AudioPsDvd",
                 .code = 10,
                 .type = 5,
                 .state = 1,
                 .consumers = 0x1,
                 .mutes = {"+128", "-128"}},
        // Still off on BD-ROM lifts the trick-play mute when it brought back normal play.
        MuteCase{.name = "StillOffBackToNormal",
                 .code = 36,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .stillToNormal = true,
                 .mutes = {"-6"}},
        MuteCase{.name = "StillOffRateUnchanged",
                 .code = 36,
                 .type = 4,
                 .state = 3,
                 .consumers = 0xF,
                 .mutes = {}},
        MuteCase{.name = "StillOffNotBdrom",
                 .code = 36,
                 .type = 5,
                 .state = 3,
                 .consumers = 0x1,
                 .stillToNormal = true,
                 .mutes = {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Resume: the rate change back to normal lifts the trick-play mute (the
// resume handler's own mute decision comes first).
class ResumeMuteTest : public strm_test::EngineFixture {};

// Checks both halves of a resume on BD-ROM: the trick-play reason 6 is lifted as the last mute
// call, and the main consumer is told to run at the normal rate.
TEST_F(ResumeMuteTest, ResumeLiftsTheTrickPlayMuteAfterTheRateChange) {
    h->StreamType = 4;
    h->EngineState = 3;
    // Fills the same four inputs as the BD-ROM rows above with their mask of 0xF.
    for (u32 i = 0; i < 4; ++i) AddConsumer(i);
    config_journal::Start();
    EXPECT_EQ(Send(37, 0, 0), 0u);
    const std::vector<std::string> mutes = config_journal::Stop();
    // Has to stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(mutes.empty());
    // Only the last entry is compared; the entries before it belong to the resume handler's own
    // decision and are left open.
    EXPECT_EQ(mutes.back(), "-6");
    // The cast holds because the consumers in this test come from AddConsumer, which hands out
    // RecordingConsumer objects.
    auto* main = static_cast<RecordingConsumer*>(h->consumer[0]);
    // Asserted first, so that the argument below is read only if SetRate was called.
    ASSERT_TRUE(main->called("SetRate"));
    EXPECT_EQ(main->args[0], 1000);
}

}  // namespace
