// Decoder audio settings, output gains, the reset of the mixer stream levels
// and the two audio queries.
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"

#include <algorithm>
#include <cstring>

#include "decoder/bdvd_audio.h"
#include "decoder/bdvd_decode.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer/pe_convert.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

constexpr double kUnity = 1073741824.0;  // 2^30: 1.0 at the platform

// Mode ranges of the decoder's settings.
constexpr u32 kKaraokeModes = 4;
constexpr u32 kDualMonoModes = 4;
constexpr u32 kDownmixModes = 3;
constexpr u32 kDrcEnableModes = 3;
constexpr u32 kDrcOpModes = 2;
// The value sits just past the last real dual-mono mode (0 to 3), so a caller can't mistake it for
// one. Raising kDualMonoModes would break that.
constexpr u32 kDualMonoNone = 4;  // the attributes' "not applicable"

enum : u32 { kDialnormOff = 0, kDialnormOn = 1, kDialnormDefault = 255 };
// Goes to the decoder together with kDialnormDefault. The getter doesn't hand it back: it answers
// 255 as the value in that mode.
constexpr u8 kDialnormDefaultValue = 31;

// The pointer is loaded afresh at each call, so nothing here keeps a decoder handle from one
// request to the next.
bdvd_decode* Primary() { return WexaDecode.load(); }

// Reads the primary decoder's settings, lets `change` edit them and writes
// them back, all under the platform mutex. PE_FAILURE when the read fails;
// else the write's result.
template <class Change>
u32 ChangePrimary(void* pe, Change change) {
    // The handle is tested before the lock because the mutex itself is looked up through pe.
    if (!pe) return PE_INVALID_HANDLE;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    // The platform takes the settings as one record, so the current ones are read first. Fields
    // that the edit leaves alone go back with the values the decoder already had.
    bdvd_decode_audio_settings s{};
    if (bdvd_decode_audio_get(Primary(), &s) != bdvd_ok) return PE_FAILURE;
    // The edit has no way to report an error. When it turns a mode down it leaves the field as
    // read, and the write below still happens and decides the result.
    change(s);
    return bdvd_decode_audio_set(Primary(), &s) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

// Reads the primary decoder's settings under the platform mutex.
u32 ReadPrimary(void* pe, bdvd_decode_audio_settings& s) {
    // The caller must have checked pe for null already, as the getters below do. The lock covers
    // the read alone; callers then examine their own copy without holding the mutex.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    return bdvd_decode_audio_get(Primary(), &s) == bdvd_ok ? PE_SUCCESS : PE_FAILURE;
}

// The platform outputs behind a host output of the gain calls.
struct GainTarget {
    // Only the first count entries of outputs mean anything. The rest are zero-filled, and zero
    // may look like a real output, so loops must stop at count.
    u32 count;
    bdvd_audio_output_e outputs[5];
};
GainTarget GainOutputs(u32 output) {
    switch (output) {
        case 0:
            return {2, {bdvd_audio_output_stereo_a, bdvd_audio_output_stereo_b}};
        case 1:
            return {1, {bdvd_audio_output_multichannel}};
        case 2:
            return {1, {bdvd_audio_output_hdmi}};
        case 3:
            return {1, {bdvd_audio_output_spdif}};
        case 4:
            // Host output 4 fans out to all the outputs of cases 0 to 3. Only the gain setter asks
            // for it; the getter stops at output 3.
            return {5,
                    {bdvd_audio_output_stereo_a, bdvd_audio_output_stereo_b, bdvd_audio_output_multichannel,
                     bdvd_audio_output_hdmi, bdvd_audio_output_spdif}};
        default:
            // With a count of 0 the setter's loop writes nothing and the call still answers
            // PE_SUCCESS. The getter builds the same empty target for outputs it can't report and
            // turns it into PE_INVALID_PARAM.
            return {0, {}};
    }
}

// A gain as the platform's fixed-point level. A negative (or NaN) gain is
// silence and one past the platform's range its loudest level: the host's
// value never reaches an out-of-range conversion.
u32 LevelOfGain(float gain) {
    // The product is formed in double because float can't hold the upper limit 4294967295 exactly.
    // A gain of 0.5 becomes 536870912, and 3.5 becomes 3758096384, which still fits in 32 bits.
    const double level = static_cast<double>(gain) * kUnity + 0.0;
    // Written as a negated comparison so that NaN is caught too: every comparison with NaN is
    // false, so a plain test for less than zero would let it through to the cast.
    if (!(level >= 0.0)) return 0;
    // A gain of 4.0 gives 4294967296, one more than a u32 holds, and is capped here. Without the
    // cap the cast would be undefined behaviour.
    if (level >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<u32>(level);
}

// Channel layout of the decoder's status.
u32 LayoutOfStatus(const char* name, const bdvd_decode_status& status) {
    // In both tables the position is the code the decoder reports and the entry is the host's
    // channel-layout value. AC3 mode 7 gives 5, and LPCM assignment 3 gives 2. Several codes may
    // share a layout, so the mapping can't be reversed.
    static constexpr u32 kAc3[8] = {1, 0, 2, 3, 3, 4, 4, 5};
    static constexpr u32 kLpcm[12] = {2, 0, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8};
    switch (status.audio_type) {
        case 0:
            // This and the other refusals below log and answer the NONE layout instead of an
            // error, so the attribute query still succeeds for a format it can't describe.
            AppLog("%s Invalid audio format ", name);
            return PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
        case 0x81:
            // The bound comes from the table's own length, so the index stays inside it even if
            // entries are added. Mode 8 is the first to be refused.
            if (status.ac3_coding_mode < std::size(kAc3)) return kAc3[status.ac3_coding_mode];
            AppLog("%s Invalid AC3 channel mode = %d\n", name, static_cast<int>(status.ac3_coding_mode));
            return PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
        case 0x86:
            if (status.lpcm_channel_assignment < std::size(kLpcm))
                return kLpcm[status.lpcm_channel_assignment];
            AppLog("%s Invalid LPCM Channel Assignment %d\n", name,
                   static_cast<int>(status.lpcm_channel_assignment));
            return PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
        case 3:
            switch (status.mpeg_channel_mode) {
                case 0:
                case 1:
                    return PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO;
                case 2:
                    return PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO;
                case 3:
                    return PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO;
                default:
                    AppLog("%s Invalid mpeg channel mode %d\n", name,
                           static_cast<int>(status.mpeg_channel_mode));
                    return PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
            }
        default:
            AppLog("%s Todo add support for audio format = %d\n", name, static_cast<int>(status.audio_type));
            return PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE;
    }
}

// Turns a rate in hertz into the host's frequency code, which is the rate's position in the table.
u32 FrequencyOfRate(const char* name, u32 rate) {
    static constexpr u32 kRates[] = {11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000, 192000};
    // 44100 is found at position 6 and answers 6; 11025 answers 0. The order of the table is
    // therefore part of the interface: a rate inserted in the middle would shift the codes of all
    // those after it.
    const auto* at = std::find(std::begin(kRates), std::end(kRates), rate);
    if (at != std::end(kRates)) return static_cast<u32>(at - std::begin(kRates));
    AppLog("%s - ERROR - Unknown sampling frequency (%d), defaulting to 48KHz\n", name,
           static_cast<int>(rate));
    // A rate that isn't listed, 0 included, is reported as 48 kHz, so callers can't tell this case
    // from a real 48000 except by the log.
    return PE_ISTREAMCTRL_AUDIO_FS_48000;
}

}  // namespace

extern "C" {

// ---- karaoke, dual mono, downmix mode ---------------------------------------------

u32 PEiConfigureAMSetKaraokeVocalMode(void* pe, u32 mode) {
    // Capturing by reference is fine because ChangePrimary runs the lambda before it returns. The
    // mode is judged only after a successful read, so a null handle or failed read returns without
    // the log line below.
    return ChangePrimary(pe, [&](bdvd_decode_audio_settings& s) {
        if (mode < kKaraokeModes)
            s.karaoke_mode = mode;
        else
            AppLog("%s invalid karaoke mode! %d\n", "PEiConfigureAMSetKaraokeVocalMode",
                   static_cast<int>(mode));
    });
}

u32 PEiConfigureAMGetKaraokeVocalMode(void* pe, u32* mode) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode) return PE_NULL_POINTER;
    bdvd_decode_audio_settings s{};
    if (ReadPrimary(pe, s) != PE_SUCCESS) return PE_FAILURE;
    // Since an unknown platform value still ends in PE_SUCCESS, a caller that must notice it has
    // to preset *mode to something outside 0 to 3.
    if (s.karaoke_mode < kKaraokeModes)
        *mode = s.karaoke_mode;
    else
        AppLog("%s invalid karaoke vocal mode! %d\n", "PEiConfigureAMGetKaraokeVocalMode",
               static_cast<int>(s.karaoke_mode));
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetDualMonoMode(void* pe, u32 mode) {
    return ChangePrimary(pe, [&](bdvd_decode_audio_settings& s) {
        if (mode < kDualMonoModes)
            s.dual_mono_mode = mode;
        else
            AppLog("%s invalid dual mono mode! %d\n", "PEiConfigureAMSetDualMonoMode",
                   static_cast<int>(mode));
    });
}

u32 PEiConfigureAMGetDualMonoMode(void* pe, u32* mode) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode) return PE_NULL_POINTER;
    bdvd_decode_audio_settings s{};
    if (ReadPrimary(pe, s) != PE_SUCCESS) return PE_FAILURE;
    // The range test keeps a value the host has no name for out of *mode. The same limit guards
    // the setter, so what the setter accepts can be read back.
    if (s.dual_mono_mode < kDualMonoModes)
        *mode = s.dual_mono_mode;
    else
        AppLog("%s invalid dual mono mode! %d\n", "PEiConfigureAMGetDualMonoMode",
               static_cast<int>(s.dual_mono_mode));
    return PE_SUCCESS;
}

u32 PEiConfigureAMSetDownmixMode(void* pe, u32 mode) {
    return ChangePrimary(pe, [&](bdvd_decode_audio_settings& s) {
        // Set outside the range test on the next line: a call with mode 5 still turns the downmix
        // on, using whichever mode the decoder already had.
        s.downmix_switch = 1;
        if (mode < kDownmixModes) s.downmix_mode = mode;
    });
}

u32 PEiConfigureAMGetDownmixMode(void* pe, u32* mode) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode) return PE_NULL_POINTER;
    bdvd_decode_audio_settings s{};
    // A failed read and an out-of-range mode share one answer, and *mode is untouched in both.
    // This is stricter than the karaoke and dual-mono getters, which succeed on an unknown mode.
    if (ReadPrimary(pe, s) != PE_SUCCESS || s.downmix_mode >= kDownmixModes) return PE_FAILURE;
    *mode = s.downmix_mode;
    return PE_SUCCESS;
}

// ---- dialogue normalisation ---------------------------------------------------------

u32 PEiConfigureAMSetDialogueNormalization(void* pe, u32 mode, u8 value) {
    return ChangePrimary(pe, [&](bdvd_decode_audio_settings& s) {
        // The caller's value counts only in this mode and is stored without a range check. In the
        // other two branches it is ignored.
        if (mode == kDialnormOn) {
            s.dialnorm_mode = kDialnormOn;
            s.dialnorm_value = value;
        } else if (mode == kDialnormDefault) {
            s.dialnorm_mode = kDialnormDefault;
            s.dialnorm_value = kDialnormDefaultValue;
        } else {
            // Every other mode lands here. Mode 2 with value 20, for example, stores 0 and 0, so
            // no earlier value lingers behind a switched-off setting.
            s.dialnorm_mode = kDialnormOff;
            s.dialnorm_value = 0;
        }
    });
}

u32 PEiConfigureAMGetDialogueNormalization(void* pe, u32* mode, u8* value) {
    static constexpr const char* kName = "PEiConfigureAMGetDialogueNormalization";
    if (!pe) return PE_INVALID_HANDLE;
    if (!mode || !value) return PE_NULL_POINTER;
    bdvd_decode_audio_settings s{};
    if (ReadPrimary(pe, s) != PE_SUCCESS) {
        AppLog("%s -- bdvd_decode_audio_get failed\n", kName);
        return PE_FAILURE;
    }
    // The answer is chosen by the stored mode, and only the first case returns the stored value.
    // The other two return fixed values that match their mode.
    switch (s.dialnorm_mode) {
        case kDialnormOn:
            *mode = kDialnormOn;
            *value = s.dialnorm_value;
            return PE_SUCCESS;
        case kDialnormDefault:
            *mode = kDialnormDefault;
            *value = 255;
            return PE_SUCCESS;
        case kDialnormOff:
            *mode = kDialnormOff;
            *value = 0;
            return PE_SUCCESS;
        // The setter folds unknown modes into off, but the getter refuses them and leaves both out
        // parameters as they were.
        default:
            AppLog("%s -- invalid dialog normalization mode\n", kName);
            return PE_FAILURE;
    }
}

// ---- dynamic range control ----------------------------------------------------------

u32 PEiConfigureAMSetDynamicRangeControlSettings(void* pe, const _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS* drc) {
    static constexpr const char* kName = "PEiConfigureAMSetDynamicRangeControlSettings";
    if (!pe) {
        AppLog("%s() - PE handle is NULL!\n", kName);
        return PE_INVALID_HANDLE;
    }
    if (!drc) {
        AppLog("%s() - DRC settings pointer is NULL!\n", kName);
        return PE_NULL_POINTER;
    }
    // ChangePrimary isn't used here because one lock has to span both decoders: no other holder of
    // this mutex can then see the primary updated and the secondary not yet.
    PeConfigLock lock(PeBdvdMutexOf(pe));
    bdvd_decode_audio_settings primary{};
    if (bdvd_decode_audio_get(Primary(), &primary) != bdvd_ok) {
        AppLog("%s() - Failed to read the current primary audio settings\n", kName);
        return PE_FAILURE;
    }
    // Each mode is judged by itself and an invalid one is dropped silently. With enable_mode 3 and
    // op_mode 1, only op_mode changes, while the switch and the two bytes are still taken over.
    if (drc->enable_mode < kDrcEnableModes) primary.drc_enable_mode = drc->enable_mode;
    if (drc->op_mode < kDrcOpModes) primary.drc_op_mode = drc->op_mode;
    primary.drc_switch = drc->drc_switch != 0 ? 1 : 0;
    primary.drc_bytes[0] = drc->drc_byte[0];
    primary.drc_bytes[1] = drc->drc_byte[1];
    // The primary is written first, and a failure returns before the secondary is touched.
    if (bdvd_decode_audio_set(Primary(), &primary) != bdvd_ok) {
        AppLog("%s() - Failed to update primary audio settings\n", kName);
        return PE_FAILURE;
    }
    // No open secondary decoder is a normal case and the call succeeds. The pointer is loaded
    // once, so the read and the write below go to the same decoder.
    if (bdvd_decode* scnd = WexaDecodeScnd.load()) {
        // The secondary's own settings are read so that everything outside range control, such as
        // its dialogue or karaoke fields, keeps its value.
        bdvd_decode_audio_settings secondary{};
        if (bdvd_decode_audio_get(scnd, &secondary) != bdvd_ok) {
            AppLog("%s() - Failed to read the current secondary audio settings\n", kName);
            return PE_FAILURE;
        }
        // The five fields are copied from the primary's record and not from the caller's. If a
        // mode was rejected above, the secondary thus gets the mode the primary really holds.
        secondary.drc_enable_mode = primary.drc_enable_mode;
        secondary.drc_switch = primary.drc_switch;
        secondary.drc_bytes[0] = primary.drc_bytes[0];
        secondary.drc_bytes[1] = primary.drc_bytes[1];
        secondary.drc_op_mode = primary.drc_op_mode;
        if (bdvd_decode_audio_set(scnd, &secondary) != bdvd_ok) {
            // By now the primary already runs with the new settings, and they aren't rolled back.
            // PE_FAILURE here means the two decoders may differ.
            AppLog("%s() - Failed to update secondary audio settings\n", kName);
            return PE_FAILURE;
        }
    }
    return PE_SUCCESS;
}

u32 PEiConfigureAMGetDynamicRangeControlSettings(void* pe, _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS* drc) {
    static constexpr const char* kName = "PEiConfigureAMGetDynamicRangeControlSettings";
    if (!pe) return PE_INVALID_HANDLE;
    if (!drc) return PE_NULL_POINTER;
    bdvd_decode_audio_settings s{};
    if (ReadPrimary(pe, s) != PE_SUCCESS) return PE_FAILURE;
    // The two modes are checked separately: an unknown one is logged and its field left alone,
    // while the rest of the record is still filled and the call succeeds.
    if (s.drc_enable_mode < kDrcEnableModes)
        drc->enable_mode = s.drc_enable_mode;
    else
        AppLog("%s invalid drc setting enable_mode! %d\n", kName, static_cast<int>(s.drc_enable_mode));
    if (s.drc_op_mode < kDrcOpModes)
        drc->op_mode = s.drc_op_mode;
    else
        AppLog("%s invalid drc setting op_mode! %d\n", kName, static_cast<int>(s.drc_op_mode));
    drc->drc_switch = s.drc_switch;
    drc->drc_byte[0] = s.drc_bytes[0];
    drc->drc_byte[1] = s.drc_bytes[1];
    return PE_SUCCESS;
}

// ---- downmix coefficients -------------------------------------------------------------

u32 PEiConfigureAMSetDownmixCoefficients(void* pe, const _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS* c) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!c) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    // Decoder and output configuration are independent steps. A decoder failure is only remembered
    // here, so that the coefficients below are still applied, and is returned at the end.
    u32 result = PE_SUCCESS;
    bdvd_decode_audio_settings s{};
    if (bdvd_decode_audio_get(Primary(), &s) != bdvd_ok) {
        result = PE_FAILURE;
    } else {
        s.downmix_switch = 1;
        if (c->mode < kDownmixModes) s.downmix_mode = c->mode;
        if (bdvd_decode_audio_set(Primary(), &s) != bdvd_ok) result = PE_FAILURE;
    }
    // This record is also written back whole, so it is read first to preserve the settings that
    // aren't about downmixing.
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) return PE_FAILURE;
    config.downmix_switch_a = c->switchA != 0 ? 1 : 0;
    // The length is that of the destination, and the getter does likewise in the other direction.
    // The platform's arrays must therefore stay the same size as the host's 32 and 16 bytes, or
    // one of the two copies would read past its source.
    std::memcpy(config.downmix_coefficients_a, c->coefficientsA, sizeof config.downmix_coefficients_a);
    config.downmix_switch_b = c->switchB != 0 ? 1 : 0;
    std::memcpy(config.downmix_coefficients_b, c->coefficientsB, sizeof config.downmix_coefficients_b);
    if (bdvd_audio_output_set_config(&config) != bdvd_ok) return PE_FAILURE;
    return result;
}

u32 PEiConfigureAMGetDownmixCoefficients(void* pe, _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS* c) {
    if (!pe) return PE_INVALID_HANDLE;
    if (!c) return PE_NULL_POINTER;
    PeConfigLock lock(PeBdvdMutexOf(pe));
    u32 result = PE_SUCCESS;
    bdvd_decode_audio_settings s{};
    // As in the setter, a failed decoder read doesn't stop the coefficients from being fetched.
    // c->mode then keeps the caller's value, as it also does, without a log, when the decoder's
    // mode is out of range.
    if (bdvd_decode_audio_get(Primary(), &s) != bdvd_ok)
        result = PE_FAILURE;
    else if (s.downmix_mode < kDownmixModes)
        c->mode = s.downmix_mode;
    bdvd_audio_output_config config{};
    if (bdvd_audio_output_get_config(&config) != bdvd_ok) return PE_FAILURE;
    c->switchA = config.downmix_switch_a;
    std::memcpy(c->coefficientsA, config.downmix_coefficients_a, sizeof c->coefficientsA);
    c->switchB = config.downmix_switch_b;
    std::memcpy(c->coefficientsB, config.downmix_coefficients_b, sizeof c->coefficientsB);
    return result;
}

// ---- gains ------------------------------------------------------------------------------

u32 PEiConfigureAMSetGain(void* pe, u32 output, const float gains[8]) {
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 check = PeConfigCheck(pe, &h); check != PE_SUCCESS) return check;
    if (!gains) return PE_NULL_POINTER;
    u32 levels[BDVD_AUDIO_CHANNELS];
    // All the levels are worked out before the lock is taken, which keeps the time under the mutex
    // to the platform calls.
    for (u32 i = 0; i < BDVD_AUDIO_CHANNELS; ++i) levels[i] = LevelOfGain(gains[i]);
    PeConfigLock lock(PeBdvdMutexOf(pe));
    const GainTarget target = GainOutputs(output);
    // Results are dropped on purpose of the loop: an output that refuses the level neither stops
    // the remaining ones nor changes the answer.
    for (u32 i = 0; i < target.count; ++i) (void)bdvd_audio_output_set_volume(target.outputs[i], levels);
    return PE_SUCCESS;
}

u32 PEiConfigureAMGetGain(void* pe, u32 output, float gains[8]) {
    static constexpr const char* kName = "PEiConfigureAMGetGain";
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 check = PeConfigCheck(pe, &h); check != PE_SUCCESS) return check;
    if (!gains) return PE_NULL_POINTER;
    // The setter's "all outputs" has no single level to report.
    const GainTarget target = output < 4 ? GainOutputs(output) : GainTarget{0, {}};
    if (target.count == 0) {
        AppLog("%s: invalid output setting [output=%d] !\n", kName, static_cast<int>(output));
        return PE_INVALID_PARAM;
    }
    u32 levels[BDVD_AUDIO_CHANNELS] = {};
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        // One output speaks for the whole target. For host output 0 that is stereo A, which stands
        // for B as well because the setter gives both the same levels.
        if (bdvd_audio_output_get_volume(target.outputs[0], levels) != bdvd_ok) {
            AppLog("%s: bdvd_audio_output_get_volume failed!\n", kName);
            return PE_FAILURE;
        }
    }
    // The reverse of LevelOfGain: 536870912 reads back as 0.5, and the capped level 0xFFFFFFFF
    // rounds to 4.0 in float. On any failure above, gains is left untouched.
    for (u32 i = 0; i < BDVD_AUDIO_CHANNELS; ++i) gains[i] = static_cast<float>(levels[i]) / 1073741824.0f;
    return PE_SUCCESS;
}

// ---- mixer streams -------------------------------------------------------------------------

u32 PEiConfigureAMGetNumberOfInputChannels(void* pe, u32 stream, u8* count) {
    static constexpr const char* kName = "PEiConfigureAMGetNumberOfInputChannels";
    if (!pe) {
        AppLog("%s -- PE_INVALID_HANDLE", kName);
        return PE_INVALID_HANDLE;
    }
    // The range test has to precede the soundChannels lookup below, which uses stream as its
    // index.
    if (stream >= kPeSoundSlots) {
        AppLog("%s -- PE_INVALID_PARAM", kName);
        return PE_INVALID_PARAM;
    }
    if (!count) {
        AppLog("%s -- PE_NULL_POINTER", kName);
        return PE_NULL_POINTER;
    }
    // Sound streams get their count from the configuration handle, the programme streams below
    // from stream control. Each path therefore needs a different handle and reports
    // PE_INVALID_STATE when its own is absent.
    if (stream >= BDVD_AUDIO_SOUND_FIRST) {
        const tagICONFIGUREHANDLE* h = PeConfigOf(pe);
        if (!h) {
            AppLog("%s -- PE_INVALID_STATE", kName);
            return PE_INVALID_STATE;
        }
        *count = h->soundChannels[stream].load();
        return PE_SUCCESS;
    }
    const tagISTREAMCTRLHANDLE* sc = static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl;
    if (!sc) {
        AppLog("%s -- PE_INVALID_STATE", kName);
        return PE_INVALID_STATE;
    }
    // Stream 0 is worked out from the primary channel layout and audio type; any other stream that
    // gets this far uses the secondary pair. peNumberOfChannels supplies the result.
    if (stream == 0)
        return peNumberOfChannels(sc->PrimaryAudioChannels.load(std::memory_order_relaxed),
                                  sc->PrimaryAudioType.load(std::memory_order_relaxed), count);
    return peNumberOfChannels(static_cast<_tagPE_ISTREAMCTRL_AUDIO_CHANNELS>(sc->SecondaryAudioChannels),
                              static_cast<_tagPE_ISTREAMCTRL_AUDIO_TYPE>(sc->SecondaryAudioType), count);
}

u32 PEiConfigureAMResetStreamLevels(void* pe) {
    static constexpr const char* kName = "PEiConfigureAMResetStreamLevels";
    if (PeTraceMute()) AppLog("PEiConfigureAMResetStreamLevels -- ENTER");
    tagICONFIGUREHANDLE* h = nullptr;
    if (const u32 check = PeConfigCheck(pe, &h); check != PE_SUCCESS) return check;
    // A failing step only marks the result. The loop goes on, so one refused stream doesn't keep
    // the others from being reset.
    u32 result = PE_SUCCESS;
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        for (u32 stream = 0; stream < BDVD_AUDIO_MIXER_STREAMS; ++stream) {
            // The masks are read, not cleared, so a programme stream with any bit set stays muted
            // through the reset. Streams from 2 up have no mask here and are always unmuted.
            const bool mute = stream == 0   ? h->primaryStreamMuteMask != 0
                              : stream == 1 ? h->secondaryStreamMuteMask != 0
                                            : false;
            if (PeTraceMute())
                AppLog("%s: calling bdvd_audio_output_set_stream_mute(strm=%d, mute=%d, true)\n", kName,
                       static_cast<int>(stream), mute ? 1 : 0);
            if (bdvd_audio_output_set_stream_mute(stream, mute, true) != bdvd_ok) {
                AppLog("%s: bdvd_audio_output_set_stream_mute(%i) failed\n", kName, static_cast<int>(stream));
                result = PE_FAILURE;
            }
            if (bdvd_audio_output_set_stream_volume(stream, BDVD_AUDIO_UNITY) != bdvd_ok) {
                AppLog("%s: bdvd_audio_output_set_stream_volume(%i) failed\n", kName,
                       static_cast<int>(stream));
                result = PE_FAILURE;
            }
            // The range is tested first, so no pan call is made for stream 0 or for streams above
            // BDVD_AUDIO_SOUND_LAST, and skipping them doesn't count as a failure.
            if (stream >= 1 && stream <= BDVD_AUDIO_SOUND_LAST &&
                bdvd_audio_output_set_stream_pan(stream, 0, static_cast<i32>(BDVD_AUDIO_UNITY)) != bdvd_ok) {
                AppLog("%s: bdvd_audio_output_set_stream_pan(%i) failed\n", kName, static_cast<int>(stream));
                result = PE_FAILURE;
            }
        }
    }
    // Runs over the length of StreamMuteState, not the mixer's stream count, and does so even when
    // a platform call above failed.
    for (u32 stream = 0; stream < std::size(h->StreamMuteState); ++stream)
        PeSetStreamMuteState(*h, stream, 0);
    return result;
}

// ---- audio attributes ---------------------------------------------------------------------

u32 PEiStreamCtrlGetAudioAttributes(void* pe, u32 input, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    static constexpr const char* kName = "PEiStreamCtrlGetAudioAttributes";
    if (!pe) return PE_INVALID_HANDLE;
    if (!attributes) {
        AppLog("%s() -- ERROR -- attributes pointer is NULL\n", kName);
        return PE_NULL_POINTER;
    }
    // The pointer is picked once and used for both the status and the dual-mono query, so the two
    // answers concern the same decoder.
    bdvd_decode* decoder = input == 0 ? WexaDecode.load() : WexaDecodeScnd.load();
    if (input != 0 && !decoder) {
        AppLog("%s() -- ERROR -- INPUT_SECONDARY is not initialized\n", kName);
        return PE_FAILURE;
    }
    bdvd_decode_status status{};
    {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        if (bdvd_decode_get_status(decoder, &status) != bdvd_ok) {
            AppLog("%s(%d): bdvd_decode_get_status\n", kName, __LINE__);
            return PE_FAILURE;
        }
    }
    // Both conversions work on the local copy of the status, outside the lock. Codes they don't
    // know come back as the NONE layout or 48 kHz and don't fail the call.
    const u32 layout = LayoutOfStatus(kName, status);
    const u32 frequency = FrequencyOfRate(kName, status.audio_sampling_rate);
    // Stays 4 unless the layout is dual mono and the decoder gives a valid mode. A failed settings
    // read below is tolerated and also leaves 4.
    u32 dualMono = kDualMonoNone;
    if (layout == PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO) {
        PeConfigLock lock(PeBdvdMutexOf(pe));
        bdvd_decode_audio_settings s{};
        if (bdvd_decode_audio_get(decoder, &s) == bdvd_ok) {
            if (s.dual_mono_mode < kDualMonoModes)
                dualMono = s.dual_mono_mode;
            else
                AppLog("%s invalid dual mono mode! %d\n", kName, static_cast<int>(s.dual_mono_mode));
        }
    }
    // The record is written only once no failure return remains, so a caller never sees it half
    // filled.
    attributes->samplingFrequency = frequency;
    attributes->channels = layout;
    attributes->reserved2 = dualMono;
    return PE_SUCCESS;
}

}  // extern "C"
