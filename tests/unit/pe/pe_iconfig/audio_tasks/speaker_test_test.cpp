// The speaker test signal: its three tables, and start and stop against the
// stand-in audio outputs (sound 2, its pans, the output configuration, the
// other sounds and the user's mutes).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio_doubles.h"
#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "pe/pe_iconfig/audio/pe_iconfig_speaker_test.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;
using Row = std::array<u32, 8>;

constexpr u32 kPink = PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_PINK;
constexpr u32 kWhite = PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_WHITE;
constexpr u32 kTone = PE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE_TONE;
// The level a pan row holds for a channel the signal is routed to; channels it is not routed to
// are expected at 0.
constexpr u32 kUnity = BDVD_AUDIO_UNITY;

// ---- the tables ------------------------------------------------------------------

std::vector<double> Samples(_tagPE_ICONFIGURE_AUDIO_SPEAKER_TEST_NOISE noise) {
    const std::span<const u8> bytes = PeSpeakerTestNoiseTable(noise);
    std::vector<double> out;
    // Each sample is stored high byte first: the bytes FB F3 become 0xFBF3, which is -1037 once
    // cast to i16. Testing i + 1 keeps the read inside the table when its size is odd and, unlike
    // size() - 1, does not wrap when it is empty.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<i16>(static_cast<u16>(bytes[i] << 8 | bytes[i + 1])));
    return out;
}

// No mean is subtracted, so a constant offset in a table would raise the result as well. An empty
// vector gives 0/0, a NaN, which fails EXPECT_NEAR.
double Rms(const std::vector<double>& x) {
    double power = 0;
    for (double v : x) power += v * v;
    return std::sqrt(power / static_cast<double>(x.size()));
}

// Power spectrum averaged over 4096-sample blocks (Hann window).
std::vector<double> Spectrum(const std::vector<double>& x) {
    // Must stay a power of two for the radix-2 FFT below, and must match the 4096 from which
    // BandDb derives its bin width.
    constexpr size_t kN = 4096;
    std::vector<double> sum(kN / 2, 0.0);
    // Blocks overlap by half, so samples that the window weakens in one block count fully in the
    // next. A table of 48000 samples gives 22 blocks, starting at 0 to 43008; the last 896 samples
    // are not used. Input shorter than one block leaves the sum at zero.
    for (size_t at = 0; at + kN <= x.size(); at += kN / 2) {
        std::vector<std::complex<double>> a(kN);
        // The window fades each block to zero at its edges. Without it, the jump between a block's
        // end and its start would leak strong low frequencies into the upper bands and flatten the
        // measured slope of pink noise.
        for (size_t i = 0; i < kN; ++i)
            a[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kN));
        // First the samples are put in bit-reversed order, which the in-place butterflies need. j
        // counts along with i, but with its carry running from the top bit downwards: i = 1, 2, 3
        // gives j = 2048, 1024, 3072.
        for (size_t i = 1, j = 0; i < kN; ++i) {  // radix-2 FFT
            size_t bit = kN >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            // Swapping only when i < j exchanges each pair once; without the test the second visit
            // would undo the first.
            if (i < j) std::swap(a[i], a[j]);
        }
        // Each pass joins neighbouring transforms of len / 2 points into one of len points, until
        // a single transform spans the block. w is the rotation between successive k, so wn has to
        // restart at 1 for each group.
        for (size_t len = 2; len <= kN; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
            for (size_t i = 0; i < kN; i += len) {
                std::complex<double> wn = 1;
                for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                    // u and v are copies, because a[i + k] is overwritten before the difference is
                    // formed.
                    const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                }
            }
        }
        // The input is real, so the upper half of the bins mirrors the lower and is left out.
        for (size_t k = 0; k < kN / 2; ++k) sum[k] += std::norm(a[k]);
    }
    // The sum is not divided by the number of blocks. The tests only subtract band levels of the
    // same spectrum, where a constant factor cancels out.
    return sum;
}

// Mean power density between two frequencies, in dB.
double BandDb(const std::vector<double>& spectrum, double from, double to) {
    // About 11.72 Hz per bin. The spectrum holds 2048 bins, so "to" has to stay below 24000 Hz.
    const double binHz = 48000.0 / 4096.0;
    double sum = 0;
    size_t n = 0;
    // Both limits are rounded down to a bin and both bins are included: 200 to 400 Hz covers bins
    // 17 to 34, which is 18 bins.
    for (size_t k = static_cast<size_t>(from / binHz); k <= static_cast<size_t>(to / binHz); ++k, ++n)
        sum += spectrum[k];
    // Dividing by the number of bins makes bands of different width comparable: 2000 to 4000 Hz
    // has 172 bins against 18 for 200 to 400 Hz, and flat noise must still give the same level for
    // both.
    return 10 * std::log10(sum / static_cast<double>(n));
}

TEST(SpeakerTestTables, NoiseAndToneHaveTheirLengthsLevelsAndSpectra) {
    const std::vector<double> pink = Samples(kPink), white = Samples(kWhite), tone = Samples(kTone);
    // 96000 bytes are 48000 samples of 16 bits, one second at 48 kHz; the tone's 384 bytes are 192
    // samples, or 4 ms.
    EXPECT_EQ(PeSpeakerTestNoiseTable(kPink).size(), 96000u);
    EXPECT_EQ(PeSpeakerTestNoiseTable(kWhite).size(), 96000u);
    EXPECT_EQ(PeSpeakerTestNoiseTable(kTone).size(), 384u);
    // Compares addresses, so an unknown noise value must return the pink table itself and not
    // merely equal data.
    EXPECT_EQ(PeSpeakerTestNoiseTable(7).data(), PeSpeakerTestNoiseTable(kPink).data())
        << "other values: pink";

    EXPECT_NEAR(Rms(pink), 864.0, 1.0);
    EXPECT_NEAR(Rms(white), 778.0, 1.0);

    // Pink falls by about 10 dB per decade; white is flat.
    const std::vector<double> p = Spectrum(pink), w = Spectrum(white);
    // The two bands lie a decade apart. Power density proportional to 1/f drops to a tenth over
    // that distance, hence 10 dB.
    EXPECT_NEAR(BandDb(p, 200, 400) - BandDb(p, 2000, 4000), 10.0, 1.5);
    EXPECT_NEAR(BandDb(p, 1000, 2000) - BandDb(p, 10000, 20000), 10.0, 1.5);
    EXPECT_NEAR(BandDb(w, 200, 400) - BandDb(w, 2000, 4000), 0.0, 1.0);
    EXPECT_NEAR(BandDb(w, 1000, 2000) - BandDb(w, 10000, 20000), 0.0, 1.0);

    // Four whole periods of 1 kHz peaking at 1037, so the loop is seamless.
    ASSERT_EQ(tone.size(), 192u);
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 1037.0);
    EXPECT_EQ(*std::min_element(tone.begin(), tone.end()), -1037.0);
    for (size_t n = 0; n < tone.size(); ++n) {
        // The modulo carries the comparison across the loop point: sample 150 is checked against
        // sample 6, (150 + 48) % 192.
        EXPECT_EQ(tone[n], tone[(n + 48) % tone.size()]) << n;
        // Half a unit is the most that rounding to the nearest integer can add.
        EXPECT_NEAR(tone[n], 1037.0 * std::sin(2 * std::numbers::pi * static_cast<double>(n % 48) / 48.0),
                    0.5)
            << n;
    }
}

// ---- start and stop ------------------------------------------------------------------

class SpeakerTestTest : public PeConfigTest {
protected:
    void SetUp() override {
        PeConfigTest::SetUp();
        // A configuration and pans of sound 2 that the test must put back.
        bdvd_audio_output_config config = audio::Config();
        // Each value set here, apart from the category, differs from the one ExpectTestSettings
        // expects, so both a setting the start leaves out and one the stop fails to put back are
        // noticed.
        config.spdif.mode = 1;
        config.hdmi.mode = 2;
        config.mixer_bypass = 1;
        config.aux_word = 3;
        config.aux_switches[0] = 0;
        config.aux_switches[1] = 0;
        config.aux_switches[2] = 1;
        config.aux_switches[3] = 0;
        config.spdif_category = 2;  // not the test's: stays as it is
        ASSERT_EQ(bdvd_audio_output_set_config(&config), bdvd_ok);
        // Kept only once the output has accepted the configuration; ExpectRestored compares with
        // this copy.
        original_ = config;
        ASSERT_EQ(bdvd_audio_output_set_stream_pan(2, -100, 200), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_set_channel_pan(2, kPanA.data(), kPanB.data()), bdvd_ok);
    }
    void TearDown() override {
        (void)PEiConfigureStopSpeakerTestNoise(pe());
        // Runs after the signal has been stopped and before the base class tears down. Results are
        // ignored because a test may have left these sounds closed already.
        for (u32 id = 2; id <= 9; ++id) (void)PEiConfigureAMCloseSound(pe(), id);
        PeConfigTest::TearDown();
    }

    static Row PanFirst() { return audio::Stream(2).pan_first; }
    // OnlyAt(4) is {0, 0, 0, 0, kUnity, 0, 0, 0}. The channel must be below 8, as the index is not
    // checked.
    static Row OnlyAt(u32 channel) {
        Row row{};
        row[channel] = kUnity;
        return row;
    }
    static void ExpectTestSettings() {
        const bdvd_audio_output_config c = audio::Config();
        EXPECT_EQ(c.spdif.mode, 3u);
        EXPECT_EQ(c.hdmi.mode, 5u);
        EXPECT_EQ(c.mixer_bypass, 0u);
        EXPECT_EQ(c.aux_word, 8u);
        EXPECT_EQ(std::vector<u8>(c.aux_switches, c.aux_switches + 4), (std::vector<u8>{1, 1, 0, 1}));
        // Still the value from SetUp, which shows that the start modifies the current
        // configuration instead of replacing it whole.
        EXPECT_EQ(c.spdif_category, 2u);
    }
    // The balance, fade and pan rows are compared with the constants used in SetUp, so the two
    // places have to change together.
    void ExpectRestored() const {
        const bdvd_audio_output_config c = audio::Config();
        EXPECT_EQ(c.spdif.mode, original_.spdif.mode);
        EXPECT_EQ(c.hdmi.mode, original_.hdmi.mode);
        EXPECT_EQ(c.mixer_bypass, original_.mixer_bypass);
        EXPECT_EQ(c.aux_word, original_.aux_word);
        EXPECT_EQ(0, std::memcmp(c.aux_switches, original_.aux_switches, 4));
        const audio::StreamLevels s = audio::Stream(2);
        EXPECT_EQ(s.balance, -100);
        EXPECT_EQ(s.fade, 200);
        EXPECT_EQ(s.pan_first, kPanA);
        EXPECT_EQ(s.pan_second, kPanB);
    }
    static void ExpectPlaying(u32 noise) {
        const audio::SoundInfo s = audio::Sound(2);
        EXPECT_EQ(s.play, audio::SoundPlay::Playing);
        EXPECT_EQ(s.repeat, 0x800000u);
        // Same address as the table: the sound plays the table's own memory, not a copy.
        EXPECT_EQ(s.settings.data, PeSpeakerTestNoiseTable(noise).data());
        EXPECT_EQ(s.settings.size, PeSpeakerTestNoiseTable(noise).size());
        EXPECT_EQ(s.settings.bits_per_sample, 16u);
        EXPECT_EQ(s.settings.sampling_rate, 48000u);
        EXPECT_EQ(s.settings.channels, 1u);
        EXPECT_FALSE(s.settings.flag);
        EXPECT_EQ(s.settings.buffer_done_context, nullptr);
    }

    // Eight different values reveal channels that come back shifted or swapped, and the differing
    // kPanB reveals the two rows being exchanged.
    static constexpr Row kPanA = {1, 2, 3, 4, 5, 6, 7, 8};
    static constexpr Row kPanB = {9, 9, 9, 9, 9, 9, 9, 9};
    bdvd_audio_output_config original_{};
};

TEST_F(SpeakerTestTest, TheSignalMovesBetweenSpeakersChangesNoiseAndStops) {
    // This sound has no data; it is open only so that the start has another sound to close.
    _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG menu{nullptr, 0, 16, 48000, 2, 0, 0};
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &menu, 3), PE_SUCCESS);

    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 0), PE_SUCCESS);
    ExpectPlaying(kPink);
    ExpectTestSettings();
    EXPECT_EQ(PanFirst(), OnlyAt(0));
    EXPECT_EQ(audio::Stream(2).pan_second, Row{});
    EXPECT_EQ(audio::Sound(3).play, audio::SoundPlay::Closed) << "the other sounds are closed";
    ASSERT_EQ(audio::SoundsPlayed().size(), 1u);

    // The same noise elsewhere: only the pans move.
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 4), PE_SUCCESS);
    EXPECT_EQ(PanFirst(), OnlyAt(4));
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, PE_ICONFIGURE_AUDIO_SPEAKER_ALL), PE_SUCCESS);
    EXPECT_EQ(PanFirst(), (Row{kUnity, kUnity, kUnity, kUnity, kUnity, kUnity, kUnity, kUnity}));
    EXPECT_EQ(audio::SoundsPlayed().size(), 1u) << "played on without interruption";

    // Another noise: stopped, restored and set up again.
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kWhite, 7), PE_SUCCESS);
    ExpectPlaying(kWhite);
    ExpectTestSettings();
    EXPECT_EQ(PanFirst(), OnlyAt(7));
    EXPECT_EQ(audio::SoundsPlayed().size(), 2u);
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kTone, 1), PE_SUCCESS);
    ExpectPlaying(kTone);

    ASSERT_EQ(PEiConfigureStopSpeakerTestNoise(pe()), PE_SUCCESS);
    EXPECT_EQ(audio::Sound(2).play, audio::SoundPlay::Closed);
    // One stop follows three set-ups. Had a change of noise saved the test settings as the ones to
    // restore, spdif.mode would now be 3 instead of 1.
    ExpectRestored();
    EXPECT_EQ(audio::Sound(3).play, audio::SoundPlay::Closed) << "not reopened";
}

TEST_F(SpeakerTestTest, OutputsTheUserMutedPlayDuringTheTestOnly) {
    struct Case {
        bool all, multichannel;
    };
    // All four combinations, because each output's mute has to be remembered separately. A trace
    // of "10" means that all was muted and multichannel was not.
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.all) + std::to_string(c.multichannel));
        ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_all, c.all, 0), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_multichannel, c.multichannel, 0), bdvd_ok);
        ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kTone, 2), PE_SUCCESS);
        EXPECT_FALSE(audio::Output(bdvd_audio_output_all).muted);
        EXPECT_FALSE(audio::Output(bdvd_audio_output_multichannel).muted);
        ASSERT_EQ(PEiConfigureStopSpeakerTestNoise(pe()), PE_SUCCESS);
        // Checks both directions: a muted output is muted again, and one that was not muted must
        // not end up muted.
        EXPECT_EQ(audio::Output(bdvd_audio_output_all).muted, c.all);
        EXPECT_EQ(audio::Output(bdvd_audio_output_multichannel).muted, c.multichannel);
    }
}

TEST_F(SpeakerTestTest, ABadSpeakerOrHandleChangesNothing) {
    EXPECT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 9), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureStartSpeakerTestNoise(nullptr, kPink, 0), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureStopSpeakerTestNoise(nullptr), PE_INVALID_HANDLE);
    EXPECT_EQ(audio::Sound(2).play, audio::SoundPlay::Closed);
    ExpectRestored();

    // A stop without a start restores nothing.
    ASSERT_EQ(bdvd_audio_output_set_stream_pan(2, 5, 6), bdvd_ok);
    ASSERT_EQ(PEiConfigureStopSpeakerTestNoise(pe()), PE_SUCCESS);
    EXPECT_EQ(audio::Stream(2).balance, 5);
    EXPECT_EQ(audio::Config().aux_word, original_.aux_word);
}

TEST_F(SpeakerTestTest, ASpeakerPastTheRoutingsRangePlaysSilently) {
    // -1 passes the signed check; the routing refuses it.
    LogCapture log;
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 0xFFFFFFFF), PE_SUCCESS);
    EXPECT_TRUE(log.contains("peAudioRouteTestNoiseToSpeaker(): Invalid speaker value[-1]"));
    ExpectPlaying(kPink);
    // No channel is routed, and the user's kPanA is gone as well: the sound runs, but at level 0
    // everywhere.
    EXPECT_EQ(PanFirst(), Row{});
    // A valid speaker makes the running signal audible again without a stop in between.
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 3), PE_SUCCESS);
    EXPECT_EQ(PanFirst(), OnlyAt(3));
}

TEST_F(SpeakerTestTest, ASignalThatCannotStartLeavesEverythingRestored) {
    struct Case {
        void (*fail)();
        const char* line;
    };
    // Outputs the user muted stay muted, whether the signal failed before
    // they were un-muted (open) or after (start).
    ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_all, true, 0), bdvd_ok);
    ASSERT_EQ(bdvd_audio_output_set_mute(bdvd_audio_output_multichannel, true, 0), bdvd_ok);
    for (const Case& c :
         {Case{audio_doubles::FailNextSoundOpen, "peAudioStartTestNoise(): Error opening sound"},
          Case{audio_doubles::FailNextSoundStart, "peAudioStartTestNoise(): Error starting sound"}}) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        // Arms a single failure that the next start uses up, which is why the start after the loop
        // succeeds.
        c.fail();
        EXPECT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kWhite, 1), PE_FAILURE);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("Failed to start test noise; restoring output config"));
        EXPECT_EQ(audio::Sound(2).play, audio::SoundPlay::Closed);
        ExpectRestored();
        EXPECT_TRUE(audio::Output(bdvd_audio_output_all).muted);
        EXPECT_TRUE(audio::Output(bdvd_audio_output_multichannel).muted);
    }
    // Idle again: the next start sets everything up from the beginning, and
    // its stop mutes what it un-muted (and nothing the failed starts did).
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kWhite, 1), PE_SUCCESS);
    ExpectPlaying(kWhite);
    ExpectTestSettings();
    EXPECT_FALSE(audio::Output(bdvd_audio_output_all).muted);
    EXPECT_FALSE(audio::Output(bdvd_audio_output_multichannel).muted);
    ASSERT_EQ(PEiConfigureStopSpeakerTestNoise(pe()), PE_SUCCESS);
    EXPECT_TRUE(audio::Output(bdvd_audio_output_all).muted);
    EXPECT_TRUE(audio::Output(bdvd_audio_output_multichannel).muted);
}

// The configuration cannot be read when the test settings are to be made:
// they are not made, and the stop writes back nothing, not even what an
// earlier test saved, since the configuration may have changed since.
TEST_F(SpeakerTestTest, AConfigurationThatCannotBeReadIsNeitherChangedNorRestored) {
    // A complete run first, so that an earlier saved configuration exists which the later stop
    // could wrongly write back.
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 0), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureStopSpeakerTestNoise(pe()), PE_SUCCESS);
    ExpectRestored();

    // The user's configuration changes afterwards.
    bdvd_audio_output_config changed = audio::Config();
    // 6, 4 and 11 differ both from the SetUp values (1, 2, 3) and from the test settings (3, 5,
    // 8), so the checks below can tell which of the three is in force.
    changed.spdif.mode = 6;
    changed.hdmi.mode = 4;
    changed.aux_word = 11;
    ASSERT_EQ(bdvd_audio_output_set_config(&changed), bdvd_ok);

    LogCapture log;
    audio_doubles::FailNextConfigReadHere();
    // The failed read does not fail the start: the signal plays with the user's output settings.
    ASSERT_EQ(PEiConfigureStartSpeakerTestNoise(pe(), kPink, 0), PE_SUCCESS);
    EXPECT_TRUE(
        log.contains("peAudioConfigureOutputForTestNoise(): Error getting initial audio output config"))
        << log.text();
    ExpectPlaying(kPink);
    EXPECT_EQ(audio::Config().spdif.mode, 6u) << "no test settings without a saved configuration";
    ASSERT_EQ(PEiConfigureStopSpeakerTestNoise(pe()), PE_SUCCESS);
    const bdvd_audio_output_config after = audio::Config();
    EXPECT_EQ(after.spdif.mode, 6u);
    EXPECT_EQ(after.hdmi.mode, 4u);
    EXPECT_EQ(after.aux_word, 11u);
    EXPECT_EQ(audio::Stream(2).pan_first, kPanA) << "the pans are put back all the same";
}

}  // namespace
