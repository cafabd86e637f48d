// The audio-output configuration calls inside a whole configuration: each
// setter lands in the stand-in's audio-output record and reads back through
// its getter; invalid values are reported and, per group, either left out or
// refuse the whole write.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;
using Digital = _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG;
using Multichannel = _tagPE_ICONFIGURE_AUDIO_MULTICHANNEL_CONFIG;
using Encoder = _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG;
using MixerStream = _tagPE_ICONFIGURE_AUDIO_MIXER_STREAM_SETTINGS;

// Fixture for the audio-output tests: it puts a stream-control handle of its own into the PE
// handle for the length of a test. The swap follows the base set-up and is undone before the base
// tear-down, so the base class finds its own pointer in place at both ends.
class AudioOutTest : public PeConfigTest {
protected:
    // A stream-control handle of the test's, so its stream type can be chosen.
    void SetUp() override {
        PeConfigTest::SetUp();
        saved_ = env_.peHandle()->hIStreamCtrl;
        env_.peHandle()->hIStreamCtrl = &streamCtrl_;
    }
    void TearDown() override {
        // This also repairs the pointer after MixerStreamSwitchesByStreamTypeAndStream, which sets
        // it to null halfway through.
        env_.peHandle()->hIStreamCtrl = saved_;
        PeConfigTest::TearDown();
    }
    // Changes the platform's record behind the engine, as another owner of
    // the outputs would.
    static void Platform(const std::function<void(bdvd_audio_output_config&)>& change) {
        // Read, change, write back: fields the callback does not touch keep their values, so a
        // test can preset one group without disturbing another. The ASSERT macros return only from
        // this helper, so after a failure here the calling test is marked failed but runs on.
        bdvd_audio_output_config c{};
        ASSERT_EQ(bdvd_audio_output_get_config(&c), bdvd_ok);
        change(c);
        ASSERT_EQ(bdvd_audio_output_set_config(&c), bdvd_ok);
    }

    // GoogleTest builds a new fixture object for each test, so the stream type starts at zero
    // every time and a choice made in one test does not reach the next.
    tagISTREAMCTRLHANDLE streamCtrl_{};
    tagISTREAMCTRLHANDLE* saved_ = nullptr;
};

// One digital output as data: its setter, its getter and the member of the platform record they
// work on. The pointer to member lets a single loop preset and inspect either output through
// c.*field.
struct DigitalSide {
    const char* name;
    u32 (*set)(void*, const Digital*);
    u32 (*get)(void*, Digital*);
    bdvd_audio_digital_output bdvd_audio_output_config::*field;
};
const DigitalSide kDigitalSides[] = {
    {"SPDIF", PEiConfigureAMSetSPDIFOutputConfig, PEiConfigureAMGetSPDIFOutputConfig,
     &bdvd_audio_output_config::spdif},
    {"HDMI", PEiConfigureAMSetHDMIOutputConfig, PEiConfigureAMGetHDMIOutputConfig,
     &bdvd_audio_output_config::hdmi},
};

TEST_F(AudioOutTest, DigitalOutputsSetAndReadBack) {
    // The enable flag is stored inverted, as disabled, and comes back as 0 or 1. An input of 5 is
    // stored as disabled 0 and reads back as 1, which is why the row needs a separate read-back
    // value.
    struct Row {
        Digital in;
        u32 mode, rate;   // at the platform
        u8 disabled;      // at the platform
        Digital back;     // read back
        const char* log;  // null: none
    };
    // Each row starts from mode 4, rate 2, disabled 0. For {9, 1, 1} mode 9 is dropped, so 4 stays
    // while rate 1 is written. For {2, 3, 0} mode 2 is written, rate 3 is dropped so 2 stays, and
    // enable 0 becomes disabled 1.
    const Row rows[] = {
        {{3, 1, 1}, 3, 1, 0, {3, 1, 1}, nullptr},
        {{6, 2, 0}, 6, 2, 1, {6, 2, 0}, nullptr},
        {{0, 0, 5}, 0, 0, 0, {0, 0, 1}, nullptr},
        // An invalid value is left as it was; the rest still applies.
        {{9, 1, 1}, 4, 1, 0, {4, 1, 1}, "peiConfigSetDigAudioOutput: invalid digital audio format!"},
        {{2, 3, 0}, 2, 2, 1, {2, 2, 0}, "peiConfigSetDigAudioOutput: invalid digital audio sample rate!"},
    };
    for (const DigitalSide& side : kDigitalSides) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(side.name) + " mode " + std::to_string(row.in.mode) + " rate " +
                         std::to_string(row.in.pcmRate));
            // The preset is renewed for every row. Without it a value kept after an invalid input
            // would be whatever the previous row had stored, and the expected 4 and 2 in the last
            // two rows would not hold.
            Platform([&](bdvd_audio_output_config& c) { c.*side.field = {4, 2, 0}; });
            LogCapture log;
            EXPECT_EQ(side.set(pe(), &row.in), PE_SUCCESS);
            // Only an expected message is checked; a row with a null log does not prove that
            // nothing was logged.
            if (row.log) {
                EXPECT_TRUE(log.contains(row.log));
            }
            const bdvd_audio_digital_output d = audio::Config().*side.field;
            EXPECT_EQ(d.mode, row.mode);
            EXPECT_EQ(d.pcm_rate, row.rate);
            EXPECT_EQ(d.disabled, row.disabled);
            // 99 is expected in no row, so a field the getter failed to write would show up.
            Digital back{99, 99, 99};
            EXPECT_EQ(side.get(pe(), &back), PE_SUCCESS);
            EXPECT_EQ(back.mode, row.back.mode);
            EXPECT_EQ(back.pcmRate, row.back.pcmRate);
            EXPECT_EQ(back.enable, row.back.enable);
        }
    }
    // The two outputs are separate settings.
    const Digital spdif{1, 1, 1}, hdmi{5, 0, 0};
    ASSERT_EQ(PEiConfigureAMSetSPDIFOutputConfig(pe(), &spdif), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureAMSetHDMIOutputConfig(pe(), &hdmi), PE_SUCCESS);
    EXPECT_EQ(audio::Config().spdif.mode, 1u);
    EXPECT_EQ(audio::Config().hdmi.mode, 5u);
    // peiConfigSetDigAudioOutput knows only SPDIF and HDMI.
    EXPECT_EQ(peiConfigSetDigAudioOutput(pe(), 2, &spdif), PE_INVALID_PARAM);
}

TEST_F(AudioOutTest, DigitalOutputsReadOddPlatformValues) {
    for (const DigitalSide& side : kDigitalSides) {
        SCOPED_TRACE(side.name);
        // Modes above 5 read as 6; a rate outside 0 to 2 leaves the caller's.
        Platform([&](bdvd_audio_output_config& c) { c.*side.field = {9, 7, 3}; });
        // The platform holds mode 9, rate 7, disabled 3. The mode is clamped to 6, the rate leaves
        // the caller's 55 alone, and the nonzero disabled turns the caller's 9 into 0. The call
        // still succeeds, so success alone does not tell a caller that the rate was written.
        Digital back{0, 55, 9};
        EXPECT_EQ(side.get(pe(), &back), PE_SUCCESS);
        EXPECT_EQ(back.mode, 6u);
        EXPECT_EQ(back.pcmRate, 55u);
        EXPECT_EQ(back.enable, 0u);
    }
}

// Categories 0, 1 and 2 are stored as given. The other inputs tried here fall back to 0 with a
// message, and the call succeeds all the same, unlike the digital output setter, which keeps the
// old value.
TEST_F(AudioOutTest, SpdifCategory) {
    struct Row {
        u32 in, stored;
        bool logged;
    };
    for (const Row row :
         {Row{1, 1, false}, Row{2, 2, false}, Row{0, 0, false}, Row{3, 0, true}, Row{0xFFFFFFFF, 0, true}}) {
        SCOPED_TRACE(row.in);
        // 7 is neither an input nor an expected result, so a stored 0 must have been written by
        // the call and cannot be left over.
        Platform([](bdvd_audio_output_config& c) { c.spdif_category = 7; });
        LogCapture log;
        EXPECT_EQ(PEiConfigureAMSetSPDIFCategory(pe(), row.in), PE_SUCCESS);
        EXPECT_EQ(audio::Config().spdif_category, row.stored);
        // The message prints the value as signed, so 0xFFFFFFFF has to be looked up as -1.
        // Comparing with row.logged also checks that the accepted categories do not produce this
        // message.
        EXPECT_EQ(log.contains("PEiConfigureAMSetSPDIFCategory: -- unknown spdifCategory (" +
                               std::to_string(static_cast<int>(row.in)) + "), using DVD"),
                  row.logged);
    }
}

// A valid setup shared by three tests, which repeat its numbers as literals in their expectations;
// a change here has to be carried into all of them. Left and right differ in each pair, so crossed
// sides would be noticed.
Multichannel SomeSpeakers() {
    Multichannel m{};
    m.frontLeft = 1;
    m.frontRight = 0;  // the platform has one front size: ignored
    m.center = 0;
    m.leftSurround = 2;
    m.rightSurround = 1;
    m.lfe = 1;
    m.leftBack = 0;
    m.rightBack = 2;
    for (u32 i = 0; i < 8; ++i) {
        // The ranges 100 to 107 and 200 to 207 do not overlap, so mixed-up arrays or a shifted
        // index give a wrong number.
        m.distance[i] = 100 + i;
        m.level[i] = 200 + i;
    }
    m.crossover = 3;
    m.extra = 0xABCD;
    return m;
}

// The round trip is not an identity: frontRight goes in as 0 and comes back as 1, the left size,
// and lfe goes in as 1 and comes back as 2. The other fields checked return as they were set.
TEST_F(AudioOutTest, MultichannelSetsAndReadsBack) {
    const Multichannel in = SomeSpeakers();
    ASSERT_EQ(PEiConfigureAMSetMultiChannelOutputConfig(pe(), &in), PE_SUCCESS);
    const bdvd_audio_output_config c = audio::Config();
    EXPECT_EQ(c.size_front, 1u);
    EXPECT_EQ(c.size_center, 0u);
    EXPECT_EQ(c.size_left_surround, 2u);
    EXPECT_EQ(c.size_right_surround, 1u);
    EXPECT_EQ(c.size_lfe, 2u);  // an LFE is small or absent: 1 counts as large
    EXPECT_EQ(c.size_left_back, 0u);
    EXPECT_EQ(c.size_right_back, 2u);
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(c.distance[i], 100 + i);
        EXPECT_EQ(c.level[i], 200 + i);
    }
    EXPECT_EQ(c.crossover, 3u);
    EXPECT_EQ(c.speaker_extra, 0xABCDu);
    // No input field carries this flag; the setter derives it from the whole setup.
    // SpeakerProcessingOffOnlyForTheFlatLargeSetup walks through the rule.
    EXPECT_EQ(c.speaker_processing, 1);

    Multichannel back{};
    // The preset 77 must be replaced: the getter fills both fronts from the platform's single
    // front size.
    back.frontRight = 77;
    ASSERT_EQ(PEiConfigureAMGetMultiChannelOutputConfig(pe(), &back), PE_SUCCESS);
    EXPECT_EQ(back.frontLeft, 1u);
    EXPECT_EQ(back.frontRight, 1u);
    EXPECT_EQ(back.center, 0u);
    EXPECT_EQ(back.leftSurround, 2u);
    EXPECT_EQ(back.rightSurround, 1u);
    EXPECT_EQ(back.lfe, 2u);
    EXPECT_EQ(back.leftBack, 0u);
    EXPECT_EQ(back.rightBack, 2u);
    EXPECT_EQ(back.distance[7], 107u);
    EXPECT_EQ(back.level[0], 200u);
    EXPECT_EQ(back.crossover, 3u);
    EXPECT_EQ(back.extra, 0xABCDu);
}

// Processing is switched off when the front left, centre, surround and back speakers are size 2,
// an LFE is present, and all distances and levels are zero. Breaking any one of the conditions
// tried below turns it on.
TEST_F(AudioOutTest, SpeakerProcessingOffOnlyForTheFlatLargeSetup) {
    auto flatLarge = [] {
        Multichannel m{};
        m.frontLeft = m.frontRight = m.center = m.leftSurround = m.rightSurround = 2;
        m.leftBack = m.rightBack = 2;
        m.lfe = 1;
        return m;
    };
    struct Row {
        const char* name;
        std::function<void(Multichannel&)> change;
        u8 processing;
    };
    // Each row changes one thing in the flat setup, so a wrong result points at a single
    // condition. The distance and level rows use indexes 4 and 7, which a check of the first
    // element alone would miss.
    const std::vector<Row> rows = {
        {"all large, LFE, flat", [](Multichannel&) {}, 0},
        {"front right differs: ignored", [](Multichannel& m) { m.frontRight = 0; }, 0},
        {"a distance", [](Multichannel& m) { m.distance[4] = 1; }, 1},
        {"a level", [](Multichannel& m) { m.level[7] = 1; }, 1},
        {"no LFE", [](Multichannel& m) { m.lfe = 0; }, 1},
        {"a small centre", [](Multichannel& m) { m.center = 1; }, 1},
        {"a small back", [](Multichannel& m) { m.rightBack = 0; }, 1},
        {"small fronts", [](Multichannel& m) { m.frontLeft = 1; }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new copy for each row keeps the changes from piling up; otherwise the first row that
        // turns processing on would decide all later ones.
        Multichannel m = flatLarge();
        row.change(m);
        ASSERT_EQ(PEiConfigureAMSetMultiChannelOutputConfig(pe(), &m), PE_SUCCESS);
        EXPECT_EQ(audio::Config().speaker_processing, row.processing);
        // The LFE of 1 in the flat setup is stored as 2, and the "no LFE" row stores 0.
        EXPECT_EQ(audio::Config().size_lfe, m.lfe ? 2u : 0u);
    }
}

TEST_F(AudioOutTest, MultichannelRefusesInvalidValuesWhole) {
    const Multichannel good = SomeSpeakers();
    // The valid write comes first so that the record holds known values, against which an unwanted
    // write can be seen.
    ASSERT_EQ(PEiConfigureAMSetMultiChannelOutputConfig(pe(), &good), PE_SUCCESS);
    // The smallest bad values sit just past the accepted ones: size 3 after 2, crossover 4 after
    // 3. distance[0] = 1 is valid by itself and is there to show that it is held back too: the
    // stored 100 must survive.
    Multichannel bad{};
    bad.frontLeft = 4;
    bad.leftSurround = 3;
    bad.rightSurround = 5;
    bad.leftBack = 3;
    bad.rightBack = 9;
    bad.center = 6;
    bad.lfe = 3;
    bad.crossover = 4;
    bad.distance[0] = 1;
    LogCapture log;
    EXPECT_EQ(PEiConfigureAMSetMultiChannelOutputConfig(pe(), &bad), PE_FAILURE);
    // Every invalid value is reported, not only the first.
    for (const char* line :
         {"invalid left size 4", "invalid left_surround size 3", "invalid right_surround size 5",
          "invalid left_back size 3", "invalid right_back size 9", "invalid center size 6",
          "invalid lfe size 3", "invalid crossover frequency 4"})
        EXPECT_TRUE(log.contains(std::string("PEiConfigureAMSetMultiChannelOutputConfig ") + line)) << line;
    // Nothing of the record was written, the valid parts neither.
    const bdvd_audio_output_config c = audio::Config();
    EXPECT_EQ(c.size_front, 1u);
    EXPECT_EQ(c.size_left_back, 0u);
    EXPECT_EQ(c.crossover, 3u);
    EXPECT_EQ(c.distance[0], 100u);

    // One bad value among good ones is enough.
    Multichannel oneBad = good;
    // All other fields equal what is already stored, so this size is the one place where a write
    // could show: 0 must not become 3.
    oneBad.leftBack = 3;
    EXPECT_EQ(PEiConfigureAMSetMultiChannelOutputConfig(pe(), &oneBad), PE_FAILURE);
    EXPECT_EQ(audio::Config().size_left_back, 0u);
}

TEST_F(AudioOutTest, MultichannelReadReportsOddPlatformValues) {
    const Multichannel good = SomeSpeakers();
    ASSERT_EQ(PEiConfigureAMSetMultiChannelOutputConfig(pe(), &good), PE_SUCCESS);
    // These values go straight into the platform record, since the setter would refuse them.
    Platform([](bdvd_audio_output_config& c) {
        c.size_front = 3;
        c.size_left_surround = 7;
        c.size_lfe = 5;
        c.crossover = 8;
    });
    Multichannel back{};
    // 0xEE marks the five words the getter must leave alone. One bad front size accounts for two
    // of them, because both fronts are read from it.
    back.frontLeft = back.frontRight = back.leftSurround = back.lfe = back.crossover = 0xEE;
    LogCapture log;
    // PE_FAILURE here does not mean an untouched record: the valid fields are filled in all the
    // same, as the last four checks show.
    EXPECT_EQ(PEiConfigureAMGetMultiChannelOutputConfig(pe(), &back), PE_FAILURE);
    for (const char* line : {"invalid front speaker size 3", "invalid left surround speaker size 7",
                             "invalid LFE speaker size 5", "invalid crossover frequency 8"})
        EXPECT_TRUE(log.contains(std::string("PEiConfigureAMGetMultiChannelOutputConfig ") + line)) << line;
    EXPECT_EQ(back.frontLeft, 0xEEu);
    EXPECT_EQ(back.frontRight, 0xEEu);
    EXPECT_EQ(back.leftSurround, 0xEEu);
    EXPECT_EQ(back.lfe, 0xEEu);
    EXPECT_EQ(back.crossover, 0xEEu);
    // The checks go on past the bad values.
    EXPECT_EQ(back.rightSurround, 1u);
    EXPECT_EQ(back.rightBack, 2u);
    EXPECT_EQ(back.distance[3], 103u);
    EXPECT_EQ(back.extra, 0xABCDu);
}

// The platform's channel modes are not consecutive: 0, 1 and 2 map to 1, 2 and 3, but 3 and 4 map
// to 6 and 7. Setter and getter need matching tables, since the mode must come back as it went in.
TEST_F(AudioOutTest, EncoderChannelModesBothWays) {
    struct Row {
        u32 mode, platform;
    };
    for (const Row row : {Row{0, 1}, Row{1, 2}, Row{2, 3}, Row{3, 6}, Row{4, 7}}) {
        SCOPED_TRACE(row.mode);
        // Enable is given as 9 to show that it is reduced to 1 before it is stored; the read-back
        // gives 1 as well.
        const Encoder in{1, row.mode, 2, 9};
        ASSERT_EQ(PEiConfigureAMSetEncoderConfig(pe(), &in), PE_SUCCESS);
        const bdvd_audio_output_config c = audio::Config();
        EXPECT_EQ(c.encoder_format, 1u);
        EXPECT_EQ(c.encoder_channel_mode, row.platform);
        EXPECT_EQ(c.encoder_bit_depth, 2u);
        EXPECT_EQ(c.encoder_enable, 1);
        Encoder back{};
        ASSERT_EQ(PEiConfigureAMGetEncoderConfig(pe(), &back), PE_SUCCESS);
        EXPECT_EQ(back.format, 1u);
        EXPECT_EQ(back.channelMode, row.mode);
        EXPECT_EQ(back.bitDepth, 2u);
        EXPECT_EQ(back.enable, 1u);
    }
    const Encoder off{0, 0, 0, 0};
    ASSERT_EQ(PEiConfigureAMSetEncoderConfig(pe(), &off), PE_SUCCESS);
    EXPECT_EQ(audio::Config().encoder_enable, 0);
}

TEST_F(AudioOutTest, EncoderRefusesInvalidValues) {
    const Encoder good{1, 3, 1, 1};
    ASSERT_EQ(PEiConfigureAMSetEncoderConfig(pe(), &good), PE_SUCCESS);
    struct Row {
        Encoder in;
        const char* line;
    };
    // Each row has one bad field, just past the highest accepted value, and is refused whole. The
    // other fields are valid but differ from the stored ones, enable 0 against 1 for instance, so
    // a partial write would be visible.
    for (const Row& row :
         {Row{{2, 0, 0, 0}, "PEiConfigureAMSetEncoderConfig Invalid audio encoder format! 2"},
          Row{{0, 5, 0, 0}, "PEiConfigureAMSetEncoderConfig Invalid audio encoder channel mode! 5"},
          Row{{0, 0, 3, 0}, "PEiConfigureAMSetEncoderConfig Invalid audio encoder bit depth! 3"}}) {
        SCOPED_TRACE(row.line);
        LogCapture log;
        EXPECT_EQ(PEiConfigureAMSetEncoderConfig(pe(), &row.in), PE_FAILURE);
        EXPECT_TRUE(log.contains(row.line));
        const bdvd_audio_output_config c = audio::Config();
        EXPECT_EQ(c.encoder_format, 1u);
        EXPECT_EQ(c.encoder_channel_mode, 6u);
        EXPECT_EQ(c.encoder_bit_depth, 1u);
        EXPECT_EQ(c.encoder_enable, 1);
    }
    // A platform value outside the table fails the read and leaves that word.
    Platform([](bdvd_audio_output_config& c) {
        // 4 lies in the gap between platform modes 3 and 6, so the getter has no channel mode to
        // return for it.
        c.encoder_channel_mode = 4;
        c.encoder_bit_depth = 5;
    });
    // Format and enable start at 0 and must end at 1, which shows that the getter still fills the
    // good fields of a read it reports as failed.
    Encoder back{0, 0xEE, 0xEE, 0};
    LogCapture log;
    EXPECT_EQ(PEiConfigureAMGetEncoderConfig(pe(), &back), PE_FAILURE);
    EXPECT_TRUE(log.contains("PEiConfigureAMGetEncoderConfig: invalid channel mode!"));
    EXPECT_TRUE(log.contains("PEiConfigureAMGetEncoderConfig: Invalid bitdepth!"));
    EXPECT_EQ(back.channelMode, 0xEEu);
    EXPECT_EQ(back.bitDepth, 0xEEu);
    EXPECT_EQ(back.format, 1u);
    EXPECT_EQ(back.enable, 1u);
}

TEST_F(AudioOutTest, SwitchesAndModes) {
    struct Row {
        const char* name;
        std::function<u32()> set;
        std::function<bool(const bdvd_audio_output_config&)> landed;
    };
    // The rows share one record and their order matters. "neo 0 keeps the parameters" expects the
    // 1 and 30 left by the "neo 2" row directly before it; after "neo 1" the second parameter
    // would be 100.
    const std::vector<Row> rows = {
        {"metadata on", [this] { return PEiConfigureAMSetMetaDataProcessingOn(pe(), 1); },
         [](const auto& c) { return c.metadata_processing == 1; }},
        {"metadata: only 1 is on", [this] { return PEiConfigureAMSetMetaDataProcessingOn(pe(), 2); },
         [](const auto& c) { return c.metadata_processing == 0; }},
        {"bypass on", [this] { return PEiConfigureAMSetMixerBypass(pe(), 1); },
         [](const auto& c) { return c.mixer_bypass == 1; }},
        {"bypass: only 1 bypasses", [this] { return PEiConfigureAMSetMixerBypass(pe(), 3); },
         [](const auto& c) { return c.mixer_bypass == 0; }},
        {"stereo mode",
         [this] {
             // The value is stored and read back unchanged, with no reduction to a small set of
             // modes. The local variable need only live until the call returns, as the later
             // checks look at the platform's record.
             const u32 m = 0x12345;
             return PEiConfigureAMSetStereoOutputConfig(pe(), &m);
         },
         [](const auto& c) { return c.stereo_mode == 0x12345; }},
        {"neo 1", [this] { return PEiConfigureAMSetNeoMode(pe(), 1); },
         [](const auto& c) { return c.neo_mode == 1 && c.neo_param[0] == 1 && c.neo_param[1] == 100; }},
        {"neo 2", [this] { return PEiConfigureAMSetNeoMode(pe(), 2); },
         [](const auto& c) { return c.neo_mode == 2 && c.neo_param[0] == 1 && c.neo_param[1] == 30; }},
        {"neo 0 keeps the parameters", [this] { return PEiConfigureAMSetNeoMode(pe(), 0); },
         [](const auto& c) { return c.neo_mode == 0 && c.neo_param[0] == 1 && c.neo_param[1] == 30; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.set(), PE_SUCCESS);
        EXPECT_TRUE(row.landed(audio::Config()));
    }

    u32 value = 99;
    ASSERT_EQ(PEiConfigureAMSetMetaDataProcessingOn(pe(), 1), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureAMIsMetaDataProcessingOn(pe(), &value), PE_SUCCESS);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(PEiConfigureAMSetMetaDataProcessingOn(pe(), 0), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureAMIsMetaDataProcessingOn(pe(), &value), PE_SUCCESS);
    EXPECT_EQ(value, 0u);
    // This relies on the "stereo mode" row above having stored 0x12345; nothing since then has
    // written that field.
    EXPECT_EQ(PEiConfigureAMGetStereoOutputConfig(pe(), &value), PE_SUCCESS);
    EXPECT_EQ(value, 0x12345u);
    ASSERT_EQ(PEiConfigureAMSetNeoMode(pe(), 2), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureAMGetNeoMode(pe(), &value), PE_SUCCESS);
    EXPECT_EQ(value, 2u);
}

// An invalid neo mode is not an error to the caller in either direction. Both calls return
// PE_SUCCESS and log a message; the setter keeps the stored mode with its parameters, and the
// getter leaves the caller's word as it was.
TEST_F(AudioOutTest, NeoModeOutOfRange) {
    ASSERT_EQ(PEiConfigureAMSetNeoMode(pe(), 1), PE_SUCCESS);
    {
        // The block ends this capture before the second one starts, so each check sees the
        // messages of its own call.
        LogCapture log;
        EXPECT_EQ(PEiConfigureAMSetNeoMode(pe(), 3), PE_SUCCESS);
        EXPECT_TRUE(log.contains("PEiConfigureAMSetNeoMode invalid neo mode! 3"));
        EXPECT_EQ(audio::Config().neo_mode, 1u);
        EXPECT_EQ(audio::Config().neo_param[1], 100u);
    }
    Platform([](bdvd_audio_output_config& c) { c.neo_mode = 5; });
    // The platform's 5 is not passed on, so 42 must survive. A caller that does not preset its
    // variable could not tell this from a real mode.
    u32 value = 42;
    LogCapture log;
    EXPECT_EQ(PEiConfigureAMGetNeoMode(pe(), &value), PE_SUCCESS);
    EXPECT_TRUE(log.contains("PEiConfigureAMGetNeoMode invalid neo mode! 5"));
    EXPECT_EQ(value, 42u);
}

TEST_F(AudioOutTest, MixerStreamSwitchesByStreamTypeAndStream) {
    // The platform keeps the four switches in the order a, c, b, d, while the record has a, b, c,
    // d. With type 4, {1, 5, 1, 1} keeps a and b, reduces 5 to 1 and clears c and d: bytes {1, 0,
    // 1, 0}, read back as {1, 1, 0, 0}.
    struct Row {
        const char* name;
        _tagPE_ISTREAMCTRL_STREAM_TYPE type;
        u32 stream;
        MixerStream in;
        std::array<u8, 4> bytes;  // at the platform, order a, c, b, d
        bool other;               // the further stream's bytes
        MixerStream back;
    };
    // Streams 0 to 9 have their own bytes; 10 and 12 share the further stream. That one gets {1,
    // 0, 0, 0} whatever the record holds: all zeros in one row, a clear and the rest set in the
    // other.
    const Row rows[] = {
        {"BD-ROM takes a and b", 4, 3, {1, 5, 1, 1}, {1, 0, 1, 0}, false, {1, 1, 0, 0}},
        {"BD-ROM, b only", 4, 0, {0, 1, 0, 0}, {0, 0, 1, 0}, false, {0, 1, 0, 0}},
        {"DVD takes c and d", 5, 9, {1, 1, 2, 1}, {0, 1, 0, 1}, false, {0, 0, 1, 1}},
        {"stream 10 is the further stream", 4, 10, {0, 0, 0, 0}, {1, 0, 0, 0}, true, {1, 0, 0, 0}},
        {"any larger number too", 5, 12, {0, 1, 1, 1}, {1, 0, 0, 0}, true, {1, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Filling every stream with 7 makes an expected 0 prove a write, and makes a write to the
        // wrong stream visible.
        Platform([](bdvd_audio_output_config& c) {
            for (auto& s : c.mixer_stream) std::fill(std::begin(s), std::end(s), u8{7});
            std::fill(std::begin(c.mixer_other_stream), std::end(c.mixer_other_stream), u8{7});
        });
        streamCtrl_.StreamType = row.type;
        EXPECT_EQ(PEiConfigureAMSetMixerStreamSettings(pe(), row.stream, &row.in), PE_SUCCESS);
        const bdvd_audio_output_config c = audio::Config();
        // Only the chosen branch is evaluated, so stream numbers 10 and 12 are never used as an
        // index into mixer_stream.
        const u8* bytes = row.other ? c.mixer_other_stream : c.mixer_stream[row.stream];
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], row.bytes[i]) << "byte " << i;
        // Only the addressed stream changed.
        EXPECT_EQ(row.other ? c.mixer_stream[0][0] : c.mixer_other_stream[0], 7);
        MixerStream back{9, 9, 9, 9};
        EXPECT_EQ(PEiConfigureAMGetMixerStreamSettings(pe(), row.stream, &back), PE_SUCCESS);
        EXPECT_EQ(back.a, row.back.a);
        EXPECT_EQ(back.b, row.back.b);
        EXPECT_EQ(back.c, row.back.c);
        EXPECT_EQ(back.d, row.back.d);
    }
    const MixerStream any{1, 1, 1, 1};
    // The stream control is still in place here, so the null record is the only reason for the
    // refusal.
    EXPECT_EQ(PEiConfigureAMSetMixerStreamSettings(pe(), 0, nullptr), PE_NULL_POINTER);
    env_.peHandle()->hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureAMSetMixerStreamSettings(pe(), 0, &any), PE_INVALID_STATE);
    // The getter needs no stream control.
    MixerStream back{};
    EXPECT_EQ(PEiConfigureAMGetMixerStreamSettings(pe(), 0, &back), PE_SUCCESS);
}

TEST_F(AudioOutTest, HdmiAudioLevelFollowsTheVideoFormat) {
    struct Row {
        _tagPE_ICONFIGURE_VIDEO_FORMAT format;
        u32 pixelRepetition;
        u32 level;
    };
    // Pixel repetition 2 gives level 3 for every format tried, even an invalid one. Below that,
    // 1080I, 720P and 1080P_24 give 3, 480P and 576P_25 give 2 with repetition 1, and the rest
    // give 1. NTSC with repetition 1 stays at 1, so repetition alone does not raise the level.
    for (const Row row :
         {Row{PE_ICONFIGURE_VIDEO_FORMAT_1080I, 0, 3}, Row{PE_ICONFIGURE_VIDEO_FORMAT_720P, 0, 3},
          Row{PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, 1, 3}, Row{PE_ICONFIGURE_VIDEO_FORMAT_480P, 1, 2},
          Row{PE_ICONFIGURE_VIDEO_FORMAT_576P_25, 1, 2}, Row{PE_ICONFIGURE_VIDEO_FORMAT_480P, 0, 1},
          Row{PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 1, 1}, Row{PE_ICONFIGURE_VIDEO_FORMAT_PAL, 0, 1},
          Row{PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 2, 3}, Row{PE_ICONFIGURE_VIDEO_FORMAT_480P, 2, 3},
          Row{PE_ICONFIGURE_VIDEO_FORMAT_INVALID, 0, 1}, Row{0xFFFFFFFF, 1, 1},
          Row{PE_ICONFIGURE_VIDEO_FORMAT_INVALID, 2, 3}}) {
        SCOPED_TRACE(std::to_string(row.format) + "/" + std::to_string(row.pixelRepetition));
        // 0 is not an expected level, so each row has to write its own result.
        Platform([](bdvd_audio_output_config& c) { c.hdmi_audio_level = 0; });
        EXPECT_EQ(peiConfigUpdateHDMIAudioOutput(pe(), row.format, row.pixelRepetition), PE_SUCCESS);
        EXPECT_EQ(audio::Config().hdmi_audio_level, row.level);
    }
}

// Every call of the family against the common failures: a null PE handle, a
// null record and a platform whose outputs are closed (read fails).
struct Call {
    const char* name;
    std::function<u32(void* pe, bool nullRecord)> run;
    // When false, run ignores nullRecord, and CommonFailures must skip the null-record check,
    // because the call would simply go ahead.
    bool takesRecord;
};

// The records are static because the returned functions use them after this one has returned.
// Getters and setters of a group share the same object, so its content can carry over from one
// call to the next.
std::vector<Call> AllCalls() {
    static Digital digital{};
    static Multichannel multi{};
    static Encoder encoder{};
    static MixerStream mixer{};
    static u32 word = 0;
    // The conditional takes the type of p, so a null still arrives as a pointer to the right
    // record type, and one helper serves every record.
    auto rec = [](auto* p, bool null) { return null ? nullptr : p; };
    return {
        {"SetSPDIF",
         [=](void* pe, bool n) { return PEiConfigureAMSetSPDIFOutputConfig(pe, rec(&digital, n)); }, true},
        {"SetHDMI", [=](void* pe, bool n) { return PEiConfigureAMSetHDMIOutputConfig(pe, rec(&digital, n)); },
         true},
        {"GetSPDIF",
         [=](void* pe, bool n) { return PEiConfigureAMGetSPDIFOutputConfig(pe, rec(&digital, n)); }, true},
        {"GetHDMI", [=](void* pe, bool n) { return PEiConfigureAMGetHDMIOutputConfig(pe, rec(&digital, n)); },
         true},
        {"Category", [](void* pe, bool) { return PEiConfigureAMSetSPDIFCategory(pe, 1); }, false},
        {"GetMulti",
         [=](void* pe, bool n) { return PEiConfigureAMGetMultiChannelOutputConfig(pe, rec(&multi, n)); },
         true},
        {"SetMulti",
         [=](void* pe, bool n) { return PEiConfigureAMSetMultiChannelOutputConfig(pe, rec(&multi, n)); },
         true},
        {"GetStereo",
         [=](void* pe, bool n) { return PEiConfigureAMGetStereoOutputConfig(pe, rec(&word, n)); }, true},
        {"SetStereo",
         [=](void* pe, bool n) { return PEiConfigureAMSetStereoOutputConfig(pe, rec(&word, n)); }, true},
        {"GetEncoder", [=](void* pe, bool n) { return PEiConfigureAMGetEncoderConfig(pe, rec(&encoder, n)); },
         true},
        {"SetEncoder", [=](void* pe, bool n) { return PEiConfigureAMSetEncoderConfig(pe, rec(&encoder, n)); },
         true},
        {"IsMetadata",
         [=](void* pe, bool n) { return PEiConfigureAMIsMetaDataProcessingOn(pe, rec(&word, n)); }, true},
        {"SetMetadata", [](void* pe, bool) { return PEiConfigureAMSetMetaDataProcessingOn(pe, 1); }, false},
        {"Bypass", [](void* pe, bool) { return PEiConfigureAMSetMixerBypass(pe, 1); }, false},
        {"GetNeo", [=](void* pe, bool n) { return PEiConfigureAMGetNeoMode(pe, rec(&word, n)); }, true},
        {"SetNeo", [](void* pe, bool) { return PEiConfigureAMSetNeoMode(pe, 1); }, false},
        {"GetMixer",
         [=](void* pe, bool n) { return PEiConfigureAMGetMixerStreamSettings(pe, 2, rec(&mixer, n)); }, true},
        {"SetMixer",
         [=](void* pe, bool n) { return PEiConfigureAMSetMixerStreamSettings(pe, 2, rec(&mixer, n)); }, true},
        {"HdmiLevel", [](void* pe, bool) { return peiConfigUpdateHDMIAudioOutput(pe, 9, 0); }, false},
    };
}

// The order of the failures matters: handle and record are checked while the outputs are open, so
// a closed platform cannot be the cause. Closing comes last, since every call in the list fails
// from then on.
TEST_F(AudioOutTest, CommonFailures) {
    for (const Call& call : AllCalls()) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.run(nullptr, false), PE_INVALID_HANDLE);
        if (call.takesRecord) {
            EXPECT_EQ(call.run(pe(), true), PE_NULL_POINTER);
        }
    }
    bdvd_audio_output_close();
    // Handle, record and the fixture's stream control are all present in this pass, which leaves
    // the closed outputs as the reason for PE_FAILURE, also for the mixer setter.
    for (const Call& call : AllCalls()) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.run(pe(), false), PE_FAILURE);
    }
    // Unlike the getters above that leave the caller's word alone, this one sets it to 0 when the
    // read fails, so a caller that ignores the result sees processing as off.
    u32 on = 7;
    EXPECT_EQ(PEiConfigureAMIsMetaDataProcessingOn(pe(), &on), PE_FAILURE);
    EXPECT_EQ(on, 0u);
    LogCapture log;
    EXPECT_EQ(peiConfigUpdateHDMIAudioOutput(pe(), 9, 0), PE_FAILURE);
    // The message is checked in two pieces; whatever stands between them is left open.
    EXPECT_TRUE(log.contains("peiConfigUpdateHDMIAudioOutput @ "));
    EXPECT_TRUE(log.contains(": bdvd_audio_output_get_config failed!"));
}

}  // namespace
