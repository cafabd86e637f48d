// The engine object's audio output settings: what the host sets lands in the
// stand-in platform's records (audio outputs, decoder audio, mutes, serial
// lines) and reads back through the getters, in the host's terms.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "nav_fixture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace {

namespace audio = standin::audio;
using navtest::JournalOf;
using Strings = std::vector<std::string>;

// Fixture for tests that set a value through the engine and then look at the platform's own
// record, so that a setter and getter with matching mistakes cannot hide each other. The helpers
// change that record directly, read the decoder's settings, take the engine away for a while, or
// flatten a record for comparison.
class AudioSettings : public NavTest {
protected:
    // Changes the platform's output record behind the engine, as another
    // owner of the outputs would.
    static void Platform(const std::function<void(bdvd_audio_output_config&)>& change) {
        // Reads the whole record first and writes it back whole, so the fields that the callback
        // leaves alone keep their values.
        bdvd_audio_output_config c{};
        ASSERT_EQ(bdvd_audio_output_get_config(&c), bdvd_ok);
        change(c);
        ASSERT_EQ(bdvd_audio_output_set_config(&c), bdvd_ok);
    }
    static bdvd_decode_audio_settings Decoder() {
        const auto settings = audio::DecoderAudio(WexaDecode.load());
        // An ASSERT cannot be used in a function that returns a value. A missing record is
        // therefore reported here, and the caller goes on with zeroed settings.
        EXPECT_TRUE(settings.has_value());
        return settings.value_or(bdvd_decode_audio_settings{});
    }
    // The configuration calls without an engine behind them fail.
    void WithoutEngine(const std::function<void()>& body) {
        // The body must not leave by an exception, or the pointer stays null. An ASSERT that fails
        // inside the lambda only returns from the lambda, so the restore below still runs.
        cMetaNav::m_PE = nullptr;
        body();
        cMetaNav::m_PE = pe();
    }
    // Every value of the output record that these settings read or write,
    // to compare two records without their padding.
    static std::vector<u32> Words(const bdvd_audio_output_config& c) {
        // The list is what "nothing changed" means in these tests: a field that is missing here
        // can change unnoticed. A new setting needs its field added.
        std::vector<u32> w{
            c.spdif.mode,           c.spdif.pcm_rate,      c.spdif.disabled,    c.hdmi.mode,
            c.hdmi.pcm_rate,        c.hdmi.disabled,       c.size_front,        c.size_center,
            c.size_left_surround,   c.size_right_surround, c.size_lfe,          c.size_left_back,
            c.size_right_back,      c.speaker_extra,       c.crossover,         c.encoder_format,
            c.encoder_channel_mode, c.encoder_enable,      c.encoder_bit_depth, c.downmix_switch_a,
            c.downmix_switch_b};
        w.insert(w.end(), std::begin(c.distance), std::end(c.distance));
        w.insert(w.end(), std::begin(c.level), std::end(c.level));
        w.insert(w.end(), std::begin(c.downmix_coefficients_a), std::end(c.downmix_coefficients_a));
        w.insert(w.end(), std::begin(c.downmix_coefficients_b), std::end(c.downmix_coefficients_b));
        return w;
    }
    static std::array<i32, 8> Levels() {
        std::array<i32, 8> levels{};
        const bdvd_audio_output_config c = audio::Config();
        // The record keeps levels as words, and the cast gives them their sign back: 0xFFFFFFFA
        // reads as -6 dB.
        for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<i32>(c.level[i]);
        return levels;
    }
};

// ---- digital outputs -------------------------------------------------------------------

struct DigitalCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    u32 playing;  // 0: nothing
    ZEBU_DIGITAL_AUDIO_MODE mode;
    // The mode expected in the platform's record, which has its own numbering: host mode 4 is
    // stored as 3.
    u32 configured;
    // What the getter returns. It is translated back from the platform's record, so it can differ
    // from the mode that was set.
    ZEBU_DIGITAL_AUDIO_MODE readBack;
    // The value the navigator receives under "set 9=". It is checked only while something plays;
    // with playing 0 the journal must stay empty.
    ZEBU_DIGITAL_AUDIO_MODE told;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const DigitalCase& c, std::ostream* os) { *os << c.name; }

class DigitalAudioReadBack : public AudioSettings, public ::testing::WithParamInterface<DigitalCase> {};

// Runs each case for HDMI and then SPDIF, since both outputs share one mapping. Each round follows
// the mode to four places: the platform's record, the getter, the engine's own member and the
// navigator's journal.
TEST_P(DigitalAudioReadBack, TheOutputHoldsTheMappedModeAndReadsBackInHostTerms) {
    const DigitalCase c = GetParam();
    if (c.playing) {
        ASSERT_EQ(Start(c.playing), 0u);
    }
    // A mode no setter writes, so that every case shows its own write.
    Platform([](bdvd_audio_output_config& p) { p.hdmi.mode = p.spdif.mode = 6; });
    for (bool hdmi : {true, false}) {
        // Emptied for each output, so the exact comparison below sees only the entry that this
        // setter caused.
        navtest::ClearJournal();
        EXPECT_EQ(
            hdmi ? engine().SetDigitalAudioOutputHDMI(c.mode) : engine().SetDigitalAudioOutputSPDIF(c.mode),
            0u);
        const bdvd_audio_output_config platform = audio::Config();
        EXPECT_EQ(hdmi ? platform.hdmi.mode : platform.spdif.mode, c.configured) << (hdmi ? "HDMI" : "SPDIF");
        EXPECT_EQ(hdmi ? engine().GetDigitalAudioOutputHDMI() : engine().GetDigitalAudioOutputSPDIF(),
                  c.readBack);
        // The member keeps the host's number unchanged. For mode 3 with a DVD it holds 3, while
        // the record, the getter and the navigator all have 1.
        EXPECT_EQ(hdmi ? engine().m_HdmiAudioMode.load() : engine().m_SpdifAudioMode.load(), c.mode);
        EXPECT_EQ(JournalOf("set 9="), c.playing ? Strings{"set 9=" + std::to_string(c.told)} : Strings{});
    }
}

// Modes 2 and 3 depend on what plays. Mode 3 is stored as 2 when idle or with a BD-ROM, but as 1
// with a DVD, and mode 2 with a CD also becomes 1. Modes 4 to 6 are stored one lower and read back
// unchanged. Mode 7 is stored as 2 even with a DVD, yet the navigator is told 7.
INSTANTIATE_TEST_SUITE_P(Modes, DigitalAudioReadBack,
                         ::testing::Values(DigitalCase{"Pcm", 0, 0, 0, 0, 0},
                                           DigitalCase{"Mode1", MEDIA_FORMAT_DVD_V, 1, 1, 1, 1},
                                           DigitalCase{"Mode2Idle", 0, 2, 2, 2, 2},
                                           DigitalCase{"Mode3Idle", 0, 3, 2, 2, 3},
                                           DigitalCase{"Mode3WithDvd", MEDIA_FORMAT_DVD_V, 3, 1, 1, 1},
                                           DigitalCase{"Mode2WithCd", MEDIA_FORMAT_CDDA, 2, 1, 1, 1},
                                           DigitalCase{"Mode3WithBdRom", MEDIA_FORMAT_BDROM, 3, 2, 2, 3},
                                           DigitalCase{"Mode4", 0, 4, 3, 4, 4},
                                           DigitalCase{"Mode5WithDvd", MEDIA_FORMAT_DVD_V, 5, 4, 5, 5},
                                           DigitalCase{"Mode6WithBdRom", MEDIA_FORMAT_BDROM, 6, 5, 6, 6},
                                           DigitalCase{"AboveRange", MEDIA_FORMAT_DVD_V, 7, 2, 2, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// Platform mode 6 is not the stored form of any host mode in the table above, so the getter has
// nothing to translate it to and answers 2.
TEST_F(AudioSettings, AModeThePlatformHoldsOutsideTheHostsSetReadsAsTwo) {
    Platform([](bdvd_audio_output_config& c) { c.hdmi.mode = 6; });
    EXPECT_EQ(engine().GetDigitalAudioOutputHDMI(), 2u);
}

// The setter's steps do not depend on each other: the platform write fails and gives the result 1,
// while the navigator and the engine's member are still updated. The DVD has to be started before
// the outputs close, because the navigator is only told during playback.
TEST_F(AudioSettings, ClosedOutputsFailTheDigitalCallsButTheNavigatorIsStillTold) {
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    bdvd_audio_output_close();
    navtest::ClearJournal();
    EXPECT_EQ(engine().SetDigitalAudioOutputSPDIF(3), 1u);
    // The reduction for a DVD is still applied: host mode 3 reaches the navigator as 1.
    EXPECT_EQ(JournalOf("set 9="), Strings{"set 9=1"});
    EXPECT_EQ(engine().m_SpdifAudioMode.load(), 3u);
    EXPECT_EQ(engine().GetDigitalAudioOutputSPDIF(), 3u);
    // HDMI answers 3 as well, although this test set only the SPDIF mode.
    EXPECT_EQ(engine().GetDigitalAudioOutputHDMI(), 3u);
    EXPECT_TRUE(log_.contains("GetDigitalAudioOutputSPDIF() failed!"));
    EXPECT_TRUE(log_.contains("GetDigitalAudioOutputHDMI() failed!"));
    EXPECT_EQ(engine().SetPCMDownSampleHDMI(1), 1u);
    // The getters return the rate itself and have no separate error result. A failed read gives 0,
    // and the log lines below are what mark it as a failure.
    EXPECT_EQ(engine().GetPCMDownSampleHDMI(), 0u);
    EXPECT_EQ(engine().GetPCMDownSampleSPDIF(), 0u);
    EXPECT_TRUE(log_.contains("cMetaNav::GetPCMDownSampleHDMI failed"));
    EXPECT_TRUE(log_.contains("cMetaNav::GetPCMDownSampleSPDIF failed"));
}

// The two outputs get different modes and different rates, so a write to the wrong output or over
// the wrong field shows up.
TEST_F(AudioSettings, PcmDownSamplingChangesOnlyItsOwnOutputsRate) {
    ASSERT_EQ(engine().SetDigitalAudioOutputHDMI(4), 0u);
    ASSERT_EQ(engine().SetDigitalAudioOutputSPDIF(1), 0u);
    EXPECT_EQ(engine().SetPCMDownSampleHDMI(2), 0u);
    EXPECT_EQ(engine().SetPCMDownSampleSPDIF(1), 0u);
    const bdvd_audio_output_config c = audio::Config();
    EXPECT_EQ(c.hdmi.pcm_rate, 2u);
    EXPECT_EQ(c.spdif.pcm_rate, 1u);
    // Host mode 4 in the platform's numbering.
    EXPECT_EQ(c.hdmi.mode, 3u);  // the mode stays
    EXPECT_EQ(c.spdif.mode, 1u);
    EXPECT_EQ(engine().GetPCMDownSampleHDMI(), 2u);
    EXPECT_EQ(engine().GetPCMDownSampleSPDIF(), 1u);
    WithoutEngine([&] {
        EXPECT_EQ(engine().SetPCMDownSampleSPDIF(0), 1u);
        EXPECT_EQ(engine().GetPCMDownSampleSPDIF(), 0u);
    });
    // The failed call asked for rate 0, so the 1 from before proves that nothing was written.
    EXPECT_EQ(audio::Config().spdif.pcm_rate, 1u);
}

// ---- speakers --------------------------------------------------------------------------

// Host speaker order: left, right, center, left surround, right surround,
// LFE, left back, right back. Two layouts, so that no two speakers of the
// centre, surround and back groups have the same size in both.
struct Layout {
    // Left and right have to be equal in each layout, because the platform keeps a single size for
    // both front speakers.
    std::array<u32, 8> sizes;
    // The platform's size words: front, center, LS, RS, LFE, LB, RB.
    std::array<u32, 7> platform;
};
constexpr Layout kLayouts[] = {
    {{1, 1, 2, 0, 1, 2, 2, 0}, {1, 2, 0, 1, 2, 2, 0}},
    {{2, 2, 0, 1, 2, 0, 1, 2}, {2, 0, 1, 2, 0, 1, 2}},
};
// Percent per speaker and the level in dB it is stored as, then the percent
// that level reads back as.
constexpr std::array<u8, 8> kPercent{100, 50, 0, 200, 10, 255, 1, 75};
// The values follow 20 * log10(percent / 100) in whole dB: 50 gives -6.02 and is stored as -6, 255
// gives 8.13 and is stored as 8. Silence has no logarithm and is stored as -256.
constexpr std::array<i32, 8> kLevel{0, -6, -256, 6, -20, 8, -40, -2};
// Whole dB lose precision, so the way back is not exact. 200 percent is stored as 6 dB, which is
// 199.5 percent and reads as 199; 75 percent is stored as -2 dB, which reads as 79.
constexpr std::array<u8, 8> kPercentBack{100, 50, 0, 199, 10, 251, 1, 79};

TEST_F(AudioSettings, SpeakerSettingsLandInSpeakerOrderAndKeepTheCrossover) {
    // The host's speaker structure carries neither of these two fields. Values set beforehand show
    // that the setter keeps them instead of writing a fresh record.
    Platform([](bdvd_audio_output_config& c) {
        c.crossover = 3;
        c.speaker_extra = 0x5A5A;
    });
    for (const Layout& layout : kLayouts) {
        tag_ZEBU_SPEAKER_SETTINGS in{};
        // The distances run from 10 to 17, one value per speaker, so two swapped speakers cannot
        // go unnoticed.
        for (size_t i = 0; i < 8; ++i)
            in.speaker[i] = {layout.sizes[i], static_cast<u8>(10 + i), kPercent[i]};
        ASSERT_EQ(engine().SetSpeakerSettings(&in), 0u);

        const bdvd_audio_output_config c = audio::Config();
        const std::array<u32, 7> sizes{c.size_front,          c.size_center, c.size_left_surround,
                                       c.size_right_surround, c.size_lfe,    c.size_left_back,
                                       c.size_right_back};
        EXPECT_EQ(sizes, layout.platform);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(c.distance[i], 10 + i) << i;
        // Levels and distances use the host's speaker order directly. Only the sizes are arranged
        // differently in the record.
        EXPECT_EQ(Levels(), kLevel);
        EXPECT_EQ(c.crossover, 3u);
        EXPECT_EQ(c.speaker_extra, 0x5A5Au);

        tag_ZEBU_SPEAKER_SETTINGS out{};
        ASSERT_EQ(engine().GetSpeakerSettings(&out), 0u);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(out.speaker[i].size, layout.sizes[i]) << i;
            EXPECT_EQ(out.speaker[i].distance, 10 + i) << i;
            EXPECT_EQ(out.speaker[i].volume, kPercentBack[i]) << i;
        }
    }
}

// Speakers are numbered from 1 here, while the record's levels are indexed from 0: speaker 3 is
// level[2]. The cases include speaker 8, the last one.
TEST_F(AudioSettings, SpeakerVolumeChangesOneLevelAndNothingElse) {
    struct {
        u8 percent;
        u8 speaker;
        i32 level;
        u8 readBack;
    } const cases[] = {{0, 3, -256, 0}, {50, 1, -6, 50}, {200, 2, 6, 199}, {100, 8, 0, 100}, {1, 6, -40, 1}};
    tag_ZEBU_SPEAKER_SETTINGS layout{};
    // Gives every speaker a known non-zero size and distance and a level of 0 dB, so that a setter
    // which rewrote more than one level would disturb something visible.
    for (size_t i = 0; i < 8; ++i) layout.speaker[i] = {1, static_cast<u8>(i + 1), 100};
    layout.speaker[5].size = 2;
    ASSERT_EQ(engine().SetSpeakerSettings(&layout), 0u);
    ASSERT_EQ(engine().SetCrossoverFrequency(2), 0u);
    for (const auto& c : cases) {
        const bdvd_audio_output_config before = audio::Config();
        ASSERT_EQ(engine().SetSpeakerVolume(c.percent, c.speaker), 0u) << int(c.percent);
        bdvd_audio_output_config after = audio::Config();
        EXPECT_EQ(static_cast<i32>(after.level[c.speaker - 1]), c.level) << int(c.percent);
        // Puts the one level that was meant to change back to its old value. After that the two
        // records have to be equal in every listed word.
        after.level[c.speaker - 1] = before.level[c.speaker - 1];
        EXPECT_EQ(Words(after), Words(before)) << "only that level changes";
        // A value that none of the cases expects, so a getter that reports success without writing
        // is caught.
        u8 percent = 0xEE;
        EXPECT_EQ(engine().GetSpeakerVolume(&percent, c.speaker), 0u);
        EXPECT_EQ(percent, c.readBack) << int(c.percent);
    }
}

TEST_F(AudioSettings, LevelsTooLoudForAPercentByteReadAsTheLoudest) {
    // Levels far outside the percent range, as another platform could report them.
    Platform([](bdvd_audio_output_config& c) {
        c.level[0] = 1u << 30;
        c.level[1] = 49;
        // 49 dB is about 28183 percent. Cut down to a byte without a limit it would read as 23, so
        // the conversion has to stop at 255 before it narrows.
        c.level[2] = 0x7FFFFFFF;
        c.level[3] = 0x80000000;  // the quietest level there is
        // 8 dB is the loudest whole level that still fits, at 251 percent. 9 dB would already be
        // 281.
        c.level[4] = 8;
    });
    const u8 expected[] = {255, 255, 255, 0, 251};
    for (u8 speaker = 1; speaker <= 5; ++speaker) {
        u8 percent = 0;
        ASSERT_EQ(engine().GetSpeakerVolume(&percent, speaker), 0u);
        EXPECT_EQ(percent, expected[speaker - 1]) << int(speaker);
    }
    // Reading all speakers at once has to apply the same limits as reading a single one.
    tag_ZEBU_SPEAKER_SETTINGS out{};
    ASSERT_EQ(engine().GetSpeakerSettings(&out), 0u);
    EXPECT_EQ(out.speaker[0].volume, 255u);
    EXPECT_EQ(out.speaker[3].volume, 0u);
}

TEST_F(AudioSettings, InvalidSpeakersAndNullPointersAreRefusedAndChangeNothing) {
    const bdvd_audio_output_config before = audio::Config();
    u8 percent = 0xEE;
    // The valid numbers are 1 to 8. Index arithmetic on 0 would wrap below the first level, and 9
    // is the first number past the last.
    for (u8 speaker : {0, 9, 255}) {
        EXPECT_EQ(engine().GetSpeakerVolume(&percent, speaker), 1u);
        EXPECT_EQ(engine().SetSpeakerVolume(50, speaker), 1u);
    }
    // A refused read leaves the caller's variable alone.
    EXPECT_EQ(percent, 0xEE);
    EXPECT_TRUE(log_.contains("cMetaNav::getSpeakerVolume - Invalid speaker number 9"));
    EXPECT_TRUE(log_.contains("cMetaNav::SetSpeakerVolume - Invalid speaker number 0"));
    EXPECT_EQ(engine().GetSpeakerVolume(nullptr, 1), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::GetSpeakerVolume - Volume pointer is null!"));
    EXPECT_EQ(engine().GetSpeakerSettings(nullptr), 1u);
    EXPECT_EQ(engine().SetSpeakerSettings(nullptr), 1u);
    EXPECT_EQ(Words(audio::Config()), Words(before));
}

TEST_F(AudioSettings, SizesAndCrossoversTheConfigurationRefusesWriteNothing) {
    // A valid change first, so that the record holds a crossover other than 0 and a stray write of
    // 0 would be seen.
    ASSERT_EQ(engine().SetCrossoverFrequency(1), 0u);
    EXPECT_EQ(engine().GetCrossoverFrequency(), 1u);
    EXPECT_EQ(audio::Config().crossover, 1u);
    const bdvd_audio_output_config before = audio::Config();

    EXPECT_EQ(engine().SetCrossoverFrequency(4), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::SetCrossoverFrequency() failed"));
    tag_ZEBU_SPEAKER_SETTINGS in{};
    for (auto& s : in.speaker) s = {1, 5, 50};
    // Only the centre speaker's size is out of range. The other seven speakers are valid, with
    // distances and levels of their own, and none of that may be written either: the call takes
    // effect as a whole or not at all.
    in.speaker[2].size = 3;
    EXPECT_EQ(engine().SetSpeakerSettings(&in), 1u);
    EXPECT_EQ(Words(audio::Config()), Words(before));
}

TEST_F(AudioSettings, SpeakerCallsFailWithoutAConfigurationOrWithTheOutputsClosed) {
    // The first round has no engine but open outputs, the second has the engine back but closed
    // outputs. Each round therefore has exactly one reason to fail.
    for (bool closed : {false, true}) {
        if (closed)
            bdvd_audio_output_close();
        else
            cMetaNav::m_PE = nullptr;
        tag_ZEBU_SPEAKER_SETTINGS settings{};
        u8 percent = 0xEE;
        EXPECT_EQ(engine().GetSpeakerSettings(&settings), 1u);
        EXPECT_EQ(engine().SetSpeakerSettings(&settings), 1u);
        EXPECT_EQ(engine().GetSpeakerVolume(&percent, 9), 1u);  // the read fails first
        EXPECT_EQ(engine().SetSpeakerVolume(10, 1), 1u);
        EXPECT_EQ(engine().GetCrossoverFrequency(), 0u);
        EXPECT_EQ(engine().SetCrossoverFrequency(1), 1u);
        EXPECT_EQ(percent, 0xEE);
        // Also needed after the second round, where it changes nothing.
        cMetaNav::m_PE = pe();
    }
    // Speaker 9 was asked for in both rounds. The missing message proves that the record is read
    // before the speaker number is checked.
    EXPECT_FALSE(log_.contains("Invalid speaker number"));
    EXPECT_TRUE(log_.contains("cMetaNav::GetCrossoverFrequency() failed"));
    EXPECT_TRUE(log_.contains("cMetaNav::SetCrossoverFrequency() failed"));
}

// ---- decoder audio -----------------------------------------------------------------------

TEST_F(AudioSettings, DownmixModesOutsideTheTwoDownmixesBecomeNone) {
    // Mode 2 comes before 0 and again before 3. The expected 0 therefore has to replace a 2 and
    // cannot simply be left over from the case before.
    struct {
        tag_ZEBU_DOWNMIX_MODE host;
        u32 configured;
    } const cases[] = {{1, 1}, {2, 2}, {0, 0}, {2, 2}, {3, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(engine().SetDownmixMode(c.host), 0u);
        EXPECT_EQ(Decoder().downmix_mode, c.configured) << c.host;
        // Outside the expected results 0 to 2, so it shows whether the getter wrote anything.
        tag_ZEBU_DOWNMIX_MODE out = 0xEE;
        ASSERT_EQ(engine().GetDownmixMode(&out), 0u);
        EXPECT_EQ(out, c.configured) << c.host;
    }
}

// The structure is 15 words: the mode, switch A with eight coefficients, then switch B with four.
// The setter splits them between two places, the mode going to the decoder and the rest to the
// audio output record.
TEST_F(AudioSettings, DownmixSettingsTravelWordForWordAndTheReadLeavesWordZero) {
    tag_ZEBU_DOWNMIX_SETTINGS in{};
    in.words[0] = 2;  // the mode
    in.words[1] = 1;  // switch A
    // Every word gets a different value, and its four bytes differ too: word 2 is 0x02040608. A
    // shifted word or a swapped byte order would fail the comparison.
    for (u32 w = 2; w < 10; ++w) in.words[w] = 0x01020304u * w;
    in.words[10] = 7;  // switch B: any non-zero is on
    for (u32 w = 11; w < 15; ++w) in.words[w] = 0xA0B0C0D0u + w;
    ASSERT_EQ(engine().SetDownmixSettings(&in), 0u);

    const bdvd_audio_output_config c = audio::Config();
    EXPECT_EQ(c.downmix_switch_a, 1u);
    EXPECT_EQ(c.downmix_switch_b, 1u);
    EXPECT_EQ(std::memcmp(c.downmix_coefficients_a, &in.words[2], 32), 0);
    EXPECT_EQ(std::memcmp(c.downmix_coefficients_b, &in.words[11], 16), 0);
    EXPECT_EQ(Decoder().downmix_mode, 2u);

    tag_ZEBU_DOWNMIX_SETTINGS out{};
    // The getter does not fill in the mode, so the marker has to survive. GetDownmixMode is the
    // call that reads the mode.
    out.words[0] = 0xDEAD;
    ASSERT_EQ(engine().GetDownmixSettings(&out), 0u);
    EXPECT_EQ(out.words[0], 0xDEADu);
    EXPECT_EQ(out.words[1], 1u);
    // The 7 that was set comes back as 1, because the switch is stored as on or off.
    EXPECT_EQ(out.words[10], 1u);
    // The first and last word of each coefficient block, where a wrong offset or length would
    // show.
    for (u32 w : {2u, 9u, 11u, 14u}) EXPECT_EQ(out.words[w], in.words[w]) << w;
}

struct DrcCase {
    tag_ZEBU_DRC_SETTINGS host;
    // The expected drc_switch. In these cases it is 0 only when both stored bytes are 100, which
    // is full scale and changes nothing.
    u8 scalingOn;
    u8 first, second;
};

TEST_F(AudioSettings, DynamicRangeControlScalesOnlyWhenItChangesSomething) {
    // The second case differs from the first by a single percent in one scale, and that is enough
    // to turn scaling on. In mode 0 the host's 50 and 60 are not kept: both bytes are stored as 0,
    // which is not 100, so the switch is on.
    const DrcCase cases[] = {{{1, 100, 100}, 0, 100, 100},
                             {{1, 100, 99}, 1, 100, 99},
                             {{2, 30, 70}, 1, 30, 70},
                             {{0, 50, 60}, 1, 0, 0}};
    for (const auto& c : cases) {
        tag_ZEBU_DRC_SETTINGS in = c.host;
        ASSERT_EQ(engine().SetDynamicRangeControl(&in), 0u);
        const bdvd_decode_audio_settings d = Decoder();
        EXPECT_EQ(d.drc_enable_mode, c.host.mode);
        EXPECT_EQ(d.drc_op_mode, 0u);
        EXPECT_EQ(d.drc_switch, c.scalingOn) << c.host.mode << " " << int(c.host.scale2);
        EXPECT_EQ(d.drc_bytes[0], c.first);
        EXPECT_EQ(d.drc_bytes[1], c.second);
        // Filled with 9 so that the zeros expected in the last case have to be written by the
        // getter.
        tag_ZEBU_DRC_SETTINGS out{9, 9, 9};
        ASSERT_EQ(engine().GetDynamicRangeControl(&out), 0u);
        EXPECT_EQ(out.mode, c.host.mode);
        EXPECT_EQ(out.scale1, c.first);
        EXPECT_EQ(out.scale2, c.second);
    }
}

TEST_F(AudioSettings, DialogueNormalisationReadsBackAsTheConfigurationKeepsIt) {
    tag_ZEBU_DIALOG_NORM_SETTINGS in{1, 27};
    ASSERT_EQ(engine().SetDialogNormalization(&in), 0u);
    EXPECT_EQ(Decoder().dialnorm_mode, 1u);
    EXPECT_EQ(Decoder().dialnorm_value, 27u);
    tag_ZEBU_DIALOG_NORM_SETTINGS out{};
    ASSERT_EQ(engine().GetDialogNormalization(&out), 0u);
    EXPECT_EQ(out.mode, 1u);
    EXPECT_EQ(out.value, 27u);
    EXPECT_EQ(engine().SetDialogNormalization(nullptr), 1u);
    EXPECT_EQ(engine().GetDialogNormalization(nullptr), 1u);
}

TEST_F(AudioSettings, DecoderCallsFailCleanlyWithoutAConfiguration) {
    // The outputs start with recognisable values, so that the checks after the block can tell that
    // the failed getters wrote nothing.
    tag_ZEBU_DOWNMIX_MODE mode = 0xEE;
    tag_ZEBU_DOWNMIX_SETTINGS downmix{};
    tag_ZEBU_DRC_SETTINGS drc{1, 5, 6};
    tag_ZEBU_DIALOG_NORM_SETTINGS norm{1, 3};
    WithoutEngine([&] {
        EXPECT_EQ(engine().GetDownmixMode(&mode), 1u);
        EXPECT_EQ(engine().SetDownmixMode(1), 1u);
        EXPECT_EQ(engine().GetDownmixSettings(&downmix), 1u);
        EXPECT_EQ(engine().SetDownmixSettings(&downmix), 1u);
        EXPECT_EQ(engine().GetDynamicRangeControl(&drc), 1u);
        EXPECT_EQ(engine().SetDynamicRangeControl(&drc), 1u);
        EXPECT_EQ(engine().GetDialogNormalization(&norm), 1u);
        EXPECT_EQ(engine().SetDialogNormalization(&norm), 1u);
    });
    EXPECT_EQ(mode, 0xEEu);
    EXPECT_EQ(drc.scale1, 5u);
    for (const char* line :
         {"cMetaNav::GetDownmixSettings() failed", "cMetaNav::SetDownmixSettings failed",
          "cMetaNav::GetDynamicRangeControl failed", "cMetaNav::SetDynamicRangeControl() - FAILED!",
          "cMetaNav::GetDialogNormalization Failed!"})
        EXPECT_TRUE(log_.contains(line)) << line;
    // With the engine back, a null pointer is refused with a message of its own, different from
    // the one for a missing engine.
    EXPECT_EQ(engine().SetDynamicRangeControl(nullptr), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::SetDynamicRangeControl() - NULL POINTER!"));
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // four lambdas would have four different types and could not share one list.
    for (auto* call : {+[](cMetaNav& e) { return e.GetDownmixMode(nullptr); },
                       +[](cMetaNav& e) { return e.GetDownmixSettings(nullptr); },
                       +[](cMetaNav& e) { return e.SetDownmixSettings(nullptr); },
                       +[](cMetaNav& e) { return e.GetDynamicRangeControl(nullptr); }})
        EXPECT_EQ(call(engine()), 1u);
}

TEST_F(AudioSettings, CurrentAudioFormatStaysInThePresentationEnginesNumbering) {
    // Written straight into the stream control's record, which is where the engine reads the
    // current format from.
    streamCtrl()->PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA;
    streamCtrl()->PrimaryAudioSamplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_96000;
    streamCtrl()->PrimaryAudioChannels = PE_ISTREAMCTRL_AUDIO_CHANNELS_6;
    _tagPE_ISTREAMCTRL_AUDIO_TYPE type = -1;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    ASSERT_EQ(engine().GetCurrentAudioFormat(&type, &attributes), 0u);
    // No conversion takes place here: the host receives the same number that the stream control
    // holds. The convertAudio functions tested at the end are not applied.
    EXPECT_EQ(type, PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA);
    EXPECT_EQ(attributes.samplingFrequency, static_cast<u32>(PE_ISTREAMCTRL_AUDIO_FS_96000));
    EXPECT_EQ(attributes.channels, static_cast<u32>(PE_ISTREAMCTRL_AUDIO_CHANNELS_6));

    // The successful call above overwrote the marker. It is set again so that the last check
    // covers both the null pointer calls and the call without an engine.
    type = -1;
    EXPECT_EQ(engine().GetCurrentAudioFormat(nullptr, &attributes), 1u);
    EXPECT_EQ(engine().GetCurrentAudioFormat(&type, nullptr), 1u);
    WithoutEngine([&] { EXPECT_EQ(engine().GetCurrentAudioFormat(&type, &attributes), 1u); });
    EXPECT_EQ(type, -1);
}

TEST_F(AudioSettings, DecodeStatusNeedsARecord) {
    tagZEBU_AUDIO_DECODE_STATUS status{};
    EXPECT_EQ(engine().GetDecodeStatus(&status), 0u);
    EXPECT_EQ(engine().GetDecodeStatus(nullptr), 1u);
}

// ---- re-encoder ----------------------------------------------------------------------------

TEST_F(AudioSettings, EncoderSettingsKeepTheEncoderSwitch) {
    // The host's encoder structure has no field for the switch, so the setter can only keep it by
    // reading the record first.
    Platform([](bdvd_audio_output_config& c) { c.encoder_enable = 1; });
    tag_ZEBU_AUDIO_ENCODER_SETTINGS in{1, 3, 2};
    ASSERT_EQ(engine().SetAudioEncoderSettings(&in), 0u);
    bdvd_audio_output_config c = audio::Config();
    EXPECT_EQ(c.encoder_format, 1u);
    EXPECT_EQ(c.encoder_channel_mode, 6u);  // the platform's number for channel mode 3
    EXPECT_EQ(c.encoder_bit_depth, 2u);
    EXPECT_EQ(c.encoder_enable, 1u);
    tag_ZEBU_AUDIO_ENCODER_SETTINGS out{};
    ASSERT_EQ(engine().GetAudioEncoderSettings(&out), 0u);
    EXPECT_EQ(out.format, 1u);
    EXPECT_EQ(out.channelMode, 3u);
    EXPECT_EQ(out.bitDepth, 2u);

    // The same check with the switch off. Together the two rounds show that the setter neither
    // turns the encoder on nor off.
    Platform([](bdvd_audio_output_config& p) { p.encoder_enable = 0; });
    in = {0, 0, 0};
    ASSERT_EQ(engine().SetAudioEncoderSettings(&in), 0u);
    EXPECT_EQ(audio::Config().encoder_enable, 0u);
}

TEST_F(AudioSettings, EncoderValuesTheConfigurationRefusesAndFailedReadsWriteNothing) {
    const bdvd_audio_output_config before = audio::Config();
    // Format 2 is refused here and channel mode 5 in the next call. Each structure has only one
    // bad field, so each refusal has one cause.
    tag_ZEBU_AUDIO_ENCODER_SETTINGS in{2, 0, 0};
    EXPECT_EQ(engine().SetAudioEncoderSettings(&in), 1u);
    in = {0, 5, 0};
    EXPECT_EQ(engine().SetAudioEncoderSettings(&in), 1u);
    EXPECT_EQ(engine().SetAudioEncoderSettings(nullptr), 1u);
    // The 7s have to survive the failed read below.
    tag_ZEBU_AUDIO_ENCODER_SETTINGS out{7, 7, 7};
    EXPECT_EQ(engine().GetAudioEncoderSettings(nullptr), 1u);
    WithoutEngine([&] {
        in = {1, 1, 1};
        EXPECT_EQ(engine().SetAudioEncoderSettings(&in), 1u);
        EXPECT_EQ(engine().GetAudioEncoderSettings(&out), 1u);
    });
    EXPECT_EQ(out.format, 7u);
    EXPECT_TRUE(log_.contains("cMetaNav::GetAudioEncoderSettings() failed"));
    EXPECT_EQ(Words(audio::Config()), Words(before));
}

// ---- volume, mutes, serial lines, test noise, capability -----------------------------------

TEST_F(AudioSettings, VolumeSetsEveryOutputAndUnmutesThem) {
    // Muted first, so that the unmuting done by SetVolume can be seen.
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), PE_AM_OUTPUT_ALL, 1), 0u);
    EXPECT_EQ(engine().IsAudioMute(), 1u);
    for (u32 percent : {50u, 0u, 100u}) {
        ASSERT_EQ(engine().SetVolume(percent), 0u);
        std::array<u32, 8> levels{};
        // Full volume is 2^30, so 50 percent is 536870912. The product is formed in 64 bits
        // because 2^30 * 100 does not fit in 32.
        levels.fill(static_cast<u32>((1ull << 30) * percent / 100));
        // Outputs 0 to 4 must carry the volume on all eight channels. Output 5 is only checked for
        // its mute.
        for (u32 output = 0; output < 5; ++output) EXPECT_EQ(audio::Output(output).volume, levels) << output;
        EXPECT_EQ(engine().IsAudioMute(), 0u);
        EXPECT_FALSE(audio::Output(5).muted);
    }
}

TEST_F(AudioSettings, AVolumeAboveFullOrWithoutAnEngineChangesNothing) {
    // The order matters: setting a volume unmutes, so the mute has to come second for the test to
    // start from a muted state.
    ASSERT_EQ(engine().SetVolume(30), 0u);
    ASSERT_EQ(PEiConfigureAMSetMute(pe(), PE_AM_OUTPUT_ALL, 1), 0u);
    const auto before = audio::Output(2).volume;
    // 100 is the highest volume accepted, and 101 is the first one refused.
    EXPECT_EQ(engine().SetVolume(101), 1u);
    WithoutEngine([&] { EXPECT_EQ(engine().SetVolume(20), 1u); });
    EXPECT_TRUE(log_.contains("src/core/metanav/metanav::SetVolume(): -- Invalid parameter!"));
    EXPECT_EQ(audio::Output(2).volume, before);
    // A refused volume skips the unmuting as well as the level.
    EXPECT_EQ(engine().IsAudioMute(), 1u);  // still muted
    // Without an engine the answer is 0 even though the outputs are still muted, so 0 does not
    // prove that sound is on.
    WithoutEngine([&] { EXPECT_EQ(engine().IsAudioMute(), 0u); });
}

TEST_F(AudioSettings, HdmiMuteAndSerialLinesReachThePlatform) {
    EXPECT_EQ(engine().MuteHDMIAudio(1), 0u);
    EXPECT_TRUE(audio::Output(bdvd_audio_output_hdmi).muted);
    // The HDMI mute must not reach the neighbouring output.
    EXPECT_FALSE(audio::Output(bdvd_audio_output_spdif).muted);
    EXPECT_EQ(engine().IsAudioMute(), 0u);  // only the all-outputs mute counts
    EXPECT_EQ(engine().MuteHDMIAudio(0), 0u);
    EXPECT_FALSE(audio::Output(bdvd_audio_output_hdmi).muted);
    WithoutEngine([&] { EXPECT_EQ(engine().MuteHDMIAudio(1), 1u); });
    EXPECT_TRUE(log_.contains("MuteHDMIAudio failed call to PEiConfigureAMSetMute()"));
    // The output was unmuted just before, so this shows that the failed call did not touch it.
    EXPECT_FALSE(audio::Output(bdvd_audio_output_hdmi).muted);

    // The argument counts as a switch here: 5 turns the serial lines on and 0 turns them off.
    EXPECT_EQ(engine().ConfigureI2SLines(5), 0u);
    EXPECT_TRUE(audio::I2sOn());
    EXPECT_EQ(engine().ConfigureI2SLines(0), 0u);
    EXPECT_FALSE(audio::I2sOn());
}

TEST_F(AudioSettings, TestNoiseArgumentsOutsideTheirRangeNeverReachTheConfiguration) {
    // The first stream control of the process plays a short silence on sound 2.
    const size_t before = audio::SoundsPlayed().size();
    // The first argument is the sound and goes up to 2, the second is the speaker and goes up to
    // 8. Each refused call exceeds just one of the limits.
    EXPECT_EQ(engine().StartSpeakerTestNoise(3, 0), 1u);
    EXPECT_EQ(engine().StartSpeakerTestNoise(0, 9), 1u);
    EXPECT_EQ(engine().StartSpeakerTestNoise(0, 0xFFFFFFFF), 1u);  // beyond what a signed check sees
    EXPECT_EQ(audio::SoundsPlayed().size(), before);
    // The highest accepted value of both arguments at once.
    EXPECT_EQ(engine().StartSpeakerTestNoise(2, 8), 0u);
    ASSERT_EQ(audio::SoundsPlayed().size(), before + 1);
    EXPECT_EQ(audio::SoundsPlayed().back().sound, 2u);
    EXPECT_EQ(engine().StopSpeakerTestNoise(), 0u);
    WithoutEngine([&] {
        // Both arguments are in range, so the missing engine is the only reason to fail.
        EXPECT_EQ(engine().StartSpeakerTestNoise(0, 1), 1u);
        EXPECT_EQ(engine().StopSpeakerTestNoise(), 1u);
    });
    // Neither stopping the noise nor the failed start adds a sound.
    EXPECT_EQ(audio::SoundsPlayed().size(), before + 1);
}

TEST_F(AudioSettings, AudioCapabilityAddsWhatThePlatformOutputsCarry) {
    audio::SetCapabilities(0x40 | 0x04);
    u32 capability = 0;
    ASSERT_EQ(engine().GetAudioCapability(&capability), 0u);
    // The result contains both platform bits, 0x40 and 0x04, together with others, so it is more
    // than a copy of the platform's word.
    EXPECT_EQ(capability, 0x37Fu);
    // Filled with ones so that the clearing shows even though the call fails.
    capability = 0xFFFF;
    WithoutEngine([&] { EXPECT_EQ(engine().GetAudioCapability(&capability), 1u); });
    EXPECT_EQ(capability, 0u);  // cleared before the call
    EXPECT_TRUE(log_.contains("bdromappLoadPlayerCapabilities: failed to get audio capabilites!"));
    EXPECT_EQ(engine().GetAudioCapability(nullptr), 1u);
}

// ---- conversions ------------------------------------------------------------------------------

TEST(AudioConversion, EnumerationsWithAHostTwinMapAndTheRestAreLogged) {
    // Frequencies 0 to 9 and channel layouts 0 to 10 have the same number on both sides.
    for (i32 f = 0; f <= 9; ++f) EXPECT_EQ(convertAudioSampFreq(f), static_cast<u32>(f));
    for (i32 c = 0; c <= 10; ++c) EXPECT_EQ(convertAudioChannels(c), static_cast<u32>(c));
    // This frequency does not keep its number, so the conversion cannot be a plain cast.
    EXPECT_EQ(convertAudioSampFreq(PE_ISTREAMCTRL_AUDIO_FS_8000), 22u);

    // Several engine types share one host type, so the conversion cannot be reversed. The rows
    // cover every type from 0 to 25 except 17.
    struct {
        std::vector<i32> types;
        u32 host;
    } const types[] = {{{0, 1}, 1},   {{2, 3, 4, 23}, 2}, {{5}, 0},   {{6, 7, 25}, 9},
                       {{8, 9}, 3},   {{10}, 6},          {{11}, 7},  {{12}, 5},
                       {{13, 15}, 4}, {{14}, 8},          {{16}, 12}, {{18, 19, 20, 21}, 13},
                       {{22, 24}, 11}};
    // A capture of its own for the types that do convert, so that it can be required to hold no
    // complaint.
    LogCapture quiet;
    for (const auto& row : types)
        for (i32 type : row.types) EXPECT_EQ(convertAudioType(type), row.host) << type;
    EXPECT_FALSE(quiet.contains("Conversion needs to be added"));

    LogCapture log;
    // 17 is a gap inside the known range, 26 lies just past its end and -1 before its start. All
    // of them give 14, a number that no row above uses.
    for (i32 type : {17, 26, 1000, -1}) EXPECT_EQ(convertAudioType(type), 14u) << type;
    EXPECT_TRUE(log.contains("convertAudioType: Conversion needs to be added (17)"));
    EXPECT_TRUE(log.contains("convertAudioType: Conversion needs to be added (-1)"));
    // Each conversion has its own fallback: 23 for frequencies and 15 for channels, against 14 for
    // types. The log names the function and the value that had no match.
    for (i32 f : {11, -1}) EXPECT_EQ(convertAudioSampFreq(f), 23u) << f;
    EXPECT_TRUE(log.contains("convertAudioSampFreq: Conversion needs to be added (11)"));
    for (i32 c : {11, -2}) EXPECT_EQ(convertAudioChannels(c), 15u) << c;
    EXPECT_TRUE(log.contains("convertAudioChannels: Conversion needs to be added (-2)"));
}

}  // namespace
