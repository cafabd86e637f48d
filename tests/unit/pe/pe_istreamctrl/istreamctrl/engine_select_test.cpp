// The stream selections the command task carries out itself: their state,
// stream-type and input checks, and which consumer operations they call in
// which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "handle_fixture.h"
#include "recorders/log_capture.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace {

using strm_test::RecordingConsumer;

// An arbitrary value that differs from 0 and from the PE_ codes expected in the table. A row that
// expects it shows that the consumer's own result reached the caller, not a success or error code
// made up by the command.
constexpr u32 kConsumerResult = 0x1234;
// Choosing this value for a row has two effects: the result comparison is skipped, and the journal
// is compared only over as many leading calls as the row lists.
constexpr u32 kAnyResult = 0xDEADBEEF;  // decided by a handler of its own, not checked here

// One table row: the engine's situation before the command, the arguments that vary, and what must
// come out. The fields are filled by position, so a new field belongs after the existing ones, or
// the values of every row shift. The defaults let a row stop early, but a row that sets logs or
// journal has to spell out all fields before them.
struct SelectCase {
    const char* name;
    u32 code;
    i32 state;
    i32 type;
    // For example 0x7 puts consumers on inputs 0, 1 and 2 and leaves input 3 empty, and 0x0 leaves
    // even the main input without one.
    u32 consumers;  // bit n: a consumer on input n
    u32 input = 0;  // 6 and 11: the input; 16 and 18: the dependent-view input
    u32 id = 0;     // 14: the sub-picture stream asked for; 16 and 18: the dependent-view PID
    u8 ssMode = 1;
    u32 result = 0;
    std::vector<std::string> logs = {};
    std::vector<std::string> journal = {};  // consumer calls in order; for kAnyResult the first ones
};

// The test writes state and type straight into the handle instead of configuring and attaching, so
// a row can combine a state and a stream type freely, including pairs that a normal start-up would
// not reach with the given consumers.
class SelectTest : public strm_test::EngineFixture, public ::testing::WithParamInterface<SelectCase> {
protected:
    // The records are members, not locals of Run, so the addresses sent with a command stay valid
    // for the whole test while another task reads them.
    _tagPE_ISTREAMCTRL_SYNC sync{1, 0x90};
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    // The second value, 5, is the channel layout: the secondary audio test below finds it again in
    // SecondaryAudioChannels after a successful selection.
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{7, 5, 0, 0, 0, 0, 0, 0, 0};

    // Turns a row into the argument list of its command. The varying fields land in different
    // places: input is the third argument of 6 and 11 but the fourth of 16 and 18, while id is the
    // first argument of 14 and the third of 16 and 18. The rest are fixed values that the checks
    // in this table don't depend on.
    u32 Run(const SelectCase& c) {
        // Commands carry plain integers, so a record travels as its address and must outlive the
        // command.
        const auto p = [](const void* record) { return reinterpret_cast<uintptr_t>(record); };
        switch (c.code) {
            case 6:
                return Send(6, 0xE1, 0, c.input, 2, p(&sync), p(&video));
            case 11:
                return Send(11, 0xBD, 0x81, c.input, 3, p(&audio), p(&sync));
            case 14:
                return Send(14, c.id, 0x05, 0);
            case 16:
            case 18:
                // 0x1200 is the base stream's PID, c.id the dependent view's and c.input the input
                // that carries the dependent view. The last argument is the offset, of which the
                // low byte is stored, here 0x07 out of 0x107.
                return Send(c.code, 0x1200, 1, c.id, c.input, 0x107);
            default:
                // The remove commands 21, 23 and 24 take no arguments; what they do follows from
                // state and stream type alone.
                return Send(c.code);
        }
    }
};

// Sets up the handle, sends one command and compares three things: the result, the log lines and
// the consumer calls in order. A refusal row lists no calls, so the journal comparison also shows
// that the command was turned down before it touched a consumer.
TEST_P(SelectTest, ChecksThenCallsTheConsumers) {
    const SelectCase& c = GetParam();
    // State, type and output mode must be in place before Run, because the command task reads them
    // while it carries out the command.
    h->EngineState = c.state;
    h->StreamType = c.type;
    pe_->config.ssMode = c.ssMode;
    // Walks the bits of the mask. With 0x3 the inputs 0 and 1 get a consumer that answers 0x1234,
    // and inputs 2 and 3 stay null, which is what the rows about a missing consumer rely on.
    for (u32 i = 0; i < PE_ISTREAMCTRL_INPUT_COUNT; ++i)
        if (c.consumers & (1u << i)) AddConsumer(i)->result = kConsumerResult;
    // Command 14 first asks the main consumer which sub-picture it plays. Here the answer is 0x21,
    // active: a request for 0x21 ends with result 0 after DemuxGetSubpicPS, while a request for
    // 0x22 goes on to DemuxAddSubpicPS. SubpicNoConsumer has no main consumer, hence the null
    // check.
    if (c.code == 14 && h->consumer[0]) {
        auto* main = static_cast<RecordingConsumer*>(h->consumer[0]);
        main->subpicId = 0x21;
        main->subpicActive = 1;
    }
    // The capture has to exist before the command runs, or the lines logged during it would be
    // missed.
    LogCapture log;
    const u32 result = Run(c);
    // For kAnyResult the command ends in further work whose outcome this table leaves open, so
    // only the calls before that work are checked.
    if (c.result != kAnyResult) {
        EXPECT_EQ(result, c.result);
    }
    // Each listed line must appear somewhere in the log. Their order is not checked, and neither
    // are additional lines.
    for (const std::string& line : c.logs) {
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    }
    // Cuts the journal down to the length the row lists, so later calls don't count. The size
    // check comes first because resize would otherwise pad a short journal with empty strings and
    // hide how many calls were really made.
    if (c.result == kAnyResult) {
        ASSERT_GE(journal.size(), c.journal.size());
        journal.resize(c.journal.size());
    }
    // Compares the whole vector, so a call too many, a call missing or two calls swapped all fail.
    // Order matters: a stream is removed from one input before it is added on another.
    EXPECT_EQ(journal, c.journal);
}

// Log prefixes of the three program stream selections that have several refusal rows. The text
// after them tells the reasons apart, for instance a wrong state from a missing consumer, which
// both return PE_INVALID_STATE.
const std::string kSecVideo = "peiStrmDemuxSecondaryVideoPS -- ";
const std::string kSecAudio = "peiStrmDemuxSecondaryAudioPS -- ";
const std::string kSubpic = "peiStrmDemuxSubpicPS -- ";

// Read a row as name, code, state, type, consumers, input, id, ssMode, result, logs, journal.
// SecVideoOnPg, for example, sends 6 in state 2 with type 6 and consumers on inputs 0 and 1, and
// asks for input 1: input 0 drops its secondary video, input 1 adds it, and 0x1234 comes back. The
// refusal rows often break two rules at once to pin which one wins. SubpicTypeBeatsState is in
// state 1 with type 4, logs both refusals and returns the later one, PE_NOT_SUPPORTED.
INSTANTIATE_TEST_SUITE_P(
    Engine, SelectTest,
    ::testing::Values(
        // 6: secondary video of a program stream.
        SelectCase{
            "SecVideoNotReady", 6, 1, 5, 0x3, 0, 0, 1, PE_INVALID_STATE, {kSecVideo + "PE_INVALID_STATE"}},
        SelectCase{
            "SecVideoBdrom", 6, 2, 4, 0xF, 0, 0, 1, PE_NOT_SUPPORTED, {kSecVideo + "PE_NOT_SUPPORTED"}},
        SelectCase{
            "SecVideoRepackaged", 6, 2, 12, 0x1, 0, 0, 1, PE_NOT_SUPPORTED, {kSecVideo + "PE_NOT_SUPPORTED"}},
        SelectCase{
            "SecVideoInput2", 6, 2, 5, 0x7, 2, 0, 1, PE_INVALID_PARAM, {kSecVideo + "PE_INVALID_PARAM"}},
        SelectCase{"SecVideoOnPg",
                   6,
                   2,
                   6,
                   0x3,
                   1,
                   0,
                   1,
                   kConsumerResult,
                   {},
                   {"0:DemuxRemoveSecondaryVideoPS", "1:DemuxAddSecondaryVideoPS"}},
        SelectCase{
            "SecVideoOnMain", 6, 3, 5, 0x1, 0, 0, 1, kConsumerResult, {}, {"0:DemuxAddSecondaryVideoPS"}},
        SelectCase{"SecVideoNoConsumer",
                   6,
                   2,
                   5,
                   0x1,
                   1,
                   0,
                   1,
                   PE_INVALID_STATE,
                   {kSecVideo + "PE_INVALID_STATE (no consumer for input 1)"}},
        // 11: secondary audio of a program stream; a state refusal is
        // remembered, a later one replaces it, an input refusal comes at once.
        SelectCase{"SecAudioRemembered",
                   11,
                   1,
                   5,
                   0x3,
                   0,
                   0,
                   1,
                   PE_NOT_SUPPORTED,
                   {kSecAudio + "PE_INVALID_STATE", kSecAudio + "PE_NOT_SUPPORTED"}},
        SelectCase{
            "SecAudioInputFirst", 11, 1, 4, 0xF, 2, 0, 1, PE_INVALID_PARAM, {kSecAudio + "PE_INVALID_PARAM"}},
        SelectCase{"SecAudioOnPg",
                   11,
                   2,
                   4,
                   0xF,
                   1,
                   0,
                   1,
                   kConsumerResult,
                   {},
                   {"0:DemuxRemoveSecondaryAudioPS", "1:DemuxAddSecondaryAudioPS"}},
        // 14: sub-picture of a program stream.
        SelectCase{"SubpicTypeBeatsState",
                   14,
                   1,
                   4,
                   0xF,
                   0,
                   0x21,
                   1,
                   PE_NOT_SUPPORTED,
                   {kSubpic + "PE_INVALID_STATE", kSubpic + "PE_NOT_SUPPORTED"}},
        SelectCase{
            "SubpicNotReady", 14, 1, 5, 0x1, 0, 0x21, 1, PE_INVALID_STATE, {kSubpic + "PE_INVALID_STATE"}},
        SelectCase{"SubpicAlreadyActive", 14, 2, 5, 0x1, 0, 0x21, 1, 0, {}, {"0:DemuxGetSubpicPS"}},
        SelectCase{"SubpicSwitch",
                   14,
                   2,
                   15,
                   0x1,
                   0,
                   0x22,
                   1,
                   kConsumerResult,
                   {},
                   {"0:DemuxGetSubpicPS", "0:DemuxAddSubpicPS"}},
        SelectCase{"SubpicNoConsumer",
                   14,
                   2,
                   6,
                   0x0,
                   0,
                   0x22,
                   1,
                   PE_INVALID_STATE,
                   {kSubpic + "PE_INVALID_STATE (no consumer for input 0)"}},
        // 16 and 18: stereoscopic PG and IG.
        SelectCase{"SSPGNotReady",
                   16,
                   1,
                   4,
                   0xF,
                   1,
                   0x1201,
                   1,
                   PE_INVALID_STATE,
                   {"peiStrmDemuxSSPGTS -- PE_INVALID_STATE"}},
        SelectCase{"SSIGNotBdrom",
                   18,
                   2,
                   17,
                   0x3,
                   1,
                   0x1201,
                   1,
                   PE_NOT_SUPPORTED,
                   {"peiStrmDemuxSSIGTS -- PE_NOT_SUPPORTED"}},
        SelectCase{"SSPGNo3DOutput",
                   16,
                   2,
                   4,
                   0xF,
                   1,
                   0x1201,
                   0,
                   PE_INVALID_STATE,
                   {"peiStrmDemuxSSPGTS -- Stereo output not enabled"}},
        SelectCase{"SSPGDependentOnIg",
                   16,
                   2,
                   4,
                   0xF,
                   2,
                   0x1201,
                   1,
                   PE_INVALID_PARAM,
                   {"peiStrmDemuxSSPGTS -- PE_INVALID_PARAM"}},
        SelectCase{"SSIGDependentOnTs",
                   18,
                   2,
                   4,
                   0xF,
                   3,
                   0x1201,
                   1,
                   PE_INVALID_PARAM,
                   {"peiStrmDemuxSSIGTS -- PE_INVALID_PARAM"}},
        SelectCase{"SSIGMissingConsumer",
                   18,
                   2,
                   4,
                   0x3,
                   1,
                   0x1201,
                   1,
                   PE_INVALID_STATE,
                   {"peiStrmDemuxSSIGTS -- PE_INVALID_STATE (no consumer for input 2)"}},
        SelectCase{"SSPGDropsDependentViews",
                   16,
                   2,
                   4,
                   0xF,
                   1,
                   0x1201,
                   1,
                   kAnyResult,
                   {},
                   {"0:DemuxRemoveDependentPGTS(true)", "1:DemuxRemoveDependentPGTS(false)"}},
        SelectCase{"SSIGDropsDependentViews",
                   18,
                   3,
                   4,
                   0xF,
                   2,
                   0x1201,
                   1,
                   kAnyResult,
                   {},
                   {"0:DemuxRemoveDependentIGTS(true)", "1:DemuxRemoveDependentIGTS(true)",
                    "2:DemuxRemoveDependentIGTS(false)"}},
        SelectCase{"SSIGDependentOnPg",
                   18,
                   2,
                   4,
                   0xF,
                   1,
                   0x1201,
                   1,
                   kAnyResult,
                   {},
                   {"0:DemuxRemoveDependentIGTS(true)", "1:DemuxRemoveDependentIGTS(false)",
                    "2:DemuxRemoveDependentIGTS(true)"}},
        // 21: remove primary video.
        SelectCase{"RemoveVideoCdda",
                   21,
                   1,
                   2,
                   0x1,
                   0,
                   0,
                   1,
                   PE_NOT_SUPPORTED,
                   {"peiStrmRemoveVideo -- PE_INVALID_STATE", "peiStrmRemoveVideo -- PE_NOT_SUPPORTED"}},
        SelectCase{"RemoveVideoNotReady",
                   21,
                   1,
                   5,
                   0x1,
                   0,
                   0,
                   1,
                   PE_INVALID_STATE,
                   {"peiStrmRemoveVideo -- PE_INVALID_STATE"}},
        SelectCase{"RemoveVideoBdrom",
                   21,
                   2,
                   4,
                   0xF,
                   0,
                   0,
                   1,
                   0,
                   {},
                   {"0:DemuxRemoveVideoTS", "1:DemuxRemoveVideoTS"}},
        SelectCase{"RemoveVideoBdav", 21, 3, 17, 0x3, 0, 0, 1, 0, {}, {"0:DemuxRemoveVideoTS"}},
        SelectCase{"RemoveVideoDvd", 21, 2, 5, 0x1, 0, 0, 1, 0, {}, {"0:DemuxRemoveVideoPS"}},
        SelectCase{"RemoveVideoUnlistedType", 21, 2, 8, 0x1, 0, 0, 1, 0, {}, {}},
        // 23: remove primary audio.
        SelectCase{"RemoveAudioNotReady",
                   23,
                   1,
                   5,
                   0x1,
                   0,
                   0,
                   1,
                   PE_INVALID_STATE,
                   {"peiStrmRemoveAudio -- PE_INVALID_STATE"}},
        SelectCase{"RemoveAudioBdav",
                   23,
                   2,
                   17,
                   0x3,
                   0,
                   0,
                   1,
                   0,
                   {},
                   {"0:DemuxRemoveAudioTS", "1:DemuxRemoveAudioTS"}},
        SelectCase{"RemoveAudioCdda", 23, 2, 2, 0x1, 0, 0, 1, 0, {}, {"0:DemuxRemoveAudioPS"}},
        // 24: remove secondary audio.
        SelectCase{"RemoveSecAudioDvd",
                   24,
                   1,
                   5,
                   0x1,
                   0,
                   0,
                   1,
                   PE_NOT_SUPPORTED,
                   {"peiStrmRemoveSecondaryAudio -- PE_NOT_SUPPORTED"}},
        SelectCase{"RemoveSecAudioNotReady",
                   24,
                   1,
                   4,
                   0xF,
                   0,
                   0,
                   1,
                   PE_INVALID_STATE,
                   {"peiStrmRemoveSecondaryAudio -- PE_INVALID_STATE"}},
        SelectCase{"RemoveSecAudioBdrom",
                   24,
                   2,
                   4,
                   0xF,
                   0,
                   0,
                   1,
                   0,
                   {},
                   {"0:DemuxRemoveSecondaryAudioTS", "1:DemuxRemoveSecondaryAudioTS"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the checks that the table can't express: what a selection leaves behind in the handle, and
// the exact arguments that the consumer received.
class SelectEffectsTest : public strm_test::EngineFixture {};

// Sends the same selection twice, first with a consumer that fails and then with one that
// succeeds. The handle's record of the secondary audio must follow what the consumer really plays,
// so it may change only after the second.
TEST_F(SelectEffectsTest, SecondaryAudioRecordsTypeAndLayoutOnlyOnSuccess) {
    h->EngineState = 2;
    h->StreamType = 4;
    // The main input gets a consumer as well, since selecting on input 1 first removes secondary
    // audio from input 0, as the SecAudioOnPg row shows.
    AddConsumer(0);
    RecordingConsumer* pg = AddConsumer(1);
    _tagPE_ISTREAMCTRL_SYNC sync{1, 0};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{7, 5, 0, 0, 0, 0, 0, 0, 0};
    // The add call on input 1 fails, and the command has to hand that failure to the caller.
    pg->result = PE_FAILURE;
    EXPECT_EQ(
        Send(11, 0xBD, 0x81, 1, 3, reinterpret_cast<uintptr_t>(&audio), reinterpret_cast<uintptr_t>(&sync)),
        PE_FAILURE);
    EXPECT_EQ(h->SecondaryAudioType, 0u);
    pg->result = 0;
    EXPECT_EQ(
        Send(11, 0xBD, 0x81, 1, 3, reinterpret_cast<uintptr_t>(&audio), reinterpret_cast<uintptr_t>(&sync)),
        0u);
    // 3 is the type sent as the fourth argument of the command, and 5 is the layout from the
    // second value of the audio record.
    EXPECT_EQ(h->SecondaryAudioType, 3u);
    EXPECT_EQ(h->SecondaryAudioChannels, 5u);
    // Stops the test before the indexing below if the consumer was given a different number of
    // arguments.
    ASSERT_EQ(pg->args.size(), 6u);
    EXPECT_EQ(pg->args[0], 0xBD);
    EXPECT_EQ(pg->args[1], 0x81);
    EXPECT_EQ(pg->args[3], 1) << "sync mode from the record";
    // The consumer receives the address of the caller's record itself, not of a copy, so the
    // record must stay alive for as long as the consumer may use it.
    EXPECT_EQ(pg->args[5], static_cast<long>(reinterpret_cast<uintptr_t>(&audio)));
}

// The attribute record is optional: without one the consumer gets null and
// the layout falls back to stereo.
TEST_F(SelectEffectsTest, SecondaryAudioWithoutAttributesIsStereo) {
    h->EngineState = 2;
    h->StreamType = 4;
    AddConsumer(0);
    RecordingConsumer* pg = AddConsumer(1);
    _tagPE_ISTREAMCTRL_SYNC sync{1, 0};
    // Starts from 5, so that both outcomes can be told apart: unchanged after the failure, and
    // replaced by the stereo value after the success.
    h->SecondaryAudioChannels = 5;
    pg->result = PE_FAILURE;
    // The 0 before the sync record stands where the audio attributes would be.
    EXPECT_EQ(Send(11, 0xBD, 0x81, 1, 3, 0, reinterpret_cast<uintptr_t>(&sync)), PE_FAILURE);
    EXPECT_EQ(h->SecondaryAudioChannels, 5u) << "unchanged by a failure";
    pg->result = 0;
    EXPECT_EQ(Send(11, 0xBD, 0x81, 1, 3, 0, reinterpret_cast<uintptr_t>(&sync)), 0u);
    ASSERT_TRUE(pg->called("DemuxAddSecondaryAudioPS"));
    ASSERT_EQ(pg->args.size(), 6u);
    EXPECT_EQ(pg->args[5], 0) << "null passed on";
    EXPECT_EQ(h->SecondaryAudioType, 3u);
    EXPECT_EQ(h->SecondaryAudioChannels, static_cast<u32>(PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO));
}

// A refused removal leaves the audio playing, so its type must stay known. A removal that is
// carried out resets the type to none.
TEST_F(SelectEffectsTest, RemovingPrimaryAudioForgetsItsTypeUnlessRefused) {
    h->StreamType = 5;
    // Any type other than none would do here; it has to survive the refusal in state 1 and be gone
    // after the removal in state 2.
    h->PrimaryAudioType = 3;
    AddConsumer(0);
    h->EngineState = 1;
    EXPECT_EQ(Send(23), PE_INVALID_STATE);
    EXPECT_EQ(h->PrimaryAudioType.load(), 3);
    h->EngineState = 2;
    EXPECT_EQ(Send(23), 0u);
    EXPECT_EQ(h->PrimaryAudioType.load(), PE_ISTREAMCTRL_AUDIO_TYPE_NONE);
}

// For selections that also act on the platform's decoder and window, not just on the consumers.
// The helpers read and prepare the platform through its own calls, so the tests see the state the
// engine really left there.
class SelectPlatformTest : public strm_test::PlatformEngineFixture {
protected:
    // Fetches the settings afresh on each call, so a value read before a command can be compared
    // with one read after it. It uses EXPECT because a gtest ASSERT can't be used in a function
    // that returns a value.
    bdvd_decode_window_settings Window() {
        bdvd_decode_window_settings s{};
        EXPECT_EQ(bdvd_decode_window_get(WexaDecodeWindow, &s), bdvd_ok);
        return s;
    }
    // Puts an audio stream on the decoder directly, without the engine, so that there is something
    // to deselect. A failing ASSERT leaves only this helper, not the calling test, so the caller
    // has to check the outcome itself.
    void SelectAudio() {
        bdvd_decode_audio_params a{};
        a.stream_id = 0xBD;
        a.sub_stream_id = 0x80;
        a.format = bdvd_audio_format_ac3;
        a.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_audio_stream(WexaDecode, &a), bdvd_ok);
    }
};

// The offset id must not be written before the stereo output check has passed, or a refused
// command would still shift the graphics.
TEST_F(SelectPlatformTest, StereoGraphicsWithout3DOutputLeavesTheWindowAlone) {
    h->EngineState = 2;
    h->StreamType = 4;
    // With state, type and all four consumers in order, the output mode is the one thing left that
    // can cause the refusal.
    for (u32 i = 0; i < 4; ++i) AddConsumer(i);
    const bdvd_decode_window_settings before = Window();
    pe_->config.ssMode = 0;
    EXPECT_EQ(Send(16, 0x1200, 1, 0x1201, 1, 0x42), PE_INVALID_STATE);
    EXPECT_EQ(Window().pg_offset_id, before.pg_offset_id);
    // The refusal also comes before the dependent views are dropped, which would otherwise appear
    // here as remove calls.
    EXPECT_TRUE(journal.empty());
}

// Without a dependent view the base stream is added as a plain one, and the
// offset id still reaches the window, in the plane's own byte.
TEST_F(SelectPlatformTest, StereoGraphicsStoresTheOffsetIdForItsPlane) {
    h->EngineState = 2;
    h->StreamType = 4;
    for (u32 i = 0; i < 4; ++i) AddConsumer(i);
    // Stereo output is on, so both commands get past the check that stops the test above.
    // 0xFFFFFFFF as the dependent PID means that there is no dependent view. The results are
    // ignored, because the test is about the window.
    pe_->config.ssMode = 1;
    (void)Send(16, 0x1200, 1, 0xFFFFFFFF, 0, 0x142);
    // The offset sent was 0x142, and 0x142 & 0xFF is 0x42.
    EXPECT_EQ(Window().pg_offset_id, 0x42) << "low byte of the offset";
    // Kept so that the IG command can be shown to write its own field and leave the PG value as it
    // was.
    const u8 pg = Window().pg_offset_id;
    (void)Send(18, 0x1400, 2, 0xFFFFFFFF, 0, 0x07);
    EXPECT_EQ(Window().ig_offset_id, 0x07);
    EXPECT_EQ(Window().pg_offset_id, pg);
}

// A row varies the two conditions for deselecting, the engine state and the switch, and gives the
// decoder's expected state afterwards.
struct DeselectCase {
    const char* name;
    i32 state;
    u32 deselect;  // fEnableStreamDeselect
    bool stillSelected;
};

class DeselectTest : public SelectPlatformTest, public ::testing::WithParamInterface<DeselectCase> {};

// The platform stream is deselected only by a ready (not running) engine with
// the switch on; the consumer's stream goes in every case.
TEST_P(DeselectTest, RemoveAudioDeselectsOnlyWhenAskedAndReady) {
    const DeselectCase& c = GetParam();
    h->StreamType = 5;
    h->EngineState = c.state;
    // The switch is a global that the engine reads during the command, so it is set before the
    // removal is sent.
    fEnableStreamDeselect = c.deselect;
    AddConsumer(0);
    SelectAudio();
    // Without this check a failed preparation would look like a successful deselection in the rows
    // that expect false.
    ASSERT_TRUE(standin::decode::Decoder(1).audio_selected);
    EXPECT_EQ(Send(23), 0u);
    // Looks at the decoder itself, since the command returns 0 whether or not it deselected the
    // stream.
    EXPECT_EQ(standin::decode::Decoder(1).audio_selected, c.stillSelected);
    EXPECT_EQ(journal, std::vector<std::string>{"0:DemuxRemoveAudioPS"});
}

// The three rows change one condition at a time: state 2 with the switch off keeps the stream,
// state 2 with it on deselects, and state 3 with it on keeps it again.
INSTANTIATE_TEST_SUITE_P(Engine, DeselectTest,
                         ::testing::Values(DeselectCase{"SwitchOff", 2, 0, true},
                                           DeselectCase{"SwitchOnReady", 2, 1, false},
                                           DeselectCase{"SwitchOnRunning", 3, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player without the stereoscopic memory mode plays the base view as AVC;
// one with it adds both views and records the stereo type.
TEST_F(SelectPlatformTest, StereoVideoFallsBackToTheBaseViewOnA2DPlayer) {
    h->EngineState = 2;
    h->StreamType = 4;
    for (u32 i = 0; i < 4; ++i) AddConsumer(i);
    auto* main = static_cast<RecordingConsumer*>(h->consumer[0]);
    // The first value is the PID of the dependent view, which must turn up in the consumer's
    // arguments when both views are added.
    _tagPE_ISTREAMCTRL_DEPENDENT_VIEW dependent{0x1012, 1};
    _tagPE_ISTREAMCTRL_SYNC sync{1, 0};
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    // Both halves of the test send this identical command, so the different outcomes come from the
    // platform's memory mode support alone.
    const auto send = [&] {
        return Send(8, 0x1011, 0, reinterpret_cast<uintptr_t>(&dependent), 11,
                    reinterpret_cast<uintptr_t>(&sync), reinterpret_cast<uintptr_t>(&video));
    };

    // Makes the platform report the stereoscopic memory mode as not supported, which the command
    // has to find out before it picks a consumer call.
    standin::decode::SetVideoMemModeSupport(5, false, 0);
    {
        LogCapture log;
        EXPECT_EQ(send(), 0u);
        EXPECT_TRUE(log.contains("peiStrmEngine: Playing AVC Base stream only on 2D players"));
    }
    // The command asked for type 11, but the handle records the type that is really played, 1.
    EXPECT_EQ(h->PrimaryVideoType.load(), 1) << "AVC";
    ASSERT_TRUE(main->called("DemuxAddVideoTS"));
    // The consumer gets the base PID and the replaced type, so it too sees a plain AVC stream.
    EXPECT_EQ(main->args, (std::vector<long>{0x1011, 1}));
    EXPECT_FALSE(main->called("DemuxAddSSVideoTS"));

    standin::decode::SetVideoMemModeSupport(5, true, 0);
    // Drops the calls of the first half, so that the check below can be met only by the second
    // command.
    main->calls.clear();
    (void)send();
    ASSERT_TRUE(main->called("DemuxAddSSVideoTS")) << "both views on a 3D player";
    EXPECT_EQ(main->args[2], 0x1012) << "the dependent-view PID from the record";

    // Type 11 needs the dependent-view record, so a null address in its place is refused with an
    // error instead of being read.
    EXPECT_EQ(Send(8, 0x1011, 0, 0, 11), PE_NULL_POINTER) << "no dependent-view record";
}

}  // namespace
