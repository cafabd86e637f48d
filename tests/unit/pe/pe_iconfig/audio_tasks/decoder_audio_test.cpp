// Decoder audio settings, output gains, the stream-level reset and the audio
// queries, against the stand-in's decoders and audio outputs.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio_doubles.h"
#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;

// The configuration with stream control, which opens the primary decoder.
class DecoderAudioTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options options;
        options.streamCtrl = true;
        return options;
    }
    // The doubles' armed status and the secondary decoder go first, while the environment they
    // were set up in still stands; the base class then takes that down.
    void TearDown() override {
        audio_doubles::DisarmStatus();
        CloseSecondary();
        PeConfigTest::TearDown();
    }

    // Reads the settings as the platform holds them, past the calls under test. The default
    // argument is evaluated at each call, so it takes the primary decoder open at that moment. A
    // failed read marks the test as failed but still returns settings.
    static bdvd_decode_audio_settings Platform(bdvd_decode* decoder = WexaDecode.load()) {
        bdvd_decode_audio_settings s{};
        EXPECT_EQ(bdvd_decode_audio_get(decoder, &s), bdvd_ok);
        return s;
    }
    // Writes settings straight to the platform, which lets a test plant values that the setters
    // refuse. The assertion leaves only this helper; the calling test runs on after a failure.
    static void SetPlatform(const bdvd_decode_audio_settings& s, bdvd_decode* decoder = WexaDecode.load()) {
        ASSERT_EQ(bdvd_decode_audio_set(decoder, &s), bdvd_ok);
    }
    // The secondary decoder, as stream control opens it for picture-in-picture.
    void OpenSecondary() {
        secondary_ = bdvd_decode_open(bdvd_decode_secondary, nullptr, nullptr);
        ASSERT_NE(secondary_, nullptr);
        // Published only once the open has succeeded, so the global does not take a null from a
        // failed one.
        WexaDecodeScnd = secondary_;
    }
    void CloseSecondary() {
        // Tests that opened no secondary decoder pass through here from TearDown too, and a second
        // call does nothing.
        if (!secondary_) return;
        // The global is cleared before the decoder is closed, so that it does not name a closed
        // handle.
        WexaDecodeScnd = nullptr;
        (void)bdvd_decode_close(secondary_);
        secondary_ = nullptr;
    }

    bdvd_decode* secondary_ = nullptr;
};

// ---- karaoke, dual mono, downmix ------------------------------------------------------

struct ModeCase {
    const char* name;
    // Setter and getter of one mode share these signatures across the table, so a single loop body
    // can test all three pairs.
    u32 (*set)(void*, u32);
    u32 (*get)(void*, u32*);
    // A pointer to member, applied as `Platform().*c.field`, picks the setting that this mode is
    // stored in.
    u32 bdvd_decode_audio_settings::*field;
    u32 valid;
    u32 invalid;
    const char* setLine;  // logged for an invalid value given, or null
    const char* getLine;  // logged for an invalid platform value, or null
    // What the getter returns when the platform holds an invalid value. Karaoke and dual mono log
    // it and report success, downmix reports failure; in each case the caller's variable stays as
    // it was.
    u32 getInvalidResult;
};

const ModeCase kModes[] = {
    {"karaoke", PEiConfigureAMSetKaraokeVocalMode, PEiConfigureAMGetKaraokeVocalMode,
     &bdvd_decode_audio_settings::karaoke_mode, 3, 7,
     "PEiConfigureAMSetKaraokeVocalMode invalid karaoke mode! 7",
     "PEiConfigureAMGetKaraokeVocalMode invalid karaoke vocal mode! 7", PE_SUCCESS},
    {"dual mono", PEiConfigureAMSetDualMonoMode, PEiConfigureAMGetDualMonoMode,
     &bdvd_decode_audio_settings::dual_mono_mode, 2, 4,
     "PEiConfigureAMSetDualMonoMode invalid dual mono mode! 4",
     "PEiConfigureAMGetDualMonoMode invalid dual mono mode! 4", PE_SUCCESS},
    {"downmix", PEiConfigureAMSetDownmixMode, PEiConfigureAMGetDownmixMode,
     &bdvd_decode_audio_settings::downmix_mode, 2, 5, nullptr, nullptr, PE_FAILURE},
};

// Takes each mode through a valid round trip, then an invalid value given to the setter, then an
// invalid value planted at the platform, and last the null arguments.
TEST_F(DecoderAudioTest, ModesReadBackAndInvalidOnesAreKeptOut) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.set(pe(), c.valid), PE_SUCCESS);
        EXPECT_EQ(Platform().*c.field, c.valid);
        // A value outside the valid modes, so that a getter which returned success without writing
        // would be noticed.
        u32 mode = 0xAA;
        ASSERT_EQ(c.get(pe(), &mode), PE_SUCCESS);
        EXPECT_EQ(mode, c.valid);

        {
            LogCapture log;
            bdvd_decode_audio_settings s = Platform();
            // The switch is cleared first, so a setter that turns it on can be told from one that
            // leaves it alone.
            s.downmix_switch = 0;
            SetPlatform(s);
            EXPECT_EQ(c.set(pe(), c.invalid), PE_SUCCESS) << "the unchanged settings were written";
            EXPECT_EQ(Platform().*c.field, c.valid);
            if (c.setLine) {
                EXPECT_TRUE(log.contains(c.setLine)) << log.text();
            } else {
                EXPECT_EQ(log.text(), "");
            }
            // Only the downmix setter switches the downmix on, valid or not.
            EXPECT_EQ(Platform().downmix_switch,
                      c.field == &bdvd_decode_audio_settings::downmix_mode ? 1 : 0);
        }
        {
            LogCapture log;
            bdvd_decode_audio_settings s = Platform();
            // The setter would keep this value out, so it is planted directly. It stays at the
            // platform afterwards, which does not disturb the next case because each mode has its
            // own field.
            s.*c.field = c.invalid;
            SetPlatform(s);
            u32 untouched = 0xAA;
            EXPECT_EQ(c.get(pe(), &untouched), c.getInvalidResult);
            EXPECT_EQ(untouched, 0xAAu);
            if (c.getLine) {
                EXPECT_TRUE(log.contains(c.getLine)) << log.text();
            }
        }
        // The two null checks give different results: a missing output pointer is PE_NULL_POINTER,
        // a missing handle PE_INVALID_HANDLE.
        EXPECT_EQ(c.get(pe(), nullptr), PE_NULL_POINTER);
        EXPECT_EQ(c.set(nullptr, c.valid), PE_INVALID_HANDLE);
    }
}

TEST_F(DecoderAudioTest, DialogueNormalisationHasThreeModes) {
    struct Case {
        u32 mode;
        u8 value;
        // Stored and read values are listed apart because they differ for mode 255.
        u32 storedMode, storedValue;  // at the platform
        u32 readMode, readValue;      // as read back
    };
    // Mode 1 keeps the value 10. Mode 255 ignores it: the platform gets 31, and reading back gives
    // 255 for mode and value. Mode 7 is neither, so mode and value both become 0, and the call
    // still succeeds.
    for (const Case& c :
         {Case{1, 10, 1, 10, 1, 10}, Case{255, 10, 255, 31, 255, 255}, Case{7, 10, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(PEiConfigureAMSetDialogueNormalization(pe(), c.mode, c.value), PE_SUCCESS);
        EXPECT_EQ(Platform().dialnorm_mode, c.storedMode);
        EXPECT_EQ(Platform().dialnorm_value, c.storedValue);
        u32 mode = 0xAA;
        u8 value = 0xAA;
        ASSERT_EQ(PEiConfigureAMGetDialogueNormalization(pe(), &mode, &value), PE_SUCCESS);
        EXPECT_EQ(mode, c.readMode);
        EXPECT_EQ(value, c.readValue);
    }
    bdvd_decode_audio_settings s = Platform();
    // The setter stored 1, 255 or 0 above. A 3 can only come from elsewhere, and the getter fails
    // on it instead of passing it on.
    s.dialnorm_mode = 3;
    SetPlatform(s);
    LogCapture log;
    u32 mode = 0;
    u8 value = 0;
    EXPECT_EQ(PEiConfigureAMGetDialogueNormalization(pe(), &mode, &value), PE_FAILURE);
    EXPECT_TRUE(log.contains("PEiConfigureAMGetDialogueNormalization -- invalid dialog normalization mode"));
    // One missing output is enough for the refusal, even though the mode pointer is valid.
    EXPECT_EQ(PEiConfigureAMGetDialogueNormalization(pe(), &mode, nullptr), PE_NULL_POINTER);
}

// ---- dynamic range control ------------------------------------------------------------

TEST_F(DecoderAudioTest, DynamicRangeControlReachesBothDecoders) {
    // Without this only the primary decoder would be open, and the loops below could not show that
    // one call sets both.
    OpenSecondary();
    _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS drc{2, 1, 5, {0x12, 0x34}, {0xEE, 0xEE}};
    ASSERT_EQ(PEiConfigureAMSetDynamicRangeControlSettings(pe(), &drc), PE_SUCCESS);
    for (bdvd_decode* decoder : {WexaDecode.load(), secondary_}) {
        const bdvd_decode_audio_settings s = Platform(decoder);
        EXPECT_EQ(s.drc_enable_mode, 2u);
        EXPECT_EQ(s.drc_op_mode, 1u);
        // The switch was given as 5 and arrives as 1: any nonzero value is stored as on.
        EXPECT_EQ(s.drc_switch, 1u);
        EXPECT_EQ(s.drc_bytes[0], 0x12u);
        EXPECT_EQ(s.drc_bytes[1], 0x34u);
    }

    // Out-of-range modes leave the platform's; the rest still changes.
    drc = {3, 2, 0, {0x56, 0x78}, {}};
    ASSERT_EQ(PEiConfigureAMSetDynamicRangeControlSettings(pe(), &drc), PE_SUCCESS);
    for (bdvd_decode* decoder : {WexaDecode.load(), secondary_}) {
        const bdvd_decode_audio_settings s = Platform(decoder);
        // The enable mode 3 and operation mode 2 were refused, so 2 and 1 from the first call
        // remain, while the switch and the bytes from the same call have changed. The call is not
        // rejected as a whole.
        EXPECT_EQ(s.drc_enable_mode, 2u);
        EXPECT_EQ(s.drc_op_mode, 1u);
        EXPECT_EQ(s.drc_switch, 0u);
        EXPECT_EQ(s.drc_bytes[0], 0x56u);
    }

    _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS read{};
    // Fills the structure with a marker, so that the fields the getter writes can be told from the
    // spare bytes it must leave.
    std::memset(&read, 0xEE, sizeof read);
    ASSERT_EQ(PEiConfigureAMGetDynamicRangeControlSettings(pe(), &read), PE_SUCCESS);
    EXPECT_EQ(read.enable_mode, 2u);
    EXPECT_EQ(read.op_mode, 1u);
    EXPECT_EQ(read.drc_switch, 0u);
    EXPECT_EQ(read.drc_byte[1], 0x78u);
    EXPECT_EQ(read.reserved[0], 0xEEu) << "the two spare bytes are not the call's";

    bdvd_decode_audio_settings s = Platform();
    s.drc_enable_mode = 9;
    SetPlatform(s);
    LogCapture log;
    // With 9 at the platform the getter still reports success. The log line and this surviving
    // marker are what show the caller that the enable mode was not read.
    read.enable_mode = 0xAB;
    EXPECT_EQ(PEiConfigureAMGetDynamicRangeControlSettings(pe(), &read), PE_SUCCESS);
    EXPECT_EQ(read.enable_mode, 0xABu);
    EXPECT_TRUE(log.contains("invalid drc setting enable_mode! 9"));

    EXPECT_EQ(PEiConfigureAMSetDynamicRangeControlSettings(pe(), nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains("DRC settings pointer is NULL!"));
    EXPECT_EQ(PEiConfigureAMSetDynamicRangeControlSettings(nullptr, &drc), PE_INVALID_HANDLE);
    EXPECT_TRUE(log.contains("PE handle is NULL!"));
}

// ---- downmix coefficients -------------------------------------------------------------

TEST_F(DecoderAudioTest, DownmixCoefficientsGoToTheDecoderAndTheOutputs) {
    _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS c{};
    c.mode = 1;
    // Any nonzero switch counts as on, so 7 is expected as 1 at the output and when read back.
    c.switchA = 7;
    c.switchB = 0;
    // The tables count up through separate ranges, 1 to 32 and 0xF0 to 0xFF, so swapped tables or
    // shifted bytes would fail the comparison.
    for (u32 i = 0; i < 32; ++i) c.coefficientsA[i] = static_cast<u8>(i + 1);
    for (u32 i = 0; i < 16; ++i) c.coefficientsB[i] = static_cast<u8>(0xF0 + i);
    ASSERT_EQ(PEiConfigureAMSetDownmixCoefficients(pe(), &c), PE_SUCCESS);
    // One call is split over two places: the mode and the decoder's downmix switch go to the
    // decoder, the two switches and the coefficient tables to the output configuration.
    EXPECT_EQ(Platform().downmix_mode, 1u);
    EXPECT_EQ(Platform().downmix_switch, 1u);
    const bdvd_audio_output_config config = audio::Config();
    EXPECT_EQ(config.downmix_switch_a, 1u);
    EXPECT_EQ(config.downmix_switch_b, 0u);
    EXPECT_EQ(0, std::memcmp(config.downmix_coefficients_a, c.coefficientsA, 32));
    EXPECT_EQ(0, std::memcmp(config.downmix_coefficients_b, c.coefficientsB, 16));

    // An invalid mode keeps the decoder's and is no failure.
    c.mode = 4;
    ASSERT_EQ(PEiConfigureAMSetDownmixCoefficients(pe(), &c), PE_SUCCESS);
    EXPECT_EQ(Platform().downmix_mode, 1u);

    _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS read{};
    read.mode = 0xAB;
    ASSERT_EQ(PEiConfigureAMGetDownmixCoefficients(pe(), &read), PE_SUCCESS);
    // The mode is the decoder's 1, not the refused 4 of the last call.
    EXPECT_EQ(read.mode, 1u);
    EXPECT_EQ(read.switchA, 1u);
    EXPECT_EQ(read.switchB, 0u);
    EXPECT_EQ(0, std::memcmp(read.coefficientsA, c.coefficientsA, 32));
    EXPECT_EQ(0, std::memcmp(read.coefficientsB, c.coefficientsB, 16));
    EXPECT_EQ(PEiConfigureAMGetDownmixCoefficients(pe(), nullptr), PE_NULL_POINTER);
}

// ---- gains ------------------------------------------------------------------------------

TEST_F(DecoderAudioTest, GainsCrossAsFixedPointToThePlatformOutputs) {
    struct Case {
        u32 output;
        // Output numbers in the call are not platform numbers: 0 covers the platform's 0 and 1, so
        // 1 to 3 are each shifted up by one, and 4 addresses all five.
        std::vector<u32> platform;  // the outputs written
    };
    const std::vector<Case> cases = {{0, {0, 1}},          {1, {2}}, {2, {3}}, {3, {4}},
                                     {4, {0, 1, 2, 3, 4}}, {5, {}}};
    const float gains[8] = {1.0f, 0.5f, 0.25f, 0.0f, 2.0f, 1.0f, -1.0f, 0.75f};
    // A gain of 1.0 is 0x40000000, so 0.5 gives 0x20000000, 0.75 gives 0x30000000 and 2.0 gives
    // 0x80000000, which needs the full unsigned range. The negative gain is held at 0 instead of
    // wrapping to a large level.
    const std::array<u32, 8> levels = {0x40000000, 0x20000000, 0x10000000, 0,
                                       0x80000000, 0x40000000, 0,          0x30000000};
    const std::array<u32, 8> marker = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // Every platform output gets the marker again before each case, so levels left by the
        // previous case cannot pass for a write.
        for (u32 o = 0; o < 5; ++o)
            ASSERT_EQ(bdvd_audio_output_set_volume(static_cast<bdvd_audio_output_e>(o), marker.data()),
                      bdvd_ok);
        // Output 5 succeeds as well, although it writes to no platform output.
        ASSERT_EQ(PEiConfigureAMSetGain(pe(), c.output, gains), PE_SUCCESS);
        for (u32 o = 0; o < 5; ++o) {
            const bool written = std::find(c.platform.begin(), c.platform.end(), o) != c.platform.end();
            EXPECT_EQ(audio::Output(o).volume, written ? levels : marker) << "platform output " << o;
        }
    }

    // A mix of levels, not unity throughout: channel 7 holds 0x60000000, which divided by
    // 0x40000000 must read as 1.5.
    const u32 unity[8] = {0x40000000, 0x20000000, 0,          0x40000000,
                          0x40000000, 0x40000000, 0x40000000, 0x60000000};
    ASSERT_EQ(bdvd_audio_output_set_volume(bdvd_audio_output_hdmi, unity), bdvd_ok);
    float read[8] = {};
    // Output 2 is read back from the platform's HDMI output, the one just set.
    ASSERT_EQ(PEiConfigureAMGetGain(pe(), 2, read), PE_SUCCESS);
    EXPECT_FLOAT_EQ(read[0], 1.0f);
    EXPECT_FLOAT_EQ(read[1], 0.5f);
    EXPECT_FLOAT_EQ(read[2], 0.0f);
    EXPECT_FLOAT_EQ(read[7], 1.5f);

    LogCapture log;
    // Setting accepts 4 as all outputs at once, but reading refuses it: the getter returns one set
    // of eight gains.
    EXPECT_EQ(PEiConfigureAMGetGain(pe(), 4, read), PE_INVALID_PARAM);
    EXPECT_TRUE(log.contains("PEiConfigureAMGetGain: invalid output setting [output=4] !"));
    EXPECT_EQ(PEiConfigureAMGetGain(pe(), 0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMSetGain(pe(), 0, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureAMSetGain(nullptr, 0, gains), PE_INVALID_HANDLE);
}

// ---- mixer streams ------------------------------------------------------------------------

TEST_F(DecoderAudioTest, InputChannelsComeFromStreamControlAndTheSounds) {
    // The channel values are written straight into the stream control handle, so no stream has to
    // play.
    tagISTREAMCTRLHANDLE* sc = static_cast<tagPEHANDLE*>(pe())->hIStreamCtrl;
    sc->PrimaryAudioChannels = PE_ISTREAMCTRL_AUDIO_CHANNELS_6;
    sc->PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_AC3;
    sc->SecondaryAudioChannels = PE_ISTREAMCTRL_AUDIO_CHANNELS_BY_CODING;
    sc->SecondaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD;
    // A sound with one channel, opened as mixer stream 9, gives that stream a count of its own.
    _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG mono{nullptr, 0, 16, 48000, 1, 0, 0};
    ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &mono, 9), PE_SUCCESS);

    struct Case {
        u32 stream;
        u32 result;
        u8 count;
    };
    // Stream 0 reports the primary's 6. Stream 1 leaves its count to the coding, and DTS-HD gives
    // 8. Stream 9 has the mono sound, and stream 4 has none open, which is a success with 0.
    // Stream 10 is out of range and leaves the caller's 0xEE alone.
    for (const Case& c : {Case{0, PE_SUCCESS, 6}, Case{1, PE_SUCCESS, 8}, Case{9, PE_SUCCESS, 1},
                          Case{4, PE_SUCCESS, 0}, Case{10, PE_INVALID_PARAM, 0xEE}}) {
        SCOPED_TRACE(c.stream);
        u8 count = 0xEE;
        EXPECT_EQ(PEiConfigureAMGetNumberOfInputChannels(pe(), c.stream, &count), c.result);
        EXPECT_EQ(count, c.count);
    }
    LogCapture log;
    EXPECT_EQ(PEiConfigureAMGetNumberOfInputChannels(pe(), 0, nullptr), PE_NULL_POINTER);
    // Both arguments are null here, which fixes the order of the checks: the handle is tested
    // before the output pointer.
    EXPECT_EQ(PEiConfigureAMGetNumberOfInputChannels(nullptr, 0, nullptr), PE_INVALID_HANDLE);
    EXPECT_TRUE(log.contains("PEiConfigureAMGetNumberOfInputChannels -- PE_NULL_POINTER"));
    EXPECT_TRUE(log.contains("PEiConfigureAMGetNumberOfInputChannels -- PE_INVALID_HANDLE"));
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), 9), PE_SUCCESS);
}

TEST_F(DecoderAudioTest, ResettingStreamLevelsKeepsOnlyTheReasonsMutes) {
    // This reason holds stream 0 muted, so the reset has one mute to keep among those it must
    // lift.
    ASSERT_EQ(peAudioMute(pe(), PE_MUTE_REASON_TRICKPLAY_PRIMARY), PE_SUCCESS);
    // Every stream away from the reset values first.
    for (u32 s = 0; s < BDVD_AUDIO_MIXER_STREAMS; ++s) {
        // Mutes each stream at the platform with the flag off. No mute reason stands behind these
        // mutes, so the reset may drop them.
        ASSERT_EQ(bdvd_audio_output_set_stream_mute(s, true, false), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_set_stream_volume(s, 0x1234), bdvd_ok);
        ASSERT_EQ(bdvd_audio_output_set_stream_pan(s, -5, 77), bdvd_ok);
        config()->StreamMuteState[s] = 1;
    }
    ASSERT_EQ(PEiConfigureAMResetStreamLevels(pe()), PE_SUCCESS);
    for (u32 s = 0; s < BDVD_AUDIO_MIXER_STREAMS; ++s) {
        SCOPED_TRACE(s);
        const audio::StreamLevels level = audio::Stream(s);
        // Streams other than 0 come back audible, since only stream 0 has a reason to be muted.
        EXPECT_EQ(level.muted, s == 0);
        EXPECT_TRUE(level.mute_flag);
        EXPECT_EQ(level.volume, BDVD_AUDIO_UNITY);
        // Balance and fade are reset for streams 1 to 9 only. Stream 0 and those above 9 must keep
        // the -5 and 77 set above.
        const bool panned = s >= 1 && s <= 9;
        EXPECT_EQ(level.balance, panned ? 0 : -5);
        EXPECT_EQ(level.fade, panned ? static_cast<i32>(BDVD_AUDIO_UNITY) : 77);
        // The configuration's own mute state is cleared for each stream, including stream 0, which
        // stays muted at the platform.
        EXPECT_EQ(config()->StreamMuteState[s], 0u);
    }
    EXPECT_EQ(PEiConfigureAMResetStreamLevels(nullptr), PE_INVALID_HANDLE);
}

// ---- audio attributes -----------------------------------------------------------------------

TEST_F(DecoderAudioTest, AttributesAreDecodedFromTheDecoderStatus) {
    struct Case {
        const char* name;
        u32 type, mode, rate;  // mode: the type's own channel field
        // The dual-mono mode set at the decoder, which counts only when the layout turns out to be
        // 1.
        u32 decoderDualMono;
        u32 layout, frequency, dualMono;
        const char* line;  // logged, or null
    };
    // The rates map to codes: 32000 to 5, 44100 to 6, 48000 to 7, 96000 to 8 and 192000 to 9.
    // Layout 11 stands for anything that cannot be classified. The dual-mono result is 4 unless
    // the layout is 1; then it is the decoder's mode, so 2 stays 2, while the invalid 7 is logged
    // and falls back to 4.
    const std::vector<Case> cases = {
        {"AC-3 3/2", 0x81, 7, 48000, 0, 5, 7, 4, nullptr},
        {"AC-3 1+1", 0x81, 0, 44100, 2, 1, 6, 2, nullptr},
        {"AC-3 coding mode out of range", 0x81, 8, 48000, 0, 11, 7, 4, "Invalid AC3 channel mode = 8"},
        {"LPCM assignment 11", 0x86, 11, 96000, 0, 8, 8, 4, nullptr},
        {"LPCM assignment 1", 0x86, 1, 192000, 0, 0, 9, 4, nullptr},
        {"LPCM assignment out of range", 0x86, 12, 48000, 0, 11, 7, 4, "Invalid LPCM Channel Assignment 12"},
        {"MPEG stereo", 3, 1, 32000, 0, 2, 5, 4, nullptr},
        {"MPEG dual channel", 3, 2, 48000, 3, 1, 7, 3, nullptr},
        {"MPEG mono", 3, 3, 11025, 0, 0, 0, 4, nullptr},
        {"MPEG mode out of range", 3, 4, 48000, 0, 11, 7, 4, "Invalid mpeg channel mode 4"},
        {"no audio", 0, 0, 48000, 0, 11, 7, 4, "Invalid audio format"},
        {"another type", 6, 0, 48000, 0, 11, 7, 4, "Todo add support for audio format = 6"},
        {"an unknown rate", 0x81, 2, 8000, 0, 2, 7, 4,
         "Unknown sampling frequency (8000), defaulting to 48KHz"},
        {"a dual-mono mode out of range", 3, 2, 48000, 7, 1, 7, 4, "invalid dual mono mode! 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bdvd_decode_status status{};
        status.audio_type = c.type;
        // The mode goes into all three channel fields, and the audio type decides which of them is
        // read. MPEG mode 1 is stereo, for example, while LPCM assignment 1 is mono.
        status.ac3_coding_mode = c.mode;
        status.lpcm_channel_assignment = c.mode;
        status.mpeg_channel_mode = c.mode;
        status.audio_sampling_rate = c.rate;
        audio_doubles::ArmStatus(status);
        bdvd_decode_audio_settings s = Platform();
        s.dual_mono_mode = c.decoderDualMono;
        SetPlatform(s);

        LogCapture log;
        _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
        // A marker in a field that the query must not write.
        attributes.reserved3 = 0xABCD;
        // Unknown types, modes and rates are not failures: the call succeeds with fallback values
        // and a log line.
        ASSERT_EQ(PEiStreamCtrlGetAudioAttributes(pe(), 0, &attributes), PE_SUCCESS);
        EXPECT_EQ(attributes.channels, c.layout);
        EXPECT_EQ(attributes.samplingFrequency, c.frequency);
        EXPECT_EQ(attributes.reserved2, c.dualMono);
        EXPECT_EQ(attributes.reserved3, 0xABCDu);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        } else {
            // Ordinary input must log nothing, so a stray warning fails the case as well.
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST_F(DecoderAudioTest, TheSecondaryInputNeedsTheSecondaryDecoder) {
    LogCapture log;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    // Stream control alone opens only the primary decoder, so input 1 must fail until the
    // secondary one is there.
    EXPECT_EQ(PEiStreamCtrlGetAudioAttributes(pe(), 1, &attributes), PE_FAILURE);
    EXPECT_TRUE(
        log.contains("PEiStreamCtrlGetAudioAttributes() -- ERROR -- INPUT_SECONDARY is not initialized"));

    OpenSecondary();
    bdvd_decode_status status{};
    status.audio_type = 3;
    status.mpeg_channel_mode = 2;
    status.audio_sampling_rate = 48000;
    audio_doubles::ArmStatus(status);
    bdvd_decode_audio_settings s = Platform(secondary_);
    // MPEG mode 2 gives layout 1, for which the dual-mono mode is looked up. It is set on the
    // secondary decoder only, so the 1 expected below shows which decoder was asked.
    s.dual_mono_mode = 1;
    SetPlatform(s, secondary_);
    ASSERT_EQ(PEiStreamCtrlGetAudioAttributes(pe(), 1, &attributes), PE_SUCCESS);
    EXPECT_EQ(attributes.channels, 1u);
    EXPECT_EQ(attributes.reserved2, 1u) << "the secondary decoder's dual-mono mode";
    EXPECT_EQ(PEiStreamCtrlGetAudioAttributes(nullptr, 0, &attributes), PE_INVALID_HANDLE);
}

// ---- without a decoder ----------------------------------------------------------------------

// No stream control: the primary decoder is not open, so every decoder
// setting fails while the output parts still work.
class NoDecoderTest : public PeConfigTest {};

TEST_F(NoDecoderTest, DecoderSettingsFailWithoutADecoder) {
    u32 mode = 0;
    u8 value = 0;
    _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS drc{};
    // Each call is wrapped with its own arguments so that one loop can run them all. Handle and
    // pointers are valid, which leaves the closed decoder as the reason for the failure.
    const std::vector<std::pair<const char*, std::function<u32()>>> calls = {
        {"set karaoke", [&] { return PEiConfigureAMSetKaraokeVocalMode(pe(), 1); }},
        {"get karaoke", [&] { return PEiConfigureAMGetKaraokeVocalMode(pe(), &mode); }},
        {"set dual mono", [&] { return PEiConfigureAMSetDualMonoMode(pe(), 1); }},
        {"get dual mono", [&] { return PEiConfigureAMGetDualMonoMode(pe(), &mode); }},
        {"set downmix", [&] { return PEiConfigureAMSetDownmixMode(pe(), 1); }},
        {"get downmix", [&] { return PEiConfigureAMGetDownmixMode(pe(), &mode); }},
        {"set dialnorm", [&] { return PEiConfigureAMSetDialogueNormalization(pe(), 1, 3); }},
        {"get dialnorm", [&] { return PEiConfigureAMGetDialogueNormalization(pe(), &mode, &value); }},
        {"set drc", [&] { return PEiConfigureAMSetDynamicRangeControlSettings(pe(), &drc); }},
        {"get drc", [&] { return PEiConfigureAMGetDynamicRangeControlSettings(pe(), &drc); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), PE_FAILURE);
    }

    // The coefficients still reach the outputs, and the call reports the
    // decoder's failure.
    _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS c{};
    // Values that differ from the zeroed rest, so their arrival at the outputs can be seen despite
    // the failed call.
    c.switchA = 1;
    c.coefficientsA[0] = 0x5A;
    EXPECT_EQ(PEiConfigureAMSetDownmixCoefficients(pe(), &c), PE_FAILURE);
    EXPECT_EQ(audio::Config().downmix_coefficients_a[0], 0x5Au);
    EXPECT_EQ(audio::Config().downmix_switch_a, 1u);

    LogCapture log;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    EXPECT_EQ(PEiStreamCtrlGetAudioAttributes(pe(), 0, &attributes), PE_FAILURE);
    // The message is checked in two pieces, before and after the part in parentheses, whose
    // content the test leaves open.
    EXPECT_TRUE(log.contains("PEiStreamCtrlGetAudioAttributes("));
    EXPECT_TRUE(log.contains("): bdvd_decode_get_status"));
    u8 count = 0;
    // The channel count comes from stream control, not from the decoder, so its absence is
    // reported as PE_INVALID_STATE and not as PE_FAILURE.
    EXPECT_EQ(PEiConfigureAMGetNumberOfInputChannels(pe(), 0, &count), PE_INVALID_STATE);
}

TEST(DecoderAudioBare, GainsNeedTheConfiguration) {
    // A zeroed handle is valid as a pointer but has no configuration attached. That must give
    // PE_INVALID_STATE, distinct from the PE_INVALID_HANDLE that a null handle gets.
    tagPEHANDLE pe{};
    float gains[8] = {};
    EXPECT_EQ(PEiConfigureAMSetGain(&pe, 0, gains), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureAMGetGain(&pe, 0, gains), PE_INVALID_STATE);
    EXPECT_EQ(PEiConfigureAMResetStreamLevels(&pe), PE_INVALID_STATE);
}

}  // namespace
