// Mute reasons, the host's per-output mute and their re-application, inside a
// whole configuration, as the stand-in audio outputs record them.
//
// To see not only what the platform holds but whether it was called at all,
// every step of a scenario first turns each platform output and stream to the
// opposite of what it holds: a target the engine leaves alone still shows the
// flipped value afterwards, a target it writes shows the engine's value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;

constexpr u32 kOutputs = 6;
constexpr u32 kStreams = BDVD_AUDIO_MIXER_STREAMS;

enum class Op { Mute, UnMute, Host, StreamValue, Reapply };

struct Step {
    Op op;
    u32 arg;        // reasons, host output or stream
    int value = 0;  // host mute value / stream mute value
    // Per platform output 0 to 5 and stream 0 to 10: '.' not called by the
    // step, '1' called with mute on, '0' called with mute off.
    const char* outputs = "......";
    // Play indexes this string for each stream, so it needs kStreams characters. A step that
    // leaves out both strings asserts that no target was touched.
    const char* streams = "...........";
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// One fixture instance serves a whole TEST_F, so scenarios played in a loop share the engine's
// state. A scenario that leaves a reason set would change which later calls reach the platform.
class MuteTest : public PeConfigTest {
protected:
    // Writes to the platform without telling the engine, whose masks and stored values stay as
    // they were. A target the step leaves alone keeps the flipped value, and the next flip turns
    // it back.
    void FlipPlatform() {
        for (u32 n = 0; n < kOutputs; ++n)
            (void)bdvd_audio_output_set_mute(static_cast<bdvd_audio_output_e>(n), !audio::Output(n).muted, 0);
        for (u32 n = 0; n < kStreams; ++n) {
            // The current mute_flag is passed back unchanged, so the flag check at the end of the
            // reapply test still sees what the engine wrote.
            const audio::StreamLevels s = audio::Stream(n);
            (void)bdvd_audio_output_set_stream_mute(n, !s.muted, s.mute_flag);
        }
    }

    u32 Run(const Step& s) {
        switch (s.op) {
            case Op::Mute:
                return peAudioMute(pe(), s.arg);
            case Op::UnMute:
                return peAudioUnMute(pe(), s.arg);
            case Op::Host:
                return PEiConfigureAMSetMute(pe(), s.arg, s.value);
            case Op::StreamValue:
                // What the mixer-level stream mute stores.
                config()->StreamMuteState[s.arg] = static_cast<u32>(s.value);
                return PE_SUCCESS;
            case Op::Reapply:
                return peAudioReapplyMutes(pe());
        }
        // Reached only for a value outside the enumeration, and then fails the status check in
        // Play.
        return PE_FAILURE;
    }

    // Checks one step against its expectation string.
    static void Expect(const char* what, u32 n, char expected, bool before, bool after) {
        SCOPED_TRACE(std::string(what) + " " + std::to_string(n));
        // The before value is read after the flip. A stream held muted is flipped to un-muted, so
        // a needless second mute makes after differ from before and fails the '.' case.
        if (expected == '.')
            EXPECT_EQ(after, before) << "called although nothing changed";
        else
            EXPECT_EQ(after, expected == '1');
    }

    void Play(const Scenario& sc) {
        SCOPED_TRACE(sc.name);
        for (size_t i = 0; i < sc.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = sc.steps[i];
            // The flip must come before the snapshot: values read earlier would be the unflipped
            // ones, and each '.' target would fail.
            FlipPlatform();
            bool outBefore[kOutputs], streamBefore[kStreams];
            for (u32 n = 0; n < kOutputs; ++n) outBefore[n] = audio::Output(n).muted;
            for (u32 n = 0; n < kStreams; ++n) streamBefore[n] = audio::Stream(n).muted;
            EXPECT_EQ(Run(s), PE_SUCCESS);
            for (u32 n = 0; n < kOutputs; ++n)
                Expect("output", n, s.outputs[n], outBefore[n], audio::Output(n).muted);
            for (u32 n = 0; n < kStreams; ++n)
                Expect("stream", n, s.streams[n], streamBefore[n], audio::Stream(n).muted);
        }
    }
};

// Reasons 0x2 and 0x100 go to the primary stream 0, 0x4 and 0x200 to the secondary stream 1, and
// the other bits used here to output 5. So 0x187 splits into 0x81 for the outputs, 0x102 for
// stream 0 and 0x4 for stream 1. A reason call reaches the platform only when a target's mask
// moves between zero and non-zero.
TEST_F(MuteTest, ReasonsCombineAndClearPerTarget) {
    // In the stream scenario, 0x306 sets masks 0x102 and 0x204. Un-muting 0x2 leaves 0x100, so
    // nothing is called; un-muting 0x100 empties the primary mask and releases stream 0.
    const std::vector<Scenario> scenarios = {
        {"two owners of all outputs: only the first mute and the last un-mute reach the platform",
         {{Op::Mute, 0x8, 0, ".....1"},
          {Op::Mute, 0x40},
          {Op::UnMute, 0x8},
          {Op::UnMute, 0x40, 0, ".....0"}}},
        {"stream reasons go to their streams, not to the outputs",
         {{Op::Mute, 0x306, 0, "......", "11........."},
          {Op::UnMute, 0x2},
          {Op::UnMute, 0x100, 0, "......", "0.........."},
          {Op::UnMute, 0x204, 0, "......", ".0........."}}},
        {"one call splits three ways",
         {{Op::Mute, 0x187, 0, ".....1", "11........."}, {Op::UnMute, 0x187, 0, ".....0", "00........."}}},
        {"a reason removed that was never added, or added twice, changes nothing",
         {{Op::UnMute, 0x8},
          {Op::Mute, 0x400, 0, ".....1"},
          {Op::Mute, 0x400},
          {Op::UnMute, 0x400, 0, ".....0"},
          {Op::UnMute, 0x400}}},
        {"unknown bits mute all outputs", {{Op::Mute, 0x800, 0, ".....1"}, {Op::UnMute, 0x800, 0, ".....0"}}},
        {"reasons 0 call nothing", {{Op::Mute, 0}, {Op::UnMute, 0}}},
    };
    for (const Scenario& sc : scenarios) Play(sc);
}

// Output 5 receives the host value combined with the reason mask. With host output 4 on, removing
// the last reason 0x10 writes 1 again, and with reason 0x40 held, a host value of 0 also writes 1.
// Unlike a reason call, a host call is passed on even when the effective mute stays the same.
TEST_F(MuteTest, HostMuteStaysApartFromTheReasons) {
    // Host and platform outputs are numbered differently: host 0 drives platform 0 and 1, hosts 1
    // to 3 drive 2 to 4, and host 4 drives the all-outputs target 5. Host 5 succeeds without a
    // platform call.
    const std::vector<Scenario> scenarios = {
        {"each host output reaches its platform outputs",
         {{Op::Host, 0, 1, "11...."},
          {Op::Host, 1, 1, "..1..."},
          {Op::Host, 2, 1, "...1.."},
          {Op::Host, 3, 1, "....1."},
          {Op::Host, 4, 1, ".....1"},
          {Op::Host, 5, 1},
          {Op::Host, 0, 0, "00...."},
          {Op::Host, 4, 0, ".....0"}}},
        {"the host's all-outputs mute outlasts the last reason",
         {{Op::Host, 4, 1, ".....1"},
          {Op::Mute, 0x10, 0, ".....1"},
          {Op::UnMute, 0x10, 0, ".....1"},
          {Op::Host, 4, 0, ".....0"}}},
        {"the host cannot lift a reason mute of all outputs",
         {{Op::Mute, 0x40, 0, ".....1"}, {Op::Host, 4, 0, ".....1"}, {Op::UnMute, 0x40, 0, ".....0"}}},
        {"a reason on all outputs leaves the host's single outputs alone",
         {{Op::Host, 2, 1, "...1.."}, {Op::Mute, 0x80, 0, ".....1"}, {Op::UnMute, 0x80, 0, ".....0"}}},
        {"a stream mute value outlasts the last stream reason",
         {{Op::StreamValue, 0, 1},
          {Op::Mute, 0x2, 0, "......", "1.........."},
          {Op::UnMute, 0x2, 0, "......", "1.........."},
          {Op::StreamValue, 1, 1},
          {Op::Mute, 0x4, 0, "......", ".1........."},
          {Op::StreamValue, 1, 0},
          {Op::UnMute, 0x4, 0, "......", ".0........."}}},
    };
    for (const Scenario& sc : scenarios) Play(sc);
}

TEST_F(MuteTest, ReapplyWritesTheEffectiveMuteOfEveryOutputAndStream) {
    // Reapply calls each target, muted or not, so its strings hold no dots. In the first one,
    // output 2 is on from host 1, output 5 from reason 0x8, stream 1 from reason 0x200, and
    // streams 5 and 10 from stored values, where 3 counts as on. Removing 0x208 leaves only the
    // host and stored values.
    Play({"reapply",
          {{Op::Host, 1, 1, "..1..."},
           {Op::Mute, 0x8, 0, ".....1"},
           {Op::Mute, 0x200, 0, "......", ".1........."},
           {Op::StreamValue, 5, 1},
           {Op::StreamValue, 10, 3},
           {Op::Reapply, 0, 0, "001001", "01000100001"},
           {Op::UnMute, 0x208, 0, ".....0", ".0........."},
           {Op::Reapply, 0, 0, "001000", "00000100001"}}});
    // The programme streams carry the reasons' flag, the sounds do not.
    for (u32 n = 0; n < kStreams; ++n) EXPECT_EQ(audio::Stream(n).mute_flag, n <= 1) << "stream " << n;
}

// Values come back as they were stored, not reduced to 0 or 1, so 7 and 3 return unchanged.
TEST_F(MuteTest, GettersGiveTheStoredValues) {
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), 0, 7), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), 2, 3), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), 3, 1), PE_SUCCESS);
    ASSERT_EQ(peAudioMute(pe(), 0x40), PE_SUCCESS);
    // Reason 0x40 is already set, so output 5 stays muted while the host's value is 0, which lets
    // the read below tell the two apart.
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), 4, 0), PE_SUCCESS);
    struct Row {
        u32 output;
        u32 expected;
    };
    // Output 4 answers the host's value, not the effective mute.
    for (const Row row : {Row{0, 7}, Row{1, 0}, Row{2, 3}, Row{3, 1}, Row{4, 0}}) {
        u32 value = 99;
        EXPECT_EQ(PEiConfigureAMGetMute(pe(), row.output, &value), PE_SUCCESS);
        EXPECT_EQ(value, row.expected) << "output " << row.output;
    }
    // The array is indexed by platform output, and host output 0 fills slots 0 and 1. That is why
    // slot 1 holds 7 although host output 1 reads 0 above.
    EXPECT_EQ(config()->AudioOutputMute[1], 7u);

    config()->StreamMuteState[0] = 1;
    config()->StreamMuteState[10] = 5;
    for (const Row row : {Row{0, 1}, Row{1, 0}, Row{10, 5}}) {
        u32 value = 99;
        EXPECT_EQ(PEiConfigureAMGetStreamMute(pe(), row.output, &value), PE_SUCCESS);
        EXPECT_EQ(value, row.expected) << "stream " << row.output;
    }
}

// Called directly with reasons 0, a mask operation logs an error but still succeeds and acts on
// all 32 bits.
TEST_F(MuteTest, MaskOperationWithoutReasonsStandsForEveryReason) {
    struct Row {
        u32 (*op)(void*, int, u32);
        const char* name;
        u32 tagICONFIGUREHANDLE::*mask;
        bool (*platform)();
    };
    const Row rows[] = {
        {peiconfigAudioAllOutputMute, "peiconfigAudioAllOutputMute", &tagICONFIGUREHANDLE::AllOutputMuteMask,
         [] { return audio::Output(5).muted; }},
        {peiconfigAudioPrimaryStreamMute, "peiconfigAudioPrimaryStreamMute",
         &tagICONFIGUREHANDLE::primaryStreamMuteMask, [] { return audio::Stream(0).muted; }},
        {peiconfigAudioSecondaryStreamMute, "peiconfigAudioSecondaryStreamMute",
         &tagICONFIGUREHANDLE::secondaryStreamMuteMask, [] { return audio::Stream(1).muted; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from a partly filled mask: muting with 0 takes it from 0x2 to 0xFFFFFFFF, and
        // un-muting with 0 clears it completely instead of going back to 0x2.
        ASSERT_EQ(row.op(pe(), 1, 0x2), PE_SUCCESS);
        LogCapture log;
        EXPECT_EQ(row.op(pe(), 1, 0), PE_SUCCESS);
        EXPECT_TRUE(
            log.contains(std::string(row.name) + ":  ERROR! - reason for mute/un-mute was not given"));
        EXPECT_EQ(config()->*row.mask, 0xFFFFFFFFu);
        EXPECT_TRUE(row.platform());
        EXPECT_EQ(row.op(pe(), 0, 0), PE_SUCCESS);
        EXPECT_EQ(config()->*row.mask, 0u);
        EXPECT_FALSE(row.platform());
    }
    // The routing entry points call nothing for reasons 0, so log nothing.
    LogCapture log;
    EXPECT_EQ(peAudioMute(pe(), 0), PE_SUCCESS);
    EXPECT_FALSE(log.contains("ERROR!"));
}

// The functions answer bad arguments differently. Output 5 is refused by the getter but accepted
// without effect by the setter, and a null result pointer gives PE_INVALID_PARAM from one getter
// and PE_NULL_POINTER from the other.
TEST_F(MuteTest, ArgumentChecks) {
    u32 value = 42;
    EXPECT_EQ(PEiConfigureAMGetMute(pe(), 5, &value), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureAMGetMute(pe(), 0, nullptr), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureAMGetStreamMute(pe(), 0, nullptr), PE_NULL_POINTER);
    {
        LogCapture log;
        EXPECT_EQ(PEiConfigureAMGetStreamMute(pe(), 11, &value), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains("PEiConfigureAMGetStreamMute"));
    }
    EXPECT_EQ(value, 42u);
    // An output of 5 or more stores nothing.
    EXPECT_EQ(PEiConfigureAMSetMute(pe(), 5, 1), PE_SUCCESS);
    // Taken as a signed index this would be -1 and would pass a check for less than 5.
    EXPECT_EQ(PEiConfigureAMSetMute(pe(), 0xFFFFFFFF, 1), PE_SUCCESS);
    for (u32 n = 0; n < kOutputs; ++n) EXPECT_EQ(config()->AudioOutputMute[n], 0u);
}

// The handle is checked first: the row with a null result pointer still answers PE_INVALID_HANDLE
// for a null handle, and PE_NULL_POINTER only once a handle is given.
TEST(MuteHandles, NullAndMissingConfiguration) {
    tagPEHANDLE bare{};  // no configuration, no platform mutex
    u32 value = 0;
    struct Row {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer, and each
        // fills in the remaining arguments of its function.
        u32 (*call)(void* pe, u32* out);
        u32 missingConfig;  // with a PE handle whose configuration is missing
    };
    const Row rows[] = {
        {"peAudioMute", [](void* pe, u32*) { return peAudioMute(pe, 0x8); }, PE_INVALID_STATE},
        {"peAudioUnMute", [](void* pe, u32*) { return peAudioUnMute(pe, 0x306); }, PE_INVALID_STATE},
        {"peAudioReapplyMutes", [](void* pe, u32*) { return peAudioReapplyMutes(pe); }, PE_INVALID_STATE},
        {"peiconfigAudioAllOutputMute", [](void* pe, u32*) { return peiconfigAudioAllOutputMute(pe, 1, 1); },
         PE_INVALID_STATE},
        {"peiconfigAudioPrimaryStreamMute",
         [](void* pe, u32*) { return peiconfigAudioPrimaryStreamMute(pe, 1, 2); }, PE_INVALID_STATE},
        {"peiconfigAudioSecondaryStreamMute",
         [](void* pe, u32*) { return peiconfigAudioSecondaryStreamMute(pe, 1, 4); }, PE_INVALID_STATE},
        {"PEiConfigureAMSetMute", [](void* pe, u32*) { return PEiConfigureAMSetMute(pe, 0, 1); },
         PE_INVALID_STATE},
        {"PEiConfigureAMGetMute", [](void* pe, u32* out) { return PEiConfigureAMGetMute(pe, 0, out); },
         PE_INVALID_STATE},
        {"PEiConfigureAMGetStreamMute",
         [](void* pe, u32* out) { return PEiConfigureAMGetStreamMute(pe, 0, out); }, PE_INVALID_STATE},
        // A null result pointer is told before the missing configuration.
        {"PEiConfigureAMGetStreamMute null",
         [](void* pe, u32*) { return PEiConfigureAMGetStreamMute(pe, 0, nullptr); }, PE_NULL_POINTER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(nullptr, &value), PE_INVALID_HANDLE);
        EXPECT_EQ(row.call(&bare, &value), row.missingConfig);
    }
}

// Bit 0x20 has no label although its neighbours do, so it prints as unknown. Each unknown bit gets
// its own entry: 0x1800 gives two, and 0x80000448 gives the labels of 0x8, 0x40 and 0x400 followed
// by one for the top bit. Every entry starts with a space.
TEST(MuteReasonPrinter, LabelsLowestBitFirst) {
    struct Row {
        u32 mask;
        const char* text;
    };
    for (const Row row : {
             Row{0, ""},
             Row{0x1, " TrickPlay Output"},
             Row{0x7FF & ~0x20u,
                 " TrickPlay Output TrickPlay Primary TrickPlay Secondary PEiconfigAdjustVideoOutput Netflix"
                 " Standby AbruptStop Output AbruptStop Primary AbruptStop Secondary MediaFileStop"},
             Row{0x20, " Unknown[0x00000020]"},
             Row{0x80000448, " PEiconfigAdjustVideoOutput Standby MediaFileStop Unknown[0x80000000]"},
             Row{0x1800, " Unknown[0x00000800] Unknown[0x00001000]"},
         }) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(PeMuteReasonLabels(row.mask), row.text);
        LogCapture log;
        peiconfigPrintMuteReasons(row.mask);
        // The printer ends the labels with one newline, but logs nothing at all for mask 0, not
        // even an empty line.
        EXPECT_EQ(log.text(), row.mask ? std::string(row.text) + "\n" : std::string());
    }
}

// Sets pe_debug_mute to y, under which the mute functions log their trace lines.
class MuteTraceTest : public MuteTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options o;
        o.env = {{"pe_debug_mute", "y"}};
        return o;
    }
};

// The blocks share one engine and depend on their order: reason 0x40 from the first block still
// holds in the last.
TEST_F(MuteTraceTest, MaskOperationsTellWhatTheyDo) {
    {
        LogCapture log;
        ASSERT_EQ(peAudioMute(pe(), 0x48), PE_SUCCESS);
        for (const char* line : {
                 "peAudioMute -- ENTER",
                 "peiconfigAudioAllOutputMute:  ENTER, muting",
                 "peiconfigAudioAllOutputMute - old MuteMask was 0\n",
                 "peiconfigAudioAllOutputMute - reasonMask (0x00000048) given to mute includes the following "
                 "reasons: PEiconfigAdjustVideoOutput Standby\n",
                 "peiconfigAudioAllOutputMute - newMuteMask (0x00000048) now includes these reasons: "
                 "PEiconfigAdjustVideoOutput Standby\n",
                 "peiconfigAudioAllOutputMute:  muting all audio outputs, oldMsk=0x00000000, "
                 "newMsk=0x00000048",
             })
            EXPECT_TRUE(log.contains(line)) << line;
    }
    {
        LogCapture log;
        ASSERT_EQ(peAudioUnMute(pe(), 0x8), PE_SUCCESS);
        EXPECT_TRUE(log.contains("peAudioUnMute -- ENTER"));
        EXPECT_TRUE(log.contains("peiconfigAudioAllOutputMute - reasonMask (0x00000008) given to un-mute"));
        // Removing 0x8 from 0x48 leaves 0x40, so the outputs stay muted. The text is also part of
        // "un-muting all audio outputs", so neither wording may appear.
        EXPECT_FALSE(log.contains("muting all audio outputs"));
    }
    // With this stored value set, removing the only reason 0x4 empties the mask but keeps the
    // secondary stream muted, which the last expected line reports.
    config()->StreamMuteState[1] = 1;
    ASSERT_EQ(peAudioMute(pe(), 0x4), PE_SUCCESS);
    {
        LogCapture log;
        ASSERT_EQ(peAudioUnMute(pe(), 0x4), PE_SUCCESS);
        for (const char* line : {
                 "peiconfigAudioSecondaryStreamMute - old MuteMask (0x00000004) currently includes these "
                 "reasons "
                 "for Secondary: TrickPlay Secondary\n",
                 "peiconfigAudioSecondaryStreamMute - newMuteMask is now 0 for Secondary\n",
                 "peiconfigAudioSecondaryStreamMute:  un-muting secondary audio streams (e.g. BD trickplay), "
                 "oldMsk=0x00000004, newMsk=0x00000000",
                 "peiconfigAudioSecondaryStreamMute:  leaving secondary muted because "
                 "StreamMuteState[SECONDARY] "
                 "is ON)",
             })
            EXPECT_TRUE(log.contains(line)) << line;
    }
    {
        LogCapture log;
        ASSERT_EQ(PEiConfigureAMSetMute(pe(), 4, 0), PE_SUCCESS);  // reason 0x40 still holds
        ASSERT_EQ(PEiConfigureAMSetMute(pe(), 3, 5), PE_SUCCESS);
        // The trace shows the host's raw number for a single output, hence spdf=5, but the
        // effective mute for all, which is 1 through reason 0x40 although the host stored 0. The
        // secondary stream shows 1 because of StreamMuteState[1].
        ASSERT_EQ(peAudioReapplyMutes(pe()), PE_SUCCESS);
        for (const char* line : {
                 "PEiConfigureAMSetMute: calling bdvd_audio_output_set_mute(output=all, 1)",
                 "PEiConfigureAMSetMute: calling bdvd_audio_output_set_mute(output=spdif, 5)",
                 "peAudioReapplyMutes: Output Mutes: [stereo=0, multch=0, hdmi=0, spdf=5, all=1]",
                 "peAudioReapplyMutes: Stream Mutes: [primary=0, secondary=1]",
             })
            EXPECT_TRUE(log.contains(line)) << line;
    }
}

// The name prefixes cover the entry points and the mask operations behind them. Errors do not
// depend on the switch: the test for reasons 0 finds its message with this same fixture.
TEST_F(MuteTest, QuietWithoutTheSwitch) {
    LogCapture log;
    ASSERT_EQ(peAudioMute(pe(), 0x8), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), 0, 1), PE_SUCCESS);
    ASSERT_EQ(peAudioReapplyMutes(pe()), PE_SUCCESS);
    ASSERT_EQ(peAudioUnMute(pe(), 0x8), PE_SUCCESS);
    EXPECT_FALSE(log.contains("peAudio"));
    EXPECT_FALSE(log.contains("peiconfigAudio"));
    EXPECT_FALSE(log.contains("PEiConfigureAMSetMute"));
}

}  // namespace
